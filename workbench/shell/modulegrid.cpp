/*
 * Keeps late-bound objects in two flat arrays, one of guarded pointers and one of busy flags, that
 * share the same cell numbers. Load finds or adds the class name, then picks a cell, but never
 * marks it busy: the caller does that with SetBusy, or the next Load may return the same cell. An
 * object deleted elsewhere leaves its cell empty and open to a new one.
 */
#include "modulegrid.h"

namespace qv::workbench {

ModuleGrid::ModuleGrid()
    : m_objects(MaxClasses * MaxInstances), m_busy(MaxClasses * MaxInstances, 0)
{
}

ModuleGrid::~ModuleGrid()
{
    Clear();
}

ModuleGrid::Result ModuleGrid::Load(const QString& className, const Creator& create, const Login& login, int* index,
                                    int* instance, QString* createError, const QString& createName)
{
    *index = 0;
    *instance = 0;
    const QString wanted = className.toLower();
    // Returns a 1-based index, since 0 means not found; slot(2, 3) is then 1 * 128 + 2 = 130.
    auto find = [&]() {
        for (int i = 0; i < m_names.size(); ++i)
            if (m_names.at(i).toLower() == wanted)
                return i + 1;
        return 0;
    };
    int idx = find();
    if (idx == 0) {
        m_names.append(className);
        idx = find();
    }
    if (idx == 0)
        return Result::NotFound;
    if (idx > MaxClasses)
        return Result::NoRow;
    for (int inst = 1; inst <= MaxInstances; ++inst) {
        const int s = slot(idx, inst);
        if (m_objects.at(s).isNull()) {
            *index = idx;
            *instance = inst;
            QString error;
            QObject* obj = create ? create(createName.isEmpty() ? className : createName, &error) : nullptr;
            // Still Ok, with the cell's position set; the cell stays empty, so a later Load tries
            // to create the object again.
            if (!obj) {
                if (createError)
                    *createError = error;
                return Result::Ok;
            }
            m_objects[s] = obj;
            if (login)
                login(obj);
            return Result::Ok;
        }
        if (m_busy.at(s) == 0) {
            *index = idx;
            *instance = inst;
            return Result::Ok;
        }
    }
    return Result::AllBusy;
}

QObject* ModuleGrid::Object(int index, int instance) const
{
    return inRange(index, instance) ? m_objects.at(slot(index, instance)).data() : nullptr;
}

qint32 ModuleGrid::Busy(int index, int instance) const
{
    return inRange(index, instance) ? m_busy.at(slot(index, instance)) : 0;
}

bool ModuleGrid::SetBusy(int index, int instance, qint32 busy)
{
    if (!inRange(index, instance))
        return false;
    m_busy[slot(index, instance)] = busy;
    return true;
}

// Class names stay listed, so their indexes remain valid.
void ModuleGrid::Clear()
{
    for (QPointer<QObject>& o : m_objects) {
        delete o.data();
        o = nullptr;
    }
    m_busy.fill(0);
}

} // namespace qv::workbench
