#pragma once
/** @file The window part of the contact and law-practice catalogues: RegisterContactCatalogueForms()
 *  registers the five editors by form name (frmAdvogado, frmAdvogadosDespesas, frmProcessosTrabalhos,
 *  frmRelacoes, frmTitulos) and the handlers that drive a window themselves: "&Novo" / "&Abrir" of
 *  mnRelacoes (the editor modal, without owner) and of mnOpcoesTitulos (the title dialog waited for with
 *  the console disabled, then read, checked and written). */

namespace qv::contactcat {

void RegisterContactCatalogueForms();

} // namespace qv::contactcat
