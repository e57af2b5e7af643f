#pragma once
/** @file frmSecurity: the administrator's tree of every main menu, sub-menu and list item of the desktop,
 *  whatever their access, with the pop-up that opens a node's access editor and, for "sa" with menu
 *  editing switched on in tbMenu, adds, alters and removes nodes. Runs on the desktop's connection; owned
 *  by the window that opens it, it owns every window it opens (they close with it, writing nothing). */
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class FrmSecurity : public QWidget {
    Q_OBJECT
public:
    /** Loads the window (tree filled, editing commands set); show() it. */
    FrmSecurity(QWidget* owner, qv::db::Connection& c, const QString& user);

    /** Rebuilds the tree and sets the editing commands; false when it failed (reported). */
    Q_INVOKABLE bool Fill();
    Q_INVOKABLE void mnSecurity_Click();
    Q_INVOKABLE void mnAdicionar_Click();
    Q_INVOKABLE void mnAlterar_Click();
    Q_INVOKABLE void mnRemover_Click();
    /** Selects and scrolls to the first node (top to bottom) whose key is key; false when there is none. */
    bool SelectNode(const QString& key);

    QTreeWidget* TreeView1() const { return m_tree; }
    QMenu* mnMenu() const { return m_menu; }
    /** mnSecurity, mnBar1, mnAdicionar, mnAlterar, mnRemover. */
    QAction* Entry(const QString& name) const;
    qv::db::Connection& Connection() const { return m_c; }
    QString User() const { return m_user; }
    /** A node's key (the tree's items keep it in Qt::UserRole). */
    static QString KeyOf(const QTreeWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qv::db::Connection& m_c;
    QString m_user;
    QTreeWidget* m_tree = nullptr;
    QMenu* m_menu = nullptr;
    bool m_nodeClicked = false;

    /** The selected node; nullptr (and a reported error) when the tree has nodes but none is selected. */
    QTreeWidgetItem* selectedNode(const QString& procedure);
    void setEditing(bool visible);
    void showPopup(const QPoint& globalPos);
};

} // namespace qv::workbench
