/*
 * Shows the desktop's menu nodes as a tree and starts the work on them from a pop-up menu. Fill
 * builds the tree from the database and stores a key in each item; the commands parse that key
 * back into a node kind and id and pass them to an editor window or to RemoveNode. Mouse input
 * arrives through an event filter on the tree's viewport, which keeps the selection and decides
 * which entries the pop-up enables. The widget keeps no copy of the nodes besides the tree items.
 */
#include "frmsecurity.h"
#include "connection.h"
#include "frmsecurityattributes.h"
#include "frmtb.h"
#include "menueditor.h"
#include "menunodes.h"
#include "prompter.h"
#include "securityui.h"
#include <QAction>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace qv::workbench {

using namespace qv::menuadmin;
using security::Px;
using security::Report;

namespace {
// Serves both as the window's object name and as the source given in error reports.
const QString Module = QStringLiteral("frmSecurity");
}

FrmSecurity::FrmSecurity(QWidget* owner, qv::db::Connection& c, const QString& user)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_c(c)
    , m_user(user)
{
    setObjectName(Module);
    // Closing the window deletes it, so it has to be created with new and not used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Segurança no Ambiente de Trabalho"));
    setFixedSize(Px(11655), Px(8265));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, Px(120));
    auto* band = new QLabel(QStringLiteral("Configuração e acesso do ambiente de trabalho"), this);
    band->setObjectName(QStringLiteral("Label1"));
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band->setPalette(pal);
    QFont bold = band->font();
    bold.setBold(true);
    band->setFont(bold);
    band->setContentsMargins(Px(240), Px(240), Px(240), Px(240));
    layout->addWidget(band);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click opens the access editor here, so it must not fold or unfold the node as well.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setFixedSize(Px(11100), Px(6825));
    // An item view receives its mouse events on the viewport, so a filter on the tree itself would
    // miss them.
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_tree, 0, Qt::AlignHCenter);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnMenu"));
    // The object name set here is what Entry searches for, so it must stay equal to the names used
    // in setEditing and showPopup.
    auto add = [this](const char* name, const QString& caption, void (FrmSecurity::*slot)()) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    add("mnSecurity", QStringLiteral("Editar Segurança"), &FrmSecurity::mnSecurity_Click);
    m_menu->addSeparator()->setObjectName(QStringLiteral("mnBar1"));
    add("mnAdicionar", QStringLiteral("Adicionar"), &FrmSecurity::mnAdicionar_Click);
    add("mnAlterar", QStringLiteral("Alterar"), &FrmSecurity::mnAlterar_Click);
    add("mnRemover", QStringLiteral("Remover"), &FrmSecurity::mnRemover_Click);
    // Hides the editing entries before Fill runs. Fill leaves them as they are when it fails or
    // reads Editing::Keep, so hidden is the starting state.
    setEditing(false);

    security::CenterOnScreen(this);
    // The result is not needed: Fill reports its own errors, and the window opens even if the tree
    // is incomplete.
    Fill();
}

QAction* FrmSecurity::Entry(const QString& name) const
{
    for (QAction* a : m_menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QString FrmSecurity::KeyOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// The separator is switched along with the three commands, so no loose bar stays under mnSecurity.
// Entry's result is used unchecked, so these names must exist in the menu.
void FrmSecurity::setEditing(bool visible)
{
    for (const char* name : {"mnBar1", "mnAdicionar", "mnAlterar", "mnRemover"})
        Entry(QLatin1String(name))->setVisible(visible);
}

bool FrmSecurity::Fill()
{
    // Destroys the old items, so item pointers kept from before a refill are no longer valid.
    m_tree->clear();
    QVector<TreeNode> nodes;
    modErrors::RtError err;
    // The outcome is looked at after the loop, so nodes delivered before a failure are still
    // shown.
    const bool read = ReadTree(m_c, &nodes, &err);
    QHash<QString, QTreeWidgetItem*> byKey;
    for (const TreeNode& n : nodes) {
        // Nodes must arrive with parents before children. An unknown parent key gives nullptr, and
        // the node then lands at the top level.
        QTreeWidgetItem* parent = byKey.value(n.parentKey);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, n.text);
        item->setData(0, Qt::UserRole, n.key);
        item->setIcon(0, security::TreePicture(n.picture));
        byKey.insert(n.key, item);
    }
    if (!read) {
        Report(Module, QStringLiteral("Fill"), err, true);
        return false;
    }
    Editing editing = Editing::Keep;
    if (!ReadEditing(m_c, m_user, &editing, &err)) {
        Report(Module, QStringLiteral("Fill"), err, true);
        return false;
    }
    // Keep leaves the entries as an earlier call set them; Show and any other value set them
    // outright.
    if (editing != Editing::Keep)
        setEditing(editing == Editing::Show);
    m_tree->expandAll();
    return true;
}

bool FrmSecurity::SelectNode(const QString& key)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (KeyOf(*it) == key) {
            m_tree->setCurrentItem(*it);
            m_tree->scrollToItem(*it);
            return true;
        }
    return false;
}

