#pragma once
/** @file What the commercial catalogue editors share: the console they were opened from (held weakly),
 *  the refill of its list after a save (skipped while the console shows another node), and Reactivate; an engine outcome is
 *  told through qv::TellOutcome. */
#include "catalogoutcome.h"
#include "telloutcome.h"
#include <QObject>
#include <QPointer>
#include <QString>

class QGridLayout;
class QWidget;

namespace qv::catalogs {

/** Refills the console's list with filler(arg) ("Fill_Opcoes": the generic list) when it shows nodeKey, then selects "#" + id and shows it.
 *  True when done or skipped (no console, or another node shown); false when the row is not listed. */
bool RefillConsole(const QPointer<QObject>& console, const QString& nodeKey, const QString& filler, qint32 arg, qint32 id);
/** The console's Reactivate(1, editor, 0) (it enables the console again). */
void ReactivateConsole(const QPointer<QObject>& console, QObject* editor);
/** A label and its field on one row of a grid. */
void AddField(QGridLayout* grid, int row, const QString& label, QWidget* field, int span = 1);

} // namespace qv::catalogs
