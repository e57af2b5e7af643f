/*
 * Builds and runs the edit windows for one cost centre and for one cost centre group, and
 * registers both by name. The key in m_id steers each window and has to be set before Form_Load: 0
 * leaves the form blank, another value reads that row into the boxes. OK hands the boxes and m_id
 * to a save function. If TellOutcome then gives false the window stays open with its input;
 * otherwise the returned key goes into m_id, the console is refilled and the window closes.
 */
#include "frmcentrocusto.h"
#include "datebox.h"
#include "backroomforms.h"
#include "costcentres.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include "tablerows.h"
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace qv::catalogs {

namespace {
// The designed date stands until a row is loaded or the user changes it, so an untouched new
// centre is passed on as valid from 01-01-2000 to 01-01-2050, both at midnight.
QDateTimeEdit* datePicker(QWidget* parent, const char* name, const QDate& designed)
{
    auto* d = qv::NewDateTimeBox(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // QDateTimeEdit clamps to its minimum, so the limit is set to NoDate to let the box hold that
    // value as well.
    d->setMinimumDateTime(qv::NoDate());
    d->setDateTime(QDateTime(designed, QTime(0, 0)));
    return d;
}

QLineEdit* box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Both connections have the dialog as context, so they end with it and the callback cannot run on
// a deleted window. Cancel goes straight to close(), not through Command1_Click.
void buttons(QDialog* d, QGridLayout* g, int row, const std::function<void()>& ok)
{
    auto* okButton = new QPushButton(QStringLiteral("&OK"), d);
    okButton->setObjectName(QStringLiteral("Command2"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), d);
    cancel->setObjectName(QStringLiteral("Command1"));
    g->addWidget(okButton, row, 1);
    g->addWidget(cancel, row, 2);
    QObject::connect(okButton, &QPushButton::clicked, d, ok);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::close);
}

QString text(const qv::db::RecordsetPtr& rs, const char* f)
{
    return modData::ValueText(rs->Value(QLatin1String(f)));
}
} // namespace

frmCentroCusto::frmCentroCusto(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmCentroCusto"));
    setWindowTitle(QStringLiteral("Centro de Custo"));
    m_codigo = box(this, "FXCodigo");
    m_descrit = box(this, "FXDescrit");
    m_grupo = new QComboBox(this);
    m_grupo->setObjectName(QStringLiteral("FXGrupo_ID"));
    // Sends the combo's key presses through eventFilter, where Delete clears the group.
    m_grupo->installEventFilter(this);
    m_inicio = datePicker(this, "FXValidade_Inicio", QDate(2000, 1, 1));
    m_fim = datePicker(this, "FXValidade_Fim", QDate(2050, 1, 1));
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Código:"), m_codigo);
    AddField(g, 1, QStringLiteral("Descrição:"), m_descrit, 2);
    AddField(g, 2, QStringLiteral("Grupo:"), m_grupo, 2);
    auto* validity = new QGroupBox(QStringLiteral("Validade:"), this);
    auto* vg = new QGridLayout(validity);
    AddField(vg, 0, QStringLiteral("Início:"), m_inicio);
    AddField(vg, 1, QStringLiteral("Fim:"), m_fim);
    g->addWidget(validity, 3, 0, 1, 3);
    buttons(this, g, 4, [this] { Command2_Click(); });
}

void frmCentroCusto::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    // The list is filled before the row is read, so that the entries are there when the row's
    // grupo_id is loaded into the combo.
    modControlFill::ControlFill(c, m_grupo, OrderedRowsSql(QStringLiteral("tbCentros_Custo_Grupos"), QStringLiteral("descrit")), QStringLiteral("descrit"),
                                QStringLiteral("grupo_id"));
    // QComboBox makes the first entry current when an empty list is filled; without this reset a
    // new centre could be saved in a group nobody chose.
    m_grupo->setCurrentIndex(-1);
    if (m_id == 0)
        return;
    qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbCentros_Custo"), QStringLiteral("centro_id"), m_id);
    // A null recordset means the read failed and is reported. EOF below means no row has this key:
    // the form keeps its starting values and no message appears.
    if (!rs) {
        TellOutcome(Outcome::Fail(c.LastErrorText()), objectName(), QStringLiteral("Form_Load"), windowTitle());
        return;
    }
    if (rs->EOF_())
        return;
    m_codigo->setText(text(rs, "codigo"));
    m_descrit->setText(text(rs, "descrit"));
    modControls::LoadControl(m_grupo, rs->Value(QStringLiteral("grupo_id")), 0);
    modControls::LoadControl(m_inicio, rs->Value(QStringLiteral("validade_inicio")), 0);
    modControls::LoadControl(m_fim, rs->Value(QStringLiteral("validade_fim")), 0);
}

