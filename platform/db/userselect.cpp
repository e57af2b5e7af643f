#include "userselect.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace qv::db {

namespace {

/** The text with comments blanked out and string literals and quoted names kept whole; false when a
 *  quote or comment is left open. */
bool stripComments(const QString& sql, QString* out)
{
    out->clear();
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            int j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql.at(j) == close) {
                    if (close != u']' && j + 1 < sql.size() && sql.at(j + 1) == close) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (j >= sql.size())
                return false;
            *out += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < sql.size() && sql.at(i + 1) == u'-') {
            while (i < sql.size() && sql.at(i) != u'\n')
                ++i;
            *out += u' ';
        } else if (c == u'/' && i + 1 < sql.size() && sql.at(i + 1) == u'*') {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 1;
            *out += u' ';
        } else {
            *out += c;
        }
    }
    return true;
}

} // namespace

bool IsSingleSelect(const QString& sql)
{
    QString text;
    if (!stripComments(sql, &text))
        return false;
    text = text.trimmed();
    while (text.endsWith(u';'))
        text = text.chopped(1).trimmed();
    // A ";" left outside quotes starts a second statement.
    QString outside;
    stripComments(text, &outside);
    bool quoted = false;
    QChar close;
    for (QChar c : outside) {
        if (quoted) {
            if (c == close)
                quoted = false;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[') {
            quoted = true;
            close = c == u'[' ? u']' : c;
        } else if (c == u';') {
            return false;
        }
    }
    const QString first = text.section(QRegularExpression(QStringLiteral("[\\s(]+")), 0, 0, QString::SectionSkipEmpty).toUpper();
    return first == QLatin1String("SELECT") || first == QLatin1String("WITH");
}

RecordsetPtr RunReadOnlySelect(Connection& c, const QString& sql)
{
    if (!IsSingleSelect(sql) || c.InTransaction())
        return nullptr;
    QString body = sql.trimmed();
    while (body.endsWith(u';'))
        body = body.chopped(1).trimmed();
    RecordsetPtr rs;
    if (c.backend() == Backend::SQLite) {
        if (c.Execute(QStringLiteral("PRAGMA query_only = 1")) < 0)
            return nullptr;
        rs = c.OpenRecordset(body);
        c.Execute(QStringLiteral("PRAGMA query_only = 0"));
        return rs;
    }
    // PostgreSQL: a read-only transaction of its own, outside the wrapper's savepoints, always rolled back.
    QSqlQuery q(c.database());
    if (!q.exec(QStringLiteral("START TRANSACTION READ ONLY")))
        return nullptr;
    QSqlQuery select(c.database());
    if (select.exec(body))
        rs = Recordset::FromQuery(select);
    select.finish();
    q.exec(QStringLiteral("ROLLBACK"));
    return rs;
}

} // namespace qv::db
