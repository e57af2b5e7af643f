#pragma once
/** @file The commercial catalogues in the administration console: their list fillers, the handlers of
 *  their pop-up entries, the guarded document-counter edit ("&Abrir" on "t_contadores_docs") and the
 *  four stock procedures. RegisterCommercialCatalogues() is called once by the back-office plugin (and by
 *  tests); the editors' windows are registered by RegisterCommercialForms() of the window part.
 *
 *  ADD_ARMAZEM, DELETE_ARMAZEM, ADD_TIPO_PRECO and DELETE_TIPO_PRECO have no body (the suite keeps no
 *  stock table): each is registered empty unless a procedure of that name is registered already. */
#include <QString>

namespace qv::console {
class Console;
}

namespace qv::catalogs {

void RegisterCommercialCatalogues();
void RegisterStockProcedures();

/** The console's caption, the title of its questions and refusals. */
inline QString ConsoleCaption() { return QStringLiteral("Ferramentas Administrativas"); }

/** The console's selected row and the id after its key's "#"; false (reported) when there is none. */
bool SelectedRowId(qv::console::Console& c, const QString& procedure, int* row, qint32* id);

} // namespace qv::catalogs
