// The launcher's start-up module.
#include "modgeneral.h"
#include "settingskey.h"
#include "frminstalldemo.h"
#include "frmlogin.h"
#include "frmstartup.h"
#include "launchersettings.h"
#include "dataenv.h"
#include "modfiles.h"
#include "modtestconnection.h"
#include "faultlog.h"
#include "launcherstore.h"
#include "prompter.h"
#include "shell.h"
#include "safefile.h"
#include "textfile.h"
#include "qvvariant.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <optional>

namespace launcher {

namespace {

// Empty until the first Deploy() call and kept from then on, so a later change to the deployment
// values is not seen by this process.
std::optional<Deployment> g_deploy;
std::function<void()> g_endAction;
bool g_sessionCreatedEmpty = false;

struct SessionLine {
    const char* key; // nullptr: the reserved line
    const char* name;
    bool rewrite;
};

enum class KeyId { Main, Upgrade, None };

// Returns references to long-lived strings, so callers may hold the result. None gives an empty
// key and must be handled before any read or write of the store.
const QString& KeyOf(KeyId k)
{
    static const QString none;
    switch (k) {
    case KeyId::Main: return kMainKey;
    case KeyId::Upgrade: return kUpgradeKey;
    default: return none;
    }
}

// The position in kSessionLines is the line number in Session.db, so entries must not be moved or
// removed. With rewrite set, the text passes through RewriteDownloadEndpoint both when the file is
// read and when it is written.
struct Line {
    KeyId key;
    const char* name;
    bool rewrite;
};

// The thirteen lines of Session.db, in file order.
const Line kSessionLines[13] = {
    {KeyId::Main, "dtDataSource", false},     {KeyId::Main, "dtInitialCatalog", false},
    {KeyId::Main, "dtSecurityInfo", false},   {KeyId::Main, "dtUser", false},
    {KeyId::Main, "dtPassword", false},       {KeyId::None, "", false},
    {KeyId::Main, "Templates", false},        {KeyId::Upgrade, "Location", true},
    {KeyId::Upgrade, "LocationDefs", true},   {KeyId::Upgrade, "Username", false},
    {KeyId::Upgrade, "Password", false},      {KeyId::Main, "UserTemplates", false},
    {KeyId::Main, "ArquivoDocumental", false},
};

// True when the file opens for reading and its first line is not empty.
bool FileExist(const QString& path)
{
    // Only the first line counts: a file that begins with "\r\n" is reduced to nothing here and is
    // treated as absent, whatever follows.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray first = f.readLine();
    while (first.endsWith('\n') || first.endsWith('\r'))
        first.chop(1);
    return !first.isEmpty();
}

// Makes the launcher data folder usable; false after the message when it cannot be.
bool EnsureDataFolder()
{
    if (FileExist(SessionFilePath()) || modFileExist::CanWriteFolder(LauncherDataDir()))
        return true;
    // The result is not looked at, because the write test that follows decides whether the folder
    // can be used.
    qv::MakeFolder(LauncherDataDir(), qv::PrivateDirMode);
    if (modFileExist::CanWriteFolder(LauncherDataDir()))
        return true;
    qv::MsgBox(QStringLiteral("ERRO: não é possivel aceder à pasta 'ProgramData', verifique a segurança no windows."),
               qv::Mb::Information, kAppTitle);
    return false;
}

} // namespace

SessionValues& Session()
{
    static SessionValues s;
    return s;
}

VersionCheckState& VersionCheck()
{
    static VersionCheckState s;
    return s;
}

// The sixth line of the file has no setting behind it. Keeping its text here lets
// SetTrueLoginValues write back what GetTrueLoginValues read.
QString& ReservedLine()
{
    static QString s;
    return s;
}

const Deployment& Deploy()
{
    if (!g_deploy) {
        Deployment d;
        d.defaultAdminPassword = qv::DeploymentValue(QStringLiteral("DefaultAdminPassword"));
        d.demoPassword = qv::DeploymentValue(QStringLiteral("DemoPassword"));
        d.demoUpgradesPassword = qv::DeploymentValue(QStringLiteral("DemoUpgradesPassword"));
        d.dataReaderPassword = qv::DeploymentValue(QStringLiteral("DataReaderPassword"));
        d.definirCamposPassword = qv::DeploymentValue(QStringLiteral("DefinirCamposPassword"));
        d.formerDownloadLocation = qv::DeploymentValue(QStringLiteral("FormerDownloadLocation"));
        d.currentDownloadHost = qv::DeploymentValue(QStringLiteral("CurrentDownloadHost"));
        d.supportLine = qv::DeploymentValue(QStringLiteral("SupportLine"));
        g_deploy = d;
    }
    return *g_deploy;
}

QString RewriteDownloadEndpoint(const QString& location)
{
    const Deployment& d = Deploy();
    // Without this test an empty search text would match at each position, and replace would
    // insert the new host between all the characters.
    if (d.formerDownloadLocation.isEmpty())
        return location;
    QString out = location;
    out.replace(d.formerDownloadLocation, d.currentDownloadHost, Qt::CaseSensitive);
    return out;
}

QString LauncherDataDir()
{
    return qv::CommonAppDataDir() + QStringLiteral("/Zelt Software/Main");
}

QString SessionFilePath()
{
    return LauncherDataDir() + QStringLiteral("/Session.db");
}

QString PresetFilePath()
{
    return qv::ProgramDir() + QStringLiteral("/Start.dat");
}

QString ProfilesDir()
{
    return LauncherDataDir() + QStringLiteral("/ROM");
}

// Only the login comes from the arguments; the rest is read from Session() at the time of the
// call, so the session values must be loaded first.
QString BuildConnString(const QString& user, const QString& password, int timeout)
{
    const SessionValues& s = Session();
    return modTestConnection::BuildConnectionString(s.securityInfo, user, password, s.database, s.server, timeout, true);
}

QString AppConnString(int timeout)
{
    const SessionValues& s = Session();
    return modTestConnection::BuildConnectionString(s.securityInfo, s.user, s.password, s.database, s.server, timeout);
}

bool SessionCreatedEmpty()
{
    return g_sessionCreatedEmpty;
}

// Copies Session.db line by line into the settings store. With no usable session file it first
// tries the preset beside the program, and with no preset it creates an empty file and raises the
// flag that MainStart reads through SessionCreatedEmpty.
bool GetTrueLoginValues()
{
    g_sessionCreatedEmpty = false;
    const QString file = SessionFilePath();
    if (!FileExist(file)) {
        if (!EnsureDataFolder())
            return false;
        if (!FileExist(PresetFilePath())) {
            qv::WriteFileSafely(file, QByteArray());
            // The preset is taken only when the program folder is writable, since it is removed
            // after use, and it is removed only once the copy has succeeded. If the folder is
            // read-only, no session file appears and the existence check below returns false.
            g_sessionCreatedEmpty = true;
        } else if (modFileExist::CanWriteFolder(qv::ProgramDir())) {
            if (qv::CopyFileSafely(PresetFilePath(), file))
                QFile::remove(PresetFilePath());
        }
    }
    if (!QFileInfo::exists(file))
        return false;
    QStringList lines;
    if (!qv::ReadCp1252Lines(file, &lines)) {
        qv::ReportError(QStringLiteral("modGeneral"), QStringLiteral("GetTrueLoginValues"), 53,
                        QStringLiteral("Não foi possível ler o ficheiro de sessão."));
        return false;
    }
    // A file with fewer than 13 lines leaves the settings of the absent lines unchanged. A blank
    // line is different: it stores an empty text, so a blank seventh line gives an empty Templates
    // setting, which LoginFlow::Record later fills with the program's folder.
    for (int i = 0; i < 13 && i < lines.size(); ++i) {
        const Line& l = kSessionLines[i];
        QString text = lines.at(i);
        if (l.key == KeyId::None) {
            ReservedLine() = text;
            continue;
        }
        if (l.rewrite)
            text = RewriteDownloadEndpoint(text);
        WriteSetting(KeyOf(l.key), QString::fromLatin1(l.name), text);
    }
    return true;
}

void SaveSetupValues(const QString& server, const QString& database, const QString& user, const QString& password,
                     const QString& templates, const QString& upgradesUser, const QString& upgradesPassword)
{
    // The store is written before SetTrueLoginValues runs, because that function reads the store
    // and not these arguments. Passwords go into the store scrambled, while Session() receives the
    // database password in plain form for building connection strings.
    WriteSetting(kMainKey, QStringLiteral("dtDataSource"), server);
    WriteSetting(kMainKey, QStringLiteral("dtInitialCatalog"), database);
    WriteSetting(kMainKey, QStringLiteral("dtSecurityInfo"), QStringLiteral("False"));
    WriteSetting(kMainKey, QStringLiteral("dtUser"), user);
    WriteSetting(kMainKey, QStringLiteral("dtPassword"), Encript(password));
    WriteSetting(kMainKey, QStringLiteral("Templates"), templates);
    WriteSetting(kUpgradeKey, QStringLiteral("Username"), upgradesUser);
    WriteSetting(kUpgradeKey, QStringLiteral("Password"), Encript(upgradesPassword));

    SessionValues& s = Session();
    s.server = server;
    s.database = database;
    s.securityInfo = QStringLiteral("False");
    s.user = user;
    s.password = password;
    SetTrueLoginValues();
}

// Writes the whole file anew from the store. A failure is reported to the fault log or in a
// message box but not returned, so callers cannot tell that the file was not updated.
void SetTrueLoginValues()
{
    if (!EnsureDataFolder())
        return;
    QStringList lines;
    for (const Line& l : kSessionLines) {
        if (l.key == KeyId::None) {
            lines << ReservedLine();
            continue;
        }
        // A missing setting becomes an empty line, which keeps the later lines at their fixed
        // positions. The passwords are copied as stored, still scrambled.
        QString v = ReadText(KeyOf(l.key), QString::fromLatin1(l.name));
        if (l.rewrite)
            v = RewriteDownloadEndpoint(v);
        lines << v;
    }
    QString error;
    if (!qv::WriteCp1252Lines(SessionFilePath(), lines, 0600, &error))
        qv::ReportError(QStringLiteral("modGeneral"), QStringLiteral("SetTrueLoginValues"), 75, error);
}

void DoEvents()
{
    // User input is included, so handlers of the caller's own window can run before this returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs a nested event loop, so windows stay alive and their handlers can run while the caller
// waits. Code after the call must not assume that nothing changed meanwhile.
void LauncherWait(int seconds)
{
    if (seconds <= 0)
        return;
    const qint64 start = QDateTime::currentSecsSinceEpoch();
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // Whole seconds are compared, so the wait can be up to one second short: started at 100.9
        // with seconds = 1, it ends when the clock reaches 101, after about 0.1 seconds.
        if (QDateTime::currentSecsSinceEpoch() - start >= seconds)
            loop.quit();
    });
    tick.start();
    loop.exec();
}

