#pragma once
/** @file What a print proposes when it goes to a PDF file: the user's desktop folder (QV_DESKTOP_DIR)
 *  and the document's title as the file name, not Qt's "print.pdf" in the home folder. */
#include <QString>

class QPrinter;
class QPrintPreviewDialog;

namespace qv {

/** <desktop folder>/<title>.pdf; characters a file name cannot hold become "_", an empty title "Listagem". */
QString PdfFileFor(const QString& title);

/** Names the document after title; a printer that can only write PDF (no printer installed) gets the
 *  proposed file as its output, so the preview's export offers it. */
void ProposePdfFile(QPrinter& printer, const QString& title);

/** The same for the preview's printer, and the print dialog the preview opens proposes the file in its
 *  file field for "print to file". */
void ProposePdfFile(QPrintPreviewDialog& preview, const QString& title);

} // namespace qv
