/*
 * Builds the SQL conditions that decide which menu rows and notices a user gets. For menus,
 * ReadRightsRows fetches the user's group links, BuildMenuRightsCondition turns their codes into
 * LIKE terms and MenuFilter adds the rows open to all. For notices, the query builders take a
 * ready condition and pass it through Visible. An empty condition therefore means different
 * things: MenuFilter still admits the 'ALL' rows, while Visible admits none.
 */
#include "modrights.h"
#include "connection.h"
#include "faultlog.h"
#include "modcheckpermissions.h"
#include "qvvariant.h"

namespace qv::workbench {

namespace {

// A code usable in a LIKE term: trimmed, not blank; quotes doubled so the literal stays one literal.
QString usableCode(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    const QString code = v.toString().trimmed();
    // The code goes into the SQL text rather than a parameter, so "A'1" must become "A''1" or the
    // literal would end early.
    return code.isEmpty() ? QString() : QString(code).replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Matches the code anywhere in the column, as users_groups can hold several codes.
// MenuStore::ReadItemCommands searches for the column name followed by " LIKE", so keep that
// spelling and spacing.
QString likeTerm(const QString& column, const QString& code, const QString& suffix)
{
    return column + QStringLiteral(" LIKE '%") + code + suffix + QStringLiteral("%'");
}

} // namespace

QString NoRowsCondition()
{
    return QStringLiteral("(1 = 0)");
}

QString BuildMenuRightsCondition(const QVector<RightsRow>& rows)
{
    if (rows.isEmpty())
        return QString();
    QStringList codes;
    // The query selects by one user name, so the user's code is taken from the first row only;
    // group codes come from each row.
    const QString user = usableCode(rows.first().userCode);
    if (!user.isEmpty())
        codes << user;
    for (const RightsRow& r : rows) {
        const QString group = usableCode(r.groupCode);
        if (!group.isEmpty())
            codes << group;
    }
    QString s = QStringLiteral("(") + QStringLiteral(" (");
    // Link rows without a usable code must still give a valid condition; an empty pair of
    // parentheses would be a syntax error.
    if (codes.isEmpty()) {
        s += QStringLiteral("1 = 0");
    } else {
        for (int i = 0; i < codes.size(); ++i) {
            if (i > 0)
                s += QStringLiteral(" OR ");
            s += likeTerm(QStringLiteral("users_groups"), codes.at(i), QString()) + QLatin1Char(' ');
        }
    }
    s += QStringLiteral(") ") + QStringLiteral(")");
    return s;
}

// Starts from the link table, so a user without links gives no rows, while a link to an absent
// group gives a row with a Null group code. ok may be null; it is what tells a failed read from an
// empty one.
QVector<RightsRow> ReadRightsRows(qv::db::Connection& c, const QString& user, bool* ok)
{
    QVector<RightsRow> rows;
    const auto rs = c.OpenRecordset(
        QStringLiteral("SELECT tbGroups.code AS code, tbUsers.code AS user_code FROM (tbGroups_Users_Links "
                       "LEFT OUTER JOIN tbGroups ON tbGroups_Users_Links.group_id = tbGroups.group_id) "
                       "LEFT JOIN tbUsers ON tbGroups_Users_Links.user_id = tbUsers.user_id "
                       "WHERE tbUsers.descrit = ?"),
        {user});
    if (ok)
        *ok = rs != nullptr;
    if (!rs)
        return rows;
    while (!rs->EOF_()) {
        rows.append({rs->Value(QStringLiteral("user_code")), rs->Value(QStringLiteral("code"))});
        rs->MoveNext();
    }
    rs->Close();
    return rows;
}

QString ReadPermitionsDef(qv::db::Connection& c, const QString& user)
{
    bool ok = false;
    const QVector<RightsRow> rows = ReadRightsRows(c, user, &ok);
    if (!ok) {
        qv::ReportError(QStringLiteral("modMain"), QStringLiteral("ReadPermitionsDef"), 1, c.LastErrorText());
        return QString();
    }
    return BuildMenuRightsCondition(rows);
}

QString RecordRightsCondition(qv::db::Connection& c, const QString& user)
{
    return modCheckPermissions::ReadPermitionsDef(c, user, QString(), true, QString(), QString());
}

QString MenuFilter(const QString& condition)
{
    if (condition.isEmpty())
        return QStringLiteral("users_groups = 'ALL'");
    return QStringLiteral("users_groups = 'ALL' OR (") + condition + QStringLiteral(")");
}

namespace notices {

// The dots are added to short subjects too: "Call" becomes "Call...".
QString NoticeText(const QString& assunto)
{
    return assunto.left(80) + QStringLiteral("...");
}

QString NoticeCode(qint64 comunicacaoId)
{
    return QStringLiteral("AbrirPendente#") + QString::number(comunicacaoId);
}

QString Visible(const QString& rightsCondition)
{
    return rightsCondition.isEmpty() ? NoRowsCondition() : rightsCondition;
}

// The condition follows AND without added parentheses, so one with an OR at its top level must
// bring its own, or it would bypass the state and date tests. This holds for the other notice
// queries too.
QString PendingCountSql(const qv::db::Dialect& d, const QString& rightsCondition)
{
    return QStringLiteral("SELECT count(*) as no FROM tbContactos_Comunicacoes WHERE estado_id <= 1 AND datahora <= ")
           + d.Now() + QStringLiteral(" AND ") + Visible(rightsCondition);
}

// Ordered by id, so the last row read carries the highest one.
QString NewRowsSql(const qv::db::Dialect& d, const QString& rightsCondition)
{
    return QStringLiteral("SELECT * FROM tbContactos_Comunicacoes WHERE comunicacao_id > ?")
           + QStringLiteral(" AND estado_id <= 1 AND datahora <= ") + d.Now() + QStringLiteral(" AND ")
           + Visible(rightsCondition) + QStringLiteral(" ORDER BY comunicacao_id");
}

QString DueRowsSql(const qv::db::Dialect& d, const QString& rightsCondition, const QString& from, const QString& to)
{
    // The bounds must end in a colon: "14:07:" becomes 14:07:00 for from and 14:07:59 for to. Text
    // that doesn't fit the format gives an invalid QDateTime.
    const auto bound = [&d](const QString& text) {
        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return d.DateLiteral(dt);
    };
    return QStringLiteral("SELECT * FROM tbContactos_Comunicacoes WHERE datahora >= ") + bound(from + QStringLiteral("00"))
           + QStringLiteral(" AND datahora <= ") + bound(to + QStringLiteral("59"))
           + QStringLiteral(" AND estado_id <= 1 AND datahora <= ") + d.Now() + QStringLiteral(" AND ")
           + Visible(rightsCondition) + QStringLiteral(" ORDER BY comunicacao_id");
}

QString PendingSearchWhere(const qv::db::Dialect& d, const QString& rightsCondition)
{
    return QStringLiteral("estado_id <=1 AND datahora <= ") + d.Now() + QStringLiteral(" AND ")
           + Visible(rightsCondition);
}

} // namespace notices

} // namespace qv::workbench
