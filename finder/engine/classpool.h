#pragma once
/** @file The pool of record-class objects that open a search's rows: 65 slots, each object created by class
 *  name and logged in once with the library's user. Counts the record windows still open. */
#include "components.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

namespace qv::finder {

class ClassPool {
public:
    static constexpr int Size = 65;
    /** Creates an object by class name (default: qv::Components::CreateObject). */
    using Creator = std::function<QObject*(const QString& className, qv::ComponentError* error)>;

    ClassPool();
    ~ClassPool();
    ClassPool(const ClassPool&) = delete;
    ClassPool& operator=(const ClassPool&) = delete;

    void SetCreator(Creator c) { m_creator = std::move(c); }

    /** PVerClass let: empty releases slot 0; a different class empties the whole pool; then a silent
     *  LoadClass makes the first object (not counted as an open). */
    void SetVerClass(const QString& className);

    /** Chooses the slot for the next open (ClassIndex) and creates and logs in its object when empty.
     *  silent = false is a real open and is counted in OpenRecords once the object exists. Returns the
     *  object in slot ClassIndex, nullptr when it could not be created (reported, nothing counted). */
    QObject* LoadClass(bool silent);
    /** A record window reported back (RemoteKey): one fewer open, never below 0. */
    void RecordClosed();

    int ClassIndex() const { return m_index; }
    int OpenRecords() const { return m_openRecords; }
    QObject* Slot(int i) const;
    QObject* Current() const { return Slot(m_index); }
    /** ShutDownAll: releases every slot. */
    void ReleaseAll();

private:
    QObject* create(int slot);
    std::array<QObject*, Size> m_slots{};
    QString m_class;
    int m_index = 0;
    int m_openRecords = 0;
    Creator m_creator;
};

} // namespace qv::finder
