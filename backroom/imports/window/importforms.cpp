/*
 * Makes the import windows available by form name: the wizard registers first, then each factory
 * given here returns a new window without a parent.
 */
#include "importforms.h"
#include "backroomforms.h"
#include "frmimportacaocontactos.h"
#include "frmrelatoriosimportacao.h"
#include "importwizard.h"

namespace qv::imports {

void RegisterImportForms()
{
    RegisterImportWizard();
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoContactos"), [] { return new frmImportacaoContactos; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmRelatoriosImportacao"), [] { return new frmRelatoriosImportacao; });
}

} // namespace qv::imports
