// Statements prepared once per connection, and the transaction modes that decide whether a failed
// statement undoes only itself.
#include "connection.h"
#include "currency.h"
#include "schema.h"
#include "statementlog.h"
#include "testsupport.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <optional>
#include <thread>

using namespace qv::db;

class TestStatements : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptOncePerText_data() { qv::test::AddBackendRows(); }
    void keptOncePerText()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE k (id INTEGER, nome VARCHAR(20))")) >= 0);
        const int before = c.KeptStatements();
        const QString insert = QStringLiteral("INSERT INTO k (id, nome) VALUES (?, ?)");
        for (int i = 0; i < 5; ++i)
            QCOMPARE(c.Execute(insert, {i, QStringLiteral("n%1").arg(i)}), qint64(1));
        QCOMPARE(c.KeptStatements(), before + 1);
        // every reader of a kept text gets its own values: Scalar, a record set, a null
        const QString byId = QStringLiteral("SELECT nome FROM k WHERE id = ?");
        QCOMPARE(c.Scalar(byId, {3}).toString(), QStringLiteral("n3"));
        QCOMPARE(c.Scalar(byId, {4}).toString(), QStringLiteral("n4"));
        QVERIFY(c.Scalar(byId, {9}).isNull());
        RecordsetPtr rs = c.OpenRecordset(byId, {1});
        QVERIFY(rs && rs->RecordCount() == 1);
        QCOMPARE(rs->Value(0).toString(), QStringLiteral("n1"));
        QCOMPARE(c.KeptStatements(), before + 2);
        // a failed run of a kept statement leaves it usable
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id, nome) VALUES (?, CAST(? AS INTEGER) / ?)"), {7, 1, 0}) < 0,
                 backend == QLatin1String("postgres"));
        QCOMPARE(c.Execute(insert, {8, QStringLiteral("n8")}), qint64(1));
        // the least recently used give way beyond the limit
        for (int i = 0; i < Connection::KeptStatementLimit + 10; ++i)
            QVERIFY(c.Scalar(QStringLiteral("SELECT COUNT(*) + %1 FROM k WHERE id > ?").arg(i), {0}).isValid());
        QCOMPARE(c.KeptStatements(), Connection::KeptStatementLimit);
        QCOMPARE(c.Scalar(byId, {8}).toString(), QStringLiteral("n8"));
        // closing drops them; the next open prepares again
        c.Close();
        QCOMPARE(c.KeptStatements(), 0);
        QVERIFY(c.Open(db.values()));
        QCOMPARE(c.Scalar(byId, {2}).toString(), QStringLiteral("n2"));
    }

    // A kept statement whose table changed reads the new columns, whether the change came from this
    // connection or another, inside a transaction or not.
    void schemaChange_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("here");
        QTest::addColumn<bool>("inTransaction");
        for (const char* b : {"sqlite", "postgres"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 this connection").arg(QLatin1String(b)))) << QString::fromLatin1(b) << true << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 another connection").arg(QLatin1String(b)))) << QString::fromLatin1(b) << false << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 another, in a transaction").arg(QLatin1String(b))))
                << QString::fromLatin1(b) << false << true;
        }
    }
    void schemaChange()
    {
        QFETCH(QString, backend);
        QFETCH(bool, here);
        QFETCH(bool, inTransaction);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE k (id INTEGER, nome VARCHAR(20))")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO k (id, nome) VALUES (1, 'a')")) >= 0);
        const QString all = QStringLiteral("SELECT * FROM k WHERE id = ?");
        RecordsetPtr rs = c.OpenRecordset(all, {1});
        QVERIFY(rs);
        QCOMPARE(rs->FieldCount(), 2);
        Connection other;
        QVERIFY(other.Open(db.values()));
        Connection& changer = here ? c : other;
        QVERIFY2(changer.Execute(QStringLiteral("ALTER TABLE k ADD COLUMN extra INTEGER")) >= 0, qPrintable(changer.LastErrorText()));
        if (inTransaction)
            QVERIFY(c.BeginTrans());
        rs = c.OpenRecordset(all, {1});
        QVERIFY2(rs, qPrintable(c.LastErrorText()));
        QCOMPARE(rs->FieldCount(), 3);
        if (inTransaction) {
            // the writer's transaction went on
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id, nome) VALUES (?, ?)"), {2, QStringLiteral("b")}), qint64(1));
            QVERIFY(c.CommitTrans());
            QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM k")).toInt(), 2);
        }
    }

    void transactionModes_data() { qv::test::AddBackendRows(); }
    void transactionModes()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        const bool pg = backend == QLatin1String("postgres");
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY)")) >= 0);
        QCOMPARE(c.Mode(), TransactionMode::StatementUndo);
        // the outermost begin decides; nested ones keep its mode
        {
            Transaction outer(c);
            Transaction inner(c, TransactionMode::AllOrNothing);
            QVERIFY(c.BeginTrans(TransactionMode::AllOrNothing));
            QCOMPARE(c.Mode(), TransactionMode::StatementUndo);
            QVERIFY(c.CommitTrans());
            // and a failed statement undoes only itself
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {1}), qint64(1));
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {1}), qint64(-1));
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {2}), qint64(1));
            QVERIFY(outer.commit());
        }
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM k")).toInt(), 2);
        // all or nothing: on PostgreSQL the first failure ends the transaction; the writer rolls back whole
        {
            Transaction run(c, TransactionMode::AllOrNothing);
            QCOMPARE(c.Mode(), TransactionMode::AllOrNothing);
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {3}), qint64(1));
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {1}), qint64(-1));
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {4}), pg ? qint64(-1) : qint64(1));
        }
        QCOMPARE(c.Mode(), TransactionMode::StatementUndo);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM k")).toInt(), 2);
        // a writer that commits after such a failure is told nothing was kept, never a success
        {
            Transaction run(c, TransactionMode::AllOrNothing);
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {6}), qint64(1));
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {1}), qint64(-1));
            QCOMPARE(run.commit(), !pg);
        }
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM k")).toInt(), pg ? 2 : 3);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {5}) == 1);
    }

    // Inside an all-or-nothing run, a step the run lets fail undoes only itself.
    void statementUndoScope_data() { qv::test::AddBackendRows(); }
    void statementUndoScope()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY)")) >= 0);
        Transaction run(c, TransactionMode::AllOrNothing);
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {1}), qint64(1));
        {
            StatementUndoScope step(c);
            QCOMPARE(c.Mode(), TransactionMode::StatementUndo);
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {1}), qint64(-1));
        }
        QCOMPARE(c.Mode(), TransactionMode::AllOrNothing);
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO k (id) VALUES (?)"), {2}), qint64(1));
        QVERIFY(run.commit());
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM k")).toInt(), 2);
    }

    // A kept statement's later runs (on SQLite bound through sqlite3 itself) store every kind of value exactly
    // as its first run, which the driver binds: the same type and bytes on SQLite, the same text on PostgreSQL.
    void keptRunsStoreAsTheFirst_data() { qv::test::AddBackendRows(); }
    void keptRunsStoreAsTheFirst()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE v (id INTEGER, n INTEGER, g BIGINT, r DOUBLE PRECISION, "
                                                              "nome VARCHAR(40), valor {{MONEY}}, data {{DATETIME}}, flag {{BOOL}}, "
                                                              "bin {{BLOB}})"),
                                               c.backend())) >= 0);
        const bool lite = backend == QLatin1String("sqlite");
        const struct {
            const char* kind;
            const char* column;
            QVariant value;
        } cases[] = {
            {"whole number", "n", 7},
            {"negative whole number", "n", -12},
            {"large whole number", "g", qint64(1) << 40},
            {"unsigned", "g", 4000000000u},
            {"number with decimals", "r", 0.1},
            {"float", "r", 1.5f},
            {"whole number for decimals", "r", 3},
            {"null", "nome", QVariant()},
            {"null text", "nome", QVariant(QMetaType::fromType<QString>())},
            {"empty text", "nome", QString(QLatin1String(""))},
            {"text", "nome", QStringLiteral("O'Neil ção € 𝄞 \\ %_")},
            {"text with NUL", "nome", QString::fromUtf8("a\0b", 3)},
            {"number as text", "nome", 42},
            {"money", "valor", QVariant::fromValue(qv::Currency::fromRaw(12345678))},
            {"negative money", "valor", QVariant::fromValue(qv::Currency::fromRaw(-5))},
            {"date", "data", QDate(2024, 7, 15)},
            {"date and time", "data", QDateTime(QDate(2024, 7, 15), QTime(13, 45, 10))},
            {"date and time with milliseconds", "data", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 250))},
            {"no date", "data", QDateTime()},
            {"yes", "flag", true},
            {"no", "flag", false},
            {"bytes", "bin", QByteArray("\x00\x01\xff", 3)},
            {"no bytes", "bin", QByteArray()},
        };
        for (const auto& k : cases) {
            const QString column = QLatin1String(k.column);
            const QString insert = QStringLiteral("INSERT INTO v (id, %1) VALUES (?, ?)").arg(column);
            const QString stored = lite ? QStringLiteral("SELECT typeof(%1) || ':' || hex(%1) FROM v WHERE id = ?").arg(column)
                                        : QStringLiteral("SELECT COALESCE('=' || CAST(%1 AS TEXT), '-') FROM v WHERE id = ?").arg(column);
            QVERIFY(c.Execute(QStringLiteral("DELETE FROM v")) >= 0);
            for (int id = 1; id <= 3; ++id)
                QVERIFY2(c.Execute(insert, {id, k.value}) == 1, k.kind);
            const QString first = c.Scalar(stored, {1}).toString();
            QVERIFY2(!first.isEmpty(), k.kind);
            QVERIFY2(c.Scalar(stored, {2}).toString() == first, k.kind);
            QVERIFY2(c.Scalar(stored, {3}).toString() == first, k.kind);
        }
    }

    // A kept statement's later runs fail with the words of its first run, inside a transaction or not, and
    // the statement stays usable.
    void keptRunsFailAsTheFirst_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("inTransaction");
        for (const char* b : {"sqlite", "postgres"}) {
            QTest::addRow("%s", b) << QString::fromLatin1(b) << false;
            QTest::addRow("%s in a transaction", b) << QString::fromLatin1(b) << true;
        }
    }
    void keptRunsFailAsTheFirst()
    {
        QFETCH(QString, backend);
        QFETCH(bool, inTransaction);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE e (id INTEGER PRIMARY KEY, nome VARCHAR(20) NOT NULL, g BIGINT, "
                                         "CHECK (id < 1000))")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO e (id, nome) VALUES (1, 'a')")) == 1);
        std::optional<Transaction> writer;
        if (inTransaction)
            writer.emplace(c);
        const QString insert = QStringLiteral("INSERT INTO e (id, nome) VALUES (?, ?)");
        const struct {
            const char* kind;
            QString sql;
            QVariantList params;
        } cases[] = {
            {"duplicate key", insert, {1, QStringLiteral("b")}},
            {"missing value", insert, {5, QVariant()}},
            {"check", insert, {2000, QStringLiteral("c")}},
            {"overflow while running", QStringLiteral("UPDATE e SET g = abs(?) WHERE id = 1"), {std::numeric_limits<qint64>::min()}},
        };
        for (const auto& k : cases) {
            QCOMPARE(c.Execute(k.sql, k.params), qint64(-1));
            const QString first = c.LastErrorText();
            QVERIFY2(first.startsWith(QLatin1String("Erro na base de dados: ")), qPrintable(first));
            for (int run = 0; run < 2; ++run) {
                QCOMPARE(c.Execute(k.sql, k.params), qint64(-1));
                QCOMPARE(c.Errors().last().number, int(ErrCommand));
                QCOMPARE(c.LastErrorText(), first);
            }
        }
        QCOMPARE(c.Execute(insert, {2, QStringLiteral("d")}), qint64(1));
        QCOMPARE(c.Execute(QStringLiteral("UPDATE e SET g = abs(?) WHERE id = 1"), {-3}), qint64(1));
        if (writer)
            QVERIFY(writer->commit());
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM e")).toInt(), 2);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT g FROM e WHERE id = 1")).toInt(), 3);
    }

    // A run that begins on a table filled and never analysed plans on its real numbers: FreshenStatistics
    // analyses it (not inside a transaction, and nothing on SQLite).
    void freshenedBeforeARun_data() { qv::test::AddBackendRows(); }
    void freshenedBeforeARun()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY, k TEXT)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE s (id INTEGER PRIMARY KEY)")) >= 0);
        QVERIFY(c.BeginTrans());
        for (int i = 0; i < 5000; i += 500) {
            QStringList rows;
            for (int j = i; j < i + 500; ++j)
                rows << QStringLiteral("(%1, 'k%1')").arg(j);
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO f VALUES ") + rows.join(u',')), qint64(500));
        }
        QVERIFY(c.FreshenStatistics()); // inside a transaction: left for later
        QVERIFY(c.CommitTrans());
        const bool pg = backend == QLatin1String("postgres");
        const QString tuples = QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass(?)");
        if (pg)
            QVERIFY(c.Scalar(tuples, {QStringLiteral("f")}).toDouble() < 0);
        QVERIFY(c.FreshenStatistics());
        if (!pg)
            return;
        QCOMPARE(c.Scalar(tuples, {QStringLiteral("f")}).toInt(), 5000);
        QVERIFY(c.Scalar(tuples, {QStringLiteral("s")}).toDouble() < 0); // empty: nothing to learn
    }

    // A kept search on a table the run grows from a few rows to thousands, never analysed: once the run
    // has written enough, the table is analysed and the search prepared again, so it reads the index and
    // not the whole table. Both transaction modes (the driver's statement and the libpq road keep alike).
    void planFollowsTheRun_data()
    {
        QTest::addColumn<bool>("allOrNothing");
        QTest::newRow("all or nothing") << true;
        QTest::newRow("statement undo") << false;
    }
    void planFollowsTheRun()
    {
        if (!qv::test::PostgresAvailable())
            QSKIP("PostgreSQL not available");
        QFETCH(bool, allOrNothing);
        qv::test::TestDatabase db(QStringLiteral("postgres"), false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE g (id INTEGER PRIMARY KEY, k TEXT)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE INDEX ix_g_k ON g (k)")) >= 0);
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g SELECT i, 'k' || i FROM generate_series(1, 20) i")), qint64(20));
        QStringList marks, literals;
        QVariantList keys;
        for (int i = 0; i < 64; ++i) {
            marks << QStringLiteral("?");
            literals << QStringLiteral("'k%1'").arg(i * 97);
            keys << QStringLiteral("k%1").arg(i * 97);
        }
        const QString find = QStringLiteral("SELECT id FROM g WHERE k IN (") + marks.join(QStringLiteral(", ")) + u')';
        QVERIFY(c.BeginTrans(allOrNothing ? TransactionMode::AllOrNothing : TransactionMode::StatementUndo));
        QVERIFY(c.OpenRecordset(find, keys));
        for (int b = 0; b < 100; ++b) {
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g SELECT i, 'k' || i FROM generate_series(CAST(? AS INTEGER), CAST(? AS INTEGER)) i"),
                                {100 + b * 200, 299 + b * 200}),
                     qint64(200));
            RecordsetPtr found = c.OpenRecordset(find, keys);
            QVERIFY(found);
            int expected = 0;
            for (int i = 1; i < 64; ++i)
                expected += i * 97 >= 100 && i * 97 <= 299 + b * 200;
            QCOMPARE(found->RecordCount(), expected);
        }
        // the plan the kept statement runs with now
        const QString name = c.Scalar(QStringLiteral("SELECT name FROM pg_prepared_statements WHERE statement LIKE ? AND statement NOT LIKE ?"),
                                      {QStringLiteral("%FROM g WHERE k IN%"), QStringLiteral("%pg_prepared%")})
                                 .toString();
        QVERIFY(!name.isEmpty());
        RecordsetPtr plan = c.OpenRecordset(QStringLiteral("EXPLAIN EXECUTE ") + name + u'(' + literals.join(QStringLiteral(", ")) + u')');
        QVERIFY(plan);
        QString text;
        for (plan->MoveFirst(); !plan->EOF_(); plan->MoveNext())
            text += plan->Value(0).toString() + u'\n';
        QVERIFY2(text.contains(QLatin1String("Index")) && !text.contains(QLatin1String("Seq Scan")), qPrintable(text));
        QVERIFY(c.CommitTrans());
    }

    // Inside a run the statistics pass looks only at the tables the run wrote, and never waits for a lock:
    // another session holds a table the run never touches (ACCESS EXCLUSIVE), or the run's own table
    // (an analysis of its own), or the database's statistics; or a table the run never touches has outgrown
    // its numbers. The run ends while the other session still holds on, keeps no lock on the other table,
    // and its lock time-out is as it was.
    void statisticsPassKeepsToTheRun_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("allOrNothing");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("analysed"); // whether the run's table gets its numbers
        const QString grow = QStringLiteral(" SELECT i, 'k' || i FROM generate_series(CAST(? AS INTEGER), CAST(? AS INTEGER)) i");
        const QString other = QStringLiteral("LOCK TABLE other IN ACCESS EXCLUSIVE MODE");
        QTest::newRow("other table locked, all or nothing") << other << true << QStringLiteral("INSERT INTO own") + grow << true;
        QTest::newRow("other table locked, statement undo") << other << false << QStringLiteral("INSERT INTO Public.OWN") + grow << true;
        QTest::newRow("other table outgrown") << QString() << true << QStringLiteral("insert into \"own\"") + grow << true;
        QTest::newRow("own table analysed by another")
            << QStringLiteral("LOCK TABLE own IN SHARE UPDATE EXCLUSIVE MODE") << true << QStringLiteral("INSERT INTO own") + grow << false;
        QTest::newRow("statistics held, all or nothing")
            << QStringLiteral("LOCK TABLE pg_catalog.pg_statistic IN EXCLUSIVE MODE") << true << QStringLiteral("INSERT INTO own") + grow << false;
        QTest::newRow("statistics held, statement undo")
            << QStringLiteral("LOCK TABLE pg_catalog.pg_statistic IN EXCLUSIVE MODE") << false << QStringLiteral("INSERT INTO own") + grow << false;
    }
    void statisticsPassKeepsToTheRun()
    {
        if (!qv::test::PostgresAvailable())
            QSKIP("PostgreSQL not available");
        QFETCH(QString, held);
        QFETCH(bool, allOrNothing);
        QFETCH(QString, insert);
        QFETCH(bool, analysed);
        qv::test::TestDatabase db(QStringLiteral("postgres"), false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE own (id INTEGER PRIMARY KEY, k TEXT) WITH (autovacuum_enabled = false)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE INDEX ix_own_k ON own (k)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE other (id INTEGER PRIMARY KEY, k TEXT) WITH (autovacuum_enabled = false)")) >= 0);
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO other SELECT i, 'k' || i FROM generate_series(1, 5000) i")), qint64(5000));
        QVERIFY(c.Execute(QStringLiteral("SET lock_timeout = '7s'")) >= 0);

        // the other session holds its lock until the run is over, or gives up after a while
        std::promise<bool> holding;
        std::promise<void> over;
        std::atomic<bool> gaveUp = false;
        std::thread holder([&holding, &gaveUp, future = over.get_future(), values = db.values(), held] {
            Connection h;
            holding.set_value(h.Open(values) && h.BeginTrans() && (held.isEmpty() || h.Execute(held) >= 0));
            if (future.wait_for(std::chrono::seconds(10)) == std::future_status::timeout)
                gaveUp = true;
            h.RollbackTrans();
        });
        const auto letGo = qScopeGuard([&over, &holder] {
            over.set_value();
            holder.join();
        });
        QVERIFY(holding.get_future().get());

        QStringList marks;
        QVariantList keys;
        for (int i = 0; i < 64; ++i) {
            marks << QStringLiteral("?");
            keys << QStringLiteral("k%1").arg(i * 61);
        }
        const QString find = QStringLiteral("SELECT id FROM own WHERE k IN (") + marks.join(QStringLiteral(", ")) + u')';
        const int batches = 20, batch = 200;
        QVERIFY(c.BeginTrans(allOrNothing ? TransactionMode::AllOrNothing : TransactionMode::StatementUndo));
        for (int b = 0; b < batches; ++b) {
            QCOMPARE(c.Execute(insert, {b * batch + 1, (b + 1) * batch}), qint64(batch));
            QVERIFY2(c.OpenRecordset(find, keys), qPrintable(c.LastErrorText()));
        }
        QVERIFY2(!gaveUp, "the run waited for the other session");
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = pg_backend_pid() AND relation = to_regclass('other')"))
                     .toInt(),
                 0);
        QCOMPARE(c.Scalar(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("7s"));
        const QString tuples = QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass(?)");
        QCOMPARE(c.Scalar(tuples, {QStringLiteral("own")}).toDouble() > 0, analysed);
        QVERIFY(c.Scalar(tuples, {QStringLiteral("other")}).toDouble() < 0);
        QVERIFY2(c.CommitTrans(), qPrintable(c.LastErrorText()));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM own")).toInt(), batches * batch);
    }

    // What reaches the server: one round trip per statement in an all-or-nothing transaction, the
    // per-command savepoint otherwise, and each text prepared once.
    void roundTrips()
    {
        if (!qv::test::PostgresAvailable())
            QSKIP("PostgreSQL not available");
        qv::test::TestDatabase db(QStringLiteral("postgres"), false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY, n INTEGER)")) >= 0);
        qv::test::StatementLog log(c);
        QVERIFY2(log.ok(), qPrintable(log.error()));
        const int rows = 20;
        const auto runRows = [&c](int first) {
            for (int i = first; i < first + rows; ++i) {
                if (c.Execute(QStringLiteral("INSERT INTO k (id, n) VALUES (?, ?)"), {i, 0}) != 1
                    || c.Scalar(QStringLiteral("SELECT n FROM k WHERE id = ?"), {i}).toInt() != 0)
                    return false;
            }
            return true;
        };
        QVERIFY(c.BeginTrans(TransactionMode::AllOrNothing));
        QVERIFY(runRows(0));
        QVERIFY(c.CommitTrans());
        QStringList sent = log.take();
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("PREPARE")), 2);
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("EXECUTE")), 2 * rows);
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("SAVEPOINT")), 0);
        QCOMPARE(sent.size(), 2 + 2 * rows + 2); // with BEGIN and COMMIT

        // a plain transaction keeps the per-command savepoint (an Execute sends it, the statement and the release
        // as one text, in one round trip)
        QVERIFY(c.BeginTrans());
        QVERIFY(runRows(rows));
        QVERIFY(c.CommitTrans());
        sent = log.take();
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("PREPARE")), 0);
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("EXECUTE")), rows); // the reads
        const QStringList batches = sent.filter(QRegularExpression(QStringLiteral(
            "^SAVEPOINT qv_statement; EXECUTE qv_p\\d+ \\([^;]*\\); RELEASE SAVEPOINT qv_statement$")));
        QCOMPARE(batches.size(), rows); // the writes
        // (one more for preparing the INSERT through libpq the first time)
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("SAVEPOINT")), 2 * rows + 1);
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("RELEASE")), rows + 1);
        QCOMPARE(qv::test::StatementLog::count(sent, QStringLiteral("DEALLOCATE")), 0);
    }
};

QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
