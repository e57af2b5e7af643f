// Banded reports: where sections and controls land on pages, page numbers, hidden parts, and the painted
// PDF with its margins.
#include "bandedreport.h"
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv::report;

namespace {

// Builds a visible-by-default control from its name, its place within the section and its caption;
// sample turns one into a text box afterwards.
Control label(const QString& name, const QRect& place, const QString& caption)
{
    Control c;
    c.name = name;
    c.place = place;
    c.caption = caption;
    return c;
}

/** Report header 500, page header 300, detail 1000, page footer 400, report footer 800; rows 1..n. */
Report sample(int rows)
{
    Report r;
    // Each section is given as name, height, visibility and controls; the heights are what the
    // page sums in the tests add up.
    r.reportHeader = {QStringLiteral("Section4"), 500, true, {label(QStringLiteral("Titulo"), QRect(0, 0, 3000, 300), QStringLiteral("Título"))}};
    r.pageHeader = {QStringLiteral("Section2"), 300, true, {label(QStringLiteral("Cabecalho"), QRect(0, 0, 3000, 300), QStringLiteral("Nome"))}};
    Control cell = label(QStringLiteral("Text1"), QRect(100, 200, 3000, 300), QString());
    cell.kind = Control::Kind::TextBox;
    // The data names this field "nome", so the cells get their text just when the lookup ignores
    // case.
    cell.field = QStringLiteral("NOME");
    r.detail = {QStringLiteral("Section1"), 1000, true, {cell}};
    // Place replaces %p with the page's number, counted from 1, and %P with the number of pages.
    r.pageFooter = {QStringLiteral("Section3"), 400, true, {label(QStringLiteral("Pagina"), QRect(0, 0, 3000, 300), QStringLiteral("Página %p de %P"))}};
    r.reportFooter = {QStringLiteral("Section5"), 800, true, {label(QStringLiteral("Fim"), QRect(0, 0, 3000, 300), QStringLiteral("Fim"))}};
    r.data.fields = {QStringLiteral("nome")};
    for (int i = 1; i <= rows; ++i)
        r.data.rows.append({QStringLiteral("Sócio %1").arg(i)});
    return r;
}

// Picks the placed copies of one control in the order Place returned them, so an index counts its
// appearances; an unknown name gives an empty list.
QList<Placed> named(const QVector<Placed>& all, const QString& name)
{
    QList<Placed> out;
    for (const Placed& p : all)
        if (p.control->name == name)
            out << p;
    return out;
}

} // namespace

// Checks the layout in three stages: Paginate for page breaks alone, Place for boxes and texts,
// and Render for a real PDF. All start from sample, whose round heights let the expected numbers
// be added up by hand.
class TstBandedReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagination_data();
    void pagination();
    void placesAndNumbers();
    void hiddenPartsAndTallDetail();
    void rendersWithMargins();
};

void TstBandedReport::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // The last detail's page and the footer's page count from 0, while pages is a total; -1 stands
    // for a report without details.
    QTest::addColumn<int>("lastDetailPage");
    QTest::addColumn<int>("footerPage");
    // A page of 5000: 500 + 300 above the first page's details, 300 on the others, 400 below.
    QTest::newRow("none") << 0 << 1 << -1 << 0;
    QTest::newRow("two and the footer") << 2 << 1 << 0 << 0;     // 800 + 2000 + 800 <= 4600
    QTest::newRow("footer just fits") << 3 << 1 << 0 << 0;       // 800 + 3000 + 800 = 4600
    QTest::newRow("fourth on a new page") << 4 << 2 << 1 << 1;   // 3800 + 1000 > 4600
    QTest::newRow("footer moves on") << 7 << 3 << 1 << 2;        // 300 + 4000 + 800 > 4600
    // The third page holds one detail and the report footer, 300 + 1000 + 800 = 2100, so nothing
    // moves on.
    QTest::newRow("eight") << 8 << 3 << 2 << 2;                  // 3 + 4 + 1
}

void TstBandedReport::pagination()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, lastDetailPage);
    QFETCH(int, footerPage);
    const Pagination p = Paginate(sample(rows), 5000);
    QCOMPARE(p.pageCount, pages);
    // detailPage has one entry per row, so last() must not be called on the empty list of a report
    // without rows.
    QCOMPARE(p.detailPage.isEmpty() ? -1 : p.detailPage.last(), lastDetailPage);
    QCOMPARE(p.footerPage, footerPage);
}

