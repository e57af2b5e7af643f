// The login's refusals and profiles, credential-only mode, the version check, the access settings
// dialog and a failed demonstration build (SQLite).
#include "faultlog.h"
#include "frmdefinicoes.h"
#include "frminstalldemo.h"
#include "frmlogin.h"
#include "general.h"
#include "launchersettings.h"
#include "loginflow.h"
#include "logins.h"
#include "modgeneral.h"
#include "modprofiles.h"
#include "modregistry.h"
#include "outsideviews.h"
#include "components.h"
#include "schema.h"
#include "shell.h"
#include "testsupport.h"
#include "textfile.h"
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace launcher;

namespace {

int g_shows = 0;
QString g_showUser;

// Takes the place of the real desktop, so a login that passes can be seen as a call to Show
// without starting the desktop. Q_OBJECT and Q_INVOKABLE put Show in the meta-object, which is
// what lets a caller find it by name; its name and parameter list therefore have to match what the
// launcher passes.
class DesktopStandIn : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Show(QString& ConnString, QString& Dbase, QString& CUser, QString& CPassword, QObject* Caller,
                          QString& strREGKEY)
    {
        Q_UNUSED(ConnString);
        Q_UNUSED(Dbase);
        Q_UNUSED(CPassword);
        Q_UNUSED(Caller);
        Q_UNUSED(strREGKEY);
        ++g_shows;
        g_showUser = CUser;
    }
};

// Default catalog of both BuildDatabase and StoreSettings, so the database built and the settings
// agree unless a test passes another name on purpose.
const QString kCatalog = QStringLiteral("Teste_Login");
const QString kPassword = QStringLiteral("segredo");

// An embedded database with the schema whose first login is sa/segredo, and the settings pointing at it.
bool BuildDatabase(const QString& catalog = kCatalog)
{
    qv::db::ConnectionValues v;
    v.dataSource = QStringLiteral("(local)");
    v.initialCatalog = catalog;
    v.user = QStringLiteral("sa");
    v.password = kPassword;
    // The same values are passed as the database to create and as the administrator's connection:
    // the embedded database needs no separate maintenance catalog, unlike a server.
    const qv::db::SchemaResult r = qv::db::SchemaRunner::CreateDatabase(v, v);
    if (r.failed())
        qWarning("%s", qPrintable(r.message));
    // The cause of a failure goes to the test output above, since the QVERIFY in init only sees
    // false.
    return r.done();
}

// Writes the stored access settings, which are separate from the name and password a person types
// in the form. The password is stored scrambled with Encript, the form in which the launcher's own
// readers expect it. Tests pass a wrong password or another catalog here to make the settings, not
// the person, be at fault.
void StoreSettings(const QString& user, const QString& password, const QString& catalog = kCatalog)
{
    WriteSetting(kMainKey, QStringLiteral("dtDataSource"), QStringLiteral("(local)"));
    WriteSetting(kMainKey, QStringLiteral("dtInitialCatalog"), catalog);
    WriteSetting(kMainKey, QStringLiteral("dtSecurityInfo"), QStringLiteral("False"));
    WriteSetting(kMainKey, QStringLiteral("dtUser"), user);
    WriteSetting(kMainKey, QStringLiteral("dtPassword"), Encript(password));
}

