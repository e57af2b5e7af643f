// Groups (their codes, names and member links) and the policies' holder lists.
#include "counters.h"
#include "modcheckpermissions.h"
#include "qvvariant.h"
#include "storeinternal.h"
#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace qv::security {

using qv::db::Connection;
using qv::db::Counters;

Result Groups::Create(Connection& c, const QString& name, const QString& description)
{
    if (name.isEmpty())
        return qv::Outcome::Refuse(Msg::GroupEmpty);
    bool ok = false;
    // Names are compared without regard to case, so "Vendas" blocks "VENDAS". The flag reports a
    // failed query, while an invalid value with the flag set means no such group.
    const QVariant same = c.Scalar(QStringLiteral("SELECT 1 FROM tbGroups WHERE UPPER(descrit) = UPPER(?)"), {name}, &ok);
    if (!ok)
        return qv::Outcome::Fail(c.LastErrorText());
    if (same.isValid())
        return qv::Outcome::Refuse(Msg::GroupExists);
    if (std::optional<Result> refused = detail::CounterRefusal(c, QStringLiteral("group_id"), Msg::NoGroupCounter, Msg::NoMoreGroups))
        return *refused;
    Result r;
    qv::db::Transaction tx(c);
    const std::optional<qint64> n = Counters::Take(c, QStringLiteral("group_id"));
    if (!n) {
        // Read before the rollback, so that the text is still that of the failed draw. An empty
        // text again stands for a counter that gave no number.
        const QString error = c.LastErrorText();
        tx.rollback();
        return error.isEmpty() ? qv::Outcome::Refuse(Msg::NoGroupCounter) : qv::Outcome::Fail(error);
    }
    // Repeats the bound because another session may have drawn numbers since the counter was
    // looked at.
    if (*n > 9999) {
        tx.rollback();
        return qv::Outcome::Refuse(Msg::NoMoreGroups);
    }
    // Number 12 gives "$0012". The first character is what later tells a group from a user in a
    // policy's list.
    r.code = FormatCode(QLatin1Char('$'), *n);
    ok = c.Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit, descrit2) VALUES (?, ?, ?)"),
                   {r.code, TextOrNull(name), TextOrNull(description)})
         == 1;
    if (ok) {
        r.id = c.LastIdentity(&ok).toLongLong();
        ok = ok && r.id > 0;
    }
    if (ok && tx.commit())
        return r;
    const QString error = c.LastErrorText();
    tx.rollback();
    return qv::Outcome::Fail(error);
}

Result Groups::Update(Connection& c, qint64 groupId, const QString& name, const QString& description, const QList<Link>& members)
{
    // Here the links carry user ids, and an empty name or description is handed over as no value.
    return detail::UpdateWithLinks(c, QStringLiteral("UPDATE tbGroups SET descrit = ?, descrit2 = ? WHERE group_id = ?"),
                                   {TextOrNull(name), TextOrNull(description), groupId}, QStringLiteral("group_id"), groupId, members);
}

Result Groups::Delete(Connection& c, qint64 groupId)
{
    return detail::DeleteWithLinks(c, QStringLiteral("SELECT code FROM tbGroups WHERE group_id = ?"), groupId, QStringLiteral("tbGroups"),
                                   QStringLiteral("group_id"), groupId);
}

// Cuts a policy's list into its codes: "&0007$0012" gives "&0007" and "$0012". A text under four
// characters gives an empty list.
QStringList Policies::Entries(const QString& usersGroups)
{
    QStringList out;
    if (usersGroups.size() < 4)
        return out;
    // A last piece of three or four characters still counts, a shorter one is dropped: 14
    // characters give 16 / 5 = 3 entries, the last with four characters, and 12 give 14 / 5 = 2.
    const qsizetype count = (usersGroups.size() + 2) / 5; // length / 5, rounded
    for (qsizetype i = 0; i < count; ++i)
        out << usersGroups.mid(i * 5, 5);
    return out;
}

