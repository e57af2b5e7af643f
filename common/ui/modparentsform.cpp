/*
 * Creates hidden host widgets as children of a caller's top-level window and postpones their
 * destruction. Finished hosts are queued in a list shared by the whole process, and a later call
 * deletes them together.
 */
#include "modparentsform.h"
#include "moderrors.h"
#include "windowplace.h"
#include <QList>

frmMainChilds::frmMainChilds(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMainChilds"));
}

namespace modParentsForm {

namespace {
QList<QPointer<frmMainChilds>>& deletions()
{
    static QList<QPointer<frmMainChilds>> list;
    return list;
}
} // namespace

frmMainChilds* GetNewParent(QObject* caller)
{
    auto* callerWidget = qobject_cast<QWidget*>(caller);
    if (!callerWidget)
        return nullptr; // no window to hang on
    auto* host = new frmMainChilds(callerWidget->window());
    host->setAttribute(Qt::WA_DontShowOnScreen, true);
    host->hide();
    return host;
}

bool SetToDeletion(frmMainChilds* host)
{
    deletions().append(QPointer<frmMainChilds>(host));
    return false;
}

void UnloadDeletions()
{
    auto& list = deletions();
    // A host also dies with its parent, the caller's window; its QPointer is then null, and this
    // test keeps it from being deleted twice.
    for (int i = list.size() - 1; i >= 0; --i)
        if (list.at(i))
            delete list.at(i).data();
    list.clear();
}

int PendingDeletions()
{
    return deletions().size();
}

void ShowOwned(QWidget* window, frmMainChilds* host)
{
    if (!window)
        return;
    if (host)
        qv::ui::SetOwner(window, host);
    window->show();
}

} // namespace modParentsForm
