/*
 * Binds window names to factories: each lambda builds a new editor when it is invoked, so
 * registering creates no window. Colours and sizes share one editor class, told apart by the
 * catalogue given to its constructor.
 */
#include "commercialforms.h"
#include "backroomforms.h"
#include "frmarmzem.h"
#include "frmcontasbancarias.h"
#include "frmcores.h"
#include "frmtipocusto.h"
#include "productcatalogues.h"

namespace qv::catalogs {

void RegisterCommercialForms()
{
    using qv::backroom::BackroomForms;
    BackroomForms::Register(QStringLiteral("frmArmzem"), [] { return new frmArmzem; });
    BackroomForms::Register(QStringLiteral("frmContasBancarias"), [] { return new frmContasBancarias; });
    BackroomForms::Register(QStringLiteral("frmCores"), [] { return new frmCores(Colours()); });
    BackroomForms::Register(QStringLiteral("frmTamanhos"), [] { return new frmCores(Sizes()); });
    BackroomForms::Register(QStringLiteral("frmTipoCusto"), [] { return new frmTipoCusto; });
}

} // namespace qv::catalogs
