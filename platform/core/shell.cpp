/*
 * Finds the folders the suite works in, creates the private ones with owner-only rights, and lists
 * or ends this user's processes through /proc. Several folder lookups take an environment variable
 * first and fall back to a standard place. Ending programs by name builds on the process list,
 * which supplies bare program names, and on the liveness check, which decides how long to wait and
 * what to count.
 */
#include "shell.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace qv {

namespace {

// A relative value is made absolute against the current directory; an unset and an empty variable
// both give an empty string, which callers take as "use the default".
QString envDir(const char* name)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString() : QDir::cleanPath(QDir(v).absolutePath());
}

QString ensured(const QString& dir)
{
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

/** A folder of this user that no link leads to, owner-only (its rights narrowed when they were wider). */
bool privateFolder(const QByteArray& path)
{
    struct stat st;
    // lstat does not follow a link, so a link placed at this path fails the directory test below.
    if (::lstat(path.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // 077 covers the group and other bits: 0755 leaves 055 and is narrowed to 0700, while 0700
    // leaves 0 and is not touched.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

/** The path with symbolic links and ".." resolved, also for a path whose tail does not exist yet. */
QString resolved(const QString& path)
{
    QString abs = QDir::cleanPath(QDir(path).absolutePath());
    QString existing = abs;
    QString tail;
    // Moves missing steps from the end into the tail: with only /a/b present, /a/b/c/d ends as
    // /a/b plus "/c/d". Only the present part can be made canonical, as Qt returns an empty path
    // for a missing file.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(u'/');
        if (slash < 0)
            break;
        tail.prepend(existing.mid(slash));
        existing = existing.left(slash);
        if (existing.isEmpty())
            existing = QStringLiteral("/");
    }
    QString canon = QFileInfo(existing).canonicalFilePath();
    if (canon.isEmpty())
        canon = existing;
    return QDir::cleanPath(canon + tail);
}

QString programName(qint64 pid)
{
    const QString base = QStringLiteral("/proc/%1/").arg(pid);
    QString exe = QFile::symLinkTarget(base + QStringLiteral("exe"));
    if (!exe.isEmpty()) {
        // Linux adds this suffix once the running executable has been removed or replaced on disk;
        // without the cut, such a process would no longer match its name.
        if (exe.endsWith(QStringLiteral(" (deleted)")))
            exe.chop(10);
        return QFileInfo(exe).fileName();
    }
    QFile comm(base + QStringLiteral("comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return QString();
}

QString withoutExe(const QString& name)
{
    return name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

} // namespace

bool ProcessAlive(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie still answers kill(0); it has ended all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray s = stat.readAll();
        // The program name stands in parentheses and may itself hold spaces or ")", so the state
        // letter is found from the last one: in "42 (a) b) Z 1" it is two places further on.
        const int close = s.lastIndexOf(')');
        if (close > 0 && close + 2 < s.size() && s[close + 2] == 'Z')
            return false;
    }
    return true;
}

QString CommonAppDataPath()
{
    const QString dir = envDir("QV_DATA_ROOT");
    return dir.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share/Quorvel") : dir;
}

QString CommonAppDataDir()
{
    // The suite's own data (settings, databases, keys): owner-only when the suite makes it.
    const QString dir = CommonAppDataPath();
    MakeOwnerOnlyPath(dir);
    return dir;
}

QString DesktopDir()
{
    QString dir = envDir("QV_DESKTOP_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Desktop");
    return ensured(QDir::cleanPath(dir));
}

bool MakeOwnerOnlyPath(const QString& dir)
{
    // Collected from the deepest folder upwards but prepended, so parents are created before their
    // children. Folders that already exist are not listed and keep their rights.
    QStringList missing;
    for (QString d = QDir::cleanPath(QDir(dir).absolutePath()); !QFileInfo::exists(d); d = QFileInfo(d).path()) {
        missing.prepend(d);
        if (QFileInfo(d).path() == d)
            break;
    }
    for (const QString& d : std::as_const(missing)) {
        // A failed mkdir is accepted when the folder is there anyway, as when another process
        // created it in between.
        if (!QDir().mkdir(d) && !QFileInfo(d).isDir())
            return false;
        QFile::setPermissions(d, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return QFileInfo(dir).isDir();
}

QString TempDir()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString PrivateTempFolder(QString* error)
{
    static QString made; // a fresh folder made when the usual one could not be trusted
    // Later calls in this process get the same fallback folder, as long as it still passes the
    // check.
    if (!made.isEmpty() && privateFolder(QFile::encodeName(made)))
        return made + QLatin1Char('/');
    const QString base = TempDir() + QStringLiteral("quorvel-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(base);
    struct stat st;
    // The result of mkdir is not needed, because the check that follows decides whether the folder
    // can be used, whoever made it.
    if (::lstat(path.constData(), &st) != 0 && errno == ENOENT)
        ::mkdir(path.constData(), 0700);
    if (privateFolder(path))
        return base + QLatin1Char('/');
    // mkdtemp replaces the X characters in this buffer with a unique ending and creates the folder
    // with 0700.
    QByteArray templ = QFile::encodeName(base + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(templ.data())) {
        made = QFile::decodeName(templ);
        return made + QLatin1Char('/');
    }
    if (error)
        *error = QStringLiteral("Não foi possível criar a pasta temporária privada.");
    return QString();
}

QString ProgramDir()
{
    QString dir = envDir("QV_PROGRAM_DIR");
    if (!dir.isEmpty())
        return dir;
    // Qt knows the program's folder only once an application object exists; earlier calls read the
    // link in /proc instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
}

QString PluginDir()
{
    const QString dir = envDir("QV_PLUGIN_DIR");
    if (!dir.isEmpty())
        return dir;
    return ProgramDir() + QStringLiteral("/plugins");
}

bool IsPathUnder(const QString& path, const QString& dir)
{
    if (path.isEmpty() || dir.isEmpty())
        return false;
    const QString p = resolved(path);
    const QString d = resolved(dir);
    if (p == d)
        return true;
    // The closing slash keeps /data/ab from counting as under /data/a; the root already ends in
    // one.
    return p.startsWith(d.endsWith(u'/') ? d : d + u'/');
}

QList<ProcessInfo> ListProcesses()
{
    QList<ProcessInfo> out;
    const uid_t me = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        struct stat st;
        // Skips other users' processes, and those that ended after the folder was listed.
        if (::stat(QFile::encodeName(QStringLiteral("/proc/") + e).constData(), &st) != 0 || st.st_uid != me)
            continue;
        const QString name = programName(pid);
        if (name.isEmpty())
            continue;
        out.append({pid, name});
    }
    return out;
}

int KillProcessesByName(const QString& name, bool includeSelf)
{
    const QString wanted = withoutExe(name.trimmed());
    if (wanted.isEmpty() || wanted.contains(u'/'))
        return 0;
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> targets;
    bool killSelf = false;
    for (const ProcessInfo& p : ListProcesses()) {
        if (withoutExe(p.name).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (p.pid == self) {
            // This process is only noted here and ended last, so that it can finish with the
            // others first.
            killSelf = includeSelf;
            continue;
        }
        targets << p.pid;
    }
    int ended = 0;
    // All targets are signalled before any wait, so they shut down side by side.
    for (qint64 pid : targets)
        ::kill(pid_t(pid), SIGTERM);
    // Give each a moment to end on its own, then end it for good.
    for (qint64 pid : targets) {
        // Up to 40 waits of 25 ms, about one second, and as much again after SIGKILL.
        for (int k = 0; k < 40 && ProcessAlive(pid); ++k)
            QThread::msleep(25);
        if (ProcessAlive(pid)) {
            ::kill(pid_t(pid), SIGKILL);
            for (int k = 0; k < 40 && ProcessAlive(pid); ++k)
                QThread::msleep(25);
        }
        if (!ProcessAlive(pid))
            ++ended;
    }
    // SIGKILL runs no exit handlers, so stdio buffers are flushed beforehand; the count below is
    // then not returned.
    if (killSelf) {
        ::fflush(nullptr);
        ::kill(::getpid(), SIGKILL);
    }
    return ended;
}

// Derived from the machine's identity rather than from a disk: the first non-empty id file is
// hashed, or the host name when there is none, in which case renaming the host changes the number.
quint32 SystemVolumeSerial()
{
    QByteArray id;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            id = f.readAll().trimmed();
            if (!id.isEmpty())
                break;
        }
    }
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    const QByteArray h = QCryptographicHash::hash(id, QCryptographicHash::Sha256);
    // The first four hash bytes, highest first: 12 34 56 78 in hex gives 0x12345678. Going through
    // quint8 stops a byte of 0x80 or more from being sign-extended over the higher bits.
    return (quint32(quint8(h[0])) << 24) | (quint32(quint8(h[1])) << 16) | (quint32(quint8(h[2])) << 8) | quint32(quint8(h[3]));
}

} // namespace qv
