// The QvMembership library deliverable: the factory the component registry loads.
#include "components.h"
#include "membergeneral.h"
#include "quotasclass.h"
#include <QObject>

// Hands out the library's two classes by name, each as a new object without a parent, so the
// caller has to take care of its lifetime.
class QvMembershipPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_CLASSINFO("ApplicationTitle", "Associados") // boxes without a title of their own
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override
    {
        // These names must stay in step with the comparisons in CreateInstance.
        return {QStringLiteral("QvMembership.General"), QStringLiteral("QvMembership.Quotas")};
    }
    QObject* CreateInstance(const QString& className) override
    {
        // The comparison ignores case: "qvmembership.general" works as well. An unknown name gives
        // null.
        if (className.compare(QLatin1String("QvMembership.General"), Qt::CaseInsensitive) == 0)
            return new qv::membership::General;
        if (className.compare(QLatin1String("QvMembership.Quotas"), Qt::CaseInsensitive) == 0)
            return new qv::membership::dues::Quotas;
        return nullptr;
    }
};

#include "qvmembershipplugin.moc"
