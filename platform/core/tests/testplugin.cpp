// The test plugin: "QvTestPlugin.General", loaded by name from the plugins folder.
#include "components.h"
#include "testcomponent.h"

#include <QObject>
#include <QtPlugin>

class QvTestPluginFactory : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override { return {QStringLiteral("QvTestPlugin.General")}; }
    QObject* CreateInstance(const QString& className) override
    {
        // The match is exact and case-sensitive, so a request in other letter case gets null
        // unless the caller passes the spelling ClassNames lists. The new object has no parent, so
        // whoever asked for it owns it.
        if (className == QStringLiteral("QvTestPlugin.General"))
            return new TestGeneral;
        return nullptr;
    }
};

#include "testplugin.moc"
