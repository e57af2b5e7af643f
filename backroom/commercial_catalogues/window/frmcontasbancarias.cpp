/*
 * Edits one bank account, either a new one with default values or a row read by its id. The first
 * show fills the four lists, loads the values and then lets Paint() settle which fields are open.
 * The balance is held twice, raw in the tag of its box and formatted as its text, and values()
 * reads the tag. OK sends the collected values to SaveAccount; the editor makes no row before
 * that, so cancelling just closes the window.
 */
#include "frmcontasbancarias.h"
#include "bankaccounts.h"
#include "console.h"
#include "currency.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include "tablerows.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::catalogs {

namespace {
const QString Module = QStringLiteral("frmContasBancarias");
const QString Caption = QStringLiteral("Conta Bancária");

template <class T>
T* named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The picker cannot be blank, so NoDate, which is also its lowest value, stands for no date;
// dateValue() turns it into Null for the save.
QDateTimeEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named<QDateTimeEdit>(parent, name);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setMinimumDateTime(qv::NoDate());
    d->setDateTime(qv::NoDate());
    return d;
}

// Gives Null when nothing is selected (index -1), and otherwise the data stored with the item
// rather than its visible text.
QVariant comboValue(const QComboBox* b)
{
    return b->currentIndex() < 0 ? QVariant() : b->currentData(modControls::ItemDataRole);
}

QVariant textValue(const QLineEdit* e)
{
    return e->text().isEmpty() ? QVariant() : QVariant(e->text());
}

QVariant dateValue(const QDateTimeEdit* d)
{
    return qv::IsNoDate(d->dateTime()) ? QVariant() : QVariant(d->dateTime());
}
} // namespace

frmContasBancarias::frmContasBancarias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContasBancarias"));
    setWindowTitle(Caption);
    m_tipo = named<QComboBox>(this, "FXTipo_ID");
    m_banco = named<QComboBox>(this, "FXBanco_ID");
    m_code = named<QLineEdit>(this, "FXCode");
    m_descrit = named<QLineEdit>(this, "FXDescrit");
    m_contaNo = named<QLineEdit>(this, "FXConta_No");
    m_inactivo = named<QCheckBox>(this, "FXInactivo");
    m_inactivo->setText(QStringLiteral("Conta Desactivada"));
    m_nib = named<QLineEdit>(this, "FXNIB");
    m_protected = named<QCheckBox>(this, "FXProtected");
    m_protected->setText(QStringLiteral("Conta Protegida"));
    m_saldo = named<QLineEdit>(this, "FXSaldo");
    m_saldoData = datePicker(this, "FXSaldo_Data");
    m_dataClosed = datePicker(this, "FXData_Closed");
    m_armazem = named<QComboBox>(this, "FXArmazem_ID");
    m_utilizador = named<QComboBox>(this, "FXUtilizador_ID");
    for (QComboBox* b : {m_tipo, m_banco, m_armazem, m_utilizador})
        b->setEditable(false);
    // Both lists may be left empty, so both are watched for the Delete key; on the warehouse the
    // filter also catches the loss of focus that runs Paint().
    m_armazem->installEventFilter(this);
    m_utilizador->installEventFilter(this);
    for (QLineEdit* e : {m_code, m_descrit, m_contaNo, m_nib})
        modControls::AttachFormatting(e, 3);
    modControls::AttachFormatting(m_saldo, 4);

    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Tipo de Conta:"), m_tipo);
    AddField(g, 1, QStringLiteral("Banco:"), m_banco, 3);
    AddField(g, 2, QStringLiteral("Código:"), m_code);
    AddField(g, 3, QStringLiteral("Descrição:"), m_descrit, 3);
    AddField(g, 4, QStringLiteral("Nº de Conta:"), m_contaNo);
    g->addWidget(m_inactivo, 4, 2, 1, 2);
    AddField(g, 5, QStringLiteral("N.I.B.:"), m_nib);
    g->addWidget(m_protected, 5, 2, 1, 2);
    AddField(g, 6, QStringLiteral("Saldo Valor:"), m_saldo);
    g->addWidget(new QLabel(QStringLiteral("Saldo Data:")), 6, 2);
    g->addWidget(m_saldoData, 6, 3);
    AddField(g, 7, QStringLiteral("Data de Fecho:"), m_dataClosed);
    g->addWidget(new QLabel(QStringLiteral("Esta conta serve para registar automáticamente os recebimentos de Facturas/Recibos:")), 8, 0, 1, 4);
    AddField(g, 9, QStringLiteral("Do armazém:"), m_armazem);
    AddField(g, 10, QStringLiteral("E, do utilizador: "), m_utilizador);
    g->addWidget(new QLabel(QStringLiteral("(não preencher para registar todos)")), 10, 2, 1, 2);
    auto* ok = named<QPushButton>(this, "Command2");
    ok->setText(QStringLiteral("&OK"));
    auto* cancel = named<QPushButton>(this, "Command1");
    cancel->setText(QStringLiteral("&Cancelar"));
    g->addWidget(ok, 11, 2);
    g->addWidget(cancel, 11, 3);
    connect(ok, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmContasBancarias::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        // Set first, because Form_Load() can stop in a message and a further show event must not
        // start it again.
        m_loaded = true;
        Form_Load();
    }
}

