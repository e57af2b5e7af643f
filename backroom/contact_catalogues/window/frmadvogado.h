#pragma once
/** @file frmAdvogado, "Definições de Advogado": a lawyer (contact, price per minute, available flag),
 *  modeless and owned by the console. The contact is only picked ("Procurar": the older search server
 *  with "CCC01"); OK saves and refreshes the console's lawyers while it shows them. */
#include "catalogueeditor.h"
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QToolBar;

namespace qv::contactcat {

class frmAdvogado : public qv::catalogs::CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 ID MEMBER m_id)
public:
    explicit frmAdvogado(QWidget* parent = nullptr);

    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Toolbar2_ButtonClick();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

private:
    bool m_priceTyped = false;
    QLineEdit* m_contacto;
    QLineEdit* m_preco;
    QCheckBox* m_activo;
    QToolBar* m_toolbar;
};

} // namespace qv::contactcat
