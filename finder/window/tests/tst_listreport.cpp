// The banded list report rendered to PDF and read back with pdftotext.
#include "bandedreport.h"
#include "listreport.h"
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv::finder;

namespace {
// Returns what pdftotext writes to its standard output, which the "-" argument selects in place of
// a file. The -layout option keeps text from the same printed line together, so a label and its
// value can be matched with only spaces between them. When the program gives no output the result
// is an empty string, and the text checks of the caller fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Row i has quota 1234.5 + i, so the quotas start at 1.235,50 and the 1.234,50 of the sum caption
// cannot be mistaken for a row's value.
ListReport sample(int rows)
{
    ListReport r;
    r.title = QStringLiteral("Listagem de Sócios");
    // The columns touch: 0 + 1500 = 1500 and 1500 + 4000 = 5500.
    r.columns = {{1, QStringLiteral("Número"), 0, 1500, 1, QStringLiteral("id"), QString()},
                 {2, QStringLiteral("Nome"), 1500, 4000, 0, QStringLiteral("nome"), QString()},
                 {3, QStringLiteral("Quota"), 5500, 1500, 1, QStringLiteral("quota"), QStringLiteral("#,##0.00")}};
    // The sum is fixed text, independent of the rows, and the two empty captions stand for sums
    // that are not used.
    r.sumCaptions = {QStringLiteral("Total quotas:  1.234,50"), QString(), QString()};
    r.printedOn = QStringLiteral("Impresso a 05-03-2011 09:07 por ana");
    QVector<QVector<QVariant>> data;
    for (int i = 1; i <= rows; ++i)
        data.append({i, QStringLiteral("Sócio %1").arg(i), 1234.5 + i});
    r.rows = qv::db::Recordset::FromRows({QStringLiteral("id"), QStringLiteral("nome"), QStringLiteral("quota")}, data);
    return r;
}
} // namespace

class tst_ListReport : public QObject {
    Q_OBJECT
private slots:
    void pagination_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<int>("pages");
        // Zero-based page of the last record, or -1 when there are no records.
        QTest::addColumn<int>("lastDetailPage");
        // Body of a page: height - 390 footer; first page also loses the 390 report header.
        QTest::newRow("no records") << 0 << 16000 << 1 << -1;
        QTest::newRow("one record") << 1 << 16000 << 1 << 0;
        // 16000 - 390 - 390 - 360 = 14860 -> 46 lines of 322 on the first page.
        QTest::newRow("first page full") << 46 << 16000 << 2 << 0; // the report footer moves on
        // Records 1 to 46 fill page 0 and the 47th opens page 1. The page count is 2 here as in
        // the row before, so only the last detail page tells the two cases apart.
        QTest::newRow("second page") << 47 << 16000 << 2 << 1;
    }
    void pagination()
    {
        QFETCH(int, records);
        QFETCH(int, pageHeight);
        QFETCH(int, pages);
        QFETCH(int, lastDetailPage);
        const ReportPagination pg = Paginate(records, pageHeight);
        QCOMPARE(pg.pageCount, pages);
        // An empty list has no last element to read, hence the separate -1.
        QCOMPARE(pg.detailPage.isEmpty() ? -1 : pg.detailPage.last(), lastDetailPage);
        QVERIFY(pg.footerPage == pages - 1);
    }

    void rendersCaptionsRowsSumsAndPageNumbers()
    {
        // Deleted with its contents at the end of the test, so the PDF must be read before that.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("listagem.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const int pages = RenderListReport(printer, sample(60));
        // Sixty records exceed the first page and fit on the second.
        QCOMPARE(pages, 2);
        const QString text = pdfText(pdf);
        if (qEnvironmentVariableIsSet("QV_DUMP"))
            qInfo().noquote() << text;
        // 1.235,50 is the formatted quota of the first row, 1234.5 + 1.
        for (const char* s : {"Listagem de Sócios", "Número", "Nome", "Quota", "Sócio 1", "Sócio 60", "1.235,50",
                              "Total de registos listados:", "Processado por Computador",
                              "Impresso a 05-03-2011 09:07 por ana", "Página:"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Página:\\s+1\\s*/\\s*2"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Página:\\s+2\\s*/\\s*2"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total quotas:\\s+1\\.234,50"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total de registos listados:\\s+60"))));
        QCOMPARE(text.count(QStringLiteral("Número")), 2); // captions on every page
        QCOMPARE(text.count(QStringLiteral("Listagem de Sócios")), 1); // title once
    }

    void emptyCellsAndFormats()
    {
        QCOMPARE(qv::report::ValueText(QVariant(), QString()), QString());
        // The pattern is written with a comma for groups and a point for decimals, but the text
        // comes out with them the other way round.
        QCOMPARE(qv::report::ValueText(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1.234,50"));
        QCOMPARE(qv::report::ValueText(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    }
};

QTEST_MAIN(tst_ListReport)
#include "tst_listreport.moc"
