#pragma once
// What the component layer's source files share (not part of the library's interface): the registry of
// classes, plugins and programs, the values passed over the bus and the call of a member by name.
#include "components.h"
#include <QDBusConnection>
#include <QDataStream>
#include <QHash>
#include <QMetaMethod>
#include <QMutex>
#include <utility>

namespace qv::componentdetail {

inline const QStringList SuitePrograms = {
    QStringLiteral("QvLauncher"),       QStringLiteral("QvSetupCheck"),   QStringLiteral("QvTimeKeeper"),
    QStringLiteral("QvCampaignPicker"), QStringLiteral("QvPeoplePicker"), QStringLiteral("QvQuickBar"),
};
inline const QString BusInterface = QStringLiteral("org.quorvel.Component");
constexpr int StartTimeoutMs = 10000;
constexpr int ErrTypeMismatch = 13;
constexpr int ErrObjectNotSet = 91;
constexpr int ErrAutomation = 440;

struct ClassEntry {
    QString name;
    std::function<QObject*()> factory;
};

struct Registry {
    QMutex mutex;
    QHash<QString, ClassEntry> classes;             ///< by lower-case class name
    QHash<QString, IComponentFactory*> factories;   ///< loaded plugins, by lower-case deliverable
    QHash<QString, std::pair<QString, QString>> programs; ///< extra programs (name, path), by lower-case deliverable
};

Registry& registry();
ComponentError fail(int number, const QString& description);
QString deliverableOf(const QString& className);
QString classPartOf(const QString& className);
bool validClassName(const QString& className);
bool isClassIdentity(const QString& className);
QString cannotCreate(const QString& className, const QString& why);

/** The factory of a library deliverable, loaded once from the plugins folder (componentplugins.cpp). */
IComponentFactory* loadFactory(const QString& deliverable, QString* why);

// Programs and values on the bus (componentbus.cpp).
/** A proxy of className's program, started when its service is not on the bus. */
QObject* startRemote(const QString& className, QString* why);
/** The object answers "org.quorvel.Component" when exported. */
void ensureAdaptor(QObject* obj);
constexpr QDBusConnection::RegisterOptions ExportFlags = QDBusConnection::ExportAllContents | QDBusConnection::ExportAdaptors;

/** Converts a value to a parameter type the way VB coerces an argument (componentcalls.cpp). */
bool coerce(const QVariant& in, QMetaType target, QVariant* out);

} // namespace qv::componentdetail
