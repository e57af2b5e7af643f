#pragma once
/** @file Special folders and processes in place of the Windows shell. */
#include <QList>
#include <QString>

namespace qv {

/** Common application data: $QV_DATA_ROOT, else ~/.local/share/Quorvel. Created on demand. */
QString CommonAppDataDir();
/** The same folder's path without creating it (for code that must change nothing). */
QString CommonAppDataPath();
/** The user's desktop: $QV_DESKTOP_DIR, else the XDG desktop folder. Created on demand. */
QString DesktopDir();
/** The system temporary folder (with a trailing separator, as GetTempPath gives it). */
QString TempDir();
/** The user's private folder under the system temporary folder ("<temp>/quorvel-<uid>/", with its
 *  separator), where documents made for the user to open are written: created 0700; a path there that is a
 *  symbolic link, not a folder, or another user's is never used (a fresh private folder is made instead).
 *  "" with *error when none can be made. */
QString PrivateTempFolder(QString* error = nullptr);
/** Makes the folder and its missing parents; the folders it creates are readable by their owner only
 *  (0700); folders that exist keep their permissions. False when the folder cannot be made. */
bool MakeOwnerOnlyPath(const QString& dir);
/** The program folder: where the executables are (QCoreApplication::applicationDirPath, or
 *  $QV_PROGRAM_DIR). Schema scripts live in <program>/Scripts, templates in <program>/Templates. */
QString ProgramDir();
/** Plugins of the library deliverables: $QV_PLUGIN_DIR, else <program>/plugins. */
QString PluginDir();
/** True when path (after resolving "..") lies under dir. */
bool IsPathUnder(const QString& path, const QString& dir);

struct ProcessInfo {
    qint64 pid = 0;
    QString name; ///< executable file name without folder, e.g. "QvLauncher"
};

/** True while the process runs (a zombie nobody has reaped yet counts as ended). */
bool ProcessAlive(qint64 pid);
/** Processes of the current user only, from /proc. */
QList<ProcessInfo> ListProcesses();
/** Ends the current user's processes whose program name equals name exactly (a ".exe" suffix on
 *  name is ignored); the calling process is skipped unless includeSelf. Returns how many were ended. */
int KillProcessesByName(const QString& name, bool includeSelf = false);
/** The name this machine's system volume is known by, stable across runs: a 32-bit number derived
 *  from /etc/machine-id (in place of the volume serial number of drive C:). */
quint32 SystemVolumeSerial();

} // namespace qv
