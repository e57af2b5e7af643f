// Fills the desktop list from many contacts: the time until the first rows are painted and until the whole
// list is in, against reading the same rows; the refresh of all rows and of one row.
// Usage: bench_desktoplist [sqlite|postgres] [rows]   (PostgreSQL needs the QV_TEST_PG_* variables)
// Exit status 1 when the first rows take longer than 300 ms.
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
    if (c.Execute(sql) >= 0)
        return true;
    QTextStream(stderr) << sql << "\n  -> " << c.LastErrorText() << "\n";
    return false;
}

bool Seed(qv::db::Connection& c, int rows)
{
    // Tables of the list area that the schema may not carry yet are made as the tests make them.
    bool ok = listtest::EnsureTables(c);
    ok &= Exec(c, QStringLiteral("DELETE FROM tbContactos"));
    for (const char* t : {"tbMenu_Main_Items", "tbMenu_Main_Items_Fields", "tbMenu_Main_Items_Fields_Order",
                          "tbPesquisas", "tbPesquisas_Fields"})
        ok &= Exec(c, QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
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
    c.BeginTrans();
    auto q = c.Prepare(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, "
                                      "no_contribuinte, created_by, created_date) VALUES (?, ?, 1, ?, ?, 'sa', ?)"));
    if (!q)
        return false;
    QVariantList ids, names, keys, nifs, dates;
    const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
    for (int i = 1; i <= rows; ++i) {
        const QString f = QString::fromUtf8(first[i % 10]);
        const QString l = QString::fromUtf8(last[(i / 10) % 8]);
        ids << i;
        names << QStringLiteral("%1 %2 %3").arg(f).arg(i).arg(l);
        keys << f + QLatin1Char(' ') + l;
        nifs << QString::number(100000000 + i);
        dates << base.addSecs(qint64(i) * 600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    q->addBindValue(ids);
    q->addBindValue(names);
    q->addBindValue(keys);
    q->addBindValue(nifs);
    q->addBindValue(dates);
    if (!q->execBatch()) {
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString backend = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("sqlite");
    const int rows = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 100000;
    QTextStream out(stdout);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable()) {
        out << "PostgreSQL not available (QV_TEST_PG_* not set)\n";
        return 1;
    }
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter prompter;
    qv::test::TestDatabase db(backend);
    if (!db.ok()) {
        out << "database: " << db.error() << "\n";
        return 1;
    }
    auto& c = db.connection();
    Data::SetSqlServer(&c);
    QElapsedTimer t;
    t.start();
    if (!Seed(c, rows)) {
        out << "seeding failed\n";
        return 1;
    }
    out << backend << ": " << rows << " contacts written in " << t.elapsed() << " ms\n";

    const QString statement = QStringLiteral(
        "SELECT contacto_id, nome_union, chave, no_contribuinte, created_date FROM tbContactos ORDER BY nome_union");
    t.restart();
    auto rs = c.OpenRecordset(statement);
    const qint64 readMs = t.elapsed();
    if (!rs) {
        out << "read failed: " << c.LastErrorText() << "\n";
        return 1;
    }
    out << "reading the rows (OpenRecordset): " << readMs << " ms, " << rs->RecordCount() << " rows\n";

    qv::workbench::DesktopList list;
    list.SetConnection(&c);
    list.SetUser(QStringLiteral("sa"));
    list.resize(1000, 600);
    list.show();
    QCoreApplication::processEvents();
    qv::test::FirstPaint painted(list.ListView1(), t);
    qint64 best = -1, bestFirst = -1;
    for (int run = 0; run < 3; ++run) {
        painted.arm();
        t.restart();
        list.FillList(1, false, QString(), QString(), QString(), 0);
        QCoreApplication::processEvents();
        const qint64 ms = t.elapsed();
        best = best < 0 ? ms : qMin(best, ms);
        const qint64 first = painted.ms() < 0 ? ms : painted.ms();
        bestFirst = bestFirst < 0 ? first : qMin(bestFirst, first);
        out << "fill " << (run + 1) << ": first rows painted at " << first << " ms, whole list " << ms << " ms, "
            << list.RowCount() << " rows, counter " << list.FXCounter()->text() << "\n";
    }
    t.restart();
    list.FillList(1, true, QString(), QString(), QString(), 0);
    out << "refresh of all rows: " << t.elapsed() << " ms\n";
    t.restart();
    list.FillList(1, true, QString(), QString(), QString(), rows / 2);
    out << "refresh of one row: " << t.elapsed() << " ms\n";
    out << "best fill / read: " << best << " / " << readMs << " ms = "
        << QString::number(readMs > 0 ? double(best) / double(readMs) : 0.0, 'f', 2) << "x\n";
    out << "best first rows: " << bestFirst << " ms (limit 300 ms; " << QString::number(double(bestFirst) / 300.0, 'f', 2)
        << " of the limit), " << QString::number(best > 0 ? double(bestFirst) / double(best) : 0.0, 'f', 2)
        << " of the whole fill\n";
    Data::SetSqlServer(nullptr);
    return list.RowCount() == rows && bestFirst <= 300 ? 0 : 1;
}
