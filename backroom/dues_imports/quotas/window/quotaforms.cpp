/*
 * Binds three window names to factories in the console's registry. Each factory builds a new
 * window when it is called, so registering creates none, and a window can only be asked for by its
 * exact name.
 */
#include "quotaforms.h"
#include "backroomforms.h"
#include "frmimportacaoquotizacoes.h"
#include "frmimportacaoquotizacoespagamentos.h"
#include "frmprocessarquotas.h"

namespace qv::duesimports {

void RegisterQuotaForms()
{
    qv::backroom::BackroomForms::Register(QStringLiteral("frmProcessarQuotas"), [] { return new frmProcessarQuotas; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoQuotizacoes"), [] { return new frmImportacaoQuotizacoes; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoQuotizacoesPagamentos"),
                                          [] { return new frmImportacaoQuotizacoesPagamentos; });
}

} // namespace qv::duesimports
