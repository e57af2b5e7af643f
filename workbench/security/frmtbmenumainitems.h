#pragma once
/** @file frmtbMenu_Main_Items: edits one list item of the desktop menu (tbMenu_Main_Items) with its field
 *  and order lists; ID 0 makes a new one. "&Ok" saves everything in one transaction, refreshes the security
 *  window with the item's node selected and closes. "Importar Defs" and "Importar Campos" fill the form from
 *  another item of this or another database; "Importar FND" copies a whole search definition from another
 *  database into this one. */
#include "menueditor.h"
#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace qv::workbench {

class FrmTbMenuMainItems : public MenuEditor {
    Q_OBJECT
public:
    FrmTbMenuMainItems(QWidget* owner, qv::db::Connection& c);

    void Form_Load() override;
    void Command1_Click() override;
    /** "Importar Campos": appends another item's field and order names to the two lists. */
    Q_INVOKABLE void Command3_Click();
    /** "Importar Defs": copies another item's definition into the controls. */
    Q_INVOKABLE void Command4_Click();
    /** "Importar FND": copies a search definition from another database. */
    Q_INVOKABLE void Command5_Click();
    Q_INVOKABLE void FXMenu_ID_Click();
    Q_INVOKABLE void FXPesquisa_ID_Click();
    /** The list buttons: list 1 or 2; "+", "-" and "Abrir". */
    Q_INVOKABLE void ListAdicionar(int list);
    Q_INVOKABLE void ListRemover(int list);
    Q_INVOKABLE void ListAbrir(int list);

    QListWidget* List(int n) const { return n == 1 ? m_list1 : m_list2; }
    /** The entries of a list, top to bottom. */
    QStringList Entries(int n) const;

private:
    QHash<QString, QLineEdit*> m_boxes;   ///< text boxes by column
    QHash<QString, QCheckBox*> m_checks;  ///< check boxes by column
    QComboBox *m_menu, *m_sub, *m_task, *m_pesquisa, *m_tabela;
    QListWidget *m_list1, *m_list2;

    void build();
    bool fillSubs(const QString& procedure);
    bool fillTables(const QString& procedure);
    /** The questions that start an item import: another database (opened into foreign, *useForeign) or
     *  the desktop's, and the LIST ID; false when the import ends there. */
    bool startItemImport(qv::db::Connection& foreign, bool* useForeign, qint32* listId);
    /** Sets the controls from a source item's row; a foreign step that fails is skipped, a failure with the
     *  desktop's database ends the import (reported). */
    void importDefinition(const QVariantMap& row, bool foreign);
};

} // namespace qv::workbench