void frmContasBancarias::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    modControlFill::ControlFill(c, m_banco, OrderedRowsSql(QStringLiteral("tbContas_Bancarias_Bancos"), QStringLiteral("descrit")), QStringLiteral("descrit"),
                                QStringLiteral("banco_id"));
    modControlFill::ControlFill(c, m_tipo, OrderedRowsSql(QStringLiteral("tbContas_Bancarias_Tipos"), QStringLiteral("descrit")), QStringLiteral("descrit"),
                                QStringLiteral("tipo_id"));
    modControlFill::ControlFill(c, m_armazem, OrderedRowsSql(QStringLiteral("tbArmazens"), QStringLiteral("descrit")), QStringLiteral("descrit"),
                                QStringLiteral("armazem_id"));
    modControlFill::ControlFill(c, m_utilizador,
                                UsersWithContactSql(QStringLiteral("chave")),
                                QStringLiteral("chave"), QStringLiteral("contacto_id"));
    // Qt selects the first item by itself when items are added to an empty combo box. Without this
    // reset a new account could start with a bank, or with a warehouse, which Paint() takes as the
    // reason to clear and lock the bank fields.
    for (QComboBox* b : {m_tipo, m_banco, m_armazem, m_utilizador})
        b->setCurrentIndex(-1);
    if (m_isNew) {
        // Only the tag is set here; FormatFieldByTag() further down turns it into the text of the
        // box.
        modControls::SetTag(m_saldo, QStringLiteral("0"));
        m_saldoData->setDateTime(QDateTime(QDate(QDate::currentDate().year(), 1, 1), QTime(0, 0)));
        m_dataClosed->setDateTime(qv::NoDate());
        m_inactivo->setChecked(false);
    } else {
        qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbContas_Bancarias"), QStringLiteral("conta_id"), m_id);
        // A null recordset is a failed read and is told; a recordset already at its end means that
        // no row has this id, and the fields stay blank.
        if (!rs) {
            TellOutcome(Outcome::Fail(c.LastErrorText()), Module, QStringLiteral("Form_Load"), Caption);
        } else if (!rs->EOF_()) {
            const auto load = [&rs](QObject* control, const char* column, int kind) {
                modControls::LoadControl(control, rs->Value(QLatin1String(column)), kind);
            };
            load(m_tipo, "tipo_id", 0);
            load(m_banco, "banco_id", 0);
            load(m_descrit, "descrit", 3);
            load(m_code, "code", 3);
            load(m_contaNo, "conta_no", 3);
            load(m_nib, "nib", 3);
            load(m_saldo, "saldo", 0);
            load(m_saldoData, "saldo_data", 0);
            load(m_dataClosed, "data_closed", 0);
            load(m_inactivo, "inactivo", 0);
            load(m_protected, "protected", 0);
            load(m_armazem, "armazem_id", 0);
            load(m_utilizador, "utilizador_id", 0);
        }
    }
    // Shared by both branches and placed after them, because it writes the box from its tag.
    // Paint() comes last since it depends on the warehouse loaded above.
    modControls::FormatFieldByTag(m_saldo, 4);
    Paint();
}

