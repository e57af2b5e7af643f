#pragma once
/** @file frmtbMenu_Main_Sub: edits one sub-menu (tbMenu_Main_Sub) under a chosen main menu; ID 0 makes a
 *  new one. "&Ok" refuses without a main menu, writes the row, refreshes the security window with the
 *  row's node selected and closes. */
#include "menueditor.h"

class QComboBox;
class QLineEdit;

namespace qv::workbench {

class FrmTbMenuMainSub : public MenuEditor {
    Q_OBJECT
public:
    FrmTbMenuMainSub(QWidget* owner, qv::db::Connection& c);

    void Form_Load() override;
    void Command1_Click() override;

private:
    QComboBox* m_menu;
    QLineEdit *m_descrit, *m_ordem;
};

} // namespace qv::workbench
