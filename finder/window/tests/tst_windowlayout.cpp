// Proportional layout: the helpers' arithmetic, the rounded outline, the window's layout pass and the
// list expansion, offscreen.
#include "frmpesquisar.h"
#include "proportional.h"
#include "twips.h"
#include "windowprobe.h"
#include <QListWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

using namespace qv::finder;

// Positions and sizes are in twips, 15 to a pixel, and the sizes used are multiples of 15 where
// they have to survive the conversion to whole pixels. The helper tests move bare widgets; the
// others show a real window and compare its controls with their design positions.
class tst_WindowLayout : public QObject {
    Q_OBJECT
private slots:
    void helpers_data()
    {
        // The enum travels as an int and is cast back in helpers().
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("sharing");
        QTest::addColumn<int>("explicitW");
        QTest::addColumn<int>("dW");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        // Control at 1000, width 3000; window 300 twips wider.
        QTest::newRow("expand along") << int(RplKind::ExpandAlong) << 1 << 1 << 0 << 300 << 1000 << 3300;
        // The 300 extra twips are split into 150 for each control. The second one moves right by
        // the share of the first, to 1150, and grows by its own, to 3150.
        QTest::newRow("expand along, second of two") << int(RplKind::ExpandAlong) << 2 << 2 << 0 << 300 << 1150 << 3150;
        // Moves by (2 - 1) * 300, and at position 1 by nothing.
        QTest::newRow("move along") << int(RplKind::MoveAlong) << 2 << 1 << 0 << 300 << 1300 << 3000;
        QTest::newRow("move along at position 1") << int(RplKind::MoveAlong) << 1 << 1 << 0 << 300 << 1000 << 3000;
        QTest::newRow("zero read as one") << int(RplKind::ExpandAlong) << 0 << 0 << 0 << 300 << 1000 << 3300;
        // (3 - 1) * 50 = 100, and the window's own change of 300 is ignored.
        QTest::newRow("explicit change wins") << int(RplKind::MoveAlong) << 3 << 1 << 50 << 300 << 1100 << 3000;
        // 12.5 goes down to 12 and 37.5 in the next row goes up to 38, as a half goes to the even
        // neighbour.
        QTest::newRow("half to even: 25 / 2 = 12") << int(RplKind::ExpandAlong) << 1 << 2 << 25 << 0 << 1000 << 3012;
        QTest::newRow("half to even: 75 / 2 = 38") << int(RplKind::ExpandAlong) << 1 << 2 << 75 << 0 << 1000 << 3038;
    }
    void helpers()
    {
        QFETCH(int, kind);
        QFETCH(int, position);
        QFETCH(int, sharing);
        QFETCH(int, explicitW);
        QFETCH(int, dW);
        QFETCH(int, left);
        QFETCH(int, width);
        QWidget host;
        QWidget c(&host);
        SetTwGeometry(&c, {1000, 500, 3000, 900});
        int eh = 0;
        // Position and sharing are passed by reference and come back as zero after a success, so a
        // caller has to set them again before each call.
        QVERIFY(Rpl(RplKind(kind), &c, position, sharing, explicitW, eh, {dW, 0}));
        QCOMPARE(TwLeft(&c), left);
        QCOMPARE(TwWidth(&c), width);
        QCOMPARE(TwTop(&c), 500);
        QCOMPARE(position, 0);
        QCOMPARE(sharing, 0);
    }

    void helperKeepsHiddenControlsHiddenAndReportsOverflow()
    {
        QWidget host;
        host.show();
        QWidget hidden(&host);
        hidden.hide();
        SetTwGeometry(&hidden, {100, 100, 100, 100});
        // Position 2 moves the control down by (2 - 1) * 600, from 100 to 700.
        int p = 2, s = 1, ew = 0, eh = 0;
        QVERIFY(Rpl(RplKind::MoveBottom, &hidden, p, s, ew, eh, {0, 600}));
        QCOMPARE(TwTop(&hidden), 700);
        QVERIFY(hidden.isHidden());
        p = 3;
        s = 1;
        // The largest 32-bit value, which at position 3 has to be doubled and no longer fits.
        ew = 0x7FFFFFFF;
        QString err;
        QVERIFY(!Rpl(RplKind::MoveAlong, &hidden, p, s, ew, eh, {}, &err));
        QCOMPARE(p, 3); // not reset on failure
        QVERIFY(!err.isEmpty());
    }

