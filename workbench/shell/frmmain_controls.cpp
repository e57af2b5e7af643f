// The main window's controls, placed in twips, and the entries of the main menu.
#include "frmmain.h"
#include "frmmain_p.h"
#include "artwork.h"
#include "components.h"
#include "connection.h"
#include "desktoplist.h"
#include "focusmark.h"
#include "frmmainmenus.h"
#include "layouteditors.h"
#include "menustore.h"
#include "modcheckpermissions.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modregistry.h"
#include "modrights.h"
#include "modsession.h"
#include "prompter.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include "windowplace.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace qv::workbench {

using namespace frmmain;

// Common entry point for the window's own controls: names the widget, routes its events here,
// makes it reachable through Control() and places it. An empty name leaves it out of m_controls;
// the menu entries after the first use that, being reached through m_items instead.
QWidget* FrmMain::add(QWidget* w, const QString& name, int l, int t, int wd, int h)
{
    if (!name.isEmpty() && w->objectName().isEmpty())
        w->setObjectName(name);
    // Without tracking, Qt sends move events only while a button is held, so the event filter
    // would see no plain hovering.
    w->setMouseTracking(true);
    w->installEventFilter(this);
    // The first widget registered under a name keeps it; a later one with the same name is still
    // placed but not found by that name.
    if (!name.isEmpty() && !m_controls.contains(name))
        m_controls.insert(name, w);
    setTw(w, QRect(l, t, wd, h));
    return w;
}

// A new child goes on top of its siblings, so the place of each call among the others decides what
// this picture covers.
Picture* FrmMain::picture(const QString& name, int l, int t, int wd, int h, bool visible)
{
    auto* p = new Picture(name, this);
    add(p, name, l, t, wd, h);
    p->setVisible(visible);
    return p;
}

// An empty, see-through label that takes the mouse over the artwork behind it. Callers set the
// cursor on the returned label.
QLabel* FrmMain::hot(const QString& name, int l, int t, int wd, int h, const QString& tip)
{
    auto* lbl = new QLabel(this);
    lbl->setAttribute(Qt::WA_TranslucentBackground);
    if (!tip.isEmpty())
        lbl->setToolTip(tip);
    add(lbl, name, l, t, wd, h);
    return lbl;
}

// Twips are the master copy of a place and the pixel geometry is derived from them. Moving a
// widget with setGeometry alone leaves Twips() stale, and the next applyTwips undoes the move.
void FrmMain::setTw(QWidget* w, const QRect& r)
{
    m_tw.insert(w, r);
    applyTwips(w);
}

