// A typed read on PostgreSQL leaves no session advisory lock behind, whatever took it and in whatever form,
// and lets go of nothing the connection held before it, however the text spells the unlock; it reaches
// nothing outside the read, however it calls a function with such effects; on both backends the text is
// read with that backend's own quoting and is one statement that only reads.
#include "connection.h"
#include "logins.h"
#include "testsupport.h"
#include "userselect.h"
#include <QScopeGuard>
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

/** The reader role made ready (a first read does it), then allowed to call fn (a signature): a function
 *  of the schema that lists may call, as the administrator grants one. */
bool mayCall(Connection& c, const QString& fn)
{
    return RunReadOnlySelect(c, QStringLiteral("SELECT 1 AS n"))
        && c.Execute(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(fn, Logins::ReaderRole())) >= 0;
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
    void outsideEffects_data();
    void outsideEffects();
    void quoting_data();
    void quoting();
    void earlierDatabase();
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
    QVERIFY(mayCall(c, QStringLiteral("qv_take(text)")));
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
    QVERIFY(mayCall(c, QStringLiteral("qv_take(text)")));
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
    QVERIFY(mayCall(c, QStringLiteral("qv_take(text)")) && mayCall(c, QStringLiteral("qv_unlock(bigint)")));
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

// What a read reaches outside its rolled-back transaction: another server or this one through dblink, another
// session, a replication slot, the statistics, the server's files, large objects. Typed, each is refused by
// name, however spelt; through a function of the schema, the reader role may not call it; through a function
// the reader may call, the server refuses what is inside. Nothing changes, and the refusal is in Portuguese.
void TstUserSelect::outsideEffects_data()
{
    QTest::addColumn<QString>("typed"); // {conn}: a connection to this database as the superuser; {victim}: a session's pid
    QTest::addColumn<QString>("refusal"); // "scan" (by name) or "server"
    const QString scan = QStringLiteral("scan"), server = QStringLiteral("server");
    const struct {
        const char* name;
        const char* text;
    } typed[] = {
        {"dblink_exec", "SELECT * FROM dblink_exec('{conn}', 'DELETE FROM t') AS r"},
        {"dblink_exec, quoted", "SELECT \"dblink_exec\"('{conn}', 'DELETE FROM t') AS r"},
        {"dblink_exec, U& name", "SELECT U&\"dblink\\005fexec\"('{conn}', 'DELETE FROM t') AS r"},
        {"dblink, upper case with its schema", "SELECT * FROM public.DBLINK('{conn}', 'DELETE FROM t RETURNING 1') AS r(n int)"},
        {"a replication slot", "SELECT slot_name FROM pg_create_physical_replication_slot('qv_slot', true)"},
        {"another session ended", "SELECT pg_terminate_backend({victim}) AS k"},
        {"another session cancelled", "SELECT pg_catalog.pg_cancel_backend({victim}) AS k"},
        {"statistics reset", "SELECT pg_stat_reset() AS r"},
        {"one table's statistics reset", "SELECT pg_stat_reset_single_table_counters(CAST('t' AS regclass)) AS r"},
        {"the write-ahead log switched", "SELECT pg_switch_wal() AS w"},
        {"the configuration reloaded", "SELECT /* x */ pg_reload_conf () AS r"},
        {"a server file", "SELECT pg_read_file('PG_VERSION') AS f"},
        {"a server file, binary", "SELECT pg_read_binary_file('PG_VERSION') AS f"},
        {"a server folder", "SELECT * FROM pg_ls_dir('.') AS f"},
        {"a large object", "SELECT lo_import('/etc/hostname') AS o"},
    };
    for (const auto& t : typed)
        QTest::newRow(qPrintable(QStringLiteral("typed: ") + QLatin1String(t.name))) << QString::fromUtf8(t.text) << scan;
    const struct {
        const char* name;
        const char* inner; // run by the wrapper; quotes doubled
    } wrapped[] = {
        {"dblink_exec", "SELECT dblink_exec(''{conn}'', ''DELETE FROM t'')"},
        {"a replication slot", "SELECT slot_name FROM pg_create_physical_replication_slot(''qv_slot'', true)"},
        {"another session ended", "SELECT pg_terminate_backend({victim})"},
        {"statistics reset", "SELECT pg_stat_reset()"},
        {"a server file", "SELECT pg_read_file(''PG_VERSION'')"},
    };
    for (const auto& w : wrapped) {
        for (const char* fn : {"qv_run", "qv_granted"})
            QTest::newRow(qPrintable(QStringLiteral("through %1: %2").arg(QLatin1String(fn), QLatin1String(w.name))))
                << QStringLiteral("SELECT %1('%2') AS r").arg(QLatin1String(fn), QString::fromUtf8(w.inner)) << server;
    }
    QTest::newRow("through qv_late: dblink_exec")
        << QStringLiteral("SELECT qv_late('%1') AS r").arg(QString::fromUtf8(wrapped[0].inner)) << server;
}

void TstUserSelect::outsideEffects()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    const auto dropSlot = qScopeGuard([&c] {
        c.Execute(QStringLiteral("SELECT pg_drop_replication_slot(slot_name) FROM pg_replication_slots WHERE slot_name = 'qv_slot'"));
    });
    const QString run = QStringLiteral(
        "RETURNS text LANGUAGE plpgsql AS $$DECLARE r text; BEGIN EXECUTE q INTO r; RETURN r; END$$");
    for (const QString& sql : {QStringLiteral("CREATE EXTENSION IF NOT EXISTS dblink"),
                               QStringLiteral("CREATE TABLE t (n integer); INSERT INTO t VALUES (1), (2), (3)"),
                               QStringLiteral("CREATE FUNCTION qv_run(q text) ") + run})
        QVERIFY2(c.Execute(sql) >= 0, qPrintable(c.LastErrorText()));
    // qv_run and dblink were there before the database's first read; qv_late and qv_granted come after it,
    // and the administrator lets lists call qv_granted.
    QVERIFY2(RunReadOnlySelect(c, QStringLiteral("SELECT 1 AS n")), qPrintable(c.LastErrorText()));
    for (const char* fn : {"qv_late", "qv_granted"})
        QVERIFY2(c.Execute(QStringLiteral("CREATE FUNCTION %1(q text) ").arg(QLatin1String(fn)) + run) >= 0, qPrintable(c.LastErrorText()));
    QVERIFY(mayCall(c, QStringLiteral("qv_granted(text)")));
    Connection victim;
    QVERIFY(victim.Open(db.values()));
    const QString conn = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 password=%5")
                             .arg(qEnvironmentVariable("QV_TEST_PG_HOST"), qEnvironmentVariable("QV_TEST_PG_PORT"), db.name(),
                                  qEnvironmentVariable("QV_TEST_PG_USER"), qEnvironmentVariable("QV_TEST_PG_PASSWORD"));
    typed.replace(QStringLiteral("{conn}"), conn)
        .replace(QStringLiteral("{victim}"), victim.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toString());
    const auto state = [&] {
        return c.Scalar(QStringLiteral(
                            "SELECT (SELECT COUNT(*) FROM t) || ' ' || (SELECT COUNT(*) FROM pg_replication_slots) || ' ' "
                            "|| (SELECT COUNT(*) FROM pg_largeobject_metadata) || ' ' || COALESCE((SELECT CAST(stats_reset AS text) "
                            "FROM pg_stat_database WHERE datname = current_database()), '-')"))
            .toString();
    };
    const QString before = state();
    QCOMPARE(before.section(u' ', 0, 2), QStringLiteral("3 0 0"));

    QString why;
    QVERIFY(!RunReadOnlySelect(c, typed, &why));
    if (refusal == QLatin1String("scan"))
        QVERIFY2(why.startsWith(QStringLiteral("O comando SQL só pode ler dados: a função \"")), qPrintable(why));
    else
        QCOMPARE(why, QStringLiteral("O comando SQL só pode ler as tabelas e vistas da base de dados: o servidor recusou uma "
                                     "operação que vai além da leitura."));
    QCOMPARE(state(), before);
    QVERIFY(victim.Probe());
    QVERIFY2(RunReadOnlySelect(c, QStringLiteral("SELECT n FROM t"), &why), qPrintable(why));
}

