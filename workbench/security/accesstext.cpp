/*
 * Turns the stored access text of a menu node into list entries and writes such a text back.
 * Reading goes in two steps: ReadAccessText fetches the text, then ReadAccessEntries cuts it into
 * five-character codes and looks them up as users or groups. The functions keep no state between
 * calls and report trouble by returning false with the error filled in. A code that matches no row
 * is not trouble: the lookup succeeds with an empty result.
 */
#include "accesstext.h"
#include "connection.h"
#include "qvvariant.h"
#include <QSet>

namespace qv::menuadmin {

namespace {

// Gives a single space, not empty text, for a missing description.
QString orBlank(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QStringLiteral(" ") : v.toString();
}

} // namespace

// Adding 2 before the whole division does the rounding: 12 characters give 14 / 5 = 2 pieces and
// the last two characters are dropped, while 13 give 3 pieces, the last one three long. The guard
// matters for length 3, which would otherwise round to one piece; "ALL" therefore yields none.
QStringList SplitAccessText(const QString& text)
{
    QStringList pieces;
    const int length = int(text.size());
    if (length < 4)
        return pieces;
    // length / 5 rounded to the nearest whole number; a length never gives a half.
    const int count = (length + 2) / 5;
    for (int i = 0; i < count; ++i)
        pieces << text.mid(5 * i, 5);
    return pieces;
}

bool ReadAccessText(qv::db::Connection& c, NodeKind kind, qint32 id, QString* text, modErrors::RtError* error)
{
    const MenuTable t = TableOf(kind);
    // Cleared first, so a failure, a Null or a missing row cannot leave the caller's earlier text
    // in place.
    text->clear();
    if (t.table.isEmpty()) {
        if (error)
            *error = {modErrors::ErrInvalidProcedureCall, QStringLiteral("Tabela de menus desconhecida.")};
        return false;
    }
    bool ok = false;
    // Table and column names cannot be bound as parameters, so they are placed in the SQL from
    // TableOf's result; the id is bound.
    const QVariant v = c.Scalar(QStringLiteral("SELECT users_groups FROM %1 WHERE %2 = ?").arg(t.table, t.keyColumn),
                                {id}, &ok);
    if (!ok)
        return Fail(c, error);
    if (!qv::IsEmptyOrNull(v))
        *text = v.toString();
    return true;
}

bool LookupUser(qv::db::Connection& c, const QString& code, std::optional<AccessEntry>* out, modErrors::RtError* error)
{
    out->reset();
    auto rs = c.OpenRecordset(QStringLiteral("SELECT u.code, u.descrit, c.nome_union FROM tbUsers u "
                                             "LEFT JOIN tbContactos c ON u.contacto_id = c.contacto_id WHERE u.code = ?"),
                              {code});
    if (!rs)
        return Fail(c, error);
    // No such user is a success with out left empty; callers must test both the return value and
    // out.
    if (rs->EOF_())
        return true;
    const QVariant login = rs->Value(1);
    // The LEFT JOIN keeps a user who has no contact, in which case this name is Null.
    const QVariant name = rs->Value(2);
    QString text;
    // Login "ana" with contact "Ana Silva" shows as "ana (Ana Silva)", and without a contact name
    // as "ana " with a trailing space. A missing login shows one space, even if there is a name.
    if (qv::IsEmptyOrNull(login))
        text = QStringLiteral(" ");
    else if (qv::IsEmptyOrNull(name))
        text = login.toString() + QLatin1Char(' ');
    else
        text = QStringLiteral("%1 (%2)").arg(login.toString(), name.toString());
    *out = AccessEntry{QLatin1Char('#') + rs->Value(0).toString(), text, 1};
    return true;
}

bool LookupGroup(qv::db::Connection& c, const QString& code, std::optional<AccessEntry>* out,
                 modErrors::RtError* error)
{
    out->reset();
    auto rs = c.OpenRecordset(QStringLiteral("SELECT code, descrit FROM tbGroups WHERE code = ?"), {code});
    if (!rs)
        return Fail(c, error);
    if (!rs->EOF_())
        *out = AccessEntry{QLatin1Char('#') + rs->Value(0).toString(), orBlank(rs->Value(1)), 2};
    return true;
}

bool LookupCode(qv::db::Connection& c, const QString& code, std::optional<AccessEntry>* out, modErrors::RtError* error)
{
    return code.startsWith(QLatin1Char('&')) ? LookupUser(c, code, out, error) : LookupGroup(c, code, out, error);
}

bool ReadAccessEntries(qv::db::Connection& c, const QString& text, QVector<AccessEntry>* out,
                       modErrors::RtError* error)
{
    // Seeded with the entries already in out, because new ones are appended to them and duplicates
    // must be caught across both.
    QSet<QString> keys;
    for (const AccessEntry& e : *out)
        keys.insert(e.key);
    for (const QString& piece : SplitAccessText(text)) {
        std::optional<AccessEntry> entry;
        // Stops at the first failed query; entries appended before it stay in out.
        if (!LookupCode(c, piece, &entry, error))
            return false;
        // A code stored twice is listed once; the rest of the text still loads.
        if (!entry || keys.contains(entry->key))
            continue;
        keys.insert(entry->key);
        out->append(*entry);
    }
    return true;
}

bool WriteAccessText(qv::db::Connection& c, NodeKind kind, qint32 id, const QString& text, modErrors::RtError* error)
{
    const MenuTable t = TableOf(kind);
    if (t.table.isEmpty()) {
        if (error)
            *error = {modErrors::ErrInvalidProcedureCall, QStringLiteral("Tabela de menus desconhecida.")};
        return false;
    }
    const QString sql = QStringLiteral("UPDATE %1 SET users_groups = ? WHERE %2 = ?").arg(t.table, t.keyColumn);
    return Transactional(c, error, [&](modErrors::RtError* e) {
        // A null string is swapped for an empty one, so the value handed over is empty text.
        return Execute(c, sql, {text.isNull() ? QStringLiteral("") : text, id}, e);
    });
}

} // namespace qv::menuadmin
