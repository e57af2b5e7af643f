/*
 * Creates, shows, changes, deletes and prints one transfer between two accounts. The first show
 * fills both account lists, then loads the record named by m_trfId or proposes the server's date,
 * and finally locks the sides that the account limits close. Because that happens once, m_trfId
 * and m_origemId must be set before the window is shown. Saving gathers the controls into one
 * input, checks it and writes it; deleting hands over the locks computed at load. Closing, by
 * whichever button, calls the caller's RemoteKey when the transfer has an id.
 */
#include "frmtransferencia.h"
#include "datebox.h"
#include "components.h"
#include "documents.h"
#include "ledgerlibrary.h"
#include "statement.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "moderrors.h"
#include "prompter.h"
#include "qvvariant.h"
#include "stringrtf.h"
#include "telloutcome.h"
#include "vbruntime.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qv::ledger {

namespace {

const QString kCaption = QStringLiteral("Transferência entre Contas");
// Stands for "no date" in the four pickers. The event filter compares against this exact value,
// time included, so the pickers must start from it.
const QDateTime kEmpty(QDate(1900, 1, 1), QTime(0, 0));

void report(const QString& procedure, int number, const QString& description)
{
    modErrors::ReportDescription(QString(), QString(), QStringLiteral("frmTransferencia"), procedure,
                                 {number ? number : 5, description});
}

// Gives Null when no account is chosen, otherwise the conta_id kept as item data, so callers never
// mistake a list position for an id.
QVariant chosenId(const QComboBox* box)
{
    return box->currentIndex() < 0 ? qv::Null() : box->currentData(modControls::ItemDataRole);
}

QString chosenText(const QComboBox* box)
{
    return box->currentIndex() < 0 ? QString() : box->currentText();
}

void lockBox(QWidget* w)
{
    w->setEnabled(false);
    w->setStyleSheet(QStringLiteral("background-color: palette(button);"));
}

} // namespace

// Only builds the controls. Reading the database waits for the first show, which leaves the caller
// time to say which transfer or origin account is meant.
FrmTransferencia::FrmTransferencia(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTransferencia"));
    setWindowTitle(kCaption);
    // Closing destroys the window, so it has to be created with new, and a plain pointer to it
    // must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
}

FrmTransferencia::~FrmTransferencia() = default;

// Places everything from top to bottom with one running y, so the order of the calls is the order
// on screen. A heading advances it by 24 and a row by 30: the first heading sits at 44, its first
// row at 68 and the next at 98.
void FrmTransferencia::buildControls()
{
    setFixedSize(470, 430);
    auto* title = new QLabel(QStringLiteral("Transferência entre contas monetárias"), this);
    title->setObjectName(QStringLiteral("LabelTitulo"));
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:12pt;"));
    title->setGeometry(16, 10, 440, 24);
    int y = 44;
    auto heading = [this, &y](const QString& text) {
        auto* h = new QLabel(text + QStringLiteral(" ") + QString(60, QLatin1Char('.')), this);
        h->setStyleSheet(QStringLiteral("font-weight:bold;"));
        h->setGeometry(16, y, 440, 20);
        y += 24;
    };
    auto row = [this, &y](const QString& text, QWidget* field, int width) {
        auto* l = new QLabel(text, this);
        l->setGeometry(32, y + 3, 100, 20);
        field->setGeometry(140, y, width, 24);
        y += 30;
    };
    // The object name given here is what control() searches for, and the minimum date has to stay
    // below kEmpty or the empty date could not be held.
    auto picker = [this](const char* name) {
        auto* p = qv::NewDateTimeBox(this);
        p->setObjectName(QLatin1String(name));
        p->setDisplayFormat(QStringLiteral("dd-MM-yyyy H:mm"));
        p->setMinimumDate(QDate(1753, 1, 1));
        p->setDateTime(kEmpty);
        return p;
    };
    auto list = [this](const char* name) {
        auto* b = new QComboBox(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    heading(QStringLiteral("Conta de Origem:"));
    FXData = picker("FXData");
    row(QStringLiteral("Data:"), FXData, 150);
    FXData_Debito = picker("FXData_Debito");
    row(QStringLiteral("Data Débito:"), FXData_Debito, 150);
    FXOrigem_ID = list("FXOrigem_ID");
    row(QStringLiteral("Origem:"), FXOrigem_ID, 300);
    heading(QStringLiteral("Conta de Destino:"));
    FXData_Destino = picker("FXData_Destino");
    row(QStringLiteral("Data:"), FXData_Destino, 150);
    FXData_Debito_Destino = picker("FXData_Debito_Destino");
    row(QStringLiteral("Data Débito:"), FXData_Debito_Destino, 150);
    FXDestino_ID = list("FXDestino_ID");
    row(QStringLiteral("Destino:"), FXDestino_ID, 300);
    heading(QStringLiteral("Valores:"));
    FXValor = new QLineEdit(this);
    FXValor->setObjectName(QStringLiteral("FXValor"));
    FXValor->setAlignment(Qt::AlignRight);
    row(QStringLiteral("Valor:"), FXValor, 150);
    FXObs = new QPlainTextEdit(this);
    FXObs->setObjectName(QStringLiteral("FXObs"));
    auto* obsLabel = new QLabel(QStringLiteral("Observações:"), this);
    obsLabel->setGeometry(32, y + 3, 100, 20);
    FXObs->setGeometry(140, y, 310, 50);
    y += 60;
    // y is captured by value, so this must stay below the last row. By then it is 386, and the
    // 28-pixel buttons end at 414 inside the fixed height of 430.
    auto button = [this, y](const char* name, const QString& text, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 100, 28);
        return b;
    };
    Command4 = button("Command4", QStringLiteral("&Imprimir"), 16);
    Command3 = button("Command3", QStringLiteral("&Apagar"), 130);
    Command1 = button("Command1", QStringLiteral("&OK"), 244);
    Command2 = button("Command2", QStringLiteral("&Cancelar"), 358);
    connect(Command1, &QPushButton::clicked, this, &FrmTransferencia::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FrmTransferencia::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &FrmTransferencia::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &FrmTransferencia::Command4_Click);
    // The format number 4 must match the one passed to FormatFieldByTag in Form_Load.
    modControls::AttachFormatting(FXValor, 4);
    FXData->installEventFilter(this);
    // Mouse events over the text go to the picker's inner line edit, not to the picker, so both
    // need the filter for the double click to be noticed.
    for (QLineEdit* e : FXData_Debito->findChildren<QLineEdit*>())
        e->installEventFilter(this);
    FXData_Debito->installEventFilter(this);
}

// A window can be shown more than once, for example after being hidden. The flag keeps a later
// show from loading again over what the user typed, and it is set first so that a show during
// loading does not start a second load.
void FrmTransferencia::showEvent(QShowEvent* e)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QWidget::showEvent(e);
}

