#pragma once
/** @file QvAccessBox (ucQvAccessBox1): a record's permission entries (accessentries.h), users' (UserCode) and
 *  groups' (GroupCode), shown by name with one tick per right (open, change, remove, permissions). AddUser and
 *  AddGroup take a name (asked with an input box when none is given; DefaultGroup's name is the group's
 *  default answer) and add its entry with every right; RemoveSelected removes the selected entry. Entries the
 *  box cannot read (unknown codes, a short tail) are shown as they are and written back unchanged.
 *  SecurityTable names the file whose permissions these are. */
#include "accessentries.h"
#include "contactbox.h"

class QStandardItemModel;
class QTreeView;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvAccessBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(QString SecurityTable READ SecurityTable WRITE setSecurityTable)
    Q_PROPERTY(QString DefaultGroup READ DefaultGroup WRITE setDefaultGroup)
    Q_PROPERTY(QString UserName READ UserName WRITE setUserName)
    Q_PROPERTY(QString UserCode READ UserCode WRITE setUserCode)
    Q_PROPERTY(QString GroupCode READ GroupCode WRITE setGroupCode)
public:
    explicit QvAccessBox(QWidget* parent = nullptr);
    QString SecurityTable() const { return m_table; }
    void setSecurityTable(const QString& t) { m_table = t; }
    QString DefaultGroup() const { return m_defaultGroup; }
    void setDefaultGroup(const QString& g) { m_defaultGroup = g; }
    QString UserName() const { return m_userName; }
    void setUserName(const QString& u) { m_userName = u; }
    QString UserCode() const { return JoinEntries(m_users); }
    void setUserCode(const QString& text);
    QString GroupCode() const { return JoinEntries(m_groups); }
    void setGroupCode(const QString& text);

    Q_INVOKABLE bool AddUser(const QString& Name);
    Q_INVOKABLE bool AddUser();
    Q_INVOKABLE bool AddGroup(const QString& Name);
    Q_INVOKABLE bool AddGroup();
    Q_INVOKABLE bool RemoveSelected();
    /** Grants or withdraws one right (0 open .. 3 permissions) of the entry at row (users first, then groups). */
    Q_INVOKABLE bool SetRight(qint32 Row, qint32 Operation, bool Granted);

    int entryCount() const { return int(m_users.size() + m_groups.size()); }
    void selectEntry(int row);
    const AccessEntry& entry(int row) const;

protected:
    bool load(qint32 id, bool* found) override;

private:
    bool add(bool group, const QString& name);
    void fill();
    AccessEntry* at(int row);
    QVector<AccessEntry> m_users, m_groups;
    QString m_table, m_defaultGroup, m_userName;
    QStandardItemModel* m_model;
    QTreeView* m_view;
    bool m_filling = false;
};

} // namespace qv::contacts
