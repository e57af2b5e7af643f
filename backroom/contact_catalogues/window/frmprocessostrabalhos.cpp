/*
 * Edits one type of work: a description and an ordered list of text definitions. The list widget
 * is the working copy: adding, changing and removing touch only the widget, and nothing is written
 * until Command2_Click hands the description and all rows to SaveWorkType. Changing and removing
 * find their row through firstEqualToSelected, which goes by text. Cancelling just closes the
 * form, and the changes are lost.
 */
#include "frmprocessostrabalhos.h"
#include "consolecallback.h"
#include "contactconsole.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "faultlog.h"
#include "lawcatalogues.h"
#include "prompter.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qv::contactcat {

namespace {
const QString kForm = QStringLiteral("frmProcessosTrabalhos");
}

frmProcessosTrabalhos::frmProcessosTrabalhos(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Definições de Trabalhos"));
    m_descrit = new QLineEdit(this);
    m_descrit->setObjectName(QStringLiteral("FXDescrit"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton* add = button("List1_Adicionar", "+");
    QPushButton* remove = button("List1_Remover", "-");
    QPushButton* open = button("List1_Abrir", "Abrir");
    QPushButton* ok = button("Command2", "&OK");
    QPushButton* cancel = button("Command1", "&Cancelar");
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Descrição do Trabalho:")), 0, 0, 1, 3);
    g->addWidget(m_descrit, 1, 0, 1, 3);
    g->addWidget(m_list, 2, 0, 4, 2);
    g->addWidget(add, 2, 2);
    g->addWidget(remove, 3, 2);
    g->addWidget(open, 4, 2);
    g->addWidget(ok, 6, 1);
    g->addWidget(cancel, 6, 2);
    connect(add, &QPushButton::clicked, this, [this] { List1_Adicionar_Click(); });
    connect(remove, &QPushButton::clicked, this, [this] { List1_Remover_Click(); });
    connect(open, &QPushButton::clicked, this, [this] { List1_Abrir_Click(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { List1_Abrir_Click(); });
    connect(ok, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void frmProcessosTrabalhos::Form_Load()
{
    bool ok = true;
    const std::optional<WorkType> w = LoadWorkType(Data::SqlServer(), m_id, &ok);
    if (!ok)
        qv::ReportErrorText(kForm, QStringLiteral("Form_Load"), Data::SqlServer().LastErrorText());
    // A failed read, reported above, and a missing row both leave the form blank.
    if (!w)
        return;
    m_descrit->setText(w->descrit);
    // addItems appends, so this counts on the list still being empty.
    m_list->addItems(w->definitions);
}

// Gives the first row whose text equals the selected one's, not the selected position: with rows
// A, B, A and the third selected it returns 0. The comparison is case-sensitive. Returns -1 when
// nothing is selected.
int frmProcessosTrabalhos::firstEqualToSelected() const
{
    const QListWidgetItem* selected = m_list->currentItem();
    // A list can have a current item that is not selected, so both are tested.
    if (!selected || !selected->isSelected())
        return -1;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text() == selected->text())
            return i;
    return -1;
}

void frmProcessosTrabalhos::List1_Adicionar_Click()
{
    const QString typed = qv::prompter().InputBox(QStringLiteral("Digite valor:"), QStringLiteral("Inserir valor"), QString());
    // An empty answer adds nothing, so no blank definition gets in this way.
    if (!typed.isEmpty())
        m_list->addItem(typed);
}

void frmProcessosTrabalhos::List1_Abrir_Click()
{
    const QListWidgetItem* selected = m_list->currentItem();
    // The prompt starts from the selected text, or blank when no row is selected.
    const QString current = selected && selected->isSelected() ? selected->text() : QString();
    const QString typed = qv::prompter().InputBox(QStringLiteral("Digite valor:"), QStringLiteral("Inserir valor"), current);
    if (typed.isEmpty())
        return;
    // The row is looked up by its old text, which is still in the list here. With rows A, B, A,
    // the third selected and C typed, the list becomes C, B, A.
    if (const int at = firstEqualToSelected(); at >= 0)
        m_list->item(at)->setText(typed);
}

void frmProcessosTrabalhos::List1_Remover_Click()
{
    // takeItem removes the item from the list and hands its ownership to the caller, so it must be
    // deleted here.
    if (const int at = firstEqualToSelected(); at >= 0)
        delete m_list->takeItem(at);
}

void frmProcessosTrabalhos::Command2_Click()
{
    // Rows are gathered from top to bottom, duplicates included, so SaveWorkType gets them in the
    // order shown.
    QStringList entries;
    for (int i = 0; i < m_list->count(); ++i)
        entries << m_list->item(i)->text();
    const Outcome o = SaveWorkType(Data::SqlServer(), m_id, m_descrit->text(), entries);
    if (!qv::TellOutcome(o, kForm, QStringLiteral("Command2_Click"), windowTitle()))
        return; // nothing written: the description and the list stay for another try
    // Only a completed save gets here; the form then holds the id of the saved row.
    m_id = qint32(o.id);
    CallIfShown(m_main, WorkTypesNode(), QStringLiteral("Fill_Trabalhos_Tipos"));
    close();
}

} // namespace qv::contactcat
