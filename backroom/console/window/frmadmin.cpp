/*
 * Builds the console's main window, a settings tree and a list with menus and a status bar, around
 * a Console object that holds both models and decides what a click or an entry does. User actions
 * go to the Console, which acts on the window through the view methods at the end. The control
 * rectangles are kept in twips, and pixels are worked out from them at each placement. Load fills
 * the tree and records the size from which later changes are measured; until then resize events
 * move nothing.
 */
#include "frmadmin.h"
#include "settingskey.h"
#include "columnfit.h"
#include "backroomforms.h"
#include "consolelayout.h"
#include "dataenv.h"
#include "faultlog.h"
#include "modtestconnection.h"
#include "vbruntime.h"
#include "windowplace.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTreeView>

namespace qv::backroom {

using namespace qv::console;

QPixmap ConsolePicture(int index); // frmadmin_menus.cpp

namespace {
int px(int twips) { return qv::TwipsToPixels(twips); }
/** The fewest whole pixels that hold at least this many twips. */
int atLeastPx(int twips) { return (twips + 14) / 15; }
} // namespace

frmAdmin::frmAdmin(QWidget* parent) : QMainWindow(parent), m_resize(this)
{
    setObjectName(QStringLiteral("frmAdmin"));
    setWindowTitle(QStringLiteral("Ferramentas Administrativas"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to exist before buildControls, which attaches the Console's tree and list models to the
    // views.
    m_console = new Console(*this, Data::SqlServer(), this);
    buildControls();
    buildMenus();
    // The design size: the client area below the menu bar is 13425 x 8805 twips.
    resize(px(DesignWidth), px(DesignHeight) + menuBar()->sizeHint().height());
    m_treeRect = DesignTree;
    m_listRect = DesignList;
    placeControls();
}

frmAdmin::~frmAdmin() = default;

void frmAdmin::buildControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("frmAdminClient"));
    setCentralWidget(central);

    m_tree = new QTreeView(central);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setModel(&m_console->tree());
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers); // no caption is edited in place
    m_console->tree().SetImageProvider([](int image) { return QVariant(QIcon(ConsolePicture(image))); });
    connect(&m_console->tree(), &SettingsTreeModel::expandRequested, m_tree, &QTreeView::expand);
    // A node's click dispatches once; a double click adds no second dispatch, and Enter dispatches the current node.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& i) { Fill_List(m_console->tree().KeyAt(i)); });
    m_tree->installEventFilter(this);

    m_list = new QTreeView(central);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(&m_console->list());
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers); // no row text is edited in place
    m_list->setSortingEnabled(false);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    // Mouse events of an item view arrive at its viewport, so the filter sits there; the tree's
    // filter is on the view itself because key presses go to it.
    m_list->viewport()->installEventFilter(this);
    ConsoleListModel& model = m_console->list();
    model.SetIconProvider([](int icon) { return QVariant(QIcon(ConsolePicture(icon))); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The clicked header's position minus 1 is the sort key; the direction never changes.
        m_console->list().SetSortKey(section);
        m_console->list().SetSorted(true);
    });
    // Connected after setModel, so the header has already taken in the new columns when their
    // widths are set.
    connect(&model, &QAbstractItemModel::modelReset, this, &frmAdmin::syncListColumns);
    connect(&model, &QAbstractItemModel::columnsInserted, this, &frmAdmin::syncListColumns);
    qv::KeepColumnsWide(m_list);
    // This handler and the next keep the model's current row and the view's current index equal.
    // m_syncing stops the change made by one of them from coming back through the other.
    connect(&model, &ConsoleListModel::currentRowChanged, this, [this](int row) {
        if (m_syncing)
            return;
        m_syncing = true;
        // Row -1 becomes an invalid index, which clears the view's current row.
        m_list->setCurrentIndex(row >= 0 ? m_console->list().index(row, 0) : QModelIndex());
        m_syncing = false;
    });
    // setModel gives the view a new selection model, so this connection must come after it and
    // would be lost if the model were set again.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (m_syncing)
            return;
        m_syncing = true;
        m_console->list().SetCurrentRow(i.isValid() ? i.row() : -1);
        m_syncing = false;
    });

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(m_status);
}

void frmAdmin::syncListColumns()
{
    const QList<ListColumn>& cols = m_console->list().Columns();
    for (int i = 0; i < cols.size(); ++i)
        m_list->header()->resizeSection(i, px(cols.at(i).width));
    // The definition's widths are the least; a caption or a cell wider than that widens its column.
    qv::WidenColumns(m_list);
}

void frmAdmin::placeControls()
{
    m_tree->setGeometry(px(m_treeRect.Left), px(m_treeRect.Top), px(m_treeRect.Width), px(m_treeRect.Height));
    m_list->setGeometry(px(m_listRect.Left), px(m_listRect.Top), px(m_listRect.Width), px(m_listRect.Height));
    ProportionalResize::SetGeometry(m_tree, m_treeRect);
    ProportionalResize::SetGeometry(m_list, m_listRect);
}

