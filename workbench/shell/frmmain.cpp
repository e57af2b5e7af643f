#include "frmmain.h"
#include "artwork.h"
#include "components.h"
#include "connection.h"
#include "desktoplist.h"
#include "frmmainmenus.h"
#include "frmsecurity.h"
#include "layouteditors.h"
#include "modcheckpermissions.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modregistry.h"
#include "modrights.h"
#include "modsession.h"
#include "prompter.h"
#include "qvvariant.h"
#include "standins.h"
#include "vbruntime.h"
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

namespace {

const QString Module = QStringLiteral("FrmMain");
const QString NotificationsKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\Notifications");
constexpr int DesignWidth = 17460;
constexpr int DesignHeight = 12270;

int px(int twips)
{
    return qv::TwipsToPixels(twips);
}

bool flagSet(const QVariant& v)
{
    return !qv::IsEmptyOrNull(v) && v.toDouble() != 0;
}

QString text(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QString() : v.toString();
}

// Waits with the hourglass while a command runs; the normal pointer comes back on every path.
class WaitPointer {
public:
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

const char* const FixedHover[] = {"FXOpcoes_Underline", "FXSair_Underline", "Image_Minimize_Over",
                                  "Image_Maximize_Over", "Image_Close_Over",  "FXImprimir_Over",
                                  "FXPesquisa_Avancada_Over", "FXApagar_Over", "FXAbrir_Over", "FXNovo_Over"};

const char* const ActionButtons[] = {"FXNovo", "FXAbrir", "FXApagar", "FXImprimir", "FXPesquisa_Avancada"};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Load and unload

FrmMain::FrmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    setPalette(pal);
    resize(px(DesignWidth), px(DesignHeight));

    m_menus = new FrmMainMenus(this);
    m_menus->hide();
    m_menus->SetMainFrm(this);
    buildControls();

    if (!modCheckPermissions::CheckSecurityPolicy(modSession::SqlServer(), modSession::CUser(), QStringLiteral("#7500"))) {
        m_menus->Entry(QStringLiteral("mnSeguranca"))->setVisible(false);
        m_menus->Entry(QStringLiteral("mnbar6"))->setVisible(false);
    }

    m_lastWidth = DesignWidth;
    m_lastHeight = DesignHeight;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        setGeometry(r.x() + px(50), r.y() + px(30), px(qv::PixelsToTwips(r.width()) - 85),
                    px(qv::PixelsToTwips(r.height()) - 505));
    }

    m_timer3 = new QTimer(this);
    m_timer3->setObjectName(QStringLiteral("Timer3"));
    m_timer3->setInterval(1000);
    connect(m_timer3, &QTimer::timeout, this, &FrmMain::Timer3_Timer);
    m_timer4 = new QTimer(this);
    m_timer4->setObjectName(QStringLiteral("Timer4"));
    m_timer4->setInterval(1000);
    connect(m_timer4, &QTimer::timeout, this, &FrmMain::Timer4_Timer);
    m_timer5 = new QTimer(this);
    m_timer5->setObjectName(QStringLiteral("Timer5"));
    m_timer5->setInterval(60000);
    connect(m_timer5, &QTimer::timeout, this, &FrmMain::Timer5_Timer);
    m_timer3->start();
    m_timer4->start();
    m_timer5->start();

    Fill();
    updateListMask();
    modSession::MainWindow() = this;
}

FrmMain::~FrmMain()
{
    m_modules.Clear();
    m_searches.Clear();
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    if (isVisible()) {
        const int answer = qv::MsgBox(QStringLiteral("Deseja mesmo sair da aplicação?"),
                                      static_cast<int>(qv::Mb::YesNo) | static_cast<int>(qv::Mb::Question), caption());
        if (answer != qv::Mb::Yes) {
            event->ignore();
            return;
        }
    }
    ClearItems();
    m_list->SetLast_List_ID(0);
    m_list->SetLast_Xi_ID(QStringLiteral("0"));
    m_list->Unload();
    if (m_menus) {
        delete m_menus;
        m_menus = nullptr;
    }
    m_timer3->stop();
    m_timer4->stop();
    m_timer5->stop();
    event->accept();
    if (QObject* caller = modSession::Caller()) {
        QVariantList args;
        const qv::ComponentError e = qv::CallByName(caller, QStringLiteral("Terminar"), args);
        if (e)
            modSession::ReportError(Module, QStringLiteral("Form_Unload"), e.number, e.description);
    }
}

QString FrmMain::caption() const
{
    return windowTitle();
}

qlonglong FrmMain::hwnd()
{
    return static_cast<qlonglong>(winId());
}

// ---------------------------------------------------------------------------------------------------------
// Controls

QWidget* FrmMain::add(QWidget* w, const QString& name, int l, int t, int wd, int h)
{
    if (!name.isEmpty() && w->objectName().isEmpty())
        w->setObjectName(name);
    w->setMouseTracking(true);
    w->installEventFilter(this);
    if (!name.isEmpty() && !m_controls.contains(name))
        m_controls.insert(name, w);
    setTw(w, QRect(l, t, wd, h));
    return w;
}

Picture* FrmMain::picture(const QString& name, int l, int t, int wd, int h, bool visible)
{
    auto* p = new Picture(name, this);
    add(p, name, l, t, wd, h);
    p->setVisible(visible);
    return p;
}

QLabel* FrmMain::hot(const QString& name, int l, int t, int wd, int h, const QString& tip)
{
    auto* lbl = new QLabel(this);
    lbl->setAttribute(Qt::WA_TranslucentBackground);
    if (!tip.isEmpty())
        lbl->setToolTip(tip);
    add(lbl, name, l, t, wd, h);
    return lbl;
}

void FrmMain::setTw(QWidget* w, const QRect& r)
{
    m_tw.insert(w, r);
    applyTwips(w);
}

void FrmMain::applyTwips(QWidget* w)
{
    const QRect r = m_tw.value(w);
    if (w->property("Line").toBool())
        w->setGeometry(px(r.left()), px(r.top()), qMax(1, px(r.width())), 1);
    else
        w->setGeometry(px(r.left()), px(r.top()), px(r.width()), px(r.height()));
}

void FrmMain::setTop(QWidget* w, int top)
{
    QRect r = m_tw.value(w);
    if (r.top() == top)
        return;
    r.moveTop(top);
    setTw(w, r);
}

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
    if (w && w->isVisibleTo(this) != visible)
        w->setVisible(visible);
}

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
    return m_list ? m_list->findChild<QWidget*>(name) : nullptr;
}

