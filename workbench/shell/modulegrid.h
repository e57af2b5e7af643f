#pragma once
/** @file A grid of 256 class names by 128 instances of late-bound objects with busy flags: the desktop's
 *  module grid and its search grid. Objects stay for the life of the grid; idle cells are reused without a
 *  new login. No widgets. */
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace qv::workbench {

class ModuleGrid {
public:
    static constexpr int MaxClasses = 256;
    static constexpr int MaxInstances = 128;

    enum class Result {
        Ok,           ///< a cell was chosen (it may still be empty when its object could not be created)
        NotFound,     ///< the name could not be placed in the list of names
        NoRow,        ///< more than 256 names: no row of cells for this one
        AllBusy,      ///< every instance of the class is busy
    };

    /** Creates the object of a new cell; nullptr and *error when it cannot. */
    using Creator = std::function<QObject*(const QString& className, QString* error)>;
    /** Called once on each new object (the module's Login). */
    using Login = std::function<void(QObject* object)>;

    ModuleGrid();
    ~ModuleGrid();
    ModuleGrid(const ModuleGrid&) = delete;
    ModuleGrid& operator=(const ModuleGrid&) = delete;

    /** Chooses a cell for className (compared in lower case): the lowest instance that is empty (its object
     *  is created by name createName, or className when empty, and logged in) or idle. The chosen cell is
     *  in *index/ *instance (both 0 when none). *createError holds the creation failure, if any. */
    Result Load(const QString& className, const Creator& create, const Login& login, int* index, int* instance,
                QString* createError = nullptr, const QString& createName = QString());

    QObject* Object(int index, int instance) const;
    qint32 Busy(int index, int instance) const;
    /** Sets a cell's busy flag; out-of-range cells are ignored (false). */
    bool SetBusy(int index, int instance, qint32 busy);
    const QStringList& ClassNames() const { return m_names; }
    /** Deletes every object (the grid's end); nothing is called on them. */
    void Clear();

private:
    QStringList m_names;
    QVector<QPointer<QObject>> m_objects; // MaxClasses * MaxInstances
    QVector<qint32> m_busy;
    static int slot(int index, int instance) { return (index - 1) * MaxInstances + (instance - 1); }
    static bool inRange(int index, int instance)
    {
        return index >= 1 && index <= MaxClasses && instance >= 1 && instance <= MaxInstances;
    }
};

} // namespace qv::workbench
