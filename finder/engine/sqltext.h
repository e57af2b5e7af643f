#pragma once
/** @file Text routines over the search tables' statements and over typed search text. Pure: no database,
 *  no state, no message boxes except GetCalcField's two (through the prompter). */
#include "dialect.h"
#include <QString>
#include <QVariant>

namespace qv::finder {

/** The statement with the condition after it, or after every part of a UNION statement
 *  ("SELECT a FROM t" + " WHERE a = 1" gives "SELECT a FROM t  WHERE a = 1" - one blank, then the condition). */
QString GetValid(const QString& statement, const QString& condition);
/** The expression the select list gives for an alias ("preco * 1.23 as total" -> " preco * 1.23"), or the
 *  alias itself. Empty alias or statement: a message box and "". */
QString GetCalcField(const QString& alias, const QString& statement);
/** The same without message boxes (*missing set when alias or statement is empty). */
QString CalcFieldQuiet(const QString& alias, const QString& statement, bool* missing = nullptr);
/** ", 'TEMP' AS Campo1 " before every upper-case "FROM". */
QString TSelect(QString& statement);
/** Every blank becomes "%". */
QString Transf(QString& text);
/** Fixed width: longer than n gives its first n - 1 characters, shorter is padded with blanks. n < 1 with a
 *  non-empty value is reported and gives "". */
QString FillExact(const QVariant& valor, int n);

/** The quote of a text inside an SQL literal: T-SQL "' + CHAR(39) + '"; SQLite/PostgreSQL "''". */
QString Trtf(const QString& text, const qv::db::Dialect& d);
/** SqlValue kind 4: trimmed text through Trtf between apostrophes; "''" for Null/blank. */
QString SqlText(const QVariant& value, const qv::db::Dialect& d);
/** SqlValue kind 2: number with a point, "null" for Null/blank/not numeric. */
QString SqlNumber(const QVariant& value);

/** "" for Null/Empty, else the text. */
QString ConvertNullToString(const QVariant& v);
/** "0" for Null/Empty, else the whole number as text; "" (and *ok=false) when not a number. */
QString ConvertNullToLong(const QVariant& v, bool* ok = nullptr);

} // namespace qv::finder