// Finds a top-level window by object name and skips hidden ones, so a form that exists but was not
// shown does not count. Returns null when there is none.
QWidget* Visible(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each data row, so every case
// gets its own directories, prompter and newly built database. What is global to the process, such
// as the session, the counters and the shared connection, has to be reset by hand in those two.
class TstLauncherLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        qv::Components::RegisterClass(QStringLiteral("QvWorkbench.General"), [] { return new DesktopStandIn(); });
        // Ending the launcher is only counted here. The tests run in the same process, so a real
        // exit would stop the rest of them.
        SetEndLauncherAction([this] { ++m_ended; });
    }
    void init()
    {
        // The sandbox comes before anything that reads or writes settings and files, BuildDatabase
        // included.
        m_dirs = std::make_unique<qv::test::SandboxDirs>();
        m_prompter = std::make_unique<qv::test::ScopedPrompter>();
        m_ended = 0;
        g_shows = 0;
        // Session and version check outlive a test. Without this reset a test could pass on the
        // server or database name left by the one before, or find the version check already
        // answered.
        Session() = {};
        VersionCheck().answered = false;
        QVERIFY(BuildDatabase());
    }
    void cleanup()
    {
        // The shared connection is closed and the windows are deleted while prompter and sandbox
        // still exist; the sandbox goes last because the others may still use its files.
        DataSqlServer().Close();
        for (QWidget* w : QApplication::topLevelWidgets())
            delete w;
        m_prompter.reset();
        m_dirs.reset();
    }

    void loginFlow_data();
    void loginFlow();
    void applicationLoginRefused();
    void localDatabaseFaultSaidAtOnce_data();
    void localDatabaseFaultSaidAtOnce();
    void lookupFailureRefuses();
    void profileChosenAtLogin();
    void dialerNotInstalled();
    void credentialOnlyMode();
    void versionCheckReportsDatabaseVersion();
    void notifyIgnoresOtherCodes();
    void accessSettingsWrittenAsTyped_data();
    void accessSettingsWrittenAsTyped();
    void accessSettingsSaveProfile();
    void failedDemoBuildLeavesNothingBehind();
    void waitRoutine();

private:
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    // Number of times the end action ran in the current test; init sets it back to 0.
    int m_ended = 0;
};

// An empty refusal stands for a login that passes. clearPassword is what the form is told to do
// with the typed password after a refusal.
void TstLauncherLogin::loginFlow_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("clearPassword");
    QTest::newRow("registered user") << "sa" << kPassword << QString() << false;
    QTest::newRow("wrong password") << "sa" << "errada"
                                    << "O nome do utilizador ou a palavra passe são inválidos, tem de indicar um "
                                       "utilizador registado."
                                    << true;
    // loginFlow creates the database login eva with this very password, so the credentials are
    // right; what is missing is her row in tbUsers, hence a different message from the wrong
    // password's.
    QTest::newRow("login not in tbUsers") << "eva" << "da-eva" << "O nome do utilizador não está registado no sistema."
                                          << true;
}

// The login's steps without the form: each refusal, and what a login that passes writes.
void TstLauncherLogin::loginFlow()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, refusal);
    QFETCH(bool, clearPassword);
    {
        // The block ends this connection's life before the flow under test opens its own.
        qv::db::Connection c;
        qv::db::ConnectionValues v;
        v.dataSource = QStringLiteral("(local)");
        v.initialCatalog = kCatalog;
        v.user = QStringLiteral("sa");
        v.password = kPassword;
        QVERIFY(c.Open(v));
        QVERIFY(qv::db::Logins::Create(c, QStringLiteral("eva"), QStringLiteral("da-eva")));
    }
    StoreSettings(QStringLiteral("sa"), kPassword);
    LoginFlow flow(user, password, kUseCurrent);
    // init emptied the session, so the database name compared next can only come from the stored
    // settings that LoadSession reads. It has to run before the credentials are tried.
    flow.LoadSession();
    QCOMPARE(Session().database, kCatalog);
    LoginRefusal no = flow.ProveCredentials();
    // The session is opened only for proven credentials, so the variable ends up holding the first
    // refusal met, or none if both steps pass.
    if (!no.refused())
        no = flow.OpenSession();
    QCOMPARE(no.message, refusal);
    QCOMPARE(no.clearPassword, clearPassword);
    if (no.refused()) {
        // Record is what writes LastLogon; a refused login never reaches it, and the setting must
        // still be empty.
        QVERIFY(ReadText(kMainKey, QStringLiteral("LastLogon")).isEmpty());
        return;
    }
    QCOMPARE(DataSqlServer().State(), 1);
    QString error;
    // Besides LastLogon, Record writes the shared keys through which the other programs find the
    // database: a pointer to the main section under FND and the catalog itself under FND\ENT01.
    QVERIFY(flow.Record(&error));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("LastLogon")), user);
    QCOMPARE(ReadText(kSharedKey + QStringLiteral("\\FND"), QStringLiteral("DataServer")), QStringLiteral("Contabilidade"));
    QCOMPARE(ReadSetting(kSharedKey + QStringLiteral("\\FND\\ENT01"), QStringLiteral("dtInitialCatalog")).toString(), kCatalog);
    // A missing templates setting stays missing; an empty one becomes the program's templates.
    QVERIFY(!HasSetting(kMainKey, QStringLiteral("Templates")));
    WriteSetting(kMainKey, QStringLiteral("Templates"), QString());
    QVERIFY(flow.Record(&error));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("Templates")), qv::ProgramDir() + QStringLiteral("/Templates"));
    QVERIFY(m_prompter->p.messages().isEmpty());
}