// The outer width, frame included, which is the same measure SetTwipsSize takes.
qint32 frmAdmin::TwipsWidth() const { return qv::PixelsToTwips(frameGeometry().width()); }

qint32 frmAdmin::TwipsHeight() const { return qv::PixelsToTwips(frameGeometry().height()); }

QSize frmAdmin::frameExtra() const
{
    return frameGeometry().size() - geometry().size();
}

void frmAdmin::SetTwipsSize(qint32 width, qint32 height)
{
    // Twips sizes are the outer size; the window's own size leaves out the frame.
    const QSize want = QSize(px(width), px(height)) - frameExtra();
    if (size() != want)
        resize(want);
    // For a visible window the resize event may already have done the layout; this pass then finds
    // a change of 0 from the remembered size.
    layoutControls(); // a hidden window gets its resize event only when shown
}

void frmAdmin::Load()
{
    if (m_loaded)
        return;
    // From here on resizeEvent lays out the controls, and a second Load does nothing.
    m_loaded = true;
    // Remembers the size that the present rectangles belong to. It must come before SetTwipsSize
    // below, which moves the controls by the difference from it.
    m_resize.Remember();
    Fill_Tree();
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const Placement p = ConsolePlacement(qv::PixelsToTwips(screen.width()), qv::PixelsToTwips(screen.height()));
    move(px(p.left), px(p.top));
    SetTwipsSize(p.width, p.height);
}

void frmAdmin::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_loaded)
        layoutControls();
}

void frmAdmin::layoutControls()
{
    if (m_inResize || isMinimized())
        return; // minimised: nothing moves, LastWidth and LastHeight stay
    // The resize below can send a resize event straight back into this method; the flag makes that
    // nested call return at once.
    m_inResize = true;
    qint32 w = TwipsWidth(), h = TwipsHeight();
    if (w <= MinWidth || h <= MinHeight) {
        // Too small: the window takes the minimum and the controls follow that size.
        const QSize frame = frameExtra();
        // A side that its clamp leaves unchanged keeps its present size. The test above needs more
        // than the minimum, so the target is the minimum plus 1 twip, rounded up to whole pixels:
        // 16 twips give (16 + 14) / 15 = 2, since 1 pixel would hold only 15. The frame is taken
        // off because resize() sets the size without it.
        resize(ClampWidth(w) == w ? width() : atLeastPx(MinWidth + 1) - frame.width(),
               ClampHeight(h) == h ? height() : atLeastPx(MinHeight + 1) - frame.height());
        // Read again, so that the layout follows the size the window really took.
        w = TwipsWidth();
        h = TwipsHeight();
    }
    // The layout works on a copy, so when it fails the stored rectangles and the controls stay as
    // they were.
    ConsoleControls controls{m_treeRect, m_listRect};
    QString error;
    // It is given the change since the last remembered size, not the size itself: going from 15000
    // to 15300 twips passes 300.
    if (!ConsoleLayout(controls, w - m_resize.RememberedWidth(), h - m_resize.RememberedHeight(), &error)) {
        qv::ReportErrorText(QStringLiteral("frmAdmin"), QStringLiteral("Form_Resize"), error);
    } else {
        m_treeRect = controls.tree;
        m_listRect = controls.list;
        placeControls();
    }
    // Done after a failed layout too, so the next pass measures from this size and does not try
    // the same change again.
    m_resize.Remember();
    m_inResize = false;
}

void frmAdmin::closeEvent(QCloseEvent* event)
{
    // Form_Unload: the hidden parent goes at the next ObjectShow. Never refused.
    if (m_frmParent)
        modParentsForm::SetToDeletion(m_frmParent);
    // Forgetting the parent keeps another close event from marking it again.
    m_frmParent.clear();
    event->accept();
}

void frmAdmin::Fill_Tree()
{
    applyToolVisibility(m_console->FillTree());
}

// Changes only what the tree fill decided. For members and lawClients an unset value leaves the
// entries as they are, while true shows and false hides them. The health plan is hidden first and
// may then be shown again, so true in healthPlan wins over healthPlanHidden; false in healthPlan
// alone changes nothing.
void frmAdmin::applyToolVisibility(const ToolVisibility& v)
{
    if (v.healthPlanHidden) {
        SetMenuVisible(QStringLiteral("mnPlanoSaude"), false);
        SetMenuVisible(QStringLiteral("mnPlanoSaudeBar"), false);
    }
    if (v.healthPlan && *v.healthPlan) {
        SetMenuVisible(QStringLiteral("mnPlanoSaude"), true);
        SetMenuVisible(QStringLiteral("mnPlanoSaudeBar"), true);
    }
    if (v.members) {
        for (const char* entry : {"mnImportarDadosAssociados", "mnImportarDadosQuotizacoes", "mnImportarDadosQuotizacoesPagamentos",
                                  "mnQuotasMenu", "mnMailingsAssociados", "mnEmailsAssociados", "mnExportarDescontos"})
            SetMenuVisible(QString::fromLatin1(entry), *v.members);
    }
    if (v.lawClients)
        SetMenuVisible(QStringLiteral("mnImportarDadosClientesAdvogados"), *v.lawClients);
}

