/*
 * Answers file dialog calls with an empty name or a zero result and hands filter text back as it
 * came.
 */
#include "modcomdlg.h"

namespace modComDlg {
QString OpenFileName(QVariant&, const QVariant&, const QVariant&, const QVariant&) { return QString(); }
QString MSA_CreateFilterString(const QVariantList&) { return QString(); }
qint16 MSA_GetOpenFileName(FileDialogRecord&) { return 0; }
void MSAOF_to_OF(const FileDialogRecord&, OPENFILENAME&) {}
void OF_to_MSAOF(const OPENFILENAME&, FileDialogRecord&) {}
// Callers share this one record by reference, so a change made by one is seen by the next.
FileDialogRecord& LastFileDialog() { static FileDialogRecord r; return r; }
QString ToPrompterFilter(const QString& f) { return f; }
} // namespace modComDlg
