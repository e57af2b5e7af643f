#pragma once
/** @file What removes and settles quotas, without widgets:
 *  - the removal of one quota from the member's quota tab (check, then header, lines, quota and, when the user
 *    agreed, the payments on open receipts, in one transaction);
 *  - the clearing of old unpaid quotas (never paid at all, up to a date, of chosen types), each quota in a
 *    transaction of its own, payments on finalised receipts kept;
 *  - the settlement of a quota's document into a receipt: the receipt (when new), its counters and the payment
 *    of divida × peso in one transaction.
 *  A quota whose document carries a signature (hash) is never changed or removed here. Documents "without
 *  document" have documento_main_id 0 or null alike. */
#include "currency.h"
#include "outcome.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace qv::db {
class Connection;
}

namespace qv::membership::dues {

namespace Msg {
inline QString PagamentosFinalizados()
{
    return QStringLiteral("Não é possivel remover este registo porque já existem pagamentos finalizados associados.");
}
inline QString PagamentosAbertos()
{
    return QStringLiteral("Esta quota tem pagamentos associados a um recibo que ainda não está finalizado.\n\r\n\r"
                          "Pretende remover esses pagamentos ainda não finalizados?");
}
inline QString RemoverAssinado()
{
    return QStringLiteral("Não é possivel remover este registo porque o documento da quota já se encontra assinado.");
}
inline QString SemDocumento() { return QStringLiteral("Não foi possível registar o pagamento para o documento em questão."); }
inline QString Liquidada()
{
    return QStringLiteral("Não é possivel registar o pagamento desta quota porque já se encontra liquidada.");
}
inline QString OutroArmazem()
{
    return QStringLiteral("Não é possivel registar o pagamento porque o recibo e o documento da quota pertencem a "
                          "armazéns diferentes.");
}
QString ContadorPagamento(const QString& name);
} // namespace Msg

/** What the removal of a quota needs to ask or refuse before it writes. */
struct RemovalCheck {
    enum Kind {
        Nothing,       ///< no such quota, or a paid quota without a document: end without a message
        Plain,         ///< nothing paid: remove the quota and its document
        AskPayments,   ///< everything paid stands on open receipts: ask, then remove those payments too
        Refused,       ///< payments on finalised receipts, or without an existing receipt (Msg::PagamentosFinalizados)
        Signed         ///< the document is signed (Msg::RemoverAssinado)
    } kind = Nothing;
};
RemovalCheck CheckQuotaRemoval(qv::db::Connection& c, qint32 quotaId);
/** Removes the quota with its document header and lines (and, withOpenPayments, the payments of the document
 *  on open receipts, cancelled ones included) in one transaction. False when the quota row is missing, its
 *  document is signed, or a statement failed (rolled back; *error holds the description). */
bool RemoveQuota(qv::db::Connection& c, qint32 quotaId, bool withOpenPayments, QString* error = nullptr);

/** Clearing: quotas with valor > 0, nothing paid (divida >= valor), dated on or before upTo, of the types,
 *  whose document is not signed. */
qint64 CountRemovable(qv::db::Connection& c, const QDateTime& upTo, const QList<qint32>& types, bool* ok = nullptr);
/** Removes them one transaction each (quota, header, lines, payments on open receipts); advance() after each.
 *  Returns how many were removed; *error holds the description of a failure (the run stops there). */
qint64 RemoveUnpaid(qv::db::Connection& c, const QDateTime& upTo, const QList<qint32>& types,
                    const std::function<void()>& advance, QString* error = nullptr);

/** The document of a quota as the settlement reads it. */
struct QuotaDocument {
    enum State { NoDocument, NotFound, Settled, Open } state = NoDocument;
    qint32 doc = 0;
    qint32 armazem = 0;
    qv::Currency divida;
    qint32 peso = 1;
};
QuotaDocument ReadQuotaDocument(qv::db::Connection& c, qint32 quotaId);

/** The receipt remembered since the library was loaded (0, 0 at first). */
struct LastReceipt {
    qint32 recibo = 0;
    qint32 armazem = 0;
};
LastReceipt& RememberedReceipt();

/** True when the receipt exists and is not finalised. */
bool ReceiptIsOpen(qv::db::Connection& c, qint32 recibo, qint32 armazem);
/** A picked receipt by its one-column key (recibo_master_id of vwDocumentos_Recibos); false when none. */
bool ReceiptByMasterId(qv::db::Connection& c, qint64 masterId, qint32& recibo, qint32& armazem);

/** Records the payment of doc's divida × peso. recibo 0: a new open receipt numbered from the counter
 *  "recibo_id" in warehouse armazem (written back); otherwise the given receipt. Receipt, counters and payment
 *  are one transaction. Done (id: the receipt); Refused with the message (another warehouse, a counter row
 *  missing); Failed with the database's error. Nothing is written unless Done. */
qv::Outcome RecordPayment(qv::db::Connection& c, const QString& user, const QuotaDocument& doc, qint32& recibo,
                          qint32 armazem);

} // namespace qv::membership::dues
