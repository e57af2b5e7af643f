#pragma once
/** @file Reading the cells of the payment and document files: a Null cell is no value (never a report). */
#include "currency.h"
#include "recordset.h"
#include <QString>
#include <optional>

namespace qv::dues {

/** The cell as the import fields read an amount (GetField kind 2: "." is the decimal comma, no comma means
 *  hundredths, not a number 0); nullopt for an absent column or a Null cell. */
std::optional<qv::Currency> AmountCell(const QString& name, const qv::db::Recordset& rs);
/** The cell as trimmed text (GetField kind 3: a number as its plain text); "" for absent or Null. */
QString TextCell(const QString& name, const qv::db::Recordset& rs);
/** The file line of the record set's current row (a heading line first). */
int FileLine(const qv::db::Recordset& rs);

} // namespace qv::dues
