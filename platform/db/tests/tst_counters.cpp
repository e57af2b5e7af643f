/*
 * Exercises the counter functions on tbContadores: a take returns the stored number and moves the
 * counter on, a peek only reads. Each test runs once per backend row, builds its own
 * SchemaDatabase and seeds its own rows. Inside a test the takes build on one another, so an
 * expected value follows from the seed and the takes kept before it; moving or adding a take
 * shifts those after it. Rollbacks must restore the counter, and the last test runs the same takes
 * from several threads at once.
 */
#include "connection.h"
#include "counters.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QMutex>
#include <QTest>
#include <QThread>
#include <algorithm>

using namespace qv::db;

class TestCounters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slot with the _data suffix first; its rows supply the backend value that
    // QFETCH reads.
    void take_data() { qv::test::AddBackendRows(); }
    void take()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        // The second row exists but holds Null, so the test can tell a counter without a number
        // from a missing name; both must yield nullopt.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, ?), (?, ?)"),
                           {QStringLiteral("teste_contador"), 10, QStringLiteral("nulo"), QVariant()}),
                 qint64(2));
        QCOMPARE(Counters::Take(c, QStringLiteral("teste_contador")), std::optional<qint64>(10));
        QCOMPARE(Counters::Take(c, QStringLiteral("TESTE_CONTADOR")), std::optional<qint64>(11)); // names compare without case
        QCOMPARE(Counters::Peek(c, QStringLiteral("teste_contador")), std::optional<qint64>(12));
        QCOMPARE(Counters::Take(c, QStringLiteral("nao_existe")), std::nullopt);
        QCOMPARE(Counters::Take(c, QStringLiteral("nulo")), std::nullopt);
        // a rolled-back writer gives its number back
        QVERIFY(c.BeginTrans());
        // The peek above left the counter at 12. This take moves it to 13 inside the transaction,
        // and after the rollback 12 must come out again.
        QCOMPARE(Counters::Take(c, QStringLiteral("teste_contador")), std::optional<qint64>(12));
        QVERIFY(c.RollbackTrans());
        QCOMPARE(Counters::Take(c, QStringLiteral("teste_contador")), std::optional<qint64>(12));
    }

    // Many numbers of one counter inside one transaction, a failed statement and a name in other letters
    // between them: consecutive, and the counter past the last one after the commit.
    void takeManyInOneTransaction_data() { qv::test::AddBackendRows(); }
    void takeManyInOneTransaction()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, ?)"), {QStringLiteral("muitos"), 100}), qint64(1));
        QVERIFY(c.BeginTrans());
        for (qint64 i = 0; i < 300; ++i) {
            // The failed insert reports -1 and must not disturb the open transaction: the take
            // right after it still has to return 250.
            if (i == 150)
                QCOMPARE(c.Execute(QStringLiteral("INSERT INTO nada VALUES (1)")), qint64(-1));
            // At i = 200 the upper-case name must continue the same sequence with 300, not start
            // or look up another counter.
            const QString name = i == 200 ? QStringLiteral("MUITOS") : QStringLiteral("muitos");
            QCOMPARE(Counters::Take(c, name), std::optional<qint64>(100 + i));
        }
        QVERIFY(c.CommitTrans());
        QCOMPARE(Counters::Peek(c, QStringLiteral("muitos")), std::optional<qint64>(400));
        // the next transaction starts from the stored row
        QVERIFY(c.BeginTrans());
        // Taken and then rolled back, so the following transaction must get 400 again; a number
        // remembered from the undone transaction would give 401.
        QCOMPARE(Counters::Take(c, QStringLiteral("muitos")), std::optional<qint64>(400));
        QVERIFY(c.RollbackTrans());
        QVERIFY(c.BeginTrans());
        QCOMPARE(Counters::Take(c, QStringLiteral("muitos")), std::optional<qint64>(400));
        QVERIFY(c.CommitTrans());
    }

    // A column counter over several rows: the greatest prior value, whatever order the rows come back in;
    // rows without a number (a named counter added later) neither count nor change.
    void takeColumn_data() { qv::test::AddBackendRows(); }
    void takeColumn()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        // Execute gives -1 on failure, so >= 0 also accepts a table that was already empty. Rows
        // left here would spoil the "no counter at all" case and the greatest value below.
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbContadores")) >= 0);
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("contacto_id")), std::nullopt); // no counter at all
        // For contacto_id the greatest value is 41 in the last row, not 40 in the first, so the
        // takes give 41 and 42 and the peek 43.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador, contacto_id, mailling_no) "
                                          "VALUES ('a', 1, 40, 7), ('b', 1, NULL, NULL), ('c', 1, 41, NULL)")),
                 qint64(3));
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("CONTACTO_ID")), std::optional<qint64>(41));
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(42));
        QCOMPARE(Counters::PeekColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(43));
        QVERIFY(c.Scalar(QStringLiteral("SELECT contacto_id FROM tbContadores WHERE nome = 'b'")).isNull());
        // Each column counts by itself: the two takes of contacto_id have not moved the 7.
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("mailling_no")), std::optional<qint64>(7));
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("contador")), std::nullopt); // not a column counter
        QVERIFY(c.BeginTrans());
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(43));
        QVERIFY(c.RollbackTrans());
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(43));
    }

    // A block of a column counter: the first number of the block, the counter past it; the unused tail given
    // back leaves the counter where single takes would have left it; nothing for n < 1.
    void takeColumnBlock_data() { qv::test::AddBackendRows(); }
    void takeColumnBlock()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbContadores")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador, contacto_id) VALUES ('a', 1, 50), ('b', 1, NULL)")) >= 0);
        // An empty block must also leave the counter alone, which the next take shows by still
        // starting at 50.
        QCOMPARE(Counters::TakeColumnBlock(c, QStringLiteral("contacto_id"), 0), std::nullopt);
        QVERIFY(c.BeginTrans());
        // The block is 50 to 59, so the counter stands at 60; giving back 7 sets it to 53.
        QCOMPARE(Counters::TakeColumnBlock(c, QStringLiteral("contacto_id"), 10), std::optional<qint64>(50));
        QCOMPARE(Counters::PeekColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(60));
        QVERIFY(Counters::GiveBackColumn(c, QStringLiteral("contacto_id"), 7)); // three used: 50, 51, 52
        QVERIFY(c.CommitTrans());
        QCOMPARE(Counters::TakeColumn(c, QStringLiteral("contacto_id")), std::optional<qint64>(53));
        QVERIFY(c.Scalar(QStringLiteral("SELECT contacto_id FROM tbContadores WHERE nome = 'b'")).isNull());
        QVERIFY(!Counters::GiveBackColumn(c, QStringLiteral("contador"), 1)); // not a column counter
    }

    void concurrentClients_data() { qv::test::AddBackendRows(); }
    // Eight clients take 25 numbers from each of two counters at the same time; together they must
    // get 200 consecutive numbers per counter, without duplicates or gaps.
    void concurrentClients()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QVERIFY(db.connection().Execute(QStringLiteral("DELETE FROM tbContadores")) >= 0);
        QCOMPARE(db.connection().Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador, contacto_id) "
                                                        "VALUES ('doc_no', 1, 100), ('outro', 5, NULL)")),
                 qint64(2));
        const int clients = 8, each = 25;
        // Guards the three lists below while the clients run. The main thread reads them without
        // it, but only after waiting for every thread.
        QMutex lock;
        QList<qint64> taken, ids;
        QStringList failures;
        QList<QThread*> threads;
        for (int i = 0; i < clients; ++i) {
            // The lists and the mutex are captured by reference, so they must outlive the threads;
            // the connection values are copied into each one.
            threads << QThread::create([&, values = db.values()] {
                // Opened inside the thread, because a Qt SQL connection may only be used by the
                // thread that created it.
                Connection c;
                if (!c.Open(values)) {
                    QMutexLocker l(&lock);
                    failures << c.LastErrorText();
                    return;
                }
                for (int n = 0; n < each; ++n) {
                    // each take inside its own writer transaction, as the writers do
                    Transaction t(c);
                    const auto v = Counters::Take(c, QStringLiteral("doc_no"));
                    const auto id = Counters::TakeColumn(c, QStringLiteral("contacto_id"));
                    // Commits only when both takes gave a number. Numbers are recorded after the
                    // commit, since an uncommitted one may be handed out again.
                    const bool ok = v && id && t.commit();
                    QMutexLocker l(&lock);
                    if (ok) {
                        taken << *v;
                        ids << *id;
                    } else {
                        failures << c.LastErrorText();
                    }
                }
            });
        }
        for (QThread* t : threads)
            t->start();
        for (QThread* t : threads) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        // Checked before the counts, so that a failing client shows its database error rather than
        // just a wrong size.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        std::sort(taken.begin(), taken.end());
        // ids needs no size check of its own, because both lists grow together.
        QCOMPARE(taken.size(), clients * each);
        std::sort(ids.begin(), ids.end());
        for (int i = 0; i < taken.size(); ++i) {
            // Sorted, the numbers must equal their position plus the seed: 1 to 200 and 100 to
            // 299. A duplicate 7, for instance, would sit where 8 is expected.
            QCOMPARE(taken.at(i), qint64(1 + i));
            QCOMPARE(ids.at(i), qint64(100 + i));
        }
        QCOMPARE(Counters::Peek(db.connection(), QStringLiteral("doc_no")), std::optional<qint64>(1 + clients * each));
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "tst_counters.moc"
