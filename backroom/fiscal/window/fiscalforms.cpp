#include "fiscalforms.h"
#include "backroomforms.h"
#include "frmhash.h"

namespace qv::fiscal {

void RegisterFiscalForms()
{
    qv::backroom::BackroomForms::Register(QStringLiteral("frmHash"), [] { return new frmHash; });
}

} // namespace qv::fiscal
