// The planner's numbers of the tables a long run reads and grows, brought up to date as autovacuum would.
#include "connectionprivate.h"
#include "internal.h"
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>

namespace qv::db {

namespace {

// the server's own quoted names of the schema's tables that have outgrown their numbers
const char* const kOutgrown =
    "SELECT c.oid::regclass::text FROM pg_class c WHERE c.relnamespace = to_regnamespace(current_schema())"
    " AND c.relkind = 'r' AND pg_relation_size(c.oid) / current_setting('block_size')::int > GREATEST(2 * c.relpages, 8)";

// Of the tables named in $1 (one a line), those never analysed or with more than twice the rows of their last
// analysis, past a thousand: the rows are the server's counts (committed, and the open transaction's own), so
// no table is opened or locked to size it.
const char* const kWrittenOutgrown =
    "SELECT c.oid::regclass::text FROM pg_class c WHERE c.oid IN (SELECT to_regclass(n) FROM unnest(string_to_array($1, chr(10))) n)"
    " AND c.relkind = 'r' AND pg_stat_get_live_tuples(c.oid) + pg_stat_get_xact_tuples_inserted(c.oid)"
    " - pg_stat_get_xact_tuples_deleted(c.oid) > GREATEST(2 * c.reltuples, 1000)";

// how long the pass inside a run waits for any lock before it passes over what it wanted
const char* const kPassLockTimeout = "100ms";

/** The connection free for a command: the end of an answer the driver left unread is read first. */
PGTransactionStatusType settled(PGconn* pg)
{
    if (PQtransactionStatus(pg) == PQTRANS_ACTIVE)
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
    return PQtransactionStatus(pg);
}

bool command(PGconn* pg, const QByteArray& sql)
{
    PGresult* r = PQexec(pg, sql.constData());
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

/** The first column of an answer's rows; false when the question failed. */
bool names(PGresult* r, QList<QByteArray>* out)
{
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    for (int i = 0; ok && i < PQntuples(r); ++i)
        out->append(QByteArray(PQgetvalue(r, i, 0)));
    PQclear(r);
    return ok;
}

/** Analyses the schema's outgrown tables, outside a transaction. */
bool analyse(PGconn* pg)
{
    QList<QByteArray> outgrown;
    bool ok = names(PQexec(pg, kOutgrown), &outgrown);
    for (const QByteArray& name : outgrown) {
        if (!ok)
            break;
        ok = command(pg, "ANALYZE (SKIP_LOCKED) " + name);
    }
    return ok;
}

/** Inside a run: analyses the outgrown ones of the tables it wrote, under a savepoint and a short lock
 *  time-out; a table it cannot take at once, or whose analysis fails, is undone and passed over, and the
 *  run's lock time-out is what it was. */
void analyseWritten(PGconn* pg, const QSet<QString>& written)
{
    PGresult* r = PQexec(pg, QByteArray("SAVEPOINT qv_statistics; SELECT current_setting('lock_timeout'), set_config('lock_timeout', '")
                                 .append(kPassLockTimeout)
                                 .append("', true)")
                                 .constData());
    const bool set = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    const QByteArray before = set ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
    PQclear(r);
    bool ok = set;
    if (ok) {
        const QByteArray list = QStringList(written.cbegin(), written.cend()).join(u'\n').toUtf8();
        const char* values[1] = {list.constData()};
        QList<QByteArray> outgrown;
        ok = names(PQexecParams(pg, kWrittenOutgrown, 1, nullptr, values, nullptr, nullptr, 0), &outgrown);
        for (qsizetype i = 0; ok && i < outgrown.size(); ++i)
            if (!command(pg, "SAVEPOINT qv_analyse; ANALYZE (SKIP_LOCKED) " + outgrown.at(i) + "; RELEASE SAVEPOINT qv_analyse"))
                ok = command(pg, "ROLLBACK TO SAVEPOINT qv_analyse; RELEASE SAVEPOINT qv_analyse");
    }
    if (ok) {
        char* quoted = PQescapeLiteral(pg, before.constData(), size_t(before.size()));
        ok = quoted && command(pg, QByteArray("SELECT set_config('lock_timeout', ") + quoted + ", true); RELEASE SAVEPOINT qv_statistics");
        PQfreemem(quoted);
    }
    if (!ok) // the savepoint's undo brings the lock time-out back too
        command(pg, "ROLLBACK TO SAVEPOINT qv_statistics; RELEASE SAVEPOINT qv_statistics");
}

QString unquotedLower(const QString& part)
{
    return part.startsWith(u'"') ? part : part.toLower();
}

} // namespace

QStringList detail::WrittenTables(const QString& sql)
{
    static const QRegularExpression target(
        QStringLiteral("\\b(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM|MERGE\\s+INTO)\\s+(?:ONLY\\s+)?"
                       "(\"[^\"\\n]+\"|[A-Za-z_][A-Za-z0-9_$]*)(?:\\s*\\.\\s*(\"[^\"\\n]+\"|[A-Za-z_][A-Za-z0-9_$]*))?"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto it = target.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString name = unquotedLower(m.captured(1));
        if (m.hasCaptured(2))
            name += u'.' + unquotedLower(m.captured(2));
        if (name != QLatin1String("set") && !tables.contains(name)) // "ON CONFLICT DO UPDATE SET"
            tables << name;
    }
    return tables;
}

bool Connection::FreshenStatistics()
{
    if (backend() != Backend::PostgreSQL || !State() || InTransaction())
        return true;
    PGconn* pg = detail::PostgresHandle(d->db);
    if (!pg || settled(pg) != PQTRANS_IDLE)
        return true;
    if (analyse(pg))
        return true;
    d->freshOp = true;
    addError(ErrCommand, QStringLiteral("Erro na base de dados: não foi possível actualizar as estatísticas das tabelas."),
             QStringLiteral("FreshenStatistics"), QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    return false;
}

void ConnectionInternals::FreshenBeforeReplan(Connection& c)
{
    Connection::Private& d = *c.d;
    if (d.backend != Backend::PostgreSQL || d.depth == 0 || d.written.isEmpty())
        return;
    if (d.pgWritten - d.statisticsAt < std::max<quint64>(1000, d.statisticsAt))
        return;
    PGconn* pg = detail::PostgresHandle(d.db);
    if (!pg || PQpipelineStatus(pg) != PQ_PIPELINE_OFF || settled(pg) != PQTRANS_INTRANS)
        return;
    analyseWritten(pg, d.written);
    d.statisticsAt = d.pgWritten;
}

} // namespace qv::db
