/*
 * Takes locks that last until the caller's transaction ends, so that a read and the write based on
 * it are not interleaved with another clerk's.
 */
#include "fundlock.h"
#include "parentlocks.h"

namespace qv::membership::fund {

bool LockFor(qv::db::Connection& c, const QString& name, QString* error)
{
    const bool ok = qv::db::LockForTransaction(c, name);
    if (!ok)
        *error = c.LastErrorText();
    return ok;
}

bool LockMemberRow(qv::db::Connection& c, qint32 contactId, QString* error)
{
    // SQLite has no FOR UPDATE clause, so it must leave before the query.
    if (c.backend() != qv::db::Backend::PostgreSQL)
        return true;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE contacto_id = ? FOR UPDATE"), {contactId});
    if (!rs)
        *error = c.LastErrorText();
    return bool(rs);
}

} // namespace qv::membership::fund