void TstLauncherLogin::localDatabaseFaultSaidAtOnce_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("A base de dados \"Local\" não existe ou não pode ser aberta.");
    // 4096 bytes of x lack the header an SQLite file starts with, so the file exists and opens but
    // cannot be read as a database.
    QTest::newRow("damaged") << QByteArray(4096, 'x')
                             << QStringLiteral("A base de dados \"Local\" não pode ser lida: o ficheiro está danificado ou "
                                               "não é uma base de dados.");
}

// A local database file that is missing or damaged is said at once (no wait for a starting server),
// and its cause reaches the fault log.
void TstLauncherLogin::localDatabaseFaultSaidAtOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // init builds only the default catalog, so no file exists for Local unless the row supplies
    // content.
    StoreSettings(QStringLiteral("sa"), kPassword, QStringLiteral("Local"));
    qv::db::ConnectionValues v;
    v.dataSource = QStringLiteral("(local)");
    v.initialCatalog = QStringLiteral("Local");
    if (!content.isEmpty()) {
        QDir().mkpath(QFileInfo(v.sqliteFile()).path());
        // The file object closes at the end of this block, which puts the bytes on disk before the
        // flow tries to open the database.
        QFile f(v.sqliteFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Removes earlier entries, so whatever is found in the log below was written by this attempt.
    QFile::remove(qv::FaultLogPath());
    LoginFlow flow(QStringLiteral("sa"), kPassword, kUseCurrent);
    flow.LoadSession();
    QElapsedTimer clock;
    clock.start();
    const LoginRefusal no = flow.ProveCredentials();
    // The limit, in milliseconds, is what shows that the wait for a starting server was skipped.
    QVERIFY(clock.elapsed() < 4000);
    QCOMPARE(no.message, message);
    QFile log(qv::FaultLogPath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    QVERIFY(logged.contains(QStringLiteral("ProveCredentials")));
    QVERIFY(logged.contains(message));
}

// Here the typed login is right and the stored one has the wrong password. The message therefore
// blames the settings, and the typed password stays in its field, unlike the wrong-password row of
// loginFlow, where it is to be cleared.
void TstLauncherLogin::applicationLoginRefused()
{
    StoreSettings(QStringLiteral("sa"), QStringLiteral("errada"));
    QDir().mkpath(LauncherDataDir());
    // The session file is read by position: server on the first line, database on the second. With
    // it and the settings in place Start brings up the login form; with neither, as in
    // failedDemoBuildLeavesNothingBehind, it opens the demonstration wizard.
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QStringLiteral("(local)"), kCatalog}));
    General().Start();
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login);
    login->Text1->setText(QStringLiteral("sa"));
    login->Text2->setText(kPassword);
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QCOMPARE(m_prompter->p.messages(), QStringList{QStringLiteral("Erro nas definições de acesso à base de dados.")});
    QCOMPARE(login->Text2->text(), kPassword);
    QCOMPARE(g_shows, 0);
    QVERIFY(ReadText(kMainKey, QStringLiteral("LastLogon")).isEmpty());
    QVERIFY(login->isVisible());
}

