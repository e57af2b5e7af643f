/*
 * Two small dialogs that add or edit a single entry of a member's history, one for incomes and one
 * for benefits. In both, Main, Contacto_ID and ID are set first, then Form_Load reads the record,
 * or prepares a new one when ID is 0. OK checks the right to change the member, saves, has Main
 * refill its list and closes. Amounts are saved from the raw value in each box's Tag, not from the
 * displayed text.
 */
#include "fundstore.h"
#include "frmrendimento.h"
#include "components.h"
#include "fundui.h"
#include "incomes.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "qvvariant.h"
#include "windowplace.h"
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::membership::fund {

namespace {

// kind is the same number that LoadControl gets for the box: 4 for amounts, 5 for the percentage.
// top is 30 less than that of the label beside it, so the label at 1260 goes with the box at 1230.
QLineEdit* amountBox(QWidget* parent, const char* name, int top, int kind)
{
    auto* box = new QLineEdit(parent);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(box, name, 2400, top, 2200, 330);
    modControls::AttachFormatting(box, kind);
    return box;
}

void dialogFrame(QWidget* w, const char* name, const QString& caption, const QString& header)
{
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(caption);
    // Place puts the window at 0, 0, so the centring below has to come after it.
    Place(w, name, 0, 0, 5400, 3900);
    w->setFixedSize(w->size());
    qv::ui::SetPlace(w, qv::ui::Place::CentreOnScreen);
    auto* h = new QLabel(header, w);
    QFont f = h->font();
    f.setBold(true);
    h->setFont(f);
    Place(h, "Label4", 240, 180, 4800, 255);
}

} // namespace

frmRendimento::frmRendimento(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    dialogFrame(this, "frmRendimento", QStringLiteral("Rendimento"), QStringLiteral("Informações sobre o rendimento:"));
    Place(new QLabel(QStringLiteral("Data:"), this), "Label1", 600, 720, 1700, 255);
    Place(new QLabel(QStringLiteral("Rendimento:"), this), "Label2", 600, 1260, 1700, 255);
    Place(new QLabel(QStringLiteral("Complemento:"), this), "Label3", 600, 1800, 1700, 255);
    m_data = DatePicker(this, "FXData");
    Place(m_data, "FXData", 2400, 690, 2200, 330);
    m_rend1 = amountBox(this, "FXRend1", 1230, 4);
    m_rend2 = amountBox(this, "FXRend2", 1770, 4);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    Place(ok, "Command2", 2160, 3240, 1500, 420);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    Place(cancel, "Command1", 3720, 3240, 1500, 420);
    connect(ok, &QPushButton::clicked, this, &frmRendimento::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmRendimento::Command1_Click);
}

void frmRendimento::Form_Load()
{
    if (ID != 0) {
        QString error;
        const std::optional<IncomeRow> r = ReadIncome(Db(), ID, &error);
        if (!r) {
            Report(objectName(), QStringLiteral("Form_Load"), error);
            return;
        }
        if (r->found) {
            LoadPicker(m_data, r->data);
            modControls::LoadControl(m_rend1, r->rend1, 4);
            modControls::LoadControl(m_rend2, r->rend2, 4);
            // The record's own member takes over from the one set by the opener, so the rights
            // check and the save in Command2_Click work on the member it belongs to. A null keeps
            // the opener's value.
            if (!qv::IsEmptyOrNull(r->contactId))
                Contacto_ID = r->contactId.toInt();
        }
    } else {
        m_data->setDateTime(ServerNow());
        modControls::LoadControl(m_rend1, 0, 4);
        modControls::LoadControl(m_rend2, 0, 4);
    }
}

void frmRendimento::Command2_Click()
{
    if (!MayChangeMember(Contacto_ID))
        return;
    // The braces fill the struct by position, so the order must follow its declaration. Both
    // amounts come from the same function, and swapping them would still compile.
    const IncomeInput in{ID, Contacto_ID, PickerValue(m_data), modControls::Tag(m_rend1), modControls::Tag(m_rend2)};
    if (!Tell(SaveIncome(Db(), in), this, QStringLiteral("Command2_Click")))
        return;
    // Main is null once its window has been destroyed, and then only the refill is skipped. The
    // call by name keeps this file independent of frmMutualidade's header, but the compiler will
    // not notice if the method is renamed.
    if (Main) {
        QVariantList none;
        qv::CallByName(Main, QStringLiteral("Fill_Mutualidade"), none);
    }
    close();
}

void frmRendimento::Command1_Click()
{
    close();
}

frmBeneficio::frmBeneficio(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    dialogFrame(this, "frmBeneficio", QStringLiteral("Benefício"), QStringLiteral("Informações sobre o benefício:"));
    Place(new QLabel(QStringLiteral("Data:"), this), "Label1", 600, 720, 1700, 255);
    Place(new QLabel(QStringLiteral("Percentagem:"), this), "Label2", 600, 1260, 1700, 255);
    Place(new QLabel(QStringLiteral("Tipo:"), this), "Label3", 600, 1800, 1700, 255);
    Place(new QLabel(QStringLiteral("Capital:"), this), "Label5", 600, 2340, 1700, 255);
    m_data = DatePicker(this, "FXData");
    Place(m_data, "FXData", 2400, 690, 2200, 330);
    m_percent = amountBox(this, "FXPercentagem", 1230, 5);
    m_tipo = new QComboBox(this);
    Place(m_tipo, "FXTipo", 2400, 1770, 2700, 330);
    m_capital = amountBox(this, "FXCapital", 2310, 4);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    Place(ok, "Command2", 2160, 3240, 1500, 420);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    Place(cancel, "Command1", 3720, 3240, 1500, 420);
    connect(ok, &QPushButton::clicked, this, &frmBeneficio::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmBeneficio::Command1_Click);
}

void frmBeneficio::Form_Load()
{
    modControlFill::ControlFill(Db(), m_tipo, PickerSql(FundPick::BenefitTypes),
                                QStringLiteral("descrit"), QStringLiteral("tipo_id"));
    // The list must be filled before a type can be looked up in it, and the selection is cleared
    // so that a new benefit starts with no type chosen.
    m_tipo->setCurrentIndex(-1);
    if (ID == 0) {
        m_data->setDateTime(ServerNow());
        // Tag and text are both set, since the save reads the Tag. The capital box is left empty,
        // which Command2_Click passes on as capitalEmpty.
        modControls::SetTag(m_percent, QStringLiteral("0"));
        m_percent->setText(QStringLiteral("0"));
        return;
    }
    QString error;
    const std::optional<BenefitRow> r = ReadBenefit(Db(), ID, &error);
    if (!r) {
        Report(objectName(), QStringLiteral("Form_Load"), error);
        return;
    }
    if (!r->found)
        return;
    LoadPicker(m_data, r->data);
    modControls::LoadControl(m_percent, r->percentagem, 5);
    if (!qv::IsEmptyOrNull(r->tipoId))
        m_tipo->setCurrentIndex(m_tipo->findData(r->tipoId.toInt(), modControls::ItemDataRole));
    modControls::LoadControl(m_capital, r->capital, 4);
    if (!qv::IsEmptyOrNull(r->contactId))
        Contacto_ID = r->contactId.toInt();
}

void frmBeneficio::Command2_Click()
{
    if (!MayChangeMember(Contacto_ID))
        return;
    BenefitInput in;
    in.id = ID;
    in.contactId = Contacto_ID;
    in.date = PickerValue(m_data);
    in.percentRaw = modControls::Tag(m_percent);
    // With no type chosen an invalid QVariant is passed, which cannot be mistaken for a real id.
    in.tipoId = m_tipo->currentIndex() < 0 ? QVariant() : m_tipo->currentData(modControls::ItemDataRole);
    in.capitalRaw = modControls::Tag(m_capital);
    // Passed beside the raw value, so that an empty box can be told from a capital of 0.
    in.capitalEmpty = m_capital->text().isEmpty();
    if (!Tell(SaveBenefit(Db(), in), this, QStringLiteral("Command2_Click"), windowTitle()))
        return;
    if (Main) {
        QVariantList none;
        qv::CallByName(Main, QStringLiteral("Fill_Beneficios"), none);
    }
    close();
}

void frmBeneficio::Command1_Click()
{
    close();
}

} // namespace qv::membership::fund
