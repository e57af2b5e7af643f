// The desktop's list fill without a window, on both backends: what a fill returns, where it stops, and the
// column widths kept in the search library's per-user store.
#include "dataenv.h"
#include "faultlog.h"
#include "lista.h"
#include "listfill.h"
#include "listfixture.h"
#include "listsql.h"
#include "testsupport.h"
#include "userselect.h"
#include "values.h"
#include <QFile>
#include <QScopeGuard>
#include <QtTest>

using qv::workbench::ListFill;
using qv::workbench::ListFillRequest;
using qv::workbench::ListFillResult;
using Stop = ListFillResult::Stop;

namespace {

/** One database, one list with its plain view, one fill. */
struct Bench {
    explicit Bench(const QString& backend) : db(backend), fill(list)
    {
        if (!db.ok())
            return;
        Data::SetSqlServer(&db.connection());
        seeded = listtest::Seed(db.connection());
        list.SetView(&view);
        list.SetConnection(&db.connection());
        fill.SetConnection(&db.connection());
        fill.SetUser(QStringLiteral("ana"));
    }
    ~Bench() { Data::SetSqlServer(nullptr); }
    bool ready() const { return db.ok() && seeded; }
    qv::db::Connection& c() { return db.connection(); }
    ListFillResult run(long listId, bool refresh = false, long id = 0)
    {
        ListFillRequest q;
        q.listId = listId;
        q.refresh = refresh;
        q.refilling = refresh;
        q.id = id;
        return fill.Fill(q);
    }

    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter prompter;
    qv::test::TestDatabase db;
    bool seeded = false;
    qv::finder::ListaView view;
    qv::finder::Lista list;
    ListFill fill;
};

#define BENCH(name)                                                                                                   \
    QFETCH(QString, backend);                                                                                        \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                      \
        QSKIP("PostgreSQL not available");                                                                           \
    Bench name(backend);                                                                                             \
    QVERIFY2(name.ready(), qPrintable(name.db.error()));

QString faultLog()
{
    QFile f(qv::FaultLogPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestListFill : public QObject {
    Q_OBJECT
private slots:
    void fillReturnsTheList_data() { qv::test::AddBackendRows(); }
    void fillReturnsTheList()
    {
        BENCH(b);
        const ListFillResult r = b.run(1);
        QCOMPARE(int(r.stop), int(Stop::Done));
        QVERIFY(r.done());
        QCOMPARE(r.keyField, QStringLiteral("contacto_id"));
        QVERIFY2(r.statement.startsWith(QStringLiteral("SELECT contacto_id, nome_union, chave, created_date FROM tbContactos")),
                 qPrintable(r.statement));
        QVERIFY2(r.statement.endsWith(QStringLiteral(" ORDER BY nome_union")), qPrintable(r.statement));
        QCOMPARE(r.rows, 5);
        QCOMPARE(b.fill.PesquisaId(), 1L);
        // Columns from the list definition with the search's captions and widths.
        const auto& cols = b.list.model()->columns();
        QCOMPARE(cols.size(), 3);
        QCOMPARE(cols[1].caption, QStringLiteral("Nome"));
        QCOMPARE(cols[1].widthTwips, 3000);
        QCOMPARE(b.list.model()->cellText(0, 1), QStringLiteral("Ana Maria Silva"));
        // Total 1 sums contacto_id; total 2 has a caption and no field.
        QVERIFY(r.totalsSummed);
        QCOMPARE(r.totals[0].caption, QStringLiteral("Soma"));
        QCOMPARE(r.totals[0].sum.toDouble(), 15.0);
        QCOMPARE(r.totals[1].caption, QStringLiteral("Sem campo"));
        QVERIFY(r.totals[1].field.isEmpty());
        QVERIFY(r.definition.found);
        // One record set from fill to fill; a refresh of one row keeps the columns.
        const auto rs = b.fill.rsList();
        QCOMPARE(rs->RecordCount(), 5);
        // The refresh of one row reads that row by its key alone: a contact added meanwhile is not read;
        // the row in rsList and the totals follow the change.
        QVERIFY(b.c().Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, chave) VALUES "
                                             "(9, 'Bruno Reis', 'Bruno')")) == 1);
        QVERIFY(b.c().Execute(QStringLiteral("UPDATE tbContactos SET nome_union = 'Ana Silva Lopes' WHERE contacto_id = 1")) == 1);
        const ListFillResult again = b.run(1, true, 1);
        QCOMPARE(int(again.stop), int(Stop::Done));
        QCOMPARE(b.fill.rsList().get(), rs.get());
        QCOMPARE(b.list.model()->cellText(b.list.model()->findKey(QStringLiteral("1#")), 1), QStringLiteral("Ana Silva Lopes"));
        QCOMPARE(again.rows, 5);
        QCOMPARE(rs->RecordCount(), 5);
        QVERIFY(rs->Find(QStringLiteral("contacto_id = 1")));
        QCOMPARE(rs->Value(QStringLiteral("nome_union")).toString(), QStringLiteral("Ana Silva Lopes"));
        QVERIFY(again.totalsSummed);
        QCOMPARE(again.totals[0].sum.toDouble(), 15.0);
    }

