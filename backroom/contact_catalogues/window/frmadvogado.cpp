/*
 * Edits one lawyer: a contact picked through the search server, a price per minute and an
 * available flag. The contact's id lives in the tag of a read-only box whose text is just the
 * name, and saving takes the id from that tag. Form_Load needs m_id set beforehand. Saving stores
 * the returned id, asks the console to refill its lawyers if it still shows them, and closes the
 * form.
 */
#include "frmadvogado.h"
#include "components.h"
#include "console.h"
#include "consolecallback.h"
#include "contactconsole.h"
#include "currency.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "faultlog.h"
#include "lawcatalogues.h"
#include "modcontrols.h"
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <memory>

namespace qv::contactcat {

namespace {
const QString kForm = QStringLiteral("frmAdvogado");
} // namespace

frmAdvogado::frmAdvogado(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Definições de Advogado"));
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar2"));
    QAction* procurar = m_toolbar->addAction(QStringLiteral("Procurar"));
    procurar->setObjectName(QStringLiteral("Procurar"));
    m_contacto = new QLineEdit(this);
    m_contacto->setObjectName(QStringLiteral("FXContacto_ID"));
    // The name must go with the id in the tag, which typing would not change, so the box takes no
    // typing.
    m_contacto->setReadOnly(true);
    modControls::SetButtonFace(m_contacto, true);
    m_preco = new QLineEdit(this);
    m_preco->setObjectName(QStringLiteral("FXPreco"));
    modControls::AttachFormatting(m_preco, 4);
    m_activo = new QCheckBox(QStringLiteral("Activo:"), this);
    m_activo->setObjectName(QStringLiteral("FXActivo"));
    m_activo->setLayoutDirection(Qt::RightToLeft);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command2"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command1"));

    auto* g = new QGridLayout(this);
    g->addWidget(m_toolbar, 0, 0, 1, 3);
    qv::catalogs::AddField(g, 1, QStringLiteral("Nome:"), m_contacto, 2);
    qv::catalogs::AddField(g, 2, QStringLiteral("Valor:"), m_preco);
    g->addWidget(new QLabel(QStringLiteral("p/ minuto.")), 2, 2);
    g->addWidget(m_activo, 3, 0);
    g->addWidget(new QLabel(QStringLiteral("(Disponibilidade para criar novos registos)")), 3, 1, 1, 2);
    g->addWidget(ok, 4, 1);
    g->addWidget(cancel, 4, 2);

    connect(procurar, &QAction::triggered, this, [this] { Toolbar2_ButtonClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // textEdited fires on the user's edits and not on setText, so filling the box from code does
    // not raise the flag.
    connect(m_preco, &QLineEdit::textEdited, this, [this] { m_priceTyped = true; });
}

void frmAdvogado::Form_Load()
{
    bool ok = true;
    const std::optional<Lawyer> l = LoadLawyer(Data::SqlServer(), m_id, &ok);
    if (!ok) {
        qv::ReportErrorText(kForm, QStringLiteral("Form_Load"), Data::SqlServer().LastErrorText());
        return;
    }
    // The read worked but found no row for this id: the price starts at 0 and the other boxes stay
    // as built.
    if (!l) {
        modControls::LoadControl(m_preco, 0, 4);
        return;
    }
    // A null contact leaves the tag alone; Command2_Click turns an empty tag back into Null.
    if (!l->contactId.isNull())
        modControls::SetTag(m_contacto, l->contactId.toString());
    m_contacto->setText(l->name);
    modControls::LoadControl(m_preco, l->price, 4);
    m_activo->setChecked(l->active);
}

void frmAdvogado::Toolbar2_ButtonClick()
{
    qv::ComponentError err;
    // Created by name and owned here, so the search server is released on every way out.
    std::unique_ptr<QObject> server(qv::Components::CreateObject(QStringLiteral("QvSearchServer.General"), &err));
    if (!server) {
        qv::ReportErrorText(kForm, QStringLiteral("Toolbar2_ButtonClick"), err.description);
        return;
    }
    const qv::console::BackroomSession& s = qv::console::BackroomSession::instance();
    QVariantList login{s.CurrentUser, s.CurrentPassword};
    qv::CallByName(server.get(), QStringLiteral("Login"), login);
    QVariantList args{QStringLiteral("CCC01"), false, QVariant(), QVariant(), QVariant(), QVariant(), false};
    QVariant picked;
    if (const qv::ComponentError e = qv::CallByName(server.get(), QStringLiteral("Pesquisar"), args, &picked); e) {
        qv::ReportErrorText(kForm, QStringLiteral("Toolbar2_ButtonClick"), e.description);
        return;
    }
    // A result that is empty or not a number also becomes 0 and is treated as nothing picked.
    const qint64 id = picked.toLongLong();
    if (id == 0)
        return; // nothing picked: the contact stays
    bool ok = true;
    // Tag and text change together, and only once the name is found, so the box never shows one
    // contact while holding another's id. A failed lookup is reported; a contact that does not
    // exist leaves both as they were.
    if (const std::optional<QString> name = ContactName(Data::SqlServer(), id, &ok)) {
        modControls::SetTag(m_contacto, QString::number(id));
        m_contacto->setText(*name);
    } else if (!ok) {
        qv::ReportErrorText(kForm, QStringLiteral("Toolbar2_ButtonClick"), Data::SqlServer().LastErrorText());
    }
}

void frmAdvogado::Command2_Click()
{
    // This has to happen before EuroBoxValue is called below, since that takes the amount from the
    // box's tag and looks at the text only to see whether it is empty.
    if (m_priceTyped) {
        // A typed price not yet formatted (the box may still have the focus).
        modControls::FormatOnLostFocus(m_preco, 4);
        m_priceTyped = false;
    }
    const QString tag = modControls::Tag(m_contacto);
    // A contact never picked goes out as Null and not as an empty string, and so does a price box
    // without text.
    const Outcome o = SaveLawyer(Data::SqlServer(), m_id, tag.isEmpty() ? QVariant() : QVariant(tag), m_activo->isChecked(), EuroBoxValue(m_preco));
    // When the save did not go through, the form stays open with what was entered, and neither
    // m_id nor the console is touched.
    if (!qv::TellOutcome(o, kForm, QStringLiteral("Command2_Click"), QString()))
        return;
    m_id = qint32(o.id);
    CallIfShown(m_main, LawyersNode(), QStringLiteral("Fill_Advogados"));
    close();
}

} // namespace qv::contactcat