// Fills the lists before loading values, since an account can only be selected once it is in its
// list. The locks come after the values because they are computed from the accounts and dates on
// screen.
void FrmTransferencia::Form_Load()
{
    LedgerLibrary& lib = LedgerLibrary::instance();
    qv::db::Connection& c = lib.connection();
    const bool seesProtected = lib.HasPolicy(QStringLiteral("#2302"));
    const QString sql = AccountsSql(seesProtected, false);
    for (QComboBox* box : {FXOrigem_ID, FXDestino_ID}) {
        modControlFill::ControlFill(c, box, sql, QStringLiteral("descrit2"), QStringLiteral("conta_id"));
        // A combo box selects its first item when it is filled. Clearing that keeps an account
        // nobody chose from being taken as origin or destination.
        box->setCurrentIndex(-1);
    }
    if (m_trfId != 0) {
        bool ok = true;
        const std::optional<TransferRecord> t = LoadTransfer(c, m_trfId, &ok);
        if (!ok)
            report(QStringLiteral("Form_Load"), qv::db::ErrCommand, c.LastErrorText());
        if (t) {
            modControls::LoadControl(FXData, t->data, 0);
            modControls::LoadControl(FXData_Debito, t->dataDebito, 0);
            modControls::LoadControl(FXData_Destino, t->dataDestino, 0);
            modControls::LoadControl(FXData_Debito_Destino, t->dataDebitoDestino, 0);
            modControls::LoadControl(FXOrigem_ID, t->origemId, 0);
            modControls::LoadControl(FXDestino_ID, t->destinoId, 0);
            modControls::LoadControl(FXValor, t->valor, 0);
            FXObs->setPlainText(t->obs);
            // A transfer that names a protected account is shown, not changed, to whom may not see it.
            m_readOnly = !seesProtected && (IsProtectedAccount(c, t->origemId) || IsProtectedAccount(c, t->destinoId));
        }
    } else {
        modControls::LoadControl(FXValor, 0, 0);
        // A new transfer gets the server's time in the two main dates, while the debit dates stay
        // at kEmpty. If the server gives no date, the main dates stay empty too.
        const QVariant now = modCode::GetServerDate(c);
        const QDateTime server = qv::IsEmptyOrNull(now) ? kEmpty : now.toDateTime();
        FXData->setDateTime(server);
        FXData_Destino->setDateTime(server);
        if (m_origemId != 0) {
            modControls::LoadControl(FXOrigem_ID, m_origemId, 0);
            Command3->hide();
        }
    }
    modControls::FormatFieldByTag(FXValor, 4);
    SetLocks();
    // Runs after SetLocks and only takes rights away, so the two restrictions add up. Printing and
    // cancelling remain available.
    if (m_readOnly) {
        for (QWidget* w : {static_cast<QWidget*>(FXData), static_cast<QWidget*>(FXData_Debito),
                           static_cast<QWidget*>(FXOrigem_ID), static_cast<QWidget*>(FXData_Destino),
                           static_cast<QWidget*>(FXData_Debito_Destino), static_cast<QWidget*>(FXDestino_ID)})
            w->setEnabled(false);
        FXValor->setReadOnly(true);
        FXObs->setReadOnly(true);
        Command1->setEnabled(false);
        Command3->setEnabled(false);
    }
}

