// Every form of the suite on one screen size (the test runs once per size, the offscreen screen set by
// its configuration file): from the demonstration login, each module and menu node of the desktop, its
// "Novo", "Abrir" and "Pesquisa Avançada", the component windows the desktop's modules open, every node
// of the console with its "Novo" and "Abrir" editors and every tool of its "&Ferramentas" menu, the member
// window's tabs before and after a save, and the archive's scanning form. Each window that shows, tab by
// tab, must show every caption whole (CaptionsCut), no caption under another control (CaptionsCovered),
// fit the screen and show its content (WindowFaults), keep its frame inside the screen's free area, be
// transient for its owner and have the owner its window is given, and show no input lower than its
// minimum size hint (everyformowners.h), no horizontal scroll bar on its content and no input or list
// column past the right edge of what it shows (everyformedges.h). With QV_EVERYFORM_SHOTS set, each window is also
// saved there as a PNG.
#include "components.h"
#include "everyformcolumns.h"
#include "everyformdates.h"
#include "everyformedges.h"
#include "everyformowners.h"
#include "roadsupport.h"
#include "windowprobe.h"
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace launcher;
using namespace qv::test;
using namespace roadtest;

namespace {

/** Looks at every window that shows, and closes those the road does not keep. */
class Watcher : public QObject {
public:
    Watcher()
    {
        m_timer.setInterval(30);
        connect(&m_timer, &QTimer::timeout, this, &Watcher::tick);
        m_timer.start();
    }
    /** Windows (objectName) left open for the road to work in. */
    QSet<QString> keep{QStringLiteral("FrmMain"), QStringLiteral("frmAdmin")};
    /** What is being done (written beside each fault). */
    QString stage;
    /** Faults found, "window «title» [stage]: fault". */
    QStringList faults;
    /** Windows looked at, by objectName. */
    QSet<QString> looked;

    /** Looks at window now, tab by tab. */
    void Probe(QWidget* window)
    {
        const QString who = window->objectName() + QStringLiteral(" «") + window->windowTitle() + QStringLiteral("»");
        looked << window->objectName();
        auto add = [&](const QString& where, const QStringList& found) {
            for (const QString& f : found) {
                const QString line = who + where + QStringLiteral(" [") + stage + QStringLiteral("]: ") + f;
                if (!m_known.contains(who + where + f)) {
                    m_known << who + where + f;
                    faults << line;
                }
            }
        };
        add(QString(), qv::test::WindowFaults(window));
        add(QString(), everyform::ChooseStatementAccount(window));
        add(QString(), everyform::PlaceFaults(window));
        add(QString(), everyform::OwnerFaults(window));
        const auto look = [&](const QString& where) {
            QApplication::processEvents();
            add(where, qv::test::CaptionsCut(window));
            add(where, qv::test::CaptionsCovered(window));
            add(where, everyform::ColumnFaults(window));
            add(where, everyform::DateBoxFaults(window, m_dated));
            add(where, everyform::ShortInputs(window));
            add(where, everyform::EdgeFaults(window));
            shoot(window, where);
        };
        look(QString());
        for (QTabBar* bar : window->findChildren<QTabBar*>()) {
            if (!bar->isVisibleTo(window) || bar->count() < 2)
                continue;
            const int was = bar->currentIndex();
            for (int i = 0; i < bar->count(); ++i)
                if (i != was && bar->isTabEnabled(i) && bar->isTabVisible(i)) {
                    bar->setCurrentIndex(i);
                    look(QStringLiteral(" / ") + bar->tabText(i).remove(u'&'));
                }
            if (bar->currentIndex() != was)
                bar->setCurrentIndex(was);
        }
    }

private:
    void tick()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || keep.contains(w->objectName()) || qobject_cast<QMenu*>(w)
                || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
                continue;
            // Two ticks after it shows: what the window does on its first show is done.
            if (m_seen.value(w) < 2) {
                m_seen[w] = m_seen.value(w) + 1;
                continue;
            }
            m_seen.remove(w);
            Probe(w);
            if (w->objectName() == QLatin1String("frmNovo")) {
                // The new-record chooser: a person, so the contact record shows too.
                if (auto* person = w->findChild<QRadioButton*>(QStringLiteral("Option1")))
                    person->setChecked(true);
                if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("Command1"))) {
                    ok->click();
                    continue;
                }
            }
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    }

    void shoot(QWidget* window, const QString& where)
    {
        const QString dir = qEnvironmentVariable("QV_EVERYFORM_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QString name = window->objectName() + where + u'_' + stage;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
        window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    QTimer m_timer;
    QHash<QWidget*, int> m_seen;
    QSet<QString> m_known;
    QSet<QString> m_dated;
};

/** Waits until only kept windows (and the ones named in also) show. */
bool Settled(const Watcher& watch, const QSet<QString>& also = {})
{
    const auto extra = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !watch.keep.contains(w->objectName()) && !also.contains(w->objectName())
                && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip)
                return true;
        return false;
    };
    QTest::qWait(60);
    return QTest::qWaitFor([&] { return !extra(); }, 20000);
}

