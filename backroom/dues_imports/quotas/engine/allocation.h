#pragma once
/** @file The allocation of one payment over a member's billing documents of one month (no widgets): one payment
 *  row per document on the run's receipt, numbered from the counter 'pag_id'. The case is decided on the
 *  month's debt (D, the plain sum of divida) and the amount (A), both exact at 4 decimals: D = A exact, D > A
 *  short (documents paid in order until the amount runs out, the last one in part), A > D excess (all paid, the
 *  rest an advance with a single pass). D = 0 and A > 0 with a single pass: the whole amount is an advance.
 *  With several passes nothing becomes an advance here: the remainder goes back to the caller, which keeps it
 *  beside the source row for the next pass.
 *
 *  Runs inside the caller's transaction (required): the member's documents of the month are locked first
 *  (PostgreSQL; SQLite writers hold the database), so what is read as owed is what is paid. */
#include "outcome.h"
#include "connection.h"
#include "currency.h"
#include <QString>
#include <functional>

namespace qv::duesimports {

struct AllocationInput {
    qint32 armazem = 0;
    qint32 recibo = 0;
    qv::Currency amount;     ///< signed
    qint32 contacto = 0;
    qint32 ano = 0, mes = 0;
    qint32 tipoDoc = 0;      ///< the pass's document type
    qint32 tipoDoc2 = 0;     ///< a second type that also counts (0: none)
    int passes = 1;          ///< the run's pass count
};

/** Done when placed; failed with why the row must be undone. */
struct AllocationResult : qv::Outcome {
    qv::Currency remainder;  ///< what this pass did not place (several passes)
    qv::Currency advanced;   ///< what was handed to the advance
    int payments = 0;        ///< payment rows written
};

/** Makes an advance of amount (direction 1) on the receipt for the contact; "" when done, else the error. */
using AdvanceMaker = std::function<QString(const qv::Currency& amount)>;

AllocationResult AllocatePayment(qv::db::Connection& c, const AllocationInput& in, const AdvanceMaker& advance);

/** The refusal of a missing counter row. */
QString MissingCounter(const QString& name);

} // namespace qv::duesimports
