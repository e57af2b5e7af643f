// Session settings file, preset, profiles and the start-up's defaults.
#include "frmdefinicoes.h"
#include "frminstalldemo.h"
#include "frmlogin.h"
#include "frmstartup.h"
#include "general.h"
#include "launchersettings.h"
#include "modcomdlg.h"
#include "modgeneral.h"
#include "modprofiles.h"
#include "modregistry.h"
#include "connection.h"
#include "shell.h"
#include "testsupport.h"
#include "textfile.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

using namespace launcher;

namespace {

// Returns null when no top-level widget has exactly this object name and is visible, so a form
// that was created but not shown counts as absent.
QWidget* Visible(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// Gives the bytes without any text conversion, so line ends and Windows-1252 codes can be compared
// exactly. A file that cannot be opened gives the same empty result as an empty file.
QByteArray ReadRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test, and each row of a data-driven test, runs between init() and cleanup(): it gets new
// sandbox folders, a new prompter to answer and record dialogs, and cleared session values. The
// tests then write settings or files, call the launcher's functions or click its forms, and read
// back what was stored. Only the runtime set-up and the replaced end action are shared by the
// whole run.
class TstLauncherFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        // Counting takes the place of ending the process, so a test can check whether the launcher
        // asked to end and still go on. The lambda holds this object, which QTEST_MAIN keeps for
        // the whole run.
        SetEndLauncherAction([this] { ++m_ended; });
    }
    void init()
    {
        m_dirs = std::make_unique<qv::test::SandboxDirs>();
        m_prompter = std::make_unique<qv::test::ScopedPrompter>();
        m_ended = 0;
        // The session values and the reserved line live in the process and not in the sandbox
        // folders, so without this reset an earlier test's values would still be there.
        Session() = {};
        ReservedLine().clear();
    }
    void cleanup()
    {
        // Forms left open by a test go while the prompter and the sandbox still exist; those two
        // are then released in the reverse of their creation order.
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        m_prompter.reset();
        m_dirs.reset();
    }

    void sessionFileRoundTrip();
    void sessionFileLineEnds_data();
    void sessionFileLineEnds();
    void shortSessionFileSetsOnlyItsLines();
    void emptyFirstLineCountsAsMissing();
    void presetSeedsSessionFileOnce();
    void startWithoutServerWritesDefaultsThenShowsLogin();
    void wizardChosenByIsDemo_data();
    void wizardChosenByIsDemo();
    void profileWriteAndApply();
    void profileKeysDoNotCollide();
    void profileListSelectsFriendlyName();
    void storedCredentialsOnlyOnDemoMachines_data();
    void storedCredentialsOnlyOnDemoMachines();
    void runCommandMarksDemonstration_data();
    void runCommandMarksDemonstration();
    void typedCredentialsAlwaysQuoted_data();
    void typedCredentialsAlwaysQuoted();
    void makeLoginReturnsWithoutEndingTheProcess();
    void settingsWizardWritesWhatWasTyped();
    void accessSettingsCancelRecordsDefaults();
    void accessSettingsFolderButtons_data();
    void accessSettingsFolderButtons();

private:
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    // How often the launcher asked to end during the current test or row; init() sets it back to
    // 0.
    int m_ended = 0;
};

