#pragma once
/** @file modParentsForm: hidden host forms that own a library's window opened for an outside caller.
 *  Showing side: UnloadDeletions(); w->frmParent = GetNewParent(caller); show w owned by frmParent
 *  (ShowOwned); when w closes, SetToDeletion(frmParent). */
#include <QPointer>
#include <QWidget>

/** An empty hidden form used only as the owner of another window. */
class frmMainChilds : public QWidget {
    Q_OBJECT
public:
    explicit frmMainChilds(QWidget* parent = nullptr);
};

namespace modParentsForm {
/** A new hidden host form, child of the caller's window; nullptr when caller is not a widget. */
frmMainChilds* GetNewParent(QObject* caller);
/** Records a host form to unload at the next UnloadDeletions; always false. */
bool SetToDeletion(frmMainChilds* host);
/** Unloads every recorded host form (last first) and empties the list. */
void UnloadDeletions();
/** How many host forms wait to be unloaded. */
int PendingDeletions();
/** Shows window modeless as an owned window of host (a top-level window when host is null). */
void ShowOwned(QWidget* window, frmMainChilds* host);
} // namespace modParentsForm
