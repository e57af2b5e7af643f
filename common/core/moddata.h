#pragma once
/** @file SQL text helpers. modData: SqlValue (literals by kind), ReplaceInValue, Trtf (quote escaping),
 *  ListField (display text of a field). modCode: GetServerDate, InTransaction on the shared connection.
 *  Literals render for a backend: Backend::TSql gives the exact T-SQL texts (quote as "' + CHAR(39) + '",
 *  dates as CONVERT(DATETIME,'yyyy-mm-dd hh:nn:ss',102)); SQLite/PostgreSQL the equivalent literals
 *  through qv::db::Dialect. The overloads without a backend use Data::Backend().
 *
 *  SqlValue kinds: 1,5 date/time; 2 number; 3 text (Null/blank -> null); 4 text never null; 6 LIKE
 *  pattern "'%words%'"; others "". ListField kinds: 1 dd-mm-yyyy; 2 #,##0.00;- #,##0.00; 3 raw text;
 *  4 € #,##0.00;€ -#,##0.00; 5 0.00 %; 6 whole number #,##0 (half even); 7 dd-mm-yyyy Hh:Nn:Ss. */
#include "connection.h"
#include "dialect.h"
#include "recordset.h"
#include <QString>
#include <QVariant>

namespace modData {
QString SqlValue(const QVariant& value, int kind);
QString SqlValue(const QVariant& value, int kind, qv::db::Backend backend);
/** The value's text as the runtime writes it (CStr): numbers with a decimal comma and no grouping,
 *  dates "dd-mm-yyyy" (with " hh:nn:ss" when there is a time), Null/Empty "". */
QString ValueText(const QVariant& value);
/** True for "12.50", " -3 ", ".5": plain decimal numbers with a point, an optional sign and blanks around. */
bool IsPlainNumber(const QString& text);
/** The value's text with every occurrence of find (any case) replaced. */
QString ReplaceInValue(const QVariant& value, const QString& find, const QString& replacement);
/** Escapes quotes (no enclosing quotes added); writes the result back into text. */
QString Trtf(QString& text);
QString Trtf(QString& text, qv::db::Backend backend);
QString Trtf(const QString& text);
QString Trtf(const QString& text, qv::db::Backend backend);
/** Display text of a field of the current row; " " for a missing field or Null; "" on failure (reported). */
QString ListField(const qv::db::Recordset& rs, const QString& field, int kind);
QString ListField(const qv::db::RecordsetPtr& rs, const QString& field, int kind);
} // namespace modData

namespace modCode {
/** The server's clock ("SELECT GETDATE() AS DATE"); Empty when the connection is closed; Null on failure. */
QVariant GetServerDate();
QVariant GetServerDate(qv::db::Connection& c);
/** True when the connection is open and a transaction is open on it. */
bool InTransaction();
bool InTransaction(qv::db::Connection& c);
} // namespace modCode
