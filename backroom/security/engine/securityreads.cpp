// The rows the security editors and the console's security commands show.
#include "securitystore.h"
#include "qvvariant.h"

namespace qv::security {

namespace {
// Ends in "WHERE " on purpose: each caller appends one condition with a single placeholder. The
// LEFT JOIN keeps an account without a contact, whose nome_union is then Null.
const QString AccountWithContact = QStringLiteral(
    "SELECT tbUsers.*, tbContactos.nome_union FROM tbUsers LEFT JOIN tbContactos "
    "ON tbUsers.contacto_id = tbContactos.contacto_id WHERE ");
} // namespace

qv::db::RecordsetPtr Reads::Account(qv::db::Connection& c, qint64 userId)
{
    return c.OpenRecordset(AccountWithContact + QStringLiteral("tbUsers.user_id = ?"), {userId});
}

qv::db::RecordsetPtr Reads::AccountByCode(qv::db::Connection& c, const QString& code)
{
    return c.OpenRecordset(AccountWithContact + QStringLiteral("tbUsers.code = ?"), {code});
}

// A link whose group no longer has a row still comes back, with descrit Null. No order is asked
// for, so callers must not count on one.
qv::db::RecordsetPtr Reads::AccountGroups(qv::db::Connection& c, qint64 userId)
{
    return c.OpenRecordset(QStringLiteral("SELECT l.group_id, l.predef, g.descrit FROM tbGroups_Users_Links l "
                                          "LEFT JOIN tbGroups g ON l.group_id = g.group_id WHERE l.user_id = ?"),
                           {userId});
}

qv::db::RecordsetPtr Reads::Group(qv::db::Connection& c, qint64 groupId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbGroups WHERE group_id = ?"), {groupId});
}

qv::db::RecordsetPtr Reads::GroupByCode(qv::db::Connection& c, const QString& code)
{
    return c.OpenRecordset(QStringLiteral("SELECT group_id, descrit FROM tbGroups WHERE code = ?"), {code});
}

// Both joins are LEFT, so a link whose user_id has no tbUsers row is still listed, with login and
// contact name Null. An inner join would hide it from an editor that rewrites the whole set of
// links.
qv::db::RecordsetPtr Reads::GroupMembers(qv::db::Connection& c, qint64 groupId)
{
    return c.OpenRecordset(
        QStringLiteral("SELECT l.user_id, l.predef, u.descrit, c.nome_union FROM tbGroups_Users_Links l "
                       "LEFT JOIN tbUsers u ON l.user_id = u.user_id LEFT JOIN tbContactos c ON u.contacto_id = c.contacto_id "
                       "WHERE l.group_id = ?"),
        {groupId});
}

qv::db::RecordsetPtr Reads::Policy(qv::db::Connection& c, qint64 permissionId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbSecurityPolicies WHERE permission_id = ?"), {permissionId});
}

qv::db::RecordsetPtr Reads::Contact(qv::db::Connection& c, qint64 contactId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbContactos WHERE contacto_id = ?"), {contactId});
}

std::optional<QString> Reads::ContactName(qv::db::Connection& c, qint64 contactId, bool* ok)
{
    qv::db::RecordsetPtr rs =
        c.OpenRecordset(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {contactId});
    *ok = rs != nullptr;
    // The null test comes first because EOF_ is called through the pointer. Both cases give
    // nullopt; only *ok, set just before, tells a failed read from a missing contact.
    if (!rs || rs->EOF_())
        return std::nullopt;
    const QVariant n = rs->Value(QStringLiteral("nome_union"));
    // A contact that exists without a name gets the placeholder, which keeps nullopt for "no such
    // contact".
    return qv::IsEmptyOrNull(n) ? QStringLiteral("(nome não definido)") : n.toString();
}

} // namespace qv::security
