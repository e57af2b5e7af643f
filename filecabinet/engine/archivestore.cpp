/*
 * Finds, creates, lists and fills contact folders on a plain disk. PrepareTargetFolder gives the
 * folder and TakenNames its names, and CopyToFreeName takes both. Apart from the icon table
 * nothing is kept between calls, so a listing may be out of date when it is used, and copy and
 * rename settle the name only as they act. Failures come back as false or nullopt, with a
 * Portuguese text if the caller passed error. The functions that write do not call InsideRoot or
 * the name checks; asking those is up to the caller.
 */
#include "archivestore.h"
#include "settingskey.h"
#include "safefile.h"

#include "modregistry.h"
#include "qvvariant.h"
#include "shell.h"
#include "values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::archive {

namespace {

/** The failure in Portuguese (reason, else the system error's), the system's own words after it. */
QString systemError(int err, QString reason = QString())
{
    if (reason.isEmpty())
        reason = qv::SystemErrorText(err);
    return reason.left(1).toUpper() + reason.mid(1) + QStringLiteral(" (") + qt_error_string(err) + QStringLiteral(").");
}

// Probes with opendir because QDir::entryList gives an empty list for a folder it cannot read,
// which would look like an empty folder.
bool readableFolder(const QString& folder, QString* error)
{
    const QByteArray path = QFile::encodeName(folder);
    DIR* d = ::opendir(path.constData());
    if (!d) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    ::closedir(d);
    return true;
}

std::optional<QStringList> entries(const QString& folder, QDir::Filters filters, QString* error)
{
    // QDir takes an empty path as the current directory, so it is answered as a missing folder.
    if (folder.isEmpty()) {
        if (error)
            *error = systemError(ENOENT);
        return std::nullopt;
    }
    if (!readableFolder(folder, error))
        return std::nullopt;
    // Name order without regard to case, the same under every locale: a name before its numbered copies
    // ("Contrato.pdf", "Contrato_1.pdf"), which the Portuguese collation would turn round.
    return QDir(folder).entryList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace

QString StorageRoot(const QString& section)
{
    if (section.isEmpty())
        return QString();
    const QVariant v = modRegistry::ObterValorString(qv::SettingsKey({section}), QStringLiteral("ArquivoDocumental"));
    return qv::TextOrEmpty(v);
}

QString DefaultStorageRoot()
{
    return qv::CommonAppDataDir() + QStringLiteral("/ArquivoDocumental");
}

QString ContactFolder(const QString& root, qint64 contactId)
{
    return root + QLatin1Char('/') + QString::number(contactId);
}

QString TargetFolder(const QString& root, qint64 contactId, const QString& subfolder)
{
    const QString contact = ContactFolder(root, contactId);
    return subfolder.isEmpty() ? contact : contact + QLatin1Char('/') + subfolder;
}

QString InvalidNameMessage()
{
    return QStringLiteral("Nome inválido: indique só o nome do ficheiro, sem pastas.");
}

bool IsSafeName(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    // One character other than a dot is enough: ".." fails, ".a" and "a.." pass.
    for (const QChar c : name)
        if (c != QLatin1Char('.'))
            return true;
    return false; // dots alone
}

bool IsSafeNameIn(const QString& base, const QString& name)
{
    if (!IsSafeName(name) || base.isEmpty())
        return false;
    const QString joined = base + QLatin1Char('/') + name;
    // The second half turns away a name that resolves to base itself, such as a link back to it.
    return qv::IsPathUnder(joined, base) && !qv::IsPathUnder(base, joined);
}

bool InsideRoot(const QString& root, const QString& path)
{
    // The ".." test reads the raw text because cleanPath below folds "a/../b" into "b", while the
    // disk would go through a, which may be a link.
    if (root.isEmpty() || path.isEmpty() || QDir::fromNativeSeparators(path).split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    const QString rootText = QDir::cleanPath(QDir(root).absolutePath());
    const QString rootCanon = QFileInfo(rootText).canonicalFilePath();
    if (rootCanon.isEmpty())
        return false;
    // Up from the path to the root: every step that exists must be no link.
    for (QString p = QDir::cleanPath(QDir(path).absolutePath());;) {
        // Compared before lstat, so a root that is itself a link is accepted. With root /arq and
        // path /arq/12/novo.pdf not yet there, the walk passes novo.pdf as missing, finds 12 a
        // real folder and ends here with true.
        if (p == rootText)
            return true;
        struct stat st {};
        if (::lstat(QFile::encodeName(p).constData(), &st) == 0) {
            if (S_ISLNK(st.st_mode))
                return false;
            if (QFileInfo(p).canonicalFilePath() == rootCanon)
                return true; // the root under another spelling
        } else if (errno != ENOENT) {
            // Only a missing step may be passed over; one that cannot be examined, for lack of
            // rights for example, counts as outside.
            return false;
        }
        const QString parent = QFileInfo(p).path();
        if (parent == p)
            return false;
        p = parent;
    }
}

bool UnderRoot(const QString& root, const QString& path)
{
    if (root.isEmpty() || path.isEmpty())
        return false;
    const QString r = QDir::cleanPath(QDir(root).absolutePath()), p = QDir::cleanPath(QDir(path).absolutePath());
    // The added "/" keeps /arq2/x from counting as under /arq.
    return p == r || p.startsWith(r + QLatin1Char('/')) || qv::IsPathUnder(path, root);
}

QString LinkedFolderMessage()
{
    return QStringLiteral("A pasta do contacto ou a subpasta é uma ligação (atalho) para outro local do disco: por segurança, o "
                          "arquivo documental não grava nem apaga ficheiros através dela. Peça ao administrador que a substitua "
                          "por uma pasta.");
}

QString LinkedFileMessage(const QString& path)
{
    return QStringLiteral("O ficheiro %1 do arquivo documental é uma ligação (atalho) para outro local do disco: por "
                          "segurança, o arquivo não grava através dela. Peça ao administrador que a remova.")
        .arg(QDir::toNativeSeparators(path));
}

QString NameCandidate(const QString& wanted, int k)
{
    if (k <= 0)
        return wanted;
    // Only the last dot counts: with k = 1, "a.tar.gz" gives "a.tar_1.gz" and ".txt" gives
    // "_1.txt".
    const int dot = wanted.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('_') + QString::number(k);
    if (dot < 0)
        return wanted + suffix;
    return wanted.left(dot) + suffix + wanted.mid(dot);
}

QString FreeName(const QString& wanted, const QStringList& taken)
{
    QSet<QString> lower;
    for (const QString& t : taken)
        lower.insert(t.toLower());
    // Ends because taken is finite and each k gives a different name. With "contrato.pdf" and
    // "CONTRATO_1.PDF" taken, "Contrato.pdf" comes back as "Contrato_2.pdf".
    for (int k = 0;; ++k) {
        const QString c = NameCandidate(wanted, k);
        if (!lower.contains(c.toLower()))
            return c;
    }
}

std::optional<QStringList> TakenNames(const QString& folder, QString* error)
{
    // System brings in broken links and special files, which hold a name although ListFiles leaves
    // them out.
    return entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System, error);
}

std::optional<QStringList> ListFiles(const QString& folder, QString* error)
{
    return entries(folder, QDir::Files, error);
}

std::optional<QStringList> ListFolders(const QString& folder, QString* error)
{
    return entries(folder, QDir::Dirs, error);
}

bool EnsureFolder(const QString& folder, QString* error)
{
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), mode_t(qv::SharedDirMode)) == 0) {
        // The clerks' group keeps its rights whatever the umask; others get none.
        ::chmod(path.constData(), mode_t(qv::SharedDirMode));
        return true;
    }
    // Saved at once because the stat below may overwrite errno.
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    if (error)
        *error = systemError(err);
    return false;
}

