#pragma once
/** @file frmImportacaoQuotizacoes ("Importação de Quotizações"): the quota import window over the import frame;
 *  the run is the engine's (quotaimport.h). */
#include "importwindow.h"
#include <QComboBox>

namespace qv::duesimports {

class frmImportacaoQuotizacoes : public qv::imports::ImportWindow {
    Q_OBJECT
public:
    explicit frmImportacaoQuotizacoes(QWidget* parent = nullptr);
    Q_INVOKABLE void Form_Load();

protected:
    void runImport() override;

private:
    QComboBox* FXTipo_ID = nullptr;
};

} // namespace qv::duesimports
