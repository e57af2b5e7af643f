/*
 * Runs the editor for a search definition's fields and tables, keeping the working copy in two
 * list widgets until OK is pressed. Form_Load fills the lists, and each row carries a key that
 * tells a sub-dialog which entry to edit. Adding, editing and removing work on the rows and set
 * m_changed; Command2_Click then reads the rows back and saves them in one transaction. Locked
 * selects what is saved: the user's print widths while it is set, the whole definition once the
 * password has cleared it.
 */
#include "frmdefinircampos.h"
#include "connection.h"
#include "editorsupport.h"
#include "frmdefinircampossub.h"
#include "prompter.h"
#include "unlockpassword.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::finder::editors {

namespace {
const QString kForm = QStringLiteral("frmDefinirCampos");
const QString kTitle = QStringLiteral("Campos e Tabelas");
// The key sits in column 0 beside the visible text, under its own role, so renaming an entry does
// not change its identity.
constexpr int KeyRole = Qt::UserRole + 1;

// Headers from index shown onwards become hidden columns that still hold text: with ten headers
// and shown = 3, columns 3 to 9 serve as storage only.
QTreeWidget* makeList(QWidget* parent, const QString& name, const QStringList& headers, int shown)
{
    auto* l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setRootIsDecorated(false);
    l->setHeaderLabels(headers);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers); // labels are never edited in place
    for (int i = shown; i < headers.size(); ++i)
        l->setColumnHidden(i, true);
    return l;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QStringList keysOf(const QTreeWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->data(0, KeyRole).toString();
    return out;
}

// Linear search over the top-level rows; the first match wins and an unknown key gives nullptr,
// which callers have to expect.
QTreeWidgetItem* byKey(const QTreeWidget* l, const QString& key)
{
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->data(0, KeyRole).toString() == key)
            return l->topLevelItem(i);
    return nullptr;
}
} // namespace

// The order matters: Form_Load needs the lists and buttons made by buildWindow, and CentreOnOwner
// needs the size fixed by MakeToolWindow.
frmDefinirCampos::frmDefinirCampos(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner)
    : MainClass(mainClass), m_c(c), m_user(user)
{
    setObjectName(kForm);
    MakeToolWindow(this, owner, 7800, 5400, kTitle);
    buildWindow();
    Form_Load();
    CentreOnOwner(this);
}

void frmDefinirCampos::buildWindow()
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("&Campos"));
    TabStrip1->addTab(QStringLiteral("&Tabelas"));
    left->addWidget(TabStrip1);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QVBoxLayout(Frame1);
    // The ten columns mirror a FieldEntry: the name in column 0, then sub[0] to sub[8] in columns
    // 1 to 9.
    ListView1 = makeList(Frame1, QStringLiteral("ListView1"),
                         {QStringLiteral("Campo"), QStringLiteral("Descrição"), QStringLiteral("Tipo"), "3", "4", "5", "6", "7", "8", "9"}, 3);
    f1->addWidget(ListView1);
    auto* b1 = new QHBoxLayout;
    Command1 = button(Frame1, QStringLiteral("Command1"), QStringLiteral("&Adicionar"));
    Command5 = button(Frame1, QStringLiteral("Command5"), QStringLiteral("&Editar"));
    Command3 = button(Frame1, QStringLiteral("Command3"), QStringLiteral("&Remover"));
    b1->addWidget(Command1);
    b1->addWidget(Command5);
    b1->addWidget(Command3);
    b1->addStretch();
    f1->addLayout(b1);

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    ListView2 = makeList(Frame2, QStringLiteral("ListView2"), {QStringLiteral("Tabela"), QStringLiteral("SQL")}, 2);
    f2->addWidget(ListView2);
    auto* b2 = new QHBoxLayout;
    Command8 = button(Frame2, QStringLiteral("Command8"), QStringLiteral("&Adicionar"));
    Command6 = button(Frame2, QStringLiteral("Command6"), QStringLiteral("&Editar"));
    Command7 = button(Frame2, QStringLiteral("Command7"), QStringLiteral("&Remover"));
    b2->addWidget(Command8);
    b2->addWidget(Command6);
    b2->addWidget(Command7);
    b2->addStretch();
    f2->addLayout(b2);
    // The first tab became current before the signal is connected below, so the matching initial
    // visibility is set by hand.
    Frame2->hide();
    left->addWidget(Frame1);
    left->addWidget(Frame2);
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("&OK"));
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("&Cancelar"));
    right->addWidget(Command2);
    right->addWidget(Command4);
    right->addStretch();
    top->addLayout(right);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer stays idle until Form_DblClick starts it.
    Timer1->setInterval(0);

    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int i) {
        // The tab is recognised by its caption, ampersand included; changing the caption above but
        // not this literal would show the table frame for both tabs.
        const bool fields = TabStrip1->tabText(i) == QLatin1String("&Campos");
        Frame1->setVisible(fields);
        Frame2->setVisible(!fields);
    });
    connect(Command1, &QPushButton::clicked, this, &frmDefinirCampos::Command1_Click);
    connect(Command5, &QPushButton::clicked, this, &frmDefinirCampos::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &frmDefinirCampos::Command3_Click);
    connect(Command8, &QPushButton::clicked, this, &frmDefinirCampos::Command8_Click);
    connect(Command6, &QPushButton::clicked, this, &frmDefinirCampos::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &frmDefinirCampos::Command7_Click);
    connect(Command2, &QPushButton::clicked, this, &frmDefinirCampos::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &frmDefinirCampos::Command4_Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (Command5->isEnabled())
            Command5_Click();
    });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Goes by the button's state, so a double click on a table does nothing while the form is
        // locked.
        if (Command6->isEnabled())
            Command6_Click();
    });
    connect(Timer1, &QTimer::timeout, this, &frmDefinirCampos::Timer1_Timer);
}

