#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr qint64 BufferSize = 64 * 1024;

QMutex g_faultLock;
SafeFileFault g_fault;

/** The fault armed for this path at this stage, or 0. */
int FaultFor(const QString& path, SafeFileFault::Stage stage, qint64 writtenAfter = 0)
{
    QMutexLocker lock(&g_faultLock);
    if (g_fault.stage != stage)
        return 0;
    if (!g_fault.pathContains.isEmpty() && !path.contains(g_fault.pathContains))
        return 0;
    if (stage == SafeFileFault::Stage::Write && writtenAfter <= g_fault.afterBytes)
        return 0;
    return g_fault.error;
}

/** True when the test seam asks this path for a named temporary file. */
bool NamedTempFor(const QString& path)
{
    QMutexLocker lock(&g_faultLock);
    return g_fault.namedTemp && (g_fault.pathContains.isEmpty() || path.contains(g_fault.pathContains));
}

/** The error number the test seam answers for this call on this path, or 0: the call runs. */
int InjectedAnswer(const QString& path, int SafeFileFault::*answer)
{
    QMutexLocker lock(&g_faultLock);
    return g_fault.pathContains.isEmpty() || path.contains(g_fault.pathContains) ? g_fault.*answer : 0;
}

/** An unnamed file gets its name through /proc/self/fd (linkat with AT_EMPTY_PATH needs a privilege). */
bool ProcFdUsable()
{
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

QByteArray FdPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/** The suffix of the temporary names: ".<name>.XXXXXX.qvtmp", the Xs letters and digits. It tells the
 *  writer's own files from a user's hidden ones (".bashrc.backup") in any folder it writes to. */
constexpr char TempSuffix[] = ".qvtmp";
constexpr qsizetype TempSuffixSize = sizeof TempSuffix - 1;
constexpr char TempChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

/** A fresh hidden name beside the target: ".<name>.XXXXXX.qvtmp". */
QString TempName(const QString& folder, const QString& name)
{
    QString s = folder + QLatin1String("/.") + name + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(TempChars[QRandomGenerator::global()->bounded(int(sizeof TempChars) - 1)]);
    return s + QLatin1String(TempSuffix);
}

bool RandomPart(const QByteArray& entry, qsizetype from)
{
    for (qsizetype i = from; i < from + 6; ++i)
        if (entry[i] == 0 || !std::strchr(TempChars, entry[i]))
            return false;
    return true;
}

/** True for a temporary name this writer gives, whatever its target. Nothing else is ever taken for one: a
 *  user's hidden ".alvo.xml.backup" or ".alvo.xml.ABC123" stays. */
bool IsTempName(const QByteArray& entry)
{
    const qsizetype random = entry.size() - TempSuffixSize - 6; // where the Xs start
    return entry.startsWith('.') && entry.endsWith(TempSuffix) && random >= 3 && entry[random - 1] == '.' && RandomPart(entry, random);
}

/** The record of a name reserved by an exclusive create (the last road of RenameToNewName): ".<name>.qvres"
 *  beside it, made before the reservation and held locked by its writer until the file is renamed over the
 *  placeholder; it holds "qv-reserva <seconds> <nanoseconds>", the placeholder's modification time. */
constexpr char ReserveSuffix[] = ".qvres";
constexpr qsizetype ReserveSuffixSize = sizeof ReserveSuffix - 1;
constexpr char ReserveMark[] = "qv-reserva";

/** The name whose reservation entry records, or "" when entry is no record. */
QByteArray ReservedName(const QByteArray& entry)
{
    if (!entry.startsWith('.') || !entry.endsWith(ReserveSuffix) || entry.size() <= ReserveSuffixSize + 1)
        return QByteArray();
    return entry.mid(1, entry.size() - ReserveSuffixSize - 1);
}

QByteArray RecordText(const struct stat& placeholder)
{
    return QByteArray(ReserveMark) + ' ' + QByteArray::number(qint64(placeholder.st_mtim.tv_sec)) + ' '
        + QByteArray::number(qint64(placeholder.st_mtim.tv_nsec)) + '\n';
}

/** Opens entry in dfd and locks it when no live writer holds it, while the name is still that file; -1
 *  otherwise. Opened for writing where allowed: NFS grants an exclusive lock only on such a descriptor. */
int LockLeftFile(int dfd, const QByteArray& entry)
{
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(dfd, entry.constData(), O_RDWR | flags);
    if (fd < 0)
        fd = ::openat(dfd, entry.constData(), O_RDONLY | flags);
    if (fd < 0)
        return -1;
    struct stat held {}, named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
        && ::fstatat(dfd, entry.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
        return fd;
    ::close(fd);
    return -1;
}

/** A killed writer's reservation goes: its record, when no writer holds it, and the placeholder it records
 *  when that is still the empty file of the recorded time, never another file of that name. */
void ClearDeadReservation(int dfd, const QByteArray& record)
{
    const QByteArray name = ReservedName(record);
    const int fd = name.isEmpty() ? -1 : LockLeftFile(dfd, record);
    if (fd < 0)
        return;
    char buffer[128] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    const QByteArray text(buffer, n > 0 ? int(n) : 0);
    struct stat placeholder {};
    if (!text.isEmpty() && ::fstatat(dfd, name.constData(), &placeholder, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(placeholder.st_mode) && placeholder.st_size == 0 && text == RecordText(placeholder))
        ::unlinkat(dfd, name.constData(), 0);
    // A record stopped before its text was written is empty; a file of another kind is not ours.
    if (n == 0 || text.startsWith(ReserveMark))
        ::unlinkat(dfd, record.constData(), 0);
    ::close(fd);
}

/** Removes what killed writers left in folder: temporary files no live writer holds locked, and
 *  reservations no live writer holds with the placeholders they made. */
void RemoveLeftTemps(const QString& folder)
{
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return;
    }
    QList<QByteArray> left, records;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray entry(e->d_name);
        if (IsTempName(entry))
            left << entry;
        else if (!ReservedName(entry).isEmpty())
            records << entry;
    }
    for (const QByteArray& entry : std::as_const(left)) {
        // Removed only under its lock, and only while the name is still that file.
        const int fd = LockLeftFile(dfd, entry);
        if (fd >= 0) {
            ::unlinkat(dfd, entry.constData(), 0);
            ::close(fd);
        }
    }
    for (const QByteArray& entry : std::as_const(records))
        ClearDeadReservation(dfd, entry);
    ::closedir(d);
}

/** Test seam: the writer stops, as a killed one would, with the name reserved and recorded. */
bool KilledAfterReserve(const QString& path)
{
    QMutexLocker lock(&g_faultLock);
    return g_fault.killAfterReserve && (g_fault.pathContains.isEmpty() || path.contains(g_fault.pathContains));
}

/** The last road of RenameToNewName: to's name reserved by an exclusive create, then from renamed over
 *  that placeholder while it is still the empty file made here. The reservation is recorded beside it and
 *  the record held locked until the rename, so one a killed writer left is told from a user's file and
 *  cleared by the next writer of the name or of the folder. */
int RenameOverPlaceholder(const QByteArray& from, const QString& to, int mode)
{
    const QFileInfo target(to);
    const QByteArray dest = QFile::encodeName(to);
    const QByteArray recordEntry = '.' + QFile::encodeName(target.fileName()) + ReserveSuffix;
    const QByteArray record = QFile::encodeName(target.absolutePath()) + '/' + recordEntry;
    if (const int dfd = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ClearDeadReservation(dfd, recordEntry);
        ::close(dfd);
    }
    const int rfd = ::open(record.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (rfd < 0)
        return errno == EPERM || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS ? EOPNOTSUPP : errno;
    struct stat recorded {};
    const auto ours = [&] {
        struct stat now {};
        return ::lstat(record.constData(), &now) == 0 && SameFile(now, recorded);
    };
    const auto done = [&](int answer) {
        if (ours())
            ::unlink(record.constData()); // the name goes while the lock is still held
        ::close(rfd);
        return answer;
    };
    if (::flock(rfd, LOCK_EX) != 0 || ::fstat(rfd, &recorded) != 0) {
        const int failed = errno;
        return done(failed);
    }
    if (!ours()) { // a sweep took it for a dead writer's before the lock: another writer may be there now
        ::close(rfd);
        return EEXIST;
    }
    int err = InjectedAnswer(to, &SafeFileFault::exclusiveCreateAnswer);
    const int fd = err ? -1 : ::open(dest.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        if (!err)
            err = errno;
        // Files are created in this folder (the file to place is one): a refusal here is the disk's.
        return done(err == EPERM || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS ? EOPNOTSUPP : err);
    }
    struct stat made {};
    const bool described = ::fstat(fd, &made) == 0;
    const QByteArray text = described ? RecordText(made) : QByteArray();
    if (!described || ::pwrite(rfd, text.constData(), size_t(text.size()), 0) != ssize_t(text.size())) {
        err = errno;
        ::close(fd);
        ::unlink(dest.constData());
        return done(err);
    }
    ::close(fd);
    if (KilledAfterReserve(to)) {
        ::close(rfd); // as a killed writer: placeholder and record stay, the lock goes
        return EINTR;
    }
    const auto stillMine = [&] {
        struct stat now {};
        return ::lstat(dest.constData(), &now) == 0 && SameFile(now, made) && now.st_size == 0;
    };
    if (!stillMine())
        return done(EEXIST); // another writer put a file there meanwhile
    if (::rename(from.constData(), dest.constData()) == 0)
        return done(0);
    err = errno;
    if (stillMine())
        ::unlink(dest.constData());
    return done(err);
}

/** Where a chain of symbolic links ends (the path itself when it is no link); "" with *err on failure. */
QString LinkEnd(const QString& path, int* err)
{
    QString p = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray raw = QFile::encodeName(p);
        struct stat st {};
        if (::lstat(raw.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p; // a missing end is created there
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(raw.constData(), buf, sizeof buf - 1);
        if (n < 0) {
            *err = errno;
            return QString();
        }
        const QString to = QFile::decodeName(QByteArray(buf, int(n)));
        p = QDir::isAbsolutePath(to) ? to : QFileInfo(p).path() + QLatin1Char('/') + to;
    }
    *err = ELOOP;
    return QString();
}

void SyncFolder(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString SystemReason(const QString& systemText, int* err)
{
    static const struct {
        int err;
        const char* english; // Qt's and SQLite's own wording, whatever the locale
    } known[] = {{ENOENT, "No such file or directory"}, {EACCES, "Permission denied"}, {EPERM, "Operation not permitted"},
                 {ENAMETOOLONG, "File name too long"}, {ENOSPC, "No space left on device"}, {ENOSPC, "disk is full"},
                 {EDQUOT, "Disk quota exceeded"}, {EROFS, "Read-only file system"}, {EIO, "Input/output error"},
                 {EIO, "disk I/O error"}, {ENOTDIR, "Not a directory"}, {EISDIR, "Is a directory"}, {EEXIST, "File exists"}};
    if (systemText.isEmpty())
        return QString();
    for (const auto& k : known) {
        const QString local = QString::fromLocal8Bit(std::strerror(k.err));
        if (!systemText.contains(QLatin1String(k.english), Qt::CaseInsensitive) && !systemText.contains(local, Qt::CaseInsensitive))
            continue;
        if (err)
            *err = k.err;
        return k.err == ENOENT ? QStringLiteral("o ficheiro ou a pasta não existe") : SystemErrorText(k.err);
    }
    return QString();
}

QString FileErrorText(const QString& path, const QString& systemText, const QString& verb)
{
    const QString head = QStringLiteral("Não foi possível %1 o ficheiro %2: ").arg(verb, QDir::toNativeSeparators(path));
    int err = 0;
    const QString reason = SystemReason(systemText, &err);
    if (err == ENOENT && QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return head + QStringLiteral("o ficheiro não existe.");
    if (!reason.isEmpty())
        return head + reason + QLatin1Char('.');
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return head + QStringLiteral("o ficheiro não existe.");
    if (info.isDir())
        return head + SystemErrorText(EISDIR) + QLatin1Char('.');
    return systemText.isEmpty() ? head + QStringLiteral("erro do sistema.")
                                : head + QStringLiteral("erro do sistema (") + systemText + QStringLiteral(").");
}

QString SystemErrorText(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("o disco está cheio");
    case EACCES:
    case EPERM:
        return QStringLiteral("não tem permissões para escrever neste local");
    case ENOENT:
        return QStringLiteral("a pasta não existe");
    case ENAMETOOLONG:
        return QStringLiteral("o nome do ficheiro é demasiado longo");
    case EROFS:
        return QStringLiteral("o disco só permite leitura");
    case EIO:
        return QStringLiteral("erro de leitura ou escrita no disco");
    case ENOTDIR:
        return QStringLiteral("uma parte do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("o caminho indicado é uma pasta");
    case EEXIST:
        return QStringLiteral("já existe um ficheiro com este nome");
    case ELOOP:
        return QStringLiteral("há demasiadas ligações (atalhos) encadeadas");
    default:
        return QStringLiteral("erro do sistema: %1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

QString NewNameErrorText(int err)
{
    return err == EOPNOTSUPP ? QStringLiteral("o disco não permite criar ficheiros com segurança sem substituir os que já existem")
                             : SystemErrorText(err);
}

int RenameToNewName(const QString& from, const QString& to, int mode)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    int err = InjectedAnswer(to, &SafeFileFault::noReplaceRenameAnswer);
    if (!err)
        err = ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP)
        return err;
    // No no-replace rename (FUSE, vfat, exFAT): a new link fails when the name exists.
    err = InjectedAnswer(to, &SafeFileFault::linkAnswer);
    if (!err)
        err = ::link(a.constData(), b.constData()) == 0 ? 0 : errno;
    if (!err) {
        ::unlink(a.constData());
        return 0;
    }
    if (err != EPERM && err != EOPNOTSUPP && err != ENOSYS)
        return err;
    // Nor links (vfat, exFAT): the name is reserved first, so a taken one is never replaced.
    return RenameOverPlaceholder(a, to, mode);
}

void RemoveLeftTempFiles(const QString& folder)
{
    RemoveLeftTemps(folder);
}

bool HeldByAnotherProgram(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool held = false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // A record lock of any process (or of another open file of this one) shows in an open file
        // description's test; a flock only to a try of our own, given back at once.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK)
            held = true;
        else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            held = errno == EWOULDBLOCK;
        else
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return held;
}

void SetSafeFileFault(const SafeFileFault& fault)
{
    QMutexLocker lock(&g_faultLock);
    g_fault = fault;
}

void ClearSafeFileFault()
{
    SetSafeFileFault(SafeFileFault{});
}

SafeFile::SafeFile(const QString& path, int mode, QObject* parent)
    : QIODevice(parent), m_path(path), m_mode(mode)
{
}

SafeFile::~SafeFile()
{
    cancel();
}

void SafeFile::fail(const char* what, int err)
{
    fail(what, SystemErrorText(err));
}

void SafeFile::fail(const char* what, const QString& reason)
{
    if (!m_error.isEmpty())
        return;
    m_error = QStringLiteral("Não foi possível %1 o ficheiro %2: %3.")
                  .arg(QString::fromLatin1(what), QDir::toNativeSeparators(m_path), reason);
    setErrorString(m_error);
}

bool SafeFile::refuseLink(const QString& path)
{
    struct stat st {};
    if (m_links != Links::Refuse || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    m_linkRefused = true;
    if (m_error.isEmpty()) {
        m_error = QStringLiteral("Não foi possível gravar o ficheiro %1: é uma ligação (atalho) para outro local do disco e, "
                                 "por segurança, não se grava através dela.")
                      .arg(QDir::toNativeSeparators(path));
        setErrorString(m_error);
    }
    return true;
}

bool SafeFile::open()
{
    if (m_fd >= 0)
        return true;
    if (const int err = FaultFor(m_path, SafeFileFault::Stage::Open)) {
        fail("criar", err);
        return false;
    }
    if (refuseLink(m_path))
        return false;
    int err = 0;
    m_target = m_links == Links::Follow ? LinkEnd(m_path, &err) : m_path;
    if (err) {
        fail("criar", err);
        return false;
    }
    const QFileInfo info(m_target);
    RemoveLeftTemps(info.absolutePath());
    if (!createTemp(info.absolutePath(), info.fileName()))
        return false;
    // Exactly the rights asked for, whatever the umask; set before any byte is written.
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0) {
        fail("criar", errno);
        cancel();
        return false;
    }
    m_buffer.reserve(BufferSize);
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool SafeFile::createTemp(const QString& folder, const QString& name)
{
    if (!NamedTempFor(m_path) && ProcFdUsable()) {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(m_mode));
        if (m_fd >= 0) {
            // Locked too: it may carry a hidden name for a moment before its rename.
            ::flock(m_fd, LOCK_EX);
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            fail("criar", errno);
            return false;
        }
    }
    return createNamedTemp(folder, name);
}

bool SafeFile::createNamedTemp(const QString& folder, const QString& name)
{
    for (int tries = 0; tries < 100; ++tries) {
        const QString temp = TempName(folder, name);
        const QByteArray raw = QFile::encodeName(temp);
        const int fd = ::open(raw.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            fail("criar", errno);
            return false;
        }
        if (::flock(fd, LOCK_EX) != 0) {
            const int err = errno;
            ::unlink(raw.constData());
            ::close(fd);
            fail("criar", err);
            return false;
        }
        // Another writer clearing left files may have removed it before the lock: then a new one.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(raw.constData(), &named) == 0 && SameFile(held, named)) {
            m_fd = fd;
            m_temp = temp;
            return true;
        }
        ::close(fd);
    }
    fail("criar", EEXIST);
    return false;
}

bool SafeFile::drain()
{
    const char* p = m_buffer.constData();
    qint64 left = m_buffer.size();
    while (left > 0) {
        if (const int err = FaultFor(m_path, SafeFileFault::Stage::Write, m_written + left)) {
            fail("gravar", err);
            return false;
        }
        const ssize_t n = ::write(m_fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("gravar", errno);
            return false;
        }
        p += n;
        left -= n;
        m_written += n;
    }
    m_buffer.clear();
    return true;
}

qint64 SafeFile::writeData(const char* data, qint64 len)
{
    if (m_fd < 0 || failed() || m_finished)
        return -1;
    m_buffer.append(data, len);
    if (m_buffer.size() >= BufferSize && !drain())
        return -1;
    return len;
}

bool SafeFile::finish()
{
    if (m_finished)
        return !failed();
    if (m_fd < 0 && !failed())
        fail("gravar", EBADF);
    if (failed() || !drain()) {
        cancel();
        return false;
    }
    // The descriptor stays open, and its lock held, until the file is placed or dropped.
    int err = FaultFor(m_path, SafeFileFault::Stage::Sync);
    if (!err && ::fsync(m_fd) != 0)
        err = errno;
    if (err) {
        fail("gravar", err);
        cancel();
        return false;
    }
    m_finished = true;
    return true;
}

bool SafeFile::commit()
{
    return place(true, nullptr);
}

bool SafeFile::commitNew(bool* taken)
{
    return place(false, taken);
}

int SafeFile::linkNew(const QString& to)
{
    if (m_temp.isEmpty()) // unnamed: its first name is the target's, which a link never replaces
        return ::linkat(AT_FDCWD, FdPath(m_fd).constData(), AT_FDCWD, QFile::encodeName(to).constData(), AT_SYMLINK_FOLLOW) == 0
                   ? 0
                   : errno;
    return RenameToNewName(m_temp, to, m_mode);
}

int SafeFile::replaceTarget()
{
    if (m_temp.isEmpty()) {
        if (const int err = linkNew(m_target); err != EEXIST)
            return err;
        // An unnamed file cannot be renamed over another: it takes a fresh hidden name first, still locked.
        const QFileInfo info(m_target);
        for (int tries = 0;; ++tries) {
            const QString name = TempName(info.absolutePath(), info.fileName());
            const QByteArray hidden = QFile::encodeName(name);
            if (::linkat(AT_FDCWD, FdPath(m_fd).constData(), AT_FDCWD, hidden.constData(), AT_SYMLINK_FOLLOW) == 0) {
                m_temp = name;
                break;
            }
            if (errno != EEXIST || tries >= 100)
                return errno;
        }
    }
    return ::rename(QFile::encodeName(m_temp).constData(), QFile::encodeName(m_target).constData()) == 0 ? 0 : errno;
}

bool SafeFile::place(bool replace, bool* taken)
{
    if (taken)
        *taken = false;
    if (!finish())
        return false;
    const QString to = replace ? m_target : m_path;
    if (refuseLink(to)) {
        cancel();
        return false;
    }
    int err = FaultFor(m_path, SafeFileFault::Stage::Rename);
    if (!err)
        err = replace ? replaceTarget() : linkNew(to);
    if (err == EEXIST && !replace) {
        if (taken)
            *taken = true;
        return false; // finished and kept for another name
    }
    if (err) {
        fail("gravar", replace ? SystemErrorText(err) : NewNameErrorText(err));
        cancel();
        return false;
    }
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
    QIODevice::close();
    SyncFolder(QFileInfo(to).absolutePath());
    return true;
}

void SafeFile::cancel()
{
    // The name goes while the lock is still held.
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, int mode, QString* error)
{
    SafeFile file(path, mode);
    const bool ok = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.errorText();
    return ok;
}

bool StreamInto(QFile& in, SafeFile& out, QString* error)
{
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            if (error)
                *error = FileErrorText(in.fileName(), in.errorString(), QStringLiteral("ler"));
            return false;
        }
        if (n == 0)
            return true;
        if (out.write(buffer, n) != n) {
            if (error)
                *error = out.errorText();
            return false;
        }
    }
}

bool CopyFileSafely(const QString& source, const QString& target, int mode, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = FileErrorText(source, in.errorString(), QStringLiteral("ler"));
        return false;
    }
    SafeFile out(target, mode);
    QString why;
    if (out.open() && StreamInto(in, out, &why) && out.commit())
        return true;
    if (error)
        *error = why.isEmpty() ? out.errorText() : why; // the unfinished copy is cancelled with out
    return false;
}

bool MakeFolder(const QString& path, int mode, QString* error)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    QString parent = QFileInfo(clean).path();
    if (parent != clean && !QFileInfo(parent).isDir() && !MakeFolder(parent, mode, error))
        return false;
    const QByteArray name = QFile::encodeName(clean);
    if (::mkdir(name.constData(), static_cast<mode_t>(mode)) != 0) {
        if (errno == EEXIST && QFileInfo(clean).isDir())
            return true;
        if (error)
            *error = QStringLiteral("Não foi possível criar a pasta %1: %2.")
                         .arg(QDir::toNativeSeparators(clean), SystemErrorText(errno));
        return false;
    }
    // mkdir's mode passes through the umask: give the folder exactly what was asked.
    ::chmod(name.constData(), static_cast<mode_t>(mode));
    return true;
}

} // namespace qv
