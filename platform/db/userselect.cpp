#include "userselect.h"
#include "faultlog.h"
#include "internal.h"
#include "logins.h"
#include "sqltokens.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <libpq-fe.h>

namespace qv::db {

namespace {

using Tokens = QList<SqlToken>;

/** The index past the group that opens at i (t[i] is "("), or -1 when it is not closed before end. */
qsizetype groupEnd(const Tokens& t, qsizetype i, qsizetype end)
{
    int depth = 0;
    for (; i < end; ++i) {
        if (t[i].isSymbol(u'('))
            ++depth;
        else if (t[i].isSymbol(u')') && --depth == 0)
            return i + 1;
    }
    return -1;
}

/** The first token from i that is no "(" (end when none is). */
qsizetype pastOpenings(const Tokens& t, qsizetype i, qsizetype end)
{
    while (i < end && t[i].isSymbol(u'('))
        ++i;
    return i;
}

bool readsOnly(const Tokens& t, qsizetype begin, qsizetype end);

/** Past the SEARCH ... SET name and CYCLE ... SET name [TO v DEFAULT v] USING name clauses after a
 *  recursive query's body at i. */
qsizetype pastSearchAndCycle(const Tokens& t, qsizetype i, qsizetype end)
{
    while (i < end && (t[i].isWord(QLatin1String("SEARCH")) || t[i].isWord(QLatin1String("CYCLE")))) {
        while (i < end && !t[i].isWord(QLatin1String("SET")))
            ++i;
        i += 2; // SET and its column
        if (i < end && t[i].isWord(QLatin1String("TO")))
            i += 4; // TO value DEFAULT value
        if (i < end && t[i].isWord(QLatin1String("USING")))
            i += 2;
    }
    return std::min(i, end);
}

/** A WITH at begin whose queries and main statement only read: WITH [RECURSIVE] name [(columns)] AS [NOT]
 *  [MATERIALIZED] (query) [, ...] and then a SELECT. A query that writes (WITH d AS (DELETE ...)) or a main
 *  INSERT, UPDATE, DELETE or MERGE is refused, and so is anything the shape does not read. */
bool withReadsOnly(const Tokens& t, qsizetype i, qsizetype end)
{
    ++i;
    if (i < end && t[i].isWord(QLatin1String("RECURSIVE")))
        ++i;
    for (;;) {
        if (i >= end || !t[i].isName())
            return false;
        ++i;
        if (i < end && t[i].isSymbol(u'(') && (i = groupEnd(t, i, end)) < 0)
            return false;
        if (i >= end || !t[i].isWord(QLatin1String("AS")))
            return false;
        ++i;
        if (i < end && t[i].isWord(QLatin1String("NOT")))
            ++i;
        if (i < end && t[i].isWord(QLatin1String("MATERIALIZED")))
            ++i;
        if (i >= end || !t[i].isSymbol(u'('))
            return false;
        const qsizetype body = i;
        if ((i = groupEnd(t, i, end)) < 0 || !readsOnly(t, body + 1, i - 1))
            return false;
        i = pastSearchAndCycle(t, i, end);
        if (i < end && t[i].isSymbol(u','))
            ++i;
        else
            break;
    }
    i = pastOpenings(t, i, end);
    return i < end && t[i].isWord(QLatin1String("SELECT"));
}

/** A query in t[begin, end) that only reads: a SELECT, VALUES or TABLE, or a WITH that only reads. */
bool readsOnly(const Tokens& t, qsizetype begin, qsizetype end)
{
    const qsizetype i = pastOpenings(t, begin, end);
    if (i >= end)
        return false;
    if (t[i].isWord(QLatin1String("WITH")))
        return withReadsOnly(t, i, end);
    return t[i].isWord(QLatin1String("SELECT")) || t[i].isWord(QLatin1String("VALUES")) || t[i].isWord(QLatin1String("TABLE"));
}

/** The one statement of the text as b reads it: its tokens without the ";" that end it; nullopt when a
 *  quote or comment is left open or a second statement follows. */
std::optional<Tokens> oneStatement(const QString& sql, Backend b)
{
    std::optional<Tokens> all = SqlTokens(sql, b);
    if (!all)
        return std::nullopt;
    Tokens statement;
    bool ended = false;
    for (const SqlToken& t : std::as_const(*all)) {
        if (t.isSymbol(u';')) {
            ended = !statement.isEmpty();
            continue;
        }
        if (ended)
            return std::nullopt;
        statement.append(t);
    }
    return statement;
}

/** The first function the statement calls whose name (in lower case; "quoted" and U&"..." names as they
 *  stand for) matches names, or "". */
QString firstCall(const Tokens& t, const QRegularExpression& names)
{
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (t[i].isName() && t[i + 1].isSymbol(u'(') && names.match(t[i].text.toLower()).hasMatch())
            return t[i].text;
    return QString();
}

/** PostgreSQL's functions whose effects the read's rollback does not undo or that reach past the database:
 *  other servers (dblink), other sessions, replication slots, statistics, the write-ahead log, the
 *  configuration, the server's files and large objects. */
const QRegularExpression& outsideEffects(Backend b)
{
    static const QRegularExpression pg(QStringLiteral(
        "^(dblink\\w*|pg_terminate_backend|pg_cancel_backend|pg_\\w*replication_slot\\w*|pg_stat_reset\\w*|pg_switch_wal|"
        "pg_reload_conf|pg_read_\\w*file|pg_ls_\\w*|lo_\\w*)$"));
    static const QRegularExpression sqlite(QStringLiteral("^load_extension$"));
    return b == Backend::PostgreSQL ? pg : sqlite;
}

} // namespace

bool detail::MaskedCode(const QString& sql, QString* out)
{
    const std::optional<QString> masked = MaskedSql(sql, Backend::PostgreSQL);
    *out = masked.value_or(QString());
    return masked.has_value();
}

namespace {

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

/** The text that calls fn (a function of the pg_advisory family, "_shared" added for a shared lock) on the
 *  lock's keys, in its form: one bigint key or two integer keys; *keys their values. */
QString lockCall(const QString& fn, const AdvisoryLock& l, QVariantList* keys)
{
    const QString name = fn + (l.shared ? QStringLiteral("_shared") : QString());
    if (l.twoKeys) {
        *keys = {qint32(l.classid), qint32(l.objid)};
        return QStringLiteral("SELECT %1(CAST(? AS integer), CAST(? AS integer))").arg(name);
    }
    *keys = {qint64((quint64(l.classid) << 32) | l.objid)};
    return QStringLiteral("SELECT %1(CAST(? AS bigint))").arg(name);
}

/** Calls fn on the lock (see lockCall); false when the server fails, else *answer (when given) its answer. */
bool callOn(Connection& c, const QString& fn, const AdvisoryLock& l, QVariant* answer = nullptr)
{
    QVariantList keys;
    const QString sql = lockCall(fn, l, &keys);
    bool ok = false;
    const QVariant v = c.Scalar(sql, keys, &ok);
    if (answer)
        *answer = v;
    return ok;
}

/** Lets go of a lock the typed text took, once for each time it was taken, in the form it was taken in;
 *  false when the server fails or the lock will not go. */
bool letGo(Connection& c, const AdvisoryLock& l)
{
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
        QVariant released;
        if (!callOn(c, QStringLiteral("pg_advisory_unlock"), l, &released) || !released.toBool())
            return false;
    }
    return false;
}

/** Inside the read's transaction, before the text runs: each lock the connection holds is taken again for
 *  the transaction, in its own form (granted at once: the session holds it). Should the text let go of the
 *  session's hold (a function calling pg_advisory_unlock, which no scan sees), the lock stays with this
 *  connection until the transaction ends, and no other session takes it meanwhile. */
bool guardLocks(Connection& c, const QList<AdvisoryLock>& held)
{
    for (const AdvisoryLock& l : held)
        if (!callOn(c, QStringLiteral("pg_advisory_xact_lock"), l))
            return false;
    return held.isEmpty() || c.Execute(QStringLiteral("SAVEPOINT qv_user_select")) >= 0;
}

/** Inside the read's transaction, after the text ran (or failed: its savepoint is rolled back first, the
 *  guards stay), each lock held before is held again by the session: one release of the session's hold
 *  (false, and nothing let go, when the text let go of it; the guard keeps the lock either way), then one
 *  take. What is restored: the lock, in its form, never let go meanwhile. What is not: how often the session
 *  had taken it (pg_locks shows a lock once), so a lock taken twice that the text let go of is held once. */
bool restoreLocks(Connection& c, const QList<AdvisoryLock>& held, bool textFailed)
{
    if (held.isEmpty())
        return true;
    if (textFailed && c.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT qv_user_select")) < 0)
        return false;
    // the release of a hold the session no longer has is answered with a warning, not an error
    if (c.Execute(QStringLiteral("SET LOCAL client_min_messages = error")) < 0)
        return false;
    for (const AdvisoryLock& l : held)
        if (!callOn(c, QStringLiteral("pg_advisory_unlock"), l) || !callOn(c, QStringLiteral("pg_advisory_lock"), l))
            return false;
    return true;
}

/** After the rollback: each lock the text took and left is let go, and only those; a lock held before and
 *  now missing (the restore could not run) is taken again in its own form, without waiting. The Portuguese
 *  reason, or "" when the session holds what it held before and nothing more. */
QString settleLocks(Connection& c, const QList<AdvisoryLock>& before)
{
    QList<AdvisoryLock> after;
    if (!sessionLocks(c, &after))
        return QStringLiteral("Não foi possível ler os bloqueios da ligação à base de dados: ") + c.LastErrorText();
    for (const AdvisoryLock& l : std::as_const(after))
        if (!before.contains(l) && !letGo(c, l))
            return QStringLiteral("Não foi possível libertar os bloqueios que o comando SQL deixou na base de dados: ")
                + c.LastErrorText();
    for (const AdvisoryLock& l : before) {
        QVariant taken;
        if (!after.contains(l) && (!callOn(c, QStringLiteral("pg_try_advisory_lock"), l, &taken) || !taken.toBool()))
            return QStringLiteral("O comando SQL libertou um bloqueio que a ligação detinha e não foi possível voltar a "
                                  "tomá-lo: outra sessão pode tê-lo tomado entretanto.");
    }
    return QString();
}

const char* const kReaderReady = "qvReaderReady";

/** How one run on PostgreSQL went wrong, when it did. */
struct ReadFailure {
    bool role = false; ///< the session could not take the reader role
    QString state;     ///< the server's SQLSTATE of the failure
};

/** PostgreSQL: inside a READ ONLY transaction of its own (no transaction of the connection is open, so no
 *  savepoint of the wrapper's), as the reader role, the server prepares the text, which refuses a second
 *  command, and runs what it prepared; the transaction is always rolled back. Session advisory locks outlive
 *  the rollback: one the text took (a function may take one on its behalf) is let go, and one the connection
 *  held before (the payments import's run lock) is guarded while the text runs and held again after it. */
RecordsetPtr readOnce(Connection& c, const QString& body, QString* why, ReadFailure* failure, const Recordset::RowsRead& rowsRead)
{
    QList<AdvisoryLock> before;
    if (!sessionLocks(c, &before) || c.Execute(QStringLiteral("START TRANSACTION READ ONLY")) < 0) {
        *why = c.LastErrorText();
        return nullptr;
    }
    RecordsetPtr rs;
    bool prepared = false;
    if (c.Execute(QStringLiteral("SET LOCAL ROLE %1").arg(Logins::ReaderRole())) < 0) {
        failure->role = true;
        *why = c.LastErrorText();
    } else if (!guardLocks(c, before)) {
        *why = c.LastErrorText();
    } else {
        PGconn* pg = detail::PostgresHandle(c.database());
        PGresult* statement = pg ? PQprepare(pg, "qv_user_select", body.toUtf8().constData(), 0, nullptr) : nullptr;
        prepared = PQresultStatus(statement) == PGRES_COMMAND_OK;
        if (!prepared && pg) {
            const QSqlError e = detail::PgError(pg, statement);
            *why = QStringLiteral("Erro na base de dados: ")
                + detail::FailureText(Backend::PostgreSQL, e.nativeErrorCode(), e.databaseText());
            qv::KeepFailureDetail(*why, e.databaseText());
            failure->state = e.nativeErrorCode();
        } else if (!prepared) {
            *why = c.LastErrorText();
        }
        PQclear(statement);
        if (prepared) {
            rs = c.OpenRecordset(body, {}, rowsRead); // the text the server prepared: one statement, its rows streamed
            if (!rs) {
                *why = c.LastErrorText();
                failure->state = c.Errors().isEmpty() ? QString() : c.Errors().last().state;
            }
        }
        restoreLocks(c, before, !rs); // settled below when it could not run
    }
    c.Execute(QStringLiteral("ROLLBACK"));
    if (prepared)
        c.Execute(QStringLiteral("DEALLOCATE qv_user_select"));
    const QString unsettled = settleLocks(c, before);
    if (!unsettled.isEmpty()) {
        *why = unsettled;
        return nullptr;
    }
    return rs;
}

/** The server's refusals of what a read may not do: no privilege (42501: a function, a table, a file), a
 *  write in a read-only transaction (25006), a connection elsewhere without a password (2F003, dblink). */
bool beyondReading(const QString& state)
{
    return state == QLatin1String("42501") || state == QLatin1String("25006") || state == QLatin1String("2F003");
}

/** PostgreSQL: one run as the reader role, made ready at the connection's first read where the login may (a
 *  database an earlier release built gets it so). A table made since that the role may not read yet, or a
 *  role the session may not take, makes it ready again and the text runs once more; otherwise nothing runs
 *  twice. */
RecordsetPtr runOnPostgres(Connection& c, const QString& body, QString* why, const Recordset::RowsRead& rowsRead)
{
    // Once per connection and database: the reader role ready, made so where the login may.
    const ConnectionValues v = c.Values();
    const QString database = v.dataSource + u'|' + v.initialCatalog + u'|' + v.user;
    if (c.property(kReaderReady).toString() != database) {
        const std::optional<bool> ready = Logins::ReaderReady(c);
        if (ready && (*ready || Logins::MakeReaderReady(c)))
            c.setProperty(kReaderReady, database);
    }
    ReadFailure failure;
    RecordsetPtr rs = readOnce(c, body, why, &failure, rowsRead);
    if (!rs && (failure.role || failure.state == QLatin1String("42501"))) {
        const std::optional<bool> ready = Logins::ReaderReady(c);
        if (ready && !*ready && Logins::MakeReaderReady(c)) {
            failure = ReadFailure();
            rs = readOnce(c, body, why, &failure, rowsRead);
        }
    }
    if (rs)
        return rs;
    if (failure.role)
        *why = QStringLiteral("Esta ligação não pode fazer leituras com o papel só de leitura \"%1\" da base de dados. Peça ao "
                              "administrador que abra uma listagem com o seu utilizador (o papel fica então criado e dado "
                              "aos utilizadores da base de dados) ou que o dê a este utilizador.")
                   .arg(Logins::ReaderRole());
    else if (beyondReading(failure.state))
        *why = QStringLiteral("O comando SQL só pode ler as tabelas e vistas da base de dados: o servidor recusou uma "
                              "operação que vai além da leitura.");
    return nullptr;
}

} // namespace

bool IsSingleSelect(const QString& sql, Backend b)
{
    const std::optional<Tokens> t = oneStatement(sql, b == Backend::PostgreSQL ? b : Backend::SQLite);
    return t && readsOnly(*t, 0, t->size());
}

RecordsetPtr RunReadOnlySelect(Connection& c, const QString& sql, QString* why, const Recordset::RowsRead& rowsRead)
{
    QString reason;
    const auto refuse = [&](const QString& text) -> RecordsetPtr {
        if (why)
            *why = text;
        return nullptr;
    };
    const Backend b = c.backend();
    const std::optional<Tokens> statement = oneStatement(sql, b);
    if (!statement || !readsOnly(*statement, 0, statement->size()))
        return refuse(QStringLiteral("O comando SQL só pode ser uma única instrução SELECT."));
    static const QRegularExpression advisory(QStringLiteral("^pg_(try_)?advisory_\\w*$"));
    if (b == Backend::PostgreSQL && !firstCall(*statement, advisory).isEmpty())
        return refuse(QStringLiteral("O comando SQL não pode tomar nem libertar bloqueios da base de dados (funções pg_advisory)."));
    if (const QString call = firstCall(*statement, outsideEffects(b)); !call.isEmpty())
        return refuse(QStringLiteral("O comando SQL só pode ler dados: a função \"%1\" não é permitida.").arg(call));
    if (c.InTransaction())
        return refuse(QStringLiteral("O comando SQL não pode ser executado durante uma transacção."));
    if (!c.State())
        return refuse(QStringLiteral("A ligação à base de dados está fechada ou não é válida neste contexto."));
    QString body = sql.trimmed();
    while (body.endsWith(u';'))
        body = body.chopped(1).trimmed();
    RecordsetPtr rs;
    if (b == Backend::PostgreSQL) {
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
