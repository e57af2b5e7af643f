// The QvWorkbench library deliverable: the factory the component registry loads.
#include "components.h"
#include "general.h"
#include <QObject>

class QvWorkbenchPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override
    {
        return {QStringLiteral("QvWorkbench.General"), QStringLiteral("QvWorkbench.OwnerForm")};
    }
    QObject* CreateInstance(const QString& className) override
    {
        if (className.compare(QLatin1String("QvWorkbench.General"), Qt::CaseInsensitive) == 0)
            return new qv::workbench::General;
        if (className.compare(QLatin1String("QvWorkbench.OwnerForm"), Qt::CaseInsensitive) == 0)
            return new qv::workbench::OwnerForm;
        return nullptr;
    }
};

#include "qvworkbenchplugin.moc"