void frmDefinirCampos::report(const QString& procedure, const QString& description)
{
    // The fixed number 5 is neither of the two values that go unreported, so the description gets
    // through.
    ReportEditorError(kForm, procedure, 5, description);
}

void frmDefinirCampos::Form_Load()
{
    Locked = true;
    // If the member cannot be read, the id becomes 0 and the load goes on with that.
    m_pesquisaId = MainMember(MainClass, QStringLiteral("Pesquisa_ID")).toInt();
    const DefinitionLists d = LoadDefinitionLists(m_c, m_pesquisaId, m_user);
    for (const FieldEntry& f : d.fields) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setIcon(0, EditorPicture(1));
        item->setData(0, KeyRole, f.key);
        setField(item, f);
    }
    for (const TableEntry& t : d.tables) {
        auto* item = new QTreeWidgetItem(ListView2, {t.name, t.sql});
        item->setIcon(0, EditorPicture(2));
        item->setData(0, KeyRole, t.key);
    }
    // Rows read before the failure are already in the lists and stay visible.
    if (d.failed()) {
        // Part-loaded lists must never replace the definition: locked, and no unlocked save.
        m_loadFailed = true;
        report(QStringLiteral("Form_Load"), d.message);
    }
    FrmLock();
}

// Must run after each change of Locked. Command5 is left out on purpose of access: field entries
// can still be opened while locked, when OK saves print widths instead of the definition.
void frmDefinirCampos::FrmLock()
{
    Command1->setEnabled(!Locked);
    Command3->setEnabled(!Locked);
    Command8->setEnabled(!Locked);
    Command6->setEnabled(!Locked);
    Command7->setEnabled(!Locked);
}

// ---- Entries ------------------------------------------------------------------------------------------------

QTreeWidgetItem* frmDefinirCampos::fieldItem(const QString& key) const { return byKey(ListView1, key); }
QTreeWidgetItem* frmDefinirCampos::tableItem(const QString& key) const { return byKey(ListView2, key); }

// Inverse of setField, with the same shift by one: sub[0] comes from column 1 and sub[8] from
// column 9. A change to the column layout has to be made in both.
FieldEntry frmDefinirCampos::fieldOf(const QTreeWidgetItem* item)
{
    FieldEntry f;
    f.key = item->data(0, KeyRole).toString();
    f.name = item->text(0);
    for (int i = 0; i < 9; ++i)
        f.sub[size_t(i)] = item->text(i + 1);
    return f;
}

