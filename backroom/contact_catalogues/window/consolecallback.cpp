#include "consolecallback.h"
#include "components.h"
#include "faultlog.h"

namespace qv::contactcat {

bool ShowsNode(const QPointer<QObject>& console, const QString& node)
{
    if (!console)
        return false;
    QVariantList none;
    QVariant key;
    if (qv::CallByName(console.data(), QStringLiteral("SelectedTreeKey"), none, &key))
        return false;
    return key.toString() == node;
}

bool CallIfShown(const QPointer<QObject>& console, const QString& node, const QString& member, QVariantList args)
{
    if (!ShowsNode(console, node))
        return false;
    if (const qv::ComponentError e = qv::CallByName(console.data(), member, args); e)
        qv::ReportErrorText(QStringLiteral("frmAdmin"), member, e.description);
    return true;
}

} // namespace qv::contactcat
