// QvKickoff as users start it: a real process that starts QvLauncher through the session bus.
#include "launchersettings.h"
#include "modgeneral.h"
#include "components.h"
#include "shell.h"
#include "testsupport.h"
#include "textfile.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// Runs the QvKickoff program as a separate process and checks both ways it can go. With a launcher
// available, the starter exits with code 0 and leaves a launcher on the session bus showing the
// expected window; with an empty program folder, it names QvLauncher on its error stream and keeps
// running. The tests share one session bus, so the first one demands a free service name and stops
// the launcher it caused to start. Without a bus the whole class is skipped.
class TstKickoff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
    }
    void reachesLoginForm_data();
    void reachesLoginForm();
    void launcherMissingShowsTheDescription();
};

void TstKickoff::reachesLoginForm_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("window");
    QTest::newRow("configured machine") << true << QStringLiteral("frmLogin");
    QTest::newRow("fresh machine") << false << QStringLiteral("frmInstallDemo");
}

void TstKickoff::reachesLoginForm()
{
    QFETCH(bool, configured);
    QFETCH(QString, window);
    qv::test::SandboxDirs dirs;
    launcher::InitLauncherRuntime();
    // A machine with its session settings file goes straight to the login form.
    if (configured) {
        QDir().mkpath(launcher::LauncherDataDir());
        QVERIFY(qv::WriteCp1252Lines(launcher::SessionFilePath(),
                                     {QStringLiteral("(local)"), QStringLiteral("QV_Gestao"), QStringLiteral("False"),
                                      QStringLiteral("sa"), launcher::Encript(QStringLiteral("qvadmin"))}));
    }

    const QString service = qv::Components::ServiceName(QStringLiteral("QvLauncher.Status"));
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // A launcher already on the bus would answer the later checks in place of the one this test
    // starts.
    QVERIFY(!bus->isServiceRegistered(service).value());

    QProcess kickoff;
    kickoff.start(qv::ProgramDir() + QStringLiteral("/QvKickoff"), {});
    QVERIFY(kickoff.waitForFinished(60000));
    QCOMPARE(kickoff.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kickoff.exitCode(), 0);

    // The starter is gone; the launcher lives on with its login form.
    QVERIFY(bus->isServiceRegistered(service).value());
    const uint pid = bus->servicePid(service).value();
    // The pid goes to kill() below, where 0 would signal the test's own process group.
    QVERIFY(pid > 0);
    qv::RemoteObject status(service, qv::Components::ObjectPath(QStringLiteral("QvLauncher.Status")));
    QVariantList none;
    QVariant shown;
    const qv::ComponentError err = status.call(QStringLiteral("ShownWindow"), none, &shown);
    QVERIFY2(!err, qPrintable(err.description));
    QCOMPARE(shown.toString(), window);

    ::kill(pid_t(pid), SIGTERM);
    // The next row begins by demanding a free service name, so this one waits until the launcher
    // has let go of it.
    QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(service).value(), 10000);
}

void TstKickoff::launcherMissingShowsTheDescription()
{
    qv::test::SandboxDirs dirs;
    QTemporaryDir empty;
    QProcess kickoff;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for the child alone; the test still finds the QvKickoff executable through its own
    // program folder.
    env.insert(QStringLiteral("QV_PROGRAM_DIR"), empty.path());
    kickoff.setProcessEnvironment(env);
    kickoff.start(qv::ProgramDir() + QStringLiteral("/QvKickoff"), {});
    QVERIFY(kickoff.waitForStarted());
    // The description goes to the error stream (after any of Qt's own warnings); the message box then waits
    // for OK.
    QByteArray err;
    QDeadlineTimer deadline(20000);
    // The text may arrive in pieces, so the output is gathered in waits of up to 200 ms until the
    // name appears or 20 seconds have passed.
    while (!err.contains("QvLauncher") && !deadline.hasExpired()) {
        kickoff.waitForReadyRead(200);
        err += kickoff.readAllStandardError();
    }
    QVERIFY2(err.contains("QvLauncher"), err.constData());
    const QString service = qv::Components::ServiceName(QStringLiteral("QvLauncher.General"));
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());
    // The open message box keeps the process alive, so it is killed and then waited for before its
    // QProcess is destroyed.
    kickoff.kill();
    kickoff.waitForFinished();
}

QTEST_MAIN(TstKickoff)
#include "tst_kickoff.moc"
