/*
 * Lets the user decide who sees one menu node and stores the choice as a single access text,
 * either "ALL" or the joined codes of a list. The first SetCaption call loads the stored text
 * through Form_Load, so ID, Tabela and TabelaKey must be set before it. The tree rows are the
 * working copy: adding and removing change rows alone, and the database is written in
 * Command1_Click. Each row carries its key under Qt::UserRole, and the code that is stored is that
 * key without its first character.
 */
#include "frmsecurityattributes.h"
#include "accesstext.h"
#include "components.h"
#include "connection.h"
#include "iusergrouppicker.h"
#include "prompter.h"
#include "securityui.h"
#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::workbench {

using namespace qv::menuadmin;
using security::Px;
using security::Report;

namespace {
const QString Module = QStringLiteral("frmSecurity_Attributes");
// The administrators' group keeps its place in every list.
const QString AdministratorsKey = QStringLiteral("#$0001");
} // namespace

FrmSecurityAttributes::FrmSecurityAttributes(QWidget* owner, qv::db::Connection& c)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_c(c)
{
    setObjectName(Module);
    // The window destroys itself once closed, so it must live on the heap and no member may be
    // used after close() has taken effect.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(Px(9180), Px(7230));

    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("TabStrip1"));
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("Segurança"));
    outer->addWidget(tabs);

    auto* layout = new QVBoxLayout(page);
    // Both radio buttons share one parent and are therefore exclusive: checking one unchecks the
    // other, and testing a single button tells which mode is on.
    m_option1 = new QRadioButton(QStringLiteral("Disponível a todos os utilizadores"), page);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option2 = new QRadioButton(QStringLiteral("Disponível apenas para os grupos e utilizadores indicados no quadro abaixo"), page);
    m_option2->setObjectName(QStringLiteral("Option2"));
    // clicked() comes from the user and not from setChecked(), which is why Form_Load calls
    // SetVisual itself after choosing an option.
    connect(m_option1, &QRadioButton::clicked, this, &FrmSecurityAttributes::SetVisual);
    connect(m_option2, &QRadioButton::clicked, this, &FrmSecurityAttributes::SetVisual);
    layout->addWidget(m_option1);
    layout->addWidget(m_option2);

    m_toolbar = new QToolBar(page);
    m_toolbar->setObjectName(QStringLiteral("Toolbar2"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct {
        const char* key;
        const char* caption;
    } buttons[] = {{"AdicionarUser", "  Adicionar Utilizador  "},
                   {"AdicionarGrupo", "    Adicionar Grupo    "},
                   {"Remover", "          Remover          "}};
    for (const auto& b : buttons) {
        QAction* a = m_toolbar->addAction(QLatin1String(b.caption));
        a->setObjectName(QLatin1String(b.key));
        // The lambda keeps its own copy of the key, because the table of buttons is gone when the
        // constructor returns.
        const QString key = QLatin1String(b.key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar2_ButtonClick(key); });
    }
    layout->addWidget(m_toolbar);

    m_list = new QTreeWidget(page);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({QStringLiteral("Utilizadores")});
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_list);

    outer->addLayout(security::OkCancelRow(this, QStringLiteral("&OK"), [this] { Command1_Click(); }, [this] { Command2_Click(); }));
    security::CenterOnScreen(this);
}

// The flag is set before the load starts, so later caption changes only alter the title and don't
// replace unsaved edits with the stored list.
void FrmSecurityAttributes::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

// Appends a row at the end; the tree owns it through the parent argument. Duplicates are not
// checked here, so addFromPicker asks hasKey first.
void FrmSecurityAttributes::addEntry(const QString& key, const QString& text, int icon)
{
    auto* item = new QTreeWidgetItem(m_list);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, key);
    item->setIcon(0, security::ListPicture(icon));
}

bool FrmSecurityAttributes::hasKey(const QString& key) const
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return true;
    return false;
}

// Drops the first character of each key: "#$0001" gives the code "$0001".
QStringList FrmSecurityAttributes::Codes() const
{
    QStringList codes;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        codes << m_list->topLevelItem(i)->data(0, Qt::UserRole).toString().mid(1);
    return codes;
}

// Picks the node kind from Tabela and TabelaKey, reads the access text and turns it into an option
// and rows. An unknown table or a failed read is reported and leaves both options as they were.
void FrmSecurityAttributes::Form_Load()
{
    m_list->clear();
    const NodeKind kind = KindOfTable(Tabela, TabelaKey);
    QString stored;
    modErrors::RtError err;
    if (kind == NodeKind::None) {
        Report(Module, QStringLiteral("Form_Load"), {modErrors::ErrInvalidProcedureCall, QStringLiteral("Tabela de menus desconhecida.")});
        return;
    }
    if (!ReadAccessText(m_c, kind, ID, &stored, &err)) {
        Report(Module, QStringLiteral("Form_Load"), err);
        return;
    }
    if (stored == QLatin1String("ALL")) {
        m_option1->setChecked(true);
    } else {
        m_option2->setChecked(true);
        QVector<AccessEntry> entries;
        // The rows are added before the result is tested, so entries delivered ahead of a failure
        // are still shown.
        const bool ok = ReadAccessEntries(m_c, stored, &entries, &err);
        for (const AccessEntry& e : entries)
            addEntry(e.key, e.text, e.icon);
        if (!ok) {
            Report(Module, QStringLiteral("Form_Load"), err);
            return;
        }
    }
    SetVisual();
}

