/*
 * Shows a report in Qt's modal print preview, or through whichever previewer setPreviewer last
 * installed.
 */
#include "reportpreview.h"
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qv::report {

namespace {

class PrintPreview : public Previewer {
public:
    void Preview(const Report& report, QWidget* owner) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QPrintPreviewDialog dlg(&printer, owner);
        dlg.setObjectName(report.name);
        dlg.setWindowTitle(report.title);
        // The preview asks for painting again whenever its settings change; capturing report by
        // reference holds because exec returns before either goes away.
        QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&report](QPrinter* p) { Render(*p, report); });
        dlg.exec();
    }
};

Previewer* g_installed = nullptr;

} // namespace

void setPreviewer(Previewer* p)
{
    g_installed = p;
}

Previewer& previewer()
{
    static PrintPreview qt;
    return g_installed ? *g_installed : qt;
}

} // namespace qv::report
