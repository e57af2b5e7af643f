// The installation check as a client meets it: the real QvSetupCheck on a bus of the test's own, run from
// a program folder of fixtures (links to the real programs, a package list, a setup script that only
// leaves a mark), up to the launcher's login form.
#include "installcheck.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "buslifetime.h"
#include "components.h"
#include "registrystore.h"
#include "shell.h"
#include "testsupport.h"
#include "textfile.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString kClass = QStringLiteral("QvSetupCheck.General");

// Asks the bus daemon only who owns a name, which does not start the program. That lets a test
// establish that the launcher was not started.
bool serviceUp(const QString& className)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(qv::Components::ServiceName(className)).value();
}

// When CallByName puts nothing in result, the invalid QVariant returned reads as false, "" or an
// empty list. The QTRY_ macros can therefore poll through here while a program is still coming up.
QVariant call(QObject* o, const QString& member, QVariantList args = {}, qv::ComponentError* error = nullptr)
{
    QVariant result;
    const qv::ComponentError e = qv::CallByName(o, member, args, &result);
    if (error)
        *error = e;
    return result;
}

/** Every file under dir with a hash of its bytes ("" when dir does not exist). */
QString snapshot(const QString& dir)
{
    QStringList lines;
    // Folders and hidden entries are listed too. A folder cannot be opened as a file, so it gets
    // an empty hash, but its path is still a line: a check that made one empty folder would change
    // the snapshot.
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray hash;
        if (f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
        lines << path + u' ' + QString::fromLatin1(hash);
    }
    // The iterator promises no order, so without sorting two snapshots of the same tree could
    // differ.
    lines.sort();
    // The final dot tells an existing but empty folder, ".", from one that does not exist, "".
    return QFileInfo::exists(dir) ? lines.join(u'\n') + u'.' : QString();
}

/** A program folder of links to the real programs, with its own package list, plugins folder and setup. */
class Fixture {
public:
    // What a test adds or takes away. An empty missingPlugin or missingProgram matches no name in
    // the loops below, so everything is linked.
    struct Options {
        QStringList extraPackages;
        QString missingPlugin;
        QString missingProgram;
    };
    // Has to be built before start(), because the program and plugin folders are passed on through
    // environment variables set at the end.
    explicit Fixture(const Options& o)
    {
        // The real programs, plugins, Scripts and Deploy folders are looked for beside the test
        // program itself.
        const QDir real(QCoreApplication::applicationDirPath());
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("bin/Deploy"));
        root.mkpath(QStringLiteral("bin/plugins"));
        root.mkpath(QStringLiteral("Shared/extras/COM"));
        for (const QString& p : setupcheck::SuitePrograms())
            if (p != o.missingProgram)
                QFile::link(real.filePath(p), root.filePath(QStringLiteral("bin/") + p));
        for (const QString& p : setupcheck::SuitePlugins())
            if (p != o.missingPlugin)
                QFile::link(real.filePath(QStringLiteral("plugins/lib%1.so").arg(p)), root.filePath(QStringLiteral("bin/plugins/lib%1.so").arg(p)));
        QFile::link(real.filePath(QStringLiteral("Scripts")), root.filePath(QStringLiteral("bin/Scripts")));
        QFile::copy(real.filePath(QStringLiteral("Deploy/launcher.ini")), root.filePath(QStringLiteral("bin/Deploy/launcher.ini")));
        QFile list(real.filePath(QStringLiteral("Deploy/packages.txt")));
        list.open(QIODevice::ReadOnly);
        // The real list is kept and the extra names follow it. With no extras, CheckInstall can
        // only be true on a machine that has the suite's own packages installed.
        QByteArray packages = list.readAll();
        for (const QString& p : o.extraPackages)
            packages += p.toUtf8() + '\n';
        QFile out(root.filePath(QStringLiteral("bin/Deploy/packages.txt")));
        out.open(QIODevice::WriteOnly);
        out.write(packages);
        out.close();
        // The setup only leaves a mark.
        QFile setup(root.filePath(QStringLiteral("Shared/extras/COM/setup.sh")));
        setup.open(QIODevice::WriteOnly);
        // The mark is placed by the script's own path, not the working folder, so setupMark()
        // finds it wherever the script is started from.
        setup.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        setup.close();
        setup.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Setup is looked for below the parent of the program folder. With the program folder at
        // <temp>/bin, that is <temp>/Shared/extras/COM/setup.sh, the script written above and not
        // a real one.
        qputenv("QV_PROGRAM_DIR", root.filePath(QStringLiteral("bin")).toUtf8());
        qputenv("QV_PLUGIN_DIR", root.filePath(QStringLiteral("bin/plugins")).toUtf8());
    }
    ~Fixture()
    {
        // Both programs are ended here because the members go after this body: m_dir then removes
        // the links and lists when no program is running from them.
        qv::EndProgram(kClass);
        qv::EndProgram(QStringLiteral("QvLauncher.General"));
        qputenv("QV_PROGRAM_DIR", QByteArray());
        qputenv("QV_PLUGIN_DIR", m_pluginDir);
        qputenv("QV_PROMPTER_FILE", QByteArray());
    }
    QString setupMark() const { return m_dir.filePath(QStringLiteral("Shared/extras/COM/ran")); }
    /** The started program answers its message boxes with these. */
    void answers(const QList<int>& answers)
    {
        // One number a line, in the order the boxes will ask. Call it before start(), since the
        // path travels in the environment; the file lies in m_dir and goes with it.
        QFile f(m_dir.filePath(QStringLiteral("answers")));
        f.open(QIODevice::WriteOnly);
        for (int a : answers)
            f.write(QByteArray::number(a) + '\n');
        f.close();
        qputenv("QV_PROMPTER_FILE", f.fileName().toUtf8());
    }