    void layoutPassFollowsTheEdges()
    {
        // A screen far larger than the window, so growing it by 1500 by 600 is not held back.
        frmPesquisar::SetScreenTwips(39990, 29985);
        frmPesquisar w;
        w.EnsureLoaded();
        w.move(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.LastWidth, frmPesquisar::DesignWidth);
        // Measured at the design size, so that the checks below are about the change and not about
        // absolute places.
        const int close0 = TwLeft(w.control(QStringLiteral("ButtonClose")));
        const int sum0 = TwLeft(w.control(QStringLiteral("DSUM3_Label")));
        const int sumTop0 = TwTop(w.control(QStringLiteral("DSUM3_Label")));
        const int over0 = TwLeft(w.control(QStringLiteral("FXSair_Over")));
        const TwRect list0 = TwGeometry(w.ListView1);
        const TwRect params0 = TwGeometry(w.Parametros);
        w.SetTwSize(frmPesquisar::DesignWidth + 1500, frmPesquisar::DesignHeight + 600);
        // The layout pass runs when the resize event arrives, so the test waits until the new
        // width has been noted.
        QTRY_COMPARE(w.LastWidth, frmPesquisar::DesignWidth + 1500);
        QCOMPARE(w.LastHeight, frmPesquisar::DesignHeight + 600);
        QCOMPARE(TwLeft(w.control(QStringLiteral("ButtonClose"))), close0 + 1500);
        QCOMPARE(TwLeft(w.control(QStringLiteral("DSUM3_Label"))), sum0 + 1500);
        QCOMPARE(TwTop(w.control(QStringLiteral("DSUM3_Label"))), sumTop0 + 600);
        QCOMPARE(TwLeft(w.control(QStringLiteral("FXSair_Over"))), over0 + 1500);
        // The list takes up the growth in both directions, while the controls at the right and
        // bottom edges only move.
        QCOMPARE(TwWidth(w.ListView1), list0.width + 1500);
        QCOMPARE(TwHeight(w.ListView1), list0.height + 600);
        QCOMPARE(TwGeometry(w.Parametros), params0); // unchanged
        QCOMPARE(TwTop(w.control(QStringLiteral("ImageBottomRight"))), 9865 + 600);
        QCOMPARE(TwLeft(w.control(QStringLiteral("ImageBottomRight"))), 17205 + 1500);
        QVERIFY(!w.mask().isEmpty());

        // Too narrow: the window takes the screen's width.
        w.SetTwSize(6000, frmPesquisar::DesignHeight);
        QTRY_COMPARE(w.LastWidth, 39990);
        // Measured against the design width, which shows that growing in two steps adds up to the
        // same as growing once.
        QCOMPARE(TwWidth(w.ListView1), list0.width + 39990 - frmPesquisar::DesignWidth);
        w.Unload();
    }