void FrmMain::buildControls()
{
    // Back to front: the stacking order is the creation order.
    hot(QStringLiteral("ButtonTop"), 195, 60, 16395, 675);
    picture(QStringLiteral("ImageTop"), 210, 0, 16440, 780);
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

    // The list area: its controls are placed by this window (in window twips, the area covering the window).
    m_list = new DesktopList(this);
    m_list->setObjectName(QStringLiteral("ListArea"));
    m_list->SetOwnLayout(false);
    m_list->SetConnection(&modSession::SqlServer());
    m_list->SetUser(modSession::CUser());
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
        if (QWidget* w = m_list->findChild<QWidget*>(name)) {
            m_controls.insert(name, w);
            m_tw.insert(w, QRect(c.l, c.t, c.w, c.h));
            applyTwips(w);
        }
    }
    m_list->installEventFilter(this);

    // Left panel
    picture(QStringLiteral("ImageCurrent_Item"), 60, 795, 2850, 375);
    auto* cur = new QLabel(QStringLiteral("Item Selecionado"), this);
    cur->setStyleSheet(QStringLiteral("color:white;font-weight:bold;"));
    add(cur, QStringLiteral("FXCurrent_Label"), 210, 885, 2655, 195);
    cur->setProperty("Tag", QString());
    m_fxCurrentLabel = cur;
    createItem(0);
    picture(QStringLiteral("TreeView1_Border"), 60, 1590, 2850, 2280, false);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setIconSize(QSize(16, 16));
    add(m_tree, QStringLiteral("TreeView1"), 120, 1665, 2730, 2145);
    m_tree->hide();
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

    // Header: logo, product name, links
    picture(QStringLiteral("Image1"), 255, 120, 540, 540);
    auto* nome = new QLabel(QStringLiteral("Gestão"), this);
    nome->setStyleSheet(QStringLiteral("color:white;font-size:20pt;font-weight:bold;"));
    add(nome, QStringLiteral("RIVuruzovo_Nome"), 900, 150, 1500, 480);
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
    for (const auto& [name, x1, x2] : {std::tuple{"FXSair_Underline", 11610, 11895},
                                       std::tuple{"FXOpcoes_Underline", 12540, 13125}}) {
        auto* line = new QFrame(this);
        line->setProperty("Line", true);
        line->setStyleSheet(QStringLiteral("background:white;"));
        add(line, QString::fromLatin1(name), x1, 525, x2 - x1, 15);
        line->hide();
    }
    picture(QStringLiteral("FXAjuda"), 17145, 855, 240, 240);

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
        hot(n, b.hot.x(), b.hot.y(), b.hot.width(), b.hot.height(), QString::fromUtf8(b.tip))->setCursor(Qt::PointingHandCursor);
        picture(n + QStringLiteral("_Disabled"), b.cover.x(), b.cover.y(), b.cover.width(), b.cover.height(), true);
    }

    // Caption buttons with their glyphs behind them; size handles in front of the frame.
    picture(QStringLiteral("Image_Minimize_Over"), 16650, 105, 195, 150, false);
    picture(QStringLiteral("Image_Maximize_Over"), 16935, 90, 165, 165, false);
    picture(QStringLiteral("Image_Close_Over"), 17205, 90, 165, 165, false);
    hot(QStringLiteral("ButtonMin"), 16635, 45, 255, 270, QStringLiteral("Minimizar"));
    hot(QStringLiteral("ButtonMax"), 16890, 45, 255, 270, QStringLiteral("Maximizar"));
    hot(QStringLiteral("ButtonClose"), 17145, 45, 255, 270, QStringLiteral("Fechar"));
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
        action->setEnabled(false);
        connect(action, &QAction::changed, this, [this, a = action, b = button] { setCover(b, !a->isEnabled()); });
    }
    m_list->SetCommands(cmds);

    ListCallbacks cb;
    cb.clearForm = [this] { ClearForm(); };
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
        OpenRecord(className, QVariant::fromValue(rs), key, static_cast<qint32>(lastListId));
    };
    cb.quickFindSearch = [this](const QString& className, const QString& chave, const QString& tabela,
                                const QString& where, long lastListId) {
        LoadClassFND(className, 0);
        if (m_clCurrentIndex == 0 || m_clCurrentObject == 0)
            return;
        QObject* obj = m_searches.Object(m_clCurrentIndex, m_clCurrentObject);
        if (!obj) {
            modSession::ReportError(Module, QStringLiteral("FindEvent"), 91, QStringLiteral("Object variable not set"));
            return;
        }
        QVariantList args{chave, true, className, tabela.isEmpty() ? QVariant() : QVariant(tabela), where, true, true,
                          QVariant::fromValue<QObject*>(this), m_clCurrentIndex, m_clCurrentObject,
                          static_cast<qint32>(lastListId)};
        const qv::ComponentError e = qv::CallByName(obj, QStringLiteral("OpenSearch"), args);
        if (e) {
            modSession::ReportError(Module, QStringLiteral("FindEvent"), e.number, e.description);
            return;
        }
        m_searches.SetBusy(m_clCurrentIndex, m_clCurrentObject, 1);
    };
    cb.popupListMenu = [this](const QPoint& pos) {
        if (m_menus)
            m_menus->mnMenu()->popup(pos);
    };
    cb.popupColumnMenu = [this](const QPoint& pos) {
        if (!m_menus)
            return;
        m_menus->Entry(QStringLiteral("mnEditarLayout"))->setEnabled(true);
        for (const char* n : {"mnbar5", "mnbar6", "mnSeguranca", "mnSair2"})
            m_menus->Entry(QString::fromLatin1(n))->setVisible(false);
        m_menus->mnOpcoes()->popup(pos);
    };
    cb.groundZero = [this] { GroundZero(QString()); };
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
        const QRect f = m_tw.value(prev.fundo), fo = m_tw.value(prev.fundoOver), tx = m_tw.value(prev.texto),
                    up = m_tw.value(prev.up), dn = m_tw.value(prev.down);
        it.fundo = new Picture(QStringLiteral("Item_Fundo"), this);
        add(it.fundo, QString(), f.left(), f.top() + f.height() - 15, f.width(), f.height());
        it.fundo->lower();
        it.fundo->stackUnder(first.fundo);
        it.fundoOver = new Picture(QStringLiteral("Item_Fundo_Over"), this);
        add(it.fundoOver, QString(), fo.left(), fo.top() + fo.height() - 15, fo.width(), fo.height());
        it.fundoOver->hide();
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
        it.fundo->show();
        it.texto->show();
        it.down->show();
        it.fundoOver->raise();
        it.texto->raise();
        it.up->raise();
        it.down->raise();
        // the open menu's tree stays in front of the entries pushed below it
        m_controls.value(QStringLiteral("TreeView1_Border"))->raise();
        m_tree->raise();
    }
    for (QWidget* w : {static_cast<QWidget*>(it.fundo), static_cast<QWidget*>(it.fundoOver),
                       static_cast<QWidget*>(it.texto), static_cast<QWidget*>(it.up), static_cast<QWidget*>(it.down)})
        w->setProperty("Index", i);
    it.up->setProperty("Tag", QString());
    it.down->setProperty("Tag", QString());
    it.texto->setProperty("Tag", QString());
    m_items.append(it);
}

// ---------------------------------------------------------------------------------------------------------
// Main menu and rights

QString FrmMain::ReadPermitionsDef(const QString& user)
{
    return qv::workbench::ReadPermitionsDef(modSession::SqlServer(), user);
}

void FrmMain::Fill()
{
    auto& c = modSession::SqlServer();
    auto* nome = static_cast<QLabel*>(m_controls.value(QStringLiteral("RIVuruzovo_Nome")));
    auto* friendly = static_cast<QLabel*>(m_controls.value(QStringLiteral("FXFriendlyName")));
    if (c.State() != 1) {
        setWindowTitle(QStringLiteral(" "));
        nome->setText(QStringLiteral(" "));
        friendly->setText(QStringLiteral(" "));
        m_items[0].fundo->hide();
        m_items[0].texto->hide();
        return;
    }
    auto fail = [&c](const QString& what) {
        modSession::ReportError(Module, QStringLiteral("Fill"), 1, what.isEmpty() ? c.LastErrorText() : what);
    };
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu ORDER BY id"));
    if (!rs)
        return fail(QString());
    if (!rs->EOF_()) {
        const QVariant wc = rs->Value(QStringLiteral("window_caption"));
        setWindowTitle(qv::IsEmptyOrNull(wc) ? QStringLiteral(" ") : wc.toString());
        const QVariant cap = rs->Value(QStringLiteral("caption"));
        nome->setText(qv::IsEmptyOrNull(cap) ? QStringLiteral(" ") : cap.toString());
        nome->adjustSize();
        QRect r = m_tw.value(nome);
        r.setWidth(qv::PixelsToTwips(nome->width()));
        setTw(nome, r);
        QWidget* soft = m_controls.value(QStringLiteral("RIVuruzovo_Label"));
        QRect s = m_tw.value(soft);
        s.moveLeft(r.left() + 75 + r.width());
        setTw(soft, s);
        const QVariant fn = rs->Value(QStringLiteral("friendly_name"));
        modControls::LoadControl(friendly, qv::IsEmptyOrNull(fn) ? QVariant(QStringLiteral(" ")) : fn, 0);
    }
    rs->Close();

    // The user line; a failed read of the contact key falls back to the login name.
    auto* user = static_cast<QLabel*>(m_controls.value(QStringLiteral("FXUser")));
    QString chave;
    rs = c.OpenRecordset(QStringLiteral("SELECT tbContactos.chave FROM tbUsers LEFT JOIN tbContactos ON "
                                        "tbUsers.contacto_id = tbContactos.contacto_id WHERE tbUsers.descrit = ?"),
                         {modSession::CUser()});
    if (!rs) {
        fail(QString());
    } else {
        if (!rs->EOF_())
            chave = text(rs->Value(QStringLiteral("chave")));
        rs->Close();
    }
    user->setText(QStringLiteral("Utilizador: ") + (chave.isEmpty() ? modSession::CUser() : chave));
    user->show();

    auto* ver = static_cast<QLabel*>(m_controls.value(QStringLiteral("FXVersao")));
    const QVariant version = modRegistry::ObterValorString(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\") + modSession::strREGKEY() + QStringLiteral("\\Upgrade"),
        QStringLiteral("Version"));
    ver->setText(QStringLiteral("Versão: 7.0.") + (qv::IsEmptyOrNull(version) || version.toString().isEmpty()
                                                       ? QStringLiteral("x")
                                                       : version.toString()));
    ver->show();

    const QString cond = ReadPermitionsDef(modSession::CUser());
    rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main WHERE ") + MenuFilter(cond)
                         + QStringLiteral(" ORDER BY ordem"));
    if (!rs)
        return fail(QString());
    while (!rs->EOF_()) {
        const int i = m_menuCount;
        if (i > 0)
            createItem(i);
        Item& it = m_items[i];
        const QVariant d = rs->Value(QStringLiteral("descrit")), o = rs->Value(QStringLiteral("obs"));
        if (!qv::IsEmptyOrNull(d))
            it.texto->setText(d.toString());
        if (!qv::IsEmptyOrNull(o))
            it.texto->setToolTip(o.toString());
        it.texto->setProperty("Tag", rs->Value(QStringLiteral("menu_id")).toString());
        const QVariant tipo = rs->Value(QStringLiteral("tipo"));
        if (i > 0 && !qv::IsEmptyOrNull(tipo) && tipo.toInt() != 1) {
            it.up->setProperty("Tag", QStringLiteral("OFF"));
            it.down->setProperty("Tag", QStringLiteral("OFF"));
            it.down->hide();
        }
        m_menuCount = i + 1;
        rs->MoveNext();
    }
    if (m_menuCount == 0) {
        m_items[0].fundo->hide();
        m_items[0].texto->hide();
    }
    rs->Close();
    m_controls.value(QStringLiteral("ImageFundoLeft"))->lower();
    m_controls.value(QStringLiteral("ButtonTop"))->lower();
    if (m_menuCount > 0)
        Item_Texto_Click(0);
}

