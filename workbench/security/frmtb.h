#pragma once
/** @file frmtb: asks to which menu table a new row goes and opens the editor for it (ID 0), owned by the
 *  security window, then closes. */
#include <QPointer>
#include <QWidget>

class QRadioButton;

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class FrmSecurity;

class FrmTb : public QWidget {
    Q_OBJECT
public:
    FrmTb(QWidget* owner, qv::db::Connection& c);
    QPointer<FrmSecurity> FrmMain;

    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click();
    QRadioButton* Option(int n) const;

private:
    qv::db::Connection& m_c;
    QRadioButton* m_options[3] = {};
};

} // namespace qv::workbench