// Fourteen lines are read into the settings and thirteen are written back. On the way the former
// download location is replaced, the reserved sixth line is kept and the fourteenth is dropped.
void TstLauncherFiles::sessionFileRoundTrip()
{
    const QString former = Deploy().formerDownloadLocation;
    // With an empty former location, the eighth line would hold nothing to replace and the check
    // on it would prove nothing.
    QVERIFY(!former.isEmpty());
    QDir().mkpath(LauncherDataDir());
    const QStringList lines = {QStringLiteral("servidor"), QStringLiteral("Base ção"), QStringLiteral("False"),
                               QStringLiteral("sa"), Encript(QStringLiteral("segredo")), QStringLiteral("reservado"),
                               QStringLiteral("/t"), QStringLiteral("http://") + former + QStringLiteral("/pkg/"),
                               QStringLiteral("http://") + former.toUpper() + QStringLiteral("/defs/"),
                               QStringLiteral("demonstracao"), Encript(QStringLiteral("up")), QStringLiteral("/ut"),
                               QStringLiteral("/arquivo"), QStringLiteral("ignored line 14")};
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), lines));
    QVERIFY(GetTrueLoginValues());
    QVERIFY(!SessionCreatedEmpty());
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtInitialCatalog")), QStringLiteral("Base ção"));
    QCOMPARE(Dencript(ReadText(kMainKey, QStringLiteral("dtPassword"))), QStringLiteral("segredo"));
    QCOMPARE(ReadText(kUpgradeKey, QStringLiteral("Location")),
             QStringLiteral("http://") + Deploy().currentDownloadHost + QStringLiteral("/pkg/"));
    // Another letter case is not the former location.
    QCOMPARE(ReadText(kUpgradeKey, QStringLiteral("LocationDefs")), lines.at(8));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("ArquivoDocumental")), QStringLiteral("/arquivo"));

    // Removing the file makes sure that what is read back below was written by
    // SetTrueLoginValues() and is not the input left in place.
    QFile::remove(SessionFilePath());
    SetTrueLoginValues();
    QStringList back;
    QVERIFY(qv::ReadCp1252Lines(SessionFilePath(), &back));
    QCOMPARE(back.size(), 13);
    QCOMPARE(back.at(5), QStringLiteral("reservado"));
    QCOMPARE(back.at(7), QStringLiteral("http://") + Deploy().currentDownloadHost + QStringLiteral("/pkg/"));
    // The password line is equal in its scrambled form, so it is neither unscrambled nor scrambled
    // a second time on the way through.
    QCOMPARE(back.at(4), lines.at(4));
    const QByteArray raw = ReadRaw(SessionFilePath());
    // In Windows-1252 "ç" is the single byte E7 and "ã" is E3; UTF-8 would need two bytes for each
    // and fail here.
    QVERIFY(raw.contains("Base \xe7\xe3o\r\n"));
    // Thirteen line ends for thirteen lines means that the last line is closed by CR LF as well.
    QCOMPARE(raw.count("\r\n"), 13);
}

void TstLauncherFiles::sessionFileLineEnds_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR alone") << QByteArray("\r");
    QTest::newRow("LF alone") << QByteArray("\n");
}

// The same four lines must be split alike whichever line end they use. The older dtDataSource
// value is written first to show that the file replaces a stored setting.
void TstLauncherFiles::sessionFileLineEnds()
{
    QFETCH(QByteArray, end);
    WriteSetting(kMainKey, QStringLiteral("dtDataSource"), QStringLiteral("antigo"));
    QDir().mkpath(LauncherDataDir());
    QFile f(SessionFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written as raw bytes so that the row alone decides the line ends.
    f.write("servidor" + end + "QVSoftware" + end + "False" + end + "sa" + end);
    // Closing flushes the buffered bytes before GetTrueLoginValues() opens the same file.
    f.close();
    QVERIFY(GetTrueLoginValues());
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtDataSource")), QStringLiteral("servidor"));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtInitialCatalog")), QStringLiteral("QVSoftware"));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtUser")), QStringLiteral("sa"));
}

// A line the file lacks leaves its setting alone. With two lines, the server and the catalog are
// set, dtUser stays absent instead of becoming empty, and Templates keeps its earlier value.
void TstLauncherFiles::shortSessionFileSetsOnlyItsLines()
{
    WriteSetting(kMainKey, QStringLiteral("Templates"), QStringLiteral("/antes"));
    QDir().mkpath(LauncherDataDir());
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QStringLiteral("srv"), QStringLiteral("db")}));
    QVERIFY(GetTrueLoginValues());
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtInitialCatalog")), QStringLiteral("db"));
    QVERIFY(!HasSetting(kMainKey, QStringLiteral("dtUser")));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("Templates")), QStringLiteral("/antes"));
    // Written back, the file keeps its thirteen lines in place.
    SetTrueLoginValues();
    QStringList back;
    QVERIFY(qv::ReadCp1252Lines(SessionFilePath(), &back));
    QCOMPARE(back.size(), 13);
    // The file read had no tenth line, so an empty one is written to keep the later lines at their
    // positions.
    QVERIFY(back.at(9).isEmpty());
}

