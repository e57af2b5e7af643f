/*
 * Ties five window names to factory lambdas in the back-office registry, where each call of a
 * lambda makes a new window and hands back a raw pointer, so one name can serve several openings.
 */
#include "fiscalforms.h"
#include "backroomforms.h"
#include "frmbankfiles.h"
#include "frmcopias.h"
#include "frmhash.h"
#include "frmsaft.h"

namespace qv::fiscal {

void RegisterFiscalForms()
{
    qv::backroom::BackroomForms::Register(QStringLiteral("frmHash"), [] { return new frmHash; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmSAFT"), [] { return new frmSAFT; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmSIBSAEPS"), [] { return new frmSIBSAEPS; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmDescontos"), [] { return new frmDescontos; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImprimirCopiasDocumentos"), [] { return new frmImprimirCopiasDocumentos; });
}

} // namespace qv::fiscal