private:
    QTemporaryDir m_dir;
    // Initialised before the constructor's body runs, so it holds the value from before the
    // fixture set its own, and the destructor can put that back.
    QByteArray m_pluginDir = qgetenv("QV_PLUGIN_DIR");
};

/** A machine whose launcher goes straight to its login form. */
void configureLauncher(const QString& backend)
{
    launcher::InitLauncherRuntime();
    QDir().mkpath(launcher::LauncherDataDir());
    const bool pg = backend == QLatin1String("postgres");
    const QString server = pg ? qv::test::PostgresAdmin().dataSource : QStringLiteral("(local)");
    // The order of the five lines matters: server, database, a False flag, user and the password
    // passed through Encript. A failed QVERIFY in a helper marks the test as failed but returns
    // only from the helper, so the calling test still goes on.
    QVERIFY(qv::WriteCp1252Lines(launcher::SessionFilePath(), {server, QStringLiteral("QV_Gestao"), QStringLiteral("False"),
                                                               QStringLiteral("sa"), launcher::Encript(QStringLiteral("qvadmin"))}));
}

QString launcherWindow()
{
    // Asking the bus first gives "" while the launcher is not up yet, so a test can simply poll
    // until the form's name appears.
    if (!serviceUp(QStringLiteral("QvLauncher.Status")))
        return QString();
    qv::RemoteObject status(qv::Components::ServiceName(QStringLiteral("QvLauncher.Status")), QStringLiteral("/Status"));
    return call(&status, QStringLiteral("ShownWindow")).toString();
}

} // namespace

// Each test builds its own sandbox and fixture, then drives the program through two remote
// objects: the published class, as a client would use it, and the test driver, which clicks and
// reads the window. The bus is shared by all tests.
class TstSetupCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void programTable_data();
    void programTable();
    void finishStartsTheLauncher_data() { qv::test::AddBackendRows(); }
    void finishStartsTheLauncher();
    void missingPieces_data();
    void missingPieces();
    void cancelAsks_data();
    void cancelAsks();
    void closeBoxAsksNothing();
    void noLauncherIsReported();

private:
    std::unique_ptr<QObject> start(QObject** driver);
    std::unique_ptr<qv::test::PrivateBus> m_bus;
    // Owns what start() hands out as a plain pointer. The next start() replaces it, so a driver
    // pointer is good only within the test that got it.
    std::unique_ptr<qv::RemoteObject> m_driver;
};

void TstSetupCheck::initTestCase()
{
    // The bus comes before anything else touches the session bus: Qt keeps the first connection
    // that sessionBus() opens, and the programs must meet on this private one.
    m_bus = std::make_unique<qv::test::PrivateBus>();
    QVERIFY(m_bus->ok());
    // Set before the first program is started, for the /TestDriver object that start() connects
    // to.
    qputenv("QV_TEST_DRIVER", "1");
}

