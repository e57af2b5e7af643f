// The installed tree: cmake --install into a temporary prefix gives the deliverables, their plugins, the
// shared libraries, the schema scripts and the deployment settings, and QvKickoff started from there brings
// up the installed launcher (with the installed libraries) on a fresh machine.
#include "components.h"
#include "shell.h"
#include "testsupport.h"
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

class TstInstallTree : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kickoffStartsFromTheInstalledTree();
};

void TstInstallTree::kickoffStartsFromTheInstalledTree()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no D-Bus session bus");
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.start(QStringLiteral(QV_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(QV_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    const QString bin = prefix.path() + QStringLiteral("/bin");
    for (const char* file : {"QvKickoff", "QvLauncher", "QvSetupCheck", "QvTimeKeeper", "QvCampaignPicker",
                             "QvPeoplePicker", "QvQuickBar", "plugins/libQvWorkbench.so", "plugins/libQvFinder.so",
                             "plugins/libQvBackroom.so", "plugins/libQvMembership.so", "plugins/libQvLedger.so",
                             "plugins/libQvFileCabinet.so", "lib/libQvPlatform.so", "lib/libQvData.so",
                             "lib/libQvPlatformUi.so", "Scripts/01_tables.sql", "Scripts/04_data.sql",
                             "Deploy/launcher.ini"})
        QVERIFY2(QFileInfo::exists(bin + QLatin1Char('/') + QLatin1String(file)), file);
    // The deployment settings stay readable by their owner only.
    const QFile::Permissions deploy = QFile::permissions(bin + QStringLiteral("/Deploy/launcher.ini"));
    QVERIFY(deploy & QFile::ReadOwner);
    QVERIFY(!(deploy & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                        | QFile::ExeOther)));
    // Test plugins stay out of the deliverables' folder.
    QVERIFY(!QFileInfo::exists(bin + QStringLiteral("/plugins/libQvTestPlugin.so")));

    // A fresh machine: QvKickoff starts the installed launcher, which shows the demonstration wizard.
    qv::test::SandboxDirs dirs;
    const QString service = qv::Components::ServiceName(QStringLiteral("QvLauncher.Status"));
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    QVERIFY(!bus->isServiceRegistered(service).value());
    QProcess kickoff;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QV_PLUGIN_DIR"));
    env.remove(QStringLiteral("QV_PROGRAM_DIR"));
    kickoff.setProcessEnvironment(env);
    kickoff.start(bin + QStringLiteral("/QvKickoff"), {});
    QVERIFY(kickoff.waitForFinished(60000));
    QVERIFY2(kickoff.exitCode() == 0, kickoff.readAllStandardError().constData());
    QVERIFY(bus->isServiceRegistered(service).value());
    const uint pid = bus->servicePid(service).value();
    QVERIFY(pid > 0);
    qv::RemoteObject status(service, qv::Components::ObjectPath(QStringLiteral("QvLauncher.Status")));
    QVariantList none;
    QVariant shown;
    const qv::ComponentError err = status.call(QStringLiteral("ShownWindow"), none, &shown);
    QVERIFY2(!err, qPrintable(err.description));
    QCOMPARE(shown.toString(), QStringLiteral("frmInstallDemo"));
    // The launcher runs from the installed tree, with the installed libraries.
    QCOMPARE(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))).absolutePath(),
             QFileInfo(bin).canonicalFilePath());
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains(QFileInfo(bin).canonicalFilePath().toUtf8() + "/lib/libQvPlatform.so"));
    QVERIFY(!mapped.contains(QV_BUILD_DIR "/bin/lib/"));

    ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(service).value(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!qv::ProcessAlive(pid), 10000);
}

QTEST_MAIN(TstInstallTree)
#include "tst_installtree.moc"
