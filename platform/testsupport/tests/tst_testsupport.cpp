/*
 * Tries the test helpers on themselves: the environment sandbox, the sink script's start-up
 * errors, throwaway databases and a private PostgreSQL cluster. Tests of what a helper leaves
 * behind build it in an inner scope, so its destructor has run before the outer checks look at the
 * environment, the file or the server. Rows for the shared PostgreSQL server exist only when the
 * environment names one, while the private cluster needs just the installed binaries.
 */
#include "connection.h"
#include "smtpsink.h"
#include "schema.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::db;

class TestTestSupport : public QObject {
    Q_OBJECT
    /** A finished schema, with the demonstration's rows or without one. */
    static void holds(qv::test::TestDatabase& db, bool demonstration)
    {
        // On a skip or a failure the macro returns from this helper alone, not from the slot that
        // called it, so callers run nothing after holds().
        QV_REQUIRE_DATABASE(db);
        QString why;
        QCOMPARE(qv::db::SchemaRunner::Inspect(db.connection(), &why), qv::db::SchemaState::Ready);
        for (const char* table : {"tbContactos", "tbUsers", "tbPesquisas"}) {
            const QVariant rows = db.connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
            // An invalid value converts to 0 and would pass for an empty table when demonstration
            // is false, so a failed query has to be caught first.
            QVERIFY2(rows.isValid(), qPrintable(db.connection().LastErrorText()));
            // Both sides are bool: 0 rows gives false and 12 rows gives true, so with the
            // demonstration each of the three tables needs at least one row.
            QCOMPARE(rows.toLongLong() > 0, demonstration);
        }
    }

private Q_SLOTS:
    void sandboxRestoresVariables()
    {
        // One variable starts set and the other unset, so both ways of restoring in the sandbox's
        // destructor are gone through.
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

    // A Python without the sink's modules (-S leaves out the system's packages; a stand-in aiosmtpd on the path
    // reaches the second import) is told which module and which Debian package, and the sink ends with 3.
    void sinkNamesAMissingModule_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("package");
        QTest::newRow("aiosmtpd") << "aiosmtpd" << "python3-aiosmtpd";
        QTest::newRow("cryptography") << "cryptography" << "python3-cryptography";
    }
    void sinkNamesAMissingModule()
    {
        QFETCH(QString, module);
        QFETCH(QString, package);
        const QString python = qv::test::SmtpSink::Python();
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QTemporaryDir dir;
        QProcess sink;
        if (module == QLatin1String("cryptography")) {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("stand-in/aiosmtpd")));
            QFile smtp(dir.path() + QStringLiteral("/stand-in/aiosmtpd/smtp.py"));
            QVERIFY(smtp.open(QIODevice::WriteOnly));
            smtp.write("SMTP = AuthResult = LoginPassword = None\n");
            smtp.close();
            // The changed copy goes to the child alone. PYTHONPATH still counts under -S, which
            // only leaves out the site packages.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PYTHONPATH"), dir.path() + QStringLiteral("/stand-in"));
            sink.setProcessEnvironment(env);
        }
        sink.start(python, {QStringLiteral("-S"), qv::test::SmtpSink::ScriptPath(), QStringLiteral("--out"), dir.path()});
        // Also false when the program never started, so the exit code below is that of a process
        // that really ended.
        QVERIFY(sink.waitForFinished(20000));
        const QString said = QString::fromUtf8(sink.readAllStandardError());
        QCOMPARE(sink.exitCode(), 3);
        QVERIFY2(said.contains(QStringLiteral("module ") + module) && said.contains(package) && !said.contains("Traceback"),
                 qPrintable(said));
    }

    void testDatabaseIsThrownAway_data() { qv::test::AddBackendRows(); }
    void testDatabaseIsThrownAway()
    {
        QFETCH(QString, backend);
        QString name;
        {
            qv::test::TestDatabase db(backend);
            QVERIFY2(db.ok(), qPrintable(db.error()));
            // Copied out because the database object is gone by the time the outer scope asks
            // whether its file or catalog still exists.
            name = db.name();
            Connection other;
            QVERIFY(other.Open(db.connectionString())); // left open on purpose
            QCOMPARE(db.connection().State(), 1);
        }
        if (backend == QLatin1String("sqlite")) {
            QVERIFY(!QFile::exists(name));
        } else {
            // Here name is a catalog and no file, so the server's own list is asked, over a new
            // connection to the postgres catalog.
            Connection a;
            QVERIFY(a.Open(qv::test::PostgresAdmin()));
            QVERIFY(!a.Scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}).isValid());
        }
    }

    // The schema alone is a finished schema without a row of the demonstration; the demonstration has them.
    void holdingSchemaOrDemonstration_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("demonstration");
        for (const char* backend : {"sqlite", "postgres"}) {
            if (QByteArray(backend) == "postgres" && !qv::test::PostgresAvailable())
                continue;
            QTest::addRow("%s schema", backend) << QString::fromLatin1(backend) << false;
            QTest::addRow("%s demonstration", backend) << QString::fromLatin1(backend) << true;
        }
    }
    void holdingSchemaOrDemonstration()
    {
        QFETCH(QString, backend);
        QFETCH(bool, demonstration);
        if (demonstration) {
            qv::test::TestDatabase db(backend);
            holds(db, true);
        } else {
            qv::test::SchemaDatabase db(backend);
            // the runner is on the shipped scripts again once the database is built
            QVERIFY(!qEnvironmentVariableIsSet("QV_SCRIPTS_DIR"));
            holds(db, false);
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
        // The order matters: the first command after the loss fails and leaves the state at 0, and
        // the next one is refused with ErrClosed because the connection already counts as closed.
        QCOMPARE(c.Execute(QStringLiteral("SELECT 1")), qint64(-1));
        QCOMPARE(c.State(), 0);
        QCOMPARE(c.Execute(QStringLiteral("SELECT 1")), qint64(-1));
        QCOMPARE(c.Errors().last().number, int(ErrClosed));
        // A second start skips initdb, so data folder, port and password are the same and the
        // connection string kept in c still fits.
        QVERIFY(cluster.start());
        c.SetBeforeCommand([](Connection& cc) {
            // Reopening only after a failed probe leaves a working session alone.
            if (!cc.Probe())
                cc.Open(cc.ConnectionString());
        });
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 2")).toInt(), 2);
        QCOMPARE(c.State(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
