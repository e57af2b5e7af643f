#pragma once
/** @file The client document types in the console: the list filler Fill_Documentos_Tipos (selects the row
 *  of the id it is given), the commands of mnOpcoesDocumentosTipos ("Novo" and "Abrir" open
 *  frmDocumentosTipos owned by the console; "Remover" below) and the removal itself. Call
 *  RegisterDocumentCatalogues() once (the plugin, tests). */
#include "catalogoutcome.h"
#include "connection.h"

namespace qv::catalogs {

void RegisterDocumentCatalogues();

/** "Remover": one transaction that first locks the type's counter row (every numbering writer takes that
 *  lock), counts the type's documents (refusing with the count), deletes the type and then its counter
 *  when no other type names it. */
Outcome RemoveDocumentType(qv::db::Connection& c, qint32 id);

} // namespace qv::catalogs