// Each backend's own quoting: what one reads as a quote the other may read as code, and a second statement
// hidden so from the scan is refused before it reaches the server. A WITH that writes is refused; a comment
// after the statement is none.
void TstUserSelect::quoting_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome"); // "reads", "refused" (one SELECT only), "function", "fails" (on the server)
    const QString reads = QStringLiteral("reads"), refused = QStringLiteral("refused"), fails = QStringLiteral("fails");
    const QString pg = QStringLiteral("postgres"), lite = QStringLiteral("sqlite");
    const QString brackets = QStringLiteral("SELECT j[']'] ; DELETE FROM t; SELECT 1 --']");
    const QString escapes = QStringLiteral("SELECT E'x\\' FROM (SELECT 1 AS E) q; DELETE FROM t; --'");
    const QString dollars = QStringLiteral("SELECT $a$ ; DELETE FROM t; $a$");
    const QString nested = QStringLiteral("SELECT 1 AS n /* a /* b */ ; DELETE FROM t; -- */");
    QTest::newRow("postgres: brackets are no quotes") << pg << brackets << refused;
    QTest::newRow("sqlite: brackets quote a name") << lite << brackets << fails;
    QTest::newRow("postgres: E'' takes backslashes") << pg << escapes << reads;
    QTest::newRow("sqlite: E'' is a name and a text") << lite << escapes << refused;
    QTest::newRow("postgres: dollar quotes") << pg << dollars << reads;
    QTest::newRow("sqlite: $a$ is a parameter") << lite << dollars << refused;
    QTest::newRow("postgres: block comments nest") << pg << nested << reads;
    QTest::newRow("sqlite: block comments do not nest") << lite << nested << refused;
    for (const QString& b : {pg, lite}) {
        const QByteArray n = b.toLatin1() + ": ";
        QTest::newRow(n + "a write inside a WITH") << b << QStringLiteral("WITH d AS (DELETE FROM t RETURNING n) SELECT n FROM d") << refused;
        QTest::newRow(n + "WITH, then DELETE") << b << QStringLiteral("WITH x AS (SELECT 1 AS n) DELETE FROM t WHERE n IN (SELECT n FROM x)") << refused;
        QTest::newRow(n + "WITH, then INSERT") << b << QStringLiteral("WITH x AS (SELECT 4 AS n) INSERT INTO t SELECT n FROM x") << refused;
        QTest::newRow(n + "WITH two queries, then UPDATE")
            << b << QStringLiteral("WITH x (k) AS (SELECT 1), y AS MATERIALIZED (SELECT 2 AS k) UPDATE t SET n = 9") << refused;
        QTest::newRow(n + "a recursive WITH that reads")
            << b << QStringLiteral("WITH RECURSIVE r(k) AS (VALUES (1) UNION ALL SELECT k + 1 FROM r WHERE k < 3) SELECT k FROM r") << reads;
        QTest::newRow(n + "a comment after the end") << b << QStringLiteral("SELECT n FROM t; -- fim") << reads;
        QTest::newRow(n + "a comment, then a second statement") << b << QStringLiteral("SELECT n FROM t; -- fim\nDELETE FROM t") << refused;
    }
    QTest::newRow("sqlite: ATTACH") << lite << QStringLiteral("ATTACH DATABASE ':memory:' AS outra") << refused;
    QTest::newRow("sqlite: a pragma that writes") << lite << QStringLiteral("PRAGMA user_version = 7") << refused;
    QTest::newRow("sqlite: load_extension") << lite << QStringLiteral("SELECT load_extension('qvnada') AS x") << QStringLiteral("function");
    QTest::newRow("sqlite: a pragma that reads") << lite << QStringLiteral("SELECT name FROM pragma_table_info('t')") << reads;
}