void FrmMain::Item_Texto_Click(int Index)
{
    if (Index < 0 || Index >= m_items.size())
        return;
    WaitPointer wait;
    auto& c = modSession::SqlServer();
    const Item& it = m_items.at(Index);
    const QString menuId = it.texto->property("Tag").toString();
    const QString sql = QStringLiteral("SELECT * FROM tbMenu_Main WHERE menu_id = ?");
    if (it.down->property("Tag").toString() != QLatin1String("OFF")) {
        ClearForm();
        auto rs = c.OpenRecordset(sql, {menuId.toLongLong()});
        if (!rs) {
            modSession::ReportError(Module, QStringLiteral("Item_Texto_Click"), 1, c.LastErrorText());
            return;
        }
        if (rs->EOF_()) {
            m_fxCurrentLabel->setText(QStringLiteral(" "));
            m_fxCurrentLabel->setProperty("Tag", QStringLiteral("0"));
        } else if (!qv::IsEmptyOrNull(rs->Value(QStringLiteral("descrit")))) {
            m_fxCurrentLabel->setText(rs->Value(QStringLiteral("descrit")).toString());
            ShowTree(Index);
            m_fxCurrentLabel->setProperty("Tag", QString::number(Index));
        } else {
            m_fxCurrentLabel->setText(QStringLiteral(" "));
            ShowTree(Index);
            m_fxCurrentLabel->setProperty("Tag", QStringLiteral("0"));
        }
        rs->Close();
        m_list->SetLast_List_ID(0);
        FillButtons(static_cast<qint32>(menuId.toLongLong()), 0);
        return;
    }
    auto rs = c.OpenRecordset(sql, {menuId.toLongLong()});
    if (!rs) {
        modSession::ReportError(Module, QStringLiteral("Item_Texto_Click"), 1, c.LastErrorText());
        return;
    }
    if (rs->EOF_() || qv::IsEmptyOrNull(rs->Value(QStringLiteral("class"))))
        return;
    const QString className = rs->Value(QStringLiteral("class")).toString();
    rs->Close();
    qv::ComponentError err;
    QObject* obj = qv::Components::CreateObject(className, &err);
    if (!obj) {
        modSession::ReportError(Module, QStringLiteral("Item_Texto_Click"), err.number, err.description);
        return;
    }
    // The module keeps its own window alive: the instance lives on, out of the desktop's hands.
    obj->setParent(QCoreApplication::instance());
    QVariantList login{modSession::CUser(), modSession::CPassword()};
    qv::ComponentError e = qv::CallByName(obj, QStringLiteral("Login"), login);
    if (e) {
        modSession::ReportError(Module, QStringLiteral("Item_Texto_Click"), e.number, e.description);
        return;
    }
    QVariantList show{QVariant::fromValue<QObject*>(this), 0};
    if (qv::CallByName(obj, QStringLiteral("ObjectShow"), show)) {
        QVariantList none;
        qv::CallByName(obj, QStringLiteral("Show"), none);
    }
}

void FrmMain::ClearItems()
{
    for (int i = m_items.size() - 1; i >= 1; --i) {
        const Item& it = m_items.at(i);
        delete it.texto;
        delete it.down;
        delete it.fundo;
        delete it.fundoOver;
        delete it.up;
    }
    for (int i = m_items.size() - 1; i >= 1; --i) {
        const Item& it = m_items.at(i);
        for (QWidget* w : {static_cast<QWidget*>(it.texto), static_cast<QWidget*>(it.down),
                           static_cast<QWidget*>(it.fundo), static_cast<QWidget*>(it.fundoOver),
                           static_cast<QWidget*>(it.up)})
            m_tw.remove(w);
    }
    m_items.resize(qMin<int>(1, m_items.size()));
    m_menuCount = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Menu tree

void FrmMain::ShowTree(int Index)
{
    bool numeric = false;
    const int shown = m_fxCurrentLabel->property("Tag").toString().toInt(&numeric);
    if (numeric && shown == Index)
        return;
    QWidget* border = m_controls.value(QStringLiteral("TreeView1_Border"));
    border->hide();
    m_tree->hide();
    ResetToolbar();
    const QRect f = m_tw.value(m_items.at(Index).fundo);
    setTop(border, f.top() + f.height() + 15);
    setTop(m_tree, f.top() + f.height() + 90);
    m_tree->clear();

    auto& c = modSession::SqlServer();
    const QString cond = ReadPermitionsDef(modSession::CUser());
    const QString menuId = m_items.at(Index).texto->property("Tag").toString();
    auto fail = [&c] { modSession::ReportError(Module, QStringLiteral("ShowTree"), 1, c.LastErrorText()); };
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Sub WHERE (") + MenuFilter(cond)
                                  + QStringLiteral(") AND menu_id = ? ORDER BY ordem, descrit"),
                              {menuId.toLongLong()});
    if (!rs)
        return fail();
    while (!rs->EOF_()) {
        const QVariant d = rs->Value(QStringLiteral("descrit"));
        if (!qv::IsEmptyOrNull(d)) {
            auto* node = new QTreeWidgetItem(m_tree, {d.toString()});
            node->setData(0, Qt::UserRole, QStringLiteral("#SUB") + QString::number(rs->Value(QStringLiteral("sub_id")).toLongLong()));
            node->setIcon(0, TreePicture(3));
        }
        rs->MoveNext();
    }
    rs->Close();
    auto findNode = [this](const QString& key) -> QTreeWidgetItem* {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == key)
                return *it;
        return nullptr;
    };
    rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Items WHERE (") + MenuFilter(cond)
                             + QStringLiteral(") AND menu_id = ? ORDER BY sub_id, ordem, descrit"),
                         {menuId.toLongLong()});
    if (!rs)
        return fail();
    while (!rs->EOF_()) {
        const QVariant d = rs->Value(QStringLiteral("descrit"));
        const QString task = text(rs->Value(QStringLiteral("task")));
        const QVariant sub = rs->Value(QStringLiteral("sub_id"));
        const QString listId = QString::number(rs->Value(QStringLiteral("list_id")).toLongLong());
        QTreeWidgetItem* parent = qv::IsEmptyOrNull(sub)
                                      ? nullptr
                                      : findNode(QStringLiteral("#SUB") + QString::number(sub.toLongLong()));
        if (!qv::IsEmptyOrNull(d) && parent && task == QLatin1String("SQL")) {
            const QString key = QStringLiteral("#SQL") + listId;
            if (CheckTreeItem(key)) {
                modSession::ReportError(Module, QStringLiteral("ShowTree"), 35602, QStringLiteral("Key is not unique in collection"));
                return;
            }
            auto* node = new QTreeWidgetItem(parent, {d.toString()});
            node->setData(0, Qt::UserRole, key);
            node->setIcon(0, TreePicture(2));
            parent->setExpanded(true);
        } else if (!qv::IsEmptyOrNull(d) && parent && task == QLatin1String("LST")) {
            auto rows = c.OpenRecordset(d.toString());
            if (!rows)
                return fail();
            while (!rows->EOF_()) {
                const QString key = QStringLiteral("#LST") + listId + QStringLiteral("#") + text(rows->Value(QStringLiteral("id")));
                if (CheckTreeItem(key)) {
                    modSession::ReportError(Module, QStringLiteral("ShowTree"), 35602, QStringLiteral("Key is not unique in collection"));
                    return;
                }
                auto* node = new QTreeWidgetItem(parent, {text(rows->Value(QStringLiteral("descrit")))});
                node->setData(0, Qt::UserRole, key);
                node->setIcon(0, TreePicture(2));
                parent->setExpanded(true);
                rows->MoveNext();
            }
            rows->Close();
        }
        rs->MoveNext();
    }
    rs->Close();

    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        ++n;
    setHeight(m_tree, n <= 8 ? 2145 : (n - 8) * 240 + 2145);
    setHeight(border, n <= 8 ? 2280 : (n - 8) * 240 + 2280);
    if (n > 0) {
        QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        m_tree->scrollToItem(m_tree->topLevelItem(0));
    }
    SetMaximumHeight(Index);
    border->show();
    m_tree->show();
    border->raise();
    m_tree->raise();
    if (m_items.at(Index).up->property("Tag").toString() != QLatin1String("OFF"))
        m_items.at(Index).up->show();
    m_items.at(Index).down->hide();
}

