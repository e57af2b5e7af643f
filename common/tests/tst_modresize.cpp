// Proportional resizing: shares rounded half to even, explicit sizes, reset of Order and Taxa, refusals.
#include "modresize.h"
#include "testsupport.h"
#include <QTest>
#include <QWidget>

using Op = ProportionalResize::Op;

// Checks how controls share the change in a window's size, first as plain arithmetic through the
// static Apply, then with real widgets in a window. For widgets, Remember stores the window size
// and later calls work from the difference to the current size. Order and Taxa go in and come out:
// a successful call sets both to 0, so they are set again before the next call, while a refused
// call leaves them.
class TestModResize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanupTestCase() { m_sandbox.reset(); }

    void apply_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("taxa");
        QTest::addColumn<int>("wSize");
        QTest::addColumn<int>("hSize");
        QTest::addColumn<int>("wChange");
        QTest::addColumn<int>("hChange");
        QTest::addColumn<QRect>("expected"); // left, top, width, height after, from 100,100,1000,500
        // 100 / 3 = 33.3, rounded to 33, so the width becomes 1033. Order 1 leaves the left edge
        // alone.
        QTest::newRow("third of 100") << int(Op::ExpandAlong) << 1 << 3 << 0 << 0 << 100 << 0 << QRect(100, 100, 1033, 500);
        // 250 / 4 = 62.5 rounds to the even 62. Order 2 also shifts the left edge by one share,
        // from 100 to 162.
        QTest::newRow("quarter of 250 to even") << int(Op::ExpandAlong) << 2 << 4 << 0 << 0 << 250 << 0 << QRect(162, 100, 1062, 500);
        QTest::newRow("half to even up") << int(Op::ExpandBottom) << 1 << 2 << 0 << 0 << 0 << 3 << QRect(100, 100, 1000, 502);
        QTest::newRow("move order 1") << int(Op::MoveAlong) << 1 << 1 << 0 << 0 << 300 << 0 << QRect(100, 100, 1000, 500);
        // A move goes by order minus one shares: 2 x 900 / 3 = 600, so top goes from 100 to 700.
        // With order 1 nothing moves.
        QTest::newRow("move order 3") << int(Op::MoveBottom) << 3 << 3 << 0 << 0 << 0 << 900 << QRect(100, 700, 1000, 500);
        // Zero counts as 1 for both, so the control takes the full 90 and stays in place.
        QTest::newRow("zero taxa and order") << int(Op::ExpandAlong) << 0 << 0 << 0 << 0 << 90 << 0 << QRect(100, 100, 1090, 500);
        // One explicit size is enough to leave the window change of 500 unused. The explicit width
        // is 0 here, so the width stays.
        QTest::newRow("explicit height only") << int(Op::ExpandAlong) << 1 << 1 << 0 << 120 << 500 << 500 << QRect(100, 100, 1000, 500);
        QTest::newRow("explicit height") << int(Op::ExpandBottom) << 1 << 1 << 0 << 120 << 500 << 500 << QRect(100, 100, 1000, 620);
        // -300 / 2 = -150 is added to both left and width; a negative left edge is accepted.
        QTest::newRow("shrink") << int(Op::ExpandAlong) << 2 << 2 << 0 << 0 << -300 << 0 << QRect(-50, 100, 850, 500);
    }
    void apply()
    {
        QFETCH(int, op);
        QFETCH(int, order);
        QFETCH(int, taxa);
        QFETCH(int, wSize);
        QFETCH(int, hSize);
        QFETCH(int, wChange);
        QFETCH(int, hChange);
        QFETCH(QRect, expected);
        TwipsRect r{100, 100, 1000, 500};
        qint32 o = order, t = taxa;
        QVERIFY(ProportionalResize::Apply(Op(op), r, o, t, wSize, hSize, wChange, hChange));
        QCOMPARE(QRect(r.Left, r.Top, r.Width, r.Height), expected);
        QCOMPARE(o, 0);
        QCOMPARE(t, 0);
    }

    void refusals()
    {
        TwipsRect r{0, 0, 100, 100};
        qint32 o = 1, t = 1;
        QString error;
        // 100 - 200 would give a width below zero, so the call is refused.
        QVERIFY(!ProportionalResize::Apply(Op::ExpandAlong, r, o, t, -200, 0, 0, 0, &error));
        QCOMPARE(r.Width, 100); // keeps its width
        QCOMPARE(o, 1);         // not reset on the error path
        QVERIFY(!error.isEmpty());
        // 69999 shares of 100000 come to almost 7 billion, far above the 32-bit limit of about 2.1
        // billion.
        o = 70000;
        t = 1;
        QVERIFY(!ProportionalResize::Apply(Op::MoveAlong, r, o, t, 100000, 0, 0, 0, &error)); // beyond 32 bits
    }

    // A tree taking a third and a list two thirds of a window 900 twips wider.
    void windowExample()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("frmTeste"));
        window.resize(400, 300);
        auto* tree = new QWidget(&window);
        auto* list = new QWidget(&window);
        ProportionalResize::SetGeometry(tree, {0, 0, 1500, 3000});
        ProportionalResize::SetGeometry(list, {1500, 0, 4500, 3000});
        ProportionalResize rpl(&window);
        // Has to come before the resize, as it sets the 400 pixels (6000 twips) that the change is
        // measured from.
        rpl.Remember();
        window.resize(460, 300); // 60 pixels = 900 twips
        qint32 order = 1, taxa = 3, w = 0, h = 0;
        rpl.Rpl_Expand_Along(tree, order, taxa, w, h);
        order = 1; taxa = 3;
        // The list takes its two thirds in two calls of 300 twips. Order 1 only widens it; order 2
        // widens it again and moves it right by the 300 that the tree gained.
        rpl.Rpl_Expand_Along(list, order, taxa, w, h);
        order = 2; taxa = 3;
        rpl.Rpl_Expand_Along(list, order, taxa, w, h);
        QCOMPARE(ProportionalResize::Geometry(tree).Width, 1800);
        QCOMPARE(ProportionalResize::Geometry(list).Width, 5100);
        QCOMPARE(ProportionalResize::Geometry(list).Left, 1800);
        QCOMPARE(list->geometry(), QRect(120, 0, 340, 200));
        rpl.Remember();
        QCOMPARE(rpl.RememberedWidth(), 460 * 15);

        // A control that would become narrower than zero keeps its width; the next one still changes.
        window.resize(100, 300);
        // From 460 to 100 pixels is -5400 twips. The whole of it would take the tree from 1800 to
        // -3600, while a tenth takes 540 from the list.
        order = 1; taxa = 1;
        rpl.Rpl_Expand_Along(tree, order, taxa, w, h);
        QCOMPARE(ProportionalResize::Geometry(tree).Width, 1800);
        QCOMPARE(order, 1);
        order = 1; taxa = 10;
        rpl.Rpl_Expand_Along(list, order, taxa, w, h);
        QCOMPARE(ProportionalResize::Geometry(list).Width, 5100 - 540);
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

QTEST_MAIN(TestModResize)
#include "tst_modresize.moc"
