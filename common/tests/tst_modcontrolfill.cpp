// Combo and list filling from a query on both backends.
#include "capturereporter.h"
#include "dataenv.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QComboBox>
#include <QListWidget>
#include <QTest>

using modControlFill::ControlFill;

// Runs ControlFill against real query results and checks what lands in combo boxes and list
// widgets. One test uses the connection registered through Data, the other hands ControlFill a
// connection directly. Both tests empty and refill tbGroups first, so the expected entries depend
// on nothing but the rows inserted there. An old entry, "antigo" with id 42, is put in beforehand
// so that a fill that changes nothing can be told from one that replaces the list.
class TestModControlFill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanupTestCase() { m_sandbox.reset(); }

    void fill_data() { qv::test::AddBackendRows(); }
    void fill()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        qv::db::Connection& c = db.connection();
        // Link rows go before the groups, an order that also holds where the schema ties links to
        // groups by a foreign key.
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbGroups_Users_Links")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbGroups")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (1, '$0002', 'Zulu')")) >= 0);
        // The null description sits between the two usable rows, so a fill that counts rows
        // instead of entries would give Alfa the wrong id.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (2, '$0003', NULL)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (3, '$0001', 'Alfa')")) >= 0);
        // The ControlFill calls below take no connection and work on the one registered here. It
        // belongs to the local db, so it has to be unregistered before this function returns.
        Data::SetSqlServer(&c);
        const QString all = QStringLiteral("SELECT group_id, descrit FROM tbGroups ORDER BY group_id");

        QComboBox combo;
        combo.addItem(QStringLiteral("antigo"), 42);
        // The query has the right columns but can return no row, which separates "nothing found"
        // from the unknown id column tried next. Both must leave "antigo" in place.
        ControlFill(&combo, QStringLiteral("SELECT group_id, descrit FROM tbGroups WHERE 1 = 0"), QStringLiteral("descrit"),
                    QStringLiteral("group_id"));
        QCOMPARE(combo.count(), 1); // no rows: the entries stay
        ControlFill(&combo, all, QStringLiteral("descrit"), QStringLiteral("nada"));
        QCOMPARE(combo.count(), 1);

        // The first successful fill replaces "antigo" instead of adding to it. Rows 1, 2 and 3
        // give Zulu, nothing and Alfa, so index 1 carries id 3, not 2.
        ControlFill(&combo, all, QStringLiteral("descrit"), QStringLiteral("group_id"));
        QCOMPARE(combo.count(), 2); // the null text adds nothing
        QCOMPARE(combo.itemText(0), QStringLiteral("Zulu"));
        QCOMPARE(combo.itemData(0, modControls::ItemDataRole).toInt(), 1);
        QCOMPARE(combo.itemData(1, modControls::ItemDataRole).toInt(), 3);

        QListWidget sorted;
        // Sorting is on before the fill, so Alfa moves ahead of Zulu as it is added. An id written
        // by row number after the insertion could then end up on the wrong entry.
        sorted.setSortingEnabled(true);
        ControlFill(&sorted, all, QStringLiteral("descrit"), QStringLiteral("group_id"));
        QCOMPARE(sorted.item(0)->text(), QStringLiteral("Alfa"));
        QCOMPARE(sorted.item(0)->data(modControls::ItemDataRole).toInt(), 3); // the id follows its entry
        QCOMPARE(sorted.item(1)->data(modControls::ItemDataRole).toInt(), 1);

        QComboBox texts;
        // An empty id column name asks for texts alone. The entries are still added, and their id
        // may be either unset or 0.
        ControlFill(&texts, all, QStringLiteral("descrit"), QString());
        QCOMPARE(texts.count(), 2);
        QVERIFY(!texts.itemData(0, modControls::ItemDataRole).isValid() || texts.itemData(0, modControls::ItemDataRole).toInt() == 0);

        // A null id ends the fill at that row; the entries added so far stay, and the error is reported.
        CaptureReporter::install();
        QComboBox partial;
        // Traced by row: Zulu gets id 1, the null text of row 2 adds nothing, and Alfa is added
        // before its null id stops the fill. That makes two entries, the second without a usable
        // id.
        ControlFill(&partial,
                    QStringLiteral("SELECT descrit, CASE WHEN code = '$0001' THEN NULL ELSE group_id END AS id FROM tbGroups ORDER BY group_id"),
                    QStringLiteral("descrit"), QStringLiteral("id"));
        QCOMPARE(partial.count(), 2);
        QCOMPARE(partial.itemText(0), QStringLiteral("Zulu"));
        QCOMPARE(CaptureReporter::reports().size(), 1);
        // The first four report fields are compared as a block; the fifth holds the error text and
        // is checked separately.
        QCOMPARE(CaptureReporter::reports().first().mid(0, 4),
                 (QStringList{QStringLiteral("ControlFill"), QStringLiteral("ControlFill"), QStringLiteral("modControlFill"),
                              QStringLiteral("ControlFill")}));
        QCOMPARE(CaptureReporter::reports().first().at(4), QStringLiteral("Type mismatch"));
        CaptureReporter::uninstall();
        Data::SetSqlServer(nullptr);
    }

    // Names match exactly; PostgreSQL folds unquoted names to lower case, so there case is ignored.
    void columnNames_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("filled");
        const QString plain = QStringLiteral("SELECT group_id, descrit FROM tbGroups ORDER BY group_id");
        // The aliases are unquoted on purpose: SQLite keeps Grupo_ID as written, while PostgreSQL
        // returns grupo_id.
        const QString aliased = QStringLiteral("SELECT group_id AS Grupo_ID, descrit AS Texto FROM tbGroups ORDER BY group_id");
        for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            // Without a reachable PostgreSQL server its rows are not created at all, so the SQLite
            // rows still run.
            if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
                continue;
            const bool pg = backend == QLatin1String("postgres");
            // The backend is streamed here as the first column, so each row below supplies just
            // the remaining four in the order they were declared.
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s %s", qPrintable(backend), name) << backend; };
            row("aliased with capitals") << aliased << QStringLiteral("Texto") << QStringLiteral("Grupo_ID") << true;
            row("as the result has it") << aliased << (pg ? QStringLiteral("texto") : QStringLiteral("Texto"))
                                        << (pg ? QStringLiteral("grupo_id") : QStringLiteral("Grupo_ID")) << true;
            // The expected result is the pg flag itself: a name differing only in case fills on
            // PostgreSQL and leaves the combo alone on SQLite.
            row("text in other case") << plain << QStringLiteral("Descrit") << QStringLiteral("group_id") << pg;
            row("id in other case") << plain << QStringLiteral("descrit") << QStringLiteral("GROUP_ID") << pg;
            row("missing column") << plain << QStringLiteral("descrit") << QStringLiteral("nada") << false;
        }
    }
    void columnNames()
    {
        QFETCH(QString, backend);
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(QString, id);
        QFETCH(bool, filled);
        qv::test::SchemaDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        qv::db::Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbGroups_Users_Links")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbGroups")) >= 0);
        // A single group is enough, because entry 0 alone then tells the outcome: "Sete" with 7
        // after a fill, "antigo" with 42 otherwise.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (7, '$0007', 'Sete')")) >= 0);
        QComboBox combo;
        combo.addItem(QStringLiteral("antigo"), 42);
        ControlFill(c, &combo, sql, text, id);
        QCOMPARE(combo.itemText(0), filled ? QStringLiteral("Sete") : QStringLiteral("antigo"));
        QCOMPARE(combo.itemData(0, modControls::ItemDataRole).toInt(), filled ? 7 : 42);
    }

private:
    // Created before the first test and released after the last, so all tests of the class share
    // one sandbox.
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

QTEST_MAIN(TestModControlFill)
#include "tst_modcontrolfill.moc"
