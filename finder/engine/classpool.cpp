/*
 * Hands out record objects from a ring of slots and counts the opens. SetVerClass fixes the class
 * name, LoadClass picks a slot and fills it through create, and RecordClosed lowers the count. The
 * pool owns its objects and deletes them in ReleaseAll.
 */
#include "classpool.h"
#include "faultlog.h"
#include "searchstate.h"

namespace qv::finder {

ClassPool::ClassPool()
    : m_creator([](const QString& name, qv::ComponentError* e) { return qv::Components::CreateObject(name, e); })
{
}

ClassPool::~ClassPool()
{
    ReleaseAll();
}

QObject* ClassPool::Slot(int i) const
{
    return i >= 0 && i < Size ? m_slots[size_t(i)] : nullptr;
}

// The object is kept whatever Login returns. If creation fails the slot stays null, so a later
// LoadClass that lands there tries again.
QObject* ClassPool::create(int slot)
{
    qv::ComponentError err;
    QObject* o = m_class.isEmpty() ? nullptr : m_creator(m_class, &err);
    if (!o) {
        if (!err)
            err = {qv::ErrCannotCreate, QStringLiteral("Não é possível criar o objecto.")};
        qv::ReportErrorText(QStringLiteral("frmPesquisar"), QStringLiteral("LoadClass"), err.description);
        return nullptr;
    }
    m_slots[size_t(slot)] = o;
    auto& lib = FinderLibrary::instance();
    QVariantList args{lib.CurrentUser, lib.CurrentPassword};
    qv::CallByName(o, QStringLiteral("Login"), args); // its result is not examined
    return o;
}

QObject* ClassPool::LoadClass(bool silent)
{
    // While records are open, each call, silent or not, moves one slot on: 63, 64, then 0. With
    // none open, slot 0 is reused.
    if (m_openRecords != 0) {
        m_index = (m_index + 1) % Size;
    } else {
        m_index = 0;
    }
    QObject* o = m_slots[size_t(m_index)];
    if (!o)
        o = create(m_index);
    // Only a real open is counted, whether its object was new or reused.
    if (o && !silent)
        ++m_openRecords;
    return o;
}

void ClassPool::RecordClosed()
{
    if (m_openRecords > 0)
        --m_openRecords;
}

void ClassPool::SetVerClass(const QString& className)
{
    if (className.isEmpty()) {
        m_class.clear();
        delete m_slots[0];
        m_slots[0] = nullptr;
        return;
    }
    if (className != m_class) {
        // Objects of another class must never open this search's rows.
        ReleaseAll();
        m_openRecords = 0;
        m_index = 0;
    }
    // The name must be set before LoadClass, since create reads m_class.
    m_class = className;
    LoadClass(true);
}

void ClassPool::ReleaseAll()
{
    for (auto& s : m_slots) {
        delete s;
        s = nullptr;
    }
}

} // namespace qv::finder
