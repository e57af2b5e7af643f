// The QvFileCabinet library deliverable: the factory the component registry loads. Its one class is the
// archive control, a widget the host places on its form.
#include "components.h"
#include "faultlog.h"
#include "ucqvfilecabinet.h"
#include <QObject>

class QvFileCabinetPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_CLASSINFO("ApplicationTitle", "Arquivo Documental") // boxes without a title of their own
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override { return {QStringLiteral("QvFileCabinet.ucQvFileCabinet")}; }
    QObject* CreateInstance(const QString& className) override
    {
        if (className.compare(QLatin1String("QvFileCabinet.ucQvFileCabinet"), Qt::CaseInsensitive) == 0)
            return new qv::archive::ucQvFileCabinet;
        return nullptr;
    }
};

#include "qvfilecabinetplugin.moc"
