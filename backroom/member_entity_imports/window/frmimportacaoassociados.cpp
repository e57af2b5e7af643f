/*
 * Drives the two back-office import windows, one for members and one for entities. Each
 * constructor adds its own force-update option to the ImportWindow frame. A run first checks the
 * received recordset, hands it to the engine with the ticked options and the session's user, and
 * tells the outcome. Only a run that ended well marks the window as concluded and goes on to the
 * report, which is found by the import id the engine returned.
 */
#include "frmimportacaoassociados.h"
#include "backroomforms.h"
#include "console.h"
#include "dataenv.h"
#include "entityimport.h"
#include "faultlog.h"
#include "importreport.h"
#include "memberimport.h"
#include "prompter.h"
#include "telloutcome.h"
#include <QApplication>

namespace qv::imports::members {

namespace {

const QString kForceExplanation = QStringLiteral("Se o cliente já existir no sistema, e esta opção estiver selecionada, os dados existentes no "
                                                 "ficheiro de importação serão importados mesmo que o cliente já tenha informações registadas.");

/** Shows what ended a run; true when it ended well. */
bool shown(const QString& form, const ContactImportResult& r)
{
    // Each call takes one level off Qt's override cursor stack, so a run calls this once, and
    // before any message the outcome brings up.
    QApplication::restoreOverrideCursor();
    return qv::TellOutcome(r, form, QStringLiteral("Command4_Click"), QString());
}

void openReport(qint64 importId)
{
    // The import has already ended well at this point, so a report that cannot be opened is told
    // as an error of its own and leaves the concluded state alone.
    QString error;
    if (!OpenImportReport(Data::SqlServer(), importId, &error))
        qv::ReportErrorText(QStringLiteral("frmRelatoriosImportacao"), QStringLiteral("AbrirRelatorio"), error);
}

bool noRecords(const qv::db::RecordsetPtr& rs)
{
    // Guards the dereference of Rsf in both runs. An open recordset without rows passes and goes
    // on to the engine.
    if (rs && rs->IsOpen())
        return false;
    qv::MsgBox(QStringLiteral("Erro: Existe um problema com os dados recebidos."), qv::Mb::Critical, QStringLiteral("Importação"));
    return true;
}

} // namespace

frmImportacaoAssociados::frmImportacaoAssociados(QWidget* parent)
    : ImportWindow(QStringLiteral("frmImportacaoAssociados"), kMemberCaption, QStringLiteral("Associados"), parent)
{
    FXForceUpdate = addOption(QStringLiteral("FXForceUpdate"), QStringLiteral("Forçar actualização de Associados existentes"), kForceExplanation, true,
                              QStringLiteral("Label3"));
    addPictures();
}

void frmImportacaoAssociados::runImport()
{
    if (noRecords(Rsf))
        return;
    MemberImportOptions o;
    o.forceUpdate = FXForceUpdate->isChecked();
    o.transactions = FXTransactions->isChecked();
    o.user = qv::console::BackroomSession::instance().CurrentUser;
    const ContactImportResult r = RunMemberImport(Data::SqlServer(), *Rsf, o);
    if (!shown(objectName(), r))
        return;
    // Not reached after a failed or refused run, so the window is not marked as concluded by one.
    setConcluido(true);
    // the text names contacts in this import too
    qv::MsgBox(QStringLiteral("O processo de importação de Contactos foi concluído com sucesso."), qv::Mb::Information);
    // The report is offered here as a question, whereas the entities window opens it straight
    // away.
    if (qv::MsgBox(QStringLiteral("Deseja ver um relatorio relativo a esta importação de dados?"), qv::Mb::YesNo | qv::Mb::Question)
        == qv::Mb::Yes)
        openReport(r.importId);
}

frmImportacaoEntidades::frmImportacaoEntidades(QWidget* parent)
    : ImportWindow(QStringLiteral("frmImportacaoEntidades"), kEntityCaption, QStringLiteral("Entidades"), parent)
{
    FXForceUpdate = addOption(QStringLiteral("FXForceUpdate"), QStringLiteral("Forçar actualização de Entidades existentes"), kForceExplanation, false,
                              QStringLiteral("Label3"));
    addPictures();
}

void frmImportacaoEntidades::runImport()
{
    if (noRecords(Rsf))
        return;
    const ContactImportResult r = RunEntityImport(Data::SqlServer(), *Rsf, FXForceUpdate->isChecked(), FXTransactions->isChecked(),
                                                  qv::console::BackroomSession::instance().CurrentUser);
    if (!shown(objectName(), r))
        return;
    setConcluido(true);
    qv::MsgBox(QStringLiteral("O processo de importação de Entidades foi concluído com sucesso."), qv::Mb::Information);
    openReport(r.importId);
}

void RegisterMemberImportForms()
{
    // The key is the same text the constructor hands to ImportWindow. The lambda builds a new
    // window at each call, nothing is created at registration.
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoAssociados"), [] { return new frmImportacaoAssociados; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoEntidades"), [] { return new frmImportacaoEntidades; });
}

} // namespace qv::imports::members
