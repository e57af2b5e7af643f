#include "connection.h"
#include "counters.h"
#include "testsupport.h"
#include <QMutex>
#include <QTest>
#include <QThread>
#include <algorithm>

using namespace qv::db;

class TestCounters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void take_data() { qv::test::AddBackendRows(); }
    void take()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, ?), (?, ?)"),
                           {QStringLiteral("recibo_id"), 10, QStringLiteral("nulo"), QVariant()}),
                 qint64(2));
        QCOMPARE(Counters::Take(c, QStringLiteral("recibo_id")), std::optional<qint64>(10));
        QCOMPARE(Counters::Take(c, QStringLiteral("RECIBO_ID")), std::optional<qint64>(11)); // names compare without case
        QCOMPARE(Counters::Peek(c, QStringLiteral("recibo_id")), std::optional<qint64>(12));
        QCOMPARE(Counters::Take(c, QStringLiteral("nao_existe")), std::nullopt);
        QCOMPARE(Counters::Take(c, QStringLiteral("nulo")), std::nullopt);
        // a rolled-back writer gives its number back
        QVERIFY(c.BeginTrans());
        QCOMPARE(Counters::Take(c, QStringLiteral("recibo_id")), std::optional<qint64>(12));
        QVERIFY(c.RollbackTrans());
        QCOMPARE(Counters::Take(c, QStringLiteral("recibo_id")), std::optional<qint64>(12));
    }

    void concurrentClients_data() { qv::test::AddBackendRows(); }
    void concurrentClients()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QCOMPARE(db.connection().Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('doc_no', 1)")), qint64(1));
        const int clients = 8, each = 25;
        QMutex lock;
        QList<qint64> taken;
        QStringList failures;
        QList<QThread*> threads;
        for (int i = 0; i < clients; ++i) {
            threads << QThread::create([&, values = db.values()] {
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
                    const bool ok = v && t.commit();
                    QMutexLocker l(&lock);
                    if (ok)
                        taken << *v;
                    else
                        failures << c.LastErrorText();
                }
            });
        }
        for (QThread* t : threads)
            t->start();
        for (QThread* t : threads) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        std::sort(taken.begin(), taken.end());
        QCOMPARE(taken.size(), clients * each);
        for (int i = 0; i < taken.size(); ++i)
            QCOMPARE(taken.at(i), qint64(1 + i));
        QCOMPARE(Counters::Peek(db.connection(), QStringLiteral("doc_no")), std::optional<qint64>(1 + clients * each));
    }
};

QTEST_GUILESS_MAIN(TestCounters)
#include "tst_counters.moc"