// Writes texts only and leaves the row's key alone, so it serves new rows and existing ones alike.
void frmDefinirCampos::setField(QTreeWidgetItem* item, const FieldEntry& f)
{
    item->setText(0, f.name);
    for (int i = 0; i < 9; ++i)
        item->setText(i + 1, f.sub[size_t(i)]);
}

// Making the row current also makes it the target of the next edit or remove.
void frmDefinirCampos::showItem(QTreeWidgetItem* item)
{
    item->treeWidget()->setCurrentItem(item);
    item->treeWidget()->scrollToItem(item);
}

// Ignores f.key: the new row gets a key from NextFreeKey, and setField does not overwrite it.
QTreeWidgetItem* frmDefinirCampos::appendField(const FieldEntry& f)
{
    auto* item = new QTreeWidgetItem(ListView1);
    item->setIcon(0, EditorPicture(1));
    item->setData(0, KeyRole, NextFreeKey(keysOf(ListView1)));
    setField(item, f);
    showItem(item);
    return item;
}

QTreeWidgetItem* frmDefinirCampos::appendTable(const QString& name, const QString& sql)
{
    const QString key = NextFreeKey(keysOf(ListView2));
    auto* item = new QTreeWidgetItem(ListView2, {name, sql});
    item->setIcon(0, EditorPicture(2));
    item->setData(0, KeyRole, key);
    showItem(item);
    return item;
}

// Skipping exceptKey lets an entry keep its own name. With rows k1 "Nome" and k2 "Data", asking
// for "Nome" gives false when k1 is excepted and true when k2 is.
bool frmDefinirCampos::fieldNameTaken(const QString& name, const QString& exceptKey) const
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->data(0, KeyRole).toString() != exceptKey && SameFieldName(item->text(0), name))
            return true;
    }
    return false;
}

// Rebuilds the entries from the row texts in list order, hidden columns included, so whatever is
// to be saved must have been written to the row.
QVector<FieldEntry> frmDefinirCampos::fields() const
{
    QVector<FieldEntry> out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        out.append(fieldOf(ListView1->topLevelItem(i)));
    return out;
}

QVector<TableEntry> frmDefinirCampos::tables() const
{
    QVector<TableEntry> out;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView2->topLevelItem(i);
        out.append({item->data(0, KeyRole).toString(), item->text(0), item->text(1)});
    }
    return out;
}

// ---- Buttons ------------------------------------------------------------------------------------------------

void frmDefinirCampos::openFieldDialog(bool update)
{
    auto* d = new frmDefinirCamposSub(this);
    d->Update = update;
    // With update set, a current row must exist, because it is dereferenced here; Command5_Click
    // checks this beforehand.
    d->PKey = update ? ListView1->currentItem()->data(0, KeyRole).toString() : QString();
    // Runs after Update and PKey are assigned, so that both are in place during the load.
    d->Form_Load();
    d->show();
    m_lastDialog = d;
}

void frmDefinirCampos::openTableDialog(bool update)
{
    auto* d = new frmDefinirCamposSub1(this);
    d->Update = update;
    // Same precondition as for fields: Command6_Click passes true only when a table row is
    // current.
    d->PKey = update ? ListView2->currentItem()->data(0, KeyRole).toString() : QString();
    d->Form_Load();
    d->show();
    m_lastDialog = d;
}

bool frmDefinirCampos::askRemove(const QString& what, const QString& text)
{
    // The entry's name is appended after arg() has run, so a "%1" inside the name stays literal.
    return qv::MsgBox(QStringLiteral("Tem a certeza que deseja remover %1 '").arg(what) + text + QStringLiteral("' ?"),
                      qv::Mb::YesNo + qv::Mb::Question, kTitle)
           == qv::Mb::Yes;
}

void frmDefinirCampos::Command1_Click()
{
    // Set when the dialog opens, not when it is accepted, so OK runs a save even if the dialog was
    // cancelled.
    m_changed = true;
    openFieldDialog(false);
}

void frmDefinirCampos::Command5_Click()
{
    if (ListView1->topLevelItemCount() == 0 || !ListView1->currentItem())
        return;
    m_changed = true;
    openFieldDialog(true);
}

