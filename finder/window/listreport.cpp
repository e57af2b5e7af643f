/*
 * Turns a ListReport into a banded report and passes it to qv::report for drawing or page
 * counting. layout() builds the five bands, and RenderListReport() then adds the data. Cells and
 * data meet only through the field names c0, c1 and so on, so columns, field names and row values
 * must stay in the same order. Paginate() uses the same layout, which keeps its page breaks tied
 * to the design that is printed.
 */
#include "listreport.h"
#include "bandedreport.h"
#include <QPrinter>

namespace qv::finder {

namespace {

using qv::report::Control;

const QColor kDarkGrey(0x40, 0x40, 0x40);
const QColor kGrey(0x80, 0x80, 0x80);

// Maps the numeric alignment to the report's own: 1 is right, 2 is centre, and everything else, 0
// included, is left.
Control::Align align(int a)
{
    return a == 1 ? Control::Align::Right : a == 2 ? Control::Align::Centre : Control::Align::Left;
}

// Makes a fixed text. layout() also starts from it for data cells, giving an empty caption and
// then changing the kind and adding a field.
Control label(const QString& name, const QRect& place, int a, const QString& caption, int size, const QColor& colour,
              bool bold = false, bool italic = false)
{
    Control c;
    c.name = name;
    c.place = place;
    c.align = align(a);
    c.caption = caption;
    c.fontSize = size;
    c.colour = colour;
    c.bold = bold;
    c.italic = italic;
    return c;
}

// Makes a filled rectangle with a grey border. The header's background and the thin footer rules,
// 45 units high, are both made this way.
Control box(const QString& name, const QRect& place, const QColor& fill)
{
    Control c;
    c.kind = Control::Kind::Box;
    c.name = name;
    c.place = place;
    c.border = kGrey;
    c.fill = fill;
    return c;
}

/** The design of `Listagem` with the report's columns, sums and rows (a field per column: c0, c1, ...). */
qv::report::Report layout(const ListReport& r, int records)
{
    // The record count is passed separately because Paginate() has a number of records but no
    // rows. It is used only for the total in the report footer.
    qv::report::Report d;
    d.name = QStringLiteral("Listagem");
    d.title = r.title;
    d.width = ListReport::PrintableWidth;
    d.reportHeader = {QStringLiteral("Section4"), ReportBands::ReportHeader, true,
                      {label(QStringLiteral("Titulo"), QRect(0, 30, 10515, 300), 2, r.title, 225, Qt::black, true)}};
    d.pageHeader = {QStringLiteral("Section2"), ReportBands::PageHeader, true,
                    {box(QStringLiteral("Shape1"), QRect(0, 15, 10530, 315), QColor(0xE0, 0xE0, 0xE0))}};
    d.detail = {QStringLiteral("Section1"), ReportBands::Detail, true, {}};
    // Each column puts a caption in the page header and a cell in the detail band, with the same
    // left edge, width and alignment so that they line up. Control names count from 1 and fields
    // from 0: the first column gives Label1, Text1 and c0.
    for (int i = 0; i < r.columns.size(); ++i) {
        const ReportColumn& c = r.columns[i];
        Control caption = label(QStringLiteral("Label%1").arg(i + 1), QRect(c.left, 60, c.width, 240), c.align, c.caption, 165, kDarkGrey, true);
        // Set on both caption and cell, so the two treat text wider than the column alike.
        caption.cut = true;
        d.pageHeader.controls.append(caption);
        Control cell = label(QStringLiteral("Text%1").arg(i + 1), QRect(c.left, 45, c.width, 270), c.align, QString(), 165, kDarkGrey);
        cell.kind = Control::Kind::TextBox;
        cell.field = QStringLiteral("c%1").arg(i);
        cell.format = c.format;
        cell.cut = true;
        d.detail.controls.append(cell);
    }
    d.reportFooter = {QStringLiteral("Section5"), ReportBands::ReportFooter, true,
                      {box(QStringLiteral("Line2"), QRect(0, 30, 10530, 45), QColor(0xC0, 0xC0, 0xC0)),
                       label(QStringLiteral("Label_Total_Caption"), QRect(7020, 150, 2715, 195), 0,
                             QStringLiteral("Total de registos listados:"), 165, Qt::black),
                       label(QStringLiteral("Label_Total"), QRect(9840, 135, 660, 225), 1, QString::number(records), 165, Qt::black)}};
    // Each value sits 15 units lower than its caption, as with 390 and 405 for the first sum.
    // Change the two tables together.
    static const int capTops[3] = {390, 645, 885};
    static const int valTops[3] = {405, 660, 900};
    // All three sums are placed every time. An unused one has empty texts and prints blank, and
    // the others do not move up into its place.
    for (int n = 0; n < 3; ++n) {
        d.reportFooter.controls.append(label(QStringLiteral("Label_Sum%1_Caption").arg(n + 1), QRect(7020, capTops[n], 3480, 195), 1,
                                             r.sumCaptions[n], 165, Qt::black));
        d.reportFooter.controls.append(
            label(QStringLiteral("Label_Sum%1").arg(n + 1), QRect(8985, valTops[n], 1515, 195), 1, r.sumValues[n], 165, Qt::black));
    }
    d.pageFooter = {QStringLiteral("Section3"), ReportBands::PageFooter, true,
                    {box(QStringLiteral("Line1"), QRect(0, 30, 10530, 45), QColor(0xC0, 0xC0, 0xC0)),
                     label(QStringLiteral("Label_Processado"), QRect(0, 135, 10545, 255), 2, QStringLiteral("Processado por Computador"),
                           165, kGrey, false, true),
                     label(QStringLiteral("Label_Impressao"), QRect(15, 120, 4020, 255), 0, r.printedOn, 165, Qt::black),
                     label(QStringLiteral("Label_Pagina"), QRect(8460, 120, 570, 255), 0, QStringLiteral("Página:"), 165, Qt::black,
                           false, true),
                     label(QStringLiteral("Label_Page"), QRect(9060, 120, 585, 240), 1, QStringLiteral("%p"), 165, Qt::black, false, true),
                     label(QStringLiteral("Label_Bar"), QRect(9690, 120, 135, 240), 0, QStringLiteral("/"), 165, Qt::black, false, true),
                     label(QStringLiteral("Label_Pages"), QRect(9870, 120, 675, 240), 0, QStringLiteral("%P"), 165, Qt::black, false,
                           true)}};
    return d;
}

} // namespace

// Works out the page breaks without a printer or any data. The report is empty apart from
// recordCount blank rows, so the result rests on the design, the number of rows and the page
// height.
ReportPagination Paginate(int recordCount, int pageHeight)
{
    qv::report::Report d = layout(ListReport(), recordCount);
    d.data.rows.resize(recordCount);
    const qv::report::Pagination p = qv::report::Paginate(d, pageHeight);
    return {p.detailPage, p.footerPage, p.pageCount};
}

int RenderListReport(QPrinter& printer, const ListReport& r)
{
    // The rows are collected before the layout is built, because the footer prints their number. A
    // missing or closed recordset gives no rows, and the report is still rendered with a total of
    // 0.
    QVector<QVector<QVariant>> rows;
    if (r.rows && r.rows->IsOpen()) {
        // Starts from the first row every time. The preview can render the same recordset
        // repeatedly, and each earlier pass leaves it at the end.
        r.rows->MoveFirst();
        while (!r.rows->EOF_()) {
            QVector<QVariant> line;
            // Values are fetched by the column's field name but stored by position, so value i
            // belongs to field c followed by i. A recordset field that no column uses is left out.
            for (const ReportColumn& c : r.columns)
                line.append(r.rows->Value(c.field));
            rows.append(line);
            r.rows->MoveNext();
        }
    }
    qv::report::Report d = layout(r, int(rows.size()));
    // The names must match those layout() gave the cells, and their order must match the values in
    // each row.
    for (int i = 0; i < r.columns.size(); ++i)
        d.data.fields.append(QStringLiteral("c%1").arg(i));
    d.data.rows = rows;
    // The renderer's result is passed back unchanged; printOrPreview() reads 0 as a failure.
    return qv::report::Render(printer, d);
}

} // namespace qv::finder