void TstBandedReport::placesAndNumbers()
{
    Report r = sample(4);
    r.width = 4000; // centred on a page 6000 wide
    const QVector<Placed> all = Place(r, 6000, 5000);
    const QList<Placed> cells = named(all, QStringLiteral("Text1"));
    QCOMPARE(cells.size(), 4);
    // Across: (6000 - 4000) / 2 = 1000 for the centring plus the control's own 100. Down: 500 +
    // 300 for the headers plus its own 200.
    QCOMPARE(cells[0].box, QRect(1100, 1000, 3000, 300)); // 1000 across, below both headers
    QCOMPARE(cells[0].text, QStringLiteral("Sócio 1"));   // the field in another case
    QCOMPARE(cells[3].page, 1);
    QCOMPARE(cells[3].box.top(), 300 + 200);              // the page header alone above it
    // The report header appears once, the page header on both pages.
    QCOMPARE(named(all, QStringLiteral("Titulo")).size(), 1);
    QCOMPARE(named(all, QStringLiteral("Cabecalho")).size(), 2);
    const QList<Placed> footers = named(all, QStringLiteral("Pagina"));
    QCOMPARE(footers.size(), 2);
    QCOMPARE(footers[1].text, QStringLiteral("Página 2 de 2"));
    // The page footer is pinned to the bottom of the page, whereas the report footer checked next
    // follows straight after the last detail.
    QCOMPARE(footers[1].box.top(), 5000 - 400);
    QCOMPARE(named(all, QStringLiteral("Fim")).value(0).box.top(), 300 + 1000);
    // A null value gives empty text, not a formatted zero. A number takes its digits from the
    // pattern but is written with a dot for thousands and a decimal comma.
    QCOMPARE(ValueText(QVariant(), QStringLiteral("0.00")), QString());
    QCOMPARE(ValueText(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
}

// A hidden section takes no room and shows nothing; a hidden control is left out; a detail taller than a page
// takes a page of its own rather than leaving pages empty.
void TstBandedReport::hiddenPartsAndTallDetail()
{
    Report r = sample(2);
    r.reportHeader.visible = false;
    r.detail.control(QStringLiteral("Text1"))->visible = false;
    // The report finds a control by name in whichever section holds it, and returns null for an
    // unknown name.
    QVERIFY(r.control(QStringLiteral("Fim")));
    QVERIFY(!r.control(QStringLiteral("nenhum")));
    QVector<Placed> all = Place(r, 6000, 5000);
    QVERIFY(named(all, QStringLiteral("Titulo")).isEmpty());
    QVERIFY(named(all, QStringLiteral("Text1")).isEmpty());
    // Without the hidden header's 500, the footer lies below the page header and two details; the
    // hidden cell does not shrink its section.
    QCOMPARE(named(all, QStringLiteral("Fim")).value(0).box.top(), 300 + 2000);

    r = sample(3);
    r.detail.height = 9000;
    const Pagination p = Paginate(r, 5000);
    QCOMPARE(p.detailPage, (QVector<int>{0, 1, 2}));
    // Three details fill a page each, and the report footer, finding no room after the last, takes
    // the fourth.
    QCOMPARE(p.pageCount, 4);
}

void TstBandedReport::rendersWithMargins()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.pdf"));
    QPdfWriter pdf(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    Report r = sample(30);
    // Report lengths are in twentieths of a point: 1440 is one inch, the 72 points checked below.
    r.margins = QMargins(1440, 1440, 1440, 1440);
    // With 400 kept for the page footer, 13557 remain: 800 + 12000 fits on the first page and 300
    // + 13000 on the second, leaving five details for the third.
    QCOMPARE(Render(pdf, r), 3); // 13957 high: 12 + 13 + 5 details
    QCOMPARE(pdf.pageLayout().margins(QPageLayout::Point), QMarginsF(72, 72, 72, 72));
    QProcess p;
    // Needs the pdftotext program on the path; the final "-" sends the text to standard output,
    // where it is read back.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Finding the first and last rows, the page number and both report sections shows that text
    // from the first page to the last reached the PDF.
    for (const QString& s : {QStringLiteral("Título"), QStringLiteral("Sócio 1"), QStringLiteral("Sócio 30"), QStringLiteral("Página 3 de 3"),
                             QStringLiteral("Fim")})
        QVERIFY2(text.contains(s), qPrintable(s));
}

QTEST_MAIN(TstBandedReport)
#include "tst_bandedreport.moc"
