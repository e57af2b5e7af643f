/*
 * Shows and saves one document type, in a client or a supplier layout fixed by the constructor's
 * side argument. The first show runs Form_Load, which fills the combo lists before it selects the
 * stored values in them, then locks the fields an existing row may no longer change. OK copies the
 * controls into a DocumentType, has it checked, may ask whether to move existing documents to the
 * chosen cost centre, and saves; a failure in one of these steps leaves the window open. m_id
 * links the steps: 0 means a new type, it must be set before the first show, and after a save it
 * holds the stored number that closeEvent hands to the console.
 */
#include "frmdocumentostipos.h"
#include "backroomforms.h"
#include "dataenv.h"
#include "documenttypes.h"
#include "editorsupport.h"
#include "frmadmin.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "tablerows.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::catalogs {

namespace {
const QString Module = QStringLiteral("frmDocumentosTipos");

// The parent owns the new control, so nothing here deletes it. The object name is what findChild
// looks up, which makes renaming one a change for callers too.
template <class T>
T* named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// An empty selection becomes an invalid QVariant rather than 0, so "nothing chosen" can't be
// mistaken for a real id.
QVariant choice(const QComboBox* b)
{
    return b->currentIndex() < 0 ? QVariant() : b->currentData(modControls::ItemDataRole);
}
} // namespace

// One class builds both windows. On the supplier's side the client-only pointers are set to
// nullptr here, and later code must either test them or stay behind a check of m_side.
frmDocumentosTipos::frmDocumentosTipos(DocumentSide side, QWidget* parent) : QDialog(parent), m_side(side)
{
    const bool client = side == DocumentSide::Client;
    // These are the same two names under which RegisterDocumentTypeForms registers the windows.
    setObjectName(client ? QStringLiteral("frmDocumentosTipos") : QStringLiteral("frmDocumentosTiposFornec"));
    setWindowTitle(QStringLiteral("Tipo de Documento"));
    // Qt takes the default tab order from the order of creation, so moving one of these lines also
    // changes how Tab walks through the form.
    m_descrit = named<QLineEdit>(this, "FXDescrit");
    m_invoice = client ? named<QComboBox>(this, "FXInvoice_Type_ID") : nullptr;
    m_centro = named<QComboBox>(this, "FXCentro_ID");
    m_peso = named<QLineEdit>(this, "FXPeso");
    m_isRecibo = named<QCheckBox>(this, "FXIs_Recibo");
    m_needsRecibo = named<QCheckBox>(this, "FXNeeds_Recibo");
    m_activo = client ? named<QCheckBox>(this, "FXActivo") : nullptr;
    m_predef = client ? named<QCheckBox>(this, "FXPredef") : nullptr;
    m_changeStocks = named<QLineEdit>(this, "FXChange_Stocks");
    m_docName = named<QLineEdit>(this, "FXDoc_Name");
    m_filename = client ? named<QLineEdit>(this, "FXFilename") : nullptr;
    m_noCopias = client ? named<QLineEdit>(this, "FXNo_Copias") : nullptr;
    m_adiantamento = named<QCheckBox>(this, "FXAdiantamento");
    m_adiantamentoCredito = named<QCheckBox>(this, "FXAdiantamento_Credito");
    m_linkEncomendas = named<QCheckBox>(this, "FXLink_Encomendas");
    m_convertNew = client ? named<QComboBox>(this, "FXConvert_New") : nullptr;
    m_convertOld = client ? named<QComboBox>(this, "FXConvert_Old") : nullptr;
    // m_noCopias is null on the supplier's form, hence the test. Kind 6 has to agree with the kind
    // given to LoadControl for the same boxes.
    for (QLineEdit* e : {m_peso, m_changeStocks, m_noCopias})
        if (e)
            modControls::AttachFormatting(e, 6);
    // The filter lets Delete clear a combo. On the supplier's form m_centro is the only one of the
    // four that exists.
    for (QComboBox* b : {m_invoice, m_centro, m_convertNew, m_convertOld})
        if (b)
            b->installEventFilter(this);
    if (client)
        m_docName->installEventFilter(this); // the counter-name rules are the client's
    // The two advance flags exclude each other, though both may be off. Clearing the other box
    // emits toggled(false), which its handler ignores, so the pair can't call each other in a
    // loop.
    connect(m_adiantamento, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_adiantamentoCredito->setChecked(false);
    });
    connect(m_adiantamentoCredito, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_adiantamento->setChecked(false);
    });

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(client ? QStringLiteral("Tipo de Documento (Clientes)") : QStringLiteral("Tipo de Documento (Fornecedores)")), 0, 0, 1, 3);
    int row = 1;
    // A null control is skipped without using up a row, so the supplier's form has no gaps. Its 10
    // fields take rows 1 to 10 and the buttons row 11; the client's 17 fields end at row 17 and
    // put the buttons on row 18.
    const auto add = [&](const char* label, QWidget* w, const char* hint = nullptr) {
        if (!w)
            return;
        AddField(g, row, QString::fromUtf8(label), w);
        if (hint)
            g->addWidget(new QLabel(QString::fromUtf8(hint)), row, 2);
        ++row;
    };
    const char* weights = "(Peso = 1, ou Peso = -1, ou Peso = 0)";
    add("Tipo de Documento (Descrição):", m_descrit);
    add("Tipo de Documento (SAFT-PT):", m_invoice);
    add("Associar ao Centro de Custo:", m_centro);
    add("Peso do documento na Conta Corrente:", m_peso, weights);
    add("O documento é equivalente a um Recibo:", m_isRecibo);
    add("Necessita de um Recibo para liquidação:", m_needsRecibo);
    add("Activo (para criação de novos documentos):", m_activo);
    add("Predefinido (para criação de novos documentos):", m_predef);
    add("Peso do documento na modificação de Stocks:", m_changeStocks, weights);
    add("Nome do Contador de documentos:", m_docName);
    add("Nome do ficheiro de impressão:", m_filename);
    add("Número de copias de impressão:", m_noCopias);
    add("Regista adiantamentos:", m_adiantamento);
    add("Regista créditos de adiantamentos:", m_adiantamentoCredito);
    add(client ? "O documento integra-se com as encomendas:" : "O documento intregra-se com as encomendas:", m_linkEncomendas);
    add("O documento pode ser convertido em:", m_convertNew);
    add("Depois de convertido deverá ficar como:", m_convertOld);
    // OK is created before Cancel and so comes first in the focus chain, which makes QDialog use
    // it as the default button for Enter.
    auto* ok = named<QPushButton>(this, "Command2");
    ok->setText(QStringLiteral("&OK"));
    auto* cancel = named<QPushButton>(this, "Command1");
    cancel->setText(QStringLiteral("&Cancelar"));
    g->addWidget(ok, row, 1);
    g->addWidget(cancel, row, 2);
    connect(ok, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// Loading waits for the first show because the registry's factories build the window before its id
// and console are known.
void frmDocumentosTipos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        // Set before loading, so that a later show event, such as the one after a minimise, can't
        // reload the row over what the user has typed.
        m_loaded = true;
        Form_Load();
    }
}

