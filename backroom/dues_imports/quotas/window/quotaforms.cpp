#include "quotaforms.h"
#include "backroomforms.h"
#include "frmimportacaoquotizacoes.h"
#include "frmprocessarquotas.h"

namespace qv::duesimports {

void RegisterQuotaForms()
{
    qv::backroom::BackroomForms::Register(QStringLiteral("frmProcessarQuotas"), [] { return new frmProcessarQuotas; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoQuotizacoes"), [] { return new frmImportacaoQuotizacoes; });
}

} // namespace qv::duesimports
