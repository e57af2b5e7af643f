// The reconnect guard against a real server stop: one probe per command, a rebuilt connection after the
// server comes back, and a silent stop when a setting is missing.
#include "finderdata.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"
#include "testsupport.h"
#include <QtTest>

using namespace qv::finder;

class TestFinderGuard : public QObject {
    Q_OBJECT
private slots:
    void reconnectsAfterServerRestart();
};

void TestFinderGuard::reconnectsAfterServerRestart()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL for tests");
    qv::test::SandboxDirs dirs;
    qv::test::PrivateCluster cluster;
    QVERIFY(cluster.start());
    const auto admin = cluster.admin();
    const QString key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND\\PGKEY";
    modRegistry::DefinirValorString(key, "dtSecurityInfo", "True");
    modRegistry::DefinirValorString(key, "dtUser", admin.user);
    modRegistry::DefinirValorString(key, "dtPassword", modEncriptSerial::EncriptSerial(admin.password));
    modRegistry::DefinirValorString(key, "dtInitialCatalog", admin.initialCatalog);
    modRegistry::DefinirValorString(key, "dtDataSource", admin.dataSource);

    auto& data = FinderData::instance();
    QString searchKey = "PGKEY";
    data.SetKeySource([&] { return searchKey; });
    int asked = 0;
    data.SetRetryPrompt([&] {
        ++asked;
        return cluster.start(); // the server comes back while the dialog is up
    });
    auto& c = data.SqlServer();

    // A connection never opened is rebuilt from the search key's settings.
    bool ok = false;
    QCOMPARE(c.Scalar("SELECT 1", {}, &ok).toInt(), 1);
    QVERIFY(ok);
    QCOMPARE(c.State(), 1);
    // A healthy command costs exactly one probe.
    const int probes = data.ProbeCount();
    QCOMPARE(c.Scalar("SELECT 2").toInt(), 2);
    QCOMPARE(data.ProbeCount(), probes + 1);

    QVERIFY(cluster.stop());
    QCOMPARE(c.Scalar("SELECT 3", {}, &ok).toInt(), 3);
    QVERIFY(ok);
    QCOMPARE(asked, 1);
    QVERIFY(cluster.running());
    // The rebuilt connection keeps its command time-out; the print connection has its own.
    QCOMPARE(c.Scalar("SHOW statement_timeout").toString(), QString("200s"));
    QCOMPARE(data.SqlServer_Prints().CommandTimeout(), 30);

    // The user gives up: the command meets a closed connection.
    data.SetRetryPrompt([&] { ++asked; return false; });
    QVERIFY(cluster.stop());
    c.Scalar("SELECT 4", {}, &ok);
    QVERIFY(!ok);
    QCOMPARE(asked, 2);
    QCOMPARE(c.State(), 0);

    // A missing setting ends the guard silently: no dialog.
    QVERIFY(cluster.start());
    searchKey = "MISSING";
    c.Scalar("SELECT 5", {}, &ok);
    QVERIFY(!ok);
    QCOMPARE(asked, 2);
    searchKey = "PGKEY";
    QCOMPARE(c.Scalar("SELECT 6").toInt(), 6);

    // A session killed inside a transaction is not replaced: the command fails, no dialog, and the
    // connection comes back only after the writer ends the transaction.
    QVERIFY(c.BeginTrans());
    const QVariant pid = c.Scalar("SELECT pg_backend_pid()");
    qv::db::Connection killer;
    QVERIFY(killer.Open(admin));
    QVERIFY(killer.Scalar("SELECT pg_terminate_backend(?)", {pid}).toBool());
    QTRY_COMPARE(killer.Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid}).toInt(), 0);
    c.Scalar("SELECT 7", {}, &ok);
    QVERIFY(!ok);
    QCOMPARE(asked, 2);
    QVERIFY(c.InTransaction());
    QVERIFY(c.RollbackTrans());
    QCOMPARE(c.Scalar("SELECT 8").toInt(), 8);
    killer.Close();
    data.CloseAll();
}

QTEST_MAIN(TestFinderGuard)
#include "tst_finderguard.moc"
