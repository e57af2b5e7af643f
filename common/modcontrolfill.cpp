/*
 * The overload without a connection forwards to the other with Data::SqlServer() and passes its
 * remaining arguments on unchanged.
 */
#include "modcontrolfill.h"
#include "dataenv.h"

namespace modControlFill {
void ControlFill(QObject* control, const QString& sql, const QString& t, const QString& i) { ControlFill(Data::SqlServer(), control, sql, t, i); }
void ControlFill(qv::db::Connection&, QObject*, const QString&, const QString&, const QString&) {}
} // namespace modControlFill
