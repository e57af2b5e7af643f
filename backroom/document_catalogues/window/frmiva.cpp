/*
 * Edits a VAT rate or a cost document type in a small form with OK and Cancel. Form_Load fills the
 * boxes from the row whose key is m_id, or with starting values when m_id is 0. OK saves, takes
 * over the returned id, asks the console to refill its list and then closes; a failed save keeps
 * the window open with its input. A numeric box carries two values, the text on screen and a raw
 * value in its tag, and the save handlers decide which of them counts.
 */
#include "frmiva.h"
#include "backroomforms.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "modcontrols.h"
#include "moddata.h"
#include "qvvariant.h"
#include "taxcatalogues.h"
#include "vbruntime.h"
#include "tablerows.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::catalogs {

namespace {
// kind must match the one LoadControl later gets for the same box: 5 for the rate, 6 for the
// weight.
QLineEdit* box(QWidget* parent, const char* name, int kind)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    modControls::AttachFormatting(e, kind);
    return e;
}

// An index of -1 sets no property. Two buttons may share an object name, as in frmIVA, and Index
// then tells them apart.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, int index = -1)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (index >= 0)
        b->setProperty("Index", index);
    return b;
}
} // namespace

// ------------------------------------------------------------------ frmIVA

frmIVA::frmIVA(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmIVA"));
    setWindowTitle(QStringLiteral("Taxa de IVA"));
    m_tx = box(this, "FXTX", 5);
    m_tx->setAlignment(Qt::AlignRight);
    m_codigo = box(this, "FXCodigo", 3);
    m_descrit = box(this, "FXDescrit", 3);
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Taxa:"), m_tx);
    AddField(g, 1, QStringLiteral("Codigo:"), m_codigo);
    AddField(g, 2, QStringLiteral("Descrição:"), m_descrit, 2);
    QPushButton* ok = button(this, "Command1", QStringLiteral("OK"), 1);
    QPushButton* cancel = button(this, "Command1", QStringLiteral("Cancelar"), 0);
    g->addWidget(ok, 3, 1);
    g->addWidget(cancel, 3, 2);
    // The numbers repeat the Index properties set above; change them together.
    connect(ok, &QPushButton::clicked, this, [this] { Command1_Click(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command1_Click(0); });
}

// A failed read is reported, while a key without a row just leaves the boxes as they are.
void frmIVA::Form_Load()
{
    if (m_id == 0) {
        m_descrit->clear();
        modControls::LoadControl(m_tx, 0, 5);
        return;
    }
    qv::db::Connection& c = Data::SqlServer();
    qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbTaxas_Iva"), QStringLiteral("iva_id"), m_id);
    if (!rs) {
        TellOutcome(Outcome::Fail(c.LastErrorText()), QStringLiteral("frmIVA"), QStringLiteral("Form_Load"), windowTitle());
        return;
    }
    if (rs->EOF_())
        return;
    // A null column becomes an empty string before it reaches the box.
    const auto text = [&rs](const char* f) {
        const QVariant v = rs->Value(QLatin1String(f));
        return qv::IsEmptyOrNull(v) ? QString() : modData::ValueText(v);
    };
    m_descrit->setText(text("descrit"));
    const QVariant tx = rs->Value(QStringLiteral("tx"));
    // A null rate empties both the shown text and the raw value, so no earlier rate lingers in the
    // tag and saving again sends no rate.
    if (qv::IsEmptyOrNull(tx)) {
        m_tx->clear();
        modControls::SetTag(m_tx, QString());
    } else {
        modControls::LoadControl(m_tx, tx, 5);
    }
    m_codigo->setText(text("codigo"));
}

// Any index other than 1 closes the window without saving.
void frmIVA::Command1_Click(qint32 Index)
{
    if (Index != 1) {
        close();
        return;
    }
    VatRate r;
    // An emptied box is no rate, whatever its raw value held before.
    r.tx = m_tx->text().trimmed().isEmpty() ? QString() : modControls::Tag(m_tx);
    // The text on screen goes along with the raw rate, so SaveVatRate receives both forms.
    r.shown = m_tx->text();
    r.codigo = m_codigo->text();
    r.descrit = m_descrit->text();
    const Outcome o = SaveVatRate(Data::SqlServer(), m_id, r);
    if (!o.done()) {
        qv::TellOutcome(o, QStringLiteral("frmIVA"), QStringLiteral("Command1_Click"), QString(), this);
        return;
    }
    // The id has to be taken over before the refill, which passes it on; for a new rate m_id was
    // still 0 until here.
    m_id = qint32(o.id);
    RefillConsole(m_main, QStringLiteral("t_iva"), QStringLiteral("Fill_Opcoes"), 0, m_id);
    close();
}

// ------------------------------------------------------------------ frmTipoCustoDocs

frmTipoCustoDocs::frmTipoCustoDocs(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmTipoCustoDocs"));
    setWindowTitle(QStringLiteral("Tipos de Documentos (Custos do Exercício)"));
    m_descrit = box(this, "FXDescrit", 3);
    m_peso = box(this, "FXPeso", 6);
    // Text and raw value are set as a pair, so the box already stands for 1 before Form_Load has
    // run.
    m_peso->setText(QStringLiteral("1"));
    modControls::SetTag(m_peso, QStringLiteral("1"));
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Descrição:"), m_descrit, 2);
    AddField(g, 1, QStringLiteral("Peso:"), m_peso);
    g->addWidget(new QLabel(QStringLiteral("(Peso = 1, ou Peso = -1, ou Peso = 0)")), 1, 2);
    QPushButton* ok = button(this, "Command2", QStringLiteral("&OK"));
    QPushButton* cancel = button(this, "Command1", QStringLiteral("Cancelar"));
    g->addWidget(ok, 2, 1);
    g->addWidget(cancel, 2, 2);
    connect(ok, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

// A new type starts with weight 1. For a stored one, a failed read is reported and a missing row
// changes nothing.
void frmTipoCustoDocs::Form_Load()
{
    if (m_id == 0) {
        m_descrit->clear();
        modControls::LoadControl(m_peso, 1, 6);
        return;
    }
    qv::db::Connection& c = Data::SqlServer();
    qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbCustos_Tipos_Documentos"), QStringLiteral("doc_tipo_id"), m_id);
    if (!rs) {
        TellOutcome(Outcome::Fail(c.LastErrorText()), QStringLiteral("frmTipoCustoDocs"), QStringLiteral("Form_Load"), windowTitle());
        return;
    }
    if (rs->EOF_())
        return;
    const QVariant d = rs->Value(QStringLiteral("descrit"));
    m_descrit->setText(qv::IsEmptyOrNull(d) ? QString() : modData::ValueText(d));
    modControls::LoadControl(m_peso, rs->Value(QStringLiteral("peso")), 6);
}

// An emptied weight is sent as an invalid QVariant, which keeps it apart from a weight of 0.
void frmTipoCustoDocs::Command2_Click()
{
    QVariant peso;
    if (!m_peso->text().trimmed().isEmpty()) {
        // The raw value wins over the text on screen; the text is used only while the tag is
        // empty.
        const QString raw = modControls::Tag(m_peso).isEmpty() ? m_peso->text() : modControls::Tag(m_peso);
        // Halves round to the even neighbour: 1.5 is sent as 2, 0.5 as 0 and 2.5 as 2. Input that
        // is not a number is sent as 0.
        peso = qv::IsNumeric(raw) ? QVariant(qint32(qv::ToLongHalfEven(qv::ToDouble(raw)))) : QVariant(0);
    }
    const Outcome o = SaveCostDocType(Data::SqlServer(), m_id, m_descrit->text(), peso);
    if (!TellOutcome(o, QStringLiteral("frmTipoCustoDocs"), QStringLiteral("Command2_Click"), windowTitle()))
        return;
    // Taken over first, so that the refill gets the key of a newly added row.
    m_id = qint32(o.id);
    RefillConsole(m_main, QStringLiteral("t_custos_docs"), QStringLiteral("Fill_Opcoes"), 0, m_id);
    close();
}

// Each call of a factory makes a new window with id 0; the caller sets the key before loading.
void RegisterTaxForms()
{
    qv::backroom::BackroomForms::Register(QStringLiteral("frmIVA"), [] { return new frmIVA; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmTipoCustoDocs"), [] { return new frmTipoCustoDocs; });
}

} // namespace qv::catalogs