void FrmMain::applyTwips(QWidget* w)
{
    const QRect r = m_tw.value(w);
    // A line stays one pixel thick and at least one pixel long, whatever its twips convert to. The
    // property has to be set before add(), because add() already places the widget.
    if (w->property("Line").toBool())
        w->setGeometry(px(r.left()), px(r.top()), qMax(1, px(r.width())), 1);
    else if (const int grow = qv::ui::InputHeight(w, px(r.height())) - px(r.height()); grow > 0)
        w->setGeometry(px(r.left()), px(r.top()) - grow / 2, px(r.width()), px(r.height()) + grow); // about its centre
    else
        w->setGeometry(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

// Expects a widget already in m_tw. An unchanged top returns early and spares a needless geometry
// change.
void FrmMain::setTop(QWidget* w, int top)
{
    QRect r = m_tw.value(w);
    if (r.top() == top)
        return;
    // moveTop keeps the height; QRect::setTop would hold the bottom edge and stretch the
    // rectangle.
    r.moveTop(top);
    setTw(w, r);
}

// Counterpart of setTop: the top edge stays and the bottom edge moves.
void FrmMain::setHeight(QWidget* w, int height)
{
    QRect r = m_tw.value(w);
    if (r.height() == height)
        return;
    r.setHeight(height);
    setTw(w, r);
}

void FrmMain::setVisibleIfChanged(QWidget* w, bool visible)
{
    // isVisibleTo(this) tells whether the widget would show once the window does, so the
    // comparison also holds while the window is still hidden; isVisible() would then be false for
    // every control. A null widget is ignored.
    if (w && w->isVisibleTo(this) != visible)
        w->setVisible(visible);
}

// Looks in three places in turn: the menu entries by index, the registered names, then the
// children of the list area. With an index past the last entry the first step is skipped, and an
// array name then gives element 0, which is registered under that name.
QWidget* FrmMain::Control(const QString& name, int index) const
{
    if (index < m_items.size()) {
        const Item& it = m_items.at(index);
        if (name == QLatin1String("Item_Fundo"))
            return it.fundo;
        if (name == QLatin1String("Item_Fundo_Over"))
            return it.fundoOver;
        if (name == QLatin1String("Item_Texto"))
            return it.texto;
        if (name == QLatin1String("Item_Up"))
            return it.up;
        if (name == QLatin1String("Item_Down"))
            return it.down;
    }
    if (QWidget* w = m_controls.value(name))
        return w;
    // The list area does not exist until buildListArea has run; before that an unknown name simply
    // gives null.
    return m_list ? m_list->findChild<QWidget*>(name) : nullptr;
}

// m_menus must exist before this runs, since wireListArea takes its actions from it. wireListArea
// comes last because it also needs the list area.
void FrmMain::buildControls()
{
    // Back to front: the stacking order is the creation order.
    buildFrame();
    buildListArea();
    buildLeftPanel();
    buildHeader();
    buildToolbar();
    buildCaptionButtons();
    wireListArea();
}

// The pieces share edges in one design of 17460 x 12270 twips: ImageTopRight ends at 16635 + 825 =
// 17460 and ImageBottomRight at 11865 + 405 = 12270. A change to one piece has to be carried into
// its neighbours.
void FrmMain::buildFrame()
{
    hot(QStringLiteral("ButtonTop"), 195, 60, 16395, 675);
    picture(QStringLiteral("ImageTop"), 210, 0, 16440, 780);
    // Lifts the hot area over ImageTop, which was created after it. Doing this before the other
    // pieces exist keeps the corners, and everything built later, in front of it.
    m_controls.value(QStringLiteral("ButtonTop"))->raise();
    picture(QStringLiteral("ImageTopLeft"), 0, 0, 210, 780);
    picture(QStringLiteral("ImageTopRight"), 16635, 0, 825, 780);
    picture(QStringLiteral("ImageLeft"), 0, 780, 60, 11085);
    picture(QStringLiteral("ImageRight"), 17400, 780, 60, 11085);
    picture(QStringLiteral("ImageBottomLeft"), 0, 11865, 195, 405);
    picture(QStringLiteral("ImageBottom"), 195, 11865, 17010, 405);
    picture(QStringLiteral("ImageBottomRight"), 17205, 11865, 255, 405);
    picture(QStringLiteral("ImageFundoLeft"), 45, 1185, 2880, 10680);
    picture(QStringLiteral("ImageTopBar"), 2985, 780, 14430, 405);
    picture(QStringLiteral("ImageTopBar2"), 9645, 1170, 7770, 495);
    picture(QStringLiteral("ImageCentralDivider"), 2925, 795, 60, 11070);
    picture(QStringLiteral("Image2"), 2970, 1170, 6735, 495);
    picture(QStringLiteral("FXFind_Border"), 13845, 270, 2640, 315);
}

// The listed controls are children of the list area, so they bypass add(): they get a name and a
// place here, but not this window's event filter or mouse tracking.
void FrmMain::buildListArea()
{
    // The list area: its controls are placed by this window (in window twips, the area covering the window).
    m_list = new DesktopList(this);
    m_list->setObjectName(QStringLiteral("ListArea"));
    m_list->SetOwnLayout(false);
    m_list->SetConnection(&modSession::SqlServer());
    m_list->SetUser(modSession::CUser());
    // The area starts at the window's origin, so window coordinates and list area coordinates are
    // the same and one twips table serves both.
    m_list->setGeometry(rect());
    const struct {
        const char* name;
        int l, t, w, h;
    } listControls[] = {
        {"ListView1", 2985, 1980, 14385, 9870},          {"ListView1_Bar_Fundo", 2985, 1650, 14445, 315},
        {"FXCurrent_Label_Selected", 3150, 885, 12300, 195}, {"FXCounter", 15495, 885, 1560, 195},
        {"FXFind", 13920, 330, 2535, 245},               {"FXFind_Icon", 13515, 330, 270, 240},
        {"FXData_Inicio", 14100, 1320, 1005, 245},       {"FXData_Inicio_Border", 14025, 1260, 1125, 315},
        {"FXData_Inicio_Label", 13125, 1320, 1110, 240}, {"FXData_Fim", 16260, 1320, 1005, 245},
        {"FXData_Fim_Border", 16185, 1260, 1125, 315},   {"FXData_Fim_Label", 15375, 1320, 1020, 240},
        {"DSUM1_Label", 13845, 11955, 3450, 240},        {"DSUM2_Label", 10260, 11955, 3450, 240},
        {"DSUM3_Label", 6690, 11955, 3450, 240},         {"DSUM1_Separator", 13695, 11910, 135, 315},
        {"DSUM2_Separator", 10110, 11910, 135, 315},     {"DSUM3_Separator", 6540, 11910, 135, 315},
    };
    for (const auto& c : listControls) {
        const QString name = QString::fromLatin1(c.name);
        // A name the list area has no child for is skipped, so it never enters m_controls or m_tw.
        if (QWidget* w = m_list->findChild<QWidget*>(name)) {
            m_controls.insert(name, w);
            m_tw.insert(w, QRect(c.l, c.t, c.w, c.h));
            applyTwips(w);
        }
    }
    m_list->installEventFilter(this);
    // The list is drawn without a frame: its focus needs a mark of its own.
    qv::MarkFocus(m_list->findChild<QWidget*>(QStringLiteral("ListView1")));
}

void FrmMain::buildLeftPanel()
{
    // Left panel
    picture(QStringLiteral("ImageCurrent_Item"), 60, 795, 2850, 375);
    auto* cur = new QLabel(QStringLiteral("Item Selecionado"), this);
    cur->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    add(cur, QStringLiteral("FXCurrent_Label"), 210, 885, 2655, 195);
    cur->setProperty("Tag", QString());
    m_fxCurrentLabel = cur;
    // Entry 0 sits at its design place and is the pattern for the later ones, each of which takes
    // its position from the one before it. It is built before the tree so that the tree lies in
    // front.
    createItem(0);
    // Created before the tree so that it lies behind it. The tree is inset by 60 twips at the
    // left, right and bottom and 75 at the top, so the two have to be moved and resized together.
    picture(QStringLiteral("TreeView1_Border"), 60, 1590, 2850, 2280, false);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setIconSize(QSize(16, 16));
    // Sub-menu nodes carry their own arrow picture: no second mark from the tree.
    m_tree->setRootIsDecorated(false);
    add(m_tree, QStringLiteral("TreeView1"), 120, 1665, 2730, 2145);
    m_tree->hide();
    // The node's key travels in its Qt::UserRole data, where the list callbacks in wireListArea
    // read it too. A click passes ID 0; the list's nodeClick callback passes an ID of its own.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        NodeClick(item->data(0, Qt::UserRole).toString(), 0);
    });
    auto* user = new QLabel(QStringLiteral("(Utilizador)"), this);
    add(user, QStringLiteral("FXUser"), 120, 11580, 2745, 255);
    user->hide();
    auto* ver = new QLabel(QStringLiteral("(versão)"), this);
    add(ver, QStringLiteral("FXVersao"), 120, 11310, 2745, 255);
    ver->hide();
    auto* friendly = new QLabel(this);
    friendly->setStyleSheet(QStringLiteral("color:white;"));
    add(friendly, QStringLiteral("FXFriendlyName"), 90, 11955, 3690, 240);
}