QTreeWidgetItem* FrmSecurity::selectedNode(const QString& procedure)
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The current item of a view can be unselected, so both conditions are needed before a command
    // may act on it.
    if (!item || !item->isSelected()) {
        Report(Module, procedure, {modErrors::ErrObjectRequired, QStringLiteral("Não há nenhum nó seleccionado.")}, true);
        return nullptr;
    }
    return item;
}

void FrmSecurity::mnSecurity_Click()
{
    // With an empty tree the command ends quietly; without this test selectedNode would report an
    // error.
    if (m_tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = selectedNode(QStringLiteral("mnSecurity_Click"));
    if (!item)
        return;
    const NodeKey node = ParseNodeKey(KeyOf(item));
    const MenuTable table = TableOf(node.kind);
    // The new window has this one as parent, so it goes away with it. It is told the table and key
    // column by name and does not parse node keys itself.
    auto* editor = new FrmSecurityAttributes(this, m_c);
    editor->ID = node.id;
    editor->Tabela = table.table;
    editor->TabelaKey = table.keyColumn;
    editor->SetCaption(item->text(0));
    editor->show();
}

void FrmSecurity::mnAdicionar_Click()
{
    // Adding needs no selected node, so there is no check here. FrmMain gives the chooser a way
    // back to this window.
    auto* chooser = new FrmTb(this, m_c);
    chooser->FrmMain = this;
    chooser->show();
}

void FrmSecurity::mnAlterar_Click()
{
    if (m_tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = selectedNode(QStringLiteral("mnAlterar_Click"));
    if (!item)
        return;
    const NodeKey node = ParseNodeKey(KeyOf(item));
    // A null result means there is no editor for this kind of node, and the command then does
    // nothing.
    if (MenuEditor* editor = NewMenuEditor(node.kind, this, m_c)) {
        editor->FrmMain = this;
        editor->ID = node.id;
        editor->show();
    }
}

void FrmSecurity::mnRemover_Click()
{
    if (qv::MsgBox(QStringLiteral("Deseja remover o item selecionado?"), qv::Mb::YesNo | qv::Mb::Question, windowTitle())
        != qv::Mb::Yes)
        return;
    if (m_tree->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = selectedNode(QStringLiteral("mnRemover_Click"));
    if (!item)
        return;
    const NodeKey node = ParseNodeKey(KeyOf(item));
    // A key that parses to no known kind stops here, before the database or the tree is touched.
    if (node.kind == NodeKind::None)
        return;
    modErrors::RtError err;
    // The database goes first: if the removal fails, the item stays, and the tree still shows what
    // is stored.
    if (!RemoveNode(m_c, node, &err)) {
        Report(Module, QStringLiteral("mnRemover_Click"), err, true);
        return;
    }
    // Deleting a QTreeWidgetItem takes it out of the tree together with its child items, so no
    // refill is needed.
    delete item;
}

void FrmSecurity::showPopup(const QPoint& globalPos)
{
    // These three act on a node, so they are enabled only if the press before this pop-up hit one.
    // Enabling is separate from visibility: entries hidden by setEditing remain hidden.
    for (const char* name : {"mnSecurity", "mnAlterar", "mnRemover"})
        Entry(QLatin1String(name))->setEnabled(m_nodeClicked);
    Entry(QStringLiteral("mnAdicionar"))->setEnabled(true);
    m_menu->popup(globalPos);
}

bool FrmSecurity::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // Qt reports a click on a node for the left button only; a right press on a node selects it
            // and counts as a node click too.
            auto* me = static_cast<QMouseEvent*>(event);
            if (QTreeWidgetItem* item = m_tree->itemAt(me->position().toPoint())) {
                // Selects the node on any button, so that the commands of the pop-up work on the
                // node under the pointer.
                m_tree->setCurrentItem(item);
                m_nodeClicked = true;
                break;
            }
            // A press on empty space keeps the selected node (the view would clear it).
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            // The pop-up opens on release and reads the flag set by the press, so the reset must
            // come after it. A right click on a node gives press, flag true, menu with node
            // commands, flag false; on empty space the flag stays false and the node commands are
            // greyed.
            if (me->button() == Qt::RightButton)
                showPopup(me->globalPosition().toPoint());
            m_nodeClicked = false;
            break;
        }
        // The first press of the double click has already selected the node under the pointer. On
        // empty space the earlier selection was kept, so its editor opens. Returning true keeps
        // the tree from handling the event too.
        case QEvent::MouseButtonDblClick:
            mnSecurity_Click();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::workbench
