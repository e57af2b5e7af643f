// The row locks between a removal and the writers of the rows that point at what it removes: what Keep and
// Hold do with odd input on both backends, and the two orders of the race on PostgreSQL (two connections,
// the removal paused between its count and its delete).
#include "connection.h"
#include "parentlocks.h"
#include "testsupport.h"
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <future>
#include <optional>
#include <thread>

using namespace qv::db;

namespace {

/** Waits until some session of the database waits for a lock (PostgreSQL); false after five seconds. */
bool someoneWaits(Connection& watcher)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        const QVariant n = watcher.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                         "AND wait_event_type = 'Lock'"));
        if (n.toLongLong() > 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

qint64 count(Connection& c, const QString& sql)
{
    return c.Scalar(sql).toLongLong();
}

} // namespace

class TstParentLocks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void input_data() { qv::test::AddBackendRows(); }
    void input();
    void keep_data();
    void keep();
    void removalFirst();
    void writerFirst();
};

void TstParentLocks::input()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend, false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE pais (pai_id INTEGER PRIMARY KEY, nome TEXT)")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO pais (pai_id, nome) VALUES (1, 'um')")) == 1);
    const bool pg = backend == QLatin1String("postgres");

    // A row that is not there holds nothing; outside a transaction nothing is held.
    {
        Transaction t(c);
        QVERIFY(ParentLocks::Hold(c, QStringLiteral("pais"), QStringLiteral("pai_id"), 99));
    }
    QCOMPARE(ParentLocks::Hold(c, QStringLiteral("pais"), QStringLiteral("pai_id"), 1), !pg);
    c.ClearErrors();
    // Names are identifiers of the program: anything else is refused before it reaches the server.
    Transaction t(c);
    QVERIFY(!ParentLocks::Keep(c, {{QStringLiteral("pais; DROP TABLE pais"), QStringLiteral("pai_id"), 1}}));
    QVERIFY(!ParentLocks::Hold(c, QStringLiteral("pais"), QStringLiteral("pai_id = 1 OR 1"), 1));
    QCOMPARE(ParentLocks::Remove(c, QStringLiteral("pais"), QStringLiteral("pai id"), 1), qint64(-1));
    QVERIFY(!c.LastErrorText().isEmpty());
    QCOMPARE(ParentLocks::Remove(c, QStringLiteral("pais"), QStringLiteral("pai_id"), 1), qint64(1));
    QVERIFY(t.commit());
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM pais")), qint64(0));
}

void TstParentLocks::keep_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("inTransaction");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("mayBeAbsent");
    QTest::addColumn<bool>("kept");
    const struct {
        const char* name;
        QVariant value;
        bool mayBeAbsent, kept;
    } rows[] = {
        {"present", 1, false, true},
        {"present as text", QStringLiteral("1"), false, true},
        {"absent", 99, false, false},
        {"absent zero", 0, false, false},
        {"absent, may be absent", 99, true, true},
        {"zero, may be absent", 0, true, true},
        {"present, may be absent", 1, true, true},
        {"null", QVariant(), false, true},
        {"blank", QStringLiteral(" "), false, true},
    };
    for (const char* b : {"sqlite", "postgres"})
        for (const bool inTransaction : {true, false})
            for (const auto& r : rows)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2: %3").arg(QLatin1String(b),
                                                                          inTransaction ? QStringLiteral("in a transaction")
                                                                                        : QStringLiteral("no transaction"),
                                                                          QLatin1String(r.name))))
                    << QString::fromLatin1(b) << inTransaction << r.value << r.mayBeAbsent << r.kept;
}

