#pragma once
/** @file frmIVA, "Taxa de IVA": one VAT rate (rate, SAF-T (PT) code, description), opened by the
 *  console's generic "&Novo"/"&Abrir" on "t_iva", modeless over the console. */
#include "catalogueeditor.h"

class QLineEdit;

namespace qv::catalogs {

class frmIVA : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 IVA_ID MEMBER m_id)
public:
    explicit frmIVA(QWidget* parent = nullptr);
    qint32 IVA_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load() override;
    /** "OK" (1) saves; "Cancelar" (0) closes. */
    Q_INVOKABLE void Command1_Click(qint32 Index);

private:
    QLineEdit *m_tx, *m_codigo, *m_descrit;
};

/** frmTipoCustoDocs, "Tipos de Documentos (Custos do Exercício)": one cost document type. */
class frmTipoCustoDocs : public CatalogueEditor {
    Q_OBJECT
    Q_PROPERTY(qint32 Doc_Tipo_ID MEMBER m_id)
public:
    explicit frmTipoCustoDocs(QWidget* parent = nullptr);
    qint32 Doc_Tipo_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load() override;
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

private:
    QLineEdit *m_descrit, *m_peso;
};

/** Registers frmIVA and frmTipoCustoDocs in the back-office window registry. */
void RegisterTaxForms();

} // namespace qv::catalogs
