// The search window and the desktop as a new user meets them, on each backend: the demonstration database
// and login, the desktop's tree by keyboard, a quick find that opens the real search window (QvFinder),
// "Pesquisa Avançada" after it, Ctrl+E, a column edge dragged with the mouse, the window enlarged, and a
// search without a value.
#include "roadsupport.h"
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

using namespace launcher;
using namespace qv::test;
using namespace roadtest;

namespace {

QWidget* SearchWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmPesquisar") && w->isVisible())
            return w;
    return nullptr;
}

/** The visible members of a control array of the search window (the column-header bar's pieces). */
QList<QWidget*> Visible(QWidget* window, const char* name)
{
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>(QLatin1String(name)))
        if (w->isVisible())
            out << w;
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    return out;
}

} // namespace

class TstSearchRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        SetEndLauncherAction([] {});
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();
};

void TstSearchRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    // The libraries keep their first login's connection for the life of the process.
    bool passed = false;
    if (qv::test::RunRowInOwnProcess(QStringLiteral("road"), backend, &passed)) {
        QVERIFY(passed);
        return;
    }
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();

    General launcherGeneral;
    RoadSession session;
    StartAndLogIn(launcherGeneral, sp, pg, &session);
    if (QTest::currentTestFailed())
        return;
    QWidget* main = session.main;
    qv::db::Connection c;
    QVERIFY2(c.Open(DemoValues(pg, session)), qPrintable(c.LastErrorText()));

    // The tree of "Contactos" by keyboard: the node reached loads its list.
    auto* tree = Child<QTreeWidget>(main, "TreeView1");
    auto* list = Child<QAbstractItemView>(main, "ListView1");
    auto* caption = Child<QLabel>(main, "FXCurrent_Label_Selected");
    QVERIFY(tree && list && caption && tree->isVisible());
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("#SQL1"));
    const int contacts = int(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")));
    QCOMPARE(list->model()->rowCount(), contacts);
    QVERIFY(!caption->text().isEmpty());
    QCOMPARE(Child<QLabel>(main, "FXCounter")->text(), QStringLiteral("(%1 Registos)").arg(contacts));
    QVERIFY2(sp.p.messages().isEmpty() && sp.p.notices().isEmpty(), qPrintable(Messages(sp)));

    // A quick find with several hits opens the search window with them; it is closed by its close box.
    const int anas = int(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union LIKE '%Ana%' "
                                                 "OR chave LIKE '%Ana%' OR no_contribuinte LIKE '%Ana%'")));
    QVERIFY(anas >= 2);
    auto* find = Child<QLineEdit>(main, "FXFind");
    find->setText(QStringLiteral("Ana"));
    QTest::keyClick(find, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(SearchWindow(), 10000);
    QPointer<QWidget> search = SearchWindow();
    auto* found = Child<QTreeView>(search, "ListView1");
    QTRY_COMPARE(found->model()->rowCount(), anas);
    QTest::mouseClick(Child(search, "ButtonClose"), Qt::LeftButton);
    QTRY_VERIFY(!SearchWindow());

    // "Pesquisa Avançada": the window as new, criteria shown, no rows left over; Ctrl+E expands and restores.
    QTest::mouseClick(Child(main, "FXPesquisa_Avancada"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(SearchWindow(), 10000);
    search = SearchWindow();
    QVERIFY(QTest::qWaitForWindowActive(search));
    found = Child<QTreeView>(search, "ListView1");
    QWidget* fields = Child(search, "Parametros");
    QVERIFY(fields->isVisible() && Child(search, "List2")->isVisible());
    QCOMPARE(found->model()->rowCount(), 0);
    found->setFocus();
    QTest::keyClick(found, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(!fields->isVisible());
    QTest::keyClick(found, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(fields->isVisible());

    // A search without a value lists again without that criterion, and clear and refresh can be used.
    auto* value = Child<QLineEdit>(search, "Text1");
    QVERIFY(value && value->isVisible());
    value->clear();
    value->setFocus();
    QTest::mouseClick(Child(search, "FXProcurar"), Qt::LeftButton);
    QTRY_VERIFY(found->model()->rowCount() > anas);
    QVERIFY(Child(search, "FXLimpar")->isEnabled());
    QVERIFY(Child(search, "FXRefrescar")->isEnabled());
    const QList<QWidget*> captions = Visible(search, "ListView1_Texto");
    QCOMPARE(captions.size(), found->model()->columnCount());

    // A column edge dragged with the mouse: the column follows.
    QList<QWidget*> handles = Visible(search, "ColumnBar_Over");
    QVERIFY(!handles.isEmpty());
    QHeaderView* header = found->header();
    const int before = header->sectionSize(0);
    const QPoint start = handles.first()->mapTo(search, handles.first()->rect().center());
    QWindow* win = search->windowHandle();
    QTest::mousePress(win, Qt::LeftButton, {}, start);
    QTest::mouseMove(win, start + QPoint(30, 0));
    QTest::mouseRelease(win, Qt::LeftButton, {}, start + QPoint(30, 0));
    QCOMPARE(header->sectionSize(0), before + 30);

    // Enlarged by 150 pixels: the commands on the right and the close box follow the edge, inside the outline.
    QWidget* clear = Child(search, "FXLimpar");
    QWidget* close = Child(search, "ButtonClose");
    search->resize(600, search->height()); // room to grow inside the screen
    QTRY_COMPARE(search->width(), 600);
    QTRY_COMPARE(close->geometry().right() + 1 + 3, 600); // at the right edge
    const int clear0 = clear->x(), close0 = close->x();
    const QSize size0 = search->size();
    search->resize(size0 + QSize(150, 0));
    QTRY_COMPARE(close->x(), close0 + 150);
    QCOMPARE(clear->x(), clear0 + 150);
    QCOMPARE(search->mask().boundingRect().width(), size0.width() + 150);
    QVERIFY(search->mask().contains(close->geometry().center()));
    QVERIFY2(sp.p.messages().isEmpty() && sp.p.notices().isEmpty(), qPrintable(Messages(sp)));

    search->close();
    QTRY_VERIFY(!SearchWindow());
    c.Close();
    sp.p.clear();
    sp.p.answer(qv::Mb::Yes);
    QPointer<QWidget> mainGuard(main);
    main->close();
    QTRY_VERIFY(!mainGuard || !mainGuard->isVisible());
    CloseLauncherWindows(pg);
}

QTEST_MAIN(TstSearchRoad)
#include "tst_searchroad.moc"
