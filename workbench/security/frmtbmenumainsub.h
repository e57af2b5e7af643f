#pragma once
/** @file frmtbMenu_Main_Sub: edits one sub-menu (tbMenu_Main_Sub) under a chosen main menu; ID 0 makes a
 *  new one. "&Ok" refuses without a main menu, writes the row, refreshes the security window with the
 *  row's node selected and closes. */
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class FrmSecurity;

class FrmTbMenuMainSub : public QWidget {
    Q_OBJECT
public:
    FrmTbMenuMainSub(QWidget* owner, qv::db::Connection& c);
    QPointer<FrmSecurity> FrmMain;
    qint32 ID = 0;

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    qv::db::Connection& m_c;
    bool m_loaded = false;
    bool m_loadFailed = false;
    QComboBox* m_menu;
    QLineEdit *m_descrit, *m_ordem;
};

} // namespace qv::workbench