void SetEndLauncherAction(std::function<void()> action)
{
    g_endAction = std::move(action);
}

void EndLauncher()
{
    // A set action replaces the exit entirely; setting an empty function brings the normal exit
    // back.
    if (g_endAction) {
        g_endAction();
        return;
    }
    // This process only: other launchers of other users or installations keep running.
    QCoreApplication::exit(0);
}

// Returns the same connection each time without opening it; LoginFlow::OpenSession does that. The
// first call installs the reconnect guard, so launcher code should obtain the connection here and
// not from Data::SqlServer().
qv::db::Connection& DataSqlServer()
{
    static bool guarded = false;
    qv::db::Connection& c = Data::SqlServer();
    if (!guarded) {
        guarded = true;
        // The guard refreshes the session connection values as it reads them.
        modTestConnection::InstallReconnectGuard(c, kMainKey, [](const QString& name, const QString& value) {
            SessionValues& s = Session();
            if (name == QLatin1String("dtSecurityInfo"))
                s.securityInfo = value;
            else if (name == QLatin1String("dtUser"))
                s.user = value;
            else if (name == QLatin1String("dtPassword"))
                s.password = value;
            else if (name == QLatin1String("dtInitialCatalog"))
                s.database = value;
            else if (name == QLatin1String("dtDataSource"))
                s.server = value;
        });
    }
    return c;
}

