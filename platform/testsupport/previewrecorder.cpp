/*
 * While a recorder lives it is the installed previewer, so a report sent to preview becomes a PDF
 * and an entry in shown. The layout is computed a second time for the same printable area, which
 * gives tests the boxes without parsing the PDF.
 */
#include "previewrecorder.h"
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>

namespace qv::test {

PreviewRecorder::PreviewRecorder()
{
    qv::report::setPreviewer(this);
}

PreviewRecorder::~PreviewRecorder()
{
    qv::report::setPreviewer(nullptr);
}

void PreviewRecorder::Preview(const qv::report::Report& report, QWidget* owner)
{
    Shown s;
    s.name = report.name;
    s.title = report.title;
    s.owner = owner;
    s.pdf = m_dir.filePath(QStringLiteral("preview_%1.pdf").arg(shown.size() + 1));
    {
        QPdfWriter pdf(s.pdf);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        s.pages = qv::report::Render(pdf, report);
        const QRectF area = pdf.pageLayout().paintRect(QPageLayout::Point);
        // A point is 20 twips, so a width of 500 points is passed as 10000.
        for (const qv::report::Placed& p : qv::report::Place(report, int(area.width() * 20), int(area.height() * 20)))
            s.items.append({p.page, p.control->name, p.box, p.text});
    }
    shown.append(s);
}

PreviewRecorder::Shown::Item PreviewRecorder::Shown::item(const QString& n) const
{
    for (const Item& i : items)
        if (i.name == n)
            return i;
    return Item();
}

QString PreviewRecorder::Shown::text() const
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // If pdftotext cannot be started, the result is an empty string.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qv::test
