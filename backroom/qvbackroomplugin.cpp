// The QvBackroom library deliverable: the factory the component registry loads.
#include "components.h"
#include "general.h"
#include "securitycommands.h"
#include "standins.h"
#include <QObject>

class QvBackroomPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    QvBackroomPlugin()
    {
        // The outside components the console uses, in our small form.
        qv::backroom::RegisterStandIns();
        // Users, groups and policies under "Segurança".
        qv::security::RegisterSecurity();
    }
    QStringList ClassNames() const override { return {QStringLiteral("QvBackroom.General")}; }
    QObject* CreateInstance(const QString& className) override
    {
        if (className.compare(QLatin1String("QvBackroom.General"), Qt::CaseInsensitive) == 0)
            return new qv::backroom::General;
        return nullptr;
    }
};

#include "qvbackroomplugin.moc"
