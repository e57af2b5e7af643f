/*
 * Splits a report's rows over pages, turns each visible control into a positioned item with its
 * final text, and draws those items on a paged device. Paginate alone decides the page breaks;
 * Place follows them, and Render takes its page count from them, so both must pass the same page
 * height. Positions stay in twips until Render scales the painter. Placed items point into the
 * report's own controls, so the report must outlive them and its control lists must not change
 * meanwhile.
 */
#include "bandedreport.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

namespace qv::report {

namespace {

// A hidden section takes no height, so what follows moves up into its room.
int shown(const Section& s)
{
    return s.visible ? s.height : 0;
}

Qt::Alignment horizontal(Control::Align a)
{
    return a == Control::Align::Right ? Qt::AlignRight : a == Control::Align::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
}

QString controlText(const Report& r, const Control& c, int row, int page, int pages)
{
    switch (c.kind) {
    case Control::Kind::Label: {
        QString t = c.caption;
        // The page index counts from 0, hence the + 1: "%p/%P" on index 0 of 3 pages gives "1/3".
        // The two marks differ only in case, which replace respects by default.
        return t.replace(QStringLiteral("%p"), QString::number(page + 1)).replace(QStringLiteral("%P"), QString::number(pages));
    }
    case Control::Kind::TextBox:
        // Sections other than the detail pass row 0, so a text box there shows the first record,
        // or nothing when there are no rows.
        return row < r.data.rows.size() ? ValueText(r.data.value(row, c.field), c.format) : QString();
    case Control::Kind::Box:
        break;
    }
    return QString();
}

void placeSection(const Report& r, const Section& s, int page, int pages, int x, int y, int row, QVector<Placed>* out)
{
    if (!s.visible)
        return;
    for (const Control& c : s.controls)
        if (c.visible)
            out->append({page, &c, c.place.translated(x, y), controlText(r, c, row, page, pages)});
}

void paint(QPainter& p, const Placed& item)
{
    const Control& c = *item.control;
    if (c.kind == Control::Kind::Box) {
        p.setPen(c.border.isValid() ? QPen(c.border, 15) : QPen(Qt::NoPen));
        p.setBrush(c.fill.isValid() ? QBrush(c.fill) : QBrush(Qt::NoBrush));
        p.drawRect(item.box);
        return;
    }
    if (item.text.isEmpty() || item.box.width() <= 0)
        return;
    QFont f(c.font);
    f.setPixelSize(c.fontSize); // the painter works in twips
    f.setBold(c.bold);
    f.setItalic(c.italic);
    p.setFont(f);
    p.setPen(c.colour);
    int flags = int(horizontal(c.align));
    QString text = item.text;
    if (c.wrap) {
        flags |= Qt::AlignTop | Qt::TextWordWrap;
    } else {
        flags |= Qt::AlignVCenter | Qt::TextSingleLine;
        if (c.cut)
            text = QFontMetrics(f).elidedText(text, Qt::ElideRight, item.box.width());
    }
    // Without a cut, text wider than its box, or wrapped text taller than it, still prints whole.
    if (!c.cut)
        flags |= Qt::TextDontClip;
    p.drawText(item.box, flags, text);
}

} // namespace

Control* Section::control(const QString& n)
{
    for (Control& c : controls)
        if (c.name == n)
            return &c;
    return nullptr;
}

QVariant Data::value(int row, const QString& field) const
{
    if (row < 0 || row >= rows.size())
        return QVariant();
    // The first field that matches wins, and a row shorter than the field list yields an empty
    // value.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i < rows[row].size() ? rows[row][i] : QVariant();
    return QVariant();
}

Control* Report::control(const QString& n)
{
    for (Section* s : {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter})
        if (Control* c = s->control(n))
            return c;
    return nullptr;
}

QString ValueText(const QVariant& value, const QString& format)
{
    return qv::IsEmptyOrNull(value) ? QString() : qv::Format(value, format);
}

// With page height 1000, report header 200, page header and footer 100 each and details of 300,
// bodyEnd is 900 and y starts at 300. Two rows end exactly at 900 and fit; the third opens page 1
// at y = 100.
Pagination Paginate(const Report& r, int pageHeight)
{
    Pagination pg;
    const int detail = shown(r.detail), header = shown(r.pageHeader);
    const int bodyEnd = pageHeight - shown(r.pageFooter);
    const int records = r.detail.visible ? int(r.data.rows.size()) : 0;
    int page = 0;
    int y = shown(r.reportHeader) + header;
    int top = y; // where this page's details start: a page takes at least one
    for (int i = 0; i < records; ++i) {
        // The y > top test keeps a detail taller than the body from leaving an empty page before
        // it.
        if (y + detail > bodyEnd && y > top) {
            ++page;
            y = top = header;
        }
        pg.detailPage.append(page);
        y += detail;
    }
    if (y + shown(r.reportFooter) > bodyEnd && y > top)
        ++page;
    pg.footerPage = page;
    pg.pageCount = page + 1;
    return pg;
}

QVector<Placed> Place(const Report& r, int pageWidth, int pageHeight)
{
    const Pagination pg = Paginate(r, pageHeight);
    // A report wider than the page starts at the left edge instead of at a negative offset.
    const int x = r.width > 0 ? qMax(0, (pageWidth - r.width) / 2) : 0;
    QVector<Placed> out;
    int row = 0;
    for (int page = 0; page < pg.pageCount; ++page) {
        int y = 0;
        if (page == 0) {
            placeSection(r, r.reportHeader, page, pg.pageCount, x, y, 0, &out);
            y += shown(r.reportHeader);
        }
        placeSection(r, r.pageHeader, page, pg.pageCount, x, y, 0, &out);
        y += shown(r.pageHeader);
        // The row index carries on from page to page, which works because detailPage never
        // decreases.
        for (; row < pg.detailPage.size() && pg.detailPage[row] == page; ++row) {
            placeSection(r, r.detail, page, pg.pageCount, x, y, row, &out);
            y += shown(r.detail);
        }
        if (page == pg.footerPage)
            placeSection(r, r.reportFooter, page, pg.pageCount, x, y, 0, &out);
        placeSection(r, r.pageFooter, page, pg.pageCount, x, pageHeight - shown(r.pageFooter), 0, &out);
    }
    return out;
}

int Render(QPagedPaintDevice& device, const Report& r)
{
    // Margins go in before the paint rectangle is read, since they change the printable area; 20
    // twips make a point.
    if (r.margins) {
        const QMargins& m = *r.margins;
        device.setPageMargins(QMarginsF(m.left() / 20.0, m.top() / 20.0, m.right() / 20.0, m.bottom() / 20.0), QPageLayout::Point);
    }
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    const int pageHeight = int(area.height() * 20); // points to twips
    const int pageWidth = int(area.width() * 20);
    const QVector<Placed> placed = Place(r, pageWidth, pageHeight);
    const int pages = Paginate(r, pageHeight).pageCount;
    QPainter p;
    if (!p.begin(&device))
        return 0;
    const double scale = device.logicalDpiX() / 1440.0;
    for (int page = 0; page < pages; ++page) {
        // Beginning the painter already opens the first page.
        if (page > 0)
            device.newPage();
        // The scale would otherwise multiply with the previous page's. At 600 dpi it is 600 /
        // 1440, so 1440 twips span 600 device pixels.
        p.resetTransform();
        p.scale(scale, scale);
        for (const Placed& item : placed)
            if (item.page == page)
                paint(p, item);
    }
    p.end();
    return pages;
}

} // namespace qv::report