// Enables the list and its buttons only for the second option. The rows stay in place when the
// first option is chosen, so switching back brings the same list into use again.
void FrmSecurityAttributes::SetVisual()
{
    const bool listed = m_option2->isChecked();
    m_list->setEnabled(listed);
    QPalette pal = m_list->palette();
    // The colours come from the window's palette, not from the list's, whose Base colour is
    // overwritten here and could not give the normal colour back.
    pal.setColor(QPalette::Base, listed ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    m_list->setPalette(pal);
    for (QAction* a : m_toolbar->actions())
        a->setEnabled(listed);
}

void FrmSecurityAttributes::Toolbar2_ButtonClick(const QString& key)
{
    if (key == QLatin1String("AdicionarUser"))
        addFromPicker(true);
    else if (key == QLatin1String("AdicionarGrupo"))
        addFromPicker(false);
    else if (key == QLatin1String("Remover"))
        remove();
}

// Asks the picker for users or groups, then resolves each returned code through the matching
// lookup to get the key, text and icon of its row.
void FrmSecurityAttributes::addFromPicker(bool users)
{
    const QString procedure = QStringLiteral("Toolbar2_ButtonClick");
    qv::ComponentError ce;
    QObject* picker = qv::Components::CreateObject(qv::UserGroupPickerClassId, &ce);
    if (!picker) {
        Report(Module, procedure, {ce.number, ce.description});
        return;
    }
    // The explicit QObject* type makes the variant hold a plain QObject pointer instead of one to
    // the derived connection class.
    QVariantList args{QVariant::fromValue<QObject*>(&m_c)};
    QVariant result;
    ce = qv::CallByName(picker, users ? QStringLiteral("PickUsers") : QStringLiteral("PickGroups"), args, &result);
    // The picker is deleted before its error is examined, so the failure path and the normal path
    // both release it.
    delete picker;
    if (ce) {
        Report(Module, procedure, {ce.number, ce.description});
        return;
    }
    security::WaitPointer wait;
    for (const QString& text : result.toStringList()) {
        std::optional<AccessEntry> entry;
        modErrors::RtError err;
        const QString code = text.mid(1);
        // A failed lookup ends the loop, but rows added for earlier codes remain. The wait pointer
        // is restored before the report is made.
        if (!(users ? LookupUser(m_c, code, &entry, &err) : LookupGroup(m_c, code, &entry, &err))) {
            wait.restore();
            Report(Module, procedure, err);
            return;
        }
        // A lookup can succeed without an entry; such a code is skipped silently, as is one whose
        // key is already listed.
        if (entry && !hasKey(entry->key))
            addEntry(entry->key, entry->text, entry->icon);
    }
}

void FrmSecurityAttributes::remove()
{
    if (m_list->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = m_list->currentItem();
    // Qt keeps the current item and the selection apart, so an item can be current without being
    // selected. Both are required before anything is removed.
    if (!item || !item->isSelected()) {
        Report(Module, QStringLiteral("Toolbar2_ButtonClick"),
               {modErrors::ErrObjectRequired, QStringLiteral("Não há nenhum utilizador ou grupo seleccionado.")});
        return;
    }
    if (item->data(0, Qt::UserRole).toString() == AdministratorsKey) {
        qv::MsgBox(QStringLiteral("Não pode remover o Grupo de Administradores desta politica de Segurança."),
                   qv::Mb::Information, windowTitle());
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree.
    delete item;
}

void FrmSecurityAttributes::Command1_Click()
{
    const NodeKind kind = KindOfTable(Tabela, TabelaKey);
    // The codes are joined without a separator. With the first option checked the rows are ignored
    // and "ALL" is written.
    const QString text = m_option1->isChecked() ? QStringLiteral("ALL") : Codes().join(QString());
    modErrors::RtError err;
    if (kind == NodeKind::None)
        err = {modErrors::ErrInvalidProcedureCall, QStringLiteral("Tabela de menus desconhecida.")};
    // The unknown kind is tested first, so WriteAccessText is never called with it. After either
    // failure the window stays open with the edits intact.
    if (kind == NodeKind::None || !WriteAccessText(m_c, kind, ID, text, &err)) {
        Report(Module, QStringLiteral("Command1_Click"), err);
        return;
    }
    close();
}

void FrmSecurityAttributes::Command2_Click()
{
    close();
}

} // namespace qv::workbench