bool FrmMain::CheckTreeItem(const QString& Key) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == Key)
            return true;
    return false;
}

void FrmMain::NodeClick(const QString& nKey, qint32 ID)
{
    auto number = [](const QString& s, qint64* v) {
        bool ok = false;
        *v = s.toLongLong(&ok);
        return ok && !s.isEmpty() && s.at(0).isDigit();
    };
    qint64 n = 0;
    if (nKey.startsWith(QLatin1String("#SQL")) && number(nKey.mid(4), &n)) {
        m_list->FillList(static_cast<long>(n), false, QString(), QString(), QString(), 0);
        return;
    }
    if (nKey.startsWith(QLatin1String("#LST"))) {
        const int hash = nKey.lastIndexOf(QLatin1Char('#'));
        if (hash >= 1) {
            const QString xi = nKey.mid(hash + 1);
            qint64 x = 0;
            if (hash > 4 && number(xi, &x) && number(nKey.mid(4, hash - 4), &n)) {
                m_list->FillList(static_cast<long>(n), false, QString(), QString(), xi, ID);
                return;
            }
        }
    } else if (nKey.startsWith(QLatin1String("#SUB")) && number(nKey.mid(4), &n)) {
        m_list->SetLast_List_ID(0);
        FillButtons(0, static_cast<qint32>(n));
        return;
    }
    ClearForm();
}

void FrmMain::FillButtons(qint32 Item_ID, qint32 Sub_ID)
{
    auto& c = modSession::SqlServer();
    QString cond = ReadPermitionsDef(modSession::CUser());
    cond.replace(QStringLiteral("users_groups LIKE"), QStringLiteral("tbMenu_Main_Items.users_groups LIKE"));
    const QString filter = cond.isEmpty() ? QStringLiteral("tbMenu_Main_Items.users_groups = 'ALL'")
                                          : QStringLiteral("tbMenu_Main_Items.users_groups = 'ALL' OR (") + cond + QStringLiteral(")");
    const QString sql =
        QStringLiteral("SELECT tbMenu_Main_Items.* FROM tbMenu_Main_Items LEFT JOIN tbMenu_Main_Sub ON "
                       "tbMenu_Main_Items.sub_id = tbMenu_Main_Sub.sub_id WHERE ")
        + (Item_ID != 0 ? QStringLiteral("tbMenu_Main_Items.menu_id = ?") : QStringLiteral("tbMenu_Main_Sub.sub_id = ?"))
        + QStringLiteral(" AND (") + filter
        + QStringLiteral(") ORDER BY CASE WHEN tbMenu_Main_Sub.sub_id IS NULL THEN 0 ELSE 1 END, "
                         "tbMenu_Main_Sub.ordem, tbMenu_Main_Items.ordem");
    auto rs = c.OpenRecordset(sql, {Item_ID != 0 ? Item_ID : Sub_ID});
    if (!rs) {
        modSession::ReportError(Module, QStringLiteral("FillButtons"), 1, c.LastErrorText());
        return;
    }
    if (rs->EOF_())
        return;
    m_list->SetLast_List_ID_Sel(static_cast<long>(rs->Value(QStringLiteral("list_id")).toLongLong()));
    auto mark = [this, &rs](const char* entry, const char* column) {
        QAction* a = m_menus->Entry(QString::fromLatin1(entry));
        const bool offered = flagSet(rs->Value(QString::fromLatin1(column)));
        a->setProperty("Tag", offered ? QString() : QStringLiteral("OFF"));
        return offered;
    };
    if (mark("mnNovo", "novo")) {
        m_menus->Entry(QStringLiteral("mnNovo"))->setEnabled(true);
        setCover(QStringLiteral("FXNovo"), false);
    }
    mark("mnAbrir", "abrir");
    mark("mnApagar", "apagar");
    mark("mnImprimir", "imprimir");
    if (mark("mnPesquisaAvancada", "pesquisa")) {
        QAction* a = m_menus->Entry(QStringLiteral("mnPesquisaAvancada"));
        a->setEnabled(true);
        a->setVisible(true);
        setCover(QStringLiteral("FXPesquisa_Avancada"), false);
    }
    rs->Close();
    m_list->ArmFind();
}

qint32 FrmMain::Last_List_ID_Sel() const
{
    return static_cast<qint32>(m_list->Last_List_ID_Sel());
}

// ---------------------------------------------------------------------------------------------------------
// Module and search grids

void FrmMain::loadCell(ModuleGrid& grid, const QString& procedure, const QString& className, const QString& createName)
{
    m_clCurrentIndex = 0;
    m_clCurrentObject = 0;
    int idx = 0, inst = 0;
    QString createError;
    const auto create = [](const QString& name, QString* error) -> QObject* {
        qv::ComponentError e;
        QObject* o = qv::Components::CreateObject(name, &e);
        if (!o)
            *error = e.description.isEmpty() ? QStringLiteral("ActiveX component can't create object") : e.description;
        return o;
    };
    const auto login = [](QObject* o) {
        QVariantList args{modSession::CUser(), modSession::CPassword()};
        qv::CallByName(o, QStringLiteral("Login"), args);
    };
    const ModuleGrid::Result r = grid.Load(className, create, login, &idx, &inst, &createError, createName);
    switch (r) {
    case ModuleGrid::Result::Ok:
        m_clCurrentIndex = idx;
        m_clCurrentObject = inst;
        if (!createError.isEmpty())
            modSession::ReportError(Module, procedure, qv::ErrCannotCreate,
                                    createError + QStringLiteral("\n\r\n\rDLL Name: ") + className);
        break;
    case ModuleGrid::Result::NotFound:
        qv::MsgBox(QStringLiteral("Erro: ao carregar a nova class."), qv::Mb::Information, caption());
        break;
    case ModuleGrid::Result::NoRow:
        modSession::ReportError(Module, procedure, 9,
                                QStringLiteral("Subscript out of range") + QStringLiteral("\n\r\n\rDLL Name: ") + className);
        break;
    case ModuleGrid::Result::AllBusy:
        qv::MsgBox(QStringLiteral("Erro: não foi possivel encontrar novas coordenadas para o array de objectos."),
                   qv::Mb::Information, caption());
        break;
    }
}

void FrmMain::LoadClass(const QString& ClassName, const QVariant& Silent)
{
    Q_UNUSED(Silent);
    loadCell(m_modules, QStringLiteral("LoadClass"), ClassName, QString());
}

void FrmMain::LoadClassFND(const QString& ClassName, const QVariant& Silent)
{
    Q_UNUSED(Silent);
    loadCell(m_searches, QStringLiteral("LoadClassFND"), ClassName, QStringLiteral("QvFinder.General"));
}

bool FrmMain::actionEnabled(const QString& name) const
{
    QAction* a = m_menus ? m_menus->Entry(name) : nullptr;
    return a && a->isEnabled();
}

