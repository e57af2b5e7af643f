#pragma once
/** @file "Importação de Documentos (Pagamentos)": the document payments import window (kind 251 of
 *  MakeImport). The receipt may be picked through the receipts search. */
#include "importwindow.h"
#include <QDateTimeEdit>
#include <QTreeWidget>
#include <optional>

namespace qv::dues {

class frmImportacaoDocumentosPagamentos : public qv::imports::ImportWindow {
    Q_OBJECT
public:
    explicit frmImportacaoDocumentosPagamentos(QWidget* parent = nullptr);
    QTreeWidget* ListView1 = nullptr;
    QDateTimeEdit* FXData = nullptr;
    QDateTimeEdit* FXDataFim = nullptr;
    QCheckBox* FXBloqueados = nullptr;

protected:
    void runImport() override;

private:
    /** The receipts search in pick mode: the picked key, 0 for none; nullopt when the search failed (reported). */
    std::optional<qint64> pickReceipt();
};

} // namespace qv::dues
