// The QvWorkbench library deliverable: the factory the component registry loads.
#include "components.h"
#include "general.h"
#include "usergrouppicker.h"
#include <QObject>

class QvWorkbenchPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    // The menu administration's access editor creates the user and group picker by its identity.
    QvWorkbenchPlugin() { qv::security::RegisterUserGroupPicker(); }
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
