/*
 * Builds the option rows for a document import and turns them into one RunDocumentImport call. The
 * constructor fills the type list and proposes the server's time; runImport checks the received
 * record set, copies the controls into the options and runs the import on the shared connection. A
 * failed outcome ends there, while a good one marks the window as finished and opens the report by
 * the import's id.
 */
#include "frmimportacaodocumentos.h"
#include "datebox.h"
#include "stamps.h"
#include "console.h"
#include "dataenv.h"
#include "documentimport.h"
#include "faultlog.h"
#include "importoptions.h"
#include "importreport.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "telloutcome.h"

namespace qv::dues {

frmImportacaoDocumentos::frmImportacaoDocumentos(QWidget* parent)
    : ImportWindow(QStringLiteral("frmImportacaoDocumentos"), documentimport::kTitle, QStringLiteral("Documentos"), parent)
{
    SetPrompt(this, QStringLiteral("Preencha as opções para a importação de documentos:"));
    FXTipo_ID = new QComboBox(this);
    FXTipo_ID->setObjectName(QStringLiteral("FXTipo_ID"));
    FXTipo_ID->setEditable(false);
    FXData = qv::NewDateTimeBox(this);
    FXData->setObjectName(QStringLiteral("FXData"));
    FXData->setDisplayFormat(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    FXData->setCalendarPopup(true);
    AddOptionRow(this, QStringLiteral("Tipo de Documento:"), FXTipo_ID);
    AddOptionRow(this, QStringLiteral("Data de Importação:"), FXData);
    FXTransactions->setChecked(true);
    dropReadyLine();
    addPictures();
    orderTabs();
    modControlFill::ControlFill(FXTipo_ID, DocumentTypesSql(false),
                                QStringLiteral("descrit"), QStringLiteral("tipo_doc_id"));
    // Nothing is preselected, so the user has to choose. If no type is chosen, runImport passes
    // Null instead of an id.
    FXTipo_ID->setCurrentIndex(-1);
    const QVariant now = modCode::GetServerDate();
    // Without a server time the local clock is used, cut to whole seconds.
    FXData->setDateTime(qv::IsEmptyOrNull(now) ? qv::db::WholeSeconds(QDateTime::currentDateTime()) : now.toDateTime());
}

void frmImportacaoDocumentos::runImport()
{
    if (!Rsf || !Rsf->IsOpen()) {
        qv::MsgBox(QStringLiteral("Erro: Existe um problema com os dados recebidos."), qv::Mb::Critical, QStringLiteral("Importação"));
        return;
    }
    DocumentImportOptions o;
    o.tipoDocId = FXTipo_ID->currentIndex() < 0 ? qv::Null() : FXTipo_ID->currentData(modControls::ItemDataRole);
    o.data = FXData->dateTime();
    o.transactions = FXTransactions->isChecked();
    o.user = qv::console::BackroomSession::instance().CurrentUser;
    o.armazem = ArmazemSetting();
    qv::db::Connection& c = Data::SqlServer();
    const DocumentImportResult r = RunDocumentImport(c, *Rsf, o);
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command4_Click"), QString(), this))
        return;
    setConcluido(true);
    qv::MsgBox(documentimport::kDone, qv::Mb::Information);
    QString error;
    // The import is already complete here, so a report that does not open is only reported and
    // undoes nothing.
    if (!qv::imports::OpenImportReport(c, r.importId, &error))
        qv::ReportErrorText(QStringLiteral("frmRelatoriosImportacao"), QStringLiteral("AbrirRelatorio"), error);
}

} // namespace qv::dues
