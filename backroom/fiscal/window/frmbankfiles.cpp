/*
 * Drives two windows that gather a date range, a document type and, in one of them, a payment mode
 * and companies, and pass these as a request to the bank-file functions. The constructors build
 * and connect the controls first and call Form_Load last, because it fills controls that must
 * already exist. The export and listing handlers read the controls afresh, work under a wait
 * cursor and hand the result to showOutcome. A finished export closes its window, while a finished
 * listing opens the written file and leaves the window up.
 */
#include "frmbankfiles.h"
#include "datebox.h"
#include "fiscalwidgets.h"
#include "bankfiles.h"
#include "dataenv.h"
#include "faultlog.h"
#include "fiscalsettings.h"
#include "modcontrolfill.h"
#include "moddata.h"
#include "modregistry.h"
#include "prompter.h"
#include "shell.h"
#include "fiscalpickers.h"
#include "telloutcome.h"
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::fiscal {

namespace {


QDateTimeEdit* picker(QWidget* parent, const char* name)
{
    auto* p = named(qv::NewDateTimeBox(parent), name);
    // The format has no seconds, so the 23:59:59 that thisMonth sets shows as 23:59.
    p->setDisplayFormat(QStringLiteral("dd-MM-yyyy H:mm"));
    p->setCalendarPopup(true);
    return p;
}

/** This month, from its first day at 0:00 to its last at 23:59:59. */
void thisMonth(QDateTimeEdit* inicio, QDateTimeEdit* fim)
{
    // The local clock is used only when the server call yields no valid date, so the default
    // period normally doesn't depend on the workstation.
    QDate today = modCode::GetServerDate().toDate();
    if (!today.isValid())
        today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    inicio->setDateTime(QDateTime(first, QTime(0, 0)));
    // Going one month on from day 1 and one day back finds the last day for any month length: 1
    // February 2024 gives 1 March, then 29 February. December rolls into the next year the same
    // way.
    fim->setDateTime(QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59)));
}