/** Creates the class (starting the program) and its window; *driver is the program's test driver. */
std::unique_ptr<QObject> TstSetupCheck::start(QObject** driver)
{
    qv::ComponentError err;
    std::unique_ptr<QObject> general(qv::Components::CreateObject(kClass, &err));
    if (!general)
        qWarning("%s", qPrintable(err.description));
    // The driver sits under the same service name as the class, at another path, so both talk to
    // one process. It is made even when the creation failed; tests check general for that.
    m_driver = std::make_unique<qv::RemoteObject>(qv::Components::ServiceName(kClass), QStringLiteral("/TestDriver"));
    *driver = m_driver.get();
    return general;
}

void TstSetupCheck::programTable_data()
{
    QTest::addColumn<QString>("isDemo"); // "-": no value
    QTest::addColumn<int>("rows");
    QTest::newRow("ordinary installation") << QStringLiteral("0") << 1;
    QTest::newRow("demonstration") << QStringLiteral("1") << 2;
    // The setting is compared as text, not as a number: "00" is not "0", so it counts as a
    // demonstration and gives two rows.
    QTest::newRow("any other text") << QStringLiteral("00") << 2;
    QTest::newRow("missing") << QStringLiteral("-") << 2;
}

void TstSetupCheck::programTable()
{
    QFETCH(QString, isDemo);
    QFETCH(int, rows);
    // A new sandbox for each data row, so the "missing" row does not find the value an earlier row
    // wrote.
    qv::test::SandboxDirs dirs;
    if (isDemo != QLatin1String("-"))
        QVERIFY(qv::RegistryStore::SetText(launcher::kMainKey, QStringLiteral("IsDemo"), isDemo));
    // Called directly in the test's own process; this test needs neither the bus nor a fixture.
    const QList<setupcheck::SupportProgram> table = setupcheck::FillPrograms();
    QCOMPARE(table.size(), rows);
    QCOMPARE(table.first().name, QStringLiteral("QV Framework (Quorvel)"));
    if (rows == 2)
        QCOMPARE(table.at(1).name, QStringLiteral("Base de dados de demonstração (SQLite)"));
    for (const auto& row : table)
        QVERIFY(row.setup.endsWith(QStringLiteral("/Shared/extras/COM/setup.sh")));
}

void TstSetupCheck::finishStartsTheLauncher()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    configureLauncher(backend);
    // The order of these locals matters, as they are destroyed in reverse: general is released
    // first, then the fixture ends the programs, and the sandbox they wrote to goes last.
    Fixture fixture({});
    // Taken before the program starts and compared after the check and "Seguinte", but before
    // "Finalizar", because from then on the launcher runs and may write to the data root.
    const QString before = snapshot(dirs.dataRoot());
    QObject* driver = nullptr;
    auto general = start(&driver);
    QVERIFY(general);
    QCOMPARE(call(general.get(), QStringLiteral("CheckInstall")).toBool(), true);
    call(general.get(), QStringLiteral("Show"));
    QCOMPARE(call(driver, QStringLiteral("Windows")).toStringList(), QStringList{QStringLiteral("frmMain")});
    QCOMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("Command1"), QStringLiteral("text")}).toString(), QStringLiteral("&Seguinte >"));
    QCOMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("Command2"), QStringLiteral("enabled")}).toBool(), false);

    // Everything is installed: "Seguinte" goes straight to the done page.
    QVERIFY(call(driver, QStringLiteral("Click"), {QStringLiteral("Command1")}).toBool());
    // The page may change after Click has already returned, so the first reading is polled. Once
    // it matches, the readings that follow can be taken directly.
    QTRY_COMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("Command2"), QStringLiteral("text")}).toString(), QStringLiteral("&Finalizar"));
    QCOMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("Label5"), QStringLiteral("text")}).toString(),
             QStringLiteral("Todos os programas necessários estão correctamente instalados, clique em Finalizar."));
    QCOMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("Command1"), QStringLiteral("enabled")}).toBool(), false);
    QCOMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("ListView1"), QStringLiteral("visible")}).toBool(), false);
    QCOMPARE(snapshot(dirs.dataRoot()), before);

    // "Finalizar": the launcher's login form, and the window is gone.
    QVERIFY(call(driver, QStringLiteral("Click"), {QStringLiteral("Command2")}).toBool());
    // The launcher is a separate program that has to start and reach its form, hence a limit of 20
    // seconds instead of the usual 5.
    QTRY_COMPARE_WITH_TIMEOUT(launcherWindow(), QStringLiteral("frmLogin"), 20000);
    QTRY_VERIFY(call(driver, QStringLiteral("Windows")).toStringList().isEmpty());
    QVERIFY(!QFileInfo::exists(fixture.setupMark()));
}

