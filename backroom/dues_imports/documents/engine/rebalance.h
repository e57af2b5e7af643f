#pragma once
/** @file Receipt rebalancing of document payments: makes the payments considered on a receipt add up to
 *  the amount paid. Equal (at 4 decimals): nothing changes. Less: the payments are kept in order while they
 *  fit, the first that does not is cut to what is left and the rest deleted. More: every payment stays and
 *  the surplus becomes advance documents. The same, mirrored, for a negative amount against a negative
 *  total. Runs on the caller's connection inside its transaction (or one of its own). */
#include "advances.h"
#include "connection.h"
#include "currency.h"
#include <QList>
#include <QString>

namespace qv::dues {

/** Done: the payments now make up the amount (the routine's True). Refused, with no message: the signs of the
 *  amount and the total do not allow it (nothing changed). Failed (database, advance): the caller's row is to
 *  be rolled back. */
struct RebalanceResult : qv::Outcome {
    qv::Currency total;     ///< the signed total before the walk
    AdvanceResult advance;  ///< the advance made for a surplus (paidDocument 0 when none)
};

/** The payments considered: those of the receipt (armazem, recibo) whose pag_id is in rowPayments; with
 *  rowPayments empty, those of the contact on the receipt (every payment of the receipt for contact 0).
 *  A payment's signed amount is valor x peso of its document's type.
 *  Refused: the signs of the amount and the total do not allow it (nothing changed). */
RebalanceResult AdjustPagamento(qv::db::Connection& c, int armazem, qint64 recibo, qv::Currency valor, int contacto,
                                const QList<qint64>& rowPayments, const QString& user);

} // namespace qv::dues
