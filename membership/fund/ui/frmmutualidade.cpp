/*
 * Shows and edits one member's subscription to the fund together with its income and benefit
 * lists. Contacto_ID has to be set before Form_Load, which reads the row, fills both lists and
 * lets Paint enable the controls that fit the check box. That box is the central state: Paint,
 * FXActivo_Click and Command2_Click read it, and a click on it can write to the database at once,
 * while the other fields wait for OK. Records are edited in child dialogs that call
 * Fill_Mutualidade or Fill_Beneficios back by name after saving.
 */
#include "frmmutualidade.h"
#include "frmrendimento.h"
#include "fundstore.h"
#include "fundui.h"
#include "incomes.h"
#include "moddata.h"
#include "modcontrols.h"
#include "prompter.h"
#include "qvvariant.h"
#include "windowplace.h"
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership::fund {

namespace {

const QString kNone = QStringLiteral("Não existem registos listados.");

void paintList(QTreeWidget* list, bool on)
{
    list->setEnabled(on);
    list->setStyleSheet(on ? QStringLiteral("background: palette(base);") : QStringLiteral("background: palette(button);"));
}

} // namespace

frmMutualidade::frmMutualidade(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Mutualidade"));
    Place(this, "frmMutualidade", 0, 0, 8400, 8400);
    setFixedSize(size());
    qv::ui::SetPlace(this, qv::ui::Place::CentreOnScreen);
    HeaderBand(this, 8400, &m_name, &m_number);
    m_activo = new QCheckBox(QStringLiteral("Subscrição de Mutualidade"), this);
    Place(m_activo, "FXActivo", 360, 1140, 3600, 300);
    Place(new QLabel(QStringLiteral("Nº Mutualidade:"), this), "Label1", 360, 1620, 1800, 255);
    m_no = new QLineEdit(this);
    m_no->setAlignment(Qt::AlignCenter);
    Place(m_no, "FXMutualidade_No", 2200, 1590, 1500, 330);
    Place(new QLabel(QStringLiteral("Data de Admissão:"), this), "Label2", 360, 2070, 1800, 255);
    m_data = DatePicker(this, "FXMutualidade_Data");
    Place(m_data, "FXMutualidade_Data", 2200, 2040, 1800, 330);
    Place(new QLabel(QStringLiteral("Data de Demissão:"), this), "Label3", 4300, 2070, 1800, 255);
    m_rescisao = DatePicker(this, "FXMutualidade_Data_Rescisao");
    Place(m_rescisao, "FXMutualidade_Data_Rescisao", 6100, 2040, 1800, 330);
    Place(new QLabel(QStringLiteral("Histórico de Rendimentos:"), this), "Label4", 360, 2580, 3000, 255);
    m_incomeBar = RecordToolbar(this, "Toolbar3");
    Place(m_incomeBar, "Toolbar3", 6600, 2460, 1400, 360);
    m_incomes = ReportList(this, "ListView1", {{QStringLiteral("Data"), 1450, false}, {QStringLiteral("Rendimento"), 1600, true},
                                               {QStringLiteral("Complemento"), 1600, true}});
    Place(m_incomes, "ListView1", 360, 2880, 7640, 1900);
    Place(new QLabel(QStringLiteral("Histórico de Benefícios:"), this), "Label5", 360, 4950, 3000, 255);
    m_benefitBar = RecordToolbar(this, "Toolbar1");
    Place(m_benefitBar, "Toolbar1", 6600, 4830, 1400, 360);
    m_benefits = ReportList(this, "ListView2", {{QStringLiteral("Data"), 1350, false}, {QStringLiteral("Percentagem"), 800, true},
                                                {QStringLiteral("Benefício"), 2000, true}, {QStringLiteral("Capital"), 1800, true}});
    Place(m_benefits, "ListView2", 360, 5250, 7640, 1900);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    Place(ok, "Command2", 4900, 7560, 1500, 420);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    Place(cancel, "Command1", 6500, 7560, 1500, 420);
    connect(ok, &QPushButton::clicked, this, &frmMutualidade::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmMutualidade::Command1_Click);
    // clicked fires for the user's clicks and not for setChecked, so Form_Load and the rollbacks
    // in FXActivo_Click can set the box without starting another write.
    connect(m_activo, &QCheckBox::clicked, this, &frmMutualidade::FXActivo_Click);
    connect(m_incomeBar, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar3_ButtonClick(a->objectName()); });
    connect(m_benefitBar, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar1_ButtonClick(a->objectName()); });
    connect(m_incomes, &QTreeWidget::itemDoubleClicked, this, [this] { openRecord(true, SelectedId(m_incomes)); });
    connect(m_benefits, &QTreeWidget::itemDoubleClicked, this, [this] { openRecord(false, SelectedId(m_benefits)); });
}