void FrmMain::buildHeader()
{
    // Header: logo, product name, links
    picture(QStringLiteral("Image1"), 255, 120, 540, 540);
    auto* nome = new QLabel(QStringLiteral("Gestão"), this);
    nome->setStyleSheet(QStringLiteral("color:white;font-size:20pt;font-weight:bold;"));
    add(nome, QStringLiteral("RIVuruzovo_Nome"), 900, 150, 1500, 480);
    // adjustSize changes only the pixel size. The setTw call after it records the measured width
    // in twips, which places the next label: a name 2000 twips wide puts "Software" at 900 + 75 +
    // 2000 = 2975.
    nome->adjustSize();
    setTw(nome, QRect(900, 150, qv::PixelsToTwips(nome->width()), 480));
    auto* soft = new QLabel(QStringLiteral("Software"), this);
    soft->setStyleSheet(QStringLiteral("color:#f0c060;font-size:12pt;"));
    add(soft, QStringLiteral("RIVuruzovo_Label"), 900 + 75 + m_tw.value(nome).width(), 300, 1500, 330);
    picture(QStringLiteral("Image_Separator2"), 12075, 270, 30, 315);
    picture(QStringLiteral("Image_Separator1"), 13305, 270, 30, 315);
    auto* sairIcon = picture(QStringLiteral("FXSair_Icon"), 11295, 345, 210, 210);
    auto* sair = new QLabel(QStringLiteral("Sair"), this);
    sair->setStyleSheet(QStringLiteral("color:white;"));
    add(sair, QStringLiteral("FXSair"), 11595, 345, 345, 240);
    auto* opIcon = picture(QStringLiteral("FXOpcoes_Icon"), 12255, 330, 210, 225);
    auto* op = new QLabel(QStringLiteral("Opções"), this);
    op->setStyleSheet(QStringLiteral("color:white;"));
    add(op, QStringLiteral("FXOpcoes"), 12540, 345, 645, 240);
    for (QWidget* w : {static_cast<QWidget*>(sairIcon), static_cast<QWidget*>(sair), static_cast<QWidget*>(opIcon),
                       static_cast<QWidget*>(op)})
        w->setCursor(Qt::PointingHandCursor);
    // The links grow to their text in the font in use, and their underlines with them.
    for (const auto& [link, name, x1, x2] : {std::tuple{sair, "FXSair_Underline", 11610, 11895},
                                             std::tuple{op, "FXOpcoes_Underline", 12540, 13125}}) {
        // Applies the style sheet and its font first; measuring an unpolished label could use the
        // wrong font.
        link->ensurePolished();
        const int text = qv::PixelsToTwips(link->fontMetrics().horizontalAdvance(link->text()) + 2);
        QRect r = m_tw.value(link);
        // Links only grow: text narrower than the design width leaves the place as it is.
        if (text > r.width()) {
            r.setWidth(text);
            setTw(link, r);
        }
        auto* line = new QFrame(this);
        // Has to come before add(), whose first placement already checks this property.
        line->setProperty("Line", true);
        line->setStyleSheet(QStringLiteral("background:white;"));
        // The underline runs to the design end or to the link's right edge less 15, whichever is
        // further. "Sair" at its design width ends at 11595 + 345 - 15 = 11925, beyond 11895, so
        // the line is 11925 - 11610 = 315 long.
        add(line, QString::fromLatin1(name), x1, 525, qMax(x2, r.left() + r.width() - 15) - x1, 15);
        line->hide();
    }
    // Narrower than this, "Sair" would run over the title: the window keeps the links clear of it.
    const QRect title = m_tw.value(soft);
    soft->ensurePolished();
    const int titleRight = title.left() + qv::PixelsToTwips(soft->fontMetrics().horizontalAdvance(soft->text()) + 2);
    // 11295 is the left edge of FXSair_Icon, so DesignWidth - 11295 is the room the links take up
    // from there to the right edge. Added to the title's right end and a gap of 150, it gives the
    // narrowest width: a title ending at 4000 needs DesignWidth - 7145. 9000 remains the floor.
    m_minWidth = qMax(9000, titleRight + 150 + DesignWidth - 11295);
    setMinimumSize(px(m_minWidth), px(7000));
    picture(QStringLiteral("FXAjuda"), 17145, 855, 240, 240);
}

