#pragma once
/** @file The one way the suite writes a file it keeps or hands to the user: a temporary file beside the
 *  target, every write checked, flushed and synced, then renamed over the target. Any failure removes the
 *  temporary file, keeps the previous file whole and gives a Portuguese message. Files and folders are
 *  created with exactly the rights asked for, whatever the umask.
 *
 *  The temporary file has no name until it is placed where the file system allows it (O_TMPFILE), so a
 *  writer killed mid-write leaves nothing. Elsewhere it is named ".<name>.XXXXXX.qvtmp" and its writer holds
 *  an exclusive lock (flock) on it until it is placed or dropped; opening a new write removes the
 *  ".<any name>.XXXXXX.qvtmp" files in the target's folder that no live writer holds. */
#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

namespace qv {

/** Owner-only rights, the default for everything the suite creates. */
constexpr int PrivateFileMode = 0600;
constexpr int PrivateDirMode = 0700;
/** Rights of the shared document archive: the clerks' group reads and writes, others nothing. */
constexpr int SharedFileMode = 0660;
constexpr int SharedDirMode = 0770;

/** A file written whole or not at all. Use as a QIODevice (QTextStream, QXmlStreamWriter) or through
 *  write(); nothing reaches the target until commit(). Writes are buffered and every system call is
 *  checked: the first failure sticks, later writes fail, and commit() refuses.
 *
 *  Two-phase use (a database commit between the file and its rename): finish() flushes and syncs the
 *  temporary file; commit() then renames it into place. Destroying an uncommitted file cancels it. */
class SafeFile : public QIODevice {
    Q_OBJECT
public:
    /** A target that is a symbolic link: written through to the file it names (Follow, where the user chose
     *  the path), or refused (Refuse, inside a shared store that links must never leave). */
    enum class Links { Follow, Refuse };

    /** mode: the rights of the new file (PrivateFileMode unless the file is shared). */
    explicit SafeFile(const QString& path, int mode = PrivateFileMode, QObject* parent = nullptr);
    ~SafeFile() override;

    /** How a target that is a symbolic link is treated; set before open(). Follow by default. */
    void setLinks(Links links) { m_links = links; }
    /** Creates the temporary file; the folder must exist. False with errorText() set on failure. */
    bool open();
    /** Flushes and syncs the temporary file; the target is not touched yet. */
    bool finish();
    /** finish(), then renames over the target and syncs the folder. */
    bool commit();
    /** finish(), then renames into place only when no file has the target's name: nothing is ever
     *  replaced. When the name is taken (*taken set) the finished file waits for setPath() and another
     *  try; any other failure cancels it. */
    bool commitNew(bool* taken = nullptr);
    /** A new target in the same folder, for another commitNew() after a name was taken. */
    void setPath(const QString& path) { m_path = m_target = path; }
    /** Removes the temporary file; the target stays as it was. */
    void cancel();

