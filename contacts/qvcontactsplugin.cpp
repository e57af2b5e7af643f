// The QvContacts library deliverable: the factory the component registry loads.
#include "components.h"
#include "faultlog.h"
#include "general.h"
#include <QObject>

// Offers one class name to the registry and builds a new, separate object for each request.
class QvContactsPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override { return {QStringLiteral("QvContacts.General")}; }
    QObject* CreateInstance(const QString& className) override
    {
        // Case does not matter in the name. The object is made without a parent, so the caller
        // owns it.
        if (className.compare(QLatin1String("QvContacts.General"), Qt::CaseInsensitive) == 0)
            return new qv::contacts::General;
        return nullptr;
    }
};

#include "qvcontactsplugin.moc"
