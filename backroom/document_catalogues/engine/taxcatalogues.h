#pragma once
/** @file VAT rates (tbTaxas_Iva) and cost document types (tbCustos_Tipos_Documentos): the saves of their
 *  editors. A new row's key is the table's MAX + 1 taken under the table lock (tablekeys.h); the check
 *  for an equal rate and the write are one transaction. A row removed meanwhile is refused with
 *  RemovedMeanwhile(). */
#include "catalogoutcome.h"
#include "connection.h"
#include "currency.h"
#include <QVariant>
#include <optional>

namespace qv::catalogs {

/** The five SAF-T (PT) tax codes. */
const QStringList& VatCodes();

struct VatRate {
    QString tx;       ///< the rate box's raw value (a fraction, decimal comma); "" when the box is empty
    QString shown;    ///< the rate as the box shows it (for the duplicate message)
    QString codigo;   ///< as typed
    QString descrit;  ///< as typed
};

/** The save's checks in order; a refusal names the field for the focus ("FXCodigo", "FXTX", "FXDescrit"). */
Outcome CheckVatRate(const VatRate& r);
/** Checks, then one transaction: id 0 inserts under a new key (Outcome.id), otherwise refuses a rate that
 *  another row holds and updates. The code is stored in capitals, texts trimmed. */
Outcome SaveVatRate(qv::db::Connection& c, qint32 id, const VatRate& r);

/** The cost document type's save: id 0 inserts under a new key (Outcome.id). descrit trimmed, Null when
 *  blank; peso Null when empty. */
Outcome SaveCostDocType(qv::db::Connection& c, qint32 id, const QString& descrit, const QVariant& peso);

} // namespace qv::catalogs