// Reads the limits of both chosen accounts, lets ComputeLocks judge them against the dates shown,
// and keeps the result in m_locks for the delete. It only locks controls and never unlocks them,
// so a later call could not give a side back.
void FrmTransferencia::SetLocks()
{
    qv::db::Connection& c = LedgerLibrary::instance().connection();
    bool ok1 = true, ok2 = true;
    const AccountLimits origin = ReadAccountLimits(c, chosenId(FXOrigem_ID), &ok1);
    const AccountLimits destination = ReadAccountLimits(c, chosenId(FXDestino_ID), &ok2);
    if (!ok1 || !ok2) {
        report(QStringLiteral("SetLocks"), qv::db::ErrCommand, c.LastErrorText());
        return;
    }
    // Only the four dates are filled in; the accounts enter the calculation through their limits.
    TransferRecord shown;
    shown.data = FXData->dateTime();
    shown.dataDebito = FXData_Debito->dateTime();
    shown.dataDestino = FXData_Destino->dateTime();
    shown.dataDebitoDestino = FXData_Debito_Destino->dateTime();
    m_locks = ComputeLocks(origin, destination, shown);
    // The amount belongs to both accounts, so a lock on either side freezes it. Running this twice
    // when both are locked changes nothing more.
    auto lockAmount = [this] {
        FXValor->setReadOnly(true);
        FXValor->setStyleSheet(QStringLiteral("background-color: palette(button);"));
    };
    if (m_locks.origin) {
        FXData->setEnabled(false);
        FXData_Debito->setEnabled(false);
        lockBox(FXOrigem_ID);
        lockAmount();
    }
    if (m_locks.destination) {
        FXData_Destino->setEnabled(false);
        FXData_Debito_Destino->setEnabled(false);
        lockBox(FXDestino_ID);
        lockAmount();
    }
}

// Takes one snapshot of the controls, so the check and the save work on the same values. The
// enabled flags travel with the dates to tell a locked date from one the user could edit.
TransferInput FrmTransferencia::input() const
{
    TransferInput in;
    in.origemId = chosenId(FXOrigem_ID);
    in.destinoId = chosenId(FXDestino_ID);
    in.origemText = chosenText(FXOrigem_ID);
    in.destinoText = chosenText(FXDestino_ID);
    // The amount comes from the field's tag, not from its displayed text, which is formatted for
    // reading.
    in.amountRaw = modControls::Tag(FXValor);
    in.data = FXData->dateTime();
    in.dataDebito = FXData_Debito->dateTime();
    in.dataDestino = FXData_Destino->dateTime();
    in.dataDebitoDestino = FXData_Debito_Destino->dateTime();
    in.dataEnabled = FXData->isEnabled();
    in.dataDebitoEnabled = FXData_Debito->isEnabled();
    in.dataDestinoEnabled = FXData_Destino->isEnabled();
    in.dataDebitoDestinoEnabled = FXData_Debito_Destino->isEnabled();
    in.obs = FXObs->toPlainText();
    return in;
}

QWidget* FrmTransferencia::control(const QString& name) const
{
    return findChild<QWidget*>(name);
}

// Checks, saves and closes in that order; a refusal at either step leaves the window open with the
// user's values intact.
void FrmTransferencia::Command1_Click()
{
    if (m_readOnly)
        return;
    qv::db::Connection& c = LedgerLibrary::instance().connection();
    const TransferInput in = input();
    // The limits are read from the database again here instead of being reused from the time of
    // loading.
    const TransferCheck check = CheckTransfer(in, [&c](const QVariant& id) { return ReadAccountLimits(c, id); });
    if (!qv::TellOutcome(check, objectName(), QStringLiteral("Command1_Click"), kCaption, this))
        return;
    // The amount is dereferenced directly, so it must be one that TransferAmount can read. Keep
    // this after the check, which sees the same input.
    const TransferWrite w = SaveTransfer(c, m_trfId, in, *TransferAmount(in.amountRaw));
    // A failure with an error text is reported as a database error and then explained; one without
    // it only shows the message.
    if (!w.done()) {
        if (!w.error.isEmpty())
            report(QStringLiteral("Command1_Click"), qv::db::ErrCommand, w.error);
        qv::MsgBox(w.message, qv::Mb::Information, kCaption);
        return;
    }
    // A new transfer has id 0 until now. Storing the new id before close() lets closeEvent pass it
    // to the caller, which would otherwise hear nothing.
    m_trfId = qint32(w.id);
    close();
}

