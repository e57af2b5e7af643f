/*
 * Turns a user's group memberships into an SQL condition on permission lists, and uses it to
 * decide whether the user holds a policy. ReadMemberships fetches the codes,
 * BuildPermitionsCondition writes the LIKE terms, ReadPermitionsDef joins the two, and
 * CheckSecurityPolicy adds the condition to a query. An empty condition means no right, so callers
 * must test for it before appending it to SQL. RemoveFromPermitions works the other way, cutting
 * one code out of a stored list.
 */
#include "modcheckpermissions.h"
#include "dataenv.h"
#include "moderrors.h"
#include "qvvariant.h"
#include "vbruntime.h"

namespace modCheckPermissions {

namespace {

const QString kModule = QStringLiteral("modCheckPermissions");

void report(const QString& procedure, const QString& description)
{
    modErrors::ReportNumbered(kModule, kModule, kModule, procedure,
                              {-2147217900, description.isEmpty() ? QStringLiteral("Erro na base de dados.") : description},
                              true, true);
}

/** A code usable in a term: not Null and not blank (an empty code would match every list). */
bool usableCode(const QVariant& code)
{
    return !qv::IsEmptyOrNull(code) && !qv::VbTrim(code.toString()).isEmpty();
}

/** One term: "<column> Like '%<code><suffix>%' " (or NOT LIKE), the quote of a code doubled. */
QString term(const QString& column, const QString& keyword, const QString& code, const QString& suffix,
             bool negate, qv::db::Backend backend)
{
    // Code "G0002" with suffix "1" gives '%G00021%', which matches that code anywhere in the list
    // when the digit follows it directly.
    const QString pattern = QLatin1Char('%') + code + suffix + QLatin1Char('%');
    // SQL Server reads "[" in a LIKE pattern as the start of a character set, while PostgreSQL
    // takes it literally, so such patterns go through the dialect.
    if (backend == qv::db::Backend::PostgreSQL && pattern.contains(QLatin1Char('[')))
        return qv::db::Dialect(backend).Like(column, pattern, negate) + QLatin1Char(' ');
    return column + QLatin1Char(' ') + keyword + QStringLiteral(" '") + QString(pattern).replace(QLatin1Char('\''), QStringLiteral("''"))
        + QStringLiteral("' ");
}

} // namespace

QString BuildPermitionsCondition(const QList<Membership>& rows, const QString& field, bool deny,
                                 const QString& allowSuffix, const QString& denySuffix, qv::db::Backend backend)
{
    if (rows.isEmpty())
        return QString();
    const QString userColumn = field.isEmpty() ? QStringLiteral("user_code") : field;
    const QString groupColumn = field.isEmpty() ? QStringLiteral("group_code") : field;
    // An explicit suffix wins. Otherwise the allow digit is "1" only when denials are checked too;
    // without them the bare code is enough.
    const QString allow = !allowSuffix.isEmpty() ? allowSuffix : (deny ? QStringLiteral("1") : QString());
    const QString denied = !denySuffix.isEmpty() ? denySuffix : QStringLiteral("2");
    // The first row speaks for all, as the rows are expected to belong to one user.
    const QVariant userCode = rows.first().userCode;

    QString allowTerms;
    int count = 0;
    if (usableCode(userCode)) {
        allowTerms += term(userColumn, QStringLiteral("Like"), userCode.toString(), allow, false, backend);
        ++count;
    }
    for (const Membership& m : rows) {
        if (!usableCode(m.groupCode))
            continue;
        // count includes the user's own term, so " OR " is written only when a term already stands
        // before this one.
        if (count++ > 0)
            allowTerms += QStringLiteral(" OR ");
        allowTerms += term(groupColumn, QStringLiteral("LIKE"), m.groupCode.toString(), allow, false, backend);
    }
    if (count == 0)
        return QString(); // nothing names this user: no condition, so no right

    QString text = QStringLiteral("(") + QStringLiteral(" (") + allowTerms + QStringLiteral(") ");
    // Denials are joined with AND, so one denied code outweighs every allowed one. For user U0001
    // in group G0002 on column c, spacing aside: ((c Like '%U00011%' OR c LIKE '%G00021%') AND (c
    // NOT LIKE '%U00012%' AND c NOT LIKE '%G00022%')).
    if (deny) {
        QString denyTerms;
        int n = 0;
        if (usableCode(userCode)) {
            denyTerms += term(userColumn, QStringLiteral("NOT LIKE"), userCode.toString(), denied, true, backend);
            ++n;
        }
        for (const Membership& m : rows) {
            if (!usableCode(m.groupCode))
                continue;
            if (n++ > 0)
                denyTerms += QStringLiteral(" AND ");
            denyTerms += term(groupColumn, QStringLiteral("NOT LIKE"), m.groupCode.toString(), denied, true, backend);
        }
        text += QStringLiteral(" AND (") + denyTerms + QStringLiteral(")");
    }
    return text + QStringLiteral(")");
}

QList<Membership> ReadMemberships(qv::db::Connection& c, const QString& user, bool* ok)
{
    QList<Membership> rows;
    // The outer join keeps a link whose group is missing; its Null group code is skipped later,
    // but the row still supplies the user code.
    const QString sql = QStringLiteral(
        "SELECT tbGroups_Users_Links.user_id, tbGroups_Users_Links.group_id, tbGroups.code AS group_code, "
        "tbUsers.code AS user_code FROM (tbGroups_Users_Links LEFT OUTER JOIN tbGroups ON "
        "tbGroups_Users_Links.group_id = tbGroups.group_id) INNER JOIN tbUsers ON "
        "tbGroups_Users_Links.user_id = tbUsers.user_id WHERE tbUsers.descrit = ?");
    qv::db::RecordsetPtr rs = c.OpenRecordset(sql, {user});
    if (!rs) {
        if (ok)
            *ok = false;
        return rows;
    }
    for (; !rs->EOF_(); rs->MoveNext())
        rows.append({rs->Value(QStringLiteral("user_code")), rs->Value(QStringLiteral("group_code"))});
    rs->Close();
    if (ok)
        *ok = true;
    return rows;
}

QString ReadPermitionsDef(qv::db::Connection& c, const QString& user, const QString& field, bool deny,
                          const QString& allowSuffix, const QString& denySuffix)
{
    bool ok = false;
    const QList<Membership> rows = ReadMemberships(c, user, &ok);
    // A failed read is reported and then gives the same empty text as a user without memberships,
    // so both end as no right.
    if (!ok) {
        report(QStringLiteral("ReadPermitionsDef"), c.LastErrorText());
        return QString();
    }
    return BuildPermitionsCondition(rows, field, deny, allowSuffix, denySuffix, c.backend());
}

QString ReadPermitionsDef(const QString& user, const QString& field, bool deny, const QString& allowSuffix,
                          const QString& denySuffix)
{
    return ReadPermitionsDef(Data::SqlServer(), user, field, deny, allowSuffix, denySuffix);
}

bool CheckSecurityPolicy(qv::db::Connection& c, const QString& user, const QString& policy)
{
    // With deny false and no suffixes, a policy matches when its users_groups list merely contains
    // one of the user's codes.
    const QString condition = ReadPermitionsDef(c, user, QStringLiteral("users_groups"), false, QString(), QString());
    if (condition.isEmpty())
        return false; // a user who belongs to no group holds no policy
    qv::db::RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT permission_id FROM tbSecurityPolicies WHERE code = ? AND ") + condition, {policy});
    if (!rs) {
        report(QStringLiteral("CheckSecurityPolicy"), c.LastErrorText());
        return false;
    }
    const bool found = !rs->EOF_();
    rs->Close();
    return found;
}

bool CheckSecurityPolicy(const QString& user, const QString& policy)
{
    return CheckSecurityPolicy(Data::SqlServer(), user, policy);
}

QString RemoveFromPermitions(const QString& list, const QString& code, bool wide)
{
    if (code.isEmpty())
        return list;
    const int pos = list.indexOf(code, 0, Qt::CaseInsensitive);
    if (pos < 0)
        return list;
    // Five characters are cut whatever the length of code, so callers should pass five-character
    // codes; qMin keeps the cut inside the list.
    int end = qMin(pos + 5, int(list.size()));
    if (wide) {
        // The permission digits that follow the code belong to the entry; a short or 5-character list
        // loses only what is really part of it.
        int digits = 0;
        // Takes up to four digits from 0 to 2. Removing "G0001" from "G00011G00022" leaves
        // "G00022" when wide, "1G00022" otherwise.
        while (digits < 4 && end < list.size() && QStringLiteral("012").contains(list.at(end))) {
            ++end;
            ++digits;
        }
    }
    return list.left(pos) + list.mid(end);
}

} // namespace modCheckPermissions