// Each button is a stack sharing a base name: _Over and _Click at the same place, the hot area
// above them, and _Disabled in front of all. Other code finds the parts by these suffixes, so the
// names must stay in step with the button names in wireListArea.
void FrmMain::buildToolbar()
{
    // Toolbar buttons: hover and pressed pictures, hot area, cover in front.
    const struct {
        const char* name;
        const char* tip;
        QRect hot, over, cover;
    } buttons[] = {
        {"FXNovo", "Criar um novo registo", {3030, 1230, 945, 375}, {3030, 1215, 945, 405}, {3000, 1200, 1005, 435}},
        {"FXAbrir", "Abrir o registo selecionado", {4065, 1200, 975, 420}, {4080, 1215, 945, 405}, {4050, 1200, 1005, 435}},
        {"FXApagar", "Apagar o registo selecionado", {5130, 1245, 1080, 390}, {5130, 1215, 1095, 405}, {5100, 1200, 1155, 435}},
        {"FXImprimir", "Imprimir", {6330, 1215, 1125, 435}, {6330, 1215, 1110, 405}, {6300, 1200, 1170, 435}},
        {"FXPesquisa_Avancada", "Pesquisa Avançada", {7560, 1200, 1905, 435}, {7545, 1215, 1920, 405}, {7515, 1215, 1995, 435}},
    };
    for (const auto& b : buttons) {
        const QString n = QString::fromLatin1(b.name);
        picture(n + QStringLiteral("_Over"), b.over.x(), b.over.y(), b.over.width(), b.over.height(), false);
        picture(n + QStringLiteral("_Click"), b.over.x(), b.over.y(), b.over.width(), b.over.height(), false);
        // The tips hold accented letters and are read as UTF-8; the names are plain ASCII, for
        // which Latin-1 is enough.
        hot(n, b.hot.x(), b.hot.y(), b.hot.width(), b.hot.height(), QString::fromUtf8(b.tip))->setCursor(Qt::PointingHandCursor);
        // The cover starts visible, which matches the disabled state wireListArea gives the
        // actions.
        picture(n + QStringLiteral("_Disabled"), b.cover.x(), b.cover.y(), b.cover.width(), b.cover.height(), true);
    }
}