void TstLauncherFiles::emptyFirstLineCountsAsMissing()
{
    QDir().mkpath(LauncherDataDir());
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QString(), QStringLiteral("db")}));
    // The call still succeeds. The empty first line shows in SessionCreatedEmpty(), in the file
    // being cut to zero bytes, and in the "db" of the second line not reaching the settings.
    QVERIFY(GetTrueLoginValues());
    QVERIFY(SessionCreatedEmpty());
    QCOMPARE(QFileInfo(SessionFilePath()).size(), 0);
    QVERIFY(!HasSetting(kMainKey, QStringLiteral("dtInitialCatalog")));
}

void TstLauncherFiles::presetSeedsSessionFileOnce()
{
    QTemporaryDir program;
    const QByteArray preset = "srv\r\nQV_Gestao\r\nFalse\r\nsa\r\n";
    {
        // The inner block closes the file, and so flushes it, before the launcher reads it.
        QFile f(program.path() + QStringLiteral("/Start.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(preset);
    }
    qputenv("QV_PROGRAM_DIR", program.path().toLocal8Bit());
    const bool ok = GetTrueLoginValues();
    // Unset before the first check, because a failing QVERIFY leaves the function at once and
    // would pass the temporary program folder on to later tests.
    qunsetenv("QV_PROGRAM_DIR");
    QVERIFY(ok);
    QVERIFY(!SessionCreatedEmpty());
    // The preset is taken over byte for byte: its four lines are not filled up to thirteen.
    QCOMPARE(ReadRaw(SessionFilePath()), preset);
    // The preset is removed once used, so it cannot seed the session file a second time.
    QVERIFY(!QFile::exists(program.path() + QStringLiteral("/Start.dat")));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtDataSource")), QStringLiteral("srv"));

    // A preset whose first line is empty is ignored and stays; the session file is made empty.
    QFile::remove(SessionFilePath());
    {
        QFile f(program.path() + QStringLiteral("/Start.dat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\r\nQV_Gestao\r\n");
    }
    qputenv("QV_PROGRAM_DIR", program.path().toLocal8Bit());
    GetTrueLoginValues();
    qunsetenv("QV_PROGRAM_DIR");
    QVERIFY(SessionCreatedEmpty());
    QVERIFY(QFile::exists(program.path() + QStringLiteral("/Start.dat")));
    QCOMPARE(QFileInfo(SessionFilePath()).size(), 0);
}

// The default password must reach the session in plain form and the settings in scrambled form.
// That is why the stored text is checked both for differing from the default and for unscrambling
// to it.
void TstLauncherFiles::startWithoutServerWritesDefaultsThenShowsLogin()
{
    // Four lines: no password stored, so the default is used and stored scrambled.
    QDir().mkpath(LauncherDataDir());
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QStringLiteral("(local)"), QStringLiteral("QV_Gestao"),
                                                     QStringLiteral("False"), QStringLiteral("sa")}));
    General g;
    g.Start();
    QVERIFY(Visible(QStringLiteral("frmLogin")));
    QCOMPARE(Session().server, QStringLiteral("(local)"));
    QCOMPARE(Session().user, QStringLiteral("sa"));
    QCOMPARE(Session().password, Deploy().defaultAdminPassword);
    const QString stored = ReadText(kMainKey, QStringLiteral("dtPassword"));
    QVERIFY(stored != Deploy().defaultAdminPassword);
    QCOMPARE(Dencript(stored), Deploy().defaultAdminPassword);

    // A second start while the login form is up: the two-sentence message, nothing read again.
    QFile::remove(SessionFilePath());
    g.Start();
    QCOMPARE(m_prompter->p.messages(),
             QStringList{QStringLiteral("Já existe outra instancia da aplicação aberta.\n\r\n\rDesligue primeiro as outras "
                                        "sessões abertas desta aplicação.")});
    // The file was removed just before the second start. A start that went through the settings
    // again would have made it anew, so its absence shows that the call stopped at the message.
    QVERIFY(!QFile::exists(SessionFilePath()));
}

