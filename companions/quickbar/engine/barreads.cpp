/*
 * Runs the bar's queries on a connection the caller has opened, with the user and ID bound as
 * parameters.
 */
#include "barreads.h"
#include "qvvariant.h"

namespace quickbar {

std::optional<QString> UserContactKey(qv::db::Connection& c, const QString& user)
{
    // The condition on u discards contacts without a user, so the outer join yields the same rows
    // as an inner one. If several match, the first is taken.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT c.chave FROM tbContactos c LEFT OUTER JOIN tbUsers u ON c.contacto_id = u.contacto_id "
                                             "WHERE u.descrit = ?"),
                              {user});
    if (!rs || rs->EOF_())
        return std::nullopt;
    const QVariant chave = rs->Value(QStringLiteral("chave"));
    return qv::IsNull(chave) ? QString() : chave.toString();
}

qv::db::RecordsetPtr OpenShortcuts(qv::db::Connection& c)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbShortcuts ORDER BY ID"));
}

qv::db::RecordsetPtr OpenShortcut(qv::db::Connection& c, qint64 id)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbShortcuts WHERE ID = ?"), {id});
}

} // namespace quickbar
