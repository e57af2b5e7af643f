/*
 * Ties each of the two document import windows to its class name through a factory, so registering
 * builds no window and each factory call makes a new one.
 */
#include "duesdocumentforms.h"
#include "backroomforms.h"
#include "frmimportacaodocumentos.h"
#include "frmimportacaodocumentospagamentos.h"

namespace qv::dues {

void RegisterDuesDocumentForms()
{
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoDocumentos"), [] { return new frmImportacaoDocumentos; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoDocumentosPagamentos"),
                                          [] { return new frmImportacaoDocumentosPagamentos; });
}

} // namespace qv::dues