void TstLauncherFiles::wizardChosenByIsDemo_data()
{
    QTest::addColumn<QVariant>("isDemo");
    QTest::addColumn<QString>("window");
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << QStringLiteral("frmStartUP");
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << QStringLiteral("frmInstallDemo");
    // A QVariant made from a null QString is still valid, so this row writes an empty setting,
    // while the "missing" row below writes none.
    QTest::newRow("blank") << QVariant(QString()) << QStringLiteral("frmInstallDemo");
    QTest::newRow(" 0") << QVariant(QStringLiteral(" 0")) << QStringLiteral("frmInstallDemo");
    QTest::newRow("missing") << QVariant() << QStringLiteral("frmInstallDemo");
}

// Only the exact text "0" leads to the settings wizard. An empty, absent or padded value such as "
// 0" leads to the demonstration wizard.
void TstLauncherFiles::wizardChosenByIsDemo()
{
    QFETCH(QVariant, isDemo);
    QFETCH(QString, window);
    if (isDemo.isValid())
        WriteSetting(kMainKey, QStringLiteral("IsDemo"), isDemo.toString());
    General g;
    g.Start();
    QVERIFY(Visible(window));
    QVERIFY(!FrmLogin::Loaded());
    // Closing the wizard before "Finalizar" writes nothing and ends the launcher.
    Visible(window)->close();
    // Exactly one request to end: closing the window must neither go on to the login form nor ask
    // twice.
    QCOMPARE(m_ended, 1);
    QVERIFY(!HasSetting(kMainKey, QStringLiteral("dtDataSource")));
}

// Follows one profile from its values to the file and from the file into the settings, then tries
// a name without a file and a name that is a path.
void TstLauncherFiles::profileWriteAndApply()
{
    ProfileValues v;
    v.dataSource = QStringLiteral("srv");
    v.initialCatalog = QStringLiteral("db");
    v.securityInfo = QStringLiteral("True");
    v.user = QStringLiteral("app");
    v.password = Encript(QStringLiteral("pw"));
    v.friendlyName = QStringLiteral("Escritório");
    v.templates = QStringLiteral("/t");
    v.location = QStringLiteral("http://") + Deploy().formerDownloadLocation + QStringLiteral("/");
    v.upgradesPassword = Encript(QStringLiteral("up"));
    v.armazem = QStringLiteral("3");
    v.talaoActivado = QStringLiteral("1");
    v.talaoTexto1 = QStringLiteral("Cabeçalho");
    QVERIFY(WriteProfile(v));
    QStringList lines;
    QVERIFY(qv::ReadCp1252Lines(ProfilePath(v.friendlyName), &lines));
    // The nineteen values of ProfileValues and the reserved line make twenty. The reserved line
    // has index 8, which puts Location at index 10 and TalaoTexto1 at index 19.
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.at(0), QStringLiteral("dtDataSource=srv"));
    QCOMPARE(lines.at(8), kProfileReserved);
    // The former download location is already replaced when the profile is written, so the file
    // never holds it in this line.
    QCOMPARE(lines.at(10), QStringLiteral("Location=http://") + Deploy().currentDownloadHost + QStringLiteral("/"));
    QCOMPARE(lines.at(19), QStringLiteral("TalaoTexto1=Cabeçalho"));
    QVERIFY(!ReadRaw(ProfilePath(v.friendlyName)).contains("pw\r\n"));

    QVERIFY(ApplyProfile(v.friendlyName, false));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtDataSource")), QStringLiteral("srv"));
    QCOMPARE(Dencript(ReadText(kMainKey, QStringLiteral("dtPassword"))), QStringLiteral("pw"));
    QCOMPARE(ReadText(kTalaoKey, QStringLiteral("Activado")), QStringLiteral("1"));
    QCOMPARE(ReadText(kTalaoKey, QStringLiteral("Texto1")), QStringLiteral("Cabeçalho"));
    // The profile does hold a friendly name, but with the flag false it is not applied; the next
    // call, with true, stores it.
    QVERIFY(!HasSetting(kMainKey, QStringLiteral("dtFriendlyName")));
    QVERIFY(ApplyProfile(v.friendlyName, true));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtFriendlyName")), v.friendlyName);

    // A missing profile applies nothing and is no error; a name that is a path writes nothing.
    QVERIFY(ApplyProfile(QStringLiteral("nenhum"), true));
    ProfileValues bad = v;
    bad.friendlyName = QStringLiteral("../fora");
    QString error;
    QVERIFY(!WriteProfile(bad, &error));
    QVERIFY(!error.isEmpty());
    // The name "../fora" points out of the profiles folder, so besides the returned error no file
    // may have appeared there.
    QVERIFY(!QFile::exists(LauncherDataDir() + QStringLiteral("/fora.rom")));
}

