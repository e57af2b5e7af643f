// QvCatalogueBench [rows]: Fill_CPostais of 200,000 postal codes (the question answered Yes) against
// reading the same rows into a Recordset, on SQLite and, under the test cluster's variables, PostgreSQL.
// Both sides run in turn until each has run a second; their medians are compared. Prints each time and the
// ratio against the limit of 2; exits 1 when a ratio is over the limit. QV_BENCH_BACKEND names one backend.
#include "benchreport.h"
#include "consolelistmodel.h"
#include "lawcatalogues.h"
#include "listfillers.h"
#include "settingstree.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

bool fillTable(qv::db::Connection& c, int rows)
{
    if (c.Execute(QStringLiteral("DELETE FROM tbContactos_Moradas_Cpostais")) < 0)
        return false;
    qv::db::Transaction t(c);
    std::optional<qv::db::PreparedStatement> q = c.Prepare(QStringLiteral(
        "INSERT INTO tbContactos_Moradas_Cpostais (cpostal_id, codigo, localidade, concelho, distrito) VALUES (?, ?, ?, ?, ?)"));
    if (!q)
        return false;
    QVariantList ids, codes, places, councils, districts;
    for (int i = 1; i <= rows; ++i) {
        // Keys and codes in different orders, so the ORDER BY does real work.
        const int code = (i * 7919) % rows;
        ids << i;
        codes << QStringLiteral("%1-%2").arg(1000 + code / 1000, 4, 10, QLatin1Char('0')).arg(code % 1000, 3, 10, QLatin1Char('0'));
        places << QStringLiteral("Localidade %1").arg(i % 5000);
        councils << QStringLiteral("Concelho %1").arg(i % 308);
        districts << (i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("Distrito %1").arg(i % 18)));
    }
    return q->RunBatch({ids, codes, places, councils, districts}) && t.commit();
}

bool run(const QString& backend, int rows, QTextStream& out)
{
    const QString job = QStringLiteral("Fill_CPostais");
    const QString size = qv::test::bench::Count(rows) + QStringLiteral(" postal codes");
    const QString goal = QStringLiteral("<= 2x");
    const auto failed = [&](const QString& why) { return qv::test::bench::Failed(out, job, backend, size, goal, why); };
    qv::test::TestDatabase db(backend);
    if (!db.ok())
        return failed(db.error());
    qv::db::Connection& c = db.connection();
    if (!fillTable(c, rows))
        return failed(c.LastErrorText());
    const QString sql = QStringLiteral("SELECT * FROM tbContactos_Moradas_Cpostais ORDER BY codigo");
    qv::test::ScopedPrompter sp;
    sp.p.handler = [](const qv::PromptRecord&) { return QVariant(int(qv::Mb::Yes)); };
    qv::console::ConsoleListModel list;
    qv::console::SettingsTreeModel tree;
    qv::console::FillContext ctx{c, list, tree, nullptr, {}, {}};
    const auto read = [&] { return qv::test::bench::TimeMs([&] { return c.OpenRecordset(sql) != nullptr; }); };
    const auto fill = [&] {
        return qv::test::bench::TimeMs([&] {
            qv::contactcat::FillCPostais(ctx, 0);
            return list.Count() == rows;
        });
    };
    double recordset = 0, filled = 0;
    if (!qv::test::bench::MedianPair(read, fill, &recordset, &filled))
        return failed(QStringLiteral("the read failed"));
    const double ratio = filled / recordset;
    out << backend << ": " << rows << " postal codes, Recordset " << qv::test::bench::Ms(recordset) << ", Fill_CPostais "
        << qv::test::bench::Ms(filled) << " (medians), ratio " << QString::number(ratio, 'f', 2) << " (limit 2.00) "
        << (ratio <= 2.0 ? "ok" : "OVER") << "\n";
    out.flush();
    return qv::test::bench::Verdict(job, backend, size, qv::test::bench::Ms(recordset), qv::test::bench::Times(ratio), goal, ratio <= 2.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    QTextStream out(stdout);
    bool ok = true;
    for (const QString& backend : qv::test::bench::Backends())
        ok = run(backend, rows, out) && ok;
    if (!qv::test::PostgresAvailable())
        out << "postgres: not available (run under the test cluster's variables)\n";
    return ok ? 0 : 1;
}