OpenOutcome OpenClassified(qv::db::Connection& c, const QString& text)
{
    // Errors left from an earlier attempt would otherwise be classified as the result of this one.
    c.ClearErrors();
    if (c.Open(text))
        return OpenOutcome::Opened;
    const QList<qv::db::Error> errors = c.Errors();
    // Two passes make a refused login win whatever the order of the errors: a list with 0x80004005
    // first and 0x80040E4D second still gives Refused. The cast allows comparison with the
    // hexadecimal form, since 0x80004005 held as a signed 32-bit number is -2147467259.
    for (const qv::db::Error& e : errors) {
        if (static_cast<quint32>(e.number) == 0x80040E4Du)
            return OpenOutcome::Refused;
    }
    for (const qv::db::Error& e : errors) {
        if (static_cast<quint32>(e.number) == 0x80004005u)
            return OpenOutcome::Unreachable;
    }
    // Reached when neither code is in the list, including when the list is empty.
    return OpenOutcome::Failed;
}

int ReadDatabaseVersion(const QString& connString, bool* ok)
{
    // Set to false at once, so a connection that cannot be opened is reported as a failure. The
    // returned 0 alone does not say why there is no version.
    if (ok)
        *ok = false;
    qv::db::Connection c;
    if (!c.Open(connString))
        return 0;
    const int version = launcher::DatabaseVersion(c, ok);
    c.Close();
    return version;
}