    bool isSequential() const override { return true; }
    bool failed() const { return !m_error.isEmpty(); }
    /** True when the write failed because the target is a symbolic link and links are refused. */
    bool linkRefused() const { return m_linkRefused; }
    /** Portuguese text of the first failure, naming the file. */
    QString errorText() const { return m_error; }
    QString path() const { return m_path; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    bool drain();
    bool createTemp(const QString& folder, const QString& name);
    bool createNamedTemp(const QString& folder, const QString& name);
    bool place(bool replace, bool* taken);
    int linkNew(const QString& to);
    int replaceTarget();
    bool refuseLink(const QString& path);
    void fail(const char* what, int err);
    void fail(const char* what, const QString& reason);

    QString m_path;
    QString m_target; // where commit() places the file: m_path, or the file a link there names
    QString m_temp;   // the temporary file's name; "" while it has none (or after placing)
    int m_mode;
    int m_fd = -1;
    Links m_links = Links::Follow;
    bool m_linkRefused = false;
    QByteArray m_buffer;
    qint64 m_written = 0;
    bool m_finished = false;
    QString m_error;
};

/** Writes bytes to path whole or not at all. False with a Portuguese message in *error on failure. */
bool WriteFileSafely(const QString& path, const QByteArray& bytes, int mode = PrivateFileMode, QString* error = nullptr);

/** Writes what is left of in (open for reading) into out (open). False when reading fails (*error names the
 *  source) or a write fails (*error is out's); out is then still to be cancelled or dropped. */
bool StreamInto(QFile& in, SafeFile& out, QString* error = nullptr);

/** Copies source over target whole or not at all (a SafeFile): a failure keeps the previous target and
 *  gives a Portuguese message in *error. */
bool CopyFileSafely(const QString& source, const QString& target, int mode = PrivateFileMode, QString* error = nullptr);

/** Renames from to to only when no file has to's name, nothing ever replaced: the no-replace rename; where
 *  the file system lacks it, a new link then the old name's removal; where it lacks links too (vfat, exFAT),
 *  to's name reserved by an exclusive create (an empty file with mode, recorded in ".<to's name>.qvres",
 *  which its writer holds locked until the rename) and renamed over; a reservation a killed writer left is
 *  cleared first (the empty placeholder of the recorded time and its record), never a user's file. 0 when done,
 *  EEXIST when the name is taken, EOPNOTSUPP when the file system offers none of the three, else the
 *  error number; a failure leaves from as it was and no placeholder. */
int RenameToNewName(const QString& from, const QString& to, int mode = PrivateFileMode);
/** The Portuguese reason for what RenameToNewName answered: SystemErrorText, or for EOPNOTSUPP what the
 *  disk lacks. */
QString NewNameErrorText(int err);

/** Removes the temporary files SafeFile writers killed in folder left behind, and the names they reserved
 *  (never a live writer's, never a file they did not make). Every SafeFile::open() does so in its target's
 *  folder. */
void RemoveLeftTempFiles(const QString& folder);

/** Whether another program holds the file under a lock (a record lock or flock, as a word processor keeps
 *  on the document it shows): what the suite would write there would pull it from under that program.
 *  False when there is no such regular file or it cannot be read. */
bool HeldByAnotherProgram(const QString& path);

/** Creates a folder and its missing parents with exactly mode (PrivateDirMode unless shared). Folders that
 *  exist keep their rights. False with a Portuguese message on failure. */
bool MakeFolder(const QString& path, int mode = PrivateDirMode, QString* error = nullptr);

/** A Portuguese sentence for a system error number, for messages that would otherwise pass English text. */
QString SystemErrorText(int err);

/** The Portuguese reason found in a system's English error text ("No such file or directory", "File name
 *  too long", "database or disk is full"...); "" when none is recognised. *err: the error number found. */
QString SystemReason(const QString& systemText, int* err = nullptr);

/** A Portuguese sentence for a file that could not be read or written, naming it: the reason found in the
 *  system's own (English) text or, failing that, from the file itself; the system's text follows only when
 *  no reason could be told. verb: "abrir", "ler", "gravar"... */
QString FileErrorText(const QString& path, const QString& systemText, const QString& verb = QStringLiteral("abrir"));

/** Test seam: makes SafeFile fail at one stage for files whose path contains pathContains (all files when
 *  empty). Write fails once afterBytes bytes have reached the disk, as a full disk does. namedTemp makes
 *  those files take a named, locked temporary file, as on a file system without unnamed ones.
 *  The *Answer fields stand in for a call that places a named file under a new name, with the error number
 *  a file system without that call gives (0: the call runs): the no-replace rename (EINVAL on FUSE, vfat,
 *  exFAT), a hard link (EPERM on vfat, exFAT), the exclusive create that reserves the name. killAfterReserve
 *  leaves a reservation as a killed writer does. */
struct SafeFileFault {
    enum class Stage { None, Open, Write, Sync, Rename };
    Stage stage = Stage::None;
    qint64 afterBytes = 0;
    QString pathContains;
    int error = 28; // ENOSPC
    bool namedTemp = false;
    int noReplaceRenameAnswer = 0;
    int linkAnswer = 0;
    int exclusiveCreateAnswer = 0;
    /** The writer stops after reserving the name by the exclusive create and recording it, as a writer killed
     *  before its rename: the placeholder and its record stay, unlocked. */
    bool killAfterReserve = false;
};
void SetSafeFileFault(const SafeFileFault& fault);
void ClearSafeFileFault();

} // namespace qv