QHBoxLayout* buttonRow(const QList<QPushButton*>& buttons)
{
    // Created without a parent, so the caller must add it to another layout, which then owns it.
    // The stretch goes in first and pushes the buttons to the right.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

QVariant chosen(const QComboBox* box)
{
    // With no row selected the result is an invalid QVariant, which keeps "nothing chosen"
    // distinct from any real id. Otherwise the id comes from the row's user data, not from its
    // visible text.
    return box->currentIndex() < 0 ? QVariant() : box->currentData(Qt::UserRole);
}

/** Shows the outcome of a bank-file step; true when it was done. */
bool showOutcome(const BankFileResult& r, const char* window, const char* procedure)
{
    // A false return ends here, so the message below appears as information only for a step that
    // was done.
    if (!qv::TellOutcome(r, QString::fromLatin1(window), QString::fromLatin1(procedure), kAppTitle))
        return false;
    if (!r.message.isEmpty())
        qv::prompter().MsgBox(r.message, qv::Mb::Information, kAppTitle);
    return true;
}

QString templatesFolder()
{
    const QVariant v = modRegistry::ObterValorString(kMainKey, QStringLiteral("Templates"));
    // An absent or null setting becomes an empty string, which is passed on to WriteListing as it
    // is.
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

} // namespace

frmSIBSAEPS::frmSIBSAEPS(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSIBSAEPS"));
    setWindowTitle(QStringLiteral("Ficheiro de Movimentos"));
    // Closing deletes the window, so it must be created with new and not used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(named(new QLabel(QStringLiteral("Envio de Referências Multibanco - Ficheiro de Movimentos (AEPS)"), this), "Label6"));
    auto* form = new QFormLayout;
    m_inicio = picker(this, "FXData_Inicio");
    m_fim = picker(this, "FXData_Fim");
    m_tipo = named(new QComboBox(this), "FXTipo_Doc_ID");
    form->addRow(QStringLiteral("Data de Inicio:"), m_inicio);
    form->addRow(QStringLiteral("Data Fim:"), m_fim);
    form->addRow(QStringLiteral("Tipo de Documentos:"), m_tipo);
    lay->addLayout(form);
    auto* exportar = named(new QPushButton(QStringLiteral("&Exportar Ficheiro"), this), "Command2");
    auto* listagem = named(new QPushButton(QStringLiteral("&Listagem"), this), "Command3");
    auto* cancelar = named(new QPushButton(QStringLiteral("&Cancelar"), this), "Command1");
    lay->addLayout(buttonRow({exportar, listagem, cancelar}));
    connect(exportar, &QPushButton::clicked, this, &frmSIBSAEPS::Command2_Click);
    connect(listagem, &QPushButton::clicked, this, &frmSIBSAEPS::Command3_Click);
    connect(cancelar, &QPushButton::clicked, this, &frmSIBSAEPS::Command1_Click);
    Form_Load();
}

void frmSIBSAEPS::Form_Load()
{
    modControlFill::ControlFill(Data::SqlServer(), m_tipo,
                                PickerSql(FiscalPick::DocumentTypes),
                                QStringLiteral("descrit"), QStringLiteral("tipo_doc_id"));
    // Cleared after the fill, so no type is preselected and chosen() returns an invalid value
    // until the user picks one.
    m_tipo->setCurrentIndex(-1);
    thisMonth(m_inicio, m_fim);
}

void frmSIBSAEPS::Command2_Click()
{
    AepsRequest r;
    r.tipoDocId = chosen(m_tipo);
    r.inicio = m_inicio->dateTime();
    r.fim = m_fim->dateTime();
    r.folder = qv::DesktopDir();
    r.today = modCode::GetServerDate().toDate();
    if (!r.today.isValid())
        r.today = QDate::currentDate();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BankFileResult out = ExportAeps(Data::SqlServer(), r);
    // Restored before any message appears, so dialogs don't show the wait cursor. Each override
    // needs exactly one restore, as Qt keeps them on a stack.
    QApplication::restoreOverrideCursor();
    // A refusal for a missing type is recognised by its message text, so the comparison must use
    // the same constant as the export. The focus moves before the message is shown.
    if (out.refused() && out.message == bankfiles::kNoType && isVisible())
        m_tipo->setFocus();
    if (showOutcome(out, "frmSIBSAEPS", "Command2_Click"))
        close();
}

void frmSIBSAEPS::Command3_Click()
{
    // The listing shares the payroll request type; payment mode and companies stay at their
    // defaults here, and ListingKind::Aeps tells WriteListing which listing is wanted.
    PayrollRequest r;
    r.tipoDocId = chosen(m_tipo);
    r.tipoText = m_tipo->currentText();
    r.inicio = m_inicio->dateTime();
    r.fim = m_fim->dateTime();
    r.folder = qv::DesktopDir();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BankFileResult out = WriteListing(Data::SqlServer(), ListingKind::Aeps, r, templatesFolder());
    QApplication::restoreOverrideCursor();
    if (out.refused() && out.message == bankfiles::kNoType && isVisible())
        m_tipo->setFocus();
    if (showOutcome(out, "frmSIBSAEPS", "Command3_Click"))
        qv::prompter().ShellExecute(out.file);
}

frmDescontos::frmDescontos(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDescontos"));
    setWindowTitle(QStringLiteral("Descontos no Vencimento"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_inicio = picker(this, "FXData_Inicio");
    m_fim = picker(this, "FXData_Fim");
    m_modo = named(new QComboBox(this), "FXModo_Pagamento_ID");
    m_tipo = named(new QComboBox(this), "FXTipo_Doc_ID");
    m_empresas = named(new QTreeWidget(this), "ListView1");
    m_empresas->setHeaderLabels({QStringLiteral("Empresa")});
    m_empresas->setRootIsDecorated(false);
    // Key presses go to the combo box itself, so the window has to filter them to catch Delete.
    m_modo->installEventFilter(this);
    form->addRow(QStringLiteral("Data de Inicio:"), m_inicio);
    form->addRow(QStringLiteral("Data Fim:"), m_fim);
    form->addRow(QStringLiteral("Modo Pagamento:"), m_modo);
    form->addRow(QStringLiteral("Tipo de Documentos:"), m_tipo);
    form->addRow(QStringLiteral("Empresas:"), m_empresas);
    lay->addLayout(form);
    auto* exportar = named(new QPushButton(QStringLiteral("&Exportar Ficheiro"), this), "Command2");
    auto* checkUp = named(new QPushButton(QStringLiteral("&Check Up"), this), "Command4");
    auto* listagem = named(new QPushButton(QStringLiteral("&Listagem"), this), "Command3");
    auto* cancelar = named(new QPushButton(QStringLiteral("&Cancelar"), this), "Command1");
    lay->addLayout(buttonRow({exportar, checkUp, listagem, cancelar}));
    connect(exportar, &QPushButton::clicked, this, &frmDescontos::Command2_Click);
    connect(checkUp, &QPushButton::clicked, this, &frmDescontos::Command4_Click);
    connect(listagem, &QPushButton::clicked, this, &frmDescontos::Command3_Click);
    connect(cancelar, &QPushButton::clicked, this, &frmDescontos::Command1_Click);
    Form_Load();
}

void frmDescontos::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    modControlFill::ControlFill(c, m_tipo,
                                PickerSql(FiscalPick::DiscountDocumentTypes),
                                QStringLiteral("descrit"), QStringLiteral("tipo_doc_id"));
    modControlFill::ControlFill(c, m_modo,
                                PickerSql(FiscalPick::PaymentModes),
                                QStringLiteral("descrit"), QStringLiteral("modo_pagamento_id"));
    m_tipo->setCurrentIndex(-1);
    m_modo->setCurrentIndex(-1);
    thisMonth(m_inicio, m_fim);
    // Emptied first so that a repeated load wouldn't list the companies twice.
    m_empresas->clear();
    if (auto rs = c.OpenRecordset(PickerSql(FiscalPick::Companies))) {
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            // Column 1 supplies the visible name, with a single space for null. The tree passed as
            // parent owns the item.
            auto* item = new QTreeWidgetItem(m_empresas, {rs->Value(1).isNull() ? QStringLiteral(" ") : rs->Value(1).toString()});
            // The id is kept as text behind a "#", so 12 is stored as "#12". request() drops that
            // first character, so both places must change together.
            item->setData(0, Qt::UserRole, QStringLiteral("#") + rs->Value(0).toString());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }
}

bool frmDescontos::eventFilter(QObject* o, QEvent* e)
{
    // Delete clears the payment mode, and returning true keeps the key from reaching the combo
    // box. Everything else takes the default path.
    if (o == m_modo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        m_modo->setCurrentIndex(-1);
        return true;
    }
    return QWidget::eventFilter(o, e);
}

PayrollRequest frmDescontos::request() const
{
    PayrollRequest r;
    r.modoPagamentoId = chosen(m_modo);
    r.tipoDocId = chosen(m_tipo);
    r.tipoText = m_tipo->currentText();
    r.inicio = m_inicio->dateTime();
    r.fim = m_fim->dateTime();
    r.folder = qv::DesktopDir();
    // Only ticked companies are collected: "#12" loses its first character and becomes the integer
    // 12. With nothing ticked the list stays empty.
    for (int i = 0; i < m_empresas->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* item = m_empresas->topLevelItem(i); item->checkState(0) == Qt::Checked)
            r.empresas << item->data(0, Qt::UserRole).toString().mid(1).toInt();
    return r;
}

void frmDescontos::Command2_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BankFileResult out = ExportPayroll(Data::SqlServer(), request());
    QApplication::restoreOverrideCursor();
    // The refusal's message selects the control to focus: mode, type or company list. Other
    // refusals leave the focus alone, and a hidden window is skipped.
    if (out.refused() && isVisible()) {
        if (out.message == bankfiles::kNoMode)
            m_modo->setFocus();
        else if (out.message == bankfiles::kNoType)
            m_tipo->setFocus();
        else if (out.message == bankfiles::kNoCompany)
            m_empresas->setFocus();
    }
    // On success the user may see two messages, the result's own and then kMarked, before the
    // window closes. Otherwise it stays open with the choices intact.
    if (showOutcome(out, "frmDescontos", "Command2_Click")) {
        qv::prompter().MsgBox(bankfiles::kMarked, qv::Mb::Information, kAppTitle);
        close();
    }
}

// Serves both listing buttons; the flag picks the listing kind and the procedure name reported
// with the outcome. Unlike the export, a refusal here moves no focus.
void frmDescontos::listing(bool checkUp)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BankFileResult out = WriteListing(Data::SqlServer(), checkUp ? ListingKind::CheckUp : ListingKind::Payroll, request(),
                                            templatesFolder());
    QApplication::restoreOverrideCursor();
    if (showOutcome(out, "frmDescontos", checkUp ? "Command4_Click" : "Command3_Click"))
        qv::prompter().ShellExecute(out.file);
}

void frmDescontos::Command3_Click()
{
    listing(false);
}

void frmDescontos::Command4_Click()
{
    listing(true);
}

} // namespace qv::fiscal
