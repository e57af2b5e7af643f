// The QvLedger library deliverable: the factory the component registry loads.
#include "components.h"
#include "general.h"
#include <QObject>

class QvLedgerPlugin : public QObject, public qv::IComponentFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QvComponentFactory_iid)
    Q_INTERFACES(qv::IComponentFactory)
public:
    QStringList ClassNames() const override { return {QStringLiteral("QvLedger.General")}; }
    // Names match without regard to case, so "qvledger.general" is accepted too. Each match makes
    // a fresh object that nothing here keeps, so releasing it falls to the caller.
    QObject* CreateInstance(const QString& className) override
    {
        if (className.compare(QLatin1String("QvLedger.General"), Qt::CaseInsensitive) == 0)
            return new qv::ledger::General;
        // Null tells the caller that this library has no such class.
        return nullptr;
    }
};

#include "qvledgerplugin.moc"
