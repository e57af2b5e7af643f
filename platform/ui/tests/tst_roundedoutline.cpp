// The rounded outline of the frameless windows: every row's inset, for tall and low windows.
#include "roundedoutline.h"

#include <QtTest>

// Compares the region RoundedOutline returns with a table of insets, one per pixel row from top to
// bottom. Each row of rows_data gives a width and such a list; rows() takes the height from the
// list's length and probes both ends of every row.
class TstRoundedOutline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_data();
    void rows();
};

void TstRoundedOutline::rows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("insets"); // one per row, top to bottom

    QList<int> tall{5, 3, 2, 1, 1};
    tall += QList<int>(40, 0);
    tall += QList<int>{1, 1, 2, 3, 5};
    QTest::newRow("100 x 50") << 100 << tall;
    QTest::newRow("11 rows: one full row") << 20 << QList<int>{5, 3, 2, 1, 1, 0, 1, 1, 2, 3, 5};
    QTest::newRow("10 rows: no full row") << 20 << QList<int>{5, 3, 2, 1, 1, 1, 1, 2, 3, 5};
    // The top corner wins where the two overlap: only the sixth row is left for the bottom one,
    // with its last inset, 5.
    QTest::newRow("6 rows: the top five keep the top insets") << 20 << QList<int>{5, 3, 2, 1, 1, 5};
    QTest::newRow("3 rows") << 20 << QList<int>{5, 3, 2};
    QTest::newRow("no rows") << 20 << QList<int>{};
}

void TstRoundedOutline::rows()
{
    QFETCH(int, width);
    QFETCH(QList<int>, insets);
    const int height = int(insets.size());
    const QRegion r = qv::RoundedOutline(width, height);
    for (int y = 0; y < height; ++y) {
        const int in = insets.at(y);
        // For width 20 and inset 5, x = 5 and 14 must be inside, 4 and 15 outside.
        QVERIFY2(r.contains(QPoint(in, y)) && r.contains(QPoint(width - 1 - in, y)), qPrintable(QString::number(y)));
        QVERIFY2(!r.contains(QPoint(in - 1, y)) && !r.contains(QPoint(width - in, y)), qPrintable(QString::number(y)));
    }
    // nothing above or below the window
    QCOMPARE(r.isEmpty(), height == 0);
    if (height) {
        QCOMPARE(r.boundingRect().top(), 0);
        QCOMPARE(r.boundingRect().bottom(), height - 1);
    }
}

QTEST_MAIN(TstRoundedOutline)
#include "tst_roundedoutline.moc"
