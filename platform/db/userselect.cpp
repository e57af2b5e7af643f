#include "userselect.h"
#include "internal.h"

#include <QPointer>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace qv::db {

namespace {

bool identifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

/** The dollar-quote tag that starts at i ("$$", "$tag$"), or "" when none does: a "$" right after a name's
 *  character belongs to the name, and "$1" is a parameter. */
QString dollarTag(const QString& sql, int i)
{
    if (sql.at(i) != u'$' || (i > 0 && identifierChar(sql.at(i - 1))))
        return QString();
    int j = i + 1;
    if (j < sql.size() && sql.at(j).isDigit())
        return QString();
    while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
        ++j;
    if (j >= sql.size() || sql.at(j) != u'$')
        return QString();
    return sql.mid(i, j - i + 1);
}

/** The text as the server reads it, each quoted part ('text', E'text' with its backslash escapes, "name",
 *  [name], $tag$text$tag$) as one "q" and each comment as one space; false when a quote or comment is left
 *  open. Comments end at their first close, so nothing the server reads as code is taken for a comment. */
bool codeOf(const QString& sql, QString* out)
{
    out->clear();
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const bool escapes = (c == u'E' || c == u'e') && i + 1 < n && sql.at(i + 1) == u'\''
            && (i == 0 || !identifierChar(sql.at(i - 1)));
        if (escapes || c == u'\'' || c == u'"' || c == u'[') {
            if (escapes)
                ++i;
            const QChar close = c == u'[' ? u']' : escapes ? u'\'' : c;
            int j = i + 1;
            for (; j < n; ++j) {
                if (escapes && sql.at(j) == u'\\') {
                    ++j;
                    continue;
                }
                if (sql.at(j) == close) {
                    if (close != u']' && j + 1 < n && sql.at(j + 1) == close) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            if (j >= n)
                return false;
            *out += u'q';
            i = j;
        } else if (c == u'$' && !dollarTag(sql, i).isEmpty()) {
            const QString tag = dollarTag(sql, i);
            const int end = int(sql.indexOf(tag, i + tag.size()));
            if (end < 0)
                return false;
            *out += u'q';
            i = end + int(tag.size()) - 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
            *out += u' ';
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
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

/** PostgreSQL: inside a READ ONLY transaction of its own (no transaction of the connection is open, so no
 *  savepoint of the wrapper's), the server prepares the text, which refuses a second command, and runs what
 *  it prepared; the transaction is always rolled back. */
RecordsetPtr runOnPostgres(Connection& c, const QString& body, QString* why, const Recordset::RowsRead& rowsRead)
{
    if (c.Execute(QStringLiteral("START TRANSACTION READ ONLY")) < 0) {
        *why = c.LastErrorText();
        return nullptr;
    }
    RecordsetPtr rs;
    PGconn* pg = detail::PostgresHandle(c.database());
    PGresult* prepared = pg ? PQprepare(pg, "qv_user_select", body.toUtf8().constData(), 0, nullptr) : nullptr;
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    if (!ok)
        *why = QStringLiteral("Erro na base de dados: ")
            + (pg ? QString::fromUtf8(PQresultErrorMessage(prepared)).trimmed() : c.LastErrorText());
    PQclear(prepared);
    if (ok) {
        rs = c.OpenRecordset(body, {}, rowsRead); // the text the server prepared: one statement, its rows streamed
        if (!rs)
            *why = c.LastErrorText();
    }
    c.Execute(QStringLiteral("ROLLBACK"));
    if (ok)
        c.Execute(QStringLiteral("DEALLOCATE qv_user_select"));
    return rs;
}

} // namespace

bool IsSingleSelect(const QString& sql)
{
    QString code;
    if (!codeOf(sql, &code))
        return false;
    code = code.trimmed();
    while (code.endsWith(u';'))
        code = code.chopped(1).trimmed();
    // A ";" left outside quotes and comments starts a second statement.
    if (code.contains(u';'))
        return false;
    const QString first = code.section(QRegularExpression(QStringLiteral("[\\s(]+")), 0, 0, QString::SectionSkipEmpty).toUpper();
    return first == QLatin1String("SELECT") || first == QLatin1String("WITH");
}

RecordsetPtr RunReadOnlySelect(Connection& c, const QString& sql, QString* why, const Recordset::RowsRead& rowsRead)
{
    QString reason;
    const auto refuse = [&](const QString& text) -> RecordsetPtr {
        if (why)
            *why = text;
        return nullptr;
    };
    if (!IsSingleSelect(sql))
        return refuse(QStringLiteral("O comando SQL só pode ser uma única instrução SELECT."));
    if (c.InTransaction())
        return refuse(QStringLiteral("O comando SQL não pode ser executado durante uma transacção."));
    if (!c.State())
        return refuse(QStringLiteral("A ligação à base de dados está fechada ou não é válida neste contexto."));
    QString body = sql.trimmed();
    while (body.endsWith(u';'))
        body = body.chopped(1).trimmed();
    RecordsetPtr rs;
    if (c.backend() == Backend::PostgreSQL) {
        rs = runOnPostgres(c, body, &reason, rowsRead);
    } else {
        if (c.Execute(QStringLiteral("PRAGMA query_only = 1")) < 0)
            return refuse(c.LastErrorText());
        // prepared first: SQLite refuses a second statement in the text
        rs = c.OpenRecordset(body, {}, rowsRead);
        if (!rs)
            reason = c.LastErrorText();
        c.Execute(QStringLiteral("PRAGMA query_only = 0"));
    }
    if (!rs)
        return refuse(reason);
    // read again the same way
    QPointer<Connection> self(&c);
    rs->SetSource([self, sql]() -> RecordsetPtr { return self ? RunReadOnlySelect(*self, sql) : nullptr; });
    return rs;
}

} // namespace qv::db