// Lists first, stored row second: a combo can only select an entry it already holds. The
// supplier's branch leaves early, since everything after it touches controls that are null there.
void frmDocumentosTipos::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    const bool client = m_side == DocumentSide::Client;
    modControlFill::ControlFill(c, m_centro, OrderedRowsSql(QStringLiteral("tbCentros_Custo"), QStringLiteral("descrit")), QStringLiteral("descrit"),
                                QStringLiteral("centro_id"));
    // Without this reset an entry preselected by the fill would be saved as the user's choice. It
    // must come before loadSupplier, which selects the stored centre.
    m_centro->setCurrentIndex(-1);
    if (!client) {
        loadSupplier();
        return;
    }
    // m_id is bound into the query, so both lists are built for the type being edited.
    for (QComboBox* b : {m_convertNew, m_convertOld})
        modControlFill::ControlFill(c, b, OtherDocumentTypesSql(), QStringLiteral("descrit"), QStringLiteral("tipo_doc_id"), {m_id});
    // The SAF-T invoice types come with the fiscal documents; without their table the list stays empty.
    bool hasInvoiceTypes = false;
    // The table counts as present only if the query itself worked and also gave a value; otherwise
    // types stays null and the loop below is skipped.
    const QVariant n = c.Scalar(c.dialect().TableExistsSql(), {QStringLiteral("tbDocumentos_Tipos_InvoiceTypes")}, &hasInvoiceTypes);
    qv::db::RecordsetPtr types = hasInvoiceTypes && n.isValid() && !n.isNull()
        ? c.OpenRecordset(OrderedRowsSql(QStringLiteral("tbDocumentos_Tipos_InvoiceTypes"), QStringLiteral("invoice_type_id")))
        : nullptr;
    // A row with code "FT" and description "Factura" is listed as "FT - Factura", while the
    // numeric id travels as the item's data and is what gets saved.
    for (; types && !types->EOF_(); types->MoveNext())
        m_invoice->addItem(modData::ValueText(types->Value(QStringLiteral("codigo"))) + QStringLiteral(" - ")
                               + modData::ValueText(types->Value(QStringLiteral("descrit"))),
                           types->Value(QStringLiteral("invoice_type_id")).toInt());
    // A QComboBox selects its first entry when it goes from empty to filled, so the reset has to
    // follow the filling and precede the loading of the row.
    for (QComboBox* b : {m_invoice, m_centro, m_convertNew, m_convertOld})
        b->setCurrentIndex(-1);
    qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbDocumentos_Tipos"), QStringLiteral("tipo_doc_id"), m_id);
    if (!rs || rs->EOF_()) {
        // Starting values of a new type: both weights and the number of copies are 1, a receipt is
        // needed and the type is active. The return skips freeze(), which leaves every field open
        // for editing.
        modControls::LoadControl(m_peso, 1, 6);
        modControls::LoadControl(m_changeStocks, 1, 6);
        modControls::LoadControl(m_noCopias, 1, 6);
        m_needsRecibo->setChecked(true);
        m_activo->setChecked(true);
        m_filename->setText(QStringLiteral("documento.doc"));
        return;
    }
    // The kind follows the control: 6 for the boxes given that formatting in the constructor, 3
    // for the other text boxes, 0 for combos and check boxes.
    const auto load = [&rs](QObject* control, const char* column, int kind) {
        modControls::LoadControl(control, rs->Value(QLatin1String(column)), kind);
    };
    load(m_descrit, "descrit", 3);
    load(m_invoice, "invoice_type_id", 0);
    load(m_centro, "centro_id", 0);
    load(m_peso, "peso", 6);
    load(m_isRecibo, "is_recibo", 0);
    load(m_needsRecibo, "needs_recibo", 0);
    load(m_activo, "activo", 0);
    load(m_predef, "predef", 0);
    load(m_changeStocks, "change_stocks", 6);
    load(m_docName, "doc_name", 3);
    load(m_filename, "filename", 3);
    load(m_noCopias, "no_copias", 6);
    load(m_adiantamento, "adiantamento", 0);
    load(m_adiantamentoCredito, "adiantamento_credito", 0);
    load(m_linkEncomendas, "link_encomendas", 0);
    load(m_convertNew, "convert_new", 0);
    load(m_convertOld, "convert_old", 0);
    // Reached only when a row was found, so a new type is never locked.
    freeze();
}

