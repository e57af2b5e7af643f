/*
 * Collects document types, a period and an optional existing receipt, then runs the payments
 * import with them. runImport works in a fixed order: the options are checked against the record
 * set first, then the user is asked about a receipt, then the warehouse is settled, and only then
 * does RunDocumentPayments start. Each step that fails or is refused returns before the next. The
 * report is opened last, from the id the run gave back.
 */
#include "frmimportacaodocumentospagamentos.h"
#include "datebox.h"
#include "stamps.h"
#include "components.h"
#include "console.h"
#include "dataenv.h"
#include "documentpayments.h"
#include "faultlog.h"
#include "importoptions.h"
#include "importreport.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "documentimport.h"
#include "telloutcome.h"
#include <QHeaderView>
#include <memory>

namespace qv::dues {

using namespace documentpayments;

frmImportacaoDocumentosPagamentos::frmImportacaoDocumentosPagamentos(QWidget* parent)
    : ImportWindow(QStringLiteral("frmImportacaoDocumentosPagamentos"), kTitle, QStringLiteral("Documentos (Pagamentos)"), parent)
{
    SetPrompt(this, QStringLiteral("Preencha as opções para a importação de documentos:"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("Tipo de Documento")});
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setMinimumHeight(90);
    FXData = qv::NewDateTimeBox(this);
    FXData->setObjectName(QStringLiteral("FXData"));
    FXData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    FXData->setCalendarPopup(true);
    FXDataFim = qv::NewDateTimeBox(this);
    FXDataFim->setObjectName(QStringLiteral("FXDataFim"));
    FXDataFim->setDisplayFormat(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    FXDataFim->setCalendarPopup(true);
    AddOptionRow(this, QStringLiteral("Tipo:"), ListView1);
    AddOptionRow(this, QStringLiteral("Data Inicio:"), FXData);
    AddOptionRow(this, QStringLiteral("Data Fim:"), FXDataFim);
    FXBloqueados = addOption(QStringLiteral("FXBloqueados"),
                             QStringLiteral("Incluir apenas documentos marcados como \"bloqueados\""), QString(), true);
    FXTransactions->setChecked(false);
    dropReadyLine();
    addPictures();
    orderTabs();

    const QVariant now = modCode::GetServerDate();
    const QDateTime server = qv::IsEmptyOrNull(now) ? qv::db::WholeSeconds(QDateTime::currentDateTime()) : now.toDateTime();
    // The period proposed runs from 1 January at 00:00 of the server's year up to the server's
    // present moment. The start box shows only the date, but its time is part of the value that
    // runImport reads.
    FXData->setDateTime(QDateTime(QDate(server.date().year(), 1, 1), QTime(0, 0)));
    FXDataFim->setDateTime(server);
    auto rs = Data::SqlServer().OpenRecordset(
        DocumentTypesSql(true));
    for (; rs && !rs->EOF_(); rs->MoveNext()) {
        // A type without a description would show as a blank row, so it is left out and can't be
        // ticked.
        if (qv::IsEmptyOrNull(rs->Value(QStringLiteral("descrit"))))
            continue;
        auto* item = new QTreeWidgetItem(ListView1, {rs->Value(QStringLiteral("descrit")).toString()});
        // The id is kept as text behind a "#", as in "#12". runImport drops that first character
        // before converting, so the two places must change together.
        item->setData(0, Qt::UserRole, QStringLiteral("#") + rs->Value(QStringLiteral("tipo_doc_id")).toString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

std::optional<qint64> frmImportacaoDocumentosPagamentos::pickReceipt()
{
    const qv::console::BackroomSession& s = qv::console::BackroomSession::instance();
    qv::ComponentError e;
    // The unique_ptr owns the search object, so every return below releases it.
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &e));
    if (!finder) {
        qv::ReportErrorText(objectName(), QStringLiteral("Command4_Click"), e.description);
        return std::nullopt;
    }
    QVariantList login{s.CurrentUser, s.CurrentPassword};
    qv::CallByName(finder.get(), QStringLiteral("Login"), login);
    QVariantList args{QStringLiteral("CONTABILIDADE_RECIBOS"), false, QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
    QVariant key;
    e = qv::CallByName(finder.get(), QStringLiteral("OpenSearch"), args, &key);
    QVariantList none;
    // The search is shut down before its error is looked at, so that a failed search is closed as
    // well.
    qv::CallByName(finder.get(), QStringLiteral("ShutDown"), none);
    if (e) {
        qv::ReportErrorText(objectName(), QStringLiteral("Command4_Click"), e.description);
        return std::nullopt;
    }
    bool ok = false;
    // An empty key leaves ok false and gives 0, and so does text that is not a number; " 57 "
    // gives 57. The caller can thus tell no pick, 0, from a failed search, nullopt.
    const qint64 id = qv::IsEmptyOrNull(key) ? 0 : key.toString().trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

void frmImportacaoDocumentosPagamentos::runImport()
{
    if (!Rsf || !Rsf->IsOpen()) {
        qv::MsgBox(QStringLiteral("Erro: Existe um problema com os dados recebidos."), qv::Mb::Critical, QStringLiteral("Importação"));
        return;
    }
    DocumentPaymentsOptions o;
    // The tick boxes alone decide which types are taken. The label below comes from the current
    // row instead, ticked or not, and keeps its default when there is none.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            o.tipos << item->data(0, Qt::UserRole).toString().mid(1).toInt();
    }
    if (const QTreeWidgetItem* selected = ListView1->currentItem())
        o.receiptLabel = selected->text(0);
    o.dataInicio = FXData->dateTime();
    o.dataFim = FXDataFim->dateTime();
    o.bloqueados = FXBloqueados->isChecked();
    o.transactions = FXTransactions->isChecked();
    o.user = qv::console::BackroomSession::instance().CurrentUser;
    // This check comes before the receipt question, so the user is not sent to search for a
    // receipt when the options are refused.
    DocumentPaymentsResult r = CheckDocumentPayments(*Rsf, o);
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command4_Click"), windowTitle(), this))
        return;
    qv::db::Connection& c = Data::SqlServer();
    if (qv::MsgBox(kAskReceipt, qv::Mb::YesNo | qv::Mb::Question) == qv::Mb::Yes) {
        const std::optional<qint64> key = pickReceipt();
        if (!key)
            return; // reported; the run is abandoned before anything is written
        QString error;
        // A key of 0 is looked up too. Only an error text stops the run; without one, picked may
        // stay empty and the run goes on without a chosen receipt.
        o.picked = FindReceipt(c, *key, &error);
        if (!error.isEmpty()) {
            qv::ReportErrorText(objectName(), QStringLiteral("Command4_Click"), error);
            return;
        }
    }
    // A picked receipt that has a warehouse of its own makes the setting unnecessary. The setting
    // is read only when no receipt was picked or its warehouse is 0.
    if (!o.picked || o.picked->armazem == 0)
        o.armazem = ArmazemSetting();
    r = RunDocumentPayments(c, *Rsf, o);
    // The outcome says through titled whether its message carries the window's title; otherwise an
    // empty title is passed.
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command4_Click"), r.titled ? windowTitle() : QString(), this))
        return;
    setConcluido(true);
    qv::MsgBox(kDone, qv::Mb::Information);
    QString error;
    if (!qv::imports::OpenImportReport(c, r.importId, &error))
        qv::ReportErrorText(QStringLiteral("frmRelatoriosImportacao"), QStringLiteral("AbrirRelatorio"), error);
}

} // namespace qv::dues