void FrmMain::OpenRecord(const QString& className, QVariant rs, const QVariant& key, qint32 lastListId)
{
    LoadClass(className, 0);
    if (m_clCurrentIndex == 0 || m_clCurrentObject == 0)
        return;
    QObject* obj = m_modules.Object(m_clCurrentIndex, m_clCurrentObject);
    if (!obj) {
        modSession::ReportError(Module, QStringLiteral("mnAbrir_Click"), 91, QStringLiteral("Object variable not set"));
        return;
    }
    QVariantList args{rs, key.toString(), QVariant(), QVariant(), QVariant::fromValue<QObject*>(this),
                      m_clCurrentIndex, m_clCurrentObject, lastListId};
    const int idx = m_clCurrentIndex, inst = m_clCurrentObject;
    const qv::ComponentError e = qv::CallByName(obj, QStringLiteral("ObjectOpen"), args);
    if (e) {
        modSession::ReportError(Module, QStringLiteral("mnAbrir_Click"), e.number, e.description);
        return;
    }
    m_modules.SetBusy(idx, inst, 1);
}

// The module class of the list item shown; "" when there is none (errors reported under procedure).
QString FrmMain::currentItemClass(const QString& procedure)
{
    const long listId = m_list->CurrentListItem();
    if (listId == 0)
        return QString();
    auto& c = modSession::SqlServer();
    auto rs = c.OpenRecordset(QStringLiteral("SELECT class FROM tbMenu_Main_Items WHERE list_id = ?"),
                              {static_cast<qint64>(listId)});
    if (!rs) {
        modSession::ReportError(Module, procedure, 1, c.LastErrorText());
        return QString();
    }
    if (rs->EOF_() || qv::IsEmptyOrNull(rs->Value(QStringLiteral("class"))))
        return QString();
    return rs->Value(QStringLiteral("class")).toString();
}

void FrmMain::mnAbrir_Click()
{
    if (!actionEnabled(QStringLiteral("mnAbrir")) || m_list->RowCount() == 0)
        return;
    WaitPointer wait;
    const QString cls = currentItemClass(QStringLiteral("mnAbrir_Click"));
    if (cls.isEmpty())
        return;
    OpenRecord(cls, QVariant::fromValue(m_list->rsList()),
               m_list->SelectedKey(), static_cast<qint32>(m_list->Last_List_ID()));
}

void FrmMain::mnNovo_Click()
{
    if (!actionEnabled(QStringLiteral("mnNovo")))
        return;
    WaitPointer wait;
    const QString cls = currentItemClass(QStringLiteral("mnNovo_Click"));
    if (cls.isEmpty())
        return;
    LoadClass(cls, 0);
    if (m_clCurrentIndex == 0 || m_clCurrentObject == 0)
        return;
    const int idx = m_clCurrentIndex, inst = m_clCurrentObject;
    m_modules.SetBusy(idx, inst, 1);
    QObject* obj = m_modules.Object(idx, inst);
    qv::ComponentError e;
    if (!obj) {
        e = {91, QStringLiteral("Object variable not set")};
    } else {
        QVariantList args{QStringLiteral(" "), QVariant(), QVariant(), QVariant::fromValue<QObject*>(this), idx, inst,
                          static_cast<qint32>(m_list->Last_List_ID())};
        e = qv::CallByName(obj, QStringLiteral("ObjectNew"), args);
    }
    if (e) {
        // no window was opened from the cell: it is free again
        m_modules.SetBusy(idx, inst, 0);
        modSession::ReportError(Module, QStringLiteral("mnNovo_Click"), e.number, e.description);
    }
}

void FrmMain::mnPesquisaAvancada_Click()
{
    if (!actionEnabled(QStringLiteral("mnPesquisaAvancada")))
        return;
    const long listId = m_list->CurrentListItem();
    if (listId == 0)
        return;
    WaitPointer wait;
    auto& c = modSession::SqlServer();
    auto rs = c.OpenRecordset(QStringLiteral("SELECT tbMenu_Main_Items.class, tbMenu_Main_Items.has_security, "
                                             "tbPesquisas.chave FROM tbMenu_Main_Items LEFT JOIN tbPesquisas ON "
                                             "tbMenu_Main_Items.pesquisa_id = tbPesquisas.pesquisa_id "
                                             "WHERE tbMenu_Main_Items.list_id = ?"),
                              {static_cast<qint64>(listId)});
    if (!rs) {
        modSession::ReportError(Module, QStringLiteral("mnPesquisaAvancada_Click"), 1, c.LastErrorText());
        return;
    }
    if (rs->EOF_() || qv::IsEmptyOrNull(rs->Value(QStringLiteral("class"))))
        return;
    const QString className = rs->Value(QStringLiteral("class")).toString();
    const QVariant chave = rs->Value(QStringLiteral("chave"));
    const bool secured = flagSet(rs->Value(QStringLiteral("has_security")));
    rs->Close();
    LoadClassFND(className, 0);
    if (m_clCurrentIndex == 0 || m_clCurrentObject == 0)
        return;
    const int idx = m_clCurrentIndex, inst = m_clCurrentObject;
    QObject* obj = m_searches.Object(idx, inst);
    if (!obj) {
        modSession::ReportError(Module, QStringLiteral("mnPesquisaAvancada_Click"), 91, QStringLiteral("Object variable not set"));
        return;
    }
    const QVariant forced = secured ? QVariant(notices::Visible(RecordRightsCondition(c, modSession::CUser()))) : QVariant();
    QVariantList args{text(chave), true, className, QVariant(), forced, QVariant(), QVariant(),
                      QVariant::fromValue<QObject*>(this), idx, inst, static_cast<qint32>(m_list->Last_List_ID())};
    const qv::ComponentError e = qv::CallByName(obj, QStringLiteral("OpenSearch"), args);
    if (e) {
        modSession::ReportError(Module, QStringLiteral("mnPesquisaAvancada_Click"), e.number, e.description);
        return;
    }
    m_searches.SetBusy(idx, inst, 1);
}

void FrmMain::mnSair_Click()
{
    close();
}

void FrmMain::mnSair2_Click()
{
    close();
}

void FrmMain::mnEditarLayout_Click()
{
    m_list->mnEditarLayout_Click();
}

void FrmMain::mnRepor_Click()
{
    m_list->mnRepor_Click();
}

void FrmMain::mnSeguranca_Click()
{
    unsetCursor();
    if (!modCheckPermissions::CheckSecurityPolicy(modSession::SqlServer(), modSession::CUser(), QStringLiteral("#7500"))) {
        qv::MsgBox(QStringLiteral("Não tem permissões para alterar as definições de segurança, contacte o administrador "
                                  "do sistema para que este lhe estabeleça as permissões necessárias."),
                   qv::Mb::Critical, QStringLiteral("Sistema de Segurança"));
        return;
    }
    (new FrmSecurity(this, modSession::SqlServer(), modSession::CUser()))->show();
}

