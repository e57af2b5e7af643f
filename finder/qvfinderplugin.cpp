// The QvFinder library deliverable: the factory the component registry loads.
#include "components.h"
#include "editoropener.h"
#include "general.h"
#include <QObject>

class QvFinderPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_CLASSINFO("ApplicationTitle", "Pesquisa") // boxes without a title of their own
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override { return {QStringLiteral("QvFinder.General")}; }
    QObject* CreateInstance(const QString& className) override
    {
        if (className.compare(QLatin1String("QvFinder.General"), Qt::CaseInsensitive) == 0) {
            // Before any search window exists: it opens the definition and layout editors through here.
            qv::finder::editors::InstallEditorOpener();
            return new qv::finder::General;
        }
        return nullptr;
    }
};

#include "qvfinderplugin.moc"
