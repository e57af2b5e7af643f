/*
 * Edits one menu item row together with its two ordered lists of field names. The control table
 * drives build(), which files text and check boxes in maps keyed by column name; Form_Load and
 * Command1_Click walk the same maps, so loading and saving stay in step. Combo boxes are handled
 * one by one, because the submenus depend on the chosen menu and the tables on the chosen search.
 * Form_Load must reach its last line before the form counts as loaded.
 */
#include "frmtbmenumainitems.h"
#include "frmsecurity.h"
#include "menunodes.h"
#include "menurows.h"
#include "modcontrols.h"
#include "prompter.h"
#include "qvvariant.h"
#include "securityui.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv::workbench {

using namespace qv::menuadmin;

namespace {

const QString Module = QStringLiteral("frmtbMenu_Main_Items");

// Ties a control's object name to a row column and a caption. For text and check boxes the column
// is also the map key, so it must be unique within its map or a later control would replace an
// earlier one.
struct Bound {
    const char* control;
    const char* column;
    const char* caption;
};

// The controls below the three type lists, in the order they are laid out and tabbed through: text boxes,
// check boxes (a run of them shares one row), the search and table lists, the four find fields in one row.
enum class Kind { Text, Check, Search, Table, Finds };
struct Placed {
    Kind kind;
    Bound bound;
};
// A new Text or Check entry is created, loaded and saved by the loops of this class without
// further code. For example, "FXObs" becomes a line edit kept as m_boxes["obs"]. The Search and
// Table entries have members of their own, and their columns are named by hand when loading and
// saving.
const Placed Controls[] = {{Kind::Text, {"FXDescrit", "descrit", "Descrit:"}},
                           {Kind::Text, {"FXObs", "obs", "Obs:"}},
                           {Kind::Text, {"FXOrdem", "ordem", "Ordem:"}},
                           {Kind::Text, {"FXSQL_Command", "sql_command", "SQL Command:"}},
                           {Kind::Text, {"FXSQL_Where", "sql_where", "SQL Where:"}},
                           {Kind::Text, {"FXSQL_Order", "sql_order", "SQL Order:"}},
                           {Kind::Search, {"FXPesquisa_ID", "pesquisa_id", "Pesquisa ID:"}},
                           {Kind::Text, {"FXData_Field", "data_field", "Data Field:"}},
                           {Kind::Text, {"FXData_Inicio", "data_inicio", "Data Inicio:"}},
                           {Kind::Text, {"FXData_Fim", "data_fim", "Data Fim:"}},
                           {Kind::Check, {"FXNovo", "novo", "Novo"}},
                           {Kind::Check, {"FXAbrir", "abrir", "Abrir"}},
                           {Kind::Check, {"FXApagar", "apagar", "Apagar"}},
                           {Kind::Check, {"FXImprimir", "imprimir", "Imprimir"}},
                           {Kind::Check, {"FXPesquisa", "pesquisa", "Pesquisa"}},
                           {Kind::Text, {"FXClass", "class", "Class:"}},
                           {Kind::Check, {"FXStartup", "startup", "Startup"}},
                           {Kind::Check, {"FXHas_Security", "has_security", "Has Security Objects"}},
                           {Kind::Text, {"FXFind_View", "find_view", "Find View:"}},
                           {Kind::Table, {"FXTabela", "tabela", "Tabela  (FND):"}},
                           {Kind::Finds, {"", "", "Find_Field:"}}};
// These four boxes share the single Finds row and its label, so their own captions stay empty.
const Bound FindFields[] = {{"FXFind_Field", "find_field", ""},
                            {"FXFind_Field1", "find_field1", ""},
                            {"FXFind_Field2", "find_field2", ""},
                            {"FXFind_Field3", "find_field3", ""}};

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

FrmTbMenuMainItems::FrmTbMenuMainItems(QWidget* owner, qv::db::Connection& c)
    : MenuEditor(owner, c, Module, QStringLiteral("tbMenu_Main_Items"))
{
    build();
}

// Lays out a grid with labels in column 0, fields across columns 1 to 3 and the search import
// button in column 4. It creates controls and connections but reads no data.
void FrmTbMenuMainItems::build()
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // row is captured by reference and moves on after each call, so the row just filled is row - 1
    // for code that follows.
    auto addRow = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row, 1, 1, 3);
        ++row;
    };
    // Created in the order of the form, which is also the order Tab goes through them.
    m_menu = combo(this, "FXMenu_ID");
    addRow(QStringLiteral("Menu ID:"), m_menu);
    m_sub = combo(this, "FXSub_ID");
    addRow(QStringLiteral("SUB ID:"), m_sub);
    m_task = combo(this, "FXTask");
    addRow(QStringLiteral("Tipo:"), m_task);
    QHBoxLayout* checks = nullptr;
    for (const Placed& p : Controls) {
        const QString column = QLatin1String(p.bound.column);
        const QString caption = QString::fromUtf8(p.bound.caption);
        // Any other kind ends a run of check boxes, and the next check box then opens a new row.
        // "Novo" to "Pesquisa" share one row, the "Class:" box ends it, and "Startup" and "Has
        // Security Objects" share the next.
        if (p.kind != Kind::Check)
            checks = nullptr;
        switch (p.kind) {
        case Kind::Text: {
            auto* e = new QLineEdit(this);
            e->setObjectName(QLatin1String(p.bound.control));
            m_boxes.insert(column, e);
            addRow(caption, e);
            break;
        }
        case Kind::Check: {
            if (!checks) {
                checks = new QHBoxLayout;
                grid->addLayout(checks, row++, 1, 1, 3);
            }
            auto* box = new QCheckBox(caption, this);
            box->setObjectName(QLatin1String(p.bound.control));
            m_checks.insert(column, box);
            checks->addWidget(box);
            break;
        }
        case Kind::Search: {
            m_pesquisa = combo(this, p.bound.control);
            addRow(caption, m_pesquisa);
            auto* imp = button(this, QStringLiteral("Command5"), QStringLiteral("Importar FND"));
            // addRow has already moved to the next row, so row - 1 puts the button beside the
            // search list.
            grid->addWidget(imp, row - 1, 4);
            connect(imp, &QPushButton::clicked, this, &FrmTbMenuMainItems::Command5_Click);
            break;
        }
        case Kind::Table:
            m_tabela = combo(this, p.bound.control);
            addRow(caption, m_tabela);
            break;
        case Kind::Finds: {
            auto* finds = new QHBoxLayout;
            for (const Bound& b : FindFields) {
                auto* e = new QLineEdit(this);
                e->setObjectName(QLatin1String(b.control));
                // The find fields go into the same map as the other text boxes, which is how the
                // general load and save loops reach them.
                m_boxes.insert(QLatin1String(b.column), e);
                finds->addWidget(e);
            }
            grid->addWidget(new QLabel(caption, this), row, 0);
            grid->addLayout(finds, row++, 1, 1, 3);
            break;
        }
        }
    }

    // Builds the two lists side by side in one grid row: list 1 takes columns 0 and 1, list 2
    // takes columns 2 and 3. row is therefore advanced only after the loop.
    for (int n : {1, 2}) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("List%1").arg(n));
        (n == 1 ? m_list1 : m_list2) = list;
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(n == 1 ? QStringLiteral("Campos Listados:") : QStringLiteral("Ordem:"), this));
        column->addWidget(list);
        auto* buttons = new QHBoxLayout;
        const QString prefix = QStringLiteral("List%1_").arg(n);
        auto* add = button(this, prefix + QStringLiteral("Adicionar"), QStringLiteral("+"));
        auto* rem = button(this, prefix + QStringLiteral("Remover"), QStringLiteral("-"));
        auto* open = button(this, prefix + QStringLiteral("Abrir"), QStringLiteral("Abrir"));
        // n is captured by value, so each button keeps the number of its own list after the loop
        // has ended.
        connect(add, &QPushButton::clicked, this, [this, n] { ListAdicionar(n); });
        connect(rem, &QPushButton::clicked, this, [this, n] { ListRemover(n); });
        connect(open, &QPushButton::clicked, this, [this, n] { ListAbrir(n); });
        buttons->addWidget(add);
        buttons->addWidget(rem);
        buttons->addWidget(open);
        column->addLayout(buttons);
        grid->addLayout(column, row, n == 1 ? 0 : 2, 1, 2);
    }
    ++row;
    // A double click in the field list and any click in the order list open the clicked entry.
    connect(m_list1, &QListWidget::itemDoubleClicked, this, [this] { ListAbrir(1); });
    connect(m_list2, &QListWidget::itemClicked, this, [this] { ListAbrir(2); });

    auto* commands = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (FrmTbMenuMainItems::*slot)();
    } cmds[] = {{"Command3", "Importar Campos", &FrmTbMenuMainItems::Command3_Click},
                {"Command4", "Importar Defs", &FrmTbMenuMainItems::Command4_Click},
                {"Command1", "&Ok", &FrmTbMenuMainItems::Command1_Click},
                {"Command2", "&Cancelar", &FrmTbMenuMainItems::Command2_Click}};
    for (const auto& cmd : cmds) {
        auto* b = button(this, QLatin1String(cmd.name), QString::fromUtf8(cmd.caption));
        connect(b, &QPushButton::clicked, this, cmd.slot);
        commands->addWidget(b);
        // The stretch after "Command4" separates the two import buttons from Ok and Cancel.
        if (QLatin1String(cmd.name) == QLatin1String("Command4"))
            commands->addStretch();
    }
    grid->addLayout(commands, row, 0, 1, 5);
    // The five commands close the tab order, in their numbers' order ("Importar FND" too).
    QWidget* last = findChild<QPushButton*>(QStringLiteral("List2_Abrir"));
    // The buttons are found by object name, so "List2_Abrir" and "Command1" to "Command5" must
    // keep their names. They stand as 3, 4, 1, 2 in the bottom row, with 5 beside the search list,
    // but Tab visits them as 1, 2, 3, 4, 5.
    for (int n = 1; n <= 5; ++n) {
        QWidget* next = findChild<QPushButton*>(QStringLiteral("Command%1").arg(n));
        setTabOrder(last, next);
        last = next;
    }

    // currentIndexChanged also fires when code changes the index, not just on a user's choice.
    // Form_Load blocks the signals where it sets these two combo boxes for that reason.
    connect(m_menu, &QComboBox::currentIndexChanged, this, &FrmTbMenuMainItems::FXMenu_ID_Click);
    connect(m_pesquisa, &QComboBox::currentIndexChanged, this, &FrmTbMenuMainItems::FXPesquisa_ID_Click);
    setFixedSize(sizeHint().expandedTo(QSize(security::Px(9600), 0)));
}