void frmContasBancarias::Paint()
{
    // A chosen warehouse and bank details exclude each other. With a warehouse selected, the bank,
    // NIB and account number are emptied, so values() sends Null for them even if the loaded row
    // had them. Deselecting the warehouse unlocks the fields but does not bring their contents
    // back.
    const bool tied = m_armazem->currentIndex() >= 0;
    if (tied) {
        m_banco->setCurrentIndex(-1);
        m_nib->clear();
        m_contaNo->clear();
    }
    // The list type is spelled out because a combo box and line edits give the compiler no single
    // type to deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{m_banco, m_nib, m_contaNo}) {
        w->setEnabled(!tied);
        modControls::SetButtonFace(w, tied);
    }
}

bool frmContasBancarias::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        // The cast serves whichever of the two watched lists has the focus. Index -1 then becomes
        // Null through comboValue().
        if (auto* b = qobject_cast<QComboBox*>(watched))
            b->setCurrentIndex(-1);
    } else if (watched == m_armazem && e->type() == QEvent::FocusOut) {
        // Paint() runs when the warehouse list loses the focus, not at each change of its
        // selection. A warehouse cleared with Delete therefore frees the bank fields once the
        // focus moves on.
        Paint();
    }
    return QDialog::eventFilter(watched, e);
}

QVariantHash frmContasBancarias::values() const
{
    // An emptied box is Null, whatever raw value its tag still holds.
    const std::optional<qv::Currency> saldo = !m_saldo->text().isEmpty() && qv::IsNumeric(modControls::Tag(m_saldo))
        ? qv::ToCurrency(modControls::Tag(m_saldo))
        : std::nullopt;
    return {{QStringLiteral("tipo_id"), comboValue(m_tipo)},
            {QStringLiteral("banco_id"), comboValue(m_banco)},
            {QStringLiteral("code"), textValue(m_code)},
            {QStringLiteral("descrit"), textValue(m_descrit)},
            {QStringLiteral("conta_no"), textValue(m_contaNo)},
            {QStringLiteral("nib"), textValue(m_nib)},
            {QStringLiteral("saldo"), saldo ? QVariant::fromValue(*saldo) : QVariant()},
            {QStringLiteral("saldo_data"), dateValue(m_saldoData)},
            {QStringLiteral("data_closed"), dateValue(m_dataClosed)},
            {QStringLiteral("armazem_id"), comboValue(m_armazem)},
            {QStringLiteral("utilizador_id"), comboValue(m_utilizador)},
            {QStringLiteral("protected"), m_protected->isChecked() ? 1 : 0},
            {QStringLiteral("inactivo"), m_inactivo->isChecked() ? 1 : 0}};
}

void frmContasBancarias::Command2_Click()
{
    const QPointer<QObject> console = m_parent;
    // The callback takes the id as a parameter, because a new account has none yet when OK is
    // pressed. It captures the weak console pointer by value and not the editor.
    const Outcome o = SaveAccount(Data::SqlServer(), qv::console::BackroomSession::instance().CurrentUser, m_id, values(),
                                  [console](qint32 id) {
                                      return RefillConsole(console, QStringLiteral("t_contas_bancarias"),
                                                           QStringLiteral("Fill_Contas_Bancarias"), 0, id);
                                  });
    // On a failed outcome the window stays open with the typed values, so the user can correct
    // them and press OK again.
    if (!TellOutcome(o, Module, QStringLiteral("Command2_Click"), Caption))
        return;
    m_id = qint32(o.id);
    close();
}

} // namespace qv::catalogs