void TstSetupCheck::missingPieces_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<bool>("unwritableRoot");
    QTest::newRow("missing package") << QStringLiteral("qv-pacote-inexistente") << QString() << false;
    QTest::newRow("missing plugin") << QString() << QStringLiteral("QvLedger") << false;
    QTest::newRow("data root cannot be made") << QString() << QString() << true;
}

void TstSetupCheck::missingPieces()
{
    QFETCH(QString, package);
    QFETCH(QString, plugin);
    QFETCH(bool, unwritableRoot);
    qv::test::SandboxDirs dirs;
    QTemporaryDir blocked;
    if (unwritableRoot) {
        // Below a plain file no folder can be made, whoever runs the test.
        QFile file(blocked.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path ends in file/data, where file is a plain file. The variable is changed before
        // CommonAppDataPath is read and before the program starts, so both use the blocked root.
        qputenv("QV_DATA_ROOT", file.fileName().toUtf8() + "/data");
    } else {
        // Writing an unrelated value makes the data root exist while IsDemo stays missing. That
        // still counts as a demonstration, which is why two rows are expected below in every case.
        QVERIFY(qv::RegistryStore::SetText(launcher::kMainKey, QStringLiteral("Outro"), QStringLiteral("x")));
    }
    const QString root = qv::CommonAppDataPath();
    const QString before = snapshot(root);
    // No package has to become an empty list, not a list holding "", which would add a blank line
    // to packages.txt.
    Fixture fixture({package.isEmpty() ? QStringList() : QStringList{package}, plugin, QString()});
    QObject* driver = nullptr;
    auto general = start(&driver);
    QVERIFY(general);
    QCOMPARE(call(general.get(), QStringLiteral("CheckInstall")).toBool(), false);
    call(general.get(), QStringLiteral("Show"));
    QVERIFY(call(driver, QStringLiteral("Click"), {QStringLiteral("Command1")}).toBool());
    QTRY_COMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("Command1"), QStringLiteral("text")}).toString(), QStringLiteral("&Instalar"));
    const QStringList rows = call(driver, QStringLiteral("Rows"), {QStringLiteral("ListView1")}).toStringList();
    QCOMPARE(rows.size(), 2);
    // A row's columns are joined by a tab. All three cases break something row 0 looks for, so the
    // SQLite row stays "Instalado" throughout.
    QCOMPARE(rows.at(0), QStringLiteral("QV Framework (Quorvel)\tNão está instalado."));
    QCOMPARE(rows.at(1), QStringLiteral("Base de dados de demonstração (SQLite)\tInstalado"));
    QCOMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("Command2"), QStringLiteral("text")}).toString(), QStringLiteral("&Cancelar"));
    QCOMPARE(call(driver, QStringLiteral("Read"), {QStringLiteral("ListView1"), QStringLiteral("visible")}).toBool(), true);

    // "Instalar" starts the missing row's setup; nothing else changed on the machine.
    QVERIFY(call(driver, QStringLiteral("Click"), {QStringLiteral("Command1")}).toBool());
    QTRY_VERIFY(QFileInfo::exists(fixture.setupMark()));
    // Covers the check, the window and the start of the setup together. For the blocked root both
    // snapshots are "", so a folder made on the way would show.
    QCOMPARE(snapshot(root), before);
    if (unwritableRoot)
        qputenv("QV_DATA_ROOT", dirs.dataRoot().toUtf8());
}

void TstSetupCheck::cancelAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("launcher");
    QTest::newRow("Yes opens the suite") << int(qv::Mb::Yes) << true;
    QTest::newRow("No") << int(qv::Mb::No) << false;
}

