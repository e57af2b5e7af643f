#pragma once
/** @file The back office's searches in pick mode (the mailing and campaign wizards' "Procurar"): the
 *  search library QvFinder.General, logged in with the back office's user, hands back the complete
 *  statement of the records its list showed. Widget-free. */
#include "components.h"
#include <QString>

namespace qv::console {

/** The search key of a recipient view, compared exactly: "ASSOCIADOS" for the active members,
 *  "CONTABILIDADE_CLIENTES", "CONTABILIDADE_FORNECEDORES", else "OUT01". */
QString SearchKeyForView(const QString& view);

/** Creates QvFinder.General, logs in with user and scrambled password and opens the search key in pick
 *  mode. The statement its list showed ("" when none, when the login is refused or on failure);
 *  *error holds a creation failure (number 0 when the search library was created). */
QString PickSearchStatement(const QString& user, const QString& scrambledPassword, const QString& key, qv::ComponentError* error);

} // namespace qv::console