// Locks controls without emptying them. A read-only box still returns its text and a disabled
// check box its state, so Command2_Click goes on sending them with the rest.
void frmDocumentosTipos::freeze()
{
    // An existing type keeps its weights, its counter and its receipt behaviour.
    for (QLineEdit* e : {m_peso, m_changeStocks, m_docName}) {
        // Read-only rather than disabled, so the text can still be selected and copied.
        e->setReadOnly(true);
        modControls::SetButtonFace(e, true);
    }
    m_isRecibo->setEnabled(false);
    m_needsRecibo->setEnabled(false);
}

// Supplier types have their own table and fewer columns. Form_Load has already filled m_centro,
// the one list this side uses, and no client-only pointer may be used here.
void frmDocumentosTipos::loadSupplier()
{
    qv::db::Connection& c = Data::SqlServer();
    qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbDocumentos_Fornec_Tipos"), QStringLiteral("tipo_doc_id"), m_id);
    if (!rs || rs->EOF_()) {
        // The same starting values as for a client type, less those whose fields this form lacks.
        modControls::LoadControl(m_peso, 1, 6);
        modControls::LoadControl(m_changeStocks, 1, 6);
        m_needsRecibo->setChecked(true);
        return;
    }
    const auto load = [&rs](QObject* control, const char* column, int kind) {
        modControls::LoadControl(control, rs->Value(QLatin1String(column)), kind);
    };
    load(m_descrit, "descrit", 3);
    load(m_centro, "centro_id", 0);
    load(m_peso, "peso", 6);
    load(m_isRecibo, "is_recibo", 0);
    load(m_needsRecibo, "needs_recibo", 0);
    load(m_changeStocks, "change_stocks", 6);
    load(m_docName, "doc_name", 3);
    load(m_linkEncomendas, "link_encomendas", 0);
    load(m_adiantamento, "adiantamento", 0);
    load(m_adiantamentoCredito, "adiantamento_credito", 0);
    freeze();
}

