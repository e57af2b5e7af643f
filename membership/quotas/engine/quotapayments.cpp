/*
 * Removes quotas together with their documents and books payments against a quota's document.
 * CheckQuotaRemoval sorts a quota by what stands in the way of deleting it, and RemoveQuota
 * deletes it in one transaction after looking again at the signature only. RemoveUnpaid does the
 * same in bulk with a transaction for each quota, over the selection that CountRemovable counts.
 * For a payment, ReadQuotaDocument finds the debt and RecordPayment books all of it on a given or
 * a new receipt.
 */
#include "quotapayments.h"
#include "connection.h"
#include "counters.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::membership::dues {

QString Msg::ContadorPagamento(const QString& name)
{
    return QStringLiteral("Não é possivel registar o pagamento. Não existe o contador \"%1\" na tabela de contadores.").arg(name);
}

namespace {

// A quota whose document id is zero has no document, and the statements on documents and payments
// are then left out.
bool hasDocument(const QVariant& doc)
{
    return qv::IsNonZero(doc);
}

/** Payments of a document on receipts that exist and are open. */
const QString kOpenPayments = QStringLiteral(
    "DELETE FROM tbDocumentos_Pagamentos WHERE armazem_id = ? AND documento_main_id = ? AND EXISTS (SELECT 1 FROM "
    "tbDocumentos_Recibos r WHERE r.armazem_id = tbDocumentos_Pagamentos.armazem_id AND r.recibo_id = "
    "tbDocumentos_Pagamentos.recibo_id AND COALESCE(r.finalizado, 0) = 0)");

/** Deletes quota, header and lines (and the open payments) inside the caller's transaction. */
bool deleteQuota(qv::db::Connection& c, qint32 quotaId, const QVariant& armazem, const QVariant& doc, bool payments)
{
    // Only a negative return is a failure, so a header or line that is already gone does not stop
    // the removal.
    if (hasDocument(doc)) {
        if (c.Execute(QStringLiteral("DELETE FROM tbDocumentos WHERE documento_main_id = ? AND armazem_id = ?"), {doc, armazem}) < 0
            || c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Details WHERE documento_main_id = ? AND armazem_id = ?"),
                         {doc, armazem}) < 0)
            return false;
    }
    if (c.Execute(QStringLiteral("DELETE FROM tbAssociados_Quotas WHERE quota_id = ?"), {quotaId}) < 0)
        return false;
    // Payments on finalised or absent receipts stay, as kOpenPayments does not match them. Its
    // parameters start with the warehouse, unlike the two deletes above.
    if (payments && hasDocument(doc) && c.Execute(kOpenPayments, {armazem, doc}) < 0)
        return false;
    return true;
}