void FrmMain::buildCaptionButtons()
{
    // Caption buttons with their glyphs behind them; size handles in front of the frame.
    picture(QStringLiteral("Image_Minimize_Over"), 16650, 105, 195, 150, false);
    picture(QStringLiteral("Image_Maximize_Over"), 16935, 90, 165, 165, false);
    picture(QStringLiteral("Image_Close_Over"), 17205, 90, 165, 165, false);
    hot(QStringLiteral("ButtonMin"), 16635, 45, 255, 270, QStringLiteral("Minimizar"));
    hot(QStringLiteral("ButtonMax"), 16890, 45, 255, 270, QStringLiteral("Maximizar"));
    hot(QStringLiteral("ButtonClose"), 17145, 45, 255, 270, QStringLiteral("Fechar"));
    // Order matters: the corners come after the sides and so win where they overlap. From 150 to
    // 240 at the top left, BorderTopLeft lies over BorderTop and shows the diagonal cursor. Some
    // handles reach slightly past the window's edge.
    const struct {
        const char* name;
        int l, t, w, h;
        Qt::CursorShape cursor;
    } handles[] = {
        {"BorderTop", 150, 0, 17175, 105, Qt::SizeVerCursor},
        {"BorderBottom", 15, 12165, 17235, 105, Qt::SizeVerCursor},
        {"BorderLeft", 0, 150, 120, 11970, Qt::SizeHorCursor},
        {"BorderRight", 17370, 180, 120, 11925, Qt::SizeHorCursor},
        {"BorderTopLeft", 0, 0, 240, 225, Qt::SizeFDiagCursor},
        {"BorderBottomRight", 17220, 12045, 240, 225, Qt::SizeFDiagCursor},
        {"BorderTopRight", 17295, -60, 195, 195, Qt::SizeBDiagCursor},
        {"BorderBottomLeft", -15, 12060, 240, 225, Qt::SizeBDiagCursor},
    };
    for (const auto& h : handles)
        hot(QString::fromLatin1(h.name), h.l, h.t, h.w, h.h)->setCursor(h.cursor);
}

