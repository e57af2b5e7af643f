/*
 * Edits one cost type on a row that must exist before editing: with id 0 a blank row is created
 * and then read back like a stored one. OK saves over it, and closeEvent() deletes it if the
 * editor is still marked new. That mark also chooses the argument of the list refill, so it is
 * cleared after the refill and before the close. The deductible percentage is kept raw in the tag
 * of its box and shown formatted.
 */
#include "frmtipocusto.h"
#include "datebox.h"
#include "costtypes.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include "tablerows.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::catalogs {

namespace {
const QString Module = QStringLiteral("frmTipoCusto");
const QString Caption = QStringLiteral("Tipo de Custo");

// NoDate, the lowest value the picker takes, stands for no date, as the picker itself cannot be
// blank.
QDateTimeEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = qv::NewDateTimeBox(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setMinimumDateTime(qv::NoDate());
    d->setDateTime(qv::NoDate());
    return d;
}
} // namespace

frmTipoCusto::frmTipoCusto(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTipoCusto"));
    setWindowTitle(Caption);
    m_grupo = new QComboBox(this);
    m_grupo->setObjectName(QStringLiteral("FXGrupo_ID"));
    m_grupo->installEventFilter(this);
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("FXCodigo"));
    m_descrit = new QLineEdit(this);
    m_descrit->setObjectName(QStringLiteral("FXDescrit"));
    m_iva = new QComboBox(this);
    m_iva->setObjectName(QStringLiteral("FXIVA_ID"));
    m_perc = new QLineEdit(this);
    m_perc->setObjectName(QStringLiteral("FXPerc_IVA_Dedutivel"));
    m_perc->setAlignment(Qt::AlignRight);
    modControls::AttachFormatting(m_perc, 5);
    m_inicio = datePicker(this, "FXValidade_Inicio");
    m_fim = datePicker(this, "FXValidade_Fim");
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Grupo:"), m_grupo, 2);
    AddField(g, 1, QStringLiteral("Código:"), m_codigo);
    AddField(g, 2, QStringLiteral("Descrição:"), m_descrit, 2);
    AddField(g, 3, QStringLiteral("Taxa IVA:"), m_iva, 2);
    AddField(g, 4, QStringLiteral("IVA Dedutível:"), m_perc);
    g->addWidget(new QLabel(QStringLiteral("(valor entre 0% e 100%)")), 4, 2);
    auto* validity = new QGroupBox(QStringLiteral("Validade:"), this);
    auto* vg = new QGridLayout(validity);
    AddField(vg, 0, QStringLiteral("Início:"), m_inicio);
    AddField(vg, 1, QStringLiteral("Fim:"), m_fim);
    g->addWidget(validity, 5, 0, 1, 3);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    g->addWidget(ok, 6, 1);
    g->addWidget(cancel, 6, 2);
    connect(ok, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmTipoCusto::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmTipoCusto::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    modControlFill::ControlFill(c, m_grupo, OrderedRowsSql(QStringLiteral("tbCustos_Tipos_Grupos"), QStringLiteral("descrit")), QStringLiteral("descrit"),
                                QStringLiteral("grupo_id"));
    m_grupo->setCurrentIndex(-1);
    m_iva->clear();
    m_iva->setCurrentIndex(-1);
    // Filled row by row instead of through ControlFill(), because the predef column has to be read
    // along with each rate. If several rows have it set, the last one stays selected.
    if (qv::db::RecordsetPtr rs = c.OpenRecordset(OrderedRowsSql(QStringLiteral("vwTaxas_Iva"), QStringLiteral("descrit2")))) {
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QVariant text = rs->Value(QStringLiteral("descrit2"));
            m_iva->addItem(qv::TextOrEmpty(text), rs->Value(QStringLiteral("iva_id")).toInt());
            const QVariant predef = rs->Value(QStringLiteral("predef"));
            if (qv::IsNonZero(predef))
                m_iva->setCurrentIndex(m_iva->count() - 1);
        }
    } else {
        TellOutcome(Outcome::Fail(c.LastErrorText()), Module, QStringLiteral("Form_Load"), Caption);
    }
    if (m_id == 0) {
        // The rate preselected above is passed on for the blank row; with no selection, as after a
        // failed read of the rates, Null is passed.
        const Outcome o = CreateBlankCostType(c, m_iva->currentIndex() < 0 ? QVariant() : m_iva->currentData());
        if (!o.done()) {
            TellOutcome(o, Module, QStringLiteral("Form_Load"), Caption);
            // m_id is still 0 here, so closeEvent() has no row to delete.
            return;
        }
        m_id = qint32(o.id);
    }
    QString error;
    const std::optional<CostType> t = LoadCostType(c, m_id, &error);
    if (!error.isEmpty())
        TellOutcome(Outcome::Fail(error), Module, QStringLiteral("Form_Load"), Caption);
    if (!t)
        return;
    modControls::LoadControl(m_grupo, t->grupo_id, 0);
    m_codigo->setText(t->codigo);
    m_descrit->setText(t->descrit);
    modControls::LoadControl(m_iva, t->iva_id, 0);
    // Only the tag is set; FormatFieldByTag() at the end writes the text of the box from it and so
    // has to come later.
    modControls::SetTag(m_perc, t->perc);
    m_inicio->setDateTime(t->validade_inicio);
    m_fim->setDateTime(t->validade_fim);
    modControls::FormatFieldByTag(m_perc, 5);
}

