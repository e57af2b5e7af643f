/*
 * Offers one action on a document and then closes. A toolbar click goes through
 * Toolbar2_ButtonClick to Imprimir_Doc, which has DoReport build the file and then branches on the
 * button's index to print, open or mail it. The owner form supplies the account, period and rows,
 * and the parent form is called back from closeEvent, so both need to be set before the window is
 * used. Both are held in QPointer, so a form destroyed in the meantime reads as null.
 */
#include "frmimpressoes.h"
#include "components.h"
#include "documents.h"
#include "faultlog.h"
#include "frmmain.h"
#include "ledgerlibrary.h"
#include "modcomdlg.h"
#include "moddata.h"
#include "modfiles.h"
#include "prompter.h"
#include "qvvariant.h"
#include "statementmail.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv::ledger {

namespace {

const QString kModule = QStringLiteral("frmImpressoes");

// The number is shown when there is no description, so the message always has some text; otherwise
// the description goes out alone.
void report(const QString& procedure, int number, const QString& description)
{
    qv::ReportErrorText(kModule, procedure, description.isEmpty() ? QString::number(number) : description);
}

} // namespace

FrmImpressoes::FrmImpressoes(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmImpressoes"));
    setWindowTitle(QStringLiteral("Impressões"));
    // close() also deletes the object, so it must be created with new, as FrmMain::Imprimir does,
    // and not be used afterwards through a plain pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    auto* banner = new QFrame(this);
    banner->setFixedHeight(40);
    banner->setStyleSheet(QStringLiteral("background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #143460,stop:1 #2e5e96);"));
    lay->addWidget(banner);
    // Builds one captioned row and hands the radio button back through out. Each button has its
    // own frame as parent, so the two are not exclusive of each other and both can be checked at
    // once.
    auto frame = [this, lay](const char* name, const QString& label, const char* option, const QString& text,
                             QRadioButton** out) {
        auto* f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        auto* h = new QHBoxLayout(f);
        h->addWidget(new QLabel(label, f));
        *out = new QRadioButton(text, f);
        (*out)->setObjectName(QLatin1String(option));
        (*out)->setChecked(true);
        h->addWidget(*out, 1);
        lay->addWidget(f);
        return f;
    };
    Frame_Documento = frame("Frame_Documento", QStringLiteral("Documento:"), "Option_Documento",
                            QStringLiteral("Impressão de Extrato de Conta"), &Option_Documento);
    Frame_Recibo = frame("Frame_Recibo", QStringLiteral("Recibo:"), "Option_Recibo",
                         QStringLiteral("Impressão do Recibo"), &Option_Recibo);
    Frame_Recibo->hide(); // the statement window names no receipt
    Toolbar2 = new QToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A row's place here, counted from 1 with the separators, is the index the click handler
    // receives: btImpressora 1, btVisualizar 2, btEmail 4, btFicheiro 5, btAnexar 6, btCancelar 8.
    // Imprimir_Doc switches on these numbers, so moving or inserting a row changes what the
    // buttons do.
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
        const char* icon; ///< the desktop theme's name
        QStyle::StandardPixmap drawn; ///< without a theme
    } buttons[] = {{"btImpressora", "Impressora", "Imprimir", "document-print", QStyle::SP_ComputerIcon},
                   {"btVisualizar", "Visualizar", "Visualizar", "document-print-preview", QStyle::SP_FileDialogContentsView},
                   {nullptr, nullptr, nullptr, nullptr, {}},
                   {"btEmail", "Email", "Enviar por email", "mail-send", QStyle::SP_ArrowForward},
                   {"btFicheiro", "Ficheiro", "Gravar para um ficheiro", "document-save", QStyle::SP_DialogSaveButton},
                   {"btAnexar", "Anexar", "Anexar documento ao contacto", "mail-attachment", QStyle::SP_FileLinkIcon},
                   {nullptr, nullptr, nullptr, nullptr, {}},
                   {"btCancelar", "Cancelar", nullptr, "dialog-cancel", QStyle::SP_DialogCancelButton}};
    for (const auto& b : buttons) {
        if (!b.key) {
            m_buttons.append(Toolbar2->addSeparator());
            continue;
        }
        QAction* a = Toolbar2->addAction(QIcon::fromTheme(QLatin1String(b.icon), style()->standardIcon(b.drawn)),
                                         QString::fromUtf8(b.caption));
        a->setObjectName(QLatin1String(b.key));
        if (b.tip)
            a->setToolTip(QString::fromUtf8(b.tip));
        // Computed before the append and captured by value. When btEmail is reached the list holds
        // two buttons and a separator, so it gets 3 + 1 = 4.
        const int index = int(m_buttons.size()) + 1;
        connect(a, &QAction::triggered, this, [this, index] { Toolbar2_ButtonClick(index); });
        m_buttons.append(a);
    }
    lay->addWidget(Toolbar2);
    lay->setSizeConstraint(QLayout::SetFixedSize); // a fixed tool window
    Frame_Documento->show();
}

