/*
 * Runs the frameless desktop window: a column of menu entries, a tree under the chosen entry, a
 * list, and the modules opened from it. A click on an entry either fills the tree or starts a
 * module directly; a tree node then fills the list or sets which commands are offered. Commands
 * take a cell in one of two grids (modules or searches), call the object there by method name and
 * mark the cell busy until RemoteActivate frees it. m_clCurrentIndex and m_clCurrentObject carry
 * the cell from loadCell to its caller, with zero meaning none. Mouse input arrives through
 * eventFilter, which tells controls apart by objectName.
 */
#include "frmmain.h"
#include "settingskey.h"
#include "frmmain_p.h"
#include "artwork.h"
#include "components.h"
#include "connection.h"
#include "desktoplist.h"
#include "frmmainmenus.h"
#include "frmsecurity.h"
#include "menustore.h"
#include "modcheckpermissions.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modregistry.h"
#include "modrights.h"
#include "modsession.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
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

// ---------------------------------------------------------------------------------------------------------
// Load and unload

FrmMain::FrmMain(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, Qt reports moves only while a button is held, and mouseMoveEvent could not
    // clear the hover pictures when the mouse passes over bare window.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
    setPalette(pal);
    resize(px(DesignWidth), px(DesignHeight));

    m_menus = new FrmMainMenus(this);
    m_menus->hide();
    // Each menu entry runs the member of its name.
    const std::pair<const char*, void (FrmMain::*)()> handlers[] = {
        {"mnAbrir", &FrmMain::mnAbrir_Click},
        {"mnNovo", &FrmMain::mnNovo_Click},
        {"mnApagar", &FrmMain::mnApagar_Click},
        {"mnImprimir", &FrmMain::mnImprimir_Click},
        {"mnPesquisaAvancada", &FrmMain::mnPesquisaAvancada_Click},
        {"mnSair", &FrmMain::mnSair_Click},
        {"mnEditarLayout", &FrmMain::mnEditarLayout_Click},
        {"mnRepor", &FrmMain::mnRepor_Click},
        {"mnSeguranca", &FrmMain::mnSeguranca_Click},
        {"mnSair2", &FrmMain::mnSair2_Click},
    };
    for (const auto& [name, handler] : handlers)
        connect(m_menus->Entry(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    // Fill, further down, takes labels out of m_controls and uses m_items[0] without a null or
    // size check, so the controls have to be built before it runs.
    buildControls();

    // The separator mnbar6 goes together with the entry it sets apart. popupOpcoes repeats this
    // check at each opening, and mnSeguranca_Click once more at the click.
    if (!modCheckPermissions::CheckSecurityPolicy(modSession::SqlServer(), modSession::CUser(), QStringLiteral("#7500"))) {
        m_menus->Entry(QStringLiteral("mnSeguranca"))->setVisible(false);
        m_menus->Entry(QStringLiteral("mnbar6"))->setVisible(false);
    }

    m_lastWidth = DesignWidth;
    m_lastHeight = DesignHeight;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        // Sizes are worked out in twips and then turned into pixels. With a screen W wide the
        // window starts at 50 and is W - 85 wide, so 35 twips stay free on the right; in height,
        // 30 + (H - 505) leaves 475 free at the bottom.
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

    // Fill also clicks the first menu entry, so tree and commands are set before the window is
    // shown. It runs while the window is hidden, when GroundZero returns at once.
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
    // The question is asked only when the window is visible; a hidden one closes without it.
    // Answering anything but Yes returns before the clean-up below, so the window keeps its
    // entries, list and timers.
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
    // The pointer is cleared because actionEnabled and popupOpcoes test it: a command arriving
    // after this point finds no menus and does nothing.
    if (m_menus) {
        delete m_menus;
        m_menus = nullptr;
    }
    m_timer3->stop();
    m_timer4->stop();
    m_timer5->stop();
    event->accept();
    // The caller is told last, when the timers are stopped and the close is accepted. An error
    // from Terminar is reported but no longer holds the window open.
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
    // winId makes Qt create the native window if there is none yet, so this call can have that
    // side effect.
    return static_cast<qlonglong>(winId());
}

// ---------------------------------------------------------------------------------------------------------
// Main menu and rights

QString FrmMain::ReadPermitionsDef(const QString& user)
{
    // The qualified name is needed: inside the class, the member of the same name hides the free
    // function.
    return qv::workbench::ReadPermitionsDef(modSession::SqlServer(), user);
}

void FrmMain::Fill()
{
    // Fills captions, user line, version and menu entries from the database, then opens the first
    // entry. Entries are added from m_menuCount onwards, so filling a second time needs ClearItems
    // first, or the menus are appended to those already there.
    auto& c = modSession::SqlServer();
    auto* nome = static_cast<QLabel*>(m_controls.value(QStringLiteral("RIVuruzovo_Nome")));
    auto* friendly = static_cast<QLabel*>(m_controls.value(QStringLiteral("FXFriendlyName")));
    // In any state but 1 nothing is read: the captions become a blank and the one built-in entry
    // is hidden.
    if (c.State() != 1) {
        setWindowTitle(QStringLiteral(" "));
        nome->setText(QStringLiteral(" "));
        friendly->setText(QStringLiteral(" "));
        m_items[0].fundo->hide();
        m_items[0].texto->hide();
        return;
    }
    MenuStore store(c, modSession::CUser());
    // Reports the store's last error under this method's name. A failed header or menu read ends
    // Fill after it, while a failed user key lets it go on.
    auto fail = [&store] { modSession::ReportError(Module, QStringLiteral("Fill"), 1, store.LastError()); };
    MenuStore::Header header;
    if (!store.ReadHeader(&header))
        return fail();
    if (header.found) {
        const QVariant wc = header.windowCaption;
        setWindowTitle(qv::IsEmptyOrNull(wc) ? QStringLiteral(" ") : wc.toString());
        const QVariant cap = header.caption;
        nome->setText(qv::IsEmptyOrNull(cap) ? QStringLiteral(" ") : cap.toString());
        nome->adjustSize();
        // m_tw holds each control's place in twips, so the width that adjustSize gave in pixels is
        // converted before it is stored. Storing it through setTw keeps the record and the widget
        // in step.
        QRect r = m_tw.value(nome);
        r.setWidth(qv::PixelsToTwips(nome->width()));
        setTw(nome, r);
        QWidget* soft = m_controls.value(QStringLiteral("RIVuruzovo_Label"));
        QRect s = m_tw.value(soft);
        // Puts the second label 75 twips after the end of the name. With the name at 300 and 1200
        // wide, the label starts at 300 + 75 + 1200 = 1575.
        s.moveLeft(r.left() + 75 + r.width());
        setTw(soft, s);
        const QVariant fn = header.friendlyName;
        modControls::LoadControl(friendly, qv::NullAs(fn, QStringLiteral(" ")), 0);
    }

    // The user line; a failed read of the contact key falls back to the login name.
    auto* user = static_cast<QLabel*>(m_controls.value(QStringLiteral("FXUser")));
    QString chave;
    if (!store.ReadUserKey(&chave))
        fail();
    user->setText(QStringLiteral("Utilizador: ") + (chave.isEmpty() ? modSession::CUser() : chave));
    user->show();

    auto* ver = static_cast<QLabel*>(m_controls.value(QStringLiteral("FXVersao")));
    const QVariant version = modRegistry::ObterValorString(
        qv::SettingsKey({modSession::strREGKEY(), QStringLiteral("Upgrade")}),
        QStringLiteral("Version"));
    // A stored value of 12 gives "Versão: 7.0.12"; a null or empty one gives "Versão: 7.0.x".
    ver->setText(QStringLiteral("Versão: 7.0.") + (qv::IsEmptyOrNull(version) || version.toString().isEmpty()
                                                       ? QStringLiteral("x")
                                                       : version.toString()));
    ver->show();

    QVector<MenuStore::MainMenu> menus;
    if (!store.ReadMainMenus(&menus))
        return fail();
    for (const MenuStore::MainMenu& menu : menus) {
        // The first menu takes over entry 0, which already exists; createItem is called only for
        // later ones. The count is raised at the end of the round, so it covers finished entries
        // only.
        const int i = m_menuCount;
        if (i > 0)
            createItem(i);
        Item& it = m_items[i];
        if (!qv::IsEmptyOrNull(menu.descrit))
            it.texto->setText(menu.descrit.toString());
        if (!qv::IsEmptyOrNull(menu.obs))
            it.texto->setToolTip(menu.obs.toString());
        // The Tag carries the menu's id: Item_Texto_Click and ShowTree read it back from here to
        // query the store.
        it.texto->setProperty("Tag", menu.menuId);
        // "OFF" on the arrows marks an entry that opens a module instead of a tree;
        // Item_Texto_Click tests it on the down arrow and ShowTree on the up arrow. A null tipo
        // counts as a tree entry, and so does the first entry whatever its tipo.
        if (i > 0 && !qv::IsEmptyOrNull(menu.tipo) && menu.tipo.toInt() != 1) {
            it.up->setProperty("Tag", QStringLiteral("OFF"));
            it.down->setProperty("Tag", QStringLiteral("OFF"));
            it.down->hide();
        }
        fitItemCaption(it);
        m_menuCount = i + 1;
    }
    if (m_menuCount == 0) {
        m_items[0].fundo->hide();
        m_items[0].texto->hide();
    }
    // Each lower call puts its control at the very bottom, so ButtonTop, lowered second, ends up
    // beneath ImageFundoLeft.
    m_controls.value(QStringLiteral("ImageFundoLeft"))->lower();
    m_controls.value(QStringLiteral("ButtonTop"))->lower();
    if (m_menuCount > 0)
        Item_Texto_Click(0);
}

void FrmMain::Item_Texto_Click(int Index)
{
    // Index comes from a widget property, where a missing value reads as 0, or from Fill; an index
    // outside the entries is ignored.
    if (Index < 0 || Index >= m_items.size())
        return;
    WaitPointer wait;
    auto& c = modSession::SqlServer();
    const Item& it = m_items.at(Index);
    const QString menuId = it.texto->property("Tag").toString();
    MenuStore store(c, modSession::CUser());
    MenuStore::MenuRow menu;
    // Two kinds of entry part here. Without "OFF" the entry shows its tree and sets the commands;
    // with "OFF" the code below creates the entry's class, logs it in and shows it.
    if (it.down->property("Tag").toString() != QLatin1String("OFF")) {
        ClearForm();
        if (!store.ReadMenu(menuId.toLongLong(), &menu)) {
            modSession::ReportError(Module, QStringLiteral("Item_Texto_Click"), 1, store.LastError());
            return;
        }
        if (!menu.found) {
            m_fxCurrentLabel->setText(QStringLiteral(" "));
            m_fxCurrentLabel->setProperty("Tag", QStringLiteral("0"));
        } else if (!qv::IsEmptyOrNull(menu.descrit)) {
            m_fxCurrentLabel->setText(menu.descrit.toString());
            // ShowTree compares Index with this label's Tag and returns early when they match, so
            // the Tag is written after the call. Written before, the tree would never be built.
            ShowTree(Index);
            m_fxCurrentLabel->setProperty("Tag", QString::number(Index));
        } else {
            m_fxCurrentLabel->setText(QStringLiteral(" "));
            ShowTree(Index);
            m_fxCurrentLabel->setProperty("Tag", QStringLiteral("0"));
        }
        m_list->SetLast_List_ID(0);
        // Asks for the commands of the menu item itself; the zero says that no sub-menu is chosen.
        // NodeClick does the reverse for a sub-menu node.
        FillButtons(static_cast<qint32>(menuId.toLongLong()), 0);
        return;
    }
    if (!store.ReadMenu(menuId.toLongLong(), &menu)) {
        modSession::ReportError(Module, QStringLiteral("Item_Texto_Click"), 1, store.LastError());
        return;
    }
    // An entry without a class has nothing to open, which is not treated as an error.
    if (!menu.found || qv::IsEmptyOrNull(menu.className))
        return;
    const QString className = menu.className.toString();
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
    // A ComponentError tests true when the call failed, so a module on which ObjectShow fails gets
    // a plain Show without arguments instead.
    if (qv::CallByName(obj, QStringLiteral("ObjectShow"), show)) {
        QVariantList none;
        qv::CallByName(obj, QStringLiteral("Show"), none);
    }
}

void FrmMain::ClearItems()
{
    // Entry 0 is kept with its widgets, because Fill writes the first menu into it without
    // creating it. Only entries from 1 upwards are deleted.
    for (int i = m_items.size() - 1; i >= 1; --i) {
        const Item& it = m_items.at(i);
        delete it.texto;
        delete it.down;
        delete it.fundo;
        delete it.fundoOver;
        delete it.up;
    }
    // Drops the stored places of the deleted widgets, which here serve only as keys. A place left
    // behind could be picked up by a new widget that gets the same address. This has to happen
    // before resize throws the pointers away.
    for (int i = m_items.size() - 1; i >= 1; --i) {
        const Item& it = m_items.at(i);
        for (QWidget* w : {static_cast<QWidget*>(it.texto), static_cast<QWidget*>(it.down),
                           static_cast<QWidget*>(it.fundo), static_cast<QWidget*>(it.fundoOver),
                           static_cast<QWidget*>(it.up)})
            m_tw.remove(w);
    }
    // qMin keeps an empty list empty; a plain resize(1) would add an entry with no widgets.
    m_items.resize(qMin<int>(1, m_items.size()));
    m_menuCount = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Menu tree

void FrmMain::ShowTree(int Index)
{
    // The flag matters because toInt gives 0 for text that is no number: without it an empty Tag
    // would look like entry 0 and its tree would not be built.
    bool numeric = false;
    const int shown = m_fxCurrentLabel->property("Tag").toString().toInt(&numeric);
    if (numeric && shown == Index)
        return;
    QWidget* border = m_controls.value(QStringLiteral("TreeView1_Border"));
    border->hide();
    m_tree->hide();
    ResetToolbar();
    const QRect f = m_tw.value(m_items.at(Index).fundo);
    // The frame starts 15 twips below the entry and the tree 90 below it. For an entry at 1000
    // with height 400, that is 1415 and 1490, so the tree sits 75 inside the frame.
    setTop(border, f.top() + f.height() + 15);
    setTop(m_tree, f.top() + f.height() + 90);
    m_tree->clear();

    MenuStore store(modSession::SqlServer(), modSession::CUser());
    const QString menuId = m_items.at(Index).texto->property("Tag").toString();
    QVector<MenuStore::TreeNode> nodes;
    const MenuStore::TreeResult read = store.ReadTree(menuId.toLongLong(), &nodes);
    QHash<QString, QTreeWidgetItem*> placed;
    for (const MenuStore::TreeNode& n : nodes) {
        // Parents are looked up among the nodes placed so far, so a parent has to come before its
        // children in the read order. A node whose parent key is not found becomes a top-level
        // node.
        QTreeWidgetItem* parent = placed.value(n.parentKey);
        auto* node = parent ? new QTreeWidgetItem(parent, {n.text}) : new QTreeWidgetItem(m_tree, {n.text});
        // The key stored here is what NodeClick later takes apart to decide what the node does.
        node->setData(0, Qt::UserRole, n.key);
        // a sub-menu keeps its arrow when selected; a list node's folder shows a magnifying glass
        QIcon icon(TreePicture(parent ? 2 : 3));
        icon.addPixmap(TreePicture(parent ? 1 : 3), QIcon::Selected);
        node->setIcon(0, icon);
        if (parent)
            parent->setExpanded(true);
        placed.insert(n.key, node);
    }
    if (read == MenuStore::TreeResult::Failed) {
        modSession::ReportError(Module, QStringLiteral("ShowTree"), 1, store.LastError());
        return;
    }
    if (read == MenuStore::TreeResult::DuplicateKey) {
        modSession::ReportError(Module, QStringLiteral("ShowTree"), 35602, QStringLiteral("Key is not unique in collection"));
        return;
    }

    // Counts nodes on all levels, not just the top one, since parents are expanded above and their
    // children take up rows too.
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        ++n;
    // Up to eight rows share one height; each further row adds 240 twips. Ten nodes give 2 * 240 +
    // 2145 = 2625 for the tree and 2760 for the frame, so the frame stays 135 taller at any count.
    setHeight(m_tree, n <= 8 ? 2145 : (n - 8) * 240 + 2145);
    setHeight(border, n <= 8 ? 2280 : (n - 8) * 240 + 2280);
    if (n > 0) {
        // Selecting the first node here is only for show. Blocked signals keep listeners on the
        // tree from taking it for a choice by the user.
        QSignalBlocker block(m_tree);
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
        m_tree->scrollToItem(m_tree->topLevelItem(0));
    }
    SetMaximumHeight(Index);
    border->show();
    m_tree->show();
    // The frame is raised first and the tree after it; the other way round, the frame would cover
    // the tree.
    border->raise();
    m_tree->raise();
    // The open entry swaps its down arrow for the up arrow, but an entry marked "OFF" never gets
    // the up arrow.
    if (m_items.at(Index).up->property("Tag").toString() != QLatin1String("OFF"))
        m_items.at(Index).up->show();
    m_items.at(Index).down->hide();
}

bool FrmMain::CheckTreeItem(const QString& Key) const
{
    // Walks the nodes on every level and compares the key kept in UserRole, not the text shown.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == Key)
            return true;
    return false;
}

void FrmMain::NodeClick(const QString& nKey, qint32 ID)
{
    // The first character must be a digit, because toLongLong alone would also take a sign or
    // leading spaces: "12" passes, while "-5", "+5" and an empty string do not.
    auto number = [](const QString& s, qint64* v) {
        bool ok = false;
        *v = s.toLongLong(&ok);
        return ok && !s.isEmpty() && s.at(0).isDigit();
    };
    qint64 n = 0;
    // The key's first four characters choose the action: "#SQL" and a list number fills that list,
    // so "#SQL12" fills list 12. A key that fits none of the forms, or has a bad number, falls
    // through to ClearForm.
    if (nKey.startsWith(QLatin1String("#SQL")) && number(nKey.mid(4), &n)) {
        m_list->FillList(static_cast<long>(n), false, QString(), QString(), QString(), 0);
        return;
    }
    if (nKey.startsWith(QLatin1String("#LST"))) {
        // The last # splits the list number from the second part. In "#LST12#7" it is at position
        // 6, so xi is "7" and mid(4, 2) gives list 12. In "#LST12" the only # is at 0, so the key
        // is refused and the form cleared.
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
        // A sub-menu has no list of its own to show yet: the last list is reset and only the
        // commands are set, with the sub-menu's number in the second argument.
        m_list->SetLast_List_ID(0);
        FillButtons(0, static_cast<qint32>(n));
        return;
    }
    ClearForm();
}

void FrmMain::FillButtons(qint32 Item_ID, qint32 Sub_ID)
{
    MenuStore store(modSession::SqlServer(), modSession::CUser());
    MenuStore::ItemCommands item;
    if (!store.ReadItemCommands(Item_ID, Sub_ID, &item)) {
        modSession::ReportError(Module, QStringLiteral("FillButtons"), 1, store.LastError());
        return;
    }
    // An item that is not found leaves the commands as they were.
    if (!item.found)
        return;
    m_list->SetLast_List_ID_Sel(static_cast<long>(item.listId));
    // Notes in the entry's Tag whether the item offers the command (empty) or not ("OFF") and
    // returns the same answer for use in a condition. The Tag does not enable or disable anything:
    // actionEnabled looks at the action's enabled state.
    auto mark = [this](const char* entry, bool offered) {
        m_menus->Entry(QString::fromLatin1(entry))->setProperty("Tag", offered ? QString() : QStringLiteral("OFF"));
        return offered;
    };
    // New and advanced search are enabled and uncovered at once when offered. For open, delete and
    // print only the Tag is set here; their enabled state is left alone.
    if (mark("mnNovo", item.novo)) {
        m_menus->Entry(QStringLiteral("mnNovo"))->setEnabled(true);
        setCover(QStringLiteral("FXNovo"), false);
    }
    mark("mnAbrir", item.abrir);
    mark("mnApagar", item.apagar);
    mark("mnImprimir", item.imprimir);
    if (mark("mnPesquisaAvancada", item.pesquisa)) {
        QAction* a = m_menus->Entry(QStringLiteral("mnPesquisaAvancada"));
        a->setEnabled(true);
        a->setVisible(true);
        setCover(QStringLiteral("FXPesquisa_Avancada"), false);
    }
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
    // Zeroed before anything can fail, because callers take a zero in either member as "no cell".
    // Otherwise they would go on with the cell of the previous load.
    m_clCurrentIndex = 0;
    m_clCurrentObject = 0;
    int idx = 0, inst = 0;
    QString createError;
    // Creates the object for the grid and hands the reason back as text. The error is not reported
    // here, since the grid passes it out through createError and the Ok case below reports it.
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
    // The grid finds the cell and gets creation and login as callbacks, so it needs no knowledge
    // of the session. Both the module and the search grid go through here and differ only in grid,
    // procedure name and createName.
    const ModuleGrid::Result r = grid.Load(className, create, login, &idx, &inst, &createError, createName);
    switch (r) {
    case ModuleGrid::Result::Ok:
        m_clCurrentIndex = idx;
        m_clCurrentObject = inst;
        // Ok can come with a creation error: the cell is then valid but may hold no object. That
        // is why callers test Object for null even after both numbers are set.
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
    // Searches are loaded with the fixed creation name QvFinder.General. The module's class still
    // goes along as ClassName, and mnPesquisaAvancada_Click passes it to OpenSearch as an
    // argument.
    loadCell(m_searches, QStringLiteral("LoadClassFND"), ClassName, QStringLiteral("QvFinder.General"));
}

bool FrmMain::actionEnabled(const QString& name) const
{
    // The menus are gone once closeEvent has run, and then every command counts as disabled.
    QAction* a = m_menus ? m_menus->Entry(name) : nullptr;
    return a && a->isEnabled();
}

bool FrmMain::OpenRecord(const QString& className, QVariant rs, const QVariant& key, qint32 lastListId)
{
    LoadClass(className, 0);
    // loadCell has already told the user why there is no cell, so this is not reported again.
    // False is kept for a missing object or a failed ObjectOpen.
    if (m_clCurrentIndex == 0 || m_clCurrentObject == 0)
        return true;
    QObject* obj = m_modules.Object(m_clCurrentIndex, m_clCurrentObject);
    if (!obj) {
        modSession::ReportError(Module, QStringLiteral("mnAbrir_Click"), 91, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
        return false;
    }
    // The module receives this window and its cell numbers, the same numbers that RemoteActivate
    // needs to free the cell.
    QVariantList args{rs, key.toString(), QVariant(), QVariant(), QVariant::fromValue<QObject*>(this),
                      m_clCurrentIndex, m_clCurrentObject, lastListId};
    // Copied because ObjectOpen runs module code that holds this window and could load another
    // class, which would overwrite both members. SetBusy must still mark the cell opened here.
    const int idx = m_clCurrentIndex, inst = m_clCurrentObject;
    const qv::ComponentError e = qv::CallByName(obj, QStringLiteral("ObjectOpen"), args);
    if (e) {
        modSession::ReportError(Module, QStringLiteral("mnAbrir_Click"), e.number, e.description);
        return false;
    }
    // Marked only after a successful open, so a failed one leaves the cell as it was.
    m_modules.SetBusy(idx, inst, 1);
    return true;
}

// The module class of the list item shown; "" when there is none (errors reported under procedure).
QString FrmMain::currentItemClass(const QString& procedure)
{
    const long listId = m_list->CurrentListItem();
    if (listId == 0)
        return QString();
    MenuStore store(modSession::SqlServer(), modSession::CUser());
    QString className;
    if (!store.ReadItemClass(listId, &className))
        modSession::ReportError(Module, procedure, 1, store.LastError());
    return className;
}

void FrmMain::mnAbrir_Click()
{
    // Opening needs a row to take the key from, so an empty list stops here even when the command
    // is enabled.
    if (!actionEnabled(QStringLiteral("mnAbrir")) || m_list->RowCount() == 0)
        return;
    WaitPointer wait;
    const QString cls = currentItemClass(QStringLiteral("mnAbrir_Click"));
    if (cls.isEmpty())
        return;
    // The module gets the list's own record set along with the selected key and the list number.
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
    // Marked busy before ObjectNew runs, unlike OpenRecord, which marks after its call. The error
    // branch below therefore has to free the cell again.
    m_modules.SetBusy(idx, inst, 1);
    QObject* obj = m_modules.Object(idx, inst);
    qv::ComponentError e;
    if (!obj) {
        e = {91, QStringLiteral("Variável de objecto ou variável de bloco With não definida.")};
    } else {
        // A single blank stands where ObjectOpen gets the record set and key, as a new record has
        // neither.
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
    MenuStore store(c, modSession::CUser());
    MenuStore::ItemSearch item;
    if (!store.ReadItemSearch(listId, &item)) {
        modSession::ReportError(Module, QStringLiteral("mnPesquisaAvancada_Click"), 1, store.LastError());
        return;
    }
    if (!item.found)
        return;
    const QString className = item.className;
    const QVariant chave = item.chave;
    const bool secured = item.secured;
    // From here on the cell belongs to m_searches; the cell numbers are shared members, so using
    // them with m_modules would reach a different object.
    LoadClassFND(className, 0);
    if (m_clCurrentIndex == 0 || m_clCurrentObject == 0)
        return;
    const int idx = m_clCurrentIndex, inst = m_clCurrentObject;
    QObject* obj = m_searches.Object(idx, inst);
    if (!obj) {
        modSession::ReportError(Module, QStringLiteral("mnPesquisaAvancada_Click"), 91, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
        return;
    }
    // Only a secured item gets the rights condition of the current user. For others an empty
    // QVariant is passed, so OpenSearch receives no forced condition.
    const QVariant forced = secured ? QVariant(notices::Visible(RecordRightsCondition(c, modSession::CUser()))) : QVariant();
    QVariantList args{qv::TextOrEmpty(chave), true, className, QVariant(), forced, QVariant(), QVariant(),
                      QVariant::fromValue<QObject*>(this), idx, inst, static_cast<qint32>(m_list->Last_List_ID())};
    const qv::ComponentError e = qv::CallByName(obj, QStringLiteral("OpenSearch"), args);
    if (e) {
        modSession::ReportError(Module, QStringLiteral("mnPesquisaAvancada_Click"), e.number, e.description);
        return;
    }
    // The search grid's cell is freed again when RemoteActivate is called with Flags 9000.
    m_searches.SetBusy(idx, inst, 1);
}

void FrmMain::mnSair_Click()
{
    // Goes through closeEvent like the other ways out, so the user is asked first and can still
    // stay.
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
    // Checked again at the click, since the entry's visibility dates from the moment the menu was
    // opened and the rights may have changed since.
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
    // Takes back the cell numbers handed to ObjectOpen, ObjectNew or OpenSearch. Flags 9000 means
    // that they count in the search grid, any other value in the module grid; a zero in either
    // means there is no cell to free.
    if (clCurrentIndex != 0 && clCurrentObject != 0) {
        if (Flags == 9000)
            m_searches.SetBusy(clCurrentIndex, clCurrentObject, 0);
        else
            m_modules.SetBusy(clCurrentIndex, clCurrentObject, 0);
    }
    // A search only gives its cell back; the list is refreshed for modules alone.
    if (Flags == 9000)
        return;
    WaitPointer wait;
    // The number is used to look up the row, the text to select it. An ID that is not a number
    // gives 0 here.
    const long key = static_cast<long>(ID.toLongLong());
    const QString itemKey = ID.toString();
    // A record already in the list is refreshed by its key with the list and xi kept. One that is
    // not there, such as a new record, has the whole list filled again (key 0) and is then
    // selected if there are rows.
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
// Frame and hover

void FrmMain::GroundZero(const QString& name)
{
    // Shows the one hover picture called name and hides the others, so an empty name hides them
    // all. A hidden window is left alone.
    if (!isVisible())
        return;
    for (const char* fixed : FixedHover) {
        const QString n = QString::fromLatin1(fixed);
        setVisibleIfChanged(m_controls.value(n), n == name);
    }
    // Both limits are needed: after ClearItems entry 0 still exists while the count is 0, and it
    // must not light up then.
    for (int i = 0; i < m_menuCount && i < m_items.size(); ++i)
        setVisibleIfChanged(m_items.at(i).fundoOver, name == QStringLiteral("Item_Fundo_Over_") + QString::number(i));
    QList<QWidget*> overs;
    for (QWidget* w : m_list->findChildren<QWidget*>(QStringLiteral("ListView1_Over")))
        overs.append(w);
    if (overs.size() < 2)
        return;
    // These widgets share one objectName, so the number comes from their Index property:
    // "ListView1_Over_3" shows the one with Index 3.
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
    // The cover is the button's name plus "_Disabled", so "FXNovo" leads to "FXNovo_Disabled". A
    // visible cover means the button looks disabled, which is why FillButtons passes false when it
    // enables a command. Buttons without a cover are skipped.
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
    // Layout editing is offered only when the list has at least two column bars at the moment the
    // menu opens.
    const int bars = m_list->findChildren<QWidget*>(QStringLiteral("ColumnBar_Over")).size();
    m_menus->Entry(QStringLiteral("mnEditarLayout"))->setEnabled(bars >= 2);
    m_menus->Entry(QStringLiteral("mnbar5"))->setVisible(true);
    // Asked at every opening, so a change of rights shows without restarting. Entry and separator
    // follow the same answer.
    const bool security =
        modCheckPermissions::CheckSecurityPolicy(modSession::SqlServer(), modSession::CUser(), QStringLiteral("#7500"));
    m_menus->Entry(QStringLiteral("mnSeguranca"))->setVisible(security);
    m_menus->Entry(QStringLiteral("mnbar6"))->setVisible(security);
    m_menus->Entry(QStringLiteral("mnSair2"))->setVisible(true);
    // popup returns at once, unlike exec; the chosen entry runs later through the connections made
    // in the constructor.
    m_menus->mnOpcoes()->popup(globalPos);
}

void FrmMain::mouseMoveEvent(QMouseEvent* event)
{
    GroundZero(QString());
    QWidget::mouseMoveEvent(event);
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here; false lets the control handle it as well. The order of
    // the tests counts, because list, tree, borders and title bar are dealt with before the
    // general hover and click rules.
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
    if (w == m_tree && t == QEvent::KeyPress) {
        // A node reached with the keyboard acts as a click on it.
        QTreeWidgetItem* before = m_tree->currentItem();
        // The tree handles the key first, so that the node before and after can be compared; keys
        // that do not move the selection do nothing more. Calling event directly passes by the
        // filters, so this does not call itself. The cast is needed because event is public only
        // in QObject. True then stops Qt from delivering the key a second time.
        static_cast<QObject*>(m_tree)->event(event);
        QTreeWidgetItem* now = m_tree->currentItem();
        if (now && now != before)
            NodeClick(now->data(0, Qt::UserRole).toString(), 0);
        return true;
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
    // With no system frame, the border controls stand in for it: a press hands the resize over to
    // the window system, with corners naming two edges. windowHandle is null until the native
    // window exists, hence the test.
    if (t == QEvent::MouseButtonPress && edges.contains(name)) {
        QCoreApplication::processEvents();
        if (QWindow* win = windowHandle())
            win->startSystemResize(edges.value(name));
        QCoreApplication::processEvents();
        return true;
    }
    // ButtonTop acts as the title bar: a press starts a system move, a double click switches
    // between maximised and normal size.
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
    // The hover is updated but the move is passed on, so the control still sees it.
    if (t == QEvent::MouseMove) {
        hoverOver(w, name);
        return false;
    }
    const bool isAction = std::find_if(std::begin(ActionButtons), std::end(ActionButtons),
                                       [&name](const char* b) { return name == QLatin1String(b); })
                          != std::end(ActionButtons);
    if (isAction && t == QEvent::MouseButtonPress) {
        // The pressed picture is the button's name plus "_Click"; it stays visible until the
        // release below hides it.
        setVisibleIfChanged(m_controls.value(name + QStringLiteral("_Click")), true);
        return true;
    }
    if (isAction && t == QEvent::MouseButtonRelease) {
        setVisibleIfChanged(m_controls.value(name + QStringLiteral("_Click")), false);
        // Three of the buttons run a command here. Each handler tests actionEnabled itself, so a
        // click on a disabled one has no effect.
        if (name == QLatin1String("FXNovo"))
            mnNovo_Click();
        else if (name == QLatin1String("FXAbrir"))
            mnAbrir_Click();
        else if (name == QLatin1String("FXPesquisa_Avancada"))
            mnPesquisaAvancada_Click();
        return true;
    }
    // Reached only by controls that are not action buttons, since those have returned above.
    if (t == QEvent::MouseButtonRelease)
        return releasedOn(w, name, static_cast<QMouseEvent*>(event));
    return false;
}

/** The hover picture of the control under the mouse. */
void FrmMain::hoverOver(QWidget* w, const QString& name)
{
    // Turns the control's name into the name of its hover picture and leaves the showing and
    // hiding to GroundZero. A link's text and icon share one underline, and an action button such
    // as FXNovo lights FXNovo_Over. Plain background pictures clear the hover; a control not named
    // here leaves it unchanged.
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
}

/** A click ended over a caption button, link or menu entry. */
bool FrmMain::releasedOn(QWidget* w, const QString& name, QMouseEvent* me)
{
    // Qt sends the release to the control that was pressed, even when the mouse has left it.
    // Letting go outside therefore cancels the click.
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
        // All entries share the name Item_Texto; the Index property tells which one was clicked.
        Item_Texto_Click(w->property("Index").toInt());
        return true;
    }
    if (name == QLatin1String("ImageCurrent_Item")) {
        GroundZero(QString());
        return true;
    }
    return false;
}

} // namespace qv::workbench
