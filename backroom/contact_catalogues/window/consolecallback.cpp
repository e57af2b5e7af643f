/*
 * Lets a catalogue editor call its console back by member name, only while that console still
 * exists and has the editor's node selected, and turns a euro box into a value for saving.
 */
#include "consolecallback.h"
#include "components.h"
#include "currency.h"
#include "faultlog.h"
#include "modcontrols.h"
#include <QLineEdit>

namespace qv::contactcat {

bool ShowsNode(const QPointer<QObject>& console, const QString& node)
{
    if (!console)
        return false;
    QVariantList none;
    QVariant key;
    // A console that cannot answer counts as not showing the node.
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
    // True even when the member failed: that error is already reported, and false means only that
    // the call was skipped.
    return true;
}

QVariant EuroBoxValue(QLineEdit* box)
{
    if (box->text().isEmpty())
        return QVariant();
    return QVariant::fromValue(qv::Currency::parse(modControls::Tag(box)).value_or(qv::Currency()));
}

} // namespace qv::contactcat
