#pragma once
/** @file frmAdvogadosDespesas, "Tipos de Despesas": an expense type (description, price, calculation
 *  base), modeless and owned by the console. OK checks base then description, saves and refreshes the
 *  console's list (the saved row selected) while it shows the expense types. */
#include "catalogueeditor.h"
#include <QPointer>

class QComboBox;
class QLineEdit;

namespace qv::contactcat {

class frmAdvogadosDespesas : public qv::catalogs::CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Preco_ID MEMBER m_id)
public:
    explicit frmAdvogadosDespesas(QWidget* parent = nullptr);

    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

private:
    bool m_priceTyped = false;
    QLineEdit* m_descrit;
    QLineEdit* m_preco;
    QComboBox* m_base;
};

} // namespace qv::contactcat
