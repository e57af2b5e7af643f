#pragma once
/** @file What the three menu editors share: the public members their opener sets (FrmMain, ID), loading
 *  once when first shown, the refusal to save after a failed load, and the end of a save (the security
 *  window refreshed with the saved row's node selected, then the editor closed). */
#include "menunodes.h"
#include <QPointer>
#include <QWidget>

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class FrmSecurity;

class MenuEditor : public QWidget {
    Q_OBJECT
public:
    /** A fixed dialog window owned by owner (the security window), deleted when closed. */
    MenuEditor(QWidget* owner, qv::db::Connection& c, const QString& name, const QString& caption);

    /** The security window to refresh after a save; none: nothing is refreshed. */
    QPointer<FrmSecurity> FrmMain;
    /** The row's key; 0 for a new row until its save succeeds. */
    qint32 ID = 0;

    /** Runs once, when the window is first shown. */
    Q_INVOKABLE virtual void Form_Load() = 0;
    /** "&Ok". */
    Q_INVOKABLE virtual void Command1_Click() = 0;
    /** "&Cancelar": closes without writing. */
    Q_INVOKABLE void Command2_Click();

protected:
    void showEvent(QShowEvent* event) override;
    /** True (after telling the user) when the load failed: saving would write over what it did not read. */
    bool refuseUnloaded();
    /** After a write: the security window's Fill and the node of kind + ID selected, then close; the
     *  editor stays open when the refresh failed (reported by Fill). */
    void finishSave(qv::menuadmin::NodeKind kind);

    qv::db::Connection& m_c;
    bool m_loadFailed = false;

private:
    bool m_loaded = false;
};

/** A new editor of a kind's table (main menu, sub-menu or item), owned by owner; nullptr for NodeKind::None. */
MenuEditor* NewMenuEditor(qv::menuadmin::NodeKind kind, QWidget* owner, qv::db::Connection& c);

/** The window flags of the chooser and the editors: a fixed dialog without minimise and maximise. */
Qt::WindowFlags EditorWindowFlags();

} // namespace qv::workbench