// Returns the texts from top to bottom; this sequence is what Command1_Click hands to SaveItem.
QStringList FrmTbMenuMainItems::Entries(int n) const
{
    QStringList entries;
    const QListWidget* list = List(n);
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// Fills the submenu list for the menu now chosen. A failure is reported here under the name the
// caller passes in, so callers only need to stop on false.
bool FrmTbMenuMainItems::fillSubs(const QString& procedure)
{
    modErrors::RtError err;
    if (!security::FillCombo(m_c, m_sub,
                             PickerSql::SubMenus(),
                             {security::ChosenId(m_menu)}, QStringLiteral("descrit"), QStringLiteral("sub_id"), &err)) {
        security::Report(Module, procedure, err);
        return false;
    }
    return true;
}

// Fills the table list for the chosen search. The id column is left empty because a table is
// identified by its name: Form_Load finds it by text and Command1_Click saves the text.
bool FrmTbMenuMainItems::fillTables(const QString& procedure)
{
    modErrors::RtError err;
    if (!security::FillCombo(m_c, m_tabela,
                             PickerSql::SearchTables(),
                             {security::ChosenId(m_pesquisa)}, QStringLiteral("name"), QString(), &err)) {
        security::Report(Module, procedure, err);
        return false;
    }
    return true;
}

// Without a chosen menu the submenus are emptied and no query is run.
void FrmTbMenuMainItems::FXMenu_ID_Click()
{
    if (m_menu->currentIndex() < 0)
        m_sub->clear();
    else
        fillSubs(QStringLiteral("FXMenu_ID_Click"));
}

void FrmTbMenuMainItems::FXPesquisa_ID_Click()
{
    if (m_pesquisa->currentIndex() >= 0)
        fillTables(QStringLiteral("FXPesquisa_ID_Click"));
}

// Fills the independent lists first, then the row, then the lists that depend on its values, and
// last the two field lists. An error is reported and ends the load at once.
void FrmTbMenuMainItems::Form_Load()
{
    const QString procedure = QStringLiteral("Form_Load");
    modErrors::RtError err;
    // The load counts as failed until the last line is reached, so each early return below leaves
    // the flag set without having to do so itself.
    m_loadFailed = true;
    if (!security::FillCombo(m_c, m_menu, PickerSql::MainMenus(), {},
                             QStringLiteral("descrit"), QStringLiteral("menu_id"), &err)) {
        security::Report(Module, procedure, err);
        return;
    }
    m_task->clear();
    m_task->addItems({QStringLiteral("SQL"), QStringLiteral("LST")});
    // Adding items to an empty combo box selects the first, so this clears it and a new item
    // starts without a type.
    m_task->setCurrentIndex(-1);
    if (!security::FillCombo(m_c, m_pesquisa, PickerSql::Searches(),
                             {}, QStringLiteral("chave"), QStringLiteral("pesquisa_id"), &err)) {
        security::Report(Module, procedure, err);
        return;
    }
    QVariantMap v;
    bool found = false;
    if (!ReadItemRow(m_c, ID, &v, &found, &err)) {
        security::Report(Module, procedure, err);
        return;
    }
    if (found) {
        {
            // Without the blocker, setting the menu would run FXMenu_ID_Click and query the
            // submenus, and fillSubs below would query them again. Blocked, they are filled once,
            // and a failure stops the load and is reported under Form_Load.
            const QSignalBlocker block(m_menu);
            modControls::LoadControl(m_menu, v.value(QStringLiteral("menu_id")), 0);
        }
        if (m_menu->currentIndex() >= 0) {
            if (!fillSubs(procedure))
                return;
            // The stored submenu can be selected only after fillSubs has put the submenus of this
            // menu in the list.
            modControls::LoadControl(m_sub, v.value(QStringLiteral("sub_id")), 0);
        }
        const QVariant task = v.value(QStringLiteral("task"));
        // findText gives -1 for a text that isn't in the list, so an unknown type shows as no
        // choice, just like an empty or null one.
        m_task->setCurrentIndex(qv::IsEmptyOrNull(task) ? -1 : m_task->findText(task.toString()));
        for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
            modControls::LoadControl(it.value(), v.value(it.key()), 0);
        for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
            modControls::LoadControl(it.value(), v.value(it.key()), 0);
        {
            // As with the menu, this keeps FXPesquisa_ID_Click from filling the tables a second
            // time.
            const QSignalBlocker block(m_pesquisa);
            modControls::LoadControl(m_pesquisa, v.value(QStringLiteral("pesquisa_id")), 0);
        }
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::number(ID));
        if (m_pesquisa->currentIndex() >= 0) {
            if (!fillTables(procedure))
                return;
            const QVariant tabela = v.value(QStringLiteral("tabela"));
            // This must follow fillTables, since the name is looked up among the tables just
            // listed. A name that isn't there leaves no table chosen.
            m_tabela->setCurrentIndex(qv::IsEmptyOrNull(tabela) ? -1 : m_tabela->findText(tabela.toString()));
        }
    }
    // Each list shows what was read of it, also when the reading failed.
    for (int n : {1, 2}) {
        QStringList names;
        const bool read = ReadFieldNames(m_c, n == 1 ? QStringLiteral("tbMenu_Main_Items_Fields")
                                                     : QStringLiteral("tbMenu_Main_Items_Fields_Order"),
                                         ID, &names, &err);
        List(n)->addItems(names);
        if (!read) {
            security::Report(Module, procedure, err);
            return;
        }
    }
    // Reached only when every read succeeded, which is what lets the form be saved.
    m_loadFailed = false;
}

