// A plugin built against another version of the factory interface: the registry must refuse it.
#include <QObject>
#include <QtPlugin>

class OldFactory {
public:
    virtual ~OldFactory() = default;
    virtual QObject* Create(const QString& name) = 0;
};
Q_DECLARE_INTERFACE(OldFactory, "org.quorvel.ComponentFactory/0")

class QvOldPluginFactory : public QObject, public OldFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.quorvel.ComponentFactory/0")
    Q_INTERFACES(OldFactory)
public:
    QObject* Create(const QString&) override { return new QObject; }
};

#include "oldplugin.moc"
