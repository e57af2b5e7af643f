/*
 * Runs a contact import from the options window. The base window calls runImport when the import
 * button is pressed; the ticked options and the record set Rsf go to RunContactImport, and the
 * outcome is told to the user. Only a successful run marks the window as concluded and goes on to
 * the printed report.
 */
#include "frmimportacaocontactos.h"
#include "console.h"
#include "contactimport.h"
#include "dataenv.h"
#include "faultlog.h"
#include "importreport.h"
#include "prompter.h"
#include "telloutcome.h"
#include <QApplication>

namespace qv::imports {

frmImportacaoContactos::frmImportacaoContactos(QWidget* parent)
    : ImportWindow(QStringLiteral("frmImportacaoContactos"), QStringLiteral("Importação de Contactos"), QStringLiteral("Contactos"), parent)
{
    Ficheiro = QStringLiteral("tbOutros_Contactos");
    FXForceUpdate = addOption(QStringLiteral("FXForceUpdate"), QStringLiteral("Forçar actualização de Contactos existentes"),
                              QStringLiteral("Se o cliente já existir no sistema, e esta opção estiver selecionada, os dados existentes no "
                                             "ficheiro de importação serão importados mesmo que o cliente já tenha informações registadas."),
                              false, QStringLiteral("Label3"));
}

void frmImportacaoContactos::runImport()
{
    ContactImportOptions o;
    o.ficheiro = Ficheiro;
    o.forceUpdate = FXForceUpdate->isChecked();
    o.transactions = FXTransactions->isChecked();
    o.user = qv::console::BackroomSession::instance().CurrentUser;
    // Rsf has to be set and open before the button is pressed; otherwise nothing runs and the
    // window stays open.
    if (!Rsf || !Rsf->IsOpen()) {
        qv::MsgBox(QStringLiteral("Erro: Existe um problema com os dados recebidos."), qv::Mb::Critical, QStringLiteral("Importação"));
        return;
    }
    qv::db::Connection& c = Data::SqlServer();
    const ContactImportResult r = RunContactImport(c, *Rsf, o);
    // Restored before the outcome is told, so that no message box stands under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command4_Click"), QString(), this))
        return;
    // Read by the base window when runImport returns: it then closes without asking. After a
    // failure it is not set, and the user can try again.
    setConcluido(true);
    qv::MsgBox(QStringLiteral("O processo de importação de Contactos foi concluído com sucesso."), qv::Mb::Information);
    QString error;
    // A report that fails is only reported; the import itself stays concluded.
    if (!OpenImportReport(c, r.importId, &error))
        qv::ReportErrorText(QStringLiteral("frmRelatoriosImportacao"), QStringLiteral("AbrirRelatorio"), error);
}

} // namespace qv::imports
