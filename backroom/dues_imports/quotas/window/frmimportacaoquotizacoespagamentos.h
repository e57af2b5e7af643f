#pragma once
/** @file frmImportacaoQuotizacoesPagamentos ("Importação de Quotizações (Pagamentos)"): the quota payments import
 *  window over the import frame: period, company, the quota types ticked in ListView1 (one pass each, in list
 *  order) and the options; the receipt may be picked through the receipts search. The run is the engine's
 *  (paymentsimport.h). */
#include "importwindow.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

namespace qv::duesimports {

class frmImportacaoQuotizacoesPagamentos : public qv::imports::ImportWindow {
    Q_OBJECT
public:
    explicit frmImportacaoQuotizacoesPagamentos(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load();

protected:
    void runImport() override;

private:
    void ListView1_ItemCheck(QTreeWidgetItem* item);
    void FXAnteriores_Click();
    /** The receipt the user picks through the receipts search; false when none is picked, and *failed when
     *  the search or the receipt's read failed (reported). */
    bool pickReceipt(qint32* recibo, qint32* armazem, bool* failed);

    QLineEdit* FXAno = nullptr;
    QLineEdit* FXMes = nullptr;
    QComboBox* FXEmpresa_ID = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QCheckBox* FXAutoUpdate = nullptr;
    QCheckBox* FXDividas = nullptr;
    QCheckBox* FXAnteriores = nullptr;
    QCheckBox* FXAnterioresIgnore = nullptr;
    QLineEdit* FXAnteriorAno = nullptr;
    QCheckBox* FXAnterioresActualizarQuotas = nullptr;
    QCheckBox* FXRendimento = nullptr;
    QComboBox* FXTipo_ID = nullptr;
    int m_passes = 0;
};

} // namespace qv::duesimports