// Gives "?, ?, ?" for 3 and an empty text for 0. IN () is not valid everywhere, so the callers
// return early on an empty list of types.
QString placeholders(int n)
{
    QStringList q;
    for (int i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

// Shared by the count and the removal so that both pick the same quotas: unsigned, with nothing
// paid. A value of 10 with a debt of 10 is picked, with a debt of 6 it is not, and a NULL debt
// fails the comparison.
QString removableWhere(const QList<qint32>& types)
{
    return QStringLiteral("FROM vwAssociados_Quotas WHERE valor > 0 AND divida >= valor AND data <= ? AND tipo_id IN (%1) "
                          "AND (hash IS NULL OR hash = '')").arg(placeholders(int(types.size())));
}

QVariantList removableParams(const QDateTime& upTo, const QList<qint32>& types)
{
    // The date comes first, then the types, as the marks stand in removableWhere. An invalid date
    // is bound as NULL, which no comparison satisfies, so nothing is selected.
    QVariantList p{upTo.isValid() ? QVariant(upTo) : QVariant()};
    for (qint32 t : types)
        p << t;
    return p;
}

} // namespace

// Tests the signature first, then an untouched debt, then the payments. The kind keeps its default
// when the quota cannot be read, and also when its debt differs from its value but it has no
// document.
RemovalCheck CheckQuotaRemoval(qv::db::Connection& c, qint32 quotaId)
{
    RemovalCheck r;
    auto q = c.OpenRecordset(QStringLiteral("SELECT valor, divida, armazem_id, documento_main_id, hash FROM vwAssociados_Quotas "
                                            "WHERE quota_id = ?"), {quotaId});
    if (!q || q->EOF_())
        return r;
    if (!q->Value(QStringLiteral("hash")).toString().isEmpty()) {
        r.kind = RemovalCheck::Signed;
        return r;
    }
    const qv::Currency valor = qv::MoneyOrZero(q->Value(QStringLiteral("valor")));
    const QVariant divida = q->Value(QStringLiteral("divida"));
    // A NULL debt is not taken as unpaid; such a quota goes on to the payment checks.
    if (!qv::IsEmptyOrNull(divida) && valor == qv::MoneyOrZero(divida)) {
        r.kind = RemovalCheck::Plain;
        return r;
    }
    const QVariant armazem = q->Value(QStringLiteral("armazem_id")), doc = q->Value(QStringLiteral("documento_main_id"));
    if (!hasDocument(doc))
        return r;
    // a payment booked without a receipt (or whose receipt row is gone) cannot be removed with an open receipt's
    // payments, so it counts as finalised
    bool ok = false;
    const QVariant unreceipted = c.Scalar(QStringLiteral(
        "SELECT COUNT(*) FROM tbDocumentos_Pagamentos p WHERE p.armazem_id = ? AND p.documento_main_id = ? "
        "AND COALESCE(p.anulado, 0) = 0 AND NOT EXISTS (SELECT 1 FROM tbDocumentos_Recibos r WHERE r.armazem_id = p.armazem_id "
        "AND r.recibo_id = p.recibo_id)"), {armazem, doc}, &ok);
    // A query that fails refuses the removal, just as a payment without a receipt does. Cancelled
    // payments are not counted.
    if (!ok || unreceipted.toLongLong() > 0) {
        r.kind = RemovalCheck::Refused;
        return r;
    }
    const QVariant open = c.Scalar(QStringLiteral(
        "SELECT SUM(p.valor) FROM tbDocumentos_Pagamentos p JOIN tbDocumentos_Recibos r ON r.armazem_id = p.armazem_id "
        "AND r.recibo_id = p.recibo_id WHERE p.armazem_id = ? AND p.documento_main_id = ? AND COALESCE(p.anulado, 0) = 0 "
        "AND COALESCE(r.finalizado, 0) = 0"), {armazem, doc}, &ok);
    // Payments on open receipts must account for all that was paid. With a value of 10 and a debt
    // of 4, 6 was paid: open payments of 6 lead to AskPayments, while 2 means the rest lies
    // elsewhere and gives Refused. No open payment at all gives a NULL sum and is refused too.
    const qv::Currency paid = valor - qv::MoneyOrZero(divida);
    r.kind = ok && !qv::IsEmptyOrNull(open) && qv::MoneyOrZero(open) == paid ? RemovalCheck::AskPayments : RemovalCheck::Refused;
    return r;
}

// withOpenPayments is the caller's decision, normally after CheckQuotaRemoval; the payments are
// not examined again here.
bool RemoveQuota(qv::db::Connection& c, qint32 quotaId, bool withOpenPayments, QString* error)
{
    auto q = c.OpenRecordset(QStringLiteral("SELECT q.armazem_id, q.documento_main_id, d.hash FROM tbAssociados_Quotas q "
                                            "LEFT JOIN tbDocumentos d ON d.armazem_id = q.armazem_id AND "
                                            "d.documento_main_id = q.documento_main_id WHERE q.quota_id = ?"), {quotaId});
    if (!q) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    // A missing or signed quota returns false without touching error, so an unchanged error text
    // means there was nothing to delete or it may not be deleted. A quota without a document
    // passes, because the left join gives it a NULL hash.
    if (q->EOF_() || !q->Value(2).toString().isEmpty())
        return false;
    qv::db::Transaction t(c);
    if (!deleteQuota(c, quotaId, q->Value(0), q->Value(1), withOpenPayments) || !t.commit()) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    return true;
}

qint64 CountRemovable(qv::db::Connection& c, const QDateTime& upTo, const QList<qint32>& types, bool* ok)
{
    if (types.isEmpty()) {
        if (ok)
            *ok = true;
        return 0;
    }
    // A failed query also ends as 0, so the caller has to look at ok to tell it from an empty
    // selection.
    return c.Scalar(QStringLiteral("SELECT COUNT(*) ") + removableWhere(types), removableParams(upTo, types), ok).toLongLong();
}

// Returns how many quotas were removed, also when it stops early: if the third fails, the result
// is 2, those two stay removed and error holds the reason.
qint64 RemoveUnpaid(qv::db::Connection& c, const QDateTime& upTo, const QList<qint32>& types,
                    const std::function<void()>& advance, QString* error)
{
    if (types.isEmpty())
        return 0;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT quota_id, armazem_id, documento_main_id ") + removableWhere(types),
                              removableParams(upTo, types));
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return 0;
    }
    qint64 n = 0;
    for (; !rs->EOF_(); rs->MoveNext()) {
        qv::db::Transaction t(c);
        if (!deleteQuota(c, rs->Value(0).toInt(), rs->Value(1), rs->Value(2), true) || !t.commit()) {
            if (error)
                *error = c.LastErrorText();
            return n;
        }
        ++n;
        // Called after the commit, once for each quota removed, and may be left empty.
        if (advance)
            advance();
    }
    return n;
}