// Adds the answer at the end of the list; an empty answer adds nothing. Equal entries are
// accepted.
void FrmTbMenuMainItems::ListAdicionar(int list)
{
    const QString answer = qv::prompter().InputBox(QStringLiteral("Digite valor:"), QStringLiteral("Inserir valor"));
    if (!answer.isEmpty())
        List(list)->addItem(answer);
}

void FrmTbMenuMainItems::ListRemover(int list)
{
    QListWidget* l = List(list);
    // An item can be current without being selected, so both are tested. With no selection nothing
    // happens, and deleting the item also removes it from the list.
    if (QListWidgetItem* item = l->currentItem(); item && item->isSelected())
        delete item;
}

void FrmTbMenuMainItems::ListAbrir(int list)
{
    QListWidget* l = List(list);
    QListWidgetItem* selected = l->currentItem();
    // A current entry that isn't selected is treated as no entry, so its text is not offered in
    // the prompt.
    if (selected && !selected->isSelected())
        selected = nullptr;
    const QString answer = qv::prompter().InputBox(QStringLiteral("Digite valor:"), QStringLiteral("Inserir valor"),
                                                   selected ? selected->text() : QString());
    if (answer.isEmpty() || !selected)
        return;
    const QList<QListWidgetItem*> same = l->findItems(selected->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    for (int i = 0; i < l->count(); ++i)
        if (same.contains(l->item(i))) {
            // The text is replaced in place, so the entry keeps its position and the saved
            // sequence doesn't shift.
            l->item(i)->setText(answer);
            return;
        }
}

// Checks the menu and the order before collecting anything, so a refused input leaves both the
// form and the database unchanged. Blank text boxes are saved as Null.
void FrmTbMenuMainItems::Command1_Click()
{
    if (refuseUnloaded())
        return;
    if (m_menu->currentIndex() < 0) {
        qv::MsgBox(QStringLiteral("Tem de indicar o Menu Principal"), qv::Mb::Information);
        m_menu->setFocus();
        return;
    }
    // A blank order is stored as Null, like every blank box of the item.
    QLineEdit* ordemBox = m_boxes.value(QStringLiteral("ordem"));
    QVariant ordem = TrimmedOrNull(ordemBox->text());
    qint32 typed = 0;
    // Only an order that isn't blank is parsed, so a blank one passes without a message.
    if (!qv::IsEmptyOrNull(ordem) && !ParseOrdem(ordemBox->text(), &typed)) {
        qv::MsgBox(OrdemMessage(), qv::Mb::Information, windowTitle());
        ordemBox->setFocus();
        return;
    }
    // Replaces the typed text with its number, so that an integer and not a string goes to the
    // save.
    if (!qv::IsEmptyOrNull(ordem))
        ordem = typed;
    ItemRow item;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        item.values.insert(it.key(), TrimmedOrNull(it.value()->text()));
    // Must come after the loop, which has just stored the order box as text under the same key;
    // this overwrites it with the parsed number or Null.
    item.values.insert(QStringLiteral("ordem"), ordem);
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        item.values.insert(it.key(), it.value()->isChecked() ? 1 : 0);
    // Turns a combo box without a choice into Null and not into an empty text.
    auto chosenText = [](const QComboBox* c) { return c->currentIndex() < 0 ? qv::Null() : QVariant(c->currentText()); };
    item.values.insert(QStringLiteral("task"), chosenText(m_task));
    item.values.insert(QStringLiteral("tabela"), chosenText(m_tabela));
    // The check at the top guarantees a chosen menu here, while the submenu and the search may be
    // without one.
    item.values.insert(QStringLiteral("menu_id"), security::ChosenId(m_menu));
    item.values.insert(QStringLiteral("sub_id"), security::ChosenId(m_sub));
    item.values.insert(QStringLiteral("pesquisa_id"), security::ChosenId(m_pesquisa));
    item.fields = Entries(1);
    item.order = Entries(2);
    modErrors::RtError err;
    // ID is passed by address, so the save can change it before finishSave runs. On failure the
    // form stays open with all its input.
    if (!SaveItem(m_c, &ID, item, &err)) {
        security::Report(Module, QStringLiteral("Command1_Click"), err);
        return;
    }
    finishSave(NodeKind::Item);
}

} // namespace qv::workbench
