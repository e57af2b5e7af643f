#pragma once
/** @file The search window's list filled while its statement is read (no widgets). */
#include "recordset.h"
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::finder {

class Lista;

/** Runs statement as one read-only SELECT (qv::db::RunReadOnlySelect: a where text handed in cannot make it
 *  a second command) and hands its rows to list while they are read: the list's columns come first (its
 *  headers are edited before the call), its rows are emptied, the first screen shows at once and the fill
 *  ends with the last row (Fim). The list's record set is the one read. The rows read, or nullptr with *why
 *  in Portuguese when the statement is refused or fails (the list is then left without rows). */
qv::db::RecordsetPtr FillWhileReading(Lista& list, qv::db::Connection& c, const QString& statement, QString* why);

} // namespace qv::finder