void TstSetupCheck::cancelAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, launcher);
    qv::test::SandboxDirs dirs;
    configureLauncher(QStringLiteral("sqlite"));
    // The missing package makes the second button "Cancelar" instead of "Finalizar", and it is the
    // cancel that asks.
    Fixture fixture({{QStringLiteral("qv-pacote-inexistente")}, QString(), QString()});
    fixture.answers({answer});
    QObject* driver = nullptr;
    auto general = start(&driver);
    call(general.get(), QStringLiteral("Show"));
    call(driver, QStringLiteral("Click"), {QStringLiteral("Command1")});
    // Command2 is disabled on the first page, so its being enabled tells that the check has
    // finished and the click will count.
    QTRY_VERIFY(call(driver, QStringLiteral("Read"), {QStringLiteral("Command2"), QStringLiteral("enabled")}).toBool());
    call(driver, QStringLiteral("Click"), {QStringLiteral("Command2")});
    QTRY_VERIFY_WITH_TIMEOUT(call(driver, QStringLiteral("Windows")).toStringList().isEmpty(), 20000);
    QCOMPARE(call(driver, QStringLiteral("Prompts")).toStringList(),
             QStringList{QStringLiteral("MsgBox|QV Gestão|Atenção: não estão instalados todos os programas de suporte do QV Gestão."
                                        "\n\r\n\rDeseja, mesmo assim, abrir o QV Gestão?")});
    // Looked at only after the window has closed, when the answer has been dealt with. For No, the
    // launcher's name must not be on the bus at all.
    if (launcher)
        QTRY_COMPARE_WITH_TIMEOUT(launcherWindow(), QStringLiteral("frmLogin"), 20000);
    else
        QVERIFY(!serviceUp(QStringLiteral("QvLauncher.General")));
}

void TstSetupCheck::closeBoxAsksNothing()
{
    qv::test::SandboxDirs dirs;
    Fixture fixture({{QStringLiteral("qv-pacote-inexistente")}, QString(), QString()});
    QObject* driver = nullptr;
    auto general = start(&driver);
    call(general.get(), QStringLiteral("Show"));
    call(driver, QStringLiteral("Click"), {QStringLiteral("Command1")});
    QTRY_VERIFY(call(driver, QStringLiteral("Read"), {QStringLiteral("Command2"), QStringLiteral("enabled")}).toBool());
    // Closes the form itself instead of clicking Command2. The same missing package is in place,
    // so the way of closing alone accounts for the absence of a question.
    QVERIFY(call(driver, QStringLiteral("Close"), {QStringLiteral("frmMain")}).toBool());
    QTRY_VERIFY(call(driver, QStringLiteral("Windows")).toStringList().isEmpty());
    QVERIFY(call(driver, QStringLiteral("Prompts")).toStringList().isEmpty());
    QVERIFY(!serviceUp(QStringLiteral("QvLauncher.General")));
    // Released with its window closed: the program ends.
    general.reset();
    // general was the last client and no window is left, so the program has to end by itself. The
    // fixture's EndProgram comes only later and cannot be what ended it.
    QTRY_VERIFY_WITH_TIMEOUT(!serviceUp(kClass), 5000);
}

void TstSetupCheck::noLauncherIsReported()
{
    qv::test::SandboxDirs dirs;
    // Leaving out the launcher's link does two things: row 0 counts as not installed, so the
    // question is asked, and the Yes then has no launcher to start.
    Fixture fixture({{}, QString(), QStringLiteral("QvLauncher")});
    fixture.answers({qv::Mb::Yes});
    QObject* driver = nullptr;
    auto general = start(&driver);
    call(general.get(), QStringLiteral("Show"));
    call(driver, QStringLiteral("Click"), {QStringLiteral("Command1")});
    QTRY_VERIFY(call(driver, QStringLiteral("Read"), {QStringLiteral("Command2"), QStringLiteral("enabled")}).toBool());
    call(driver, QStringLiteral("Click"), {QStringLiteral("Command2")});
    // The question, then the failure told: the launcher is not installed.
    QTRY_VERIFY2(call(driver, QStringLiteral("Prompts")).toStringList().size() == 2,
                 qPrintable(call(driver, QStringLiteral("Prompts")).toStringList().join(QStringLiteral(" / "))));
    // The first prompt is the question and the last the notice, which must name the class that
    // could not be created.
    const QString told = call(driver, QStringLiteral("Prompts")).toStringList().constLast();
    QVERIFY2(told.startsWith(QStringLiteral("Notice|")) && told.contains(QStringLiteral("(QvLauncher.General)")), qPrintable(told));
    const QString log = dirs.dataRoot() + QStringLiteral("/Zelt Software/Logs/QvFaultLog.log");
    // Polled, as the log may be written after the notice has been recorded.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 20000);
    QFile f(log);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY2(text.contains(QStringLiteral("frmMain\tCommand2_Click\tError Number = 429 | Description = ")), qPrintable(text));
    // After a failed start the window stays open, unlike in cancelAsks, where Yes ends with no
    // window.
    QCOMPARE(call(driver, QStringLiteral("Windows")).toStringList(), QStringList{QStringLiteral("frmMain")});
}

QTEST_MAIN(TstSetupCheck)
#include "tst_setupcheck.moc"
