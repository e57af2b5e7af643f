#pragma once
/** @file modControlFill: fills a combo box (QComboBox) or list box (QListWidget) from a query: one entry
 *  per row whose text column is not Null, item data (modControls::ItemDataRole) from the id column.
 *  Column names match exactly (case significant); on PostgreSQL, which folds unquoted names to lower case, a
 *  name equal but for case matches too. No rows, or a missing column: the control is untouched.
 *  Errors are reported ("ControlFill"/"modControlFill") and end the fill where it stands. */
#include "connection.h"
#include <QString>

class QObject;

namespace modControlFill {
void ControlFill(QObject* control, const QString& sql, const QString& textColumn, const QString& idColumn);
void ControlFill(qv::db::Connection& c, QObject* control, const QString& sql, const QString& textColumn,
                 const QString& idColumn, const QVariantList& params = {});
} // namespace modControlFill
