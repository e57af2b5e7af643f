/*
 * Makes the payments of a receipt add up to a given amount. AdjustPagamento reads them with their
 * signs, compares their total with the amount and, when both lie on the same side of zero, has
 * walk() keep, cut or delete them in order; a surplus above a positive total becomes an advance
 * document. The reading order decides which payments survive, so readPayments and walk must be
 * called with matching directions.
 */
#include "rebalance.h"
#include "billingdocument.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::dues {

using qv::db::Connection;

namespace {

// signedAmount is valor times peso, so a valor of 20.00 with peso -1 counts as -20.00 in the sums.
struct Payment {
    qint64 pagId = 0;
    int peso = 1;
    qv::Currency signedAmount;
};

/** The payments considered, in walk order: debit walks take credits first (peso ascending). */
bool readPayments(Connection& c, int armazem, qint64 recibo, int contacto, const QList<qint64>& rowPayments,
                  bool creditsFirst, QList<Payment>* out, QString* error)
{
    QString sql = QStringLiteral("SELECT p.pag_id, COALESCE(p.peso, 1), p.valor FROM vwDocumentos_Pagamentos p "
                                 "WHERE p.armazem_id = ? AND p.recibo_id = ?");
    QVariantList params{armazem, recibo};
    // Given payment numbers take precedence over the contact. With neither, all payments of the
    // receipt are considered.
    if (!rowPayments.isEmpty()) {
        QStringList marks;
        for (qint64 id : rowPayments) {
            marks << QStringLiteral("?");
            params << id;
        }
        sql += QStringLiteral(" AND p.pag_id IN (%1)").arg(marks.join(QLatin1Char(',')));
    } else if (contacto != 0) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM tbDocumentos d WHERE d.armazem_id = p.armazem_id "
                              "AND d.documento_main_id = p.documento_main_id AND d.contacto_id = ?)");
        params << contacto;
    }
    // "2" is the second selected column, the peso with Null read as 1. Within one peso the lower
    // pag_id comes first and is kept first.
    sql += creditsFirst ? QStringLiteral(" ORDER BY 2 ASC, p.pag_id ASC") : QStringLiteral(" ORDER BY 2 DESC, p.pag_id ASC");
    auto rs = c.OpenRecordset(sql, params);
    if (!rs) {
        *error = LastError(c);
        return false;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        Payment p;
        p.pagId = rs->Value(0).toLongLong();
        p.peso = rs->Value(1).toInt();
        p.signedAmount = qv::MoneyOrZero(rs->Value(2)) * p.peso;
        out->append(p);
    }
    return true;
}

/** Keeps, cuts or deletes each payment so that they add up to valor. debit: remainders are compared
 *  "at least" (credit walks: "at most") and a cut payment is stored unsigned. */
bool walk(Connection& c, int armazem, const QList<Payment>& payments, qv::Currency valor, bool debit, QString* error)
{
    // For a debit walk to 40.00 over -10.00, 30.00 and 25.00, the first two are kept (running
    // 20.00) and the third is cut to the remaining 20.00. Later positive payments then find a rest
    // of 0 and are deleted.
    qv::Currency running;
    for (const Payment& p : payments) {
        const qv::Currency rest = valor - running;
        const bool fits = debit ? rest >= p.signedAmount : rest <= p.signedAmount;
        qint64 done = 1;
        if (fits) {
            running += p.signedAmount;
            continue;
        }
        if (rest == qv::Currency()) {
            done = c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Pagamentos WHERE armazem_id = ? AND pag_id = ?"),
                             {armazem, p.pagId});
        } else {
            // A credit walk has a negative rest, and -rest stores it without its sign: -20.00 is
            // written as 20.00.
            done = c.Execute(QStringLiteral("UPDATE tbDocumentos_Pagamentos SET valor = ? WHERE armazem_id = ? AND pag_id = ?"),
                             {QVariant::fromValue(debit ? rest : -rest), armazem, p.pagId});
            running = valor;
        }
        // Exactly one row must change, so a payment that has vanished meanwhile counts as a
        // failure too.
        if (done != 1) {
            *error = LastError(c);
            return false;
        }
    }
    return true;
}

} // namespace

RebalanceResult AdjustPagamento(Connection& c, int armazem, qint64 recibo, qv::Currency valor, int contacto,
                                const QList<qint64>& rowPayments, const QString& user)
{
    RebalanceResult out;
    out.kind = qv::Outcome::Kind::Refused; // until settled: the signs may not allow it
    qv::db::Transaction tx(c);
    QList<Payment> payments;
    const qv::Currency zero;
    QString error;
    // Returns with tx uncommitted, and out carries the message.
    const auto fail = [&out](const QString& e) {
        out.kind = qv::Outcome::Kind::Failed;
        out.message = e;
        return out;
    };
    if (!readPayments(c, armazem, recibo, contacto, rowPayments, true, &payments, &error))
        return fail(error);
    for (const Payment& p : payments)
        out.total += p.signedAmount;
    const qv::Currency t = out.total;
    if (t == valor) {
        out.kind = qv::Outcome::Kind::Done;
    } else if (t > zero && valor >= zero) {
        if (!walk(c, armazem, payments, valor, true, &error))
            return fail(error);
        // A total of 50.00 against 60.00 leaves an advance of 10.00.
        if (valor > t) {
            int contact = contacto;
            out.advance = AdjustPagamentoCriarDocumento(c, armazem, recibo, valor - t, 1, contact, user);
            if (!out.advance.done())
                return fail(out.advance.message);
        }
        out.kind = qv::Outcome::Kind::Done;
    } else if (t < zero && valor <= zero) {
        // Less credit than the credit total: debits first; more credit asks for no advance (nothing above 0).
        if (valor > t) {
            // readPayments appends, so the list from the first reading must be emptied or each
            // payment would be walked twice.
            payments.clear();
            if (!readPayments(c, armazem, recibo, contacto, rowPayments, false, &payments, &error)
                || !walk(c, armazem, payments, valor, false, &error))
                return fail(error);
        }
        out.kind = qv::Outcome::Kind::Done;
    }
    // A refused case gets here too, for example a total of 0 or -30.00 against 40.00. It has
    // written nothing, and its kind is still Refused.
    if (!tx.commit())
        return fail(LastError(c));
    return out;
}

} // namespace qv::dues
