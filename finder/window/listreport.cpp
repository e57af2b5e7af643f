#include "listreport.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QPainter>
#include <QPrinter>

namespace qv::finder {

namespace {

const QColor kDarkGrey(0x40, 0x40, 0x40);
const QColor kGrey(0x80, 0x80, 0x80);

QFont arial(int twips, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(twips); // the painter works in twips
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

Qt::Alignment hAlign(int align)
{
    return align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

/** Fixed labels may run past their box; column texts are cut at their column's width. */
void text(QPainter& p, const QRect& r, int align, const QString& s, const QFont& f, const QColor& c, bool cut = false)
{
    if (r.width() <= 0 || s.isEmpty())
        return;
    p.setFont(f);
    p.setPen(c);
    const QString shown = cut ? QFontMetrics(f).elidedText(s, Qt::ElideRight, r.width()) : s;
    p.drawText(r, hAlign(align) | Qt::AlignVCenter | Qt::TextSingleLine | (cut ? 0 : Qt::TextDontClip), shown);
}

void rectangle(QPainter& p, const QRect& r, const QColor& border, const QColor& fill)
{
    p.setPen(QPen(border, 15));
    p.setBrush(fill);
    p.drawRect(r);
}

} // namespace

ReportPagination Paginate(int recordCount, int pageHeight)
{
    ReportPagination pg;
    const int bodyEnd = pageHeight - ReportBands::PageFooter;
    int page = 0;
    int y = ReportBands::ReportHeader + ReportBands::PageHeader;
    for (int i = 0; i < recordCount; ++i) {
        if (y + ReportBands::Detail > bodyEnd && y > ReportBands::PageHeader) {
            ++page;
            y = ReportBands::PageHeader;
        }
        pg.detailPage.append(page);
        y += ReportBands::Detail;
    }
    if (y + ReportBands::ReportFooter > bodyEnd) {
        ++page;
        y = ReportBands::PageHeader;
    }
    pg.footerPage = page;
    pg.pageCount = page + 1;
    return pg;
}

QString ReportCellText(const QVariant& value, const QString& format)
{
    if (qv::IsEmptyOrNull(value))
        return QString();
    return qv::Format(value, format);
}

int RenderListReport(QPrinter& printer, const ListReport& r)
{
    QVector<QVector<QVariant>> rows;
    if (r.rows && r.rows->IsOpen()) {
        r.rows->MoveFirst();
        while (!r.rows->EOF_()) {
            QVector<QVariant> line;
            for (const ReportColumn& c : r.columns)
                line.append(r.rows->Value(c.field));
            rows.append(line);
            r.rows->MoveNext();
        }
    }

    const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Point);
    const int pageHeight = int(paint.height() * 20); // points to twips
    const int pageWidth = int(paint.width() * 20);
    const int left = qMax(0, (pageWidth - ListReport::PrintableWidth) / 2);
    const ReportPagination pg = Paginate(rows.size(), pageHeight);

    QPainter p;
    if (!p.begin(&printer))
        return 0;
    const double scale = printer.resolution() / 1440.0;

    int row = 0;
    for (int page = 0; page < pg.pageCount; ++page) {
        if (page > 0)
            printer.newPage();
        p.resetTransform();
        p.scale(scale, scale);
        p.translate(left, 0);
        int y = 0;
        if (page == 0) { // report header
            text(p, QRect(0, y + 30, 10515, 300), 2, r.title, arial(225, true), Qt::black);
            y += ReportBands::ReportHeader;
        }
        // Page header: the caption band and the column captions.
        rectangle(p, QRect(0, y + 15, 10530, 315), kGrey, QColor(0xE0, 0xE0, 0xE0));
        for (const ReportColumn& c : r.columns)
            text(p, QRect(c.left, y + 60, c.width, 240), c.align, c.caption, arial(165, true), kDarkGrey, true);
        y += ReportBands::PageHeader;
        // Detail lines of this page.
        while (row < rows.size() && pg.detailPage[row] == page) {
            for (int i = 0; i < r.columns.size(); ++i) {
                const ReportColumn& c = r.columns[i];
                text(p, QRect(c.left, y + 45, c.width, 270), c.align, ReportCellText(rows[row][i], c.format),
                     arial(165), kDarkGrey, true);
            }
            y += ReportBands::Detail;
            ++row;
        }
        // Report footer after the last record.
        if (page == pg.footerPage) {
            rectangle(p, QRect(0, y + 30, 10530, 45), kGrey, QColor(0xC0, 0xC0, 0xC0));
            text(p, QRect(7020, y + 150, 2715, 195), 0, QStringLiteral("Total de registos listados:"), arial(165), Qt::black);
            text(p, QRect(9840, y + 135, 660, 225), 1, QString::number(rows.size()), arial(165), Qt::black);
            static const int capTops[3] = {390, 645, 885};
            static const int valTops[3] = {405, 660, 900};
            for (int n = 0; n < 3; ++n) {
                text(p, QRect(7020, y + capTops[n], 3480, 195), 1, r.sumCaptions[n], arial(165), Qt::black);
                text(p, QRect(8985, y + valTops[n], 1515, 195), 1, r.sumValues[n], arial(165), Qt::black);
            }
        }
        // Page footer at the foot of the page.
        const int fy = pageHeight - ReportBands::PageFooter;
        rectangle(p, QRect(0, fy + 30, 10530, 45), kGrey, QColor(0xC0, 0xC0, 0xC0));
        text(p, QRect(0, fy + 135, 10545, 255), 2, QStringLiteral("Processado por Computador"), arial(165, false, true), kGrey);
        text(p, QRect(15, fy + 120, 4020, 255), 0, r.printedOn, arial(165), Qt::black);
        text(p, QRect(8460, fy + 120, 570, 255), 0, QStringLiteral("Página:"), arial(165, false, true), Qt::black);
        text(p, QRect(9060, fy + 120, 585, 240), 1, QString::number(page + 1), arial(165, false, true), Qt::black);
        text(p, QRect(9690, fy + 120, 135, 240), 0, QStringLiteral("/"), arial(165, false, true), Qt::black);
        text(p, QRect(9870, fy + 120, 675, 240), 0, QString::number(pg.pageCount), arial(165, false, true), Qt::black);
    }
    p.end();
    return pg.pageCount;
}

} // namespace qv::finder
