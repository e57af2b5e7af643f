/*
 * Edits a member's health-plan subscription with its dates, and the family members listed under
 * it. In frmSeguro the tick box governs the rest: Paint enables or locks the dates and the list
 * according to it, and fills or empties the list. Adding or opening a relative creates a
 * frmFamilias_record that points back through Main; when it closes, it has the list refilled and
 * its own row selected. The plan itself is written at OK, while family changes go to the store at
 * once and are not undone by Cancelar.
 */
#include "frmseguro.h"
#include "fundstore.h"
#include "fundui.h"
#include "healthplan.h"
#include "moddata.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership::fund {

namespace {

const QString kSystemRow = QStringLiteral("Não pode alterar este registo. É uma informação gerada pelo sistema automaticamente.");

// With nothing selected this gives an invalid QVariant instead of a number, so "no choice" stays
// distinct from an entry whose id is 0.
QVariant choice(const QComboBox* c)
{
    return c->currentIndex() < 0 ? QVariant() : c->currentData(modControls::ItemDataRole);
}

// Counterpart of choice. The empty test comes first because toInt() turns a null into 0, which
// could match a real entry. An id missing from the list makes findData return -1, which also
// leaves the box blank.
void choose(QComboBox* c, const QVariant& v)
{
    c->setCurrentIndex(qv::IsEmptyOrNull(v) ? -1 : c->findData(v.toInt(), modControls::ItemDataRole));
}

} // namespace

frmSeguro::frmSeguro(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Plano de Saúde"));
    Place(this, "frmSeguro", 0, 0, 8400, 7200);
    setFixedSize(size());
    HeaderBand(this, 8400, &m_name, &m_number);
    m_activo = new QCheckBox(QStringLiteral("Subscrição do Plano de Saúde"), this);
    Place(m_activo, "FXActivo", 360, 1140, 3600, 300);
    const struct {
        const char* name;
        const char* label;
        int top;
    } dates[] = {{"FXData", "Data de Inscrição:", 1620}, {"FXData_Carencia", "Data de Carência:", 2070}, {"FXData_Rescisao", "Data de Demissão:", 2520}};
    // Addresses of the member pointers, in the same order as dates[], so the loop can store each
    // new picker in its own field. A row added to one array needs its partner in the other, and
    // the loop's bound of 3 raised.
    QDateTimeEdit** pickers[] = {&m_data, &m_carencia, &m_rescisao};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf8(dates[i].label), this);
        Place(l, qPrintable(QStringLiteral("Label%1").arg(i + 1)), 360, dates[i].top + 30, 1900, 255);
        *pickers[i] = DatePicker(this, dates[i].name);
        Place(*pickers[i], dates[i].name, 2300, dates[i].top, 1800, 330);
    }
    Place(new QLabel(QStringLiteral("Tabela de Familiares:"), this), "Label4", 360, 3060, 3000, 255);
    m_bar = RecordToolbar(this, "Toolbar1");
    Place(m_bar, "Toolbar1", 6600, 2940, 1400, 360);
    m_list = ReportList(this, "ListView2", {{QStringLiteral("Nome do Familiar"), 3600, false}, {QStringLiteral("Código / Grau"), 2200, false},
                                            {QStringLiteral("D. Nascimento"), 1500, false}});
    Place(m_list, "ListView2", 360, 3360, 7640, 2900);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    Place(ok, "Command2", 4900, 6480, 1500, 420);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    Place(cancel, "Command1", 6500, 6480, 1500, 420);
    connect(ok, &QPushButton::clicked, this, &frmSeguro::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSeguro::Command1_Click);
    // Bound to clicked, not toggled: setChecked in Form_Load does not emit clicked, so loading
    // does not run Paint halfway through, before the dates are in. Form_Load calls it once at its
    // end.
    connect(m_activo, &QCheckBox::clicked, this, &frmSeguro::Paint);
    connect(m_bar, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar1_ButtonClick(a->objectName()); });
    // Goes through the toolbar's handler instead of calling openFamily, so a double-click meets
    // the same system-row check as the button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Toolbar1_ButtonClick(QStringLiteral("abrir")); });
}