FrmImpressoes::~FrmImpressoes() = default;

// Takes the 1-based index and gives null outside the range. A separator comes back as an action
// too, one without an object name.
QAction* FrmImpressoes::ToolbarButton(int index) const
{
    return index >= 1 && index <= m_buttons.size() ? m_buttons.at(index - 1) : nullptr;
}

void FrmImpressoes::Toolbar2_ButtonClick(int index)
{
    // Cancel is recognised by object name, not by number, and leaves before any document is built.
    if (QAction* a = ToolbarButton(index); a && a->objectName() == QLatin1String("btCancelar")) {
        close();
        return;
    }
    // Override cursors stack. DoReport pushes and pops its own on top of this one, so each set
    // needs exactly one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // isVisible is also false while the window itself is not shown, so a call made then builds
    // nothing and goes straight to close.
    if (Frame_Documento->isVisible() && Option_Documento->isChecked())
        Imprimir_Doc(index);
    QApplication::restoreOverrideCursor();
    close();
}

// Button 5 asks for a target name before anything is built, and an empty answer ends the action
// there. The other buttons hand DoReport an empty name. The later steps use the path DoReport
// returns, not the name that was passed in.
void FrmImpressoes::Imprimir_Doc(qint32 Button)
{
    QString out;
    if (Button == 5) {
        QString desktop = modDirectorios::GetSpecialFolder(modDirectorios::CSIDL_DESKTOP);
        out = modComDlg::SaveFileName(desktop, QStringLiteral("Gravar Documento:"), QString(), QStringLiteral("doc"));
        if (out.isEmpty())
            return;
    }
    const QString file = DoReport(out);
    if (file.isEmpty())
        return;
    switch (Button) {
    case 1:
        qv::prompter().ShellExecute(file, QStringLiteral("print"));
        break;
    case 2:
        qv::OpenDocument(file, QStringLiteral("Impressões"));
        break;
    case 4: {
        LedgerLibrary& lib = LedgerLibrary::instance();
        const QVariant name = lib.UserContactName();
        // Without a contact name, the library's user name goes into the mail instead.
        const QString user = qv::IsEmptyOrNull(name) ? lib.user() : name.toString();
        auto* main = qobject_cast<FrmMain*>(m_ownerForm.data());
        const QString account = main ? main->FXConta_ID->currentText() : QString();
        qv::mail::Compose(StatementMail(account, user, file)); // a dropped or failed mail is the user's to see
        break;
    }
    default:
        break; // "Ficheiro" and "Anexar": the file is all
    }
}

