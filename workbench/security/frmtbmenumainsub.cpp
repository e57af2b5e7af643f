/*
 * Lets the user edit one sub-menu through a combo of main menus, a description and an order
 * number. Form_Load fills the combo and then the fields from the row with the key ID.
 * Command1_Click checks the input, has SaveSubMenu write it and ends through finishSave. ID ties
 * these steps together: it selects the row to load, decides between update and insert, and names
 * the node to select afterwards.
 */
#include "frmtbmenumainsub.h"
#include "frmsecurity.h"
#include "menunodes.h"
#include "menurows.h"
#include "modcontrols.h"
#include "prompter.h"
#include "securityui.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qv::workbench {

using namespace qv::menuadmin;

namespace {
const QString Module = QStringLiteral("frmtbMenu_Main_Sub");
}

FrmTbMenuMainSub::FrmTbMenuMainSub(QWidget* owner, qv::db::Connection& c)
    : MenuEditor(owner, c, Module, QStringLiteral("tbMenu_Main_Sub"))
{
    auto* form = new QFormLayout(this);
    m_menu = new QComboBox(this);
    m_menu->setObjectName(QStringLiteral("FXMenu_ID"));
    m_descrit = new QLineEdit(this);
    m_descrit->setObjectName(QStringLiteral("FXDescrit"));
    m_ordem = new QLineEdit(this);
    m_ordem->setObjectName(QStringLiteral("FXOrdem"));
    form->addRow(QStringLiteral("Menu:"), m_menu);
    form->addRow(QStringLiteral("Descrit:"), m_descrit);
    form->addRow(QStringLiteral("Ordem:"), m_ordem);
    form->addRow(security::OkCancelRow(this, QStringLiteral("&Ok"), [this] { Command1_Click(); }, [this] { Command2_Click(); }));
    setFixedSize(sizeHint().expandedTo(QSize(security::Px(5400), 0)));
}

void FrmTbMenuMainSub::Form_Load()
{
    modErrors::RtError err;
    QVariantMap row;
    bool found = false;
    // The list and the row count as one load: if either read fails, m_loadFailed is set and
    // Command1_Click refuses to save. The list comes first because the row's menu_id is selected
    // in it below.
    if (!security::FillCombo(m_c, m_menu, PickerSql::MainMenus(), {},
                             QStringLiteral("descrit"), QStringLiteral("menu_id"), &err)
        || !ReadSubMenu(m_c, ID, &row, &found, &err)) {
        m_loadFailed = true;
        security::Report(Module, QStringLiteral("Form_Load"), err);
        return;
    }
    // No row, as for a new sub-menu with ID 0, is no failure: the fields stay blank and saving
    // remains possible.
    if (!found)
        return;
    modControls::LoadControl(m_menu, row.value(QStringLiteral("menu_id")), 0);
    modControls::LoadControl(m_descrit, row.value(QStringLiteral("descrit")), 0);
    modControls::LoadControl(m_ordem, row.value(QStringLiteral("ordem")), 0);
}

void FrmTbMenuMainSub::Command1_Click()
{
    if (refuseUnloaded())
        return;
    if (m_menu->currentIndex() < 0) {
        qv::MsgBox(QStringLiteral("Tem de indicar o Menu Principal"), qv::Mb::Information | qv::Mb::OkOnly);
        m_menu->setFocus();
        return;
    }
    SubMenuRow row;
    // An empty order field passes as 0; text that is not a whole 32-bit number keeps the window
    // open with the focus on the field.
    if (!ParseOrdem(m_ordem->text(), &row.ordem)) {
        qv::MsgBox(OrdemMessage(), qv::Mb::Information, windowTitle());
        m_ordem->setFocus();
        return;
    }
    row.menuId = security::ChosenId(m_menu);
    row.descrit = m_descrit->text();
    modErrors::RtError err;
    // ID is passed by address so that an insert can store the new key there, which finishSave
    // needs to build the node's key.
    if (!SaveSubMenu(m_c, &ID, row, &err)) {
        security::Report(Module, QStringLiteral("Command1_Click"), err);
        return;
    }
    finishSave(NodeKind::Sub);
}

} // namespace qv::workbench
