#pragma once
/** @file "Importação de Contactos": the contact import window (kinds 4 and 301 of MakeImport). */
#include "importwindow.h"

namespace qv::imports {

class frmImportacaoContactos : public ImportWindow {
    Q_OBJECT
public:
    explicit frmImportacaoContactos(QWidget* parent = nullptr);
    QCheckBox* FXForceUpdate = nullptr;

protected:
    void runImport() override;
};

} // namespace qv::imports
