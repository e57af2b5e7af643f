#pragma once
/** @file The launcher's start-up module: session connection values, the session settings file,
 *  deployment settings, connection strings, the wait routine and the end of the process. */
#include "connection.h"
#include "settingskey.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace launcher {

/** Settings keys of the launcher. */
inline const QString kMainKey = qv::SettingsKey({qv::MainSettingsSection});
inline const QString kUpgradeKey = qv::SettingsKey({qv::MainSettingsSection, QStringLiteral("Upgrade")});
inline const QString kTalaoKey = qv::SettingsKey({qv::MainSettingsSection, QStringLiteral("Talao")});
inline const QString kSharedKey = qv::SettingsKey({qv::SharedSettingsSection});
/** Title of the application in captions and error reports. */
inline const QString kAppTitle = QStringLiteral("QV Gestão Software");
/** The use-current-settings entry of the profile list. */
inline const QString kUseCurrent = QStringLiteral("(Usar as definições actuais)");

/** The five process-wide texts every connection string of the launcher is built from.
 *  The password is held unscrambled, in memory only. */
struct SessionValues {
    QString securityInfo;
    QString user;
    QString password;
    QString database;
    QString server;
};
SessionValues& Session();

/** Values that come with an installation and are never shown, logged or written by the system.
 *  Read from the deployment file ($QV_DEPLOY_FILE, else <program>/Deploy/launcher.ini). */
struct Deployment {
    QString defaultAdminPassword;
    QString demoPassword;
    QString demoUpgradesPassword;
    QString dataReaderPassword;
    QString definirCamposPassword; ///< restricted access to the search definitions (scrambled into the settings)
    QString formerDownloadLocation;
    QString currentDownloadHost;
    QString supportLine;
};
const Deployment& Deploy();

/** Replaces every occurrence of the former download location (exact case) by the current host. */
QString RewriteDownloadEndpoint(const QString& location);

/** <common app data>/Zelt Software/Main, and the files and folders in it. */
QString LauncherDataDir();
QString SessionFilePath();
QString PresetFilePath();
QString ProfilesDir();

/** ADO connection text of the launcher: flag, database and server from the session values; user and
 *  password as given (quoted, so typed text cannot add another part). */
QString BuildConnString(const QString& user, const QString& password, int timeout);
/** The application-login string (session user and password). */
QString AppConnString(int timeout = 15);

/** The session settings file into the settings store. False when the file cannot be used. */
bool GetTrueLoginValues();
/** The settings store into the session settings file (13 lines). */
void SetTrueLoginValues();
/** Stores the settings a setup window ends with: server, database and login (the password scrambled),
 *  the templates folder and the upgrades login; the same into the session values, then the session
 *  settings file. */
void SaveSetupValues(const QString& server, const QString& database, const QString& user, const QString& password,
                     const QString& templates, const QString& upgradesUser, const QString& upgradesPassword);
/** True when the last GetTrueLoginValues found neither a session file nor a usable preset and
 *  created the file empty: a start without any settings. */
bool SessionCreatedEmpty();
/** The reserved line 6, held between a read and a later write. */
QString& ReservedLine();

/** The launcher wait routine: lets window messages run until the clock's second has changed
 *  `seconds` times. 0 returns at once. */
void LauncherWait(int seconds);
/** Lets pending window messages run once. */
void DoEvents();

/** Ends this launcher process (never other processes). Tests replace the action. */
void EndLauncher();
void SetEndLauncherAction(std::function<void()> action);

/** The launcher's shared data connection (Data.SqlServer), open for the session. */
qv::db::Connection& DataSqlServer();

/** The start-up run by General.Start. */
void MainStart();

/** Outcome of a connection attempt as the launcher tells them apart. */
enum class OpenOutcome { Opened, Refused, Unreachable, Failed };
/** Opens c with text and classifies a failure: Refused when the server (or the SQLite logins table)
 *  turned the login down, Unreachable when the server or database cannot be reached. */
OpenOutcome OpenClassified(qv::db::Connection& c, const QString& text);

/** Process-wide state of the version check. */
struct VersionCheckState {
    bool answered = false;
    QObject* callback = nullptr; ///< the upgrade callback object (a General)
    QObject* popup = nullptr;    ///< the notification popup of the last announcement
};
VersionCheckState& VersionCheck();

/** Reads the version of the database (first row of tbVersao), 0 when it cannot. */
int ReadDatabaseVersion(const QString& connString, bool* ok = nullptr);

} // namespace launcher