void frmDefinirCampos::Command3_Click()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (ListView1->topLevelItemCount() == 0 || !item)
        return;
    if (!askRemove(QStringLiteral("o campo"), item->text(0)))
        return;
    m_changed = true;
    // Deleting a QTreeWidgetItem also takes it out of its list; the stored definition is not
    // touched until OK.
    delete item;
}

void frmDefinirCampos::Command8_Click()
{
    m_changed = true;
    openTableDialog(false);
}

void frmDefinirCampos::Command6_Click()
{
    m_changed = true;
    if (ListView2->topLevelItemCount() > 0 && ListView2->currentItem())
        openTableDialog(true);
}

void frmDefinirCampos::Command7_Click()
{
    QTreeWidgetItem* item = ListView2->currentItem();
    if (ListView2->topLevelItemCount() == 0 || !item)
        return;
    if (!askRemove(QStringLiteral("a tabela"), item->text(0)))
        return;
    m_changed = true;
    // Only the table's row goes; the field list is neither changed nor searched for uses of this
    // table.
    delete item;
}

// Nothing is written before OK, so closing is enough to drop the edits; WA_DeleteOnClose then
// disposes of the window.
void frmDefinirCampos::Command4_Click() { close(); }

void frmDefinirCampos::Command2_Click()
{
    if (!m_changed) {
        close();
        return;
    }
    // Only the unlocked save is refused after a failed load, since it alone passes both lists to
    // SaveDefinition.
    if (!Locked && m_loadFailed) {
        qv::MsgBox(QStringLiteral("A definição da pesquisa não foi lida por completo: os campos e tabelas não podem "
                                  "ser gravados. Feche o editor e corrija a definição."),
                   qv::Mb::Exclamation, kTitle);
        return;
    }
    qv::db::Transaction tr(m_c);
    QString err;
    const bool ok = Locked ? SaveUserPrintWidths(m_c, m_pesquisaId, m_user, fields(), &err)
                           : SaveDefinition(m_c, m_pesquisaId, fields(), tables(), &err);
    // A failed save skips the commit, and either failure ends in a rollback. When err is empty, as
    // after a failed commit, the connection's own text is reported. The window stays open with
    // m_changed still set, so OK can be tried again.
    if (!ok || !tr.commit()) {
        tr.rollback();
        report(QStringLiteral("Command2_Click"), err.isEmpty() ? m_c.LastErrorText() : err);
        return;
    }
    m_changed = false;
    close();
}

// ---- Unlocking ----------------------------------------------------------------------------------------------

void frmDefinirCampos::mouseDoubleClickEvent(QMouseEvent* e)
{
    Form_DblClick();
    QWidget::mouseDoubleClickEvent(e);
}

void frmDefinirCampos::Form_DblClick()
{
    if (m_timerSpent)
        return;
    // A further double click within these 100 ms restarts the wait; once the timer has fired,
    // m_timerSpent makes later ones do nothing.
    Timer1->setInterval(100);
    Timer1->start();
}

void frmDefinirCampos::Timer1_Timer()
{
    // A QTimer repeats by default, so it is stopped before the password box opens.
    Timer1->stop();
    Timer1->setInterval(0);
    // Only a dynamic property on the QTimer, with no effect on its ticking; m_timerSpent is what
    // limits the form to one password prompt.
    Timer1->setProperty("Enabled", false);
    m_timerSpent = true;
    Locked = false;
    const QString typed = qv::prompter().PasswordBox(QStringLiteral("Acesso protegido por password:"),
                                                     QStringLiteral("Acesso Restrito"));
    if (!PasswordUnlocks(typed)) {
        qv::MsgBox(QStringLiteral("Password inválida! Alguns campos estão bloqueados e só o administrador da rede "
                                  "poderá os poderá utilizar."),
                   qv::Mb::Critical, QStringLiteral("Acesso Restrito"));
        Locked = true;
    }
    // Runs for either outcome, so the buttons follow Locked. After a failed load a correct
    // password still enables them, but Command2_Click goes on refusing the save.
    FrmLock();
}

} // namespace qv::finder::editors