void frmMutualidade::Form_Load()
{
    QString error;
    const std::optional<FundRow> row = ReadFundRow(Db(), Contacto_ID, &error);
    // No value means the read failed, and the form stays unfilled. A value with found false means
    // there is no row for the member: the fields then keep their initial state, while the header
    // and lists are still loaded.
    if (!row) {
        Report(objectName(), QStringLiteral("Form_Load"), error);
        return;
    }
    if (row->found) {
        LoadPicker(m_data, row->data);
        LoadPicker(m_rescisao, row->dataRescisao);
        if (qv::IsEmptyOrNull(row->noDiverso1))
            m_no->clear();
        else if (!modControls::LoadControl(m_no, row->noDiverso1, 6)) {
            Report(objectName(), QStringLiteral("Form_Load"), QStringLiteral("Type mismatch"));
            return;
        }
        m_activo->setChecked(row->subscribed());
    }
    if (const std::optional<Header> h = ReadHeader(Db(), Contacto_ID, &error)) {
        m_name->setText(h->name);
        m_number->setText(h->number);
    } else {
        Report(objectName(), QStringLiteral("Form_Load"), error);
    }
    Fill_Mutualidade();
    Fill_Beneficios();
    Paint();
}

void frmMutualidade::Fill_Mutualidade()
{
    FillIncomeList(m_incomes, Contacto_ID, objectName());
}

