#pragma once
/** @file frmMain_Menus: the hidden holder of the desktop's list pop-up menu (mnMenu) and options menu
 *  (mnOpcoes); each entry forwards its click to the main window's member of the same name. */
#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;

namespace qv::workbench {

class FrmMainMenus : public QWidget {
    Q_OBJECT
public:
    explicit FrmMainMenus(QWidget* parent = nullptr);
    /** The main window the entries call (MainFrm). */
    void SetMainFrm(QObject* frm) { m_mainFrm = frm; }
    QObject* MainFrm() const { return m_mainFrm; }
    QMenu* mnMenu() const { return m_mnMenu; }
    QMenu* mnOpcoes() const { return m_mnOpcoes; }
    /** An entry by its name (mnAbrir, mnBar1, mnSeguranca, ...); nullptr when unknown. */
    QAction* Entry(const QString& name) const { return m_entries.value(name); }

private:
    QPointer<QObject> m_mainFrm;
    QMenu* m_mnMenu = nullptr;
    QMenu* m_mnOpcoes = nullptr;
    QHash<QString, QAction*> m_entries;
    QAction* add(QMenu* menu, const QString& name, const QString& caption);
};

} // namespace qv::workbench
