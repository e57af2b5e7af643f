/*
 * Edits two lists of permission entries shown as one table. The host's texts are parsed into
 * m_users and m_groups, named when the connection is open, and drawn by fill(). The lists are what
 * counts: a tick in the table goes to SetRight, which changes the entry and then sets the ticks
 * from it. Table rows number the users first and the groups after them, and each method taking a
 * row depends on that order.
 */
#include "qvaccessbox.h"
#include "boxwidgets.h"
#include "prompter.h"
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv::contacts {

QvAccessBox::QvAccessBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvAccessBox1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_view = ui::listView(this, v, {QStringLiteral("Nome"), QStringLiteral("Código"), QStringLiteral("Abrir"),
                                          QStringLiteral("Alterar"), QStringLiteral("Remover"), QStringLiteral("Permissões")}, &m_model);
    // The model sends this signal for changes made by code as well, which m_filling masks. Columns
    // 0 and 1 hold name and code, so column 2 is operation 0 and column 5 operation 3.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (m_filling || item->column() < 2)
            return;
        SetRight(item->row(), item->column() - 2, item->checkState() == Qt::Checked);
    });
}

// Replaces the users without calling markChanged(), as the text comes from the host and is no
// edit. With no open connection the entries are still listed, and a later load() names them.
void QvAccessBox::setUserCode(const QString& text)
{
    m_users = ParseEntries(text);
    if (db() && db()->State() == 1)
        NameEntries(*db(), m_users);
    fill();
}

void QvAccessBox::setGroupCode(const QString& text)
{
    m_groups = ParseEntries(text);
    if (db() && db()->State() == 1)
        NameEntries(*db(), m_groups);
    fill();
}

// With 2 users and 3 groups, row 3 is group 1 and row 5 gives null. The pointer leads into the
// list itself, so it must not be kept across an insert or a removal.
AccessEntry* QvAccessBox::at(int row)
{
    if (row < 0)
        return nullptr;
    if (row < m_users.size())
        return &m_users[row];
    row -= int(m_users.size());
    return row < m_groups.size() ? &m_groups[row] : nullptr;
}

// Unlike at(), this has no answer for a row out of range: the caller keeps it from 0 to
// entryCount() - 1.
const AccessEntry& QvAccessBox::entry(int row) const
{
    return row < m_users.size() ? m_users.at(row) : m_groups.at(row - m_users.size());
}

void QvAccessBox::fill()
{
    m_filling = true;
    m_model->removeRows(0, m_model->rowCount());
    for (int r = 0; r < entryCount(); ++r) {
        const AccessEntry& e = entry(r);
        QList<QStandardItem*> items{new QStandardItem(e.whole() ? e.name : QString()),
                                    new QStandardItem(e.whole() ? e.code : e.text())};
        // An entry that is not whole gets four cells without a check box, so it can't be ticked,
        // and its raw text stands in the code column.
        for (int op = 0; op < 4; ++op) {
            auto* tick = new QStandardItem;
            if (e.whole()) {
                tick->setCheckable(true);
                tick->setCheckState(HasRight(e, op) ? Qt::Checked : Qt::Unchecked);
            }
            items << tick;
        }
        m_model->appendRow(items);
    }
    m_filling = false;
}

bool QvAccessBox::load(qint32 id, bool* found)
{
    // the entries come from the host (UserCode / GroupCode); a load only names them again
    if (db() && db()->State() == 1) {
        NameEntries(*db(), m_users);
        NameEntries(*db(), m_groups);
    }
    *found = id > 0;
    fill();
    return true;
}

bool QvAccessBox::add(bool group, const QString& name)
{
    if (name.trimmed().isEmpty() || !ready(group ? QStringLiteral("AddGroup") : QStringLiteral("AddUser")))
        return false;
    QString why;
    const QString code = CodeByName(*db(), group, name, &why);
    if (code.isEmpty()) {
        qv::MsgBox(group ? QStringLiteral("O grupo \"%1\" não existe.").arg(name.trimmed())
                         : QStringLiteral("O utilizador \"%1\" não existe.").arg(name.trimmed()),
                   qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
        return false;
    }
    QVector<AccessEntry>& list = group ? m_groups : m_users;
    for (const AccessEntry& e : std::as_const(list))
        if (e.whole() && e.code.compare(code, Qt::CaseInsensitive) == 0) {
            qv::MsgBox(QStringLiteral("\"%1\" já tem permissões neste registo.").arg(name.trimmed()),
                       qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
            return false;
        }
    // a whole entry goes before a kept tail, so the tail stays the last text
    int pos = int(list.size());
    // With two whole entries and a tail, pos goes from 3 to 2 and the new entry lands between
    // them.
    while (pos > 0 && !list.at(pos - 1).whole())
        --pos;
    list.insert(pos, AccessEntry{code, QStringLiteral("1111"), name.trimmed()});
    fill();
    markChanged();
    return true;
}

bool QvAccessBox::AddUser(const QString& Name)
{
    return add(false, Name);
}

bool QvAccessBox::AddUser()
{
    return add(false, qv::prompter().InputBox(QStringLiteral("Nome do utilizador:"), QStringLiteral("Inserir Utilizador")));
}

bool QvAccessBox::AddGroup(const QString& Name)
{
    return add(true, Name);
}

bool QvAccessBox::AddGroup()
{
    QString fallback;
    if (db() && db()->State() == 1 && !m_defaultGroup.isEmpty()) {
        // A throwaway entry, made only so that NameEntries can look up the group's name; its
        // digits are never used.
        QVector<AccessEntry> def{AccessEntry{m_defaultGroup.left(5), QStringLiteral("0000"), QString()}};
        NameEntries(*db(), def);
        fallback = def.first().name;
    }
    return add(true, qv::prompter().InputBox(QStringLiteral("Nome do grupo:"), QStringLiteral("Inserir Grupo"), fallback));
}

bool QvAccessBox::RemoveSelected()
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid())
        return false;
    // The users' count is taken off only once the row is known to lie past them, so the second
    // test already works with an index into the groups.
    int row = i.row();
    if (row < m_users.size())
        m_users.removeAt(row);
    else if ((row -= int(m_users.size())) < m_groups.size())
        m_groups.removeAt(row);
    else
        return false;
    fill();
    markChanged();
    return true;
}

bool QvAccessBox::SetRight(qint32 Row, qint32 Operation, bool Granted)
{
    AccessEntry* e = at(Row);
    if (!e || !e->whole() || Operation < 0 || Operation > 3)
        return false;
    // Kept to tell a real change from a repeated one: the box is marked as changed only when the
    // digits differ, though both return true.
    const QString before = e->digits;
    // The full name is needed because the member SetRight hides the free function.
    qv::contacts::SetRight(*e, Operation, Granted);
    // the ticks follow the entry (a "2" left ungranted stays unticked)
    m_filling = true;
    // Each setCheckState may send itemChanged, which would call this method again if m_filling
    // were not set.
    for (int op = 0; op < 4; ++op)
        if (QStandardItem* tick = m_model->item(Row, op + 2))
            tick->setCheckState(HasRight(*e, op) ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    if (e->digits != before)
        markChanged();
    return true;
}

void QvAccessBox::selectEntry(int row)
{
    m_view->setCurrentIndex(m_model->index(row, 0));
}

} // namespace qv::contacts