    void stops_data() { qv::test::AddBackendRows(); }
    void stops()
    {
        BENCH(b);
        // A definition without a search: nothing to list, the previous search is not kept.
        b.run(1);
        ListFillResult r = b.run(3);
        QCOMPARE(int(r.stop), int(Stop::NoList));
        QCOMPARE(b.fill.PesquisaId(), 0L);
        // No columns: the fill stops without an error (the window says so).
        r = b.run(8);
        QCOMPARE(int(r.stop), int(Stop::Columns));
        QVERIFY(r.done());
        // A setting the definition names is missing.
        r = b.run(7);
        QCOMPARE(int(r.stop), int(Stop::Definition));
        QVERIFY(r.failed() && !r.message.isEmpty());
        // A statement the server refuses: the record set keeps its rows.
        QVERIFY(b.c().Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET sql_command = 'SELECT nada FROM tbNada' "
                                             "WHERE list_id = 2")) == 1);
        b.run(1);
        r = b.run(2);
        QCOMPARE(int(r.stop), int(Stop::Statement));
        QVERIFY(r.failed() && !r.message.isEmpty());
        QCOMPARE(b.fill.rsList()->RecordCount(), 5);
        // A column the statement does not give: the fill fails naming it, with no row listed.
        QVERIFY(listtest::Exec(b.c(), QStringLiteral("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, type) "
                                                     "VALUES (1, 4, 'obs', 'Obs', 'Text')")));
        QVERIFY(listtest::Exec(b.c(), QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (1, 3, 'obs')")));
        r = b.run(1);
        QCOMPARE(int(r.stop), int(Stop::Columns));
        QVERIFY(r.failed());
        QCOMPARE(r.message, QStringLiteral("O campo \"obs\" desta listagem não existe no seu comando SQL."));
        QCOMPARE(b.list.model()->rowCount(), 0);
        // Without a connection nothing is read.
        ListFill none(b.list);
        QCOMPARE(int(none.Fill(ListFillRequest{}).stop), int(Stop::Definition));
    }

    // A list's statement, its condition and its one-row refresh come from tbMenu_Main_Items as typed in the
    // menu editor: they run as one read-only SELECT; anything more is refused and writes nothing.
    void storedStatementRunsReadOnly_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("setup"); // run first, as the administrator
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message"); // the refusal; "" when the server refuses it in its own words
        const QString oneSelect = QStringLiteral("O comando SQL só pode ser uma única instrução SELECT.");
        const QString contacts = QStringLiteral("SELECT contacto_id, nome_union, chave, created_date FROM tbContactos");
        for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + " a write") << backend << QString() << QStringLiteral("DELETE FROM tbContactos") << QString() << oneSelect;
            QTest::newRow(b + " a second statement")
                << backend << QString() << contacts + QStringLiteral("; DELETE FROM tbContactos") << QString() << oneSelect;
            QTest::newRow(b + " a second statement in the condition")
                << backend << QString() << contacts << QStringLiteral("1 = 1); DELETE FROM tbContactos; SELECT (1") << oneSelect;
            QTest::newRow(b + " a write inside a WITH")
                << backend << QString() << QStringLiteral("WITH d AS (DELETE FROM tbContactos RETURNING *) ") + contacts << QString()
                << oneSelect;
        }
        // Functions whose effects a rolled-back read does not undo, as stored statements that run whenever
        // anyone opens the list.
        const QString pg = QStringLiteral("postgres");
        const QString dblink = QStringLiteral("CREATE EXTENSION IF NOT EXISTS dblink");
        QTest::newRow("postgres dblink_exec")
            << pg << dblink
            << contacts + QStringLiteral(", dblink_exec('dbname=' || current_database(), 'DELETE FROM tbContactos') AS d") << QString()
            << QStringLiteral("O comando SQL só pode ler dados: a função \"dblink_exec\" não é permitida.");
        QTest::newRow("postgres another session ended")
            << pg << QString() << contacts << QStringLiteral("pg_terminate_backend(pg_backend_pid())")
            << QStringLiteral("O comando SQL só pode ler dados: a função \"pg_terminate_backend\" não é permitida.");
        QTest::newRow("postgres a function of the schema that wraps dblink")
            << pg
            << dblink + QStringLiteral("; CREATE FUNCTION qv_wipe() RETURNS text LANGUAGE sql AS "
                                       "$$SELECT dblink_exec('dbname=' || current_database(), 'DELETE FROM tbContactos')$$")
            << contacts << QStringLiteral("qv_wipe() = 'DELETE 5'")
            << QStringLiteral("O comando SQL só pode ler as tabelas e vistas da base de dados: o servidor recusou uma operação "
                              "que vai além da leitura.");
    }
    void storedStatementRunsReadOnly()
    {
        QFETCH(QString, setup);
        QFETCH(QString, command);
        QFETCH(QString, where);
        QFETCH(QString, message);
        BENCH(b);
        auto count = [&b] { return b.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt(); };
        QVERIFY2(setup.isEmpty() || b.c().Execute(setup) >= 0, qPrintable(b.c().LastErrorText()));
        QCOMPARE(int(b.run(1).stop), int(Stop::Done));
        QVERIFY(b.c().Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET sql_command = ?, sql_where = ? WHERE list_id = 1"),
                              {command, where.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(where)}) == 1);
        // The one-row refresh (it reads the row by its key alone, without the condition), then a new fill.
        for (const bool refresh : {true, false}) {
            if (refresh && !where.isEmpty())
                continue;
            const ListFillResult r = b.run(1, refresh, refresh ? 1 : 0);
            QCOMPARE(int(r.stop), int(Stop::Statement));
            QVERIFY(r.failed());
            if (!message.isEmpty())
                QCOMPARE(r.message, message);
            QCOMPARE(count(), 5);
        }
        QCOMPARE(b.list.model()->rowCount(), 0);
    }

    // The date boxes' defaults are expressions of the definition, run as one read-only SELECT: one that
    // writes leaves the box at today and the table as it was.
    void storedDateRunsReadOnly_data() { qv::test::AddBackendRows(); }
    void storedDateRunsReadOnly()
    {
        BENCH(b);
        using qv::workbench::listsql::EvaluateDateDefault;
        QCOMPARE(EvaluateDateDefault(b.c(), QStringLiteral("'2024-01-31'")), QStringLiteral("31-01-2024"));
        const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
        QCOMPARE(EvaluateDateDefault(b.c(), QStringLiteral("'2024-01-31'; DELETE FROM tbContactos")), today);
        QCOMPARE(b.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt(), 5);
    }

    // Every list the suite ships fills through the read-only road, and every shipped list statement passes it.
    void shippedListsFill_data() { qv::test::AddBackendRows(); }
    void shippedListsFill()
    {
        QFETCH(QString, backend);
        qv::test::SandboxDirs dirs;
        qv::test::ScopedPrompter prompter;
        qv::test::TestDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        qv::db::Connection& c = db.connection();
        Data::SetSqlServer(&c);
        const auto reset = qScopeGuard([] { Data::SetSqlServer(nullptr); });
        qv::finder::ListaView view;
        qv::finder::Lista list;
        list.SetView(&view);
        list.SetConnection(&c);
        ListFill fill(list);
        fill.SetConnection(&c);
        fill.SetUser(QStringLiteral("sa"));
        auto items = c.OpenRecordset(QStringLiteral("SELECT list_id, sql_command FROM tbMenu_Main_Items WHERE task = 'SQL' "
                                                    "ORDER BY list_id"));
        QVERIFY(items && items->RecordCount() > 0);
        int filled = 0;
        for (; !items->EOF_(); items->MoveNext()) {
            const long id = long(items->Value(0).toLongLong());
            ListFillRequest q;
            q.listId = id;
            const ListFillResult r = fill.Fill(q);
            QVERIFY2(r.done(), qPrintable(QStringLiteral("%1: %2").arg(id).arg(r.message)));
            filled += r.stop == Stop::Done;
            const QString command = qv::TextOrEmpty(items->Value(1));
            QString why;
            QVERIFY2(command.isEmpty() || qv::db::RunReadOnlySelect(c, command, &why),
                     qPrintable(QStringLiteral("%1: %2").arg(id).arg(why)));
        }
        QVERIFY(filled > 0);
    }

    void columnWidths_data() { qv::test::AddBackendRows(); }
    void columnWidths()
    {
        BENCH(b);
        auto stored = [&b](const QString& name) {
            return b.c().Scalar(QStringLiteral("SELECT width FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 1 "
                                               "AND user_descrit = 'ana' AND name = ?"),
                                {name});
        };
        b.run(1);
        // Widths as the definition gives them leave nothing of the user's.
        b.run(1);
        QCOMPARE(b.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_Fields_UserDefaults")).toInt(), 0);
        // A dragged column is kept in twips for the search, and shown at that width next time.
        b.view.setColumnPixels(1, 250);
        b.run(1);
        QCOMPARE(stored(QStringLiteral("nome_union")).toInt(), 3750);
        QCOMPARE(b.list.model()->columns()[1].widthTwips, 3750);
        QVERIFY(stored(QStringLiteral("chave")).isNull());
        // Dragged back to the definition's width: the user's row follows.
        b.view.setColumnPixels(1, 200);
        b.run(1);
        QCOMPARE(stored(QStringLiteral("nome_union")).toInt(), 3000);
        // A store that fails is reported, and the fill goes on.
        QVERIFY(b.c().Execute(QStringLiteral("DROP TABLE tbPesquisas_Fields_UserDefaults")) >= 0);
        b.view.setColumnPixels(1, 300);
        const ListFillResult r = b.run(1);
        QVERIFY(faultLog().contains(QStringLiteral("SaveDefaults_ColumnsWidth")));
        QCOMPARE(int(r.stop), int(Stop::Columns)); // the columns read the user's widths from that table too
        QVERIFY(r.failed() && !r.message.isEmpty());
    }

    // The quick find binds what the user typed: quotes and LIKE wildcards reach the database as values.
    void quickFindBindsTheTypedValue_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("key");
        using R = qv::workbench::listsql::QuickFindResult;
        for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
                continue;
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + " quote, exact") << backend << QStringLiteral(" D'Almeida ") << int(R::One) << 2;
            QTest::newRow(b + " quote and wildcard") << backend << QStringLiteral("o_o D'Alm%") << int(R::One) << 2;
            QTest::newRow(b + " class") << backend << QStringLiteral("[JK]oão") << int(R::One) << 2;
            QTest::newRow(b + " empty class") << backend << QStringLiteral("[z-a]") << int(R::None) << 0;
            QTest::newRow(b + " quote that closes") << backend << QStringLiteral("x' OR '1'='1") << int(R::None) << 0;
            QTest::newRow(b + " wildcard alone, several") << backend << QStringLiteral("%") << int(R::Several) << 0;
            QTest::newRow(b + " number") << backend << QStringLiteral("3") << int(R::One) << 3;
        }
    }
    void quickFindBindsTheTypedValue()
    {
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        QFETCH(int, key);
        BENCH(b);
        using namespace qv::workbench::listsql;
        const QuickFindResult r = QuickFind(b.c(), 1, typed);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(int(r.hits), outcome);
        if (outcome == QuickFindResult::One)
            QCOMPARE(r.key.toInt(), key);
        if (outcome == QuickFindResult::Several) {
            // The search window's condition runs as text and finds the same rows.
            const QVariant n = b.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE ") + r.searchCondition);
            QCOMPARE(n.toInt(), 5);
        }
        for (bool contains : {false, true}) {
            const FindQuery q = QuickFindQuery(0, "tbContactos", "nome_union", typed, contains, b.c().backend());
            if (q.matchesNothing)
                continue;
            QVERIFY2(!q.sql.contains(typed.trimmed()), qPrintable(q.sql));
            QCOMPARE(q.params.size(), 1);
        }
    }

    // The quick find's view and fields are stored names that enter its statement: anything but a plain name is
    // refused before it runs, and nothing is written.
    void quickFindTakesPlainNames_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            const QByteArray b = backend.toLatin1();
            QTest::newRow(b + " view with a subquery")
                << backend << QStringLiteral("find_view") << QStringLiteral("(SELECT * FROM tbContactos) AS t");
            QTest::newRow(b + " view with a second statement")
                << backend << QStringLiteral("find_view") << QStringLiteral("tbContactos; DELETE FROM tbContactos; SELECT * FROM tbContactos");
            QTest::newRow(b + " field with an expression")
                << backend << QStringLiteral("find_field") << QStringLiteral("nome_union OR 1 = 1 OR nome_union");
            QTest::newRow(b + " second field with a quote")
                << backend << QStringLiteral("find_field1") << QStringLiteral("chave'");
            QTest::newRow(b + " view named by a reserved word") << backend << QStringLiteral("find_view") << QStringLiteral("order");
            QTest::newRow(b + " field named by a reserved word") << backend << QStringLiteral("find_field") << QStringLiteral("Select");
            QTest::newRow(b + " view followed by a line break")
                << backend << QStringLiteral("find_view") << QStringLiteral("tbContactos\n");
        }
    }
    void quickFindTakesPlainNames()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        BENCH(b);
        using namespace qv::workbench::listsql;
        QVERIFY2(QuickFind(b.c(), 1, QStringLiteral("zzz")).done(), "the shipped names are plain");
        QCOMPARE(b.c().Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET %1 = ? WHERE list_id = 1").arg(column), {value}), 1);
        const QuickFindResult r = QuickFind(b.c(), 1, QStringLiteral("zzz"));
        QVERIFY(r.refused());
        QVERIFY2(r.message.contains(QStringLiteral("nomes simples")), qPrintable(r.message));
        QCOMPARE(b.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt(), 5);
    }

    void resetUserLayout_data() { qv::test::AddBackendRows(); }
    void resetUserLayout()
    {
        BENCH(b);
        using qv::workbench::listsql::ResetUserLayout;
        for (const char* t : {"tbMenu_Main_Items_Fields_UserDefaults", "tbMenu_Main_Items_Fields_Order_UserDefaults"})
            for (const char* user : {"ana", "rui"})
                QVERIFY(listtest::Exec(b.c(), QStringLiteral("INSERT INTO %1 (id, list_id, descrit, user_descrit) "
                                                             "VALUES (0, 1, 'nome_union', ?)").arg(QString::fromLatin1(t)),
                                       {QString::fromLatin1(user)}));
        QVERIFY(listtest::Exec(b.c(), QStringLiteral("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, "
                                                     "user_descrit, name, width) VALUES (1, 'ana', 'chave', 10)")));
        QCOMPARE(ResetUserLayout(b.c(), 1, QStringLiteral("ana")), QString());
        auto count = [&b](const char* t) {
            return b.c().Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)).toInt();
        };
        QCOMPARE(count("tbMenu_Main_Items_Fields_UserDefaults"), 1); // rui's stays
        QCOMPARE(count("tbMenu_Main_Items_Fields_Order_UserDefaults"), 1);
        QCOMPARE(count("tbPesquisas_Fields_UserDefaults"), 0);
        // A list without a search is refused, and nothing of it is removed.
        QCOMPARE(ResetUserLayout(b.c(), 3, QStringLiteral("rui")), QStringLiteral("A listagem 3 não tem uma pesquisa definida."));
        QCOMPARE(count("tbMenu_Main_Items_Fields_UserDefaults"), 1);
    }
};

QTEST_MAIN(TestListFill)
#include "tst_listfill.moc"
