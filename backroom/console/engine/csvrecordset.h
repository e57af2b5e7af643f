#pragma once
/** @file The import file reader's reading: a CSV file (Windows-1252; ";" or "," between fields, chosen by
 *  the header line; fields may be quoted with "" for a quote inside) becomes an in-memory record set whose
 *  columns are the header line's names and whose values are the texts of the later lines (an empty field
 *  is Null). Blank lines are skipped. */
#include "recordset.h"
#include <QString>
#include <QStringList>

namespace qv::console {

/** Splits one CSV line. */
QStringList SplitCsvLine(const QString& line, QChar separator);

/** Reads the file; nullptr with *error when it cannot be read or has no header line. */
qv::db::RecordsetPtr ReadCsvRecordset(const QString& path, QString* error = nullptr);

} // namespace qv::console
