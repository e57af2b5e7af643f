#pragma once
/** @file The contact and law-practice catalogues in the administration console. RegisterContactCatalogues()
 *  registers the fillers Fill_Advogados, Fill_Advogados_Precos, Fill_Relacoes, Fill_Titulos, Fill_CPostais
 *  and the pop-up handlers that need no window of their own: "Novo" and "Abrir" of mnAdvogados,
 *  mnAdvogadosPrecos and mnTrabalhos (their editors opened modeless, owned by the console, by form name)
 *  and the five removals. The relation-type and title editors' handlers belong to the window part
 *  (RegisterContactCatalogueForms). Called once by the back-office plugin and by tests. */
#include <QString>

namespace qv::contactcat {

void RegisterContactCatalogues();

/** Node keys whose list an editor refreshes after a save. */
inline QString LawyersNode() { return QStringLiteral("t_advogados_listar"); }
inline QString ExpenseTypesNode() { return QStringLiteral("t_advogados_precos"); }
inline QString WorkTypesNode() { return QStringLiteral("t_advogados_trabalhos"); }
inline QString RelationTypesNode() { return QStringLiteral("t_relacoes"); }

} // namespace qv::contactcat
