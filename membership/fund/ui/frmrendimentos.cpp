/*
 * Shows one member's recorded incomes in a list, and holds the function that opens the fund
 * dialogs by name. The opener sets Contacto_ID first and then calls Form_Load, which fills the
 * name and number at the top and after them the list. Toolbar buttons and double-clicks lead
 * either to frmRendimento, which receives this window as its Main, or to a removal in the store
 * followed by dropping the row.
 */
#include "frmrendimentos.h"
#include "frmmutualidade.h"
#include "frmrendimento.h"
#include "frmimpressoes.h"
#include "frmseguro.h"
#include "frmsite.h"
#include "fundstore.h"
#include "fundui.h"
#include "incomes.h"
#include "moddata.h"
#include "prompter.h"
#include "windowplace.h"
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership::fund {

frmRendimentos::frmRendimentos(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rendimentos"));
    Place(this, "frmRendimentos", 0, 0, 7500, 6000);
    // Has to follow Place: size() is read at this moment and frozen, so an earlier call would lock
    // the default size.
    setFixedSize(size());
    qv::ui::SetPlace(this, qv::ui::Place::CentreOnScreen);
    HeaderBand(this, 7500, &m_name, &m_number);
    Place(new QLabel(QStringLiteral("Histórico de Rendimentos:"), this), "Label1", 240, 1200, 3000, 255);
    m_bar = RecordToolbar(this, "Toolbar3");
    Place(m_bar, "Toolbar3", 5800, 1080, 1400, 360);
    m_list = ReportList(this, "ListView1", {{QStringLiteral("Data"), 1850, false}, {QStringLiteral("Rendimento"), 2501, true},
                                            {QStringLiteral("Complemento"), 2501, true}});
    Place(m_list, "ListView1", 240, 1500, 7000, 3600);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    Place(close, "Command1", 5740, 5300, 1500, 420);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The action's objectName is the key that Toolbar3_ButtonClick compares, so renaming an action
    // silently disconnects its button.
    connect(m_bar, &QToolBar::actionTriggered, this, [this](QAction* a) { Toolbar3_ButtonClick(a->objectName()); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { open(SelectedId(m_list)); });
}

void frmRendimentos::Form_Load()
{
    QString error;
    if (const std::optional<Header> h = ReadHeader(Db(), Contacto_ID, &error)) {
        m_name->setText(h->name);
        m_number->setText(h->number);
    } else {
        Report(objectName(), QStringLiteral("Form_Load"), error);
    }
    Fill_Mutualidade();
}

void frmRendimentos::Fill_Mutualidade()
{
    FillIncomeList(m_list, Contacto_ID, objectName());
}

// An id of 0 asks for a new income, as the "adicionar" button does. The fields are set before
// Form_Load so that the record window knows its member and row when it loads.
void frmRendimentos::open(qint32 id)
{
    auto* d = new frmRendimento(this);
    d->Main = this;
    d->Contacto_ID = Contacto_ID;
    d->ID = id;
    d->Form_Load();
    d->show();
}

void frmRendimentos::Toolbar3_ButtonClick(const QString& key)
{
    // Tested up front but used by "abrir" and "remover" alone; adding needs no selected row.
    const bool none = m_list->topLevelItemCount() == 0 || !m_list->currentItem();
    const QString kNone = QStringLiteral("Não existem registos listados.");
    if (key == QLatin1String("adicionar")) {
        open(0);
    } else if (key == QLatin1String("abrir")) {
        if (none)
            qv::MsgBox(kNone, qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
        else
            open(SelectedId(m_list));
    } else if (key == QLatin1String("remover")) {
        if (none) {
            qv::MsgBox(kNone, qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
            return;
        }
        if (qv::MsgBox(QStringLiteral("Deseja remover o registo selecionado?"), qv::Mb::YesNo | qv::Mb::Question,
                       QStringLiteral("Remover"))
            != qv::Mb::Yes)
            return;
        // Asked after the user's confirmation and before the store is touched; a refusal leaves
        // both the row and the database as they were.
        if (!MayChangeMember(Contacto_ID))
            return;
        // The row leaves the list once Tell returns true. Deleting a QTreeWidgetItem also takes it
        // out of its tree, so the list is not read again.
        if (Tell(RemoveIncome(Db(), SelectedId(m_list), Contacto_ID), this, QStringLiteral("Toolbar3_ButtonClick")))
            delete m_list->currentItem();
    }
}

// Each dialog gets its member id before Form_Load, which reads by it, and is shown after loading.
// That order matters to frmSeguro, whose Paint uses isVisible() to tell loading from a user's
// click. True means a window was shown, not that its data could be read, since Form_Load returns
// nothing.
bool OpenFundDialog(const QString& name, qint32 contactId, QWidget* main)
{
    QWidget* w = nullptr;
    if (name == QLatin1String("frmMutualidade")) {
        auto* d = new frmMutualidade(main);
        d->Main = main;
        d->Contacto_ID = contactId;
        d->Form_Load();
        w = d;
    } else if (name == QLatin1String("frmRendimentos")) {
        auto* d = new frmRendimentos(main);
        d->Main = main;
        d->Contacto_ID = contactId;
        d->Form_Load();
        w = d;
    } else if (name == QLatin1String("frmSeguro")) {
        auto* d = new frmSeguro(main);
        d->Main = main;
        d->Contacto_ID = contactId;
        d->Form_Load();
        w = d;
    } else if (name == QLatin1String("frmSite")) {
        auto* d = new frmSite(main);
        d->Main = main;
        d->Contacto_ID = contactId;
        d->Form_Load();
        w = d;
    } else if (name == QLatin1String("frmSituacao_Laboral")) {
        auto* d = new frmSituacao_Laboral(main);
        d->Main = main;
        d->Contacto_ID = contactId;
        d->Form_Load();
        w = d;
    } else if (name == QLatin1String("frmImpressoes")) {
        auto* d = new frmImpressoes; // modeless and without an owner
        d->ObjMain = main;
        d->Related_ID = contactId;
        w = d;
    } else {
        return false;
    }
    w->show();
    return true;
}

} // namespace qv::membership::fund