// Nothing is written, but closeEvent still calls the caller when an existing transfer was open.
void FrmTransferencia::Command2_Click()
{
    close();
}

// A transfer that was never saved has id 0 and nothing to delete. After a successful delete
// m_trfId keeps its value, so closing still makes the caller's RemoteKey run.
void FrmTransferencia::Command3_Click()
{
    if (m_trfId == 0 || m_readOnly)
        return;
    if (qv::MsgBox(QStringLiteral("Deseja mesmo apagar esta transferência?"), qv::Mb::YesNo | qv::Mb::Question, kCaption)
        != qv::Mb::Yes)
        return;
    const TransferWrite w = DeleteTransfer(LedgerLibrary::instance().connection(), m_trfId, m_locks);
    if (!w.done()) {
        if (!w.error.isEmpty())
            report(QStringLiteral("Command3_Click"), qv::db::ErrCommand, w.error);
        qv::MsgBox(w.message, qv::Mb::Information, kCaption);
        return;
    }
    close();
}

// An empty file name from DoReport means there is no document to open.
void FrmTransferencia::Command4_Click()
{
    QString out;
    const QString file = DoReport(out, QStringLiteral("Transferencia.doc"));
    if (!file.isEmpty())
        qv::OpenDocument(file, QStringLiteral("Impressões"));
}

// Builds the document from the controls, not from the stored record, so edits not yet saved are
// printed as well. The file name comes back as the result, and OutFile is handed on to
// BuildTransfer.
QString FrmTransferencia::DoReport(QString& OutFile, const QString& InFile)
{
    // Qt stacks override cursors, so each one set needs its own restore. An early return added
    // between here and the restore below would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LedgerLibrary& lib = LedgerLibrary::instance();
    TransferDocument d;
    d.userName = lib.UserContactName();
    const QVariant now = modCode::GetServerDate(lib.connection());
    d.today = qv::IsEmptyOrNull(now) ? kEmpty : now.toDateTime();
    d.data = FXData->dateTime();
    d.dataDebito = FXData_Debito->dateTime();
    d.dataDestino = FXData_Destino->dateTime();
    d.dataDebitoDestino = FXData_Debito_Destino->dateTime();
    d.origem = chosenText(FXOrigem_ID);
    d.destino = chosenText(FXDestino_ID);
    d.amountRaw = modControls::Tag(FXValor);
    d.obs = FXObs->toPlainText();
    const QString result = BuildTransfer(OutFile, InFile, d);
    QApplication::restoreOverrideCursor();
    return result;
}

QString FrmTransferencia::StringRTF(const QString& text)
{
    return qv::rtf::StringRTF(text);
}

// Tells the caller which transfer to show again, for a saved transfer only. The id goes as text
// with a leading 0 and flag 2050, so transfer 57 is sent as "057". A failed call is reported but
// does not stop the window from closing.
void FrmTransferencia::closeEvent(QCloseEvent* e)
{
    if (m_trfId != 0 && m_caller) {
        QVariantList args{QStringLiteral("0") + QString::number(m_trfId), 2050};
        if (const qv::ComponentError err = qv::CallByName(m_caller, QStringLiteral("RemoteKey"), args))
            report(QStringLiteral("Form_Unload"), err.number, err.description);
    }
    QWidget::closeEvent(e);
}

// Serves two shortcuts: a double click on the origin debit date copies the origin date into it,
// and leaving the origin date fills a destination date that is still empty.
bool FrmTransferencia::eventFilter(QObject* watched, QEvent* event)
{
    // The parent test catches the line edit inside the picker, which receives the clicks made on
    // the text.
    const bool inDebit = watched == FXData_Debito || watched->parent() == FXData_Debito;
    if (inDebit && event->type() == QEvent::MouseButtonDblClick && FXData_Debito->isEnabled()) {
        FXData_Debito->setDateTime(FXData->dateTime()); // FXData_Debito_DblClick
        // Ends the event here, so the line edit does not also select the word under the mouse.
        return true;
    }
    // Comparing with kEmpty keeps a destination date that is already set from being overwritten.
    // The event is then passed on, because the picker needs its own focus handling.
    if (watched == FXData && event->type() == QEvent::FocusOut && FXData_Destino->dateTime() == kEmpty)
        FXData_Destino->setDateTime(FXData->dateTime()); // FXData_LostFocus
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::ledger