// The state keeps its default for a quota that is unreadable or has no document, and becomes
// NotFound when the quota names a document that the view does not return.
QuotaDocument ReadQuotaDocument(qv::db::Connection& c, qint32 quotaId)
{
    QuotaDocument d;
    auto q = c.OpenRecordset(QStringLiteral("SELECT documento_main_id, armazem_id FROM tbAssociados_Quotas WHERE quota_id = ?"),
                             {quotaId});
    if (!q || q->EOF_() || !hasDocument(q->Value(0)))
        return d;
    d.doc = q->Value(0).toInt();
    d.armazem = q->Value(1).toInt();
    auto v = c.OpenRecordset(QStringLiteral("SELECT divida, peso FROM vwDocumentos WHERE documento_main_id = ? AND armazem_id = ?"),
                             {d.doc, d.armazem});
    if (!v || v->EOF_()) {
        d.state = QuotaDocument::NotFound;
        return d;
    }
    d.divida = qv::MoneyOrZero(v->Value(0));
    // A NULL peso counts as 1, which leaves the amount unchanged when RecordPayment multiplies by
    // it.
    d.peso = qv::IsEmptyOrNull(v->Value(1)) ? 1 : v->Value(1).toInt();
    // Small remainders count as settled: raw 99 is Settled, raw 100 is Open, and a negative debt
    // is Settled as well.
    d.state = d.divida <= qv::Currency::fromRaw(99) ? QuotaDocument::Settled : QuotaDocument::Open;
    return d;
}

LastReceipt& RememberedReceipt()
{
    // Made on the first call and kept until the program ends. Callers get a reference, so what
    // they change is what the next caller sees.
    static LastReceipt last;
    return last;
}

bool ReceiptIsOpen(qv::db::Connection& c, qint32 recibo, qint32 armazem)
{
    auto r = c.OpenRecordset(QStringLiteral("SELECT finalizado FROM tbDocumentos_Recibos WHERE recibo_id = ? AND armazem_id = ?"),
                             {recibo, armazem});
    // A NULL finalizado counts as open, as it does in the payment queries above. An unknown
    // receipt or a failed read gives false.
    return r && !r->EOF_() && (qv::IsEmptyOrNull(r->Value(0)) || r->Value(0).toInt() == 0);
}

bool ReceiptByMasterId(qv::db::Connection& c, qint64 masterId, qint32& recibo, qint32& armazem)
{
    auto r = c.OpenRecordset(QStringLiteral("SELECT recibo_id, armazem_id FROM vwDocumentos_Recibos WHERE recibo_master_id = ?"),
                             {masterId});
    if (!r || r->EOF_())
        return false;
    // Both outputs are written only on success; after a false return they hold what the caller had
    // put there.
    recibo = r->Value(0).toInt();
    armazem = r->Value(1).toInt();
    return true;
}

// recibo goes in and out: 0 asks for a new receipt, and any other number is used as given, so the
// caller must already know that this receipt is open.
qv::Outcome RecordPayment(qv::db::Connection& c, const QString& user, const QuotaDocument& doc, qint32& recibo, qint32 armazem)
{
    if (armazem != doc.armazem)
        return qv::Outcome::Refuse(Msg::OutroArmazem());
    qv::db::Transaction t(c);
    const auto failed = [&c] { return qv::Outcome::Fail(c.LastErrorText()); };
    // The counters needed are looked at before anything is taken or inserted; recibo_id is left
    // out when a receipt was given.
    for (const QString& name : {QStringLiteral("recibo_id"), QStringLiteral("pag_id")}) {
        if (name == QLatin1String("recibo_id") && recibo != 0)
            continue;
        // Clears older errors so that the text read after Peek can only be its own: an empty text
        // then means that the counter does not exist, which is a refusal and not a failure.
        c.ClearErrors();
        if (!qv::db::Counters::Peek(c, name))
            return c.LastErrorText().isEmpty() ? qv::Outcome::Refuse(Msg::ContadorPagamento(name)) : failed();
    }
    // Work goes on in a copy, and recibo is set only after the commit. After a failure the caller
    // still holds 0 and does not point to a receipt that was never stored.
    qint32 r = recibo;
    // This is SQL text placed into the statements, not a bound value, so the time comes from the
    // database.
    const QString now = c.dialect().Now();
    if (r == 0) {
        const auto n = qv::db::Counters::Take(c, QStringLiteral("recibo_id"));
        if (!n)
            return failed();
        r = qint32(*n);
        if (c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, "
                                     "utilizador_id, data_created, data_modified, created_by, modified_by) VALUES (?, ?, %1, 0, 0, "
                                     "0, NULL, %1, %1, ?, ?)").arg(now),
                      {r, armazem, user, user}) < 0)
            return failed();
    }
    const auto pag = qv::db::Counters::Take(c, QStringLiteral("pag_id"));
    if (!pag)
        return failed();
    // The whole debt is booked, multiplied by peso: a debt of 12 with a peso of 1 gives 12, and a
    // peso of -1 would give -12.
    if (c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor) "
                                 "VALUES (?, ?, ?, ?, %1, ?)").arg(now),
                  {armazem, *pag, doc.doc, r, QVariant::fromValue(doc.divida * qint64(doc.peso))}) < 0
        || !t.commit())
        return failed();
    recibo = r;
    return qv::Outcome::Done(r);
}

} // namespace qv::membership::dues