void frmSeguro::Form_Load()
{
    QString error;
    const std::optional<PlanRow> row = ReadPlanRow(Db(), Contacto_ID, &error);
    if (!row) {
        Report(objectName(), QStringLiteral("Form_Load"), error);
        return;
    }
    // A member without a plan row keeps the box unticked, and Paint then opens the form in its
    // unsubscribed state.
    if (row->found) {
        m_activo->setChecked(row->subscribed());
        LoadPicker(m_data, row->data);
        LoadPicker(m_carencia, row->carencia);
        LoadPicker(m_rescisao, row->rescisao);
    }
    if (const std::optional<Header> h = ReadHeader(Db(), Contacto_ID, &error)) {
        m_name->setText(h->name);
        m_number->setText(h->number);
    }
    Paint();
}

// Brings the form in line with the tick. Ticked, the enrolment and waiting dates, the toolbar and
// the list are usable and the leaving date is locked; unticked, it is the reverse and the list is
// emptied. It changes the screen and writes nothing.
void frmSeguro::Paint()
{
    const bool on = m_activo->isChecked();
    m_data->setEnabled(on);
    m_carencia->setEnabled(on);
    m_rescisao->setEnabled(!on);
    for (QAction* a : m_bar->actions())
        a->setEnabled(on);
    m_list->setEnabled(on);
    m_list->setStyleSheet(on ? QStringLiteral("background: palette(base);") : QStringLiteral("background: palette(button);"));
    if (!on) {
        m_list->clear();
        return;
    }
    // Openers call Form_Load before show(), so the window is still hidden then and the stored
    // dates survive. Once it is visible, ticking the box replaces both dates with the server's
    // current time, even when the plan had earlier ones.
    if (isVisible()) { // the user's tick, never the loading
        const QDateTime now = ServerNow();
        m_data->setDateTime(now);
        m_carencia->setDateTime(now);
    }
    Fill_Familiares();
}

// Rebuilds the list from the store. It is cleared before the query, so a failed read leaves an
// empty list instead of old rows. The record window calls this too when it closes, which drops any
// earlier selection.
void frmSeguro::Fill_Familiares()
{
    m_list->clear();
    QString error;
    qv::db::RecordsetPtr rs = FamilyList(Db(), Contacto_ID, &error);
    if (!rs) {
        Report(objectName(), QStringLiteral("Fill_Familiares"), error);
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        auto* item = new QTreeWidgetItem(m_list);
        const QVariant id = rs->Value(QStringLiteral("socio_familia_id"));
        // The key is "#" plus the id: 42 becomes "#42", and a row without an id becomes a bare
        // "#", which Toolbar1_ButtonClick takes as a system row.
        item->setData(0, Qt::UserRole, QStringLiteral("#") + qv::TextOrEmpty(id));
        item->setText(0, modData::ListField(rs, QStringLiteral("nome"), 3));
        item->setText(1, modData::ListField(rs, QStringLiteral("grau_descrit"), 3));
        item->setText(2, modData::ListField(rs, QStringLiteral("data_nascimento"), 1));
    }
}

// An id of 0 opens a blank record for a new relative. Main and the id must be set before
// Form_Load, which decides by the id whether to read anything.
void frmSeguro::openFamily(qint32 id)
{
    auto* w = new frmFamilias_record(this);
    w->Main = this;
    w->Socio_Familia_ID = id;
    w->Form_Load();
    w->show();
}