// Keys are matched whole. "Password" goes to the upgrade settings and not to dtPassword, and
// "LocationDefs" does not also set "Location". A key with an empty value overwrites the stored
// one, the last of two equal keys wins, and a line without "=" does no harm.
void TstLauncherFiles::profileKeysDoNotCollide()
{
    QDir().mkpath(ProfilesDir());
    QVERIFY(qv::WriteCp1252Lines(ProfilePath(QStringLiteral("p")),
                                 {QStringLiteral("Password=abc"), QStringLiteral("LocationDefs=http://d/"),
                                  QStringLiteral("dtPassword="), QStringLiteral("dtUser=um"), QStringLiteral("dtUser=dois"),
                                  QStringLiteral("qualquer coisa")}));
    WriteSetting(kMainKey, QStringLiteral("dtPassword"), QStringLiteral("antes"));
    QVERIFY(ApplyProfile(QStringLiteral("p"), true));
    QCOMPARE(ReadText(kUpgradeKey, QStringLiteral("Password")), QStringLiteral("abc"));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtPassword")), QString());
    QCOMPARE(ReadText(kUpgradeKey, QStringLiteral("LocationDefs")), QStringLiteral("http://d/"));
    QVERIFY(!HasSetting(kUpgradeKey, QStringLiteral("Location")));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtUser")), QStringLiteral("dois"));
}

void TstLauncherFiles::profileListSelectsFriendlyName()
{
    QDir().mkpath(ProfilesDir());
    QVERIFY(qv::WriteCp1252Lines(ProfilePath(QStringLiteral("Loja")), {QStringLiteral("dtUser=a")}));
    QVERIFY(qv::WriteCp1252Lines(ProfilePath(QStringLiteral("Sede")), {QStringLiteral("dtUser=b")}));
    {
        FrmLogin form(true);
        // Two profile files exist, but without a stored friendly name the list holds only the
        // entry for the current settings.
        QCOMPARE(form.FXServidor->count(), 1);
        QCOMPARE(form.FXServidor->currentText(), kUseCurrent);
    }
    WriteSetting(kMainKey, QStringLiteral("dtFriendlyName"), QStringLiteral("Sede"));
    {
        FrmLogin form(true);
        // The entry for the current settings and the two profiles make three.
        QCOMPARE(form.FXServidor->count(), 3);
        QCOMPARE(form.FXServidor->currentText(), QStringLiteral("Sede"));
    }
    // The comparison is case-sensitive: "sede" does not select the profile "Sede", and the choice
    // falls back to the current settings.
    WriteSetting(kMainKey, QStringLiteral("dtFriendlyName"), QStringLiteral("sede"));
    {
        FrmLogin form(true);
        QCOMPARE(form.FXServidor->currentText(), kUseCurrent);
    }
}

void TstLauncherFiles::storedCredentialsOnlyOnDemoMachines_data()
{
    QTest::addColumn<QVariant>("isDemo");
    QTest::addColumn<bool>("proposed");
    QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
    QTest::newRow("missing") << QVariant() << false;
    QTest::newRow("other") << QVariant(QStringLiteral("sim")) << false;
}

