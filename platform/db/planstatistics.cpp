// The planner's numbers of the tables a long run reads and grows, brought up to date as autovacuum would.
#include "connectionprivate.h"
#include "internal.h"
#include <QStringList>
#include <algorithm>
#include <libpq-fe.h>

namespace qv::db {

namespace {

// the server's own quoted names of the schema's tables that have outgrown their numbers
const char* const kOutgrown =
    "SELECT c.oid::regclass::text FROM pg_class c WHERE c.relnamespace = to_regnamespace(current_schema())"
    " AND c.relkind = 'r' AND pg_relation_size(c.oid) / current_setting('block_size')::int > GREATEST(2 * c.relpages, 8)";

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
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

/** The outgrown tables; false when the question failed. */
bool outgrown(PGconn* pg, QList<QByteArray>* names)
{
    PGresult* r = PQexec(pg, kOutgrown);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    for (int i = 0; ok && i < PQntuples(r); ++i)
        names->append(QByteArray(PQgetvalue(r, i, 0)));
    PQclear(r);
    return ok;
}

/** Analyses the outgrown tables; inside a transaction each under a savepoint, a failure undone and passed over. */
bool analyse(PGconn* pg, bool inTransaction)
{
    QList<QByteArray> names;
    if (inTransaction && !command(pg, "SAVEPOINT qv_statistics"))
        return false;
    bool ok = outgrown(pg, &names);
    for (const QByteArray& name : names) {
        if (!ok)
            break;
        ok = command(pg, "ANALYZE (SKIP_LOCKED) " + name);
    }
    if (inTransaction) {
        if (!ok)
            command(pg, "ROLLBACK TO SAVEPOINT qv_statistics");
        command(pg, "RELEASE SAVEPOINT qv_statistics");
    }
    return ok;
}

} // namespace

bool Connection::FreshenStatistics()
{
    if (backend() != Backend::PostgreSQL || !State() || InTransaction())
        return true;
    PGconn* pg = detail::PostgresHandle(d->db);
    if (!pg || settled(pg) != PQTRANS_IDLE)
        return true;
    if (analyse(pg, false))
        return true;
    d->freshOp = true;
    addError(ErrCommand, QString::fromUtf8(PQerrorMessage(pg)).trimmed(), QStringLiteral("FreshenStatistics"));
    return false;
}

void ConnectionInternals::FreshenBeforeReplan(Connection& c)
{
    Connection::Private& d = *c.d;
    if (d.backend != Backend::PostgreSQL || d.depth == 0)
        return;
    if (d.pgWritten - d.statisticsAt < std::max<quint64>(1000, d.statisticsAt))
        return;
    PGconn* pg = detail::PostgresHandle(d.db);
    if (!pg || PQpipelineStatus(pg) != PQ_PIPELINE_OFF || settled(pg) != PQTRANS_INTRANS)
        return;
    analyse(pg, true);
    d.statisticsAt = d.pgWritten;
}

} // namespace qv::db