// With tbUsers gone the credentials still hold but the user cannot be looked up. That must read as
// a database error, not as an unregistered user, and must still refuse the login.
void TstLauncherLogin::lookupFailureRefuses()
{
    {
        qv::db::Connection c;
        qv::db::ConnectionValues v;
        v.dataSource = QStringLiteral("(local)");
        v.initialCatalog = kCatalog;
        v.user = QStringLiteral("sa");
        v.password = kPassword;
        QVERIFY(c.Open(v));
        // A DROP changes no rows, so success is any count that is not negative.
        QVERIFY(c.Execute(QStringLiteral("DROP TABLE tbUsers")) >= 0);
    }
    StoreSettings(QStringLiteral("sa"), kPassword);
    QDir().mkpath(LauncherDataDir());
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QStringLiteral("(local)"), kCatalog}));
    General().Start();
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login);
    login->Text1->setText(QStringLiteral("sa"));
    login->Text2->setText(kPassword);
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QCOMPARE(m_prompter->p.messages(), QStringList{QStringLiteral("Erro de acesso à base de dados.")});
    QCOMPARE(g_shows, 0);
    QVERIFY(ReadText(kMainKey, QStringLiteral("LastLogon")).isEmpty());
    QVERIFY(login->isVisible());
}

void TstLauncherLogin::profileChosenAtLogin()
{
    // The settings point elsewhere; the profile names the real database.
    StoreSettings(QStringLiteral("sa"), kPassword, QStringLiteral("Outra"));
    QDir().mkpath(LauncherDataDir());
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QStringLiteral("(local)"), QStringLiteral("Outra")}));
    QDir().mkpath(ProfilesDir());
    // A profile is a text file of key=value lines named after the profile. Its dtFriendlyName
    // differs from the file name on purpose, so the check on that setting below can tell the two
    // apart.
    QVERIFY(qv::WriteCp1252Lines(ProfilePath(QStringLiteral("Sede")),
                                 {QStringLiteral("dtDataSource=(local)"), QStringLiteral("dtInitialCatalog=") + kCatalog,
                                  QStringLiteral("dtUser=sa"), QStringLiteral("dtPassword=") + Encript(kPassword),
                                  QStringLiteral("dtFriendlyName=Outro nome"), QStringLiteral("Armazem=7")}));
    WriteSetting(kMainKey, QStringLiteral("dtFriendlyName"), QStringLiteral("Loja"));
    General().Start();
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login);
    login->FXServidor->setCurrentIndex(login->FXServidor->findText(QStringLiteral("Sede")));
    login->Text1->setText(QStringLiteral("sa"));
    login->Text2->setText(kPassword);
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QVERIFY2(m_prompter->p.messages().isEmpty(), qPrintable(m_prompter->p.messages().join(QLatin1Char('/'))));
    QCOMPARE(g_shows, 1);
    // The login copies the chosen profile into the main section, Armazem included, replacing the
    // catalog Outra stored above.
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtInitialCatalog")), kCatalog);
    QCOMPARE(ReadText(kMainKey, QStringLiteral("Armazem")), QStringLiteral("7"));
    // The profile's own name wins over both the earlier setting, Loja, and the value inside the
    // file, Outro nome.
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtFriendlyName")), QStringLiteral("Sede"));
    QStringList lines;
    QVERIFY(qv::ReadCp1252Lines(SessionFilePath(), &lines));
    // Index 1 is the database line: the session file is rewritten too, so the next start finds the
    // profile's database instead of Outra.
    QCOMPARE(lines.value(1), kCatalog);
    // Neither the session file nor the profile holds templates: the setting stays missing.
    QVERIFY(!HasSetting(kMainKey, QStringLiteral("Templates")));
}

// The telephony client the main section's switch asks for is not part of this installation: the login says so
// once and goes on to the desktop.
void TstLauncherLogin::dialerNotInstalled()
{
    StoreSettings(QStringLiteral("sa"), kPassword);
    // The switch is a number in the MEN subsection, not a text value of the main section.
    QVERIFY(modRegistry::DefinirValorDWORD(kMainKey + QStringLiteral("\\MEN"), QStringLiteral("LoadQvDialer"), 1));
    QDir().mkpath(LauncherDataDir());
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QStringLiteral("(local)"), kCatalog}));
    General().Start();
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login);
    login->Text1->setText(QStringLiteral("sa"));
    login->Text2->setText(kPassword);
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QCOMPARE(m_prompter->p.notices(), QStringList{QStringLiteral("QvDialClient.General: este componente não faz parte desta instalação.")});
    // notices holds one kind of prompt, shown holds them all: together they prove that nothing
    // else was said.
    QCOMPARE(m_prompter->p.shown.size(), 1);
    QCOMPARE(g_shows, 1);
}