// The login form fills in the stored user and the unscrambled password only when IsDemo is exactly
// "1". Otherwise it proposes the last user who logged on and leaves the password empty.
void TstLauncherFiles::storedCredentialsOnlyOnDemoMachines()
{
    QFETCH(QVariant, isDemo);
    QFETCH(bool, proposed);
    if (isDemo.isValid())
        WriteSetting(kMainKey, QStringLiteral("IsDemo"), isDemo.toString());
    WriteSetting(kMainKey, QStringLiteral("dtUser"), QStringLiteral("app"));
    WriteSetting(kMainKey, QStringLiteral("dtPassword"), Encript(QStringLiteral("segredo")));
    WriteSetting(kMainKey, QStringLiteral("LastLogon"), QStringLiteral("ana"));
    FrmLogin form(true);
    QCOMPARE(form.Text1->text(), proposed ? QStringLiteral("app") : QStringLiteral("ana"));
    QCOMPARE(form.Text2->text(), proposed ? QStringLiteral("segredo") : QString());
}

void TstLauncherFiles::runCommandMarksDemonstration_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("fresh data root") << QString() << QStringLiteral("1");
    QTest::newRow("a real installation") << QStringLiteral("0") << QStringLiteral("0");
    QTest::newRow("already marked") << QStringLiteral("1") << QStringLiteral("1");
}

// Runs the real script in its own process against this test's settings. It may set IsDemo to "1"
// only where no value exists: a stored "0" stays "0", and other settings such as LastLogon
// survive.
void TstLauncherFiles::runCommandMarksDemonstration()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    WriteSetting(kMainKey, QStringLiteral("LastLogon"), QStringLiteral("ana"));
    // An empty "before" means that the setting is not written at all, which is the state of a
    // fresh data root.
    if (!before.isEmpty())
        WriteSetting(kMainKey, QStringLiteral("IsDemo"), before);
    QProcess run;
    run.start(QStringLiteral("bash"), {QStringLiteral(QV_SOURCE_DIR "/scripts/demo-settings.sh")});
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(ReadText(kMainKey, QStringLiteral("IsDemo")), after);
    QCOMPARE(ReadText(kMainKey, QStringLiteral("LastLogon")), QStringLiteral("ana"));
    // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the settings
    // file must give neither of them any access.
    QCOMPARE(QFile::permissions(modRegistry::ShadowFile()) & 0x0077, QFileDevice::Permissions());

    // The demonstration wizard stores its administrator; the login form proposes it on a demonstration.
    WriteSetting(kMainKey, QStringLiteral("dtUser"), QStringLiteral("sa"));
    WriteSetting(kMainKey, QStringLiteral("dtPassword"), Encript(QStringLiteral("demo")));
    FrmLogin form(true);
    // On the row that stays "0" the stored administrator is not proposed, and the last user who
    // logged on appears instead.
    QCOMPARE(form.Text1->text(), after == QLatin1String("1") ? QStringLiteral("sa") : QStringLiteral("ana"));
}

void TstLauncherFiles::typedCredentialsAlwaysQuoted_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << QStringLiteral("sa") << QStringLiteral("segredo")
                           << QStringLiteral("User ID=\"sa\";Password=\"segredo\";");
    // Unquoted, this password would end at the semicolon and the rest would read as a second Data
    // Source entry.
    QTest::newRow("semicolon and equals") << QStringLiteral("a;b") << QStringLiteral("x=1;Data Source=outro")
                                          << QStringLiteral("User ID=\"a;b\";Password=\"x=1;Data Source=outro\";");
    // A double quote inside a value is doubled and the value is then enclosed: p"w becomes "p""w".
    QTest::newRow("double quotes") << QStringLiteral("\"ana\"") << QStringLiteral("p\"w")
                                   << QStringLiteral("User ID=\"\"\"ana\"\"\";Password=\"p\"\"w\";");
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("User ID=\"\";Password=\"\";");
}

// Typed values are checked twice: once as text in the built string, and once by parsing that
// string back, which must return the same user and password.
void TstLauncherFiles::typedCredentialsAlwaysQuoted()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, written);
    Session().securityInfo = QStringLiteral("False");
    Session().database = QStringLiteral("QVSoftware");
    Session().server = QStringLiteral("(local)");
    Session().user = QStringLiteral("app");
    Session().password = QStringLiteral("pw");
    // The typed user and password must take the place of the session's "app" and "pw", while
    // catalog and server still come from the session.
    const QString typed = BuildConnString(user, password, 30);
    QVERIFY2(typed.contains(written), qPrintable(typed));
    QVERIFY(typed.endsWith(QStringLiteral(";Initial Catalog=QVSoftware;Data Source=(local);Connect Timeout=30")));
    const auto values = qv::db::ParseConnectionString(typed);
    QVERIFY(values);
    QCOMPARE(values->user, user);
    QCOMPARE(values->password, password);
    // For the password containing "Data Source=outro" this shows that the typed text did not
    // change the server.
    QCOMPARE(values->dataSource, QStringLiteral("(local)"));
    // The application's own login is quoted only where needed.
    QVERIFY(AppConnString(15).contains(QStringLiteral(";User ID=app;Password=pw;")));
}