bool PrepareTargetFolder(const QString& root, qint64 contactId, const QString& subfolder, QString* target,
                         QString* error)
{
    // An empty root would turn contact 12 into "/12", at the top of the disk.
    if (root.isEmpty()) {
        if (error)
            *error = systemError(ENOENT);
        return false;
    }
    const QString contact = ContactFolder(root, contactId);
    // mkdir makes one level only, so the contact folder must come before the subfolder; it stays
    // if the subfolder then fails.
    if (!EnsureFolder(contact, error))
        return false;
    const QString folder = TargetFolder(root, contactId, subfolder);
    if (!subfolder.isEmpty() && !EnsureFolder(folder, error))
        return false;
    // Copies killed mid-write on a disk without unnamed files are named: what no live writer holds goes.
    qv::RemoveLeftTempFiles(folder);
    if (target)
        *target = folder;
    return true;
}

std::optional<QString> CopyToFreeName(const QString& source, const QString& folder, const QString& wanted,
                                      const QStringList& taken, QString* error, bool* linkRefused)
{
    if (linkRefused)
        *linkRefused = false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = qv::FileErrorText(source, in.errorString(), QStringLiteral("ler"));
        return std::nullopt;
    }
    // Written whole beside the target (a full disk leaves nothing), with the archive's group rights, then
    // put under a free name without ever replacing a file: a name another user took since the listing is
    // passed over.
    QStringList seen = taken;
    QString name = FreeName(wanted, seen);
    qv::SafeFile out(folder + QLatin1Char('/') + name, qv::SharedFileMode);
    out.setLinks(qv::SafeFile::Links::Refuse);
    QString why;
    const bool written = out.open() && qv::StreamInto(in, out, &why);
    // The data is written once; only the name changes between tries. A commit that fails with
    // nameTaken adds the name to seen, so FreeName moves on, say from "a_1.pdf" to "a_2.pdf". Any
    // other failure ends the loop.
    for (bool nameTaken = false; written;) {
        if (out.commitNew(&nameTaken))
            return name;
        if (!nameTaken)
            break;
        seen << name;
        name = FreeName(wanted, seen);
        out.setPath(folder + QLatin1Char('/') + name);
    }
    if (linkRefused)
        *linkRefused = out.linkRefused();
    // A refused link is named first, then what StreamInto left in why, then the error of out,
    // which also covers a failed open.
    if (error)
        *error = out.linkRefused() ? LinkedFileMessage(out.path()) : why.isEmpty() ? out.errorText() : why;
    return std::nullopt;
}

