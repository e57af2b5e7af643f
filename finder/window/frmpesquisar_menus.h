#pragma once
/** @file `frmPesquisar_Menus`: the hidden holder of the search window's four pop-up menus. Every item
 *  runs the window member of its own name with "_Click" (a few share a member). */
#include "frmpesquisar.h"
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace qv::finder {

class frmPesquisar_Menus : public QWidget {
    Q_OBJECT
public:
    explicit frmPesquisar_Menus(QWidget* parent = nullptr);

    /** The window this holder serves; an item click does nothing while it is not set. */
    QPointer<frmPesquisar> MainForm;

    QMenu* mnFicheiro;
    QMenu* mnO;
    QMenu* mnColunas;
    QMenu* mnCampos;

    /** An item (QAction or submenu action) by its name, nullptr when unknown. */
    QAction* item(const QString& name) const { return m_items.value(name); }
    bool checked(const QString& name) const;
    void setChecked(const QString& name, bool on);
    bool itemEnabled(const QString& name) const;
    void setItemEnabled(const QString& name, bool on);
    void setItemVisible(const QString& name, bool on);

private:
    using Handler = void (frmPesquisar::*)();
    QAction* add(QMenu* menu, const QString& name, const QString& caption, Handler member,
                 const QString& shortcut = QString(), bool checkable = false);
    QMenu* sub(QMenu* menu, const QString& name, const QString& caption);
    QAction* separator(QMenu* menu, const QString& name = QString());
    QHash<QString, QAction*> m_items;
    QHash<QString, bool> m_disabled; ///< enabled state as set (a hidden item keeps it)
};

} // namespace qv::finder