// Copies what the owner window holds into a plain StatementDocument, so the builder needs no
// access to the window. The rows come from the model as it stands, without a new query.
QString FrmImpressoes::DoReport(QString& OutFile)
{
    // The cast gives null for an owner that was not set, has been destroyed or is of another
    // class; all three end in the same report and an empty path.
    auto* main = qobject_cast<FrmMain*>(m_ownerForm.data());
    if (!main) {
        report(QStringLiteral("DoReport"), 91, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
        return QString();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StatementDocument d;
    d.account = main->FXConta_ID->currentIndex() >= 0 ? main->FXConta_ID->currentText() : QString();
    const QVariant now = modCode::GetServerDate(LedgerLibrary::instance().connection());
    // A null answer becomes 1 January 1900, so the document gets a valid date in either case.
    d.today = qv::IsEmptyOrNull(now) ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : now.toDateTime();
    d.start = main->FXData_Inicio->date();
    d.end = main->FXData_Fim->date();
    const StatementModel* m = main->model();
    // Takes the columns from 0 up to and including ColSaldo in model order; the model's columns
    // after it stay out of the document.
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int col = 0; col <= StatementModel::ColSaldo; ++col)
            cells << m->Text(r, col);
        d.rows.append(cells);
    }
    const QString result = BuildStatement(OutFile, d);
    QApplication::restoreOverrideCursor();
    return result;
}

// Fails in two ways, each reported once: the member cannot be read, or its value is not a whole
// number. Callers may use *value only after true, since a failed conversion leaves 0 there and a
// failed read leaves it untouched.
bool FrmImpressoes::parentNumber(const char* member, const QString& procedure, qint64* value) const
{
    QVariantList none;
    QVariant result;
    if (const qv::ComponentError e = qv::CallByName(m_parentForm, QLatin1String(member), none, &result)) {
        report(procedure, e.number, e.description);
        return false;
    }
    bool ok = false;
    *value = result.toLongLong(&ok);
    if (!ok) {
        report(procedure, 13, QStringLiteral("Type mismatch"));
        return false;
    }
    return true;
}

QString FrmImpressoes::ConstructRecibo(QString& OutFile)
{
    const QString procedure = QStringLiteral("ConstructRecibo");
    qint64 recibo = 0, armazem = 0;
    // The test stops at the first member that fails, so there is one report and no receipt is
    // built from half the numbers.
    if (!parentNumber("Recibo_ID", procedure, &recibo) || !parentNumber("Armazem_ID", procedure, &armazem))
        return QString();
    return BuildReceipt(LedgerLibrary::instance().connection(), OutFile, recibo, armazem);
}

QString FrmImpressoes::ConstructDoc(QString& OutFile)
{
    const QString procedure = QStringLiteral("ConstructDoc");
    qint64 tipo = 0, documento = 0, armazem = 0;
    // All three numbers are needed; as in ConstructRecibo, the first failure ends the reading with
    // an empty path.
    if (!parentNumber("Tipo_Doc_ID", procedure, &tipo) || !parentNumber("Documento_Main_ID", procedure, &documento)
        || !parentNumber("Armazem_ID", procedure, &armazem))
        return QString();
    return BuildSalesDocument(LedgerLibrary::instance().connection(), OutFile, tipo, documento, armazem);
}

QString FrmImpressoes::StringRTF(const QString& text)
{
    return PrintStringRTF(text);
}

void FrmImpressoes::keyReleaseEvent(QKeyEvent* e)
{
    // Escape leaves like Cancel, without a document, but still passes through closeEvent.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

// FrmMain disables itself when it opens this window, and this Reactivate call is what enables it
// again, so each way of closing has to come through here. The object is still alive during the
// call, because the deletion follows the close event. A parent that no longer exists is skipped.
void FrmImpressoes::closeEvent(QCloseEvent* e)
{
    if (m_parentForm) {
        QVariantList args{1, QVariant::fromValue<QObject*>(this)};
        qv::CallByName(m_parentForm, QStringLiteral("Reactivate"), args);
    }
    QWidget::closeEvent(e);
}

} // namespace qv::ledger
