#pragma once
/** @file The field functions every import window shares, over the record set the import file reader
 *  hands over (current row only; nothing in it is changed).
 *  Columns are found by upper-casing both names, untrimmed; a missing column is never an error.
 *  Kinds as the SQL literal kinds: 1 date, 2 number, 3 text.
 *
 *  WriteSQL gives the T-SQL literal text (kept for reading and tests); runs bind FieldParam instead,
 *  the same value as a statement parameter (Null where WriteSQL gives "null"). */
#include "recordset.h"
#include <QString>
#include <QVariant>

namespace qv::imports {

/** The record set has the column (names compared in capitals, nothing trimmed). */
bool CheckField(const QString& name, const qv::db::Recordset& rs);
/** Index of the column as CheckField finds it; -1 when absent. */
int FieldColumn(const QString& name, const qv::db::Recordset& rs);

/** A cell read with the import conversions:
 *  - kind 1: a day-first date ("31-12-2005", "31/12/2005", with a time), or digits: 8 (ddmmyyyy when the
 *    last four are above 1900, else yyyymmdd) or 6 (ddmmyy, year 2000 + yy); anything else 0;
 *    absent column: 01-01-1900; digits naming no day: Empty (reported).
 *  - kind 2: "." becomes ","; no "," means cents (1250 -> 12.5); not a number 0; absent 0.
 *  - kind 3: trimmed text; a number comes back as its text ("007" -> "7", "12,50" -> "12,5"); absent "".
 *  A Null cell under kind 2 or 3 is reported ("modData", "GetField") and gives Empty; under kind 1 0. */
QVariant GetField(const QString& name, const qv::db::Recordset& rs, int kind);

/** The cell as a T-SQL literal: absent or Null "null"; kind 3 proper-cased by TransString then
 *  SqlValue kind 3; kinds 1 and 2 SqlValue of the cell unchanged. */
QString WriteSQL(const QString& name, const qv::db::Recordset& rs, int kind);
/** The value WriteSQL stands for, to bind: Null, a trimmed text, a number (qint64 or qv::Currency) or
 *  a date. */
QVariant FieldParam(const QString& name, const qv::db::Recordset& rs, int kind);
/** The bound form of SqlValue for one value (kind 3 without proper-casing). */
QVariant ParamValue(const QVariant& value, int kind);

/** 2 (institution) when the name holds one of the company markers (in capitals), else 1. */
int CheckGenero(const QString& name);
/** Proper case keeping Portuguese particles small ("MARIA DA SILVA E SOUSA" -> "Maria da Silva e Sousa"). */
QString TransString(const QString& text);
/** First character in capitals, the rest small; a one-character word in capitals. */
QString TransPalavra(const QString& word);

} // namespace qv::imports
