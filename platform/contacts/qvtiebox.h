#pragma once
/** @file QvTieBox (ucQvTieBox1): the contact files the contact belongs to (tbContactos_Tipos_Links with the
 *  files' names). DeleteLinks(contact, file) removes the contact's link to one file, named by its description
 *  ("Associados") or its table, and is True only when that link is gone. InactiveFiles is kept for the host
 *  (the removal always works on the links themselves). */
#include "contactbox.h"
#include "contactlinks.h"

class QListWidget;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvTieBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(QString UserName READ UserName WRITE setUserName)
    Q_PROPERTY(bool InactiveFiles READ InactiveFiles WRITE setInactiveFiles)
public:
    explicit QvTieBox(QWidget* parent = nullptr);
    QString UserName() const { return m_userName; }
    void setUserName(const QString& u) { m_userName = u; }
    bool InactiveFiles() const { return m_inactive; }
    void setInactiveFiles(bool b) { m_inactive = b; }

    Q_INVOKABLE bool DeleteLinks(qint32 ContactId, const QString& File);
    QStringList fileNames() const;

protected:
    bool load(qint32 id, bool* found) override;

private:
    QListWidget* m_list;
    QVector<ContactFile> m_files;
    QString m_userName;
    bool m_inactive = false;
};

} // namespace qv::contacts
