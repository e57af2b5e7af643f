#include "printfile.h"
#include "shell.h"
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qv {

namespace {

// Fills the file field of the print dialogs the preview opens, when they are polished (before showing).
class PrintDialogWatch : public QObject {
public:
    PrintDialogWatch(QPrintPreviewDialog* preview, const QString& file) : QObject(preview), m_file(file) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ChildPolished) {
            auto* dlg = qobject_cast<QPrintDialog*>(static_cast<QChildEvent*>(e)->child());
            if (dlg && !m_done.contains(dlg)) {
                m_done.append(dlg);
                if (auto* field = dlg->findChild<QLineEdit*>(QStringLiteral("filename")))
                    field->setText(m_file);
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QString m_file;
    QList<QPointer<QPrintDialog>> m_done;
};

} // namespace

QString PdfFileFor(const QString& title)
{
    QString name = title.trimmed();
    for (QChar& c : name)
        if (c < QChar(32) || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = u'_';
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Listagem");
    return QDir(DesktopDir()).filePath(name + QStringLiteral(".pdf"));
}

void ProposePdfFile(QPrinter& printer, const QString& title)
{
    printer.setDocName(title);
    // A printer of its own keeps printing to it; only a PDF-only printer gets the file.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setOutputFileName(PdfFileFor(title));
}

void ProposePdfFile(QPrintPreviewDialog& preview, const QString& title)
{
    ProposePdfFile(*preview.printer(), title);
    preview.installEventFilter(new PrintDialogWatch(&preview, PdfFileFor(title)));
}

} // namespace qv
