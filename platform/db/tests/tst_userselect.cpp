// A typed read on PostgreSQL leaves no session advisory lock behind, whatever took it and in whatever form,
// and lets go of nothing the connection held before it.
#include "connection.h"
#include "testsupport.h"
#include "userselect.h"
#include <QtTest>

using namespace qv::db;

namespace {

/** Runs the text it is given, as a function the user may call may take a lock on the read's behalf. */
const QString kTakeFunction = QStringLiteral(
    "CREATE FUNCTION qv_take(q text) RETURNS integer LANGUAGE plpgsql AS $$BEGIN EXECUTE q; RETURN 1; END$$");

/** The payments import's run lock, as it takes it. */
const QString kRunLockKey = QStringLiteral("hashtext('tbAssociados_Quotas.inprogress')");

qint64 advisoryLocksHeld(Connection& c)
{
    return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()")).toLongLong();
}

/** Whether a second connection takes the lock within a second. */
bool otherTakes(const ConnectionValues& values, const QString& take)
{
    Connection other;
    bool ok = false;
    return other.Open(values) && other.Execute(QStringLiteral("SET lock_timeout = '1s'")) >= 0 && (other.Scalar(take, {}, &ok), ok);
}

} // namespace

class TstUserSelect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void locksLetGo_data();
    void locksLetGo();
    void heldLockKept();
};

void TstUserSelect::locksLetGo_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("probe"); // the same key, taken exclusively by another connection
    QTest::addColumn<bool>("reads");    // the read gives its row; else it is refused or fails
    const auto take = [](const QString& call) { return QStringLiteral("SELECT qv_take('SELECT %1') AS n").arg(call); };
    const struct {
        const char* name;
        QString call, probe;
    } forms[] = {
        {"exclusive, one key, wait", QStringLiteral("pg_advisory_lock(4201)"), QStringLiteral("pg_advisory_lock(4201)")},
        {"exclusive, one key, try", QStringLiteral("pg_try_advisory_lock(4202)"), QStringLiteral("pg_advisory_lock(4202)")},
        {"shared, one key, wait", QStringLiteral("pg_advisory_lock_shared(4203)"), QStringLiteral("pg_advisory_lock(4203)")},
        {"shared, one key, try", QStringLiteral("pg_try_advisory_lock_shared(4204)"), QStringLiteral("pg_advisory_lock(4204)")},
        {"exclusive, two keys, wait", QStringLiteral("pg_advisory_lock(42, 5)"), QStringLiteral("pg_advisory_lock(42, 5)")},
        {"exclusive, two keys, try", QStringLiteral("pg_try_advisory_lock(42, 6)"), QStringLiteral("pg_advisory_lock(42, 6)")},
        {"shared, two keys, wait", QStringLiteral("pg_advisory_lock_shared(42, 7)"), QStringLiteral("pg_advisory_lock(42, 7)")},
        {"shared, two negative keys, try", QStringLiteral("pg_try_advisory_lock_shared(-42, -8)"), QStringLiteral("pg_advisory_lock(-42, -8)")},
        {"one key past 32 bits", QStringLiteral("pg_advisory_lock(8589934597)"), QStringLiteral("pg_advisory_lock(8589934597)")},
        {"one negative key", QStringLiteral("pg_advisory_lock(-4294967301)"), QStringLiteral("pg_advisory_lock(-4294967301)")},
        {"taken twice", QStringLiteral("pg_advisory_lock(4209), pg_advisory_lock(4209)"), QStringLiteral("pg_advisory_lock(4209)")},
        {"exclusive and shared on one key", QStringLiteral("pg_advisory_lock(4210), pg_advisory_lock_shared(4210)"),
         QStringLiteral("pg_advisory_lock(4210)")},
        {"a transaction's own lock", QStringLiteral("pg_advisory_xact_lock(4211)"), QStringLiteral("pg_advisory_lock(4211)")},
    };
    for (const auto& f : forms)
        QTest::newRow(qPrintable(QStringLiteral("through a function: ") + QLatin1String(f.name)))
            << take(f.call) << QStringLiteral("SELECT ") + f.probe << true;
    QTest::newRow("through a function inside a sub-select")
        << QStringLiteral("SELECT n FROM (SELECT qv_take('SELECT pg_advisory_lock(4220)') AS n) AS s")
        << QStringLiteral("SELECT pg_advisory_lock(4220)") << true;
    QTest::newRow("through a function in a WITH")
        << QStringLiteral("WITH t AS (SELECT qv_take('SELECT pg_advisory_lock_shared(42, 21)') AS n) SELECT n FROM t")
        << QStringLiteral("SELECT pg_advisory_lock(42, 21)") << true;
    QTest::newRow("a read that fails after taking")
        << QStringLiteral("SELECT qv_take('SELECT pg_advisory_lock(4222)') / 0 AS n") << QStringLiteral("SELECT pg_advisory_lock(4222)")
        << false;
    QTest::newRow("typed, refused") << QStringLiteral("SELECT pg_advisory_lock(4223) AS n")
                                    << QStringLiteral("SELECT pg_advisory_lock(4223)") << false;
    QTest::newRow("typed inside a sub-select, refused")
        << QStringLiteral("SELECT n FROM (SELECT PG_TRY_ADVISORY_LOCK_SHARED (42, 24) AS n) AS s")
        << QStringLiteral("SELECT pg_advisory_lock(42, 24)") << false;
}

void TstUserSelect::locksLetGo()
{
    QFETCH(QString, typed);
    QFETCH(QString, probe);
    QFETCH(bool, reads);
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY2(c.Execute(kTakeFunction) >= 0, qPrintable(c.LastErrorText()));
    QString why;
    const RecordsetPtr rs = RunReadOnlySelect(c, typed, &why);
    if (reads) {
        QVERIFY2(rs && !rs->EOF_(), qPrintable(why));
        QCOMPARE(rs->Value(0).toInt(), 1);
    } else {
        QVERIFY(!rs);
        QVERIFY(!why.isEmpty());
    }
    QCOMPARE(advisoryLocksHeld(c), qint64(0));
    QVERIFY(otherTakes(db.values(), probe));
}

// The payments import holds its run lock on its connection for the run; a typed read on that connection
// meanwhile lets go of its own lock only.
void TstUserSelect::heldLockKept()
{
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY2(c.Execute(kTakeFunction) >= 0, qPrintable(c.LastErrorText()));
    QVERIFY(c.Scalar(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(kRunLockKey)).toBool());
    QString why;
    QVERIFY2(RunReadOnlySelect(c, QStringLiteral("SELECT qv_take('SELECT pg_advisory_lock(4301), pg_advisory_lock_shared(7, 7)') AS n"), &why),
             qPrintable(why));
    QVERIFY2(RunReadOnlySelect(c, QStringLiteral("SELECT 1 AS n"), &why), qPrintable(why));
    QCOMPARE(advisoryLocksHeld(c), qint64(1));
    QVERIFY(!otherTakes(db.values(), QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kRunLockKey)));
    QVERIFY(otherTakes(db.values(), QStringLiteral("SELECT pg_advisory_lock(4301)")));
    // the import's own release, once, frees it
    QVERIFY(c.Scalar(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kRunLockKey)).toBool());
    QVERIFY(otherTakes(db.values(), QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kRunLockKey)));
}

QTEST_GUILESS_MAIN(TstUserSelect)
#include "tst_userselect.moc"
