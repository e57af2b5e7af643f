/*
 * Collects the period, company, quota types and options of a payments import and passes them to
 * the import engine. The constructor builds the controls, connects their handlers and then calls
 * Form_Load, which loads the server's date and the database lists. Ticks in ListView1 decide which
 * types are imported, and ListView1_ItemCheck resets the options whenever those ticks change.
 * runImport goes through a fixed order: copy the form, check it, offer the receipt search, lock
 * the list, run, then report. The engine calls back into the window through passStarts and the
 * advances function.
 */
#include "frmimportacaoquotizacoespagamentos.h"
#include "advances.h"
#include "components.h"
#include "console.h"
#include "dataenv.h"
#include "faultlog.h"
#include "frmprocessarquotas.h"
#include "importreport.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "paymentsimport.h"
#include "prompter.h"
#include "qvvariant.h"
#include "paymentsreads.h"
#include "telloutcome.h"
#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>

namespace qv::duesimports {

namespace {

QCheckBox* option(QWidget* parent, const char* name, const QString& caption, const QString& tip, bool checked)
{
    auto* b = new QCheckBox(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setChecked(checked);
    return b;
}

QLineEdit* number(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlignment(Qt::AlignCenter);
    return e;
}

// This text is shared by FXAutoUpdate and FXDividas, and the one below by three other options, so
// a change of wording shows on each of them.
const QString kPeriodTip = QStringLiteral("Esta opção altera os valores já processados para as quotas indicadas no período acima.");
const QString kQuotasTip = QStringLiteral("Actualiza os valores da tabela de quotizações.");

} // namespace

frmImportacaoQuotizacoesPagamentos::frmImportacaoQuotizacoesPagamentos(QWidget* parent)
    : ImportWindow(QStringLiteral("frmImportacaoQuotizacoesPagamentos"), PaymentsText::Caption(), QStringLiteral("Quotizações (Pagamentos)"),
                   parent)
{
    // The data protection box belongs to the frame; this window starts it unticked, so running in
    // a transaction is the user's choice.
    FXTransactions->setChecked(false);
    FXTransactions->setText(QStringLiteral("Activar sistema de protecção de dados;"));
    if (auto* heading = findChild<QLabel*>(QStringLiteral("Label4")))
        heading->setText(QStringLiteral("Preencha as seguintes opções para iniciar o processo de importação:"));
    auto* grid = new QGridLayout;
    FXAno = number(this, "FXAno");
    FXMes = number(this, "FXMes");
    FXEmpresa_ID = new QComboBox(this);
    FXEmpresa_ID->setObjectName(QStringLiteral("FXEmpresa_ID"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->addWidget(new QLabel(QStringLiteral("Ano:"), this), 0, 0);
    grid->addWidget(FXAno, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mês:"), this), 0, 2);
    grid->addWidget(FXMes, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Empresa:"), this), 1, 0);
    grid->addWidget(FXEmpresa_ID, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Referente a:"), this), 2, 0, Qt::AlignTop);
    grid->addWidget(ListView1, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Opções:"), this), 3, 0);
    FXAutoUpdate = option(this, "FXAutoUpdate", QStringLiteral("Ajustar as quotizações do período automaticamente;"), kPeriodTip, true);
    FXDividas = option(this, "FXDividas", QStringLiteral("Não importar pagamento se existir outros pagamentos efectuados"), kPeriodTip, true);
    FXAnteriores = option(this, "FXAnteriores", QStringLiteral("Actualizar quotizações de períodos anteriores:"),
                          QStringLiteral("Esta opção acrescenta ou remove valores de quotizações de outros meses consoante o sinal da operacao."),
                          false);
    FXAnterioresIgnore = option(this, "FXAnterioresIgnore", QStringLiteral("Ignorar quotizações anteriores a:"), kQuotasTip, false);
    FXAnteriorAno = number(this, "FXAnteriorAno");
    FXAnterioresActualizarQuotas = option(this, "FXAnterioresActualizarQuotas",
                                          QStringLiteral("Incrementar o valor das quotas anteriores automaticamente"), kQuotasTip, false);
    FXRendimento = option(this, "FXRendimento", QStringLiteral("Actualizar a tabela de Rendimentos automaticamente;"), kQuotasTip, false);
    grid->addWidget(FXAutoUpdate, 4, 0, 1, 4);
    grid->addWidget(FXDividas, 5, 0, 1, 4);
    grid->addWidget(FXAnteriores, 6, 0, 1, 4);
    grid->addWidget(FXAnterioresIgnore, 7, 1, 1, 2);
    grid->addWidget(FXAnteriorAno, 7, 3);
    grid->addWidget(FXAnterioresActualizarQuotas, 8, 1, 1, 3);
    grid->addWidget(FXRendimento, 9, 0, 1, 4);
    // This combo is hidden and stays out of the grid. It mirrors the first ticked type or the pass
    // being run, while runImport takes the types from ListView1.
    FXTipo_ID = new QComboBox(this);
    FXTipo_ID->setObjectName(QStringLiteral("FXTipo_ID"));
    FXTipo_ID->setVisible(false);
    if (auto* step = findChild<QWidget*>(QStringLiteral("Passo1")))
        if (auto* box = qobject_cast<QBoxLayout*>(step->layout()))
            box->insertLayout(2, grid);
    // Both boxes depend on FXAnteriores, which starts unticked, so they start disabled to match;
    // FXAnteriores_Click enables them.
    FXAnterioresIgnore->setEnabled(false);
    FXAnterioresActualizarQuotas->setEnabled(false);
    modControls::AttachFormatting(FXAno, 6);
    modControls::AttachFormatting(FXMes, 6);
    dropReadyLine();
    addPictures();
    orderTabs();
    // Connected before Form_Load fills the list, which is why Form_Load has to block the tree's
    // signals.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { ListView1_ItemCheck(item); });
    // The clicked signal comes from the user and not from setChecked, so when ListView1_ItemCheck
    // unticks this box FXAnteriores_Click does not run.
    connect(FXAnteriores, &QCheckBox::clicked, this, &frmImportacaoQuotizacoesPagamentos::FXAnteriores_Click);
    resize(560, 640);
    Form_Load();
}

void frmImportacaoQuotizacoesPagamentos::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    const QString types = PickerSql(DuesPick::QuotaTypes);
    modControlFill::ControlFill(c, FXTipo_ID, types, QStringLiteral("descrit"), QStringLiteral("tipo_id"));
    FXTipo_ID->setCurrentIndex(-1);
    modControlFill::ControlFill(c, FXEmpresa_ID, PickerSql(DuesPick::Companies),
                                QStringLiteral("descrit"), QStringLiteral("empresa_id"));
    FXEmpresa_ID->setCurrentIndex(-1);
    const QVariant now = modCode::GetServerDate(c);
    // Without a server date the period fields keep what they hold. With 15 March 2024 they become
    // year 2024, month 3 and earlier year 2023.
    if (!qv::IsEmptyOrNull(now)) {
        const QDate d = now.toDateTime().date();
        modControls::LoadControl(FXAno, d.year(), 6);
        modControls::LoadControl(FXMes, d.month(), 6);
        modControls::LoadControl(FXAnteriorAno, d.year() - 1, 0);
    }
    // Creating items and setting their flags or check state emits itemChanged. Unblocked, each row
    // would run ListView1_ItemCheck, which would clear the options that the constructor ticks by
    // default.
    const QSignalBlocker quiet(ListView1);
    // Clearing first lets Form_Load be called again without doubling the rows.
    ListView1->clear();
    auto rs = c.OpenRecordset(types);
    for (; rs && !rs->EOF_(); rs->MoveNext()) {
        const QVariant text = rs->Value(QStringLiteral("descrit"));
        if (qv::IsEmptyOrNull(text))
            continue;
        auto* item = new QTreeWidgetItem(ListView1, {text.toString()});
        // The type id is kept as text behind a "#", so type 12 is stored as "#12". Readers must
        // drop the first character before converting, as ListView1_ItemCheck and runImport do with
        // mid(1).
        item->setData(0, Qt::UserRole, QStringLiteral("#") + rs->Value(QStringLiteral("tipo_id")).toString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

// Recounts the whole list instead of using the changed item, so the count cannot drift from the
// ticks. Each change also unticks the five options in the loop below, even when only one type is
// ticked, so options have to be set after the types. FXDividas is left alone and keeps its state.
void frmImportacaoQuotizacoesPagamentos::ListView1_ItemCheck(QTreeWidgetItem*)
{
    m_passes = 0;
    int first = -1;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        if (ListView1->topLevelItem(i)->checkState(0) != Qt::Checked)
            continue;
        ++m_passes;
        if (first < 0)
            first = i;
    }
    // The combo follows the first ticked row in list order, not the row changed last. If rows 2
    // and 4 are ticked, row 2's type is shown.
    if (first >= 0) {
        const qint32 id = ListView1->topLevelItem(first)->data(0, Qt::UserRole).toString().mid(1).toInt();
        FXTipo_ID->setCurrentIndex(FXTipo_ID->findData(id));
    }
    // These options can be used with no type or one type ticked. A second tick makes m_passes 2
    // and disables them together with the earlier year.
    const bool single = m_passes <= 1;
    for (QCheckBox* b : {FXAutoUpdate, FXAnteriores, FXAnterioresIgnore, FXAnterioresActualizarQuotas, FXRendimento}) {
        b->setChecked(false);
        b->setEnabled(single);
    }
    FXAnteriorAno->setReadOnly(!single);
    FXAnteriorAno->setEnabled(single);
    if (m_passes == 0)
        FXTipo_ID->setCurrentIndex(-1);
}

void frmImportacaoQuotizacoesPagamentos::FXAnteriores_Click()
{
    const bool on = FXAnteriores->isChecked();
    FXAnterioresActualizarQuotas->setEnabled(on);
    FXAnterioresIgnore->setEnabled(on);
    // Disabling a box does not untick it, and runImport reads isChecked regardless of the enabled
    // state, so the dependent options must be cleared here.
    if (!on) {
        FXAnterioresActualizarQuotas->setChecked(false);
        FXAnterioresIgnore->setChecked(false);
    }
}

// Opens the receipts search and turns the chosen key into a receipt and armazem pair. *failed
// starts as true, so the early returns count as failures; it is cleared once the receipt query has
// opened. The two output numbers are written only when the result is true.
bool frmImportacaoQuotizacoesPagamentos::pickReceipt(qint32* recibo, qint32* armazem, bool* failed)
{
    *failed = true;
    const auto& session = qv::console::BackroomSession::instance();
    qv::ComponentError e;
    // The unique_ptr owns the finder, so it is destroyed on whichever return is taken.
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &e));
    if (!finder) {
        qv::ReportErrorText(objectName(), QStringLiteral("Command4_Click"), e.description);
        return false;
    }
    QVariantList login{session.CurrentUser, session.CurrentPassword};
    qv::CallByName(finder.get(), QStringLiteral("Login"), login);
    QVariantList args{QStringLiteral("CONTABILIDADE_RECIBOS"), false, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
    QVariant key;
    e = qv::CallByName(finder.get(), QStringLiteral("OpenSearch"), args, &key);
    // ShutDown comes before the search error is examined, so the finder is closed after a failed
    // search as well as a good one.
    QVariantList none;
    qv::CallByName(finder.get(), QStringLiteral("ShutDown"), none);
    if (e) {
        qv::ReportErrorText(objectName(), QStringLiteral("Command4_Click"), e.description);
        return false;
    }
    bool whole = false;
    // An empty key gives 0, and so does text that is not a whole number, because toLongLong
    // returns 0 when it cannot convert.
    const qint64 master = qv::IsEmptyOrNull(key) ? 0 : key.toString().trimmed().toLongLong(&whole);
    auto rs = OpenMasterReceipt(Data::SqlServer(), master);
    if (!rs) {
        qv::ReportErrorText(objectName(), QStringLiteral("Command4_Click"), Data::SqlServer().LastErrorText());
        return false;
    }
    *failed = false;
    // An empty result is not a failure: *failed is already false, and runImport goes on with the
    // armazem it had from the check.
    if (rs->EOF_())
        return false;
    *recibo = rs->Value(0).toInt();
    *armazem = rs->Value(1).toInt();
    return true;
}

void frmImportacaoQuotizacoesPagamentos::runImport()
{
    const auto& session = qv::console::BackroomSession::instance();
    PaymentsImportOptions o;
    o.ano = modControls::Tag(FXAno);
    o.mes = modControls::Tag(FXMes);
    o.anoText = FXAno->text();
    o.mesText = FXMes->text();
    o.empresaId = FXEmpresa_ID->currentIndex() < 0 ? QVariant() : FXEmpresa_ID->currentData();
    // Types are appended from top to bottom, and that order becomes the order of the passes.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            o.tipos.append({item->data(0, Qt::UserRole).toString().mid(1).toInt(), item->text(0)});
    }
    o.autoUpdate = FXAutoUpdate->isChecked();
    o.dividas = FXDividas->isChecked();
    o.anteriores = FXAnteriores->isChecked();
    o.anterioresIgnore = FXAnterioresIgnore->isChecked();
    o.anteriorAno = FXAnteriorAno->text();
    o.anterioresActualizar = FXAnterioresActualizarQuotas->isChecked();
    o.rendimento = FXRendimento->isChecked();
    o.transactions = FXTransactions->isChecked();
    o.user = session.CurrentUser;
    o.password = session.CurrentPassword;
    bool companyPassed = false;
    // The check runs before the receipt question, so a rejected form never opens the search.
    const RunOutcome checked = CheckPaymentsImport(Rsf.get(), o, &companyPassed);
    // This is applied before the outcome is tested, so the company is locked whenever the check
    // sets the flag, whether or not the check as a whole succeeds.
    if (companyPassed)
        FXEmpresa_ID->setEnabled(false); // the company stays for the life of the window
    if (!qv::TellOutcome(checked, objectName(), QStringLiteral("Command4_Click"), QString(), this))
        return;
    // The check returns the armazem in its id. It serves as the default and is replaced only if a
    // receipt is picked below.
    o.armazem = qint32(checked.id);
    if (qv::MsgBox(PaymentsText::Recibo(), qv::Mb::YesNo | qv::Mb::Question) == qv::Mb::Yes) {
        qint32 recibo = 0, armazem = 0;
        bool failed = false;
        if (pickReceipt(&recibo, &armazem, &failed)) {
            o.recibo = recibo;
            o.armazem = armazem;
        } else if (failed) {
            return; // reported; the run is abandoned before anything is written
        }
    }
    // The list is locked before the ticked rows are gathered, so the user cannot change ticks
    // while the passes use them.
    ListView1->setEnabled(false);
    // each pass takes its type off the list and shows it in FXTipo_ID
    QList<QTreeWidgetItem*> ticked;
    // This walk uses the same test and order as the one that filled o.tipos, so one pass number
    // indexes both lists. With rows 1 and 3 ticked, pass 0 is row 1 and pass 1 is row 3 in each.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << ListView1->topLevelItem(i);
    // The lambda refers to the local o, so it is valid only while this method is running.
    o.passStarts = [this, ticked, &o](int pass) {
        // Without the blocker, unticking a row would run ListView1_ItemCheck, which would reset
        // the options on screen and move FXTipo_ID to the next ticked type.
        const QSignalBlocker quiet(ListView1);
        ticked.at(pass)->setCheckState(0, Qt::Unchecked);
        modControls::LoadControl(FXTipo_ID, o.tipos.at(pass).first, 0);
    };
    const QString user = session.CurrentUser;
    // Adapts AdjustPagamentoCriarDocumento to the callback the engine takes: no text means the
    // document was done, otherwise the message goes back. The user name is captured by value.
    const AdvanceDocuments advances = [user](qv::db::Connection& c, qint32 armazem, qint32 recibo, const qv::Currency& amount,
                                             qint32 contacto) {
        int contact = contacto;
        const qv::dues::AdvanceResult r = qv::dues::AdjustPagamentoCriarDocumento(c, armazem, recibo, amount, 1, contact, user);
        return r.done() ? QString() : r.message;
    };
    qv::db::Connection& c = Data::SqlServer();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rsf is dereferenced here, while the check took it as a pointer, so it must not be null by
    // this point.
    const RunOutcome r = RunPaymentsImport(c, *Rsf, o, advances);
    // The wait cursor is removed before any message is shown, and each setOverrideCursor needs its
    // own restore because Qt stacks them.
    QApplication::restoreOverrideCursor();
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command4_Click"), QString(), this))
        return;
    ListView1->setEnabled(true);
    setConcluido(true);
    qv::MsgBox(r.message, qv::Mb::Information);
    QString error;
    if (!qv::imports::OpenImportReport(c, r.importId, &error))
        qv::ReportErrorText(QStringLiteral("frmRelatoriosImportacao"), QStringLiteral("AbrirRelatorio"), error);
}

} // namespace qv::duesimports
