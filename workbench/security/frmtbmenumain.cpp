/*
 * Edits one main menu row through a form whose controls are built in the constructor and filled
 * later by Form_Load. Command1_Click reads them back into a MainMenuRow, saves it and hands over
 * to finishSave of the base class. ID selects the row in both directions.
 */
#include "frmtbmenumain.h"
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
const QString Module = QStringLiteral("frmtbMenu_Main");

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}
} // namespace

FrmTbMenuMain::FrmTbMenuMain(QWidget* owner, qv::db::Connection& c)
    : MenuEditor(owner, c, Module, QStringLiteral("tbMenu_Main"))
{
    auto* form = new QFormLayout(this);
    m_descrit = box(this, "FXDescrit");
    m_obs = box(this, "FXObs");
    m_ordem = box(this, "FXOrdem");
    m_tipo = new QComboBox(this);
    m_tipo->setObjectName(QStringLiteral("FXTipo"));
    m_class = box(this, "FXClass");
    form->addRow(QStringLiteral("Descrit:"), m_descrit);
    form->addRow(QStringLiteral("Obs:"), m_obs);
    form->addRow(QStringLiteral("Ordem:"), m_ordem);
    form->addRow(QStringLiteral("Tipo:"), m_tipo);
    form->addRow(QStringLiteral("Class:"), m_class);
    form->addRow(security::OkCancelRow(this, QStringLiteral("&Ok"), [this] { Command1_Click(); }, [this] { Command2_Click(); }));
    // The size follows the layout's hint but is at least Px(5400) wide; the 0 leaves the height to
    // the hint.
    setFixedSize(sizeHint().expandedTo(QSize(security::Px(5400), 0)));
}

void FrmTbMenuMain::Form_Load()
{
    m_tipo->clear();
    m_tipo->addItem(QStringLiteral("Lista de Opções"), 1);
    m_tipo->addItem(QStringLiteral("Abrir Class"), 2);
    // Adding the first item to an empty combo box selects it, so the choice is cleared and a row
    // without a type shows none.
    m_tipo->setCurrentIndex(-1);
    QVariantMap row;
    bool found = false;
    modErrors::RtError err;
    if (!ReadMainMenu(m_c, ID, &row, &found, &err)) {
        // Records that the controls don't show the stored row; Command1_Click starts with
        // refuseUnloaded() before it writes.
        m_loadFailed = true;
        security::Report(Module, QStringLiteral("Form_Load"), err);
        return;
    }
    // A row that isn't found is no error: the type stays unchosen and the load ends without a
    // report.
    if (!found)
        return;
    modControls::LoadControl(m_descrit, row.value(QStringLiteral("descrit")), 0);
    modControls::LoadControl(m_obs, row.value(QStringLiteral("obs")), 0);
    modControls::LoadControl(m_ordem, row.value(QStringLiteral("ordem")), 0);
    modControls::LoadControl(m_tipo, row.value(QStringLiteral("tipo")), 0);
    modControls::LoadControl(m_class, row.value(QStringLiteral("class")), 0);
}

void FrmTbMenuMain::Command1_Click()
{
    if (refuseUnloaded())
        return;
    MainMenuRow row;
    // The order is parsed before the other fields are collected, so bad input ends here with the
    // focus on its box and nothing saved.
    if (!ParseOrdem(m_ordem->text(), &row.ordem)) {
        qv::MsgBox(OrdemMessage(), qv::Mb::Information, windowTitle());
        m_ordem->setFocus();
        return;
    }
    row.descrit = m_descrit->text();
    row.obs = m_obs->text();
    row.className = m_class->text();
    row.tipo = security::ChosenId(m_tipo);
    modErrors::RtError err;
    // ID goes in by address, so the save can change it before finishSave runs. A failed save keeps
    // the form open with its input.
    if (!SaveMainMenu(m_c, &ID, row, &err)) {
        security::Report(Module, QStringLiteral("Command1_Click"), err);
        return;
    }
    finishSave(NodeKind::Main);
}

} // namespace qv::workbench
