#pragma once
/** @file The member import's own field functions over the reader's record set (current row only).
 *  They stand beside the import family's (importfields.h) and differ from them on purpose: CheckField
 *  trims both names, number cells carry no implied cents, text is not proper-cased and keeps long digit
 *  codes as written. Kinds: 1 date, 2 number, 3 text.
 *
 *  - CheckField: a column whose name, both trimmed, equals name in capitals.
 *  - GetField: the column found in capitals without trimming (absent otherwise):
 *    kind 1 as the family's dates (day-first text, 8 or 6 digits; 0 when no date; absent 01-01-1900);
 *    kind 2 "." and "," both decimal separators, the number as written ("1250" -> 1250, "12,50" -> 12.5),
 *           0 when not a number or absent (a whole number as qint64, else qv::Currency);
 *    kind 3 trimmed text, a number of fewer than 16 digits written again ("007" -> "7", "2,50" -> "2,5");
 *           absent "".
 *    A Null cell under kind 2 or 3 is reported ("modData", "GetField") and gives Empty; under kind 1 0.
 *  - WriteSQL: the T-SQL literal ("null" when absent, Null or blank); FieldParam the same value to bind.
 *    Kinds 4 and 6 read nothing: "null" for a Null cell, else the formatter's empty value ("''", "'%%'"). */
#include "recordset.h"
#include <QString>
#include <QVariant>

namespace qv::imports::members {

bool CheckField(const QString& name, const qv::db::Recordset& rs);
/** The column CheckField finds; -1 when absent. */
int CheckColumn(const QString& name, const qv::db::Recordset& rs);
QVariant GetField(const QString& name, const qv::db::Recordset& rs, int kind);
QString WriteSQL(const QString& name, const qv::db::Recordset& rs, int kind);
QVariant FieldParam(const QString& name, const qv::db::Recordset& rs, int kind);

} // namespace qv::imports::members
