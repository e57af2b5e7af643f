#pragma once
/** @file The component model in place of COM.
 *  - Public classes are QObjects with Q_INVOKABLE members (late binding by name) that also implement one
 *    abstract interface from platform/interfaces (early binding, members in their published order).
 *  - Library deliverables are plugins bin/plugins/lib<Deliverable>.so exporting IComponentFactory; the
 *    registry loads the plugin named by the text before the dot on first use ("QvFinder.General").
 *  - Program deliverables publish their classes on the D-Bus session bus as service
 *    "org.quorvel.<Deliverable>", object path "/<Class>"; creating such a class starts the program
 *    when the name is not on the bus and returns a RemoteObject that forwards calls.
 *  Errors carry the runtime's numbers: 429 cannot create, 438 no such member, 450 wrong argument count. */
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace qv {

/** What a plugin exports. The interface id carries a version; a plugin built against another is refused. */
class IComponentFactory {
public:
    virtual ~IComponentFactory() = default;
    /** Full class names this plugin creates, e.g. "QvFinder.General". */
    virtual QStringList ClassNames() const = 0;
    /** A new instance (owned by the caller), nullptr for an unknown name. */
    virtual QObject* CreateInstance(const QString& className) = 0;
};

constexpr int ErrCannotCreate = 429;
constexpr int ErrNoSuchMember = 438;
constexpr int ErrWrongArgCount = 450;
constexpr int ErrRemoteFailed = 462;

/** A failure from the component layer: number and Portuguese description. */
struct ComponentError {
    int number = 0;
    QString description;
    explicit operator bool() const { return number != 0; }
};

class Components {
public:
    /** Creates a public class by its class name, or by a class identity ("{8-4-4-4-12 hex digits}")
     *  that an in-process class was registered under. Returns nullptr and fills *error when the class is
     *  unknown, its plugin is missing or refuses, or its program cannot be started. The caller owns the
     *  object (deleteLater or delete). */
    static QObject* CreateObject(const QString& className, ComponentError* error = nullptr);
    /** Registers an in-process class (built-ins such as "QvFaultLog.General", and stand-ins in tests).
     *  A registered class wins over a plugin or program of the same name. */
    static void RegisterClass(const QString& className, std::function<QObject*()> factory);
    static void UnregisterClass(const QString& className);
    /** The factory registered for className (an empty function when none); lets a test double put
     *  back what it replaced. */
    static std::function<QObject*()> RegisteredFactory(const QString& className);
    /** True when the deliverable (text before the dot) is a program served over the bus. */
    static bool IsOutOfProcess(const QString& className);
    /** Adds (or, with an empty path, removes) a program deliverable served over the bus, besides the
     *  suite's own; executablePath is what CreateObject starts when the service is not on the bus
     *  (relative paths are taken from ProgramDir()). Tests register their own programs this way. */
    static void RegisterProgram(const QString& deliverable, const QString& executablePath);
    /** Publishes obj on the session bus under className (service org.quorvel.<Deliverable>, path
     *  /<Class>), exporting its invokables, slots and signals. False with *error when the bus refuses.
     *  Besides Qt's own export, the object answers interface "org.quorvel.Component" (Invoke(member,
     *  arguments) -> reply, HasMember(member)), which is what RemoteObject calls: it runs CallByName in the
     *  serving program, so left-out and by-reference arguments, Empty, Null, Currency and objects (passed
     *  back to their owner over the bus, for call-backs) behave as in process.
     *  A program that CreateObject starts gets the argument "-Embedding" and should publish its class
     *  before it does anything slow. */
    static bool Publish(const QString& className, QObject* obj, ComponentError* error = nullptr);
    /** The D-Bus service and path a class name maps to. */
    static QString ServiceName(const QString& className);
    static QString ObjectPath(const QString& className);
};

/** Late-bound call by member name over Qt's meta-object system (or over the bus for a RemoteObject).
 *  args are converted to the member's parameter types; missing trailing arguments are passed as
 *  default-constructed values of their type (the left-out argument); a parameter declared as a non-const
 *  reference (QVariant&, QString&, ...) writes its value back into args. On success *result holds the
 *  return value (Empty for void). Overloads are chosen by argument count. */
ComponentError CallByName(QObject* obj, const QString& member, QVariantList& args, QVariant* result = nullptr);
/** Convenience: by-value arguments, result returned, failure reported through the error convention
 *  with the given module and procedure, and Empty returned. */
QVariant CallByNameReported(QObject* obj, const QString& member, const QVariantList& args,
                            const QString& module, const QString& procedure);
/** True when obj has an invokable member of that name (any argument count). */
bool HasMember(QObject* obj, const QString& member);

/** A class served by another program over the session bus. CallByName forwards to it; output
 *  arguments of the remote member come back into args. */
class RemoteObject : public QObject {
    Q_OBJECT
public:
    RemoteObject(const QString& service, const QString& path, QObject* parent = nullptr);
    ~RemoteObject() override;
    QString service() const { return m_service; }
    QString path() const { return m_path; }
    ComponentError call(const QString& member, QVariantList& args, QVariant* result);
    /** A client's hold on the program (set by CreateObject): the first call holds the program, the
     *  proxy's end releases it (buslifetime.h). */
    void setHolding(bool holding);

private:
    QString m_service;
    QString m_path;
    bool m_holding = false;
    bool m_held = false;
    QString m_holdToken;
};

} // namespace qv

#define QvComponentFactory_iid "org.quorvel.ComponentFactory/1"
Q_DECLARE_INTERFACE(qv::IComponentFactory, QvComponentFactory_iid)