// Chooses the first window. Without usable settings it is one of the two set-up windows; otherwise
// gaps in the connection settings are filled with defaults, the session values are loaded and the
// login window is shown.
void MainStart()
{
    // One session per process.
    if (FrmLogin::Loaded()) {
        qv::MsgBox(QStringLiteral("Já existe outra instancia da aplicação aberta.\n\r\n\rDesligue primeiro as outras "
                                  "sessões abertas desta aplicação."),
                   qv::Mb::Information, kAppTitle);
        return;
    }
    // A start with no settings at all (no session file, no preset) is a first run too.
    if (!GetTrueLoginValues() || SessionCreatedEmpty()) {
        const QVariant isDemo = ReadSetting(kMainKey, QStringLiteral("IsDemo"));
        // Only a stored "0" leads to FrmStartUP; a missing IsDemo or any other text leads to
        // FrmInstallDemo.
        if (!qv::IsNull(isDemo) && isDemo.toString() == QLatin1String("0"))
            (new FrmStartUP())->show();
        else
            (new FrmInstallDemo())->show();
        return;
    }
    struct Def {
        const char* name;
        QString value;
    };
    // The loop below relies on these positions: index 2 is the password, which is scrambled in the
    // store, and index 4 is the server. The assignments to Session() follow the same order.
    const Def defs[5] = {{"dtSecurityInfo", QStringLiteral("False")},
                         {"dtUser", QStringLiteral("sa")},
                         {"dtPassword", Deploy().defaultAdminPassword},
                         {"dtInitialCatalog", QStringLiteral("QV_Gestao")},
                         {"dtDataSource", QStringLiteral("(Local)")}};
    QString got[5];
    bool serverPresent = true;
    for (int i = 0; i < 5; ++i) {
        const QString name = QString::fromLatin1(defs[i].name);
        const QVariant v = ReadSetting(kMainKey, name);
        // Only a missing value gets the default; an empty text counts as present and is kept. For
        // the password, the default is stored scrambled while got[2] keeps the plain form, the
        // same form that Dencript gives in the other branch.
        if (qv::IsNull(v)) {
            got[i] = defs[i].value;
            WriteSetting(kMainKey, name, i == 2 ? Encript(defs[i].value) : defs[i].value);
            if (i == 4)
                serverPresent = false;
        } else {
            got[i] = i == 2 ? Dencript(v.toString()) : v.toString();
        }
    }
    SessionValues& s = Session();
    s.securityInfo = got[0];
    s.user = got[1];
    s.password = got[2];
    s.database = got[3];
    s.server = got[4];
    // The login window opens only when a server was already stored, not when the default has just
    // been filled in.
    if (serverPresent)
        FrmLogin::Load()->show();
}

} // namespace launcher