void frmTipoCusto::Command1_Click()
{
    CostType t;
    t.grupo_id = m_grupo->currentIndex() < 0 ? QVariant() : m_grupo->currentData();
    t.codigo = m_codigo->text();
    t.descrit = m_descrit->text();
    t.iva_id = m_iva->currentIndex() < 0 ? QVariant() : m_iva->currentData();
    // The text is tested first because an emptied box may still have its old tag: with a tag of 50
    // and no text, an empty percentage is saved and not 50.
    t.perc = m_perc->text().isEmpty() ? QString() : modControls::Tag(m_perc);
    t.validade_inicio = m_inicio->dateTime();
    t.validade_fim = m_fim->dateTime();
    const Outcome o = SaveCostType(Data::SqlServer(), m_id, t);
    if (!TellOutcome(o, Module, QStringLiteral("Command1_Click"), Caption))
        return;
    // A new row refills with argument 0, a stored one with its own id: for id 12 that is
    // Fill_Tipos_Custos with 0 or with 12, and "#12" is selected in both cases. A row that is not
    // listed is told, but the editor still closes because the save is done.
    if (!RefillConsole(m_parent, QStringLiteral("t_tipos_custos"), QStringLiteral("Fill_Tipos_Custos"), m_isNew ? 0 : m_id, m_id))
        TellOutcome(Outcome::Fail(QStringLiteral("O tipo de custo %1 não está na lista.").arg(m_id)), Module, QStringLiteral("Command1_Click"), Caption);
    // Cleared after the refill has used it, and before close(), where closeEvent() would otherwise
    // delete the saved row.
    m_isNew = false;
    close();
}

void frmTipoCusto::closeEvent(QCloseEvent* e)
{
    if (m_isNew && m_id != 0) {
        const Outcome o = DeleteCostTypeRow(Data::SqlServer(), m_id);
        TellOutcome(o, Module, QStringLiteral("Form_Unload"), Caption);
        // Stays set after a failed delete, so another close tries again; after a successful one
        // there is nothing left to delete.
        m_isNew = !o.done();
    }
    // Runs even when the delete failed, so the console does not stay disabled behind a closed
    // editor.
    ReactivateConsole(m_parent, this);
    e->accept();
}

bool frmTipoCusto::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_grupo && e->type() == QEvent::KeyRelease) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Shift, Ctrl and Alt rule the key out, but the keypad modifier is not in the mask, so
        // Delete on the number pad clears the group too.
        if (k->key() == Qt::Key_Delete && (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0)
            m_grupo->setCurrentIndex(-1);
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace qv::catalogs