// Connects the list area to this window: it hands over the menu actions it may enable or disable,
// and the callbacks through which it reaches the tree, the grids and the menus without knowing
// FrmMain. mnRepor is handed over too but has no toolbar button, hence no cover.
void FrmMain::wireListArea()
{
    // The five list commands: covers follow their Enabled state.
    ListCommands cmds;
    cmds.mnNovo = m_menus->Entry(QStringLiteral("mnNovo"));
    cmds.mnAbrir = m_menus->Entry(QStringLiteral("mnAbrir"));
    cmds.mnApagar = m_menus->Entry(QStringLiteral("mnApagar"));
    cmds.mnImprimir = m_menus->Entry(QStringLiteral("mnImprimir"));
    cmds.mnPesquisaAvancada = m_menus->Entry(QStringLiteral("mnPesquisaAvancada"));
    cmds.mnRepor = m_menus->Entry(QStringLiteral("mnRepor"));
    const std::pair<QAction*, QString> covers[] = {
        {cmds.mnNovo, QStringLiteral("FXNovo")}, {cmds.mnAbrir, QStringLiteral("FXAbrir")},
        {cmds.mnApagar, QStringLiteral("FXApagar")}, {cmds.mnImprimir, QStringLiteral("FXImprimir")},
        {cmds.mnPesquisaAvancada, QStringLiteral("FXPesquisa_Avancada")}};
    for (const auto& [action, button] : covers) {
        // Disabled before the connection is made, so no cover is updated yet; they are already
        // showing.
        action->setEnabled(false);
        // QAction::changed fires for any change, not only the enabled state, so the handler reads
        // the current state each time. The pair is copied into the lambda because the loop
        // variables are gone when it runs.
        connect(action, &QAction::changed, this, [this, a = action, b = button] { setCover(b, !a->isEnabled()); });
    }
    m_list->SetCommands(cmds);

    ListCallbacks cb;
    cb.clearForm = [this] { ClearForm(); };
    // Counts nodes at every depth, collapsed ones included, not just the top level.
    cb.treeNodeCount = [this] {
        int n = 0;
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            ++n;
        return n;
    };
    cb.selectedNodeKey = [this] {
        QTreeWidgetItem* i = m_tree->currentItem();
        return i ? i->data(0, Qt::UserRole).toString() : QString();
    };
    cb.selectedNodeText = [this] {
        QTreeWidgetItem* i = m_tree->currentItem();
        return i ? i->text(0) : QString();
    };
    cb.nodeClick = [this](const QString& key, long id) { NodeClick(key, static_cast<qint32>(id)); };
    cb.openSelected = [this] { mnAbrir_Click(); };
    cb.quickFindOpen = [this](const QString& className, qv::db::RecordsetPtr& rs, const QVariant& key, long lastListId) {
        return OpenRecord(className, QVariant::fromValue(rs), key, static_cast<qint32>(lastListId));
    };
    // Opens a search window for text typed in the quick find: LoadClassFND picks the cell,
    // OpenSearch is called on its object by name, and the cell is then marked busy. False means a
    // failure that has been reported.
    cb.quickFindSearch = [this](const QString& className, const QString& chave, const QString& tabela,
                                const QString& where, long lastListId) {
        LoadClassFND(className, 0);
        // Index or object 0 means no cell was chosen. That counts as handled, not as a failed
        // call, so the result is true.
        if (m_clCurrentIndex == 0 || m_clCurrentObject == 0)
            return true;
        QObject* obj = m_searches.Object(m_clCurrentIndex, m_clCurrentObject);
        if (!obj) {
            modSession::ReportError(Module, QStringLiteral("FindEvent"), 91, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
            return false;
        }
        // The arguments go by position, so their order and number have to match OpenSearch. An
        // empty table name is sent as an invalid QVariant. This window and the cell's two numbers
        // go along so that the search can name its cell when it calls RemoteActivate.
        QVariantList args{chave, true, className, tabela.isEmpty() ? QVariant() : QVariant(tabela), where, true, true,
                          QVariant::fromValue<QObject*>(this), m_clCurrentIndex, m_clCurrentObject,
                          static_cast<qint32>(lastListId)};
        const qv::ComponentError e = qv::CallByName(obj, QStringLiteral("OpenSearch"), args);
        if (e) {
            modSession::ReportError(Module, QStringLiteral("FindEvent"), e.number, e.description);
            return false;
        }
        // Only after OpenSearch has succeeded; a failed call leaves the cell's busy mark
        // untouched.
        m_searches.SetBusy(m_clCurrentIndex, m_clCurrentObject, 1);
        return true;
    };
    cb.popupListMenu = [this](const QPoint& pos) {
        if (m_menus)
            m_menus->mnMenu()->popup(pos);
    };
    // Uses the options menu with the entries that do not concern columns hidden. popup() returns
    // at once and the entries stay hidden afterwards, so code that shows this menu for another
    // purpose has to set their visibility itself.
    cb.popupColumnMenu = [this](const QPoint& pos) {
        if (!m_menus)
            return;
        m_menus->Entry(QStringLiteral("mnEditarLayout"))->setEnabled(true);
        for (const char* n : {"mnbar5", "mnbar6", "mnSeguranca", "mnSair2"})
            m_menus->Entry(QString::fromLatin1(n))->setVisible(false);
        m_menus->mnOpcoes()->popup(pos);
    };
    cb.groundZero = [this](const QString& name) { GroundZero(name); };
    cb.caption = [this] { return caption(); };
    cb.openLayoutEditor = [this] {
        // A new editor on every click, on the list shown, modeless and owned by this window.
        auto* editor = new qv::finder::editors::frmEditarLista(this, modSession::SqlServer(), modSession::CUser(),
                                                               static_cast<int>(m_list->Last_List_ID()),
                                                               m_list->FXCurrent_Label_Selected()->text(), this);
        editor->show();
    };
    m_list->SetCallbacks(cb);
}

// Entries must be created in order, with i equal to the current number of entries: entry i reads
// entry i - 1 and is appended at the end.
void FrmMain::createItem(int i)
{
    Item it;
    if (i == 0) {
        it.fundo = picture(QStringLiteral("Item_Fundo"), 60, 1170, 2850, 405);
        it.fundoOver = picture(QStringLiteral("Item_Fundo_Over"), 60, 1170, 2865, 405, false);
        it.texto = new QLabel(QStringLiteral("(descrição)"), this);
        it.texto->setStyleSheet(QStringLiteral("color:#18345c;font-weight:bold;"));
        it.texto->setCursor(Qt::PointingHandCursor);
        add(it.texto, QStringLiteral("Item_Texto"), 210, 1290, 2655, 195);
        it.up = picture(QStringLiteral("Item_Up"), 2700, 1305, 105, 150, false);
        it.down = picture(QStringLiteral("Item_Down"), 2700, 1320, 105, 150);
    } else {
        const Item& prev = m_items.at(i - 1);
        const Item& first = m_items.at(0);
        // Read from the stored twips, not the design, so a new entry follows wherever its
        // predecessor stands now.
        const QRect f = m_tw.value(prev.fundo), fo = m_tw.value(prev.fundoOver), tx = m_tw.value(prev.texto),
                    up = m_tw.value(prev.up), dn = m_tw.value(prev.down);
        it.fundo = new Picture(QStringLiteral("Item_Fundo"), this);
        // Neighbouring entries overlap by 15 twips, giving a step of 390: from entry 0 at 1170,
        // the next stand at 1560 and 1950. Text and arrows use the same step.
        add(it.fundo, QString(), f.left(), f.top() + f.height() - 15, f.width(), f.height());
        it.fundo->lower();
        // lower() alone would put the background behind the whole frame, ImageFundoLeft included.
        // stackUnder brings it back to just beneath the first entry's background.
        it.fundo->stackUnder(first.fundo);
        it.fundoOver = new Picture(QStringLiteral("Item_Fundo_Over"), this);
        add(it.fundoOver, QString(), fo.left(), fo.top() + fo.height() - 15, fo.width(), fo.height());
        it.fundoOver->hide();
        // The copied style may include a reduced font size from the first caption; fitItemCaption
        // starts again from the design style, so running it clears that.
        it.texto = new QLabel(first.texto->text(), this);
        it.texto->setObjectName(QStringLiteral("Item_Texto"));
        it.texto->setStyleSheet(first.texto->styleSheet());
        it.texto->setCursor(Qt::PointingHandCursor);
        add(it.texto, QString(), tx.left(), tx.top() + f.height() - 15, tx.width(), tx.height());
        it.up = new Picture(QStringLiteral("Item_Up"), this);
        add(it.up, QString(), up.left(), up.top() + fo.height() - 15, up.width(), up.height());
        it.up->hide();
        it.down = new Picture(QStringLiteral("Item_Down"), this);
        add(it.down, QString(), dn.left(), dn.top() + fo.height() - 15, dn.width(), dn.height());
        // Qt keeps a child hidden when it is added to a window already on screen, so the visible
        // parts are shown explicitly.
        it.fundo->show();
        it.texto->show();
        it.down->show();
        // Raised in this order so that the text and arrows end up above the hover picture, which
        // would otherwise cover them.
        it.fundoOver->raise();
        it.texto->raise();
        it.up->raise();
        it.down->raise();
        // the open menu's tree stays in front of the entries pushed below it
        m_controls.value(QStringLiteral("TreeView1_Border"))->raise();
        m_tree->raise();
    }
    // The entries share their control names, so this property is what tells which entry a widget
    // belongs to.
    for (QWidget* w : {static_cast<QWidget*>(it.fundo), static_cast<QWidget*>(it.fundoOver),
                       static_cast<QWidget*>(it.texto), static_cast<QWidget*>(it.up), static_cast<QWidget*>(it.down)})
        w->setProperty("Index", i);
    it.up->setProperty("Tag", QString());
    // Any Tag other than "OFF", the empty one included, makes fitItemCaption keep room for the
    // arrow.
    it.down->setProperty("Tag", QString());
    it.texto->setProperty("Tag", QString());
    // prev and first refer into m_items and could dangle once it grows, so the append comes after
    // their last use.
    m_items.append(it);
}

void FrmMain::fitItemCaption(const Item& it)
{
    // The whole caption shows: the font steps down until the text fits beside the entry's arrow.
    const QRect r = m_tw.value(it.texto);
    const bool arrow = it.down->property("Tag").toString() != QLatin1String("OFF");
    // With the arrow, entry 0 has 2700 - 210 - 30 = 2460 twips for its text; without it, the
    // label's full 2655.
    const int room = px(arrow ? m_tw.value(it.down).left() - r.left() - 30 : r.width());
    const QString style = QStringLiteral("color:#18345c;font-weight:bold;");
    // Back to the design size before measuring, so that a shorter caption grows again after a long
    // one.
    it.texto->setStyleSheet(style);
    it.texto->ensurePolished();
    QFont f = it.texto->font();
    const double design = f.pointSizeF();
    double points = design;
    // Steps of a quarter point: 9 becomes 8.75, then 8.5, and shrinking ends once the size is 6.5
    // or less, even if the text is still too wide. A font set in pixels reports -1 here, so the
    // loop does not run and the style stays.
    while (QFontMetrics(f).horizontalAdvance(it.texto->text()) > room && points > 6.5) {
        points -= 0.25;
        f.setPointSizeF(points);
    }
    // An exact comparison is enough: points is either the untouched copy of design or has been
    // reduced at least once.
    if (points != design)
        it.texto->setStyleSheet(style + QStringLiteral("font-size:%1pt;").arg(points));
}

} // namespace qv::workbench
