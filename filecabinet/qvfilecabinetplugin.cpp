// The QvFileCabinet library deliverable: the factory the component registry loads.
#include "components.h"
#include <QObject>

class QvFileCabinetPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override { return {}; }
    QObject* CreateInstance(const QString&) override { return nullptr; }
};

#include "qvfilecabinetplugin.moc"
