#pragma once
/** @file frmMain_Menus: the hidden holder of the desktop's list pop-up menu (mnMenu) and options menu
 *  (mnOpcoes). The main window connects each entry to its member of the same name with "_Click". */
#include <QHash>
#include <QWidget>

class QAction;
class QMenu;

namespace qv::workbench {

class FrmMainMenus : public QWidget {
    Q_OBJECT
public:
    explicit FrmMainMenus(QWidget* parent = nullptr);
    QMenu* mnMenu() const { return m_mnMenu; }
    QMenu* mnOpcoes() const { return m_mnOpcoes; }
    /** An entry by its name (mnAbrir, mnBar1, mnSeguranca, ...); nullptr when unknown. */
    QAction* Entry(const QString& name) const { return m_entries.value(name); }

private:
    QMenu* m_mnMenu = nullptr;
    QMenu* m_mnOpcoes = nullptr;
    QHash<QString, QAction*> m_entries;
    QAction* add(QMenu* menu, const QString& name, const QString& caption);
};

} // namespace qv::workbench
