/*
 * Two member dialogs share this code: one edits the web-site credentials, the other the work
 * situation and its history. Both expect Contacto_ID to be set before Form_Load, and both save at
 * OK in the same order: the change right, the store, the member window through Main, then close. A
 * step that fails before that leaves the dialog open with what was typed. In the second dialog
 * CauseRule ties the cause box to the chosen situation, and FillHistorico rebuilds the history on
 * loading and after a removal.
 */
#include "frmsite.h"
#include "fundstore.h"
#include "fundui.h"
#include "memberstore.h"
#include "moddata.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "personal.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership::fund {

namespace {

const QString kSituations = PickerSql(FundPick::WorkSituations);

} // namespace

frmSite::frmSite(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Credenciais de Acesso ao Site"));
    Place(this, "frmSite", 0, 0, 6600, 4200);
    setFixedSize(size());
    HeaderBand(this, 6600, &m_name, &m_number);
    Place(new QLabel(QStringLiteral("Nome de Utilizador:"), this), "Label1", 360, 1290, 2000, 255);
    m_user = new QLineEdit(this);
    Place(m_user, "FXSite_Username", 2400, 1260, 2800, 330);
    Place(new QLabel(QStringLiteral("Palavra-passe:"), this), "Label2", 360, 1740, 2000, 255);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    Place(m_password, "FXSite_Password", 2400, 1710, 2800, 330);
    auto* gerar = new QPushButton(QStringLiteral("Gerar"), this);
    Place(gerar, "Command3", 5300, 1700, 1000, 350);
    m_show = new QCheckBox(QStringLiteral("Mostrar"), this);
    Place(m_show, "FXMostrar", 2400, 2100, 2000, 300);
    m_activo = new QCheckBox(QStringLiteral("Acesso ao site Activado"), this);
    Place(m_activo, "FXSite_Activado", 2400, 2500, 3200, 300);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    Place(ok, "Command2", 3300, 3500, 1500, 420);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    Place(cancel, "Command1", 4900, 3500, 1500, 420);
    connect(gerar, &QPushButton::clicked, this, &frmSite::Command3_Click);
    connect(ok, &QPushButton::clicked, this, &frmSite::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSite::Command1_Click);
    // Changes how the password is drawn, not its text, so ticking and unticking does not affect
    // what OK saves.
    connect(m_show, &QCheckBox::toggled, this,
            [this](bool on) { m_password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
}

// A member without stored credentials gets blank fields and the access box unticked. The header is
// read separately, so its failure does not stop the credentials from loading.
void frmSite::Form_Load()
{
    QString error;
    if (const std::optional<Header> h = ReadHeader(Db(), Contacto_ID, &error)) {
        m_name->setText(h->name);
        m_number->setText(h->number);
    }
    const std::optional<SiteRow> r = ReadSite(Db(), Contacto_ID, &error);
    if (!r) {
        Report(objectName(), QStringLiteral("Form_Load"), error);
        return;
    }
    if (r->found) {
        m_user->setText(qv::TextOrEmpty(r->username));
        m_password->setText(qv::TextOrEmpty(r->password));
        m_activo->setChecked(qv::IsNonZero(r->activo));
    }
}

// Puts the drawn password in the field, where it can still be edited; nothing is stored until OK.
// An empty result is taken as "none drawn" and leaves the present password in place.
void frmSite::Command3_Click()
{
    const QString drawn = NewSitePassword();
    if (!drawn.isEmpty())
        m_password->setText(drawn);
}

void frmSite::Command2_Click()
{
    if (!MayChangeMember(Contacto_ID))
        return;
    if (!Tell(SaveSite(Db(), Contacto_ID, m_user->text(), m_password->text(), m_activo->isChecked()), this,
              QStringLiteral("Command2_Click")))
        return;
    // Done after the save has succeeded, so the member window does not receive values that the
    // store turned down. Setting them by property name avoids depending on that window's class.
    if (Main) {
        Main->setProperty("Site_Username", m_user->text());
        Main->setProperty("Site_Password", m_password->text());
    }
    close();
}

void frmSite::Command1_Click()
{
    close();
}

frmSituacao_Laboral::frmSituacao_Laboral(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Situação Laboral"));
    Place(this, "frmSituacao_Laboral", 0, 0, 9600, 7800);
    setFixedSize(size());
    QLabel* header = nullptr;
    QLabel* unused = nullptr;
    HeaderBand(this, 9600, &header, &unused, QStringLiteral("Detalhes da Situação Laboral"), QStringLiteral(" "));
    Place(new QLabel(QStringLiteral("Data:"), this), "Label1", 360, 1230, 2200, 255);
    m_data = DatePicker(this, "FXData");
    Place(m_data, "FXData", 2600, 1200, 1800, 330);
    Place(new QLabel(QStringLiteral("Situação Laboral:"), this), "Label2", 360, 1680, 2200, 255);
    m_situacao = new QComboBox(this);
    Place(m_situacao, "FXSituacao_Laboral_ID", 2600, 1650, 4000, 330);
    Place(new QLabel(QStringLiteral("Causa / Justificação:"), this), "Label3", 360, 2130, 2200, 255);
    m_causa = new QComboBox(this);
    Place(m_causa, "FXSituacao_Laboral_Causa_ID", 2600, 2100, 4000, 330);
    Place(new QLabel(QStringLiteral("Observações:"), this), "Label4", 360, 2580, 2200, 255);
    m_obs = new QPlainTextEdit(this);
    Place(m_obs, "FXSituacao_Laboral_Obs", 2600, 2550, 6600, 1000);
    auto* bar = RecordToolbar(this, "Toolbar3", {QStringLiteral("remover")});
    Place(bar, "Toolbar3", 8600, 3650, 600, 360);
    m_list = ReportList(this, "ListView1", {{QStringLiteral("Data"), 1250, false}, {QStringLiteral("Situação Laboral"), 2900, false},
                                            {QStringLiteral("Causas"), 2500, false}, {QStringLiteral("Observações"), 2250, false}});
    Place(m_list, "ListView1", 360, 4050, 8840, 2700);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    Place(ok, "Command2", 6100, 7020, 1500, 420);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    Place(cancel, "Command1", 7700, 7020, 1500, 420);
    connect(ok, &QPushButton::clicked, this, &frmSituacao_Laboral::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmSituacao_Laboral::Command1_Click);
    connect(bar, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar3_ButtonClick(a->objectName()); });
    // Connected before Form_Load fills the lists, so index changes made by code while loading run
    // CauseRule as well as the user's own choices.
    connect(m_situacao, &QComboBox::currentIndexChanged, this, &frmSituacao_Laboral::CauseRule);
}

// Fills both lists, blanks them, and then puts the stored situation over them. A member with no
// stored situation keeps the blank boxes but still gets the history; a failed read is reported and
// stops before it.
void frmSituacao_Laboral::Form_Load()
{
    modControlFill::ControlFill(Db(), m_situacao, kSituations, QStringLiteral("descrit"), QStringLiteral("situacao_laboral_id"));
    modControlFill::ControlFill(Db(), m_causa,
                                PickerSql(FundPick::WorkSituationCauses),
                                QStringLiteral("descrit"), QStringLiteral("situacao_laboral_causa_id"));
    // Undoes the automatic selection of the first entry, so that a situation or cause is not saved
    // without having been picked.
    m_situacao->setCurrentIndex(-1);
    m_causa->setCurrentIndex(-1);
    QString error;
    const std::optional<LabourRow> r = ReadLabour(Db(), Contacto_ID, &error);
    if (!r) {
        Report(objectName(), QStringLiteral("Form_Load"), error);
        return;
    }
    if (r->found) {
        LoadPicker(m_data, r->data);
        // The null test keeps an absent id from being turned into 0 and matched with a real entry;
        // an id that is not in the list also gives -1.
        m_situacao->setCurrentIndex(qv::IsEmptyOrNull(r->situacaoId) ? -1 : m_situacao->findData(r->situacaoId.toInt(), modControls::ItemDataRole));
        // Called explicitly because currentIndexChanged stays silent when the index does not
        // change, as when the stored situation is empty and the box is already at -1.
        CauseRule();
        // Set after the rule has run, since CauseRule may clear this box and would otherwise wipe
        // the stored cause.
        m_causa->setCurrentIndex(qv::IsEmptyOrNull(r->causaId) ? -1 : m_causa->findData(r->causaId.toInt(), modControls::ItemDataRole));
        m_obs->setPlainText(qv::TextOrEmpty(r->obs));
    }
    FillHistorico();
}

// Asks the store whether the chosen situation needs a cause, passing an invalid QVariant when none
// is chosen. If not, the cause is cleared and the box locked and greyed; if so, it is unlocked and
// its present choice kept.
void frmSituacao_Laboral::CauseRule()
{
    QString error;
    const QVariant chosen = m_situacao->currentIndex() < 0 ? QVariant() : m_situacao->currentData(modControls::ItemDataRole);
    const std::optional<bool> need = NeedsCause(Db(), chosen, &error);
    // No answer is different from "no": when the lookup fails, the cause box keeps its choice and
    // its enabled state.
    if (!need) {
        Report(objectName(), QStringLiteral("FXSituacao_Laboral_ID_Click"), error);
        return;
    }
    // Clearing comes with the locking, so a cause picked for the previous situation is not left in
    // a box the user can no longer change.
    if (!*need)
        m_causa->setCurrentIndex(-1);
    m_causa->setEnabled(*need);
    m_causa->setStyleSheet(*need ? QStringLiteral("background: palette(base);") : QStringLiteral("background: palette(button);"));
}

// Clears first, so rows do not pile up on a second call and a failed query leaves the list empty.
void frmSituacao_Laboral::FillHistorico()
{
    m_list->clear();
    QString error;
    qv::db::RecordsetPtr rs = LabourHistory(Db(), Contacto_ID, &error);
    if (!rs) {
        Report(objectName(), QStringLiteral("FillHistorico"), error);
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        auto* item = new QTreeWidgetItem(m_list);
        // The archived row's id travels with the item under "#", for example "#15"; the removal
        // gets its id from the selected item through SelectedId.
        item->setData(0, Qt::UserRole, QStringLiteral("#") + rs->Value(QStringLiteral("historico_id")).toString());
        item->setText(0, modData::ListField(rs, QStringLiteral("data"), 1));
        item->setText(1, modData::ListField(rs, QStringLiteral("laboral"), 3));
        item->setText(2, modData::ListField(rs, QStringLiteral("causa"), 3));
        item->setText(3, modData::ListField(rs, QStringLiteral("obs"), 3));
    }
}

// A box with nothing selected is passed as an invalid QVariant, not as id 0. The values are read
// from the controls after the right is granted, and nothing in the member window changes unless
// the save succeeds.
void frmSituacao_Laboral::Command2_Click()
{
    if (!MayChangeMember(Contacto_ID))
        return;
    const QVariant situacao = m_situacao->currentIndex() < 0 ? QVariant() : m_situacao->currentData(modControls::ItemDataRole);
    const QVariant causa = m_causa->currentIndex() < 0 ? QVariant() : m_causa->currentData(modControls::ItemDataRole);
    if (!Tell(SaveLabour(Db(), Contacto_ID, PickerValue(m_data), situacao, causa, m_obs->toPlainText()), this,
              QStringLiteral("Command2_Click")))
        return;
    // The position is copied, not the id, so the member window's list must hold the same
    // situations in the same order as this one. If one list were sorted or filtered differently,
    // index 2 here would select another situation there.
    if (Main) {
        // set as the member window's own loading does: its reaction to a user's choice does not run
        if (auto* list = Main->findChild<QComboBox*>(QStringLiteral("FXSituacao_Laboral_ID")))
            list->setCurrentIndex(m_situacao->currentIndex());
        if (auto* date = Main->findChild<QDateEdit*>(QStringLiteral("FXData_Situacao_Laboral")))
            date->setDate(m_data->date());
        // Comes last, so that a change flag raised by setting the two fields above is cleared as
        // well; the data shown there has just been saved.
        Main->setProperty("prpAlteracoes", false);
    }
    close();
}

void frmSituacao_Laboral::Command1_Click()
{
    close();
}

// One test drops other keys, an empty list and a missing selection, all without a message. After
// that come the user's confirmation, the change right and the removal, so a "no" at either point
// leaves the history untouched.
void frmSituacao_Laboral::Toolbar3_ButtonClick(const QString& key)
{
    if (key != QLatin1String("remover") || m_list->topLevelItemCount() == 0 || !m_list->currentItem())
        return;
    if (qv::MsgBox(QStringLiteral("Deseja remover o registo selecionado?"), qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Remover"))
        != qv::Mb::Yes)
        return;
    if (!MayChangeMember(Contacto_ID))
        return;
    // Reads the history again instead of deleting the one item, so the list shows what the store
    // now holds.
    if (Tell(RemoveLabourHistory(Db(), SelectedId(m_list)), this, QStringLiteral("Toolbar3_ButtonClick")))
        FillHistorico();
}

} // namespace qv::membership::fund