    void heldInsideTheScreen_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("held");
        // Screen of 19995 x 10995 twips (whole pixels); the window starts at its design size.
        QTest::newRow("wider than the screen") << QSize(21495, 10275) << QSize(19995, 10275);
        // Each direction is limited by itself: the width stays at the design's 17460 and only the
        // height is cut to 10995.
        QTest::newRow("higher than the screen") << QSize(17460, 11985) << QSize(17460, 10995);
        QTest::newRow("both") << QSize(24990, 15000) << QSize(19995, 10995);
    }
    void heldInsideTheScreen()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, held);
        // Set before the window is made, and small enough that the sizes asked for do not fit.
        frmPesquisar::SetScreenTwips(19995, 10995);
        frmPesquisar w;
        w.EnsureLoaded();
        w.move(100, 100);
        w.ShowWindow(nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.LastWidth, frmPesquisar::DesignWidth);
        w.SetTwSize(asked.width(), asked.height());
        QTRY_COMPARE(w.TwWindowWidth(), held.width());
        QCOMPARE(w.TwWindowHeight(), held.height());
        QCOMPARE(w.LastWidth, held.width());
        QCOMPARE(w.LastHeight, held.height());
        // The controls stand for the size the window kept, not the one asked for.
        const int dW = held.width() - frmPesquisar::DesignWidth, dH = held.height() - frmPesquisar::DesignHeight;
        // For a width held at 19995 the change is 19995 - 17460 = 2535, which puts the button at
        // 19695.
        QCOMPARE(TwLeft(w.control(QStringLiteral("ButtonClose"))), 17160 + dW);
        QCOMPARE(TwLeft(w.control(QStringLiteral("FXLimpar"))), 15615 + dW);
        QCOMPARE(TwTop(w.control(QStringLiteral("ImageBottom"))), 9865 + dH);
        QCOMPARE(TwLeft(w.control(QStringLiteral("ImageBottomRight"))), 17205 + dW);
        // The outline is 15 twips, one pixel, higher than the window.
        QCOMPARE(w.mask().boundingRect().size(), QSize(TwToPx(held.width()), TwToPx(held.height() + 15)));
        w.Unload();
        // The screen size is shared by all windows of the program, so the large one is put back.
        frmPesquisar::SetScreenTwips(39990, 29985);
    }

    void expansionArithmetic()
    {
        frmPesquisar::SetScreenTwips(39990, 29985);
        frmPesquisar w;
        w.EnsureLoaded();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // This click toggles between the two arrangements, whereas ExpandirListagem() is told
        // which one to take.
        w.mnExpandirListagem_Click();
        QCOMPARE(TwTop(w.control(QStringLiteral("ListView1_Bar_Fundo"))), 780);
        // The list starts 315 twips below its bar in both arrangements: 780 + 315 = 1095 here and
        // 4605 + 315 = 4920 after going back.
        QCOMPARE(TwTop(w.ListView1), 1095);
        QCOMPARE(TwHeight(w.ListView1), 8775);
        QVERIFY(w.state().ListExpanded);
        QVERIFY(w.Parametros->isHidden());
        QVERIFY(w.List2->isHidden());
        w.ExpandirListagem(true); // already expanded: nothing
        QCOMPARE(TwTop(w.ListView1), 1095);
        w.mnExpandirListagem_Click();
        QCOMPARE(TwTop(w.control(QStringLiteral("ListView1_Bar_Fundo"))), 4605);
        QCOMPARE(TwTop(w.ListView1), 4920);
        QCOMPARE(TwHeight(w.ListView1), 4950);
        QVERIFY(!w.Parametros->isHidden());
        // The bottom edge stays where it is: 1095 + 8775 and 4920 + 4950 both give 9870, which is
        // the design height of 10275 less 405.
        QCOMPARE(TwTop(w.ListView1) + TwHeight(w.ListView1), frmPesquisar::DesignHeight - 405);
        w.Unload();
    }

    void focusIsVisible()
    {
        // Every control that Tab reaches shows it has the focus, in both arrangements of the list.
        frmPesquisar w;
        w.EnsureLoaded();
        w.show();
        // Without an active window no control would show the focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // The normal arrangement comes first, then the expanded one, where the field list and the
        // criteria are hidden.
        for (const bool expanded : {false, true}) {
            w.ExpandirListagem(expanded);
            const QStringList unseen = qv::test::FocusNotShown(&w);
            QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(u' ')));
        }
        w.Unload();
    }

    void designScreenshot()
    {
        // The window at its design size, for the docs.
        frmPesquisar w;
        w.EnsureLoaded();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QPixmap pm = w.grab();
        // 1164 by 685 pixels are 17460 by 10275 twips.
        QCOMPARE(pm.size(), QSize(1164, 685));
        // The picture is saved only when this variable gives a path; otherwise the test just
        // checks the size.
        const QByteArray out = qgetenv("QV_SCREENSHOT");
        if (!out.isEmpty())
            QVERIFY(pm.save(QString::fromLocal8Bit(out)));
        w.Unload();
    }
};

QTEST_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
