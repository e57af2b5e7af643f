#pragma once
/** @file frmtbMenu_Main: edits one main menu (tbMenu_Main); ID 0 makes a new one. "&Ok" writes the row,
 *  refreshes the security window (FrmMain, when set) with the row's node selected and closes. */
#include "menueditor.h"

class QComboBox;
class QLineEdit;

namespace qv::workbench {

class FrmTbMenuMain : public MenuEditor {
    Q_OBJECT
public:
    FrmTbMenuMain(QWidget* owner, qv::db::Connection& c);

    void Form_Load() override;
    void Command1_Click() override;

private:
    QLineEdit *m_descrit, *m_obs, *m_ordem, *m_class;
    QComboBox* m_tipo;
};

} // namespace qv::workbench