/** Runs a menu entry or method of obj by name, as its click would, once the current events are done. */
void Later(QObject* obj, const char* member)
{
    QTimer::singleShot(0, obj, [obj, member] { QMetaObject::invokeMethod(obj, member); });
}

} // namespace

class TstEveryForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        SetEndLauncherAction([] {});
    }
    void everyForm();

private:
    void desktop(Watcher& watch, QWidget* main);
    void console(Watcher& watch);
    void memberWindow(Watcher& watch, QWidget* main);
};

void TstEveryForm::everyForm()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    qInfo("ecrã: %d x %d", screen.width(), screen.height());
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    General launcherGeneral;
    RoadSession session;
    QStringList launcherFaults;
    StartAndLogIn(launcherGeneral, sp, false, &session, [&launcherFaults](FrmLogin* login) {
        launcherFaults << qv::test::CaptionsCut(login) << qv::test::CaptionsCovered(login) << qv::test::WindowFaults(login);
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(session.user, QStringLiteral("sa"));
    Watcher watch;
    everyform::DoNotSaveTypedDates(sp.p);
    watch.faults << launcherFaults;
    watch.stage = QStringLiteral("ambiente de trabalho");
    watch.Probe(session.main);

    memberWindow(watch, session.main);
    desktop(watch, session.main);
    console(watch);

    qInfo("janelas vistas: %s", qPrintable(QStringList(watch.looked.begin(), watch.looked.end()).join(u' ')));
    for (const QString& f : std::as_const(watch.faults))
        qInfo("%s", qPrintable(f));
    QVERIFY2(watch.faults.isEmpty(), qPrintable(QStringLiteral("%1 faltas (acima)").arg(watch.faults.size())));
    QVERIFY2(watch.looked.size() >= 30, qPrintable(QString::number(watch.looked.size())));
}

void TstEveryForm::desktop(Watcher& watch, QWidget* main)
{
    const QList<QLabel*> modules = main->findChildren<QLabel*>(QStringLiteral("Item_Texto"));
    QVERIFY(modules.size() >= 3);
    QStringList names;
    for (QLabel* l : modules)
        names << l->text();
    for (const QString& module : std::as_const(names)) {
        QLabel* label = nullptr;
        for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
            if (l->text() == module)
                label = l;
        QVERIFY(label);
        watch.stage = module;
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY2(Settled(watch), qPrintable(module));
        watch.Probe(main);
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        if (!tree || !tree->isVisible())
            continue;
        QStringList keys;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            keys << (*it)->data(0, Qt::UserRole).toString();
        for (const QString& key : std::as_const(keys)) {
            watch.stage = module + QStringLiteral(" / ") + key;
            if (!ClickNode(tree, key))
                continue;
            QVERIFY2(Settled(watch), qPrintable(watch.stage));
            watch.Probe(main);
            for (const char* button : {"FXNovo", "FXPesquisa_Avancada"}) {
                auto* b = main->findChild<QWidget*>(QLatin1String(button));
                if (b && b->isVisible() && b->isEnabled()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    QVERIFY2(Settled(watch), qPrintable(watch.stage + u' ' + QLatin1String(button)));
                }
            }
            auto* list = main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
            if (list && list->isVisible() && list->model() && list->model()->rowCount() > 0) {
                list->setCurrentIndex(list->model()->index(0, 0));
                Later(main, "mnAbrir_Click");
                QVERIFY2(Settled(watch), qPrintable(watch.stage + QStringLiteral(" Abrir")));
            }
        }
    }
}

void TstEveryForm::console(Watcher& watch)
{
    watch.stage = QStringLiteral("consola");
    QWidget* admin = VisibleWindow(QStringLiteral("frmAdmin"));
    QVERIFY2(admin, "the desktop's modules opened no console");
    watch.Probe(admin);
    auto* tree = admin->findChild<QTreeView*>(QStringLiteral("TreeView1"));
    QVERIFY(tree && tree->model());
    tree->expandAll();
    const QList<QPersistentModelIndex> nodes = TreeNodes(tree->model());
    auto* bar = admin->findChild<QMenuBar*>();
    QVERIFY(bar);
    auto* list = admin->findChild<QTreeView*>(QStringLiteral("ListView1"));
    for (const QPersistentModelIndex& node : std::as_const(nodes)) {
        if (!node.isValid())
            continue;
        watch.stage = QStringLiteral("consola / ") + node.data().toString();
        tree->scrollTo(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(node).center());
        QVERIFY2(Settled(watch), qPrintable(watch.stage));
        watch.Probe(admin);
        // The visible pop-up menu of the list: its new and open entries.
        for (QAction* menu : bar->actions()) {
            if (!menu->isVisible() || !menu->menu() || menu->menu()->objectName() == QLatin1String("mnFicheiro")
                || menu->menu()->objectName() == QLatin1String("mnFerramentas") || menu->menu()->objectName() == QLatin1String("mnAjuda"))
                continue;
            for (QAction* entry : menu->menu()->actions()) {
                const QString name = entry->objectName();
                const bool opens = name.endsWith(QLatin1String("Novo")) || name.endsWith(QLatin1String("Abrir"))
                                   || name.endsWith(QLatin1String("Alterar")) || name.endsWith(QLatin1String("Propriedades"))
                                   || name.endsWith(QLatin1String("Modificar"));
                if (!opens || !entry->isVisible())
                    continue;
                if (!name.endsWith(QLatin1String("Novo"))) {
                    if (!list || !list->model() || list->model()->rowCount() == 0)
                        continue;
                    list->setCurrentIndex(list->model()->index(0, 0));
                }
                if (!entry->isEnabled())
                    continue;
                watch.stage = QStringLiteral("consola / ") + node.data().toString() + QStringLiteral(" / ") + entry->text().remove(u'&');
                QTimer::singleShot(0, entry, &QAction::trigger);
                QVERIFY2(Settled(watch), qPrintable(watch.stage));
            }
        }
    }
    for (QAction* menu : bar->actions()) {
        if (!menu->menu() || menu->menu()->objectName() != QLatin1String("mnFerramentas"))
            continue;
        QList<QAction*> entries = menu->menu()->actions();
        while (!entries.isEmpty()) {
            QAction* entry = entries.takeFirst();
            if (entry->menu()) {
                entries << entry->menu()->actions();
                continue;
            }
            if (entry->isSeparator() || !entry->isVisible() || !entry->isEnabled())
                continue;
            watch.stage = QStringLiteral("consola / Ferramentas / ") + entry->text().remove(u'&');
            QTimer::singleShot(0, entry, &QAction::trigger);
            QVERIFY2(Settled(watch), qPrintable(watch.stage));
        }
    }
}

void TstEveryForm::memberWindow(Watcher& watch, QWidget* main)
{
    QLabel* members = nullptr;
    for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Associados"))
            members = l;
    QVERIFY(members);
    QTest::mouseClick(members, Qt::LeftButton);
    auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree && ClickNode(tree, QStringLiteral("#SQL4")));
    auto* list = main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(list && list->model()->rowCount() > 0);
    // An existing member, held open: its tabs, a save, then the archive's scanning form.
    watch.keep << QStringLiteral("frmInicial");
    list->setCurrentIndex(list->model()->index(0, 0));
    QMetaObject::invokeMethod(main, "mnAbrir_Click");
    QWidget* record = nullptr;
    QTRY_VERIFY((record = VisibleWindow(QStringLiteral("frmInicial"))));
    QPointer<QWidget> guard(record);
    watch.stage = QStringLiteral("associado");
    watch.Probe(record);
    Toolbar(record, "btGravar");
    QVERIFY2(Settled(watch), "after the save");
    watch.stage = QStringLiteral("associado, depois de gravar");
    watch.Probe(record);
    auto* tabs = record->findChild<QTabBar*>(QStringLiteral("TabStrip1_Tabs"));
    QVERIFY(tabs);
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toString() == QLatin1String("ArquivoDocumental"))
            tabs->setCurrentIndex(i);
    QAction* scan = nullptr;
    for (QAction* a : record->findChildren<QAction*>(QStringLiteral("mnDigitalizar")))
        scan = a;
    if (scan) {
        watch.stage = QStringLiteral("associado / Digitalizar");
        QTimer::singleShot(0, scan, &QAction::trigger);
        QVERIFY2(Settled(watch, {QStringLiteral("frmInicial")}), "scanning form");
        QVERIFY2(watch.looked.contains(QStringLiteral("frmDigitalizar")), "the scanning form did not show");
    }
    watch.keep.remove(QStringLiteral("frmInicial"));
    record->close();
    QVERIFY2(Settled(watch), "closing the member");
}

QTEST_MAIN(TstEveryForm)
#include "tst_everyform.moc"