void TstUserSelect::quoting()
{
    QFETCH(QString, backend);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    qv::test::TestDatabase db(backend, false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY2(c.Execute(QStringLiteral("CREATE TABLE t (n integer)")) >= 0 && c.Execute(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)")) == 3,
             qPrintable(c.LastErrorText()));
    QCOMPARE(IsSingleSelect(typed, c.backend()), outcome != QLatin1String("refused"));
    QString why;
    const RecordsetPtr rs = RunReadOnlySelect(c, typed, &why);
    QCOMPARE(bool(rs), outcome == QLatin1String("reads"));
    if (outcome == QLatin1String("refused"))
        QCOMPARE(why, QStringLiteral("O comando SQL só pode ser uma única instrução SELECT."));
    else if (outcome == QLatin1String("function"))
        QCOMPARE(why, QStringLiteral("O comando SQL só pode ler dados: a função \"load_extension\" não é permitida."));
    else if (outcome == QLatin1String("fails"))
        QVERIFY2(!why.isEmpty() && !why.startsWith(QStringLiteral("O comando SQL só")), qPrintable(why));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 3);
}

// A database an earlier release built: the reader role may not read one of its tables, and a login that
// release's GrantAll made has the tables and no role. The login's reads are refused in Portuguese; the
// administrator's first read makes the role ready and gives it to the login, whose reads then go.
void TstUserSelect::earlierDatabase()
{
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    const QString login = qv::test::UniqueName(QStringLiteral("qvold"));
    QVERIFY(Logins::Create(c, login, QStringLiteral("velha")));
    const auto drop = qScopeGuard([&] { Logins::Drop(c, login); });
    for (const QString& grant : {QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO \"%2\"").arg(db.name(), login),
                                 QStringLiteral("GRANT USAGE ON SCHEMA public TO \"%1\"").arg(login),
                                 QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(login),
                                 QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public TO \"%1\"").arg(login),
                                 QStringLiteral("REVOKE SELECT ON tbContactos FROM %1").arg(Logins::ReaderRole())})
        QVERIFY2(c.Execute(grant) >= 0, qPrintable(c.LastErrorText()));
    ConnectionValues as = db.values();
    as.user = login;
    as.password = QStringLiteral("velha");
    Connection old;
    QVERIFY2(old.Open(as), qPrintable(old.LastErrorText()));
    const QString read = QStringLiteral("SELECT COUNT(*) AS n FROM tbContactos");
    QString why;
    QVERIFY(!RunReadOnlySelect(old, read, &why));
    QVERIFY2(why.startsWith(QStringLiteral("Esta ligação não pode fazer leituras com o papel só de leitura \"qv_reader\"")),
             qPrintable(why));
    Connection admin;
    QVERIFY(admin.Open(db.values()));
    QVERIFY2(RunReadOnlySelect(admin, read, &why), qPrintable(why));
    const RecordsetPtr rs = RunReadOnlySelect(old, read, &why);
    QVERIFY2(rs && rs->Value(0).toInt() > 0, qPrintable(why));
}

QTEST_GUILESS_MAIN(TstUserSelect)
#include "tst_userselect.moc"
