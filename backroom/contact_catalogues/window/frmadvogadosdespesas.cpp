/*
 * Edits one expense type: description, price and calculation base. Form_Load fills the base list,
 * then loads the row named by m_id, or sets up a blank form when m_id is 0. Saving takes the price
 * from the tag of its box and the base from the item data of the combo, stores the returned id and
 * passes it to the console's refill.
 */
#include "frmadvogadosdespesas.h"
#include "consolecallback.h"
#include "contactconsole.h"
#include "currency.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "faultlog.h"
#include "lawcatalogues.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qv::contactcat {

namespace {
const QString kForm = QStringLiteral("frmAdvogadosDespesas");
}

frmAdvogadosDespesas::frmAdvogadosDespesas(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Tipos de Despesas"));
    m_descrit = new QLineEdit(this);
    m_descrit->setObjectName(QStringLiteral("FXDescrit"));
    m_preco = new QLineEdit(this);
    m_preco->setObjectName(QStringLiteral("FXPreco"));
    modControls::AttachFormatting(m_preco, 4);
    m_base = new QComboBox(this);
    m_base->setObjectName(QStringLiteral("FXBase_ID"));
    m_base->setEditable(false);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command1"));
    auto* g = new QGridLayout(this);
    qv::catalogs::AddField(g, 0, QStringLiteral("Descrição:"), m_descrit, 2);
    qv::catalogs::AddField(g, 1, QStringLiteral("Preço:"), m_preco, 2);
    qv::catalogs::AddField(g, 2, QStringLiteral("Base:"), m_base, 2);
    g->addWidget(ok, 3, 1);
    g->addWidget(cancel, 3, 2);
    connect(ok, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(m_preco, &QLineEdit::textEdited, this, [this] { m_priceTyped = true; });
}

void frmAdvogadosDespesas::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    // The bases must be in the list before findData further down can match one of them.
    modControlFill::ControlFill(c, m_base, BasesSql(), QStringLiteral("descrit"), QStringLiteral("base_id"));
    // Starts with no base chosen, so a new expense type does not silently take the first one.
    m_base->setCurrentIndex(-1);
    if (m_id == 0) {
        m_descrit->clear();
        modControls::LoadControl(m_preco, 0, 4);
        return;
    }
    bool ok = true;
    const std::optional<ExpenseType> e = LoadExpenseType(c, m_id, &ok);
    if (!ok)
        qv::ReportErrorText(kForm, QStringLiteral("Form_Load"), c.LastErrorText());
    // Reached after a failed read, already reported above, as well as for a missing row; either
    // way the boxes are left alone.
    if (!e)
        return;
    m_descrit->setText(e->descrit);
    modControls::LoadControl(m_preco, e->price, 4);
    // findData gives -1 when the base is not in the list, so an unknown base shows as none chosen,
    // just like a null one.
    m_base->setCurrentIndex(e->baseId.isNull() ? -1 : m_base->findData(e->baseId.toInt(), modControls::ItemDataRole));
}

void frmAdvogadosDespesas::Command2_Click()
{
    // A typed price is formatted first because EuroBoxValue reads the amount from the tag, not
    // from the visible text.
    if (m_priceTyped) {
        modControls::FormatOnLostFocus(m_preco, 4);
        m_priceTyped = false;
    }
    const QVariant price = EuroBoxValue(m_preco);
    // Index -1 means no base is chosen and is handed to SaveExpenseType as Null.
    const QVariant base = m_base->currentIndex() < 0 ? QVariant() : m_base->currentData(modControls::ItemDataRole);
    const Outcome o = SaveExpenseType(Data::SqlServer(), m_id, m_descrit->text(), price, base);
    // The form stays open with its entries, so the user can correct them and press OK again.
    if (!o.done()) {
        qv::TellOutcome(o, kForm, QStringLiteral("Command2_Click"), QString(), this);
        return;
    }
    // Set before the callback, which passes m_id on: a new type must reach the console with its
    // saved id, not with 0.
    m_id = qint32(o.id);
    CallIfShown(m_main, ExpenseTypesNode(), QStringLiteral("Fill_Advogados_Precos"), {m_id});
    close();
}

} // namespace qv::contactcat
