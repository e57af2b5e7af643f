#pragma once
/** @file modComDlg: the open-file and save-file dialogs (through qv::prompter().OpenFile / SaveFile).
 *  Filter lists are built as the system keeps them: description NUL pattern NUL ... NUL; they are handed
 *  to the prompter in its "Desc|pattern|..." form. */
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace modComDlg {

/** One dialog request and its answer. */
struct FileDialogRecord {
    QString filter;
    qint32 filterIndex = 0;
    QString initialFolder;
    QString initialFile;
    QString title;
    QString defaultExtension;
    qint32 flags = 0;
    QString fullPath;
    QString fileName;
    qint16 fileNameOffset = 0;
    qint16 extensionOffset = 0;
};

/** The platform request record (the OPENFILENAME fields the module fills). */
struct OPENFILENAME {
    qint32 lStructSize = 76;
    QString lpstrFilter;
    qint32 nFilterIndex = 0;
    QString lpstrFile;  ///< 512 characters: the initial file padded with NUL
    qint32 nMaxFile = 511;
    QString lpstrFileTitle;
    qint32 nMaxFileTitle = 511;
    QString lpstrInitialDir;
    QString lpstrTitle;
    qint32 Flags = 0;
    QString lpstrDefExt;
    qint16 nFileOffset = 0;
    qint16 nFileExtension = 0;
};

/** Asks for one file. folder: the initial folder in; the chosen file's folder out ("" when cancelled).
 *  Returns the chosen full path, trimmed, or "". */
QString OpenFileName(QVariant& folder, const QVariant& title, const QVariant& description, const QVariant& pattern);
/** Asks where to write a file: the file type of description and pattern, then every file ("*.*"). Returns
 *  the chosen full path, trimmed, exactly as chosen (no extension added), or "" when cancelled; folder is
 *  left as given. */
QString SaveFileName(QString& folder, const QString& title, const QString& description, const QString& pattern);
/** Description/pattern pairs to the NUL-separated list, with an all-files entry "*.*" added unless present. */
QString MSA_CreateFilterString(const QVariantList& items);
/** Shows the dialog for r; non-zero when a file was chosen. */
qint16 MSA_GetOpenFileName(FileDialogRecord& r);
/** The save dialog for r, without the read-only box (flag 4); non-zero when a file name was confirmed. */
qint16 MSA_GetSaveFileName(FileDialogRecord& r);
void MSAOF_to_OF(const FileDialogRecord& r, OPENFILENAME& of);
void OF_to_MSAOF(const OPENFILENAME& of, FileDialogRecord& r);
/** The record of the last OpenFileName or SaveFileName call. */
FileDialogRecord& LastFileDialog();
/** A NUL-separated filter list in the prompter's "Desc|pattern|Desc|pattern" form. */
QString ToPrompterFilter(const QString& filterList);

} // namespace modComDlg
