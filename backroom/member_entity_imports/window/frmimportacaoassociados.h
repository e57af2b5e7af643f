#pragma once
/** @file "Importação de Associados" (kind 100 of MakeImport) and "Importação de Entidades" (kind 12): the
 *  import window frame with FXForceUpdate above FXTransactions; the runs are the engine's. */
#include "importwindow.h"

namespace qv::imports::members {

class frmImportacaoAssociados : public ImportWindow {
    Q_OBJECT
public:
    explicit frmImportacaoAssociados(QWidget* parent = nullptr);
    QCheckBox* FXForceUpdate = nullptr;

protected:
    void runImport() override;
};

class frmImportacaoEntidades : public ImportWindow {
    Q_OBJECT
public:
    explicit frmImportacaoEntidades(QWidget* parent = nullptr);
    QCheckBox* FXForceUpdate = nullptr;

protected:
    void runImport() override;
};

/** Registers both windows with the back-office window registry. */
void RegisterMemberImportForms();

} // namespace qv::imports::members
