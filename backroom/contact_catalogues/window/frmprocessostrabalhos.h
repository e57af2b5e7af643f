#pragma once
/** @file frmProcessosTrabalhos, "Definições de Trabalhos": a work type and its ordered definitions,
 *  modeless and owned by the console. "+" appends as typed; "Abrir" (or a double click) and "-" act on
 *  the first entry equal to the selected text. OK writes the type and the whole list in one transaction
 *  and refreshes the console's work types while it shows them. */
#include "catalogueeditor.h"
#include <QPointer>

class QLineEdit;
class QListWidget;

namespace qv::contactcat {

class frmProcessosTrabalhos : public qv::catalogs::CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Tipo_ID MEMBER m_id)
public:
    explicit frmProcessosTrabalhos(QWidget* parent = nullptr);

    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void List1_Adicionar_Click();
    Q_INVOKABLE void List1_Abrir_Click();
    Q_INVOKABLE void List1_Remover_Click();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

private:
    int firstEqualToSelected() const;

    QLineEdit* m_descrit;
    QListWidget* m_list;
};

} // namespace qv::contactcat