void frmAdmin::Fill_List(const QString& NodeKey) { m_console->FillList(NodeKey); }

void frmAdmin::Fill_Opcoes(const QString& ParentNodeKey) { m_console->FillOpcoes(ParentNodeKey); }

void frmAdmin::RunFiller(const QString& name, qint32 arg) { m_console->RunFiller(name, arg); }

bool frmAdmin::RunEntry(const QString& entry)
{
    // Handled here because it closes this window, by way of closeEvent; the other entries go to
    // the Console.
    if (entry == QLatin1String("mnSair")) {
        close();
        return true;
    }
    return m_console->RunEntry(entry);
}

void frmAdmin::MakeImport(QVariant& Rs, qint32& Flags, QString& File_Defs) { m_console->MakeImport(Rs, Flags, File_Defs); }

// The arguments are not used; the call undoes SetConsoleEnabled(false).
void frmAdmin::Reactivate(qint32&, QObject*, qint32&) { setEnabled(true); }

bool frmAdmin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key and the keypad one as different keys, so both are tested.
        // Returning true keeps the key press from the tree view's own handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_tree->currentIndex().isValid()) {
            Fill_List(m_console->tree().KeyAt(m_tree->currentIndex()));
            return true;
        }
    }
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Both buttons: a press on a row makes it current and counts as the row click, before the release.
            const QModelIndex i = m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (i.isValid()) {
                // Comes before ListItemClicked: the change of index passes through currentChanged
                // to the model, so the Console finds the pressed row already current.
                m_list->setCurrentIndex(i);
                m_console->ListItemClicked();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Sent on even when the pointer is not over a row. Press and release both go on to the
            // view afterwards, as the filter does not consume them.
            ListView1_MouseUp(static_cast<QMouseEvent*>(event)->button());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmAdmin::ListView1_MouseUp(Qt::MouseButton button)
{
    const bool right = button == Qt::RightButton;
    // The Console hears of the release of any button, but the menu name it returns is used only
    // for the right one.
    const QString menu = m_console->ListMouseUp(right);
    if (!right)
        return;
    // Without popupExec, exec() returns only once the menu has closed, so ListPopupClosed below
    // comes after the choice. That call is made even when no menu has the returned name.
    if (QMenu* m = m_menus.value(menu)) {
        if (popupExec)
            popupExec(m);
        else
            m->exec(QCursor::pos());
    }
    m_console->ListPopupClosed();
}

// ------------------------------------------------------------------ ConsoleView

void frmAdmin::SetMenuVisible(const QString& name, bool visible)
{
    // Menus are looked up before single entries, so one name can stand for either; an unknown name
    // is ignored. A menu is shown or hidden through the action that represents it in its parent.
    if (QMenu* m = m_menus.value(name))
        m->menuAction()->setVisible(visible);
    else if (QAction* a = m_entries.value(name))
        a->setVisible(visible);
}

void frmAdmin::SetEntryEnabled(const QString& name, bool enabled)
{
    if (QAction* a = m_entries.value(name))
        a->setEnabled(enabled);
}

void frmAdmin::SetEntryCaption(const QString& name, const QString& caption)
{
    if (QAction* a = m_entries.value(name))
        a->setText(caption);
}

void frmAdmin::ShowRow(int row)
{
    // A row outside the list is ignored, so the current row stays.
    if (row < 0 || row >= m_console->list().Count())
        return;
    const QModelIndex i = m_console->list().index(row, 0);
    m_list->setCurrentIndex(i);
    m_list->scrollTo(i);
}

QString frmAdmin::SelectedTreeKey() const { return m_console->tree().KeyAt(m_tree->currentIndex()); }

void frmAdmin::TestConnection()
{
    QString connString;
    modTestConnection::TestConnection(m_console->connection(), QString(qv::MainSettingsSection), this, connString, true);
}

void frmAdmin::SetBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmAdmin::SetConsoleEnabled(bool enabled) { setEnabled(enabled); }

QObject* frmAdmin::OpenForm(const QString& form, const FormProperties& properties, bool ownedByConsole, QString* error)
{
    QWidget* w = BackroomForms::Create(form, error);
    if (!w)
        return nullptr;
    // Set before show(), because a window such as CatalogueEditor runs Form_Load in its first show
    // event and needs its values by then. A name the window does not declare becomes a dynamic
    // property.
    for (const auto& [name, value] : properties)
        w->setProperty(name.constData(), value);
    // The window deletes itself when closed, so the returned pointer must not be kept beyond that
    // without a guard such as QPointer.
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (ownedByConsole)
        qv::ui::SetOwner(w, this);
    w->show();
    return w;
}

} // namespace qv::backroom
