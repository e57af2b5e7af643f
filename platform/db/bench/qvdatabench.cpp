// QvDataBench: for 100,000 rows on each backend, the time to fill a Recordset against plain
// QSqlQuery iteration, and to insert the rows in one transaction: row by row (execBatch) and through the
// data layer's bulk insert (Connection::InsertRows).
//   QvDataBench [rows]      (PostgreSQL is measured when QV_TEST_PG_HOST is set)
#include "connection.h"
#include "schema.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

using namespace qv::db;

namespace {

struct Times {
    double insertMs = 0, bulkMs = 0, plainMs = 0, fillMs = 0, singleUs = 0;
};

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
    QVariantList ids, names, values, dates, quantities, notes;
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < rows; ++i) {
        ids << i;
        names << QStringLiteral("Nome %1 ação").arg(i);
        values << c.BindValue(QVariant(double(i % 1000) + 0.25));
        dates << c.BindValue(base.addSecs(i * 60));
        quantities << (i % 37);
        notes << (i % 3 ? QVariant(QStringLiteral("nota")) : QVariant(QMetaType::fromType<QString>()));
    }
    QElapsedTimer t;
    t.start();
    if (!c.BeginTrans())
        return false;
    auto q = c.Prepare(QStringLiteral("INSERT INTO b (id, nome, valor, data, quantidade, nota) VALUES (?, ?, ?, ?, ?, ?)"));
    if (!q)
        return false;
    q->addBindValue(ids);
    q->addBindValue(names);
    q->addBindValue(values);
    q->addBindValue(dates);
    q->addBindValue(quantities);
    q->addBindValue(notes);
    if (!q->execBatch()) {
        std::fprintf(stderr, "execBatch: %s\n", qPrintable(q->lastError().text()));
        return false;
    }
    q->finish();
    if (!c.CommitTrans())
        return false;
    out->insertMs = t.nsecsElapsed() / 1e6;

    if (c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE b2 (id INTEGER, nome {{TEXT}}, valor {{MONEY}}, "
                                                      "data {{DATETIME}}, quantidade INTEGER, nota VARCHAR(100))"),
                                       c.backend())) < 0)
        return false;
    QVector<QVariantList> bulk;
    bulk.reserve(rows);
    for (int i = 0; i < rows; ++i)
        bulk.append({ids.at(i), names.at(i), values.at(i), dates.at(i), quantities.at(i), notes.at(i)});
    t.restart();
    if (c.InsertRows(QStringLiteral("b2"), {"id", "nome", "valor", "data", "quantidade", "nota"}, bulk) != rows) {
        std::fprintf(stderr, "InsertRows: %s\n", qPrintable(c.LastErrorText()));
        return false;
    }
    out->bulkMs = t.nsecsElapsed() / 1e6;

    const QString sql = QStringLiteral("SELECT id, nome, valor, data, quantidade, nota FROM b");
    double best = 1e18, bestFill = 1e18;
    for (int round = 0; round < 3; ++round) {
        t.restart();
        {
            QSqlQuery p(c.database());
            p.setForwardOnly(true);
            p.exec(sql);
            qint64 sink = 0;
            while (p.next())
                for (int i = 0; i < 6; ++i)
                    sink += p.value(i).isNull() ? 0 : 1;
            if (sink == 0)
                std::fprintf(stderr, "nothing read\n");
        }
        best = qMin(best, t.nsecsElapsed() / 1e6);
        t.restart();
        RecordsetPtr rs = c.OpenRecordset(sql);
        if (!rs || rs->RecordCount() != rows) {
            std::fprintf(stderr, "fill: %s\n", qPrintable(c.LastErrorText()));
            return false;
        }
        bestFill = qMin(bestFill, t.nsecsElapsed() / 1e6);
    }
    out->plainMs = best;
    out->fillMs = bestFill;

    // single statements with parameters inside one writer transaction (what the forms do)
    const int singles = 2000;
    c.Execute(QStringLiteral("CREATE TABLE s (id INTEGER PRIMARY KEY, n INTEGER)"));
    c.Execute(QStringLiteral("INSERT INTO s (id, n) SELECT id, 0 FROM b WHERE id < %1").arg(singles));
    t.restart();
    c.BeginTrans();
    for (int i = 0; i < singles; ++i)
        c.Execute(QStringLiteral("UPDATE s SET n = n + 1 WHERE id = ?"), {i});
    c.CommitTrans();
    out->singleUs = t.nsecsElapsed() / 1e3 / singles;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QStringList backends{QStringLiteral("sqlite")};
    if (qv::test::PostgresAvailable())
        backends << QStringLiteral("postgres");
    std::printf("%-9s %8s %10s %10s %10s %10s %10s %12s %10s %9s\n", "backend", "rows", "query ms", "fill ms", "insert ms",
                "bulk ms", "fill/query", "insert/query", "bulk/query", "stmt us");
    int rc = 0;
    for (const QString& b : backends) {
        Times t;
        if (!run(b, rows, &t)) {
            rc = 1;
            continue;
        }
        const double bulkRatio = t.bulkMs / t.plainMs;
        std::printf("%-9s %8d %10.1f %10.1f %10.1f %10.1f %10.2f %12.2f %10.2f %9.1f\n", qPrintable(b), rows, t.plainMs, t.fillMs,
                    t.insertMs, t.bulkMs, t.fillMs / t.plainMs, t.insertMs / t.plainMs, bulkRatio, t.singleUs);
        if (bulkRatio > 10.0)
            rc = 1;
    }
    std::printf("target: fill/query <= 1.50, bulk/query <= 10.00 (insert: execBatch row by row; bulk: InsertRows; "
                "stmt us: one parameterised UPDATE inside a transaction)\n");
    return rc;
}
