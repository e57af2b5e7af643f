// QvDataBench: for 100,000 rows on each backend, the time to fill a Recordset against plain QSqlQuery
// iteration, and to insert the rows in one transaction: row by row (execBatch) and through the data layer's
// bulk insert (Connection::InsertRows). Then one parameterised UPDATE run 2,000 times inside a transaction
// through Connection::Execute, in a plain transaction (a failed statement undoes only itself) and in an
// all-or-nothing one, against the limit: the same statement prepared once through the driver's own
// interface (libpq, sqlite3) on the same session. The statement runs repeat until each side has run a
// second; the medians are compared.
//   QvDataBench [rows]      (PostgreSQL is measured when QV_TEST_PG_HOST is set; QV_BENCH_BACKEND picks one)
#include "connection.h"
#include "schema.h"
#include "benchreport.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace qv::db;

namespace {

// Shared by the rounds, by the ids put in table s and by the division to time per statement, so
// these change together. The row count asked for has to be at least this, since s takes its ids
// from b.
constexpr int Singles = 2000;

// Filled step by step by run; the figures are complete only when run returns true. The first line
// holds milliseconds for the whole row set, the second microseconds for one UPDATE.
struct Times {
    double insertMs = 0, bulkMs = 0, plainMs = 0, fillMs = 0;
    double limitUs = 0, undoUs = 0, wholeUs = 0; // per statement
};

/** One verdict as the bench collector reads it. */
bool verdict(const QString& job, const QString& backend, const QString& size, const QString& limit, double ratio, double goal)
{
    // A ratio equal to the goal still passes. The result is returned so that the caller decides
    // whether a miss changes the exit code.
    return qv::test::bench::Verdict(job, backend, size, limit, qv::test::bench::Times(ratio), QStringLiteral("<= %1x").arg(goal), ratio <= goal);
}

/** The sides taken in turn, each until its runs add up to a second; the median run of each (ms), or empty
 *  when a run failed. */
QList<double> medians(const QList<std::function<double()>>& sides)
{
    QList<QList<double>> runs(sides.size());
    QList<double> totals(sides.size(), 0);
    // A pass in which no side ran leaves more false and ends the loop. Taking one run of each side
    // per pass spreads a slow spell of the machine over all of them.
    for (bool more = true; more;) {
        more = false;
        for (qsizetype i = 0; i < sides.size(); ++i) {
            // Three runs are the least, however slow: a side at 600 ms passes a second after two
            // runs but still takes a third, while one at 50 ms takes twenty.
            if (totals.at(i) >= 1000 && runs.at(i).size() >= 3)
                continue;
            const double ms = sides.at(i)();
            // A negative time is the sides' failure signal; it drops the runs of every side, and
            // the caller tests for the empty list.
            if (ms < 0)
                return {};
            runs[i] << ms;
            totals[i] += ms;
            more = true;
        }
    }
    QList<double> out;
    for (const auto& r : runs)
        out << qv::test::bench::Median(r);
    return out;
}

template <class T>
T* driverHandle(Connection& c, std::initializer_list<const char*> types)
{
    // The variant holds the pointer itself, so constData() is the address of a T*, read through
    // one more level. That cast is unchecked, which is why the type name has to match first. The
    // handle still belongs to the driver and must not be closed here.
    const QVariant h = c.database().driver()->handle();
    for (const char* type : types)
        if (qstrcmp(h.typeName(), type) == 0)
            return *static_cast<T* const*>(h.constData());
    std::fprintf(stderr, "driver handle: %s\n", h.typeName());
    return nullptr;
}

/** Singles UPDATEs in one transaction through the driver's own interface on c's session; ms, -1 on failure. */
double driverRound(Connection& c)
{
    QElapsedTimer t;
    if (c.backend() == Backend::PostgreSQL) {
        PGconn* pg = driverHandle<PGconn>(c, {"PGconn*", "pg_conn*"});
        if (!pg)
            return -1;
        // A prepared statement lives as long as its server session, and preparing the same name
        // twice fails. The flag is kept per process, not per connection, so it relies on
        // PostgreSQL being measured on a single session; main lists each backend once.
        static bool prepared = false;
        if (!prepared) {
            PGresult* r = PQprepare(pg, "qv_bench_update", "UPDATE s SET n = n + 1 WHERE id = $1", 1, nullptr);
            prepared = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!prepared)
                std::fprintf(stderr, "prepare: %s\n", PQresultErrorMessage(r));
            PQclear(r);
            if (!prepared)
                return -1;
        }
        // Started after the preparation, so the time covers BEGIN, the updates and COMMIT but not
        // the parsing of the statement. The SQLite branch starts its clock at the same point.
        t.start();
        PQclear(PQexec(pg, "BEGIN"));
        bool ok = true;
        for (int i = 0; i < Singles && ok; ++i) {
            // values only points into this array, so id has to stay alive until PQexecPrepared
            // returns. With no formats given, the parameter travels as text.
            const QByteArray id = QByteArray::number(i);
            const char* values[1] = {id.constData()};
            PGresult* r = PQexecPrepared(pg, "qv_bench_update", 1, values, nullptr, nullptr, 0);
            ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        }
        // A failed round is rolled back, so that the session shared with Connection is not left
        // inside a broken transaction.
        PQclear(PQexec(pg, ok ? "COMMIT" : "ROLLBACK"));
        return ok ? t.nsecsElapsed() / 1e6 : -1;
    }
    sqlite3* h = driverHandle<sqlite3>(c, {"sqlite3*"});
    // Unlike the PostgreSQL statement, this one is prepared and finalized in each round. A failed
    // prepare leaves st null, so the early return has nothing to free.
    sqlite3_stmt* st = nullptr;
    if (!h || sqlite3_prepare_v2(h, "UPDATE s SET n = n + 1 WHERE id = ?", -1, &st, nullptr) != SQLITE_OK)
        return -1;
    t.start();
    // IMMEDIATE takes the write lock at once instead of at the first UPDATE.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    bool ok = true;
    for (int i = 0; i < Singles && ok; ++i) {
        sqlite3_bind_int64(st, 1, i);
        ok = sqlite3_step(st) == SQLITE_DONE;
        // sqlite3 refuses a new binding on a statement that has been stepped and not reset, so the
        // next id depends on this call.
        sqlite3_reset(st);
    }
    sqlite3_exec(h, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_finalize(st);
    return ok ? ms : -1;
}

/** Singles UPDATEs in one transaction of the given mode through Connection::Execute; ms, -1 on failure. */
double layerRound(Connection& c, TransactionMode mode)
{
    QElapsedTimer t;
    // The clock includes opening and committing the transaction, as it does in driverRound, so the
    // two can be compared.
    t.start();
    if (!c.BeginTrans(mode))
        return -1;
    // Execute has to answer 1 for each id from 0 to 1999. A missing row therefore fails the round
    // here, whereas driverRound checks only that the statement ran.
    for (int i = 0; i < Singles; ++i)
        if (c.Execute(QStringLiteral("UPDATE s SET n = n + 1 WHERE id = ?"), {i}) != 1) {
            c.RollbackTrans();
            return -1;
        }
    return c.CommitTrans() ? t.nsecsElapsed() / 1e6 : -1;
}

// Each stage needs the one before: b is filled first, b2 takes the same values, the readings go
// over b, and s is made from b's ids. The first failure ends the run with false and leaves the
// later figures at 0.
bool run(const QString& backend, int rows, Times* out)
{
    qv::test::TestDatabase db(backend, false);
    if (!db.ok()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(backend), qPrintable(db.error()));
        return false;
    }
    Connection& c = db.connection();
    if (backend == QLatin1String("postgres"))
        c.Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    if (c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE b (id INTEGER, nome {{TEXT}}, valor {{MONEY}}, data {{DATETIME}}, "
                                                      "quantidade INTEGER, nota VARCHAR(100))"),
                                       c.backend())) < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(c.LastErrorText()));
        return false;
    }
    // One list per column, in the order of the INSERT's placeholders, as RunBatch takes them. They
    // are built before the clock starts, so making the data is not measured.
    QVariantList ids, names, values, dates, quantities, notes;
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        ids << i;
        names << QStringLiteral("Nome %1 ação").arg(i);
        // Amounts repeat every thousand rows, so row 1234 gets 234.25; a quarter is exact in
        // binary.
        values << c.BindValue(QVariant(double(i % 1000) + 0.25));
        dates << c.BindValue(base.addSecs(i * 60));
        quantities << (i % 37);
        // Rows 0, 3, 6 and so on get a null that still carries the string type, so both inserts
        // also handle nulls.
        notes << (i % 3 ? QVariant(QStringLiteral("nota")) : QVariant(QMetaType::fromType<QString>()));
    }
    QElapsedTimer t;
    t.start();
    if (!c.BeginTrans())
        return false;
    auto q = c.Prepare(QStringLiteral("INSERT INTO b (id, nome, valor, data, quantidade, nota) VALUES (?, ?, ?, ?, ?, ?)"));
    if (!q)
        return false;
    if (!q->RunBatch({ids, names, values, dates, quantities, notes})) {
        std::fprintf(stderr, "execBatch: %s\n", qPrintable(c.LastErrorText()));
        return false;
    }
    if (!c.CommitTrans())
        return false;
    // Read after the commit, so the cost of making the rows permanent is part of the figure.
    out->insertMs = t.nsecsElapsed() / 1e6;

    if (c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE b2 (id INTEGER, nome {{TEXT}}, valor {{MONEY}}, "
                                                      "data {{DATETIME}}, quantidade INTEGER, nota VARCHAR(100))"),
                                       c.backend())) < 0)
        return false;
    // The same values turned from columns into rows, the shape InsertRows takes; the clock
    // restarts only once this is done.
    QVector<QVariantList> bulk;
    bulk.reserve(rows);
    for (int i = 0; i < rows; ++i)
        bulk.append({ids.at(i), names.at(i), values.at(i), dates.at(i), quantities.at(i), notes.at(i)});
    t.restart();
    // No transaction is open here, so InsertRows runs and commits its own, and the time compares
    // with the batch above.
    if (c.InsertRows(QStringLiteral("b2"), {"id", "nome", "valor", "data", "quantidade", "nota"}, bulk) != rows) {
        std::fprintf(stderr, "InsertRows: %s\n", qPrintable(c.LastErrorText()));
        return false;
    }
    out->bulkMs = t.nsecsElapsed() / 1e6;

    const QString sql = QStringLiteral("SELECT id, nome, valor, data, quantidade, nota FROM b");
    // The plain reading comes first and the Recordset second; fill.at(0) and fill.at(1) below
    // depend on that order.
    const QList<double> fill = medians({[&c, &sql]() -> double {
                                            QElapsedTimer p;
                                            p.start();
                                            QSqlQuery plain(c.database());
                                            plain.setForwardOnly(true);
                                            plain.exec(sql);
                                            // Counting the values that are not null makes the loop
                                            // fetch every field, and a sum of 0 exposes a query
                                            // that failed or returned nothing.
                                            qint64 sink = 0;
                                            while (plain.next())
                                                for (int i = 0; i < 6; ++i)
                                                    sink += plain.value(i).isNull() ? 0 : 1;
                                            return sink > 0 ? p.nsecsElapsed() / 1e6 : -1;
                                        },
                                        [&c, &sql, rows]() -> double {
                                            QElapsedTimer p;
                                            p.start();
                                            RecordsetPtr rs = c.OpenRecordset(sql);
                                            // The count is checked so that a partly filled
                                            // Recordset cannot pass for a fast one.
                                            return rs && rs->RecordCount() == rows ? p.nsecsElapsed() / 1e6 : -1;
                                        }});
    if (fill.isEmpty()) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(c.LastErrorText()));
        return false;
    }
    out->plainMs = fill.at(0);
    out->fillMs = fill.at(1);

    // single statements with parameters inside one writer transaction
    if (c.Execute(QStringLiteral("CREATE TABLE s (id INTEGER PRIMARY KEY, n INTEGER)")) < 0
        || c.Execute(QStringLiteral("INSERT INTO s (id, n) SELECT id, 0 FROM b WHERE id < %1").arg(Singles)) < 0)
        return false;
    // All three sides update the same rows of s. PostgreSQL keeps old row versions after each
    // UPDATE, and taking turns shares that growth between the sides.
    const QList<double> singles = medians({[&c] { return driverRound(c); },
                                           [&c] { return layerRound(c, TransactionMode::StatementUndo); },
                                           [&c] { return layerRound(c, TransactionMode::AllOrNothing); }});
    if (singles.isEmpty()) {
        std::fprintf(stderr, "statements: %s\n", qPrintable(c.LastErrorText()));
        return false;
    }
    // Milliseconds per round to microseconds per statement: 30 ms over 2000 statements is 15 us.
    out->limitUs = singles.at(0) * 1000 / Singles;
    out->undoUs = singles.at(1) * 1000 / Singles;
    out->wholeUs = singles.at(2) * 1000 / Singles;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 rows, which makes run fail, because the plain reading
    // then finds no values.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    // The variable replaces the whole list, so PostgreSQL named here is tried even when
    // PostgresAvailable() said no.
    if (!qEnvironmentVariable("QV_BENCH_BACKEND").isEmpty())
        backends = QStringList{qEnvironmentVariable("QV_BENCH_BACKEND")};
    std::printf("%-9s %8s %10s %10s %10s %10s %10s %12s %10s %9s %9s %9s\n", "backend", "rows", "query ms", "fill ms", "insert ms",
                "bulk ms", "fill/query", "insert/query", "bulk/query", "driver us", "stmt us", "whole us");
    int rc = 0;
    for (const QString& b : backends) {
        Times t;
        if (!run(b, rows, &t)) {
            std::printf("%s: failed\n", qPrintable(b));
            // One backend failing sets the exit code but does not stop the next from being
            // measured.
            rc = 1;
            continue;
        }
        std::printf("%-9s %8d %10.1f %10.1f %10.1f %10.1f %10.2f %12.2f %10.2f %9.1f %9.1f %9.1f\n", qPrintable(b), rows, t.plainMs, t.fillMs,
                    t.insertMs, t.bulkMs, t.fillMs / t.plainMs, t.insertMs / t.plainMs, t.bulkMs / t.plainMs, t.limitUs, t.undoUs,
                    t.wholeUs);
        const QString size = QStringLiteral("%1 rows").arg(rows);
        const QString limitMs = QStringLiteral("%1 ms").arg(t.plainMs, 0, 'f', 1);
        const QString limitUs = QStringLiteral("%1 us").arg(t.limitUs, 0, 'f', 1);
        const QString statements = QStringLiteral("%1 statements").arg(Singles);
        verdict(QStringLiteral("data: record set fill"), b, size, limitMs, t.fillMs / t.plainMs, 1.5);
        // Only this verdict can change the exit code; the other three are reported and their
        // results dropped. With 80 ms of plain reading, a bulk insert of 640 ms gives 8 and
        // passes, one of 880 ms gives 11 and fails.
        if (!verdict(QStringLiteral("data: bulk insert"), b, size, limitMs, t.bulkMs / t.plainMs, 10))
            rc = 1;
        verdict(QStringLiteral("data: statement in a transaction"), b, statements, limitUs, t.undoUs / t.limitUs, 1.5);
        verdict(QStringLiteral("data: statement in an all-or-nothing transaction"), b, statements, limitUs, t.wholeUs / t.limitUs, 1.5);
    }
    std::printf("fill: Recordset against plain reading; insert: execBatch row by row; bulk: InsertRows; driver us: one parameterised "
                "UPDATE inside a transaction prepared once through libpq or sqlite3; stmt us: the same through Connection::Execute "
                "(a failed statement undoes only itself); whole us: in an all-or-nothing transaction\n");
    return rc;
}
