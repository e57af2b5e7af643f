#pragma once
/** @file A stored date and time as the fiscal reads take it from a RowStream. */
#include <QDateTime>
#include <QVariant>

namespace qv::fiscal {

/** A stored date and time as the record sets read it (QDateTime, or SQLite's "yyyy-mm-dd hh:mm:ss"). */
QDateTime StreamDate(const QVariant& v);

} // namespace qv::fiscal