// In this mode the form only collects and checks a name and password for a caller. MakeLogin hands
// them back, the desktop is not opened, LastLogon is not written and the launcher does not end.
void TstLauncherLogin::credentialOnlyMode()
{
    StoreSettings(QStringLiteral("sa"), kPassword);
    // Start is not called here, so the session it would have prepared is filled by hand.
    Session().server = QStringLiteral("(local)");
    Session().database = kCatalog;
    Session().securityInfo = QStringLiteral("False");
    {
        // The load arms the version check and the automatic login in this mode too.
        FrmLogin form(true);
        // Timers fire only from an event loop and none runs between the constructor and these
        // checks, so both are still seen as armed.
        QVERIFY(form.Timer2->isActive());
        QCOMPARE(form.Timer2->interval(), 10);
        QVERIFY(form.Timer4->isActive());
        QCOMPARE(form.Timer4->interval(), 1);
    }
    General g;
    // Scheduled before MakeLogin because that call returns only once the login is over; the click
    // has to come from the event loop running inside it. NotLoading is tested so the fields are
    // filled only after the form's load, which could otherwise overwrite them.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<FrmLogin*>(w); f && f->isVisible() && f->NotLoading) {
                f->Text1->setText(QStringLiteral("sa"));
                f->Text2->setText(kPassword);
                QTest::mouseClick(f->Command9, Qt::LeftButton);
            }
        }
    });
    QVariant user, password;
    QVERIFY(g.MakeLogin(user, password));
    QCOMPARE(user.toString(), QStringLiteral("sa"));
    // The caller receives the password scrambled, never as typed, and has to apply Dencript to use
    // it.
    QVERIFY(password.toString() != kPassword);
    QCOMPARE(Dencript(password.toString()), kPassword);
    QCOMPARE(g_shows, 0);
    QCOMPARE(m_ended, 0);
    QVERIFY(ReadText(kMainKey, QStringLiteral("LastLogon")).isEmpty());
}

void TstLauncherLogin::versionCheckReportsDatabaseVersion()
{
    {
        qv::db::Connection c;
        qv::db::ConnectionValues v;
        v.dataSource = QStringLiteral("(local)");
        v.initialCatalog = kCatalog;
        v.user = QStringLiteral("sa");
        v.password = kPassword;
        QVERIFY(c.Open(v));
        // A fresh schema has version 1. With 12 in the table, the number the checker reports below
        // can only have been read from this database.
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbVersao SET versao = 12")) >= 0);
    }
    StoreSettings(QStringLiteral("sa"), kPassword);
    QDir().mkpath(LauncherDataDir());
    // The longer form of the session file: server, database, security info, user and scrambled
    // password, in that order.
    QVERIFY(qv::WriteCp1252Lines(SessionFilePath(), {QStringLiteral("(local)"), kCatalog, QStringLiteral("False"),
                                                     QStringLiteral("sa"), Encript(kPassword)}));
    General().Start();
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login);
    // The check is driven by the form's timers, so the label changes only while events run;
    // QTRY_COMPARE keeps them running until it matches or times out.
    QTRY_COMPARE(login->Label5->text(), QStringLiteral("Não existem novas versões deste software."));
    QCOMPARE(qv::outside::UpgradeChecker::LastCheckedVersion(), 12);
    // Once the answer is in, both timers must be stopped, or the check would start again.
    QVERIFY(!login->Timer2->isActive());
    QVERIFY(!login->Timer3->isActive());
    // A later answer is ignored: no popup.
    General().NovaVersao_Alert();
    QVERIFY(m_prompter->p.messages().isEmpty());
    QCOMPARE(login->Label5->text(), QStringLiteral("Não existem novas versões deste software."));
}

// The code is compared with case: qvinsureupgrade is ignored, while QvInsureUpgrade brings exactly
// one prompt, titled Upgrades, and leaves the launcher running.
void TstLauncherLogin::notifyIgnoresOtherCodes()
{
    Session().server = QStringLiteral("(local)");
    Session().database = QStringLiteral("nao_existe");
    General g;
    qint16 r = 0;
    QString code = QStringLiteral("qvinsureupgrade");
    g.RetornoQVNotify(r, code);
    QVERIFY(m_prompter->p.messages().isEmpty());
    code = QStringLiteral("QvInsureUpgrade");
    g.RetornoQVNotify(r, code);
    QCOMPARE(m_prompter->p.shown.size(), 1);
    QCOMPARE(m_prompter->p.shown.first().title, QStringLiteral("Upgrades"));
    QCOMPARE(m_ended, 0);
}

