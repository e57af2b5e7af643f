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

/** A session advisory lock as pg_locks shows it: one row per key and mode, however often it was taken. */
struct AdvisoryLock {
    quint32 classid = 0, objid = 0;
    bool twoKeys = false, shared = false;
    bool operator==(const AdvisoryLock&) const = default;
};

const QString kSessionLocks = QStringLiteral(
    "SELECT classid, objid, objsubid, mode FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND granted");

/** The session advisory locks the connection holds (a transaction's own are gone with it); false when
 *  they cannot be read. */
bool sessionLocks(Connection& c, QList<AdvisoryLock>* out)
{
    out->clear();
    const RecordsetPtr rs = c.OpenRecordset(kSessionLocks);
    if (!rs)
        return false;
    for (; !rs->EOF_(); rs->MoveNext())
        out->append({quint32(rs->Value(0).toLongLong()), quint32(rs->Value(1).toLongLong()), rs->Value(2).toInt() == 2,
                     rs->Value(3).toString() == QLatin1String("ShareLock")});
    return true;
}

/** Lets go of a lock the typed text took, once for each time it was taken, in the form it was taken in;
 *  false when the server fails or the lock will not go. */
bool letGo(Connection& c, const AdvisoryLock& l)
{
    const QString fn = l.shared ? QStringLiteral("pg_advisory_unlock_shared") : QStringLiteral("pg_advisory_unlock");
    QString unlock;
    QVariantList keys;
    if (l.twoKeys) {
        unlock = QStringLiteral("SELECT %1(CAST(? AS integer), CAST(? AS integer))").arg(fn);
        keys = {qint32(l.classid), qint32(l.objid)};
    } else {
        unlock = QStringLiteral("SELECT %1(CAST(? AS bigint))").arg(fn);
        keys = {qint64((quint64(l.classid) << 32) | l.objid)};
    }
    const QString still = QStringLiteral("SELECT COUNT(*) FROM (") + kSessionLocks
        + QStringLiteral(") AS l WHERE classid = CAST(? AS oid) AND objid = CAST(? AS oid) AND objsubid = ? AND mode = ?");
    const QVariantList which{qint64(l.classid), qint64(l.objid), l.twoKeys ? 2 : 1,
                             l.shared ? QStringLiteral("ShareLock") : QStringLiteral("ExclusiveLock")};
    // pg_locks shows a lock once however often it was taken: one release at a time until it is gone
    // (asking first keeps the server from warning about a lock that is not held).
    for (int i = 0; i < 100000; ++i) {
        bool ok = false;
        const QVariant n = c.Scalar(still, which, &ok);
        if (!ok)
            return false;
        if (n.toLongLong() == 0)
            return true;
        if (!c.Scalar(unlock, keys, &ok).toBool() || !ok)
            return false;
    }
    return false;
}

/** PostgreSQL: inside a READ ONLY transaction of its own (no transaction of the connection is open, so no
 *  savepoint of the wrapper's), the server prepares the text, which refuses a second command, and runs what
 *  it prepared; the transaction is always rolled back. A session advisory lock the text took (a function
 *  may take one on its behalf) outlives the rollback: each is let go, and only those, so a lock the
 *  connection held before (the payments import's run lock) stays held. */
RecordsetPtr runOnPostgres(Connection& c, const QString& body, QString* why, const Recordset::RowsRead& rowsRead)
{
    QList<AdvisoryLock> before;
    if (!sessionLocks(c, &before)) {
        *why = c.LastErrorText();
        return nullptr;
    }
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
    QList<AdvisoryLock> after;
    bool released = sessionLocks(c, &after);
    for (const AdvisoryLock& l : std::as_const(after))
        if (released && !before.contains(l))
            released = letGo(c, l);
    if (!released) {
        *why = QStringLiteral("Não foi possível libertar os bloqueios que o comando SQL deixou na base de dados: ") + c.LastErrorText();
        return nullptr;
    }
    return rs;
}

/** True when the text calls one of PostgreSQL's advisory-lock functions outside quotes and comments. */
bool callsAdvisoryLocks(const QString& sql)
{
    static const QRegularExpression call(QStringLiteral("\\bpg_(try_)?advisory_\\w*\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    QString code;
    return codeOf(sql, &code) && call.match(code).hasMatch();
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
    if (callsAdvisoryLocks(sql))
        return refuse(QStringLiteral("O comando SQL não pode tomar nem libertar bloqueios da base de dados (funções pg_advisory)."));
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
