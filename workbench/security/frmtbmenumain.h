#pragma once
/** @file frmtbMenu_Main: edits one main menu (tbMenu_Main); ID 0 makes a new one. "&Ok" writes the row,
 *  refreshes the security window (FrmMain, when set) with the row's node selected and closes. */
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class FrmSecurity;

class FrmTbMenuMain : public QWidget {
    Q_OBJECT
public:
    FrmTbMenuMain(QWidget* owner, qv::db::Connection& c);
    QPointer<FrmSecurity> FrmMain;
    qint32 ID = 0;

    /** Runs once, when the window is first shown. */
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    qv::db::Connection& m_c;
    bool m_loaded = false;
    bool m_loadFailed = false;
    QLineEdit *m_descrit, *m_obs, *m_ordem, *m_class;
    QComboBox* m_tipo;
};

/** What the editors share: the message refusing to save after a failed load, and the refresh of the
 *  security window after a write (false when its Fill failed). */
void RefuseUnloaded(QWidget* editor);
bool RefreshSecurity(FrmSecurity* frmMain, const QString& key);

} // namespace qv::workbench