void TstLauncherLogin::accessSettingsWrittenAsTyped_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("typedPassword");
    QTest::newRow("login the server refuses") << "(local)" << "x";
    // An empty typedPassword means the password field is left untouched, so the stored password
    // must survive the save.
    QTest::newRow("server that does not answer") << "servidor-inexistente" << "";
}

// OK proves nothing: a login the server would refuse, or a server that cannot be reached, is saved as typed
// (the login is checked when it is used).
void TstLauncherLogin::accessSettingsWrittenAsTyped()
{
    QFETCH(QString, server);
    QFETCH(QString, typedPassword);
    StoreSettings(QStringLiteral("sa"), kPassword);
    FrmDefinicoes dlg;
    // The field shows a fixed run of asterisks instead of the stored password. As long as that
    // text is unchanged, PasswordValue returns the stored one.
    QCOMPARE(dlg.FXPassword->text(), QStringLiteral("**************"));
    QCOMPARE(dlg.PasswordValue(), kPassword);
    // Any change to the mask makes the whole text the new password: with x typed after it, the
    // asterisks and the x are saved together, not the old password plus x.
    const QString password = typedPassword.isEmpty() ? kPassword : QStringLiteral("**************") + typedPassword;
    if (!typedPassword.isEmpty()) {
        dlg.FXPassword->setText(password);
        QCOMPARE(dlg.PasswordValue(), password);
    }
    dlg.FXDataSource->setText(server);
    dlg.FXFriendlyName->setText(QStringLiteral("Novo"));
    dlg.FXArmazem->setText(QStringLiteral("9"));
    dlg.Command1_Click();
    QVERIFY2(m_prompter->p.shown.isEmpty(), qPrintable(m_prompter->p.messages().join(QLatin1Char('/'))));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("dtDataSource")), server);
    QCOMPARE(Dencript(ReadText(kMainKey, QStringLiteral("dtPassword"))), password);
    QCOMPARE(ReadText(kMainKey, QStringLiteral("Armazem")), QStringLiteral("9"));
    // Saving updates the live session as well as the settings, so a login made right after uses
    // the new values without a restart.
    QCOMPARE(Session().server, server);
    QCOMPARE(Session().password, password);
    // The friendly name doubles as the profile's name, so saving as Novo also creates that
    // profile's file.
    QVERIFY(QFile::exists(ProfilePath(QStringLiteral("Novo"))));
    QVERIFY(QFile::exists(SessionFilePath()));
}

void TstLauncherLogin::accessSettingsSaveProfile()
{
    StoreSettings(QStringLiteral("sa"), kPassword);
    FrmLogin* login = FrmLogin::Load();
    // Made on the heap, like the login form; as top-level windows both are deleted by cleanup.
    auto* dlg = new FrmDefinicoes();
    // Through this pointer the dialog reaches the login form, whose server list must end up on the
    // profile just saved.
    dlg->MainForm = login;
    dlg->FXFriendlyName->setText(QStringLiteral("Escritorio"));
    dlg->FXArmazem->setText(QStringLiteral("9"));
    dlg->FXTalaoActivado->setChecked(true);
    dlg->Command1_Click();
    QVERIFY2(m_prompter->p.messages().isEmpty(), qPrintable(m_prompter->p.messages().join(QLatin1Char('/'))));
    QCOMPARE(ReadText(kMainKey, QStringLiteral("Armazem")), QStringLiteral("9"));
    QCOMPARE(ReadText(kTalaoKey, QStringLiteral("Activado")), QStringLiteral("1"));
    QStringList lines;
    QVERIFY(qv::ReadCp1252Lines(ProfilePath(QStringLiteral("Escritorio")), &lines));
    QCOMPARE(lines.size(), 20);
    // The fifth line is dtPassword=..., and mid(11) drops the ten letters of the key and the
    // equals sign, leaving the scrambled value.
    QCOMPARE(Dencript(lines.at(4).mid(11)), kPassword);
    QVERIFY(qv::ReadCp1252Lines(SessionFilePath(), &lines));
    // The same list is read into again: 13 rather than 33 lines shows that the reader replaces its
    // content. The session file is shorter than the profile because it holds fewer values.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(login->FXServidor->currentText(), QStringLiteral("Escritorio"));
}