void TstLauncherFiles::makeLoginReturnsWithoutEndingTheProcess()
{
    General g;
    QVariant user = QStringLiteral("x"), password = QStringLiteral("y");
    // Cancel in the credential-only form: false, both emptied, the process goes on.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<FrmLogin*>(w); f && f->isVisible())
                QTest::mouseClick(f->Command1, Qt::LeftButton);
        }
    });
    // MakeLogin() blocks until its form is closed, so the click has to be scheduled beforehand;
    // the timer fires while the call is still waiting.
    QVERIFY(!g.MakeLogin(user, password));
    QCOMPARE(user.toString(), QString());
    QCOMPARE(password.toString(), QString());
    // Cancelling in this mode only returns to the caller; the end action is not run.
    QCOMPARE(m_ended, 0);
}

// Walks through the wizard's six pages, checks which buttons are enabled at both ends, picks a
// template folder and finishes. The values must then be in the settings, the session and the
// session file, with the login form showing.
void TstLauncherFiles::settingsWizardWritesWhatWasTyped()
{
    WriteSetting(kMainKey, QStringLiteral("IsDemo"), QStringLiteral("0"));
    General g;
    g.Start();
    auto* w = qobject_cast<FrmStartUP*>(Visible(QStringLiteral("frmStartUP")));
    QVERIFY(w);
    QVERIFY(!w->Command3->isEnabled());
    // Five clicks lead from page 1 to page 6, the last one, where Command2 becomes enabled and
    // Command1 disabled.
    for (int page = 1; page < 6; ++page)
        QTest::mouseClick(w->Command1, Qt::LeftButton);
    QCOMPARE(w->CurrentPage(), 6);
    QVERIFY(w->Command2->isEnabled());
    QVERIFY(!w->Command1->isEnabled());
    QTest::mouseClick(w->Command3, Qt::LeftButton);
    QCOMPARE(w->CurrentPage(), 5);
    QVERIFY(!w->Command2->isEnabled());
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    // The answer has to be in place before Command4 is clicked, because the dialog takes it during
    // that click.
    m_prompter->p.answer(QStringLiteral("/modelos/carta.doc"));
    w->ShowPage(4);
    // Clearing the record makes sure that the title and path checked below come from this click.
    modComDlg::LastFileDialog() = {};
    QTest::mouseClick(w->Command4, Qt::LeftButton);
    // A file is chosen, but the field receives only its folder.
    QCOMPARE(w->FXTemplates->text(), QStringLiteral("/modelos"));
    // Through the common open-file dialog, which keeps its record.
    QCOMPARE(modComDlg::LastFileDialog().title, QStringLiteral("Template de Impressão"));
    QCOMPARE(modComDlg::LastFileDialog().fullPath, QStringLiteral("/modelos/carta.doc"));
    // Command2 is enabled on the last page and was seen disabled on page 5, so the wizard must be
    // back on page 6 before the click.
    w->ShowPage(6);
    QTest::mouseClick(w->Command2, Qt::LeftButton);
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtDataSource")), QStringLiteral("(local)"));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtInitialCatalog")), QStringLiteral("Contabilidade_qv"));
    QCOMPARE(Dencript(ReadText(kMainKey, QStringLiteral("dtPassword"))), Deploy().defaultAdminPassword);
    QCOMPARE(ReadText(kMainKey, QStringLiteral("Templates")), QStringLiteral("/modelos"));
    QCOMPARE(Session().password, Deploy().defaultAdminPassword);
    QVERIFY(Visible(QStringLiteral("frmLogin")));
    QStringList lines;
    QVERIFY(qv::ReadCp1252Lines(SessionFilePath(), &lines));
    QCOMPARE(lines.size(), 13);
    QCOMPARE(m_ended, 0);
}

