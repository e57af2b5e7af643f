#pragma once
/** @file Registers the commercial catalogue editors in the back-office window registry: frmArmzem,
 *  frmContasBancarias, frmCores, frmTamanhos, frmTipoCusto. Call once (the plugin, tests). */
namespace qv::catalogs {
void RegisterCommercialForms();
}