bool RenameNoReplace(const QString& from, const QString& to, QString* error)
{
    const int err = qv::RenameToNewName(from, to, qv::SharedFileMode);
    if (err && error)
        *error = systemError(err, qv::NewNameErrorText(err));
    return err == 0;
}

bool DeleteFile(const QString& path, QString* error)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at a link, not its target, so a link to a folder passes this test and unlink
    // removes just the link.
    if (::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (error)
            *error = systemError(EISDIR);
        return false;
    }
    if (::unlink(p.constData()) == 0)
        return true;
    if (error)
        *error = systemError(errno);
    return false;
}

bool SameFile(const QString& a, const QString& b)
{
    // The canonical path of a missing file is empty, so one missing side is enough to fall back to
    // comparing the text.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

QString GetFolder(const QString& text)
{
    const int cut = qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : text.mid(cut + 1);
}

QString FileExtension(const QString& filename)
{
    const int dot = filename.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : filename.mid(dot + 1);
}

int FileIcon(const QString& filename)
{
    // Built once, on first use. Extensions must be in capitals, as the lookup capitalises, and
    // parted by single spaces, since a double one would add an empty extension. "carta.docx" is
    // looked up as "DOCX" and gives 5.
    static const QHash<QString, int> icons = [] {
        const struct {
            int icon;
            const char* extensions;
        } table[] = {
            {5, "DOC DOT RTF WBK DOCX"},
            {6, "PDF EDN FDF RMF EQU XDP XFD"},
            {7, "EML"},
            {15, "MSG AIL OFT PST"},
            {8, "XLS DIF SLK XLA XLB XLC XLD XLK XLL XLT XLV XLW XLSX"},
            {9, "TML HTM XML HTW HTX URL HTML"},
            {10, "IFF ASF ASX AVI CDA M1V M3U MID IDI MP2 P2V MP3 MPA MPE PEG MPG PV2 WAV WAX WMA WMD WMP WMV WMX WMZ WVX"},
            {11, "MDB MAD MAF MAG MAM MAQ MAR MAS MAT MDE MDN MDT MDW MDZ"},
            {12, "BMP GIF JPG EPS TIF"},
            {13, "TXT INI SQL"},
            {14, "ZIP ARJ ACE BHX CAB TAR TAZ TGZ UU UUE XXE"},
        };
        QHash<QString, int> h;
        for (const auto& row : table)
            for (const QString& e : QString::fromLatin1(row.extensions).split(QLatin1Char(' ')))
                h.insert(e, row.icon);
        return h;
    }();
    if (!filename.contains(QLatin1Char('.')))
        return 3;
    return icons.value(FileExtension(filename).toUpper(), 3);
}

} // namespace qv::archive