void FrmMain::RemoteActivate(QVariant& ID, qint32& clCurrentIndex, qint32& clCurrentObject, qint32& Last_Related_ID,
                             qint32& Flags)
{
    Q_UNUSED(Last_Related_ID);
    if (clCurrentIndex != 0 && clCurrentObject != 0) {
        if (Flags == 9000)
            m_searches.SetBusy(clCurrentIndex, clCurrentObject, 0);
        else
            m_modules.SetBusy(clCurrentIndex, clCurrentObject, 0);
    }
    if (Flags == 9000)
        return;
    WaitPointer wait;
    const long key = static_cast<long>(ID.toLongLong());
    const QString itemKey = ID.toString();
    if (m_list->HasRow(key)) {
        m_list->FillList(m_list->Last_List_ID(), true, QString(), QString(), m_list->Last_Xi_ID(), key);
        m_list->SelectKey(itemKey);
    } else {
        QCoreApplication::processEvents();
        m_list->FillList(m_list->Last_List_ID(), false, QString(), QString(), m_list->Last_Xi_ID(), 0);
        if (m_list->RowCount() > 0)
            m_list->SelectKey(itemKey);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Notices

QTimer* FrmMain::Timer(int n) const
{
    return n == 3 ? m_timer3 : n == 4 ? m_timer4 : n == 5 ? m_timer5 : nullptr;
}

void FrmMain::showNotice(const QString& title, const QString& textValue, const QString& code, bool flag)
{
    qv::ComponentError e;
    QObject* popup = qv::Components::CreateObject(NotifyPopupClass, &e);
    if (!popup) {
        modSession::ReportError(Module, QStringLiteral("Notify"), e.number, e.description);
        return;
    }
    if (m_noticePopup)
        m_noticePopup->deleteLater();
    m_noticePopup = popup;
    QVariantList args{0, title, textValue, QVariant::fromValue<QObject*>(this), code, flag};
    qv::CallByName(popup, QStringLiteral("ShowNotify"), args);
}

void FrmMain::Timer3_Timer()
{
    if (m_pendentesInterval == 0) {
        const QVariant v = modRegistry::ObterValorString(NotificationsKey, QStringLiteral("CountPendentesSeconds"));
        m_pendentesInterval = qv::IsNumeric(v) ? static_cast<qint32>(qv::ToLongHalfEven(qv::ToDouble(v))) : 0;
        m_pendentesTicks = m_pendentesInterval;
        if (m_pendentesInterval == 0)
            m_timer3->stop();
        return;
    }
    if (m_pendentesTicks == m_pendentesInterval) {
        auto& c = modSession::SqlServer();
        const QString cond = RecordRightsCondition(c, modSession::CUser());
        bool ok = false;
        const QVariant no = c.Scalar(notices::PendingCountSql(c.dialect(), cond), {}, &ok);
        if (!ok) {
            modSession::ReportError(Module, QStringLiteral("Timer3_Timer"), 1, c.LastErrorText());
            return;
        }
        const qint64 count = qv::IsEmptyOrNull(no) ? 0 : no.toLongLong();
        if (count > 0)
            showNotice(QStringLiteral("Assuntos Pendentes"),
                       QStringLiteral("Tem ") + QString::number(count)
                           + QStringLiteral(" assuntos pendentes. Clique aqui para ver todos os seus assuntos pendentes."),
                       QStringLiteral("AssuntosPendentes"), false);
        m_pendentesTicks = 0;
    }
    ++m_pendentesTicks;
}

void FrmMain::announceRows(const QString& sql, const QVariantList& params, const QString& title, bool flag,
                           bool reportErrors)
{
    auto& c = modSession::SqlServer();
    auto rs = c.OpenRecordset(sql, params);
    if (!rs) {
        if (reportErrors)
            modSession::ReportError(Module, QStringLiteral("Timer5_Timer"), 1, c.LastErrorText());
        return;
    }
    for (int n = 0; n < 4 && !rs->EOF_(); ++n) {
        const QVariant id = rs->Value(QStringLiteral("comunicacao_id"));
        const QVariant assunto = rs->Value(QStringLiteral("assunto"));
        if (!qv::IsEmptyOrNull(id) && !qv::IsEmptyOrNull(assunto))
            showNotice(title, notices::NoticeText(assunto.toString()), notices::NoticeCode(id.toLongLong()), flag);
        if (!qv::IsEmptyOrNull(id))
            modRegistry::DefinirValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID"), QString::number(id.toLongLong()));
        rs->MoveNext();
    }
    rs->Close();
}

void FrmMain::Timer4_Timer()
{
    if (m_newComInterval == 0) {
        const QVariant v = modRegistry::ObterValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID_Interval"));
        m_newComInterval = qv::IsNumeric(v) ? static_cast<qint32>(qv::ToLongHalfEven(qv::ToDouble(v))) : 0;
        m_newComTicks = m_newComInterval;
        if (m_newComInterval == 0)
            m_timer4->stop();
        return;
    }
    if (m_newComTicks == m_newComInterval) {
        const QVariant last = modRegistry::ObterValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID"));
        if (!qv::IsNumeric(last))
            return;
        auto& c = modSession::SqlServer();
        const QString cond = RecordRightsCondition(c, modSession::CUser());
        const double lastId = qv::ToDouble(last);
        announceRows(notices::NewRowsSql(c.dialect(), cond), {lastId}, QStringLiteral("Novo Pendente:"), false, false);
        m_newComTicks = 0;
    }
    ++m_newComTicks;
}

void FrmMain::Timer5_Timer()
{
    auto& c = modSession::SqlServer();
    const auto bound = [&c] {
        const QVariant d = modCode::GetServerDate(c);
        return qv::ToDate(d).toString(QStringLiteral("yyyy-MM-dd HH:mm:"));
    };
    const QString from = bound();
    const QString to = bound();
    const QString cond = RecordRightsCondition(c, modSession::CUser());
    announceRows(notices::DueRowsSql(c.dialect(), cond, from, to), {}, QStringLiteral("Notificação ..."), true, true);
}

void FrmMain::RetornoQVNotify(int Retorno, const QString& ProcedureCode)
{
    Q_UNUSED(Retorno);
    auto& c = modSession::SqlServer();
    if (ProcedureCode == QLatin1String("AssuntosPendentes")) {
        qv::ComponentError e;
        QObject* search = qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &e);
        if (!search) {
            modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), e.number, e.description);
            return;
        }
        delete m_pendentesSearch.data();
        m_pendentesSearch = search;
        QVariantList login{modSession::CUser(), modSession::CPassword()};
        qv::CallByName(search, QStringLiteral("Login"), login);
        const QString where = notices::PendingSearchWhere(c.dialect(), RecordRightsCondition(c, modSession::CUser()));
        QVariantList args{QStringLiteral("COM01"), true, QStringLiteral("QvLinkline.General"), QVariant(), where,
                          true, true, QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
        const qv::ComponentError oe = qv::CallByName(search, QStringLiteral("OpenSearch"), args);
        if (oe)
            modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), oe.number, oe.description);
        return;
    }
    const QString prefix = QStringLiteral("AbrirPendente#");
    if (!ProcedureCode.startsWith(prefix))
        return;
    const QString rest = ProcedureCode.mid(prefix.size());
    if (rest.isEmpty() || !qv::IsNumeric(rest))
        return;
    qv::ComponentError e;
    QObject* record = qv::Components::CreateObject(CommRecordClass, &e);
    if (!record) {
        modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), e.number, e.description);
        return;
    }
    delete m_commRecord.data();
    m_commRecord = record;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbContactos_Comunicacoes WHERE comunicacao_id = ?"),
                              {qv::ToDouble(rest)});
    if (!rs) {
        modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), 1, c.LastErrorText());
        return;
    }
    if (!rs->EOF_()) {
        QVariantList login{modSession::CUser(), modSession::CPassword()};
        qv::CallByName(record, QStringLiteral("Login"), login);
        QVariantList args{QVariant::fromValue(rs), QVariant(rest), QString(), QString(),
                          QVariant::fromValue<QObject*>(nullptr)};
        const qv::ComponentError re = qv::CallByName(record, QStringLiteral("Registo"), args);
        if (re)
            modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), re.number, re.description);
    }
    rs->Close();
}

// ---------------------------------------------------------------------------------------------------------
// Frame and hover

void FrmMain::GroundZero(const QString& name)
{
    if (!isVisible())
        return;
    for (const char* fixed : FixedHover) {
        const QString n = QString::fromLatin1(fixed);
        setVisibleIfChanged(m_controls.value(n), n == name);
    }
    for (int i = 0; i < m_menuCount && i < m_items.size(); ++i)
        setVisibleIfChanged(m_items.at(i).fundoOver, name == QStringLiteral("Item_Fundo_Over_") + QString::number(i));
    QList<QWidget*> overs;
    for (QWidget* w : m_list->findChildren<QWidget*>(QStringLiteral("ListView1_Over")))
        overs.append(w);
    if (overs.size() < 2)
        return;
    for (QWidget* w : overs) {
        const int i = w->property("Index").toInt();
        setVisibleIfChanged(w, name == QStringLiteral("ListView1_Over_") + QString::number(i));
    }
}

void FrmMain::FXSair_Click()
{
    close();
}

void FrmMain::setCover(const QString& button, bool visible)
{
    QWidget* cover = m_controls.value(button + QStringLiteral("_Disabled"));
    if (!cover)
        return;
    setVisibleIfChanged(cover, visible);
    if (visible)
        cover->raise();
}

void FrmMain::popupOpcoes(const QPoint& globalPos)
{
    if (!m_menus)
        return;
    const int bars = m_list->findChildren<QWidget*>(QStringLiteral("ColumnBar_Over")).size();
    m_menus->Entry(QStringLiteral("mnEditarLayout"))->setEnabled(bars >= 2);
    m_menus->Entry(QStringLiteral("mnbar5"))->setVisible(true);
    const bool security =
        modCheckPermissions::CheckSecurityPolicy(modSession::SqlServer(), modSession::CUser(), QStringLiteral("#7500"));
    m_menus->Entry(QStringLiteral("mnSeguranca"))->setVisible(security);
    m_menus->Entry(QStringLiteral("mnbar6"))->setVisible(security);
    m_menus->Entry(QStringLiteral("mnSair2"))->setVisible(true);
    m_menus->mnOpcoes()->popup(globalPos);
}

