#include "fundlock.h"
#include "connection.h"

namespace qv::membership::fund {

bool LockFor(qv::db::Connection& c, const QString& name, QString* error)
{
    if (c.backend() != qv::db::Backend::PostgreSQL)
        return true;
    bool ok = false;
    c.Scalar(QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(hashtext(?))) AS l"), {name.toLower()}, &ok);
    if (!ok)
        *error = c.LastErrorText();
    return ok;
}

bool LockMemberRow(qv::db::Connection& c, qint32 contactId, QString* error)
{
    if (c.backend() != qv::db::Backend::PostgreSQL)
        return true;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE contacto_id = ? FOR UPDATE"), {contactId});
    if (!rs)
        *error = c.LastErrorText();
    return bool(rs);
}

} // namespace qv::membership::fund
