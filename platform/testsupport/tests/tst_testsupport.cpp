#include "connection.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QTest>

using namespace qv::db;

class TestTestSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sandboxRestoresVariables()
    {
        qputenv("QV_DATA_ROOT", "/nowhere");
        qunsetenv("QV_DESKTOP_DIR");
        {
            qv::test::SandboxDirs dirs;
            QCOMPARE(qEnvironmentVariable("QV_DATA_ROOT"), dirs.dataRoot());
            QCOMPARE(qEnvironmentVariable("QV_DESKTOP_DIR"), dirs.desktop());
            QVERIFY(QDir(dirs.dataRoot()).exists() && QDir(dirs.desktop()).exists());
        }
        QCOMPARE(qEnvironmentVariable("QV_DATA_ROOT"), QStringLiteral("/nowhere"));
        QVERIFY(!qEnvironmentVariableIsSet("QV_DESKTOP_DIR"));
        qunsetenv("QV_DATA_ROOT");
    }

    void testDatabaseIsThrownAway_data() { qv::test::AddBackendRows(); }
    void testDatabaseIsThrownAway()
    {
        QFETCH(QString, backend);
        QString name;
        {
            qv::test::TestDatabase db(backend);
            QVERIFY2(db.ok(), qPrintable(db.error()));
            name = db.name();
            Connection other;
            QVERIFY(other.Open(db.connectionString())); // left open on purpose
            QCOMPARE(db.connection().State(), 1);
        }
        if (backend == QLatin1String("sqlite")) {
            QVERIFY(!QFile::exists(name));
        } else {
            Connection a;
            QVERIFY(a.Open(qv::test::PostgresAdmin()));
            QVERIFY(!a.Scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isValid());
        }
    }

    // A private cluster stops under an open connection: the command fails, the connection reports
    // itself closed, and a before-command hook brings it back once the server is up again.
    void privateClusterLostLink()
    {
        if (!QFile::exists(QStringLiteral("/usr/lib/postgresql/15/bin/initdb")))
            QSKIP("PostgreSQL 15 is not installed");
        qv::test::PrivateCluster cluster;
        QVERIFY(cluster.start());
        QVERIFY(cluster.running());
        Connection c;
        QVERIFY2(c.Open(cluster.admin()), qPrintable(c.LastErrorText()));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        QVERIFY(cluster.stop());
        QVERIFY(!c.Probe());
        QCOMPARE(c.Execute(QStringLiteral("SELECT 1")), qint64(-1));
        QCOMPARE(c.State(), 0);
        QCOMPARE(c.Execute(QStringLiteral("SELECT 1")), qint64(-1));
        QCOMPARE(c.Errors().last().number, int(ErrClosed));
        QVERIFY(cluster.start());
        c.SetBeforeCommand([](Connection& cc) {
            if (!cc.Probe())
                cc.Open(cc.ConnectionString());
        });
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 2")).toInt(), 2);
        QCOMPARE(c.State(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