void frmMutualidade::Fill_Beneficios()
{
    // Cleared before the query, so a refill after a save does not double the rows, and a failed
    // query leaves an empty list instead of old data.
    m_benefits->clear();
    QString error;
    qv::db::RecordsetPtr rs = BenefitList(Db(), Contacto_ID, &error);
    if (!rs) {
        Report(objectName(), QStringLiteral("Fill_Beneficios"), error);
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        auto* item = new QTreeWidgetItem(m_benefits);
        // The record's id stays with the row, in the first column's UserRole, as text with a # in
        // front: benef_id 17 becomes #17.
        item->setData(0, Qt::UserRole, QStringLiteral("#") + rs->Value(QStringLiteral("benef_id")).toString());
        item->setText(0, modData::ListField(rs, QStringLiteral("data"), 1));
        item->setText(1, modData::ListField(rs, QStringLiteral("percentagem"), 5));
        item->setText(2, modData::ListField(rs, QStringLiteral("descrit"), 3));
        item->setText(3, modData::ListField(rs, QStringLiteral("capital"), 4));
        for (int col = 1; col <= 3; ++col)
            item->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The two dates exclude each other: admission can be edited while the box is ticked, Data de
// Demissão while it is not. The number, both toolbars and both lists follow the tick, so the
// histories cannot be opened or changed from here while the member is not subscribed.
void frmMutualidade::Paint()
{
    const bool on = m_activo->isChecked();
    m_data->setEnabled(on);
    m_rescisao->setEnabled(!on);
    m_no->setEnabled(on);
    m_no->setStyleSheet(on ? QStringLiteral("background: palette(base);") : QStringLiteral("background: palette(button);"));
    for (QToolBar* bar : {m_incomeBar, m_benefitBar})
        for (QAction* a : bar->actions())
            a->setEnabled(on);
    paintList(m_incomes, on);
    paintList(m_benefits, on);
}

// Changes only the text box in the member window; an empty text clears it. The box is looked up by
// object name, so renaming FXNo_Diverso1 there would silently stop the update.
void frmMutualidade::setMainNumber(const QString& text)
{
    if (!Main)
        return;
    if (auto* box = Main->findChild<QLineEdit*>(QStringLiteral("FXNo_Diverso1")))
        box->setText(text);
}

void frmMutualidade::FXActivo_Click()
{
    const bool ticked = m_activo->isChecked();
    // the box writes the member's row at once
    if (!MayChangeMember(Contacto_ID)) {
        // The click has already flipped the box, so a refusal flips it back. Paint has not run
        // yet, and the other controls still match.
        m_activo->setChecked(!ticked);
        return;
    }
    Paint();
    if (!ticked) {
        // Unticking stores the shown number first. If that fails, the tick and the enabled state
        // are restored and the member window keeps its number; m_no goes on showing the number
        // either way.
        if (!Tell(KeepFormerNumber(Db(), Contacto_ID, m_no->text()), this, QStringLiteral("FXActivo_Click"))) {
            m_activo->setChecked(true);
            Paint();
            return;
        }
        setMainNumber(QString());
        return;
    }
    QString error;
    const std::optional<FundRow> row = ReadFundRow(Db(), Contacto_ID, &error);
    if (!row) {
        Report(objectName(), QStringLiteral("FXActivo_Click"), error);
        return;
    }
    // A former number replaces whatever the field shows. It is only displayed here, with no write
    // on this path; Command2_Click passes it to SaveFund.
    if (row->found && !qv::IsEmptyOrNull(row->noAnt) && !modControls::LoadControl(m_no, row->noAnt, 6)) {
        Report(objectName(), QStringLiteral("FXActivo_Click"), QStringLiteral("Type mismatch"));
        return;
    }
    const QString shown = m_no->text().trimmed();
    // Empty and 0 both count as having no number. With a former number 123 the field now shows 123
    // and nothing is drawn; with no former number and an empty field, DrawFundNumber has to supply
    // one.
    if (shown.isEmpty() || shown == QLatin1String("0")) {
        const std::optional<qint64> n = DrawFundNumber(Db(), Contacto_ID, &error);
        if (!n) {
            // A member removed in the meantime is shown as plain information, while other errors
            // go through Report. In both cases the tick is taken back, as there is no number to
            // subscribe with.
            if (error == RemovedMeanwhile())
                qv::MsgBox(error, qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
            else
                Report(objectName(), QStringLiteral("FXActivo_Click"), error);
            m_activo->setChecked(false);
            Paint();
            return;
        }
        modControls::LoadControl(m_no, *n, 6);
    }
    setMainNumber(m_no->text());
}

void frmMutualidade::Command2_Click()
{
    if (!MayChangeMember(Contacto_ID))
        return;
    const bool ticked = m_activo->isChecked();
    // Both dates are passed whichever of them is enabled, along with the tick. The dialog stays
    // open when the save fails, and the member window changes only after it has succeeded.
    if (!Tell(SaveFund(Db(), Contacto_ID, ticked, m_no->text(), PickerValue(m_data), PickerValue(m_rescisao)), this,
              QStringLiteral("Command2_Click")))
        return;
    setMainNumber(ticked ? m_no->text() : QString());
    close();
}

// Only closes: what a click on the box has already written stays written.
void frmMutualidade::Command1_Click()
{
    close();
}

// The fields are set before Form_Load, which needs ID to choose between reading a record and
// preparing a new one, and the dialog is shown only after that. It is a child of this window, so
// it goes away with it, and otherwise deletes itself on close.
void frmMutualidade::openRecord(bool income, qint32 id)
{
    QWidget* w = nullptr;
    if (income) {
        auto* d = new frmRendimento(this);
        d->Main = this;
        d->Contacto_ID = Contacto_ID;
        d->ID = id;
        d->Form_Load();
        w = d;
    } else {
        auto* d = new frmBeneficio(this);
        d->Main = this;
        d->Contacto_ID = Contacto_ID;
        d->ID = id;
        d->Form_Load();
        w = d;
    }
    w->show();
}

void frmMutualidade::removeRecord(bool income)
{
    QTreeWidget* list = income ? m_incomes : m_benefits;
    if (list->topLevelItemCount() == 0 || !list->currentItem()) {
        qv::MsgBox(kNone, qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
        return;
    }
    if (qv::MsgBox(QStringLiteral("Deseja remover o registo selecionado?"), qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Remover"))
        != qv::Mb::Yes)
        return;
    if (!MayChangeMember(Contacto_ID))
        return;
    const qint32 id = SelectedId(list);
    if (!Tell(income ? RemoveIncome(Db(), id, Contacto_ID) : RemoveBenefit(Db(), id), this,
              income ? QStringLiteral("Toolbar3_ButtonClick") : QStringLiteral("Toolbar1_ButtonClick")))
        return;
    // The row is taken out only after the database removal has succeeded. Deleting a
    // QTreeWidgetItem also detaches it from its tree, so no refill is needed.
    delete list->currentItem();
}

void frmMutualidade::Toolbar3_ButtonClick(const QString& key)
{
    if (key == QLatin1String("adicionar"))
        openRecord(true, 0);
    else if (key == QLatin1String("abrir")) {
        if (m_incomes->topLevelItemCount() == 0 || !m_incomes->currentItem())
            qv::MsgBox(kNone, qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
        else
            openRecord(true, SelectedId(m_incomes));
    } else if (key == QLatin1String("remover"))
        removeRecord(true);
}

// Takes the same keys as Toolbar3_ButtonClick, but false selects the benefit list and
// frmBeneficio.
void frmMutualidade::Toolbar1_ButtonClick(const QString& key)
{
    if (key == QLatin1String("adicionar"))
        openRecord(false, 0);
    else if (key == QLatin1String("abrir")) {
        if (m_benefits->topLevelItemCount() == 0 || !m_benefits->currentItem())
            qv::MsgBox(kNone, qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
        else
            openRecord(false, SelectedId(m_benefits));
    } else if (key == QLatin1String("remover"))
        removeRecord(false);
}

} // namespace qv::membership::fund