// A value no row holds is refused with the removal's text on both backends, in a transaction or not,
// unless the writer marks it as one that may be absent; Null and blank point at nothing.
void TstParentLocks::keep()
{
    QFETCH(QString, backend);
    QFETCH(bool, inTransaction);
    QFETCH(QVariant, value);
    QFETCH(bool, mayBeAbsent);
    QFETCH(bool, kept);
    qv::test::TestDatabase db(backend, false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE pais (pai_id INTEGER PRIMARY KEY, nome TEXT)")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO pais (pai_id, nome) VALUES (1, 'um')")) == 1);
    c.ClearErrors();
    std::optional<Transaction> t;
    if (inTransaction)
        t.emplace(c);
    // a present parent beside it, so a refusal is the absent one's
    const bool ok = ParentLocks::Keep(c, {{QStringLiteral("pais"), QStringLiteral("pai_id"), 1},
                                          {QStringLiteral("pais"), QStringLiteral("pai_id"), value, mayBeAbsent}});
    QCOMPARE(ok, kept);
    QCOMPARE(c.LastErrorText().contains(ParentLocks::RemovedText()), !kept);
    if (!inTransaction || !kept)
        return;
    // PostgreSQL: a kept row waits out a removal's lock until the writer ends.
    if (backend == QLatin1String("postgres")) {
        Connection other;
        QVERIFY(other.Open(db.values()));
        QVERIFY(other.Execute(QStringLiteral("SET lock_timeout = '200ms'")) >= 0);
        Transaction o(other);
        QVERIFY(other.OpenRecordset(QStringLiteral("SELECT 1 FROM pais WHERE pai_id = 1 FOR UPDATE")) == nullptr);
    }
}

// The removal holds the row and counts nothing; while it pauses before its delete a writer arrives: the
// writer waits, finds the row gone and stores nothing.
void TstParentLocks::removalFirst()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE pais (pai_id INTEGER PRIMARY KEY); CREATE TABLE filhos (pai_id INTEGER); "
                                     "INSERT INTO pais VALUES (1)")) >= 0);
    Connection watcher;
    QVERIFY(watcher.Open(db.values()));
    std::future<QString> writer;
    ParentLocks::SetBeforeRemove([&](Connection&, const QString&) {
        writer = std::async(std::launch::async, [values = db.values()] {
            Connection w;
            if (!w.Open(values))
                return QStringLiteral("sem ligação");
            Transaction t(w);
            if (!ParentLocks::Keep(w, {{QStringLiteral("pais"), QStringLiteral("pai_id"), 1}}))
                return w.LastErrorText();
            if (w.Execute(QStringLiteral("INSERT INTO filhos (pai_id) VALUES (1)")) != 1 || !t.commit())
                return w.LastErrorText();
            return QStringLiteral("gravado");
        });
        someoneWaits(watcher);
    });
    {
        Transaction t(c);
        QVERIFY(ParentLocks::Hold(c, QStringLiteral("pais"), QStringLiteral("pai_id"), 1));
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM filhos WHERE pai_id = 1")), qint64(0));
        QCOMPARE(ParentLocks::Remove(c, QStringLiteral("pais"), QStringLiteral("pai_id"), 1), qint64(1));
        QVERIFY(t.commit());
    }
    ParentLocks::SetBeforeRemove({});
    QVERIFY(writer.valid());
    QCOMPARE(writer.get(), ParentLocks::RemovedText());
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM filhos")), qint64(0));
}

// The writer has kept the row and written its child, not yet committed: the removal waits for it, then
// counts the child and leaves the row.
void TstParentLocks::writerFirst()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE pais (pai_id INTEGER PRIMARY KEY); CREATE TABLE filhos (pai_id INTEGER); "
                                     "INSERT INTO pais VALUES (1)")) >= 0);
    std::promise<void> written;
    std::thread writer([&written, values = db.values()] {
        Connection w;
        if (!w.Open(values)) {
            written.set_value();
            return;
        }
        Connection watcher;
        watcher.Open(values);
        Transaction t(w);
        const bool ok = ParentLocks::Keep(w, {{QStringLiteral("pais"), QStringLiteral("pai_id"), 1}})
                        && w.Execute(QStringLiteral("INSERT INTO filhos (pai_id) VALUES (1)")) == 1;
        written.set_value();
        if (ok)
            someoneWaits(watcher);
        t.commit();
    });
    written.get_future().wait();
    qint64 children = -1;
    {
        Transaction t(c);
        QVERIFY(ParentLocks::Hold(c, QStringLiteral("pais"), QStringLiteral("pai_id"), 1));
        children = count(c, QStringLiteral("SELECT COUNT(*) FROM filhos WHERE pai_id = 1"));
        if (children == 0)
            ParentLocks::Remove(c, QStringLiteral("pais"), QStringLiteral("pai_id"), 1);
        QVERIFY(t.commit());
    }
    writer.join();
    QCOMPARE(children, qint64(1));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM pais")), qint64(1));
}

QTEST_GUILESS_MAIN(TstParentLocks)
#include "tst_parentlocks.moc"