void FrmMain::mouseMoveEvent(QMouseEvent* event)
{
    GroundZero(QString());
    QWidget::mouseMoveEvent(event);
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    const QString name = w->objectName();
    const QEvent::Type t = event->type();
    if (w == m_list) {
        if (t == QEvent::MouseMove)
            GroundZero(QString());
        return false;
    }
    static const QHash<QString, Qt::Edges> edges = {
        {QStringLiteral("BorderTop"), Qt::TopEdge},
        {QStringLiteral("BorderBottom"), Qt::BottomEdge},
        {QStringLiteral("BorderLeft"), Qt::LeftEdge},
        {QStringLiteral("BorderRight"), Qt::RightEdge},
        {QStringLiteral("BorderTopLeft"), Qt::TopEdge | Qt::LeftEdge},
        {QStringLiteral("BorderBottomRight"), Qt::BottomEdge | Qt::RightEdge},
        {QStringLiteral("BorderTopRight"), Qt::TopEdge | Qt::RightEdge},
        {QStringLiteral("BorderBottomLeft"), Qt::BottomEdge | Qt::LeftEdge},
    };
    if (t == QEvent::MouseButtonPress && edges.contains(name)) {
        QCoreApplication::processEvents();
        if (QWindow* win = windowHandle())
            win->startSystemResize(edges.value(name));
        QCoreApplication::processEvents();
        return true;
    }
    if (name == QLatin1String("ButtonTop")) {
        if (t == QEvent::MouseButtonPress) {
            QCoreApplication::processEvents();
            if (QWindow* win = windowHandle())
                win->startSystemMove();
            QCoreApplication::processEvents();
            return true;
        }
        if (t == QEvent::MouseButtonDblClick) {
            isMaximized() ? showNormal() : showMaximized();
            return true;
        }
        if (t == QEvent::MouseMove)
            GroundZero(QString());
        return false;
    }
    if (t == QEvent::MouseMove) {
        if (name == QLatin1String("ButtonMin"))
            GroundZero(QStringLiteral("Image_Minimize_Over"));
        else if (name == QLatin1String("ButtonMax"))
            GroundZero(QStringLiteral("Image_Maximize_Over"));
        else if (name == QLatin1String("ButtonClose"))
            GroundZero(QStringLiteral("Image_Close_Over"));
        else if (name == QLatin1String("FXSair") || name == QLatin1String("FXSair_Icon"))
            GroundZero(QStringLiteral("FXSair_Underline"));
        else if (name == QLatin1String("FXOpcoes") || name == QLatin1String("FXOpcoes_Icon"))
            GroundZero(QStringLiteral("FXOpcoes_Underline"));
        else if (name == QLatin1String("Item_Texto"))
            GroundZero(QStringLiteral("Item_Fundo_Over_") + QString::number(w->property("Index").toInt()));
        else if (name == QLatin1String("TreeView1_Border"))
            GroundZero(QString());
        else if (std::find_if(std::begin(ActionButtons), std::end(ActionButtons),
                              [&name](const char* b) { return name == QLatin1String(b); })
                 != std::end(ActionButtons))
            GroundZero(name + QStringLiteral("_Over"));
        else if (name == QLatin1String("FXCounter") || name == QLatin1String("FXCurrent_Label_Selected")
                 || name == QLatin1String("Image2") || name == QLatin1String("ImageBottom")
                 || name == QLatin1String("ImageFundoLeft") || name == QLatin1String("ImageTop")
                 || name == QLatin1String("ImageTopBar") || name == QLatin1String("ImageTopBar2")
                 || name == QLatin1String("ImageTopRight"))
            GroundZero(QString());
        return false;
    }
    const bool isAction = std::find_if(std::begin(ActionButtons), std::end(ActionButtons),
                                       [&name](const char* b) { return name == QLatin1String(b); })
                          != std::end(ActionButtons);
    if (isAction && t == QEvent::MouseButtonPress) {
        setVisibleIfChanged(m_controls.value(name + QStringLiteral("_Click")), true);
        return true;
    }
    if (isAction && t == QEvent::MouseButtonRelease) {
        setVisibleIfChanged(m_controls.value(name + QStringLiteral("_Click")), false);
        if (name == QLatin1String("FXNovo"))
            mnNovo_Click();
        else if (name == QLatin1String("FXAbrir"))
            mnAbrir_Click();
        else if (name == QLatin1String("FXPesquisa_Avancada"))
            mnPesquisaAvancada_Click();
        return true;
    }
    if (t == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!w->rect().contains(me->position().toPoint()))
            return false;
        if (name == QLatin1String("ButtonClose") || name == QLatin1String("FXSair") || name == QLatin1String("FXSair_Icon")) {
            FXSair_Click();
            return true;
        }
        if (name == QLatin1String("ButtonMax")) {
            isMaximized() ? showNormal() : showMaximized();
            return true;
        }
        if (name == QLatin1String("ButtonMin")) {
            showMinimized();
            return true;
        }
        if (name == QLatin1String("FXOpcoes")) {
            popupOpcoes(me->globalPosition().toPoint());
            return true;
        }
        if (name == QLatin1String("Item_Texto")) {
            Item_Texto_Click(w->property("Index").toInt());
            return true;
        }
        if (name == QLatin1String("ImageCurrent_Item")) {
            GroundZero(QString());
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Layout

int FrmMain::TwWidth() const
{
    return qv::PixelsToTwips(width());
}

int FrmMain::TwHeight() const
{
    return qv::PixelsToTwips(height());
}

void FrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Form_Resize();
}

namespace {

qint32 share(qint32 change, qint32 taxa)
{
    return static_cast<qint32>(qv::ToLongHalfEven(static_cast<double>(change) / taxa));
}

} // namespace

// One step of the proportional rules: the control takes its share (change / Taxa) of the window's change
// along one axis, grown by it (expand) and moved by it times (Order - 1).
void FrmMain::rplStep(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size, bool along, bool expand)
{
    if (Taxa == 0)
        Taxa = 1;
    if (Order == 0)
        Order = 1;
    const qint32 given = along ? W_Size : H_Size;
    const qint32 change = (W_Size != 0 || H_Size != 0) ? given
                          : along ? TwWidth() - m_lastWidth : TwHeight() - m_lastHeight;
    const qint32 d = share(change, Taxa);
    if (Ctrl && d != 0 && (expand || Order != 1)) {
        QRect r = m_tw.value(Ctrl);
        if (expand)
            along ? r.setWidth(r.width() + d) : r.setHeight(r.height() + d);
        if (Order != 1)
            along ? r.moveLeft(r.left() + d * (Order - 1)) : r.moveTop(r.top() + d * (Order - 1));
        setTw(Ctrl, r);
    }
    Order = 0;
    Taxa = 0;
}

void FrmMain::Rpl_Expand_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, true, true);
}

void FrmMain::Rpl_Expand_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, false, true);
}

void FrmMain::Rpl_Move_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, true, false);
}

void FrmMain::Rpl_Move_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    rplStep(Ctrl, Order, Taxa, W_Size, H_Size, false, false);
}

