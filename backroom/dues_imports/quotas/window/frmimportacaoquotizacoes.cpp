/*
 * Adds a quota type choice to the import frame and hands each run to RunQuotaImport. The
 * constructor builds the combo, places it in the Passo1 step and ends with Form_Load, which fills
 * it and leaves nothing selected. runImport copies the form and the session's login into an
 * options struct, reports the outcome, and goes on to the import report only when TellOutcome lets
 * it.
 */
#include "frmimportacaoquotizacoes.h"
#include "console.h"
#include "dataenv.h"
#include "faultlog.h"
#include "frmprocessarquotas.h"
#include "importreport.h"
#include "modcontrolfill.h"
#include "prompter.h"
#include "quotaimport.h"
#include "paymentsreads.h"
#include "telloutcome.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace qv::duesimports {

frmImportacaoQuotizacoes::frmImportacaoQuotizacoes(QWidget* parent)
    : ImportWindow(QStringLiteral("frmImportacaoQuotizacoes"), QuotaImportText::Caption(), QStringLiteral("Quotizações"), parent)
{
    // This lookup runs before the caption below takes the same object name, so it cannot return
    // that caption.
    if (auto* heading = findChild<QLabel*>(QStringLiteral("Label4")))
        heading->setText(QStringLiteral("Preencha as opções de importação indicadas:"));
    FXTipo_ID = new QComboBox(this);
    FXTipo_ID->setObjectName(QStringLiteral("FXTipo_ID"));
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Tipo de Quotização:"), this);
    caption->setObjectName(QStringLiteral("Label4"));
    row->addWidget(caption);
    row->addWidget(FXTipo_ID, 1);
    dropReadyLine();
    if (auto* step = findChild<QWidget*>(QStringLiteral("Passo1")))
        if (auto* box = qobject_cast<QBoxLayout*>(step->layout()))
            box->insertLayout(1, row);
    addPictures();
    orderTabs();
    Form_Load();
}

void frmImportacaoQuotizacoes::Form_Load()
{
    modControlFill::ControlFill(Data::SqlServer(), FXTipo_ID,
                                PickerSql(DuesPick::AutomaticQuotaTypes),
                                QStringLiteral("descrit"), QStringLiteral("tipo_id"));
    // Index -1 means that nothing is chosen; runImport then passes a null QVariant as the type
    // instead of the combo's data.
    FXTipo_ID->setCurrentIndex(-1);
}

void frmImportacaoQuotizacoes::runImport()
{
    const auto& session = qv::console::BackroomSession::instance();
    QuotaImportOptions o;
    o.tipoId = FXTipo_ID->currentIndex() < 0 ? QVariant() : FXTipo_ID->currentData();
    o.transactions = FXTransactions->isChecked();
    o.user = session.CurrentUser;
    o.password = session.CurrentPassword;
    qv::db::Connection& c = Data::SqlServer();
    const RunOutcome r = RunQuotaImport(c, Rsf.get(), o);
    QApplication::restoreOverrideCursor();
    // A false result ends the method here, so the window is not marked as concluded and no report
    // is opened.
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command4_Click"), QString(), this))
        return;
    setConcluido(true);
    qv::MsgBox(r.message, qv::Mb::Information);
    QString error;
    if (!qv::imports::OpenImportReport(c, r.importId, &error))
        qv::ReportErrorText(QStringLiteral("frmRelatoriosImportacao"), QStringLiteral("AbrirRelatorio"), error);
}

} // namespace qv::duesimports
