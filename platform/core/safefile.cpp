#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    default:
        return QStringLiteral("erro do sistema: %1").arg(QString::fromLocal8Bit(std::strerror(err)));
    }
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
    if (!m_error.isEmpty())
        return;
    m_error = QStringLiteral("Não foi possível %1 o ficheiro %2: %3.")
                  .arg(QString::fromLatin1(what), QDir::toNativeSeparators(m_path), SystemErrorText(err));
    setErrorString(m_error);
}

bool SafeFile::open()
{
    if (m_fd >= 0)
        return true;
    const QFileInfo info(m_path);
    if (const int err = FaultFor(m_path, SafeFileFault::Stage::Open)) {
        fail("criar", err);
        return false;
    }
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QLatin1String("/.") + info.fileName()
                                           + QLatin1String(".XXXXXX"));
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) {
        fail("criar", errno);
        return false;
    }
    m_temp = QFile::decodeName(pattern);
    // Exactly the rights asked for, whatever the umask; set before any byte is written.
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0) {
        fail("criar", errno);
        cancel();
        return false;
    }
    m_buffer.reserve(BufferSize);
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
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
    int err = FaultFor(m_path, SafeFileFault::Stage::Sync);
    if (!err && ::fsync(m_fd) != 0)
        err = errno;
    if (!err && ::close(m_fd) != 0)
        err = errno;
    else if (err)
        ::close(m_fd);
    m_fd = -1;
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

bool SafeFile::place(bool replace, bool* taken)
{
    if (taken)
        *taken = false;
    if (!finish())
        return false;
    const QByteArray from = QFile::encodeName(m_temp), to = QFile::encodeName(m_path);
    int err = FaultFor(m_path, SafeFileFault::Stage::Rename);
    if (!err && replace && ::rename(from.constData(), to.constData()) != 0)
        err = errno;
    if (!err && !replace && ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        err = errno;
        // A file system without the no-replace rename: a new link fails when the name exists.
        if ((err == EINVAL || err == ENOSYS) && ::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            err = 0;
        } else if (err == EINVAL || err == ENOSYS) {
            err = errno;
        }
    }
    if (err == EEXIST && !replace) {
        if (taken)
            *taken = true;
        return false; // finished and kept for another name
    }
    if (err) {
        fail("gravar", err);
        cancel();
        return false;
    }
    m_temp.clear();
    QIODevice::close();
    SyncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

void SafeFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(QFile::encodeName(m_temp).constData());
        m_temp.clear();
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
