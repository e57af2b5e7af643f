/*
 * Runs a file dialog as a round trip between two records. The caller's request is copied into a
 * platform-style record, the prompter is asked with values taken from it, and a chosen path is
 * written into it and then copied back to the caller's record. OpenFileName and SaveFileName build
 * the request from a title, a folder and one file type, and both leave their record in
 * LastFileDialog. The path travels in a NUL-padded text of fixed length and is cut at its first
 * NUL when read.
 */
#include "modcomdlg.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"

namespace modComDlg {

namespace {

constexpr int kBufferSize = 512;
const QChar kNul(0);
const QString kAll = QStringLiteral("*.*");

QString padded(const QString& text)
{
    // Cutting first keeps the fill count from going negative; a path of 10 characters gets 502
    // NULs.
    QString s = text.left(kBufferSize);
    return s + QString(kBufferSize - s.size(), kNul);
}

QString untilNul(const QString& s)
{
    const int nul = s.indexOf(kNul);
    return nul < 0 ? s : s.left(nul);
}

} // namespace

QString MSA_CreateFilterString(const QVariantList& items)
{
    if (items.isEmpty())
        return QString();
    QString list;
    bool hasAll = false;
    for (const QVariant& item : items) {
        const QString text = modData::ValueText(item);
        if (text == kAll)
            hasAll = true;
        list += text + kNul;
    }
    if (items.size() % 2 == 1)
        list += kAll + kNul; // the last description had no pattern
    // The items "Text" and "*.txt" give Text, *.txt, *.*, *.*, each followed by a NUL, so the user
    // can always switch to all files.
    if (!hasAll)
        list += kAll + kNul + kAll + kNul;
    // The extra NUL makes the list end in two NULs, which marks its end.
    return list + kNul;
}

QString ToPrompterFilter(const QString& filterList)
{
    QStringList parts = filterList.split(kNul);
    // Splitting "Text NUL *.txt NUL NUL" leaves two empty parts at the end. They are dropped, or
    // the result would end in stray "|" signs.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    // An odd count here means that the last description has no pattern, or an empty one that was
    // just dropped.
    if (parts.size() % 2 == 1)
        parts.append(kAll);
    return parts.join(QLatin1Char('|'));
}

void MSAOF_to_OF(const FileDialogRecord& r, OPENFILENAME& of)
{
    // Starts from a fresh record, so nothing of an earlier answer, such as its offsets, stays in
    // of.
    of = OPENFILENAME();
    of.lStructSize = 76;
    of.lpstrFilter = r.filter.isEmpty() ? MSA_CreateFilterString({QStringLiteral("All Files")}) : r.filter;
    of.nFilterIndex = r.filterIndex;
    of.lpstrFile = padded(r.initialFile);
    of.nMaxFile = kBufferSize - 1;
    of.lpstrFileTitle = QString(kBufferSize, kNul);
    of.nMaxFileTitle = kBufferSize - 1;
    of.lpstrInitialDir = r.initialFolder;
    of.lpstrTitle = r.title;
    of.Flags = r.flags;
    of.lpstrDefExt = r.defaultExtension;
}

void OF_to_MSAOF(const OPENFILENAME& of, FileDialogRecord& r)
{
    // Writes just the answer fields; the request fields of r keep what the caller set.
    r.fullPath = untilNul(of.lpstrFile);
    r.fileName = of.lpstrFileTitle;
    r.fileNameOffset = of.nFileOffset;
    r.extensionOffset = of.nFileExtension;
}

namespace {

/** Where the dialog opens: the initial folder, with the initial file in it. */
QString startOf(const OPENFILENAME& of)
{
    QString start = of.lpstrInitialDir;
    // lpstrFile is padded to 512 characters, so it must be cut before the test for an empty name
    // and before it is joined to the folder.
    const QString initialFile = untilNul(of.lpstrFile);
    if (!initialFile.isEmpty())
        start = start.isEmpty() ? initialFile : start + QLatin1Char('/') + initialFile;
    return start;
}

/** The chosen path back into r: the default extension added to a name without one, the offsets. */
qint16 answered(QString path, OPENFILENAME& of, FileDialogRecord& r)
{
    // An empty path means cancelled. Neither record is written then, so r.fullPath keeps the value
    // it had before the dialog.
    if (path.isEmpty())
        return 0;
    // Any dot in the name counts as an extension. OpenFileName and SaveFileName set no default
    // extension, so their paths pass unchanged.
    if (!of.lpstrDefExt.isEmpty()) {
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!name.contains(QLatin1Char('.')))
            path += QLatin1Char('.') + of.lpstrDefExt;
    }
    // Offsets count from 0 in the whole path. For "C:/docs/a.txt" the last separator is at 7, so
    // the name starts at 8, the dot is at 1 within the name, and the extension starts at 8 + 1 + 1
    // = 10. Without a dot the extension offset is the path's length.
    const int nameStart = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    const QString name = path.mid(nameStart);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    of.lpstrFile = padded(path);
    of.lpstrFileTitle = padded(name);
    of.nFileOffset = qint16(nameStart);
    of.nFileExtension = qint16(dot < 0 ? path.size() : nameStart + dot + 1);
    // Comes last because it copies the fields set just above.
    OF_to_MSAOF(of, r);
    return 1;
}

} // namespace

qint16 MSA_GetOpenFileName(FileDialogRecord& r)
{
    OPENFILENAME of;
    MSAOF_to_OF(r, of);
    // A typed name of a file that does not exist is an answer too.
    return answered(qv::prompter().OpenAnyFile(of.lpstrTitle, startOf(of), ToPrompterFilter(of.lpstrFilter)), of, r);
}

qint16 MSA_GetSaveFileName(FileDialogRecord& r)
{
    constexpr qint32 kHideReadOnly = 4;
    OPENFILENAME of;
    MSAOF_to_OF(r, of);
    of.Flags |= kHideReadOnly; // the suite's save dialog has no read-only box
    return answered(qv::prompter().SaveFile(of.lpstrTitle, startOf(of), ToPrompterFilter(of.lpstrFilter)), of, r);
}

FileDialogRecord& LastFileDialog()
{
    // One record for the whole process, handed out by reference; the next dialog overwrites what a
    // caller still refers to.
    static FileDialogRecord last;
    return last;
}

QString OpenFileName(QVariant& folder, const QVariant& title, const QVariant& description, const QVariant& pattern)
{
    FileDialogRecord r;
    r.title = modData::ValueText(title);
    r.initialFolder = modData::ValueText(folder);
    r.filter = MSA_CreateFilterString({description, pattern});
    MSA_GetOpenFileName(r);
    LastFileDialog() = r;
    // Trimming applies to the result alone. The folder is cut from the untrimmed path, because
    // fileNameOffset counts from that path's first character.
    const QString result = r.fullPath.trimmed();
    // The folder argument comes back as the chosen file's folder (with its separator), "" when cancelled.
    folder = result.isEmpty() ? QString() : r.fullPath.left(r.fileNameOffset);
    return result;
}

QString SaveFileName(QString& folder, const QString& title, const QString& description, const QString& pattern)
{
    FileDialogRecord r;
    r.title = title;
    r.initialFolder = folder;
    r.filter = MSA_CreateFilterString({description, pattern});
    MSA_GetSaveFileName(r);
    LastFileDialog() = r;
    return r.fullPath.trimmed();
}

} // namespace modComDlg
