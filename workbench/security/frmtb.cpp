/*
 * Offers three menu tables as radio buttons and turns the checked one into the node kind for which
 * NewMenuEditor builds an editor. The new editor receives the security window and ID 0 before it
 * is shown, and the chooser then closes.
 */
#include "frmtb.h"
#include "frmsecurity.h"
#include "menueditor.h"
#include "securityui.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::workbench {

using qv::menuadmin::NodeKind;

FrmTb::FrmTb(QWidget* owner, qv::db::Connection& c) : QWidget(owner, EditorWindowFlags()), m_c(c)
{
    setObjectName(QStringLiteral("frmtb"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("tbMenu_Main"));
    auto* layout = new QVBoxLayout(this);
    const char* const tables[] = {"tbMenu_Main", "tbMenu_Main_Sub", "tbMenu_Main_Items"};
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QLatin1String(tables[i]), this);
        m_options[i]->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        layout->addWidget(m_options[i]);
    }
    // One button is checked from the start and the three are exclusive, so Command1_Click can take
    // the third whenever the first two are unchecked.
    m_options[0]->setChecked(true);
    layout->addLayout(security::OkCancelRow(this, QStringLiteral("&OK"), [this] { Command1_Click(); }, [this] { Command2_Click(); }));
    security::CenterOnScreen(this);
}

// Counts from 1, like the object names: Option(1) is m_options[0]. Numbers outside 1 to 3 give
// null.
QRadioButton* FrmTb::Option(int n) const
{
    return n >= 1 && n <= 3 ? m_options[n - 1] : nullptr;
}

void FrmTb::Command1_Click()
{
    // FrmMain turns null when the security window is destroyed, and the parent then serves as
    // owner. This form can't be the owner, since it deletes itself on closing and would take the
    // editor with it.
    QWidget* owner = FrmMain ? static_cast<QWidget*>(FrmMain.data()) : parentWidget();
    const NodeKind kind = m_options[0]->isChecked()   ? NodeKind::Main
                          : m_options[1]->isChecked() ? NodeKind::Sub
                                                      : NodeKind::Item;
    MenuEditor* editor = NewMenuEditor(kind, owner, m_c);
    editor->FrmMain = FrmMain;
    editor->ID = 0;
    editor->show();
    close();
}

void FrmTb::Command2_Click()
{
    close();
}

} // namespace qv::workbench