// Cancelling with nothing typed still stores the default connection, store number, template
// folders and scrambled password. It stores no friendly name and shows no message.
void TstLauncherFiles::accessSettingsCancelRecordsDefaults()
{
    QVERIFY(modRegistry::ShadowDisponivel()); // the login form has written its settings by then
    // Created on the heap because it is shown without blocking; cleanup() deletes any top-level
    // window that remains.
    auto* dlg = new FrmDefinicoes();
    dlg->show();
    QTest::mouseClick(dlg->Command2, Qt::LeftButton);
    const QList<QPair<QString, QString>> recorded = {
        {QStringLiteral("dtDataSource"), QStringLiteral("(local)")},
        {QStringLiteral("dtInitialCatalog"), QStringLiteral("QVSoftware")},
        {QStringLiteral("dtSecurityInfo"), QStringLiteral("False")},
        {QStringLiteral("dtUser"), QStringLiteral("sa")},
        {QStringLiteral("Armazem"), QStringLiteral("1")},
        {QStringLiteral("Templates"), qv::ProgramDir() + QStringLiteral("/Templates")},
        {QStringLiteral("UserTemplates"), qv::ProgramDir() + QStringLiteral("/Templates/UserTemplates")},
    };
    for (const auto& r : recorded)
        QCOMPARE(ReadText(kMainKey, r.first), r.second);
    QCOMPARE(Dencript(ReadText(kMainKey, QStringLiteral("dtPassword"))), Deploy().defaultAdminPassword);
    QVERIFY(!HasSetting(kMainKey, QStringLiteral("dtFriendlyName")));
    QVERIFY(m_prompter->p.shown.isEmpty());
}

void TstLauncherFiles::accessSettingsFolderButtons_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("button");
    QTest::newRow("templates") << QStringLiteral("FXTemplates") << QStringLiteral("Command4");
    QTest::newRow("user templates") << QStringLiteral("FXUserTemplates") << QStringLiteral("Command5");
    QTest::newRow("archive") << QStringLiteral("FXArquivoDocumental") << QStringLiteral("Command6");
}

// Each button opens the folder typed in its own field. Text that names no existing folder gives a
// message instead, and nothing is opened.
void TstLauncherFiles::accessSettingsFolderButtons()
{
    QFETCH(QString, field);
    QFETCH(QString, button);
    FrmDefinicoes dlg;
    // Field and button are found by object name, which lets one test body serve all three pairs; a
    // name that does not match gives null and fails the check below.
    auto* edit = dlg.findChild<QLineEdit*>(field);
    auto* click = dlg.findChild<QPushButton*>(button);
    QVERIFY(edit && click);
    const QString folder = m_dirs->dataRoot() + QStringLiteral("/pasta");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/ficheiro.txt");
    QVERIFY(qv::WriteCp1252Lines(file, {QStringLiteral("x")}));
    // A missing path, an existing file, text shaped like a command option and an empty field must
    // all be refused alike, since none of them is a folder.
    for (const QString& text : {QStringLiteral("/nao/existe"), file, QStringLiteral("--help"), QString()}) {
        m_prompter->p.clear();
        edit->setText(text);
        click->click();
        // Exactly one record shows that the message was not followed by an attempt to open the
        // text.
        QCOMPARE(m_prompter->p.shown.size(), 1);
        QCOMPARE(m_prompter->p.shown.first().kind, QStringLiteral("MsgBox"));
        QCOMPARE(m_prompter->p.shown.first().text, QStringLiteral("A pasta '") + text + QStringLiteral("' não existe."));
    }
    m_prompter->p.clear();
    edit->setText(folder);
    click->click();
    QCOMPARE(m_prompter->p.shown.size(), 1);
    // With a real folder the single record is of the kind "Open" and carries the path unchanged,
    // so no message came with it.
    QCOMPARE(m_prompter->p.shown.first().kind, QStringLiteral("Open"));
    QCOMPARE(m_prompter->p.shown.first().text, folder);
}

QTEST_MAIN(TstLauncherFiles)
#include "tst_launcherfiles.moc"
