// Fills the desktop list from many contacts: the time until the first rows are painted and until the whole
// list is in, against reading the same rows; the refresh of all rows and of one row.
// Reading and filling run in turn until each has run a second; their medians are compared.
// Usage: bench_desktoplist [sqlite|postgres] [rows]   (PostgreSQL needs the QV_TEST_PG_* variables; without
// an argument QV_BENCH_BACKEND names the backend, else SQLite)
// Exit status 1 when the first rows take longer than 300 ms.
#include "benchreport.h"
#include "connection.h"
#include "dataenv.h"
#include "desktoplist.h"
#include "listfixture.h"
#include "prompter.h"
#include "firstpaint.h"
#include "testsupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>
#include <QLabel>
#include <QTextStream>

namespace {

bool Exec(qv::db::Connection& c, const QString& sql)
{
    // A negative result means failure; 0 is a success, as when a DELETE meets an empty table.
    if (c.Execute(sql) >= 0)
        return true;
    QTextStream(stderr) << sql << "\n  -> " << c.LastErrorText() << "\n";
    return false;
}

bool Seed(qv::db::Connection& c, int rows)
{
    // Tables of the list area that the schema may not carry yet are made as the tests make them.
    bool ok = listtest::EnsureTables(c);
    // With &= a failed statement does not stop the ones after it, so stderr shows each that fails;
    // the decision to give up is taken once, after the last definition row.
    ok &= Exec(c, QStringLiteral("DELETE FROM tbContactos"));
    for (const char* t : {"tbMenu_Main_Items", "tbMenu_Main_Items_Fields", "tbMenu_Main_Items_Fields_Order",
                          "tbPesquisas", "tbPesquisas_Fields"})
        ok &= Exec(c, QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    // Search 1 names contacto_id as the key and as the field of the first total; list 1 below
    // refers to it through pesquisa_id. FillList(1, ...) in main depends on both rows.
    ok &= Exec(c, QStringLiteral("INSERT INTO tbPesquisas (pesquisa_id, chave, primary_key, dsum1, dsum1_field) "
                                 "VALUES (1, 'CONTACTOS', 'contacto_id', 'Total', 'contacto_id')"));
    ok &= Exec(c, QStringLiteral(
        "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, align, format, width, type) VALUES "
        "(1, 0, 'contacto_id', 'Nº', 1, '', 600, 'Number'), (1, 1, 'nome_union', 'Nome', 0, '', 3000, 'Text'), "
        "(1, 2, 'chave', 'Chave', 0, '', 1500, 'Text'), (1, 3, 'no_contribuinte', 'Contribuinte', 0, '', 1200, 'Text'), "
        "(1, 4, 'created_date', 'Criado', 2, 'dd-mm-yyyy', 1200, 'Date')"));
    ok &= Exec(c, QStringLiteral(
        "INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, sql_command, pesquisa_id, novo, abrir, "
        "class, find_view, find_field) VALUES (1, 1, 1, 'SQL', 'Contactos', 'SELECT contacto_id, nome_union, chave, "
        "no_contribuinte, created_date FROM tbContactos', 1, 1, 1, 'QvTeste.Contacto', 'tbContactos', 'nome_union')"));
    // The names and their order match the SELECT stored as the list's sql_command.
    const QStringList fields{"contacto_id", "nome_union", "chave", "no_contribuinte", "created_date"};
    for (int i = 0; i < fields.size(); ++i)
        ok &= Exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (1, %1, '%2')")
                          .arg(i)
                          .arg(fields.at(i)));
    ok &= Exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (1, 0, 'nome_union')"));
    if (!ok)
        return false;
    static const char* const first[] = {"Ana", "João", "Maria", "Rui", "Sofia", "Carlos", "Inês", "Pedro", "Octávio", "Zé"};
    static const char* const last[] = {"Silva", "Costa", "D'Almeida", "Ferreira", "Santos", "Sousa", "Ávila", "Martins"};
    // One transaction around the batch: a failed load is rolled back as a whole, and the rows need
    // a single commit.
    c.BeginTrans();
    auto q = c.Prepare(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, "
                                      "no_contribuinte, created_by, created_date) VALUES (?, ?, 1, ?, ?, 'sa', ?)"));
    if (!q)
        return false;
    // One list for each placeholder, in the order of the question marks. They grow together in the
    // loop, so they have the same length.
    QVariantList ids, names, keys, nifs, dates;
    const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
    // Row 23 takes first[3] and last[2]: name "Rui 23 D'Almeida", key "Rui D'Almeida", number
    // 100000023. The first name changes with each row and the surname after ten, so 80 keys repeat
    // while the names stay distinct. Bound values need no doubling of the apostrophe.
    for (int i = 1; i <= rows; ++i) {
        const QString f = QString::fromUtf8(first[i % 10]);
        const QString l = QString::fromUtf8(last[(i / 10) % 8]);
        ids << i;
        names << QStringLiteral("%1 %2 %3").arg(f).arg(i).arg(l);
        keys << f + QLatin1Char(' ') + l;
        nifs << QString::number(100000000 + i);
        // Ten minutes lie between neighbours: row 6 gets 10:00 on 1 January 2020, and row 100000
        // gets 19:40 on 25 November 2021.
        dates << base.addSecs(qint64(i) * 600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (!q->RunBatch({ids, names, keys, nifs, dates})) {
        c.RollbackTrans();
        return false;
    }
    if (!c.CommitTrans())
        return false;
    // The server's statistics, as its automatic analysis keeps them after such a load.
    return c.backend() != qv::db::Backend::PostgreSQL || Exec(c, QStringLiteral("ANALYZE tbContactos"));
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the variable while QApplication is constructed, so it has to be set before that. A
    // platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString named = qEnvironmentVariable("QV_BENCH_BACKEND", QStringLiteral("sqlite"));
    const QString backend = argc > 1 ? QString::fromLatin1(argv[1]) : named;
    const int rows = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 100000;
    QTextStream out(stdout);
    const QString size = qv::test::bench::Count(rows) + QStringLiteral(" contacts");
    const QString firstJob = QStringLiteral("desktop list, first rows"), wholeJob = QStringLiteral("desktop list, whole fill");
    // Reports both jobs as failed, so neither is missing from the results when a step before the
    // measuring breaks, and gives the exit status for main to return.
    const auto failed = [&](const QString& why) {
        out << why << "\n";
        out.flush();
        qv::test::bench::Verdict(firstJob, backend, size, QStringLiteral("300 ms"), QStringLiteral("failed"), QStringLiteral("<= 1x"), false);
        qv::test::bench::Verdict(wholeJob, backend, size, QStringLiteral("failed"), QStringLiteral("-"), QStringLiteral("<= 2x"), false);
        return 1;
    };
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        return failed(QStringLiteral("PostgreSQL not available (QV_TEST_PG_* not set)"));
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter prompter;
    qv::test::TestDatabase db(backend);
    if (!db.ok())
        return failed(QStringLiteral("database: ") + db.error());
    auto& c = db.connection();
    // Seed and the list both work on this one connection.
    Data::SetSqlServer(&c);
    QElapsedTimer t;
    t.start();
    if (!Seed(c, rows))
        return failed(QStringLiteral("seeding failed"));
    out << backend << ": " << rows << " contacts written in " << t.elapsed() << " ms\n";

    // The same columns as the list's statement, sorted by the field set as the list's order, so
    // that the read is a fair yardstick for the fill.
    const QString statement = QStringLiteral(
        "SELECT contacto_id, nome_union, chave, no_contribuinte, created_date FROM tbContactos ORDER BY nome_union");
    // Declared after db and therefore destroyed before it, while the connection it points to still
    // exists.
    qv::workbench::DesktopList list;
    list.SetConnection(&c);
    list.SetUser(QStringLiteral("sa"));
    list.resize(1000, 600);
    list.show();
    // Handles the events of the first show now, so that the first timed fill does not pay for
    // them.
    QCoreApplication::processEvents();
    qv::test::FirstPaint painted(list.ListView1(), t);
    QList<double> firsts;
    int fills = 0;
    const auto read = [&] {
        return qv::test::bench::TimeMs([&] {
            // A count other than rows makes the run a failure and not a quick read.
            auto rs = c.OpenRecordset(statement);
            return rs && rs->RecordCount() == rows;
        });
    };
    const auto fill = [&] {
        // Armed before the clock restarts and the fill begins, so a paint inside FillList is
        // caught as well as one during processEvents.
        painted.arm();
        t.restart();
        list.FillList(1, false, QString(), QString(), QString(), 0);
        QCoreApplication::processEvents();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // A negative time means no paint was noticed; the time of the whole fill then stands for
        // the first rows, which can make the result worse but not better.
        const double first = painted.ms() < 0 ? ms : double(painted.ms());
        firsts << first;
        if (++fills <= 3)
            out << "fill " << fills << ": first rows painted at " << first << " ms, whole list " << qRound(ms) << " ms, "
                << list.RowCount() << " rows, counter " << list.FXCounter()->text() << "\n";
        // A fill that lost or doubled rows returns -1 in place of a time.
        return list.RowCount() == rows ? ms : -1.0;
    };
    double readMs = 0, fillMs = 0;
    if (!qv::test::bench::MedianPair(read, fill, &readMs, &fillMs))
        return failed(QStringLiteral("read or fill failed: ") + c.LastErrorText());
    // firsts has a value from each run of fill, the warm-up included; a median hardly moves for
    // one slow start.
    const double firstMs = qv::test::bench::Median(firsts);
    out << "reading the rows (OpenRecordset): " << qv::test::bench::Ms(readMs) << " (median)\n";
    t.restart();
    // Refresh with ID 0 reads the whole list again. The call below passes rows / 2, which is
    // contact 50000 by default and exists because the ids start at 1.
    list.FillList(1, true, QString(), QString(), QString(), 0);
    out << "refresh of all rows: " << t.elapsed() << " ms\n";
    t.restart();
    list.FillList(1, true, QString(), QString(), QString(), rows / 2);
    out << "refresh of one row: " << t.elapsed() << " ms\n";
    // A fill of 300 ms against a read of 200 ms gives 1.50x, within the limit of 2.
    const double ratio = fillMs / readMs;
    out << "fill / read (medians; " << fills << " fills, the first a warm-up): " << qv::test::bench::Ms(fillMs) << " / " << qv::test::bench::Ms(readMs)
        << " = " << QString::number(ratio, 'f', 2) << "x\n";
    out << "first rows (median): " << qv::test::bench::Ms(firstMs) << " (limit 300 ms; "
        << QString::number(firstMs / 300.0, 'f', 2) << " of the limit), " << QString::number(fillMs > 0 ? firstMs / fillMs : 0.0, 'f', 2)
        << " of the whole fill\n";
    out.flush();
    // The limit serves as the base: a median of 150 ms is shown as 0.50 times it.
    qv::test::bench::Verdict(firstJob, backend, size, QStringLiteral("300 ms"), qv::test::bench::Times(firstMs / 300.0),
                             QStringLiteral("<= 1x"), firstMs <= 300);
    qv::test::bench::Verdict(wholeJob, backend, size, qv::test::bench::Ms(readMs), qv::test::bench::Times(ratio), QStringLiteral("<= 2x"),
                             ratio <= 2.0);
    // The connection ends with db when main returns, so it is withdrawn from Data first.
    Data::SetSqlServer(nullptr);
    // The count is taken after the refresh of one row, which must not have changed it. A ratio
    // above 2 shows in the verdict but leaves the exit status at 0.
    return list.RowCount() == rows && firstMs <= 300 ? 0 : 1;
}
