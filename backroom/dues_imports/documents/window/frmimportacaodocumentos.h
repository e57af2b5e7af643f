#pragma once
/** @file "Importação de Documentos": the document import window (kind 250 of MakeImport). */
#include "importwindow.h"
#include <QComboBox>
#include <QDateTimeEdit>

namespace qv::dues {

class frmImportacaoDocumentos : public qv::imports::ImportWindow {
    Q_OBJECT
public:
    explicit frmImportacaoDocumentos(QWidget* parent = nullptr);
    QComboBox* FXTipo_ID = nullptr;
    QDateTimeEdit* FXData = nullptr;

protected:
    void runImport() override;
};

} // namespace qv::dues