void FrmMain::Form_Resize()
{
    if (!isVisible() || isMinimized() || m_inResize)
        return;
    if (TwWidth() < 9000 || TwHeight() < 7000) {
        resize(px(qMax(TwWidth(), 9000)), px(qMax(TwHeight(), 7000)));
        if (TwWidth() < 9000 || TwHeight() < 7000)
            return; // the resize arrives later; that pass lays out
    }
    m_inResize = true;
    enum Rule { EA, EB, MA, MB };
    const struct {
        const char* name;
        Rule rules[2];
        int count;
    } table[] = {
        {"ButtonTop", {EA}, 1}, {"ButtonClose", {MA}, 1}, {"ButtonMax", {MA}, 1}, {"ButtonMin", {MA}, 1},
        {"ImageBottomLeft", {MB}, 1}, {"ImageBottomRight", {MB, MA}, 2}, {"ImageTopRight", {MA}, 1},
        {"ImageTop", {EA}, 1}, {"ImageLeft", {EB}, 1}, {"ImageRight", {MA, EB}, 2}, {"ImageBottom", {EA, MB}, 2},
        {"BorderBottom", {MB, EA}, 2}, {"BorderBottomRight", {MB, MA}, 2}, {"BorderTop", {EA}, 1},
        {"BorderTopRight", {MA}, 1}, {"BorderLeft", {EB}, 1}, {"BorderRight", {EB, MA}, 2},
        {"BorderBottomLeft", {MB}, 1}, {"ImageTopBar", {EA}, 1}, {"ImageTopBar2", {EA}, 1},
        {"ImageCentralDivider", {EB}, 1}, {"FXFind", {MA}, 1}, {"FXFind_Border", {MA}, 1}, {"FXFind_Icon", {MA}, 1},
        {"FXSair_Icon", {MA}, 1}, {"ListView1", {EA, EB}, 2}, {"Image_Separator1", {MA}, 1}, {"FXOpcoes", {MA}, 1},
        {"FXOpcoes_Icon", {MA}, 1}, {"Image_Separator2", {MA}, 1}, {"FXSair", {MA}, 1},
        {"Image_Minimize_Over", {MA}, 1}, {"Image_Maximize_Over", {MA}, 1}, {"Image_Close_Over", {MA}, 1},
        {"FXCounter", {MA}, 1}, {"FXAjuda", {MA}, 1}, {"FXCurrent_Label_Selected", {EA}, 1},
        {"FXData_Inicio", {MA}, 1}, {"FXData_Inicio_Border", {MA}, 1}, {"FXData_Inicio_Label", {MA}, 1},
        {"FXData_Fim", {MA}, 1}, {"FXData_Fim_Border", {MA}, 1}, {"FXData_Fim_Label", {MA}, 1},
        {"FXFriendlyName", {MB}, 1}, {"ImageFundoLeft", {EB}, 1}, {"FXUser", {MB}, 1}, {"FXVersao", {MB}, 1},
        {"ListView1_Bar_Fundo", {EA}, 1}, {"DSUM1_Label", {MA, MB}, 2}, {"DSUM2_Label", {MA, MB}, 2},
        {"DSUM3_Label", {MA, MB}, 2}, {"DSUM1_Separator", {MA, MB}, 2}, {"DSUM2_Separator", {MA, MB}, 2},
        {"DSUM3_Separator", {MA, MB}, 2},
    };
    for (const auto& row : table) {
        QWidget* ctrl = m_controls.value(QString::fromLatin1(row.name));
        if (!ctrl)
            continue;
        for (int i = 0; i < row.count; ++i) {
            qint32 order = (row.rules[i] == EA || row.rules[i] == EB) ? 1 : 2, taxa = 1, w = 0, h = 0;
            switch (row.rules[i]) {
            case EA: Rpl_Expand_Along(ctrl, order, taxa, w, h); break;
            case EB: Rpl_Expand_Bottom(ctrl, order, taxa, w, h); break;
            case MA: Rpl_Move_Along(ctrl, order, taxa, w, h); break;
            case MB: Rpl_Move_Bottom(ctrl, order, taxa, w, h); break;
            }
        }
    }
    const qint32 dx = static_cast<qint32>(qv::ToLongHalfEven(TwWidth() - m_lastWidth));
    if (dx != 0) {
        for (const char* n : {"FXOpcoes_Underline", "FXSair_Underline"}) {
            QWidget* line = m_controls.value(QString::fromLatin1(n));
            QRect r = m_tw.value(line);
            r.moveLeft(r.left() + dx);
            setTw(line, r);
        }
    }
    m_lastWidth = TwWidth();
    m_lastHeight = TwHeight();
    if (m_list->geometry() != rect())
        m_list->setGeometry(rect());
    updateListMask();

    // rounded outline: the height counts 15 twips more
    const int wpx = static_cast<int>(qv::ToLongHalfEven(m_lastWidth / 15.0));
    const int hpx = static_cast<int>(qv::ToLongHalfEven((m_lastHeight + 15) / 15.0));
    const int inset[5] = {5, 3, 2, 1, 1};
    QRegion region;
    for (int y = 0; y < hpx; ++y) {
        int in = 0;
        if (y < 5)
            in = inset[y];
        else if (hpx - 1 - y < 5)
            in = inset[hpx - 1 - y];
        region += QRect(in, y, wpx - 2 * in, 1);
    }
    setMask(region);
    m_inResize = false;

    bool numeric = false;
    int k = m_fxCurrentLabel->property("Tag").toString().toInt(&numeric);
    SetMaximumHeight(numeric ? k : 0);
}

void FrmMain::updateListMask()
{
    // The list area spans the window; it takes the pointer only over its own regions (the list with its
    // header bands, the foot band with the totals, the find box), whatever it creates there later.
    const int W = TwWidth(), H = TwHeight(), dx = W - DesignWidth;
    const auto r = [](int l, int t, int w, int h) { return QRect(px(l), px(t), px(w), px(h)); };
    QRegion region;
    region += r(2985, 780, W - 2985 - 60, H - 780 - 405);
    region += r(2985, H - 405, W - 2985 - 255, 405);
    region += r(13500 + dx, 255, 2985, 345);
    m_list->setMask(region);
}

// ---------------------------------------------------------------------------------------------------------
// Menu stacking and the list area's reset

void FrmMain::SetMaximumHeight(int index)
{
    if (m_items.isEmpty())
        return;
    QWidget* border = m_controls.value(QStringLiteral("TreeView1_Border"));
    const int n = m_menuCount;
    const auto h = [this](const char* name) { return m_tw.value(m_controls.value(QString::fromLatin1(name))).height(); };
    const int F = TwHeight() - m_tw.value(m_items.at(0).fundo).height() * n - h("ImageBottom") - h("ImageCurrent_Item")
                  - h("ImageTop") - h("FXUser") - h("FXVersao") - 75;
    int frame = 0, tree = 0;
    if (F < m_tw.value(border).height()) {
        frame = F;
        tree = F - 150;
    } else {
        int nodes = 0;
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            ++nodes;
        const int cap = nodes <= 8 ? 2280 : 2280 + 240 * (nodes - 8);
        if (F > cap) {
            frame = cap;
            tree = cap - 135;
        } else {
            frame = F;
            tree = F - 150;
        }
    }
    // more entries than the window can stack: the tree has no room
    setHeight(border, qMax(0, frame));
    setHeight(m_tree, qMax(0, tree));
    MoveToolbar(index, qMax(0, frame));
}

void FrmMain::MoveToolbar(int index, int treeHeight)
{
    if (index < 0 || index >= m_menuCount)
        return;
    const Item& base = m_items.at(index);
    const int h = m_tw.value(base.fundo).height() - 15;
    for (int j = index + 1; j < m_menuCount; ++j) {
        const int k = j - index;
        const Item& it = m_items.at(j);
        setTop(it.fundo, m_tw.value(base.fundo).top() + treeHeight + k * h);
        setTop(it.fundoOver, m_tw.value(base.fundo).top() + treeHeight + k * h);
        setTop(it.texto, m_tw.value(base.texto).top() + treeHeight + k * h);
        setTop(it.down, m_tw.value(base.down).top() + treeHeight + k * h);
        setTop(it.up, m_tw.value(base.up).top() + treeHeight + k * h);
    }
}

void FrmMain::ResetToolbar()
{
    for (int i = 0; i < m_menuCount && i < m_items.size(); ++i) {
        const Item& it = m_items.at(i);
        it.up->hide();
        if (it.down->property("Tag").toString() != QLatin1String("OFF"))
            it.down->show();
    }
    for (int i = 1; i < m_menuCount && i < m_items.size(); ++i) {
        const Item& it = m_items.at(i);
        const Item& prev = m_items.at(i - 1);
        const int step = m_tw.value(it.fundo).height() - 15;
        setTop(it.fundo, m_tw.value(prev.fundo).top() + step);
        setTop(it.fundoOver, m_tw.value(prev.fundoOver).top() + step);
        setTop(it.texto, m_tw.value(prev.texto).top() + step);
        setTop(it.down, m_tw.value(prev.down).top() + step);
        setTop(it.up, m_tw.value(prev.up).top() + step);
    }
}

void FrmMain::ClearForm()
{
    if (m_list->Refilling())
        return;
    m_list->ClearListArea();
    for (const char* b : ActionButtons)
        setCover(QString::fromLatin1(b), true);
    for (const char* n : {"mnAbrir", "mnNovo", "mnApagar", "mnImprimir", "mnPesquisaAvancada"})
        if (m_menus)
            m_menus->Entry(QString::fromLatin1(n))->setEnabled(false);
}

} // namespace qv::workbench