// An empty result has two meanings, told apart by ok: false when the query failed, true when the
// code is not five characters long or matches no row.
std::optional<Holder> Policies::FindHolder(Connection& c, const QString& code, bool* ok)
{
    bool good = true;
    std::optional<Holder> h;
    if (code.size() == 5) {
        // '&' looks the code up among the users, and any other first character among the groups.
        // The left join keeps users that have no contact.
        const bool user = code.startsWith(QLatin1Char('&'));
        qv::db::RecordsetPtr rs = c.OpenRecordset(
            user ? QStringLiteral("SELECT tbUsers.code, tbUsers.descrit, tbContactos.nome_union FROM tbUsers LEFT JOIN tbContactos "
                                  "ON tbUsers.contacto_id = tbContactos.contacto_id WHERE tbUsers.code = ?")
                 : QStringLiteral("SELECT code, descrit FROM tbGroups WHERE code = ?"),
            {code});
        good = rs != nullptr;
        if (rs && !rs->EOF_()) {
            Holder x;
            // The '#' in front belongs to the key only; SortAndJoin cuts it off before the codes
            // go back into a policy's list.
            x.key = QLatin1Char('#') + rs->Value(QStringLiteral("code")).toString();
            const QVariant name = rs->Value(QStringLiteral("descrit"));
            if (user) {
                x.text = UserRowText(name, rs->Value(QStringLiteral("nome_union")));
                x.icon = 1;
            } else {
                x.text = qv::IsEmptyOrNull(name) || name.toString().isEmpty() ? QStringLiteral(" ") : name.toString();
                x.icon = 2;
            }
            h = x;
        }
    }
    if (ok)
        *ok = good;
    return h;
}

// Sorts the caller's rows in place by shown text and returns their codes in that order. "#$0012"
// named "Ana" and "#&0007" named "Rui" give "$0012&0007", the form Entries cuts up again.
QString Policies::SortAndJoin(QList<Holder>& rows)
{
    QCollator coll{QLocale(QLocale::Portuguese, QLocale::Portugal)};
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps rows whose texts compare equal, such as those differing only in case,
    // in their former order.
    std::stable_sort(rows.begin(), rows.end(), [&](const Holder& a, const Holder& b) { return coll.compare(a.text, b.text) < 0; });
    QString joined;
    for (const Holder& h : rows)
        joined += h.key.mid(1);
    return joined;
}

Result Policies::Save(Connection& c, qint64 permissionId, const QString& description, const QString& usersGroups)
{
    qv::db::Transaction tx(c);
    // A null list is stored as an empty string, while an empty description goes through
    // TextOrNull. An update that matches no row also counts as done, since only a negative count
    // is a failure.
    const bool ok = c.Execute(QStringLiteral("UPDATE tbSecurityPolicies SET descrit2 = ?, users_groups = ? WHERE permission_id = ?"),
                              {TextOrNull(description), usersGroups.isNull() ? QStringLiteral("") : usersGroups, permissionId})
                        >= 0
                    && tx.commit();
    if (!ok) {
        tx.rollback();
        return qv::Outcome::Fail(c.LastErrorText());
    }
    return qv::Outcome::Done(permissionId);
}

// Opens no transaction itself: DeleteWithLinks calls it inside its own, so a false result there
// undoes the policies already rewritten.
bool Policies::RemoveCode(Connection& c, const QString& code)
{
    // Without this return an empty code would make the pattern "%%", which matches every list that
    // is not null.
    if (code.isEmpty())
        return true;
    // The pattern only narrows down the policies to read; taking the code out of each list is left
    // to RemoveFromPermitions.
    qv::db::RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT permission_id, users_groups FROM tbSecurityPolicies WHERE users_groups LIKE ?"),
        {QLatin1Char('%') + code + QLatin1Char('%')});
    if (!rs)
        return false;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString list = rs->Value(QStringLiteral("users_groups")).toString();
        const QString rest = modCheckPermissions::RemoveFromPermitions(list, code, false);
        if (c.Execute(QStringLiteral("UPDATE tbSecurityPolicies SET users_groups = ? WHERE permission_id = ?"),
                      {rest.isNull() ? QStringLiteral("") : rest, rs->Value(QStringLiteral("permission_id"))})
            < 0)
            return false;
    }
    return true;
}

} // namespace qv::security
