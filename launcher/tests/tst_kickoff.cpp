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
#include <QProcess>
#include <QTest>
#include <csignal>

class TstKickoff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no D-Bus session bus");
    }
    void reachesLoginForm();
};

void TstKickoff::reachesLoginForm()
{
    qv::test::SandboxDirs dirs;
    launcher::InitLauncherRuntime();
    // A machine with its session settings file: the launcher goes straight to the login form.
    QDir().mkpath(launcher::LauncherDataDir());
    QVERIFY(qv::WriteCp1252Lines(launcher::SessionFilePath(),
                                 {QStringLiteral("(local)"), QStringLiteral("QV_Gestao"), QStringLiteral("False"),
                                  QStringLiteral("sa"), launcher::Encript(QStringLiteral("qvadmin"))}));

    const QString service = qv::Components::ServiceName(QStringLiteral("QvLauncher.Status"));
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QVERIFY(!bus->isServiceRegistered(service).value());

    QProcess kickoff;
    kickoff.start(qv::ProgramDir() + QStringLiteral("/QvKickoff"), {});
    QVERIFY(kickoff.waitForFinished(60000));
    QCOMPARE(kickoff.exitStatus(), QProcess::NormalExit);
    QCOMPARE(kickoff.exitCode(), 0);

    // The starter is gone; the launcher lives on with its login form.
    QVERIFY(bus->isServiceRegistered(service).value());
    const uint pid = bus->servicePid(service).value();
    QVERIFY(pid > 0);
    qv::RemoteObject status(service, qv::Components::ObjectPath(QStringLiteral("QvLauncher.Status")));
    QVariantList none;
    QVariant shown;
    const qv::ComponentError err = status.call(QStringLiteral("ShownWindow"), none, &shown);
    QVERIFY2(!err, qPrintable(err.description));
    QCOMPARE(shown.toString(), QStringLiteral("frmLogin"));

    ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(service).value(), 10000);
}

QTEST_MAIN(TstKickoff)
#include "tst_kickoff.moc"
