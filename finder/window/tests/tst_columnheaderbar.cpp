// The drawn column-header bar, in the search window and on the desktop: geometry from the list's widths,
// drag limits, sort mark, hover.
#include "columnheaderbar.h"
#include "twips.h"
#include <QtTest>

using namespace qv::finder;
using Variant = ColumnHeaderBar::Variant;
// Lets the data tables carry a variant in a column and QFETCH read it back. The macro must stand
// at global scope, outside the test class.
Q_DECLARE_METATYPE(ColumnHeaderBar::Variant)

class tst_ColumnHeaderBar : public QObject {
    Q_OBJECT

    struct Fixture {
        QWidget host;
        QVector<double> widths;
        QVector<int> aligns;
        QStringList texts;
        QStringList hovered;
        QList<int> clicked, menus;
        ColumnHeaderBar* bar = nullptr;
        // The callbacks below capture this, so a Fixture must stay where it was built: a copy or a
        // move would leave them pointing at the old object.
        explicit Fixture(QVector<double> w, QVector<int> a = {}, Variant variant = Variant::Search)
            : widths(std::move(w)), aligns(std::move(a))
        {
            host.resize(1164, 900);
            for (int i = 0; i < widths.size(); ++i)
                texts << QStringLiteral("Coluna %1").arg(i + 1);
            // Without given alignments each column gets 0, so that the alignment callback has an
            // entry to read for each width.
            if (aligns.isEmpty())
                aligns.fill(0, widths.size());
            HeaderColumns c;
            // The bar asks for columns counted from 1, while widths, aligns and texts count from
            // 0, hence the col - 1 in each callback. The widths are written back through setWidth,
            // so a test can read the result of a drag straight from f.widths.
            c.count = [this] { return int(widths.size()); };
            c.width = [this](int col) { return widths[col - 1]; };
            c.setWidth = [this](int col, double tw) { widths[col - 1] = tw; };
            c.alignment = [this](int col) { return aligns[col - 1]; };
            c.text = [this](int col) { return texts[col - 1]; };
            bar = new ColumnHeaderBar(&host, c, &host, variant);
            bar->groundZero = [this](const QString& n) { hovered << n; };
            bar->captionClicked = [this](int k) { clicked << k; };
            bar->captionMenu = [this](int k) { menus << k; };
            // isVisible() is true only when the parents are shown too, so without this the
            // visibility checks in the tests would fail whatever the bar did.
            host.show();
        }
    };

private slots:
    void fillPlacesEveryElement_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("label0");
        QTest::addColumn<int>("stripTop");
        // The first caption does not start equally far from the origin in both variants: 15 twips
        // in for the search window (120 - 105), 45 on the desktop (3045 - 3000).
        QTest::newRow("search window") << Variant::Search << 105 << 120 << 4605;
        QTest::newRow("desktop") << Variant::Desktop << 3000 << 3045 << 1650;
    }
    void fillPlacesEveryElement()
    {
        QFETCH(Variant, variant);
        QFETCH(int, origin);
        QFETCH(int, label0);
        QFETCH(int, stripTop);
        Fixture f({1500, 2000, 1000}, {0, 1, 2}, variant);
        QCOMPARE(f.bar->origin(), origin);
        QCOMPARE(TwTop(f.bar->strip()), stripTop);
        QCOMPARE(f.bar->strip()->objectName(), QStringLiteral("ListView1_Bar_Fundo"));
        QVERIFY(!f.bar->labels()[0]->isVisible()); // a new bar shows only its strip
        f.bar->FillHeaders();
        QCOMPARE(f.bar->labels().size(), 3);
        QCOMPARE(f.bar->handles().size(), 3);
        // Separators and handles centred on each boundary: O + S(k) + W(k+1) - 38.
        const int expectedSep[3] = {origin + 1500 - 38, origin + 3500 - 38, origin + 4500 - 38};
        // In the search window, with origin 105, the three boundaries are expected at 1567, 3567
        // and 4567. A handle lies exactly on its separator, so the grip is where the line is
        // drawn.
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(TwLeft(f.bar->separators()[k]), expectedSep[k]);
            QCOMPARE(TwLeft(f.bar->handles()[k]), expectedSep[k]);
            QVERIFY(f.bar->labels()[k]->isVisible());
            QVERIFY(f.bar->separators()[k]->isVisible());
            QVERIFY(f.bar->handles()[k]->isVisible());
            QCOMPARE(TwTop(f.bar->labels()[k]), stripTop + 60);
            QCOMPARE(f.bar->labels()[k]->caption(), f.texts[k]);
            QCOMPARE(f.bar->labels()[k]->alignment(), f.aligns[k]);
            QVERIFY(!f.bar->hoverImages()[k]->isVisible());
            QVERIFY(!f.bar->pressedImages()[k]->isVisible());
        }
        QCOMPARE(TwLeft(f.bar->labels()[0]), label0); // design place kept
        // A caption is 105 narrower than its column. From the second column on it starts 45 after
        // the boundary and so ends 60 before the next one: 45 + 1895 = 1940 of 2000.
        QCOMPARE(TwWidth(f.bar->labels()[0]), 1500 - 105);
        QCOMPARE(TwWidth(f.bar->hoverImages()[0]), 1500 - 15);
        QCOMPARE(TwLeft(f.bar->labels()[1]), origin + 1500 + 45);
        QCOMPARE(TwWidth(f.bar->labels()[1]), 2000 - 105);
        // Hover images after the first are inset by 15 at both edges: the third starts 15 in and
        // is 970 wide in a column of 1000. The first gives up 15 in all, not 30.
        QCOMPARE(TwLeft(f.bar->hoverImages()[2]), origin + 3500 + 15);
        QCOMPARE(TwWidth(f.bar->hoverImages()[2]), 1000 - 30);
        QVERIFY(!f.bar->sortMark()->isVisible()); // a fill never shows the mark
        // The sort mark stands 150 (search) or 135 (desktop) below the strip's top.
        QCOMPARE(TwTop(f.bar->sortMark()), stripTop + (variant == Variant::Desktop ? 135 : 150));
    }

    void clearLeavesMembersZeroHidden()
    {
        Fixture f({1500, 2000});
        f.bar->FillHeaders();
        // Shows the sort mark first, so that the check after ClearHeaders proves that clearing
        // hides it; a fill alone would leave it hidden anyway.
        f.bar->SetColumnOrder(1);
        QVERIFY(f.bar->sortMark()->isVisible());
        f.bar->ClearHeaders();
        // Clearing keeps element 0 of each array as a hidden member, so the size drops to 1 and
        // not to 0. Code that counts columns by these arrays must allow for that.
        QCOMPARE(f.bar->labels().size(), 1);
        QCOMPARE(f.bar->hoverImages().size(), 1);
        QVERIFY(!f.bar->labels()[0]->isVisible());
        QVERIFY(!f.bar->separators()[0]->isVisible());
        QVERIFY(!f.bar->sortMark()->isVisible());
        f.bar->FillHeaders(); // a cleared bar fills again
        QCOMPARE(f.bar->labels().size(), 2);
    }

    void dragLimits_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("dx");
        QTest::addColumn<bool>("moves");
        for (const auto& [v, name] : {std::pair{Variant::Search, "search: "}, std::pair{Variant::Desktop, "desktop: "}}) {
            const QByteArray n(name);
            // sep0 at O + 1500 - 38; - 1372 brings it to O + 90
            QTest::newRow(n + "first column shrinks to 128") << v << 0 << -1372.0 << true;
            // One twip further puts the separator at O + 89 and the column at 127, and the whole
            // move is refused, not cut back to the limit.
            QTest::newRow(n + "first column below 128") << v << 0 << -1373.0 << false;
            QTest::newRow(n + "second column to 120") << v << 1 << -1880.0 << true; // sep1 - 1880 = sep0 + 120
            // Later columns are measured from the separator before them and may go down to 120,
            // against 128 for the first: 2000 - 1881 = 119 is refused.
            QTest::newRow(n + "second column below 120") << v << 1 << -1881.0 << false;
            QTest::newRow(n + "widening") << v << 1 << 600.0 << true;
        }
    }
    void dragLimits()
    {
        QFETCH(Variant, variant);
        QFETCH(int, handle);
        QFETCH(double, dx);
        QFETCH(bool, moves);
        Fixture f({1500, 2000, 1000}, {}, variant);
        f.bar->FillHeaders();
        // The press is at x = 30 inside the handle and the move goes to 30 + dx, so the distance
        // dragged is dx and not the raw x. The 1 says that the button is held.
        f.bar->HandleDown(handle, 1, 30);
        const int sepBefore = TwLeft(f.bar->separators()[handle]);
        // Handle 2 is never the one dragged here, so its separator shows whether the columns to
        // the right are carried along.
        const int lastSep = TwLeft(f.bar->separators()[2]);
        const double widthBefore = f.widths[handle];
        f.bar->HandleMove(handle, 1, 30 + dx);
        if (moves) {
            QCOMPARE(TwLeft(f.bar->separators()[handle]), sepBefore + int(dx));
            QCOMPARE(TwLeft(f.bar->separators()[2]), lastSep + int(dx)); // everything right of it follows
            QCOMPARE(f.widths[handle], widthBefore + dx);
            // The caption is resized during the move, before any release. At the limit of 128 it
            // is still 23 wide, and at 120 it is 15.
            QCOMPARE(TwWidth(f.bar->labels()[handle]), int(widthBefore + dx) - 105);
        } else {
            QCOMPARE(TwLeft(f.bar->separators()[handle]), sepBefore);
            QCOMPARE(f.widths[handle], widthBefore);
        }
        QCOMPARE(f.bar->columnBarX(), int(30 + dx)); // the refused move is lost
    }

    void refusedMoveIsLostAndMarkFollows_data()
    {
        QTest::addColumn<Variant>("variant");
        QTest::newRow("search window") << Variant::Search;
        QTest::newRow("desktop") << Variant::Desktop;
    }
    void refusedMoveIsLostAndMarkFollows()
    {
        QFETCH(Variant, variant);
        Fixture f({1500, 2000}, {}, variant);
        f.bar->FillHeaders();
        f.bar->HandleDown(0, 1, 0);
        // The column is 1500 wide, so 2000 to the left is beyond its limit. The bar still takes
        // -2000 as the last pointer position, and the next move is measured from there.
        f.bar->HandleMove(0, 1, -2000); // refused
        const int sep = TwLeft(f.bar->separators()[0]);
        f.bar->HandleMove(0, 1, -1900); // +100 from the lost position: moves at once
        QCOMPARE(TwLeft(f.bar->separators()[0]), sep + 100);
        QVERIFY(f.bar->sortMark()->isVisible()); // a held move places the mark beside Column_Order
        f.bar->HandleMove(0, 0, 500);            // no button held: nothing at all
        QCOMPARE(TwLeft(f.bar->separators()[0]), sep + 100);
        // The release must leave both handles shown and on their separators. Handle 1 is checked
        // as well because its boundary moved when column 0 was widened.
        f.bar->HandleUp(0);
        QVERIFY(f.bar->handles()[0]->isVisible() && f.bar->handles()[1]->isVisible());
        QCOMPARE(TwLeft(f.bar->handles()[1]), TwLeft(f.bar->separators()[1]));
        QCOMPARE(TwLeft(f.bar->handles()[0]), TwLeft(f.bar->separators()[0]));
    }

    void sortMarkBesideCaption()
    {
        Fixture f({1500, 2000, 1000}, {0, 1, 2});
        f.bar->FillHeaders();
        // In the search window the label of column 1 starts at 105 + 1500 + 45 = 1650, so the mark
        // is expected at 1850. The column passed in counts from 0, like the labels.
        QVERIFY(f.bar->SetColumnOrder(1)); // right-aligned: label left + 200
        QCOMPARE(TwLeft(f.bar->sortMark()), TwLeft(f.bar->labels()[1]) + 200);
        QVERIFY(f.bar->SetColumnOrder(2)); // centred: label right edge - 200
        QCOMPARE(TwLeft(f.bar->sortMark()), TwLeft(f.bar->labels()[2]) + TwWidth(f.bar->labels()[2]) - 200);
        // There are three columns, so 5 names none of them and the call reports false.
        QVERIFY(!f.bar->SetColumnOrder(5));
    }

    void captionsHoverPressAndClick()
    {
        Fixture f({1500, 2000});
        f.bar->FillHeaders();
        SkinControl* caption = f.bar->labels()[1];
        QTest::mouseMove(caption, QPoint(5, 5));
        // The hover callback receives the name of the element to light up, with the column's index
        // counted from 0 at its end.
        QCOMPARE(f.hovered.last(), QStringLiteral("ListView1_Over_1"));
        QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(f.bar->pressedImages()[1]->isVisible());
        QTest::mouseRelease(caption, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!f.bar->pressedImages()[1]->isVisible());
        // The click is reported with the index from 0, unlike the column callbacks of the fixture,
        // which count from 1.
        QCOMPARE(f.clicked, QList<int>{1});
        QTest::mousePress(caption, Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseRelease(caption, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(f.menus, QList<int>{1});
        QCOMPARE(f.clicked.size(), 1); // a right click does not re-list
    }

    void expansionMovesEveryElement()
    {
        Fixture f({1500, 2000});
        f.bar->FillHeaders();
        // The strip starts at 4605 in this variant. The other elements must keep their distance
        // from it: captions 60 below its top (840), the sort mark 150 below (930), handles and
        // hover images level with it.
        f.bar->MoveToStripTop(780);
        QCOMPARE(TwTop(f.bar->strip()), 780);
        QCOMPARE(TwTop(f.bar->labels()[1]), 840);
        QCOMPARE(TwTop(f.bar->handles()[1]), 780);
        QCOMPARE(TwTop(f.bar->hoverImages()[1]), 780);
        QCOMPARE(TwTop(f.bar->sortMark()), 930);
        QVERIFY(f.bar->labels()[1]->isVisible());
    }
};

// Supplies main() with the QApplication that the fixture's widgets need. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ColumnHeaderBar)
#include "tst_columnheaderbar.moc"