// Collects the input, checks it, asks about the cost centre and only then saves. Each early return
// leaves the window open with its input, so the user can correct it and press OK again.
void frmDocumentosTipos::Command2_Click()
{
    DocumentType t;
    t.side = m_side;
    t.descrit = m_descrit->text();
    t.centroId = choice(m_centro);
    // Weights and copies are passed on as typed text; no conversion to numbers happens in this
    // window.
    t.peso = m_peso->text();
    t.isRecibo = m_isRecibo->isChecked();
    t.needsRecibo = m_needsRecibo->isChecked();
    t.changeStocks = m_changeStocks->text();
    t.docName = m_docName->text();
    t.adiantamento = m_adiantamento->isChecked();
    t.adiantamentoCredito = m_adiantamentoCredito->isChecked();
    t.linkEncomendas = m_linkEncomendas->isChecked();
    // These controls are null on the supplier's form, where the matching members of t keep their
    // initial values.
    if (m_side == DocumentSide::Client) {
        t.invoiceTypeId = choice(m_invoice);
        t.predef = m_predef->isChecked();
        t.activo = m_activo->isChecked();
        t.filename = m_filename->text();
        t.noCopias = m_noCopias->text();
        t.convertNew = choice(m_convertNew);
        t.convertOld = choice(m_convertOld);
    }
    qv::db::Connection& c = Data::SqlServer();
    const Outcome check = CheckDocumentType(c, m_id, t);
    if (!check.done()) {
        qv::TellOutcome(check, Module, QStringLiteral("Command2_Click"), QString(), this);
        return;
    }
    bool move = false;
    // Only a stored type can already have documents, so a new one is not asked about. Clearing the
    // centre asks nothing either.
    if (!qv::IsEmptyOrNull(t.centroId) && m_id != 0) {
        bool ok = false;
        // ok tells a failed count from a true 0. On failure the save is given up, because the
        // question could not be put.
        const qint64 n = DocumentsElsewhere(c, m_side, m_id, t.centroId, &ok);
        if (!ok) {
            TellOutcome(Outcome::Fail(c.LastErrorText()), Module, QStringLiteral("Command2_Click"), QString());
            return;
        }
        const QString br = QStringLiteral("\n\r");
        // With n at 0 there is nothing to move and no question. With 12 documents and the
        // description "Factura" the text ends "Actualmente existem 12 Facturas não associados a
        // este centro de custo." Answering No still saves the type, only without moving its
        // documents.
        if (n > 0)
            move = qv::MsgBox(QStringLiteral("Deseja associar todos os documentos (") + t.descrit + QStringLiteral(") já processados ao centro de custo ")
                                  + m_centro->currentText() + QStringLiteral("?") + br + br + QStringLiteral("Actualmente existem ")
                                  + QString::number(n) + QLatin1Char(' ') + t.descrit + QStringLiteral("s não associados a este centro de custo."),
                              qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Associar Centros de Custo"))
                == qv::Mb::Yes;
    }
    setCursor(Qt::WaitCursor);
    const Outcome o = SaveDocumentType(c, m_id, t, move);
    // Restored before the outcome is looked at, so an error message doesn't appear while the
    // window still shows the wait cursor.
    unsetCursor();
    if (!o.done()) {
        qv::TellOutcome(o, Module, QStringLiteral("Command2_Click"), QString(), this);
        return;
    }
    // Must precede close(), because closeEvent runs inside that call and passes m_id to the
    // console.
    m_id = qint32(o.id);
    close();
}

void frmDocumentosTipos::closeEvent(QCloseEvent* e)
{
    // Every close refreshes the console's list, with the type's number (0 for an unsaved new type).
    auto* admin = qobject_cast<qv::backroom::frmAdmin*>(m_main.data());
    // m_main is a weak pointer, so with the console gone the cast gives null and the refill is
    // skipped.
    const bool client = m_side == DocumentSide::Client;
    // If the user has moved on to another node, the console's list shows something else and must
    // not be overwritten with document types.
    if (admin && admin->SelectedTreeKey() == (client ? QLatin1String("t_tipos_documentos") : QLatin1String("t_tipos_documentos_fornec"))) {
        if (client)
            admin->Fill_Documentos_Tipos(m_id);
        else
            admin->Fill_Documentos_Tipos_Fornec(m_id);
    }
    e->accept();
}

// Watches the combos and, on the client's form, the counter name. Events are handed on to the base
// class and not swallowed, so the controls still react in their usual way.
bool frmDocumentosTipos::eventFilter(QObject* watched, QEvent* e)
{
    // Delete in the counter name box also enters this branch, but the cast fails and the box
    // deletes text as normal.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        if (auto* b = qobject_cast<QComboBox*>(watched))
            b->setCurrentIndex(-1);
    } else if (watched == m_docName && e->type() == QEvent::FocusIn) {
        // The filter runs before the box handles the event itself. The name is worked out from its
        // current text and the description, then selected so that typing replaces it.
        m_docName->setText(CounterNameOnEnter(m_docName->text(), m_descrit->text()));
        m_docName->selectAll();
    } else if (watched == m_docName && e->type() == QEvent::FocusOut) {
        // The text saved later is this result, which may differ from what was typed.
        m_docName->setText(CounterNameOnLeave(m_docName->text()));
    }
    return QDialog::eventFilter(watched, e);
}

// Both names create the same class and differ only in the side. The windows start with no parent
// and with id 0.
void RegisterDocumentTypeForms()
{
    qv::backroom::BackroomForms::Register(QStringLiteral("frmDocumentosTipos"), [] { return new frmDocumentosTipos(DocumentSide::Client); });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmDocumentosTiposFornec"), [] { return new frmDocumentosTipos(DocumentSide::Supplier); });
}

} // namespace qv::catalogs