void frmCentroCusto::Command2_Click()
{
    // With no entry chosen, as after Delete in the combo, currentIndex is -1 and the group goes
    // out as an invalid QVariant instead of a key.
    const CostCentre centre{m_codigo->text(), m_descrit->text(),
                            m_grupo->currentIndex() < 0 ? QVariant() : m_grupo->currentData(modControls::ItemDataRole),
                            m_inicio->dateTime(), m_fim->dateTime()};
    const Outcome o = SaveCostCentre(Data::SqlServer(), m_id, centre);
    if (!TellOutcome(o, objectName(), QStringLiteral("Command2_Click"), windowTitle()))
        return;
    // Must come before the refill, which passes m_id on: if a new centre is saved under key 12,
    // the console is asked for 12 and not 0.
    m_id = qint32(o.id);
    RefillConsole(m_main, QStringLiteral("t_centros_custo"), QStringLiteral("Fill_Centros_Custo"), m_id, m_id);
    close();
}

bool frmCentroCusto::eventFilter(QObject* watched, QEvent* e)
{
    // The type test has to precede the cast, since other events are not QKeyEvents. The event
    // still goes on to the base class afterwards.
    if (watched == m_grupo && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete)
        m_grupo->setCurrentIndex(-1);
    return QDialog::eventFilter(watched, e);
}

frmCentroCustoGrupo::frmCentroCustoGrupo(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmCentroCustoGrupo"));
    setWindowTitle(QStringLiteral("Centro de Custo (Grupo)"));
    m_codigo = box(this, "FXCodigo");
    m_descrit = box(this, "FXDescrit");
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Referência:"), m_codigo);
    AddField(g, 1, QStringLiteral("Descrição:"), m_descrit, 2);
    buttons(this, g, 2, [this] { Command2_Click(); });
}

void frmCentroCustoGrupo::Form_Load()
{
    // A new group has nothing to read, so the connection is not even fetched.
    if (m_id == 0)
        return;
    qv::db::Connection& c = Data::SqlServer();
    qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbCentros_Custo_Grupos"), QStringLiteral("grupo_id"), m_id);
    if (!rs) {
        TellOutcome(Outcome::Fail(c.LastErrorText()), objectName(), QStringLiteral("Form_Load"), windowTitle());
        return;
    }
    if (rs->EOF_())
        return;
    m_codigo->setText(text(rs, "codigo"));
    m_descrit->setText(text(rs, "descrit"));
}

void frmCentroCustoGrupo::Command2_Click()
{
    const Outcome o = SaveCostCentreGroup(Data::SqlServer(), m_id, m_codigo->text(), m_descrit->text());
    if (!TellOutcome(o, objectName(), QStringLiteral("Command2_Click"), windowTitle()))
        return;
    m_id = qint32(o.id);
    RefillConsole(m_main, QStringLiteral("t_centros_custo_grupos"), QStringLiteral("Fill_Centros_Custo_Grupos"), m_id, m_id);
    close();
}

void RegisterCostCentreForms()
{
    // The factories take no key, so whoever creates a window sets its id afterwards and before
    // Form_Load.
    qv::backroom::BackroomForms::Register(QStringLiteral("frmCentroCusto"), [] { return new frmCentroCusto; });
    qv::backroom::BackroomForms::Register(QStringLiteral("frmCentroCustoGrupo"), [] { return new frmCentroCustoGrupo; });
}

} // namespace qv::catalogs
