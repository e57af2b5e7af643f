/*
 * Lists the files a contact is linked to and removes single links. load reads m_files and fills
 * the list from fileNames, so both keep the same order; DeleteLinks removes a link in the database
 * and then goes through LoadContact to bring the list up to date.
 */
#include "qvtiebox.h"
#include <QListWidget>
#include <QVBoxLayout>

namespace qv::contacts {

QvTieBox::QvTieBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvTieBox1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    v->addWidget(m_list);
}

QStringList QvTieBox::fileNames() const
{
    QStringList out;
    for (const ContactFile& f : m_files)
        out << f.descrit;
    return out;
}

bool QvTieBox::load(qint32 id, bool* found)
{
    m_files.clear();
    m_list->clear();
    if (id <= 0)
        return true;
    if (!ready(QStringLiteral("LoadContact")))
        return false;
    QString why;
    if (!LoadFiles(*db(), id, &m_files, &why)) {
        report(QStringLiteral("LoadContact"), why);
        return false;
    }
    m_list->addItems(fileNames());
    *found = true;
    return true;
}

bool QvTieBox::DeleteLinks(qint32 ContactId, const QString& File)
{
    if (!ready(QStringLiteral("DeleteLinks")))
        return false;
    QString why;
    const bool gone = RemoveFileLink(*db(), ContactId, File, &why);
    if (!gone)
        report(QStringLiteral("DeleteLinks"), why);
    // The parameter hides the method of the same name, hence this->. The reload also runs after a
    // failed removal.
    if (ContactId == this->ContactId()) {
        bool found = false;
        LoadContact(ContactId, false, nullptr, found);
    }
    return gone;
}

} // namespace qv::contacts
