#pragma once
/** @file The client and supplier document types in the console: the list fillers Fill_Documentos_Tipos and
 *  Fill_Documentos_Tipos_Fornec (each selects the row of the id it is given), the commands of
 *  mnOpcoesDocumentosTipos and mnOpcoesDocumentosTiposFornec ("Novo" and "Abrir" open frmDocumentosTipos or
 *  frmDocumentosTiposFornec owned by the console; "Remover" below) and the removal itself. Call
 *  RegisterDocumentCatalogues() once (the plugin, tests). */
#include "catalogoutcome.h"
#include "connection.h"
#include "documenttypes.h"

namespace qv::catalogs {

void RegisterDocumentCatalogues();

/** "Remover": one transaction that first locks the type's counter row (every numbering writer takes that
 *  lock), counts the type's documents (refusing with the count) and deletes the type; a client type's
 *  counter goes with it when no other client or supplier type names it. */
Outcome RemoveDocumentType(qv::db::Connection& c, DocumentSide side, qint32 id);

} // namespace qv::catalogs
