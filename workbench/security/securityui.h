#pragma once
/** @file What the menu administration's windows share: the error report, combo filling with bound values,
 *  the hourglass, sizes in twips and the tree and list pictures. */
#include "moderrors.h"
#include <QIcon>
#include <QString>
#include <QVariantList>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QWidget;

namespace qv::db {
class Connection;
}

namespace qv::workbench::security {

/** Reports err for a window's procedure under the error convention (the description alone as the message).
 *  allNonZero: every error but 0 (the security window); otherwise 3709 and blank descriptions are passed over. */
void Report(const QString& module, const QString& procedure, const modErrors::RtError& err, bool allNonZero = false);

/** Empties the combo, adds one entry per row whose text column is not Null (item data from idColumn when
 *  given) and leaves no entry chosen; no change signal is raised. False with *error on failure. */
bool FillCombo(qv::db::Connection& c, QComboBox* combo, const QString& sql, const QVariantList& params,
               const QString& textColumn, const QString& idColumn, modErrors::RtError* error);
/** The chosen entry's item data, Null when none is chosen. */
QVariant ChosenId(const QComboBox* combo);

/** The row of a window's "Command1" (okCaption) and "Command2" ("&Cancelar") buttons, right-aligned. */
QHBoxLayout* OkCancelRow(QWidget* window, const QString& okCaption, const std::function<void()>& ok,
                         const std::function<void()>& cancel);

/** Twips to pixels (15 twips per pixel). */
int Px(int twips);
/** Places a window in the middle of its screen. */
void CenterOnScreen(QWidget* w);

/** The pictures: tree 1 list item, 2 main menu, 3 sub-menu; list 1 user, 2 group. */
QIcon TreePicture(int index);
QIcon ListPicture(int index);

/** The hourglass while a command runs; the normal pointer comes back on every path. */
class WaitPointer {
public:
    WaitPointer();
    ~WaitPointer();
    void restore();

private:
    bool m_on = true;
};

} // namespace qv::workbench::security