void TstLauncherLogin::failedDemoBuildLeavesNothingBehind()
{
    // Scripts whose views do not build.
    QTemporaryDir broken;
    const QString good = qv::db::SchemaRunner::ScriptsDir();
    // All scripts are copied, since the runner takes every one of them from a single directory;
    // only the views script is then spoiled.
    for (const QString& name : qv::db::SchemaRunner::ScriptNames())
        QVERIFY(QFile::copy(good + QLatin1Char('/') + name, broken.path() + QLatin1Char('/') + name));
    {
        QFile f(broken.path() + QStringLiteral("/02_views.sql"));
        QVERIFY(f.open(QIODevice::Append));
        // The double comma is a syntax error, and it stands at the end of the script. The batches
        // before it succeed, so the build fails with a partly filled database that has to be
        // cleaned up. GO closes the batch.
        f.write("\nCREATE TABLE vwQuebrada (id INTEGER,, x)\nGO\n");
    }
    // From here the runner takes its scripts from the spoiled copy. The variable belongs to the
    // whole process, so it is removed right after the failed click; otherwise the second attempt
    // and later tests would use the copy too.
    qputenv("QV_SCRIPTS_DIR", broken.path().toLocal8Bit());
    General().Start();
    auto* wizard = qobject_cast<FrmInstallDemo*>(Visible(QStringLiteral("frmInstallDemo")));
    QVERIFY(wizard);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    qunsetenv("QV_SCRIPTS_DIR");
    QCOMPARE(m_prompter->p.messages().size(), 1);
    QVERIFY2(m_prompter->p.messages().first().startsWith(
        QStringLiteral("Ocorreu um erro durante o processo de instalação da base de dados de demonstração.\n\n")), qPrintable(m_prompter->p.messages().first()));
    // The message must carry the cause, here the name of the object that failed, after the general
    // sentence.
    QVERIFY(m_prompter->p.messages().first().contains(QStringLiteral("vwQuebrada")));
    // The wizard stays on its first page with the button enabled, so the person can try again
    // without restarting.
    QCOMPARE(wizard->CurrentPage(), 1);
    QVERIFY(wizard->Command1->isEnabled());
    qv::db::ConnectionValues demo;
    demo.dataSource = QStringLiteral("(local)");
    demo.initialCatalog = FrmInstallDemo::DemoCatalog();
    // These values serve only to work out the file's path. A file left there could later pass for
    // a finished demonstration.
    QVERIFY(!QFile::exists(demo.sqliteFile()));

    // The next attempt builds it.
    m_prompter->p.clear();
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QCOMPARE(m_prompter->p.messages(), QStringList{QStringLiteral("Base de dados criada com sucesso!")});
    QCOMPARE(wizard->CurrentPage(), 4);
}

void TstLauncherLogin::waitRoutine()
{
    QElapsedTimer t;
    t.start();
    LauncherWait(0);
    QVERIFY(t.elapsed() < 50);
    bool ticked = false;
    // This timer can fire only if LauncherWait lets events run, which is how the test sees that
    // windows stay alive meanwhile.
    QTimer::singleShot(10, [&] { ticked = true; });
    const qint64 startSecond = QDateTime::currentSecsSinceEpoch();
    LauncherWait(1);
    QVERIFY(ticked); // window messages ran during the wait
    // Whole clock seconds are compared, not elapsed time: for a wait begun at 100.3, any return
    // from 101.0 up to just before 102.0 passes.
    QCOMPARE(QDateTime::currentSecsSinceEpoch(), startSecond + 1);
}

// Supplies main with a QApplication, which the forms need. The moc include after it is required
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TstLauncherLogin)
#include "tst_launcherlogin.moc"
