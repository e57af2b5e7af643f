// A typed read on PostgreSQL leaves no session advisory lock behind, whatever took it and in whatever form,
// and lets go of nothing the connection held before it, however the text spells the unlock.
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

/** The connection's advisory locks as pg_locks shows them: key, form and mode, one text each, in order. */
QStringList advisoryRows(Connection& c)
{
    QStringList out;
    const RecordsetPtr rs = c.OpenRecordset(QStringLiteral(
        "SELECT classid, objid, objsubid, mode FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() "
        "ORDER BY 1, 2, 3, 4"));
    for (; rs && !rs->EOF_(); rs->MoveNext())
        out << QStringLiteral("%1/%2/%3 %4").arg(rs->Value(0).toString(), rs->Value(1).toString(), rs->Value(2).toString(),
                                                 rs->Value(3).toString());
    return out;
}

/** Whether a second connection gets the lock at once (a pg_try_advisory_* call). */
bool otherGets(const ConnectionValues& values, const QString& tryLock)
{
    Connection other;
    return other.Open(values) && other.Scalar(tryLock).toBool();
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
    void unlockSpellings_data();
    void unlockSpellings();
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

// A lock the connection held before a typed read is held after it, in its own form, whether the text
// spells the unlock so the scan must read it (refused before it runs) or a function calls it for the text.
void TstUserSelect::unlockSpellings_data()
{
    QTest::addColumn<QString>("held");   // taken on the connection before the read
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome"); // "reads" its row, "refused" by the scan, or "fails" on the server
    QTest::addColumn<QString>("probe");  // another connection's try on the held key, which must fail
    const QString one = QStringLiteral("pg_advisory_lock(777)");
    const QString probe = QStringLiteral("SELECT pg_try_advisory_lock(777)");
    const QString refused = QStringLiteral("refused"), reads = QStringLiteral("reads"), fails = QStringLiteral("fails");
    QTest::newRow("quoted name") << one << QStringLiteral("SELECT \"pg_advisory_unlock\"(777) AS n") << refused << probe;
    QTest::newRow("quoted unlock_all") << one << QStringLiteral("SELECT \"pg_advisory_unlock_all\"() AS n") << refused << probe;
    QTest::newRow("quoted schema and name")
        << one << QStringLiteral("SELECT \"pg_catalog\".\"pg_advisory_unlock\" (777) AS n") << refused << probe;
    QTest::newRow("pg_catalog, quoted name, comment before the call")
        << one << QStringLiteral("SELECT pg_catalog.\"pg_advisory_unlock\"/* x */(777) AS n") << refused << probe;
    QTest::newRow("U& name") << one << QStringLiteral("SELECT U&\"pg\\005fadvisory\\005Funlock\"(777) AS n") << refused << probe;
    QTest::newRow("U& name, six-digit escape")
        << one << QStringLiteral("SELECT u&\"pg_advisory_unlock\\+00005f\\0061ll\"() AS n") << refused << probe;
    QTest::newRow("U& name with UESCAPE")
        << one << QStringLiteral("SELECT U&\"pg!005fadvisory!005funlock\" UESCAPE '!' (777) AS n") << refused << probe;
    QTest::newRow("U& name with UESCAPE after a comment")
        << one << QStringLiteral("SELECT U&\"pg#005Fadvisory_unlock\" -- x\n UESCAPE\t'#'(777) AS n") << refused << probe;
    QTest::newRow("inside an array subscript")
        << one << QStringLiteral("SELECT (ARRAY[1, 2])[pg_advisory_unlock(777)::int + 1] AS n") << refused << probe;
    QTest::newRow("a function that unlocks")
        << one << QStringLiteral("SELECT qv_unlock(777) AS n") << reads << probe;
    QTest::newRow("a function that unlocks all")
        << one << QStringLiteral("SELECT qv_take('SELECT pg_advisory_unlock_all()') AS n") << reads << probe;
    QTest::newRow("a function that unlocks, then the read fails")
        << one << QStringLiteral("SELECT 1 / CASE WHEN qv_unlock(777) THEN 0 ELSE 1 END AS n") << fails << probe;
    QTest::newRow("held twice, a function lets go of both")
        << QStringLiteral("pg_advisory_lock(777), pg_advisory_lock(777)")
        << QStringLiteral("SELECT qv_take('SELECT pg_advisory_unlock(777), pg_advisory_unlock(777)') AS n") << reads << probe;
    QTest::newRow("held shared, a function lets go")
        << QStringLiteral("pg_advisory_lock_shared(777)")
        << QStringLiteral("SELECT qv_take('SELECT pg_advisory_unlock_shared(777)') AS n") << reads << probe;
    QTest::newRow("held with two keys, a function lets go")
        << QStringLiteral("pg_advisory_lock(7, -77)")
        << QStringLiteral("SELECT qv_take('SELECT pg_advisory_unlock(7, -77)') AS n") << reads
        << QStringLiteral("SELECT pg_try_advisory_lock(7, -77)");
    QTest::newRow("held past 32 bits, a function lets go and takes another")
        << QStringLiteral("pg_advisory_lock(-8589934597)")
        << QStringLiteral("SELECT qv_take('SELECT pg_advisory_unlock(-8589934597), pg_advisory_lock(778)') AS n") << reads
        << QStringLiteral("SELECT pg_try_advisory_lock(-8589934597)");
}

void TstUserSelect::unlockSpellings()
{
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QFETCH(QString, probe);
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY2(c.Execute(kTakeFunction) >= 0, qPrintable(c.LastErrorText()));
    QVERIFY2(c.Execute(QStringLiteral("CREATE FUNCTION qv_unlock(k bigint) RETURNS boolean LANGUAGE sql AS "
                                      "'SELECT pg_advisory_unlock(k)'")) >= 0,
             qPrintable(c.LastErrorText()));
    bool ok = false;
    c.Scalar(QStringLiteral("SELECT 1 FROM (SELECT %1) AS l").arg(held), {}, &ok);
    QVERIFY2(ok, qPrintable(c.LastErrorText()));
    const QStringList before = advisoryRows(c);
    QString why;
    const RecordsetPtr rs = RunReadOnlySelect(c, typed, &why);
    if (outcome == QLatin1String("reads")) {
        QVERIFY2(rs && !rs->EOF_(), qPrintable(why));
    } else {
        QVERIFY(!rs);
        QCOMPARE(why.startsWith(QStringLiteral("O comando SQL não pode tomar nem libertar bloqueios")),
                 outcome == QLatin1String("refused"));
    }
    QCOMPARE(advisoryRows(c), before);
    QVERIFY(!otherGets(db.values(), probe));
}

QTEST_GUILESS_MAIN(TstUserSelect)
#include "tst_userselect.moc"