void frmSeguro::Toolbar1_ButtonClick(const QString& key)
{
    // Handled before the selection tests, so a relative can be added while the list is empty or
    // nothing is selected.
    if (key == QLatin1String("adicionar")) {
        openFamily(0);
        return;
    }
    if (m_list->topLevelItemCount() == 0 || !m_list->currentItem())
        return;
    const QString selected = SelectedKey(m_list);
    // A bare "#" carries no id to open or remove. Without this stop mid(1).toInt() would give 0,
    // and "abrir" would bring up a blank new record.
    if (selected == QLatin1String("#")) {
        qv::MsgBox(kSystemRow, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return;
    }
    if (key == QLatin1String("abrir")) {
        openFamily(selected.mid(1).toInt());
    } else if (key == QLatin1String("remover")) {
        if (qv::MsgBox(QStringLiteral("Deseja remover o familiar '%1'?").arg(m_list->currentItem()->text(0)),
                       qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Remover Familiar"))
            != qv::Mb::Yes)
            return;
        if (!MayChangeMember(Contacto_ID))
            return;
        const Outcome o = RemoveFamilyMember(Db(), selected.mid(1).toInt(), Contacto_ID);
        // A refusal by the store is shown with its own message and ends here; other outcomes go
        // through Tell, and the row is deleted when that returns true.
        if (o.kind == Outcome::Kind::Refused) {
            qv::MsgBox(o.message, qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Associados"));
            return;
        }
        if (Tell(o, this, QStringLiteral("Toolbar1_ButtonClick")))
            delete m_list->currentItem();
    }
}

// Saves the tick and the three dates, locked pickers included, and closes on success. If the right
// is denied or the save fails, the window stays open with the entries intact.
void frmSeguro::Command2_Click()
{
    if (!MayChangeMember(Contacto_ID))
        return;
    const bool on = m_activo->isChecked();
    if (!Tell(SavePlan(Db(), Contacto_ID, on, PickerValue(m_data), PickerValue(m_carencia), PickerValue(m_rescisao)), this,
              QStringLiteral("Command2_Click")))
        return;
    // The member window's field is found by object name and type, so this code needs no knowledge
    // of its class. If the window is gone or has no such field, the step is skipped.
    if (Main)
        if (auto* box = Main->findChild<QLineEdit*>(QStringLiteral("FXNo_Diverso1")))
            box->setText(on ? QStringLiteral("Sim") : QStringLiteral("Não"));
    close();
}

void frmSeguro::Command1_Click()
{
    close();
}

frmFamilias_record::frmFamilias_record(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ficha de Familiar"));
    Place(this, "frmFamilias_record", 0, 0, 7200, 6300);
    setFixedSize(size());
    QLabel* header = nullptr;
    QLabel* unused = nullptr;
    HeaderBand(this, 7200, &header, &unused, QStringLiteral("Familiar de Associado"), QStringLiteral(" "));
    // Running vertical position shared with the row lambda, which adds 450 per field. Seven fields
    // take it from 1200 to 4350; the hint then sits at 4260, just under the last field (3900 + 330
    // = 4230), and the tick box at 4550. A new row pushes those two down, but not the buttons,
    // which are fixed at 5640.
    int top = 1200;
    auto row = [&](const char* label, const char* name, QWidget* w) {
        Place(new QLabel(QString::fromUtf8(label), this), qPrintable(QStringLiteral("Label_") + QLatin1String(name)), 360, top + 30, 2000, 255);
        Place(w, name, 2400, top, 3600, 330);
        top += 450;
    };
    row("Nome:", "FXNome", m_nome = new QLineEdit(this));
    row("Código:", "FXCodABC", m_cod = new QComboBox(this));
    row("Sexo:", "FXSexo", m_sexo = new QComboBox(this));
    row("Data de Nascimento:", "FXData_Nascimento", m_nascimento = DatePicker(this, "FXData_Nascimento"));
    row("Data de Carência:", "FXData_Carencia", m_carencia = DatePicker(this, "FXData_Carencia"));
    row("Seguradora:", "FXSeguradora_ID", m_seguradora = new QComboBox(this));
    row("Nº Empresa:", "FXNo_Empresa", m_noEmpresa = new QLineEdit(this));
    m_noEmpresa->setAlignment(Qt::AlignCenter);
    Place(new QLabel(QStringLiteral("Preencher se também for associado."), this), "Label_Hint", 2400, top - 90, 3600, 255);
    m_inactivo = new QCheckBox(QStringLiteral("Inactivo"), this);
    Place(m_inactivo, "FXInactivo", 2400, top + 200, 2000, 300);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    Place(ok, "Command1", 3900, 5640, 1500, 420);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    Place(cancel, "Command2", 5500, 5640, 1500, 420);
    connect(ok, &QPushButton::clicked, this, &frmFamilias_record::Command1_Click);
    connect(cancel, &QPushButton::clicked, this, &frmFamilias_record::Command2_Click);
}

void frmFamilias_record::Form_Load()
{
    qv::db::Connection& c = Db();
    modControlFill::ControlFill(c, m_cod, PickerSql(FundPick::FamilyDegrees),
                                QStringLiteral("grau_descrit"), QStringLiteral("codabc_id"));
    modControlFill::ControlFill(c, m_sexo, PickerSql(FundPick::Sexes), QStringLiteral("descrit"),
                                QStringLiteral("sexo_id"));
    modControlFill::ControlFill(c, m_seguradora, PickerSql(FundPick::FamilyInsurers),
                                QStringLiteral("descrit"), QStringLiteral("seguradora_id"));
    // A QComboBox selects its first entry when it is filled from empty. Clearing all three keeps a
    // new record from starting with a degree, sex or insurer that nobody chose.
    for (QComboBox* box : {m_cod, m_sexo, m_seguradora})
        box->setCurrentIndex(-1);
    // A new relative needs the lists but has no row to read, so this test comes after the filling.
    if (Socio_Familia_ID == 0)
        return;
    QString error;
    const std::optional<FamilyRow> r = ReadFamilyMember(c, Socio_Familia_ID, &error);
    if (!r) {
        Report(objectName(), QStringLiteral("Form_Load"), error);
        return;
    }
    if (!r->found)
        return;
    m_nome->setText(qv::TextOrEmpty(r->nome));
    m_noEmpresa->setText(qv::TextOrEmpty(r->noEmpresa));
    LoadPicker(m_nascimento, r->nascimento);
    LoadPicker(m_carencia, r->carencia);
    choose(m_cod, r->codAbcId);
    choose(m_sexo, r->sexo);
    choose(m_seguradora, r->seguradoraId);
    m_inactivo->setChecked(qv::IsNonZero(r->inactivo));
}

// The right is asked for the member who owns the plan, taken from Main, not for the relative.
// Denied or failed, the window stays open and Socio_Familia_ID is unchanged.
void frmFamilias_record::Command1_Click()
{
    const qint32 member = Main ? Main->Contacto_ID : 0;
    if (!MayChangeMember(member))
        return;
    // Filled by position, so the order of these values must follow the order of FamilyInput's
    // fields.
    FamilyInput in{Socio_Familia_ID, member, m_nome->text(), choice(m_cod), choice(m_sexo), PickerValue(m_nascimento),
                   PickerValue(m_carencia), choice(m_seguradora), m_noEmpresa->text(), m_inactivo->isChecked()};
    qint32 id = Socio_Familia_ID;
    if (!Tell(SaveFamilyMember(Db(), in, &id), this, QStringLiteral("Command1_Click")))
        return;
    // Must come before close(), which runs closeEvent at once. For a new relative saved as 57,
    // closeEvent then looks for "#57"; with the old 0 it would look for "#0" and not find the new
    // row.
    Socio_Familia_ID = id;
    close();
}

void frmFamilias_record::Command2_Click()
{
    close();
}

// Runs on each way of closing, OK, Cancelar or the title bar, so the list is refilled even when
// nothing was saved. Main is a QPointer and turns null if the plan window has been destroyed, in
// which case the refresh is skipped.
void frmFamilias_record::closeEvent(QCloseEvent* e)
{
    if (Main) {
        Main->Fill_Familiares();
        QTreeWidget* list = Main->familyList();
        // Has to match the key format written by Fill_Familiares. The search runs after the
        // refill, because that replaces every item in the list.
        const QString key = QStringLiteral("#%1").arg(Socio_Familia_ID);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == key) {
                list->setCurrentItem(list->topLevelItem(i));
                list->scrollToItem(list->topLevelItem(i));
                break;
            }
    }
    QWidget::closeEvent(e);
}

} // namespace qv::membership::fund
