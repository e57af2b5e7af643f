#pragma once
/** @file Advance documents: an amount taken on a receipt that no open document absorbs becomes two final
 *  documents of that amount, one of the debit advance type and one of the credit advance type; the first
 *  is paid on the receipt with the whole amount, the second stays open. Widget-free; runs on the caller's
 *  connection and joins its transaction (or runs in one of its own), so a failure leaves the caller's
 *  row to roll back whole.
 *
 *      int contacto = memberId;
 *      const AdvanceResult r = AdjustPagamentoCriarDocumento(c, armazem, recibo, surplus, 1, contacto, user);
 *      if (!r.done()) ... // refuse the row with r.message */
#include "outcome.h"
#include "connection.h"
#include "currency.h"
#include <QString>

namespace qv::dues {

/** Shown when neither a receipt nor a contact is given (information box, default title). */
inline const QString kAdvanceNoReceiptNorContact =
    QStringLiteral("Erro: não foi indicado um Recibo_ID ou Contacto_ID. ");
/** The line each advance document carries. */
inline const QString kAdvanceLine = QStringLiteral("Importância / Amount Value");

/** The advance types made on first use. */
inline constexpr int kDebitAdvanceType = 10123;
inline constexpr int kCreditAdvanceType = 10124;

/** Done: written, or nothing to write (amount not above 0). Failed: the Portuguese reason (the row is to be
 *  refused and rolled back). */
struct AdvanceResult : qv::Outcome {
    qint64 paidDocument = 0;  ///< documento_main_id of the document paid on the receipt; 0 when none written
    qint64 openDocument = 0;  ///< documento_main_id of the document left open
    qint64 pagId = 0;         ///< the payment written on the receipt
};

/** Records an advance of amount (nothing unless above 0) on receipt (armazem, recibo).
 *  direction 1: the debit advance document is paid and the credit one stays open; any other value the
 *  reverse. contacto 0: the receipt's contact is taken and handed back. user: the logged-in user's name
 *  (created_by, and the tbUsers row whose contact becomes the document's user unless the client has a
 *  salesperson). The advance types (10123 debit, 10124 credit, with their counters '10123_no' and
 *  '10124_no') are created when the database has none flagged. Documents are final: numbered from their
 *  type's counter, and signed when the type is a signed series. Neither receipt nor contact: shows
 *  kAdvanceNoReceiptNorContact and fails, writing nothing. */
AdvanceResult AdjustPagamentoCriarDocumento(qv::db::Connection& c, int armazem, qint64 recibo, qv::Currency amount,
                                            int direction, int& contacto, const QString& user);

} // namespace qv::dues
