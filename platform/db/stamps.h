#pragma once
/** @file The one rule for the time the suite stamps: whole seconds on every backend, the fraction dropped
 *  (truncated, never rounded into the next second), so a stamp taken at 23:59:59.6 stays in its day.
 *  Dialect::Now() stamps so on the server. */
#include "dialect.h"
#include <QDateTime>
#include <QString>

namespace qv::db {

/** dt without its milliseconds (an invalid dt as it is): a time taken on the workstation and stored as a stamp. */
QDateTime WholeSeconds(const QDateTime& dt);

/** A date/time expression of the backend with its fraction of a second dropped (SQLite datetime(), PostgreSQL
 *  date_trunc: LOCALTIMESTAMP(0) and a cast to timestamp(0) would round 23:59:59.6 up to the next day). */
QString TruncateToSecond(Backend backend, const QString& expr);

} // namespace qv::db
