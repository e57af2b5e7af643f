// The console window itself, offscreen on the demonstration database: the layout rule applied to the real
// controls (and nothing while minimised), the minimum size, the right-click and left-click handling of the
// list, column sorting, no in-place editing, and the hidden parent of ObjectShow against Show.
#include "capturereporter.h"
#include "dataenv.h"
#include "frmadmin.h"
#include "listfillers.h"
#include "modparentsform.h"
#include "testsupport.h"
#include "vbruntime.h"
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QtTest>

using qv::backroom::frmAdmin;

class TstConsoleWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        m_db = std::make_unique<qv::test::TestDatabase>(QStringLiteral("sqlite"));
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        Data::SetSqlServer(&m_db->connection());
    }
    void cleanupTestCase() { Data::SetSqlServer(nullptr); }
    void resize_data();
    void resize();
    void minimisedAndMinimum();
    void listMouse();
    void treeClicks();
    void columnsAndEditing();

private:
    std::unique_ptr<qv::test::TestDatabase> m_db;
};

void TstConsoleWindow::resize_data()
{
    QTest::addColumn<int>("dW");
    QTest::addColumn<int>("dH");
    QTest::addColumn<int>("tree"); // tree width change
    QTest::addColumn<int>("list"); // list left change (its width grows twice as much)
    QTest::newRow("900 wider") << 900 << 0 << 300 << 300;
    QTest::newRow("900 wider and 600 taller") << 900 << 600 << 300 << 300;
    QTest::newRow("1500 narrower") << -1500 << 0 << -500 << -500;
}

void TstConsoleWindow::resize()
{
    QFETCH(int, dW);
    QFETCH(int, dH);
    QFETCH(int, tree);
    QFETCH(int, list);
    frmAdmin f;
    f.Load();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const TwipsRect t0 = ProportionalResize::Geometry(f.TreeView1());
    const TwipsRect l0 = ProportionalResize::Geometry(f.ListView1());
    // Sizes in twips go through whole pixels: widen by a multiple of 45 twips (3 pixels) to keep shares exact.
    f.SetTwipsSize(f.LastWidth() + dW, f.LastHeight() + dH);
    const TwipsRect t1 = ProportionalResize::Geometry(f.TreeView1());
    const TwipsRect l1 = ProportionalResize::Geometry(f.ListView1());
    QCOMPARE(t1.Width - t0.Width, tree);
    QCOMPARE(l1.Left - l0.Left, list);
    QCOMPARE(l1.Width - l0.Width, 2 * list);
    QCOMPARE(t1.Height - t0.Height, dH);
    QCOMPARE(l1.Height - l0.Height, dH);
    QCOMPARE(l1.Left - (t1.Left + t1.Width), l0.Left - (t0.Left + t0.Width)); // the gap stays
    QCOMPARE(f.LastWidth(), f.TwipsWidth());
    QCOMPARE(f.TreeView1()->width(), qv::TwipsToPixels(t1.Width));
}

