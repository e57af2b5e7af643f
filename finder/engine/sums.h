#pragma once
/** @file Column sums of a result: up to three columns totalled and shown under their labels. */
#include "outcome.h"
#include "recordset.h"
#include <QString>
#include <array>

namespace qv::finder {

struct SumSpec {
    QString label;   ///< the label's tag (dsumN)
    QString field;   ///< dsumN_field; empty = sum not used
    QString format;  ///< dsumN_format
};
struct SumDisplay {
    bool visible = false;
    QString caption; ///< tag + ":  " + formatted total; "" when hidden
};
/** Done with the sums, or failed with the error's text. */
struct SumsResult : qv::Outcome {
    bool emptyResult = false;             ///< the record set was at its end: empty the DSUM boxes
    std::array<SumDisplay, 3> sums;       ///< index 0 = sum 1
};
/** GetTotais: walks rs once (exact decimal arithmetic), leaves rs on its first row. On error ok=false and the
 *  caller keeps its labels as they were. */
SumsResult GetTotais(qv::db::Recordset& rs, const std::array<SumSpec, 3>& specs);
/** The caption of a shown sum label before a listing: tag + " " + Format(0, format). */
QString ZeroSumCaption(const QString& tag, const QString& format);

} // namespace qv::finder