void TstConsoleWindow::minimisedAndMinimum()
{
    frmAdmin f;
    f.Load();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Minimised: nothing is computed and LastWidth/LastHeight keep their values.
    const qint32 w = f.LastWidth(), h = f.LastHeight();
    const TwipsRect before = ProportionalResize::Geometry(f.ListView1());
    f.showMinimized();
    QCoreApplication::processEvents();
    if (f.isMinimized()) {
        f.resize(f.width() + 60, f.height());
        QCOMPARE(f.LastWidth(), w);
        QCOMPARE(ProportionalResize::Geometry(f.ListView1()).Width, before.Width);
        f.showNormal();
    }
    // Dragged below the minimum: 4000 x 2000 twips (whole pixels: a little more), the controls follow.
    f.SetTwipsSize(w, h);
    f.SetTwipsSize(3000, 1500);
    QVERIFY(f.TwipsWidth() >= 4000 && f.TwipsWidth() < 4015);
    QVERIFY(f.TwipsHeight() >= 2000 && f.TwipsHeight() < 2015);
    QCOMPARE(f.LastWidth(), f.TwipsWidth());
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstConsoleWindow::listMouse()
{
    frmAdmin f;
    f.Load();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.TreeView1()->setCurrentIndex(f.console().tree().IndexOf(QStringLiteral("t_iva")));
    f.Fill_List(QStringLiteral("t_iva"));
    QTreeView* l = f.ListView1();
    QString popped;
    f.popupExec = [&](QMenu* m) { popped = m->objectName(); };
    const auto rowAt = [&](const QString& text) {
        return l->visualRect(f.console().list().index(f.console().list().FindText(text), 0)).center();
    };
    const QPoint below(10, l->viewport()->height() - 4);
    struct Click {
        Qt::MouseButton button;
        QPoint at;
        bool alterar; ///< "&Abrir" enabled after it (right clicks)
        QString predef;
    };
    // A right click on a row makes it current and enables the row entries; a left click's mark is
    // cleared on its release, so a right click below the rows afterwards disables them.
    const QList<Click> clicks = {
        {Qt::RightButton, rowAt(QStringLiteral("3")), true, QStringLiteral("Não predefinir")},
        {Qt::RightButton, rowAt(QStringLiteral("1")), true, QStringLiteral("Predefinir")},
        {Qt::LeftButton, rowAt(QStringLiteral("3")), true, QString()},
        {Qt::RightButton, below, false, QStringLiteral("Não predefinir")},
    };
    for (const Click& c : clicks) {
        popped.clear();
        QTest::mouseClick(l->viewport(), c.button, {}, c.at);
        if (c.button != Qt::RightButton) {
            QVERIFY(popped.isEmpty());
            continue;
        }
        QCOMPARE(popped, QStringLiteral("mnOpcoes"));
        QCOMPARE(f.Entry(QStringLiteral("mnOpcoesAlterar"))->isEnabled(), c.alterar);
        QCOMPARE(f.Entry(QStringLiteral("mnOpcoesApagar"))->isEnabled(), c.alterar);
        QVERIFY(f.Entry(QStringLiteral("mnOpcoesNovo"))->isEnabled());
        QCOMPARE(f.Entry(QStringLiteral("mnOpcoesPredef"))->text(), c.predef);
    }
    QCOMPARE(f.console().list().Cell(f.console().list().CurrentRow(), 0), QStringLiteral("3"));
    // Keys without a pop-up: nothing pops.
    f.TreeView1()->setCurrentIndex(f.console().tree().IndexOf(QStringLiteral("t_contactos")));
    f.Fill_List(QStringLiteral("t_contactos"));
    popped.clear();
    QTest::mouseClick(l->viewport(), Qt::RightButton, {}, below);
    QVERIFY(popped.isEmpty());
}

// A node dispatches once per click: a double click is a click, not two; Enter dispatches the current node.
void TstConsoleWindow::treeClicks()
{
    int fills = 0;
    qv::console::ListFillers::Register(QStringLiteral("Fill_Cores"), [&](qv::console::FillContext&, qint32) { ++fills; });
    frmAdmin f;
    f.Load();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTreeView* t = f.TreeView1();
    const QModelIndex node = f.console().tree().IndexOf(QStringLiteral("t_cores"));
    QVERIFY(node.isValid());
    t->scrollTo(node);
    const QPoint at = t->visualRect(node).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(fills, 1);
    QTest::mousePress(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(fills, 2);
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(fills, 3);
    QCOMPARE(f.SelectedTreeKey(), QStringLiteral("t_cores"));
    qv::console::ListFillers::Register(QStringLiteral("Fill_Cores"), nullptr);
}

void TstConsoleWindow::columnsAndEditing()
{
    qv::test::ScopedPrompter sp;
    frmAdmin f;
    f.Load();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.Fill_List(QStringLiteral("t_iva"));
    // Clicking the third header sorts by the descriptions; clicking it again keeps that order.
    for (int i = 0; i < 2; ++i) {
        f.ListView1()->header()->sectionClicked(2);
        QStringList col;
        for (int r = 0; r < f.console().list().Count(); ++r)
            col << f.console().list().Cell(r, 2);
        QCOMPARE(col, (QStringList{"Isento", "Taxa intermédia", "Taxa normal", "Taxa reduzida"}));
    }
    // No in-place editing, in the tree or the list.
    QCOMPARE(f.ListView1()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(f.TreeView1()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QTest::mouseDClick(f.ListView1()->viewport(), Qt::LeftButton, {},
                       f.ListView1()->visualRect(f.console().list().index(0, 0)).center());
    QVERIFY(!f.ListView1()->isPersistentEditorOpen(f.console().list().index(0, 0)));
    // "&Ajuda" has no entries.
    QVERIFY(f.Menu(QStringLiteral("mnAjuda"))->actions().isEmpty());
    // Shown without ObjectShow, the console records no hidden parent when it closes.
    const int pending = modParentsForm::PendingDeletions();
    f.close();
    QCOMPARE(modParentsForm::PendingDeletions(), pending);
    QVERIFY(sp.p.shown.isEmpty());
}

QTEST_MAIN(TstConsoleWindow)
#include "tst_consolewindow.moc"
