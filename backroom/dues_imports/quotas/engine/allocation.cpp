/*
 * Spreads one payment over a contact's documents of a month and writes a payment row for each
 * document it pays. It locks and reads the documents, compares their debt with the amount to
 * choose a case, then walks them by date. What is left is either handed to the caller's advance
 * function or returned as the remainder. Rows and counter numbers already taken are not undone
 * here, so after a failure the caller has to roll back.
 */
#include "allocation.h"
#include "counters.h"
#include "duesrun.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::duesimports {

QString MissingCounter(const QString& name)
{
    return QStringLiteral("Não existe o contador '%1' na tabela de contadores.").arg(name);
}

namespace {

struct Document {
    qint32 id = 0, armazem = 0;
    qv::Currency owed; ///< divida × peso
};

} // namespace

AllocationResult AllocatePayment(qv::db::Connection& c, const AllocationInput& in, const AdvanceMaker& advance)
{
    AllocationResult r;
    r.remainder = in.amount;
    // A failure returns r as it stands, so payments and remainder still show how far the walk got.
    const auto fail = [&r](const QString& error) {
        r.kind = qv::Outcome::Kind::Failed;
        r.message = error;
        return r;
    };
    const auto dbError = [&]() { return fail(c.LastErrorText().isEmpty() ? QStringLiteral("Erro na base de dados.") : c.LastErrorText()); };
    // The advance of what is left: placed, or the row fails.
    const auto advanceAll = [&](const qv::Currency& amount) {
        if (const QString error = advance(amount); !error.isEmpty())
            return fail(error);
        r.advanced = amount;
        r.remainder = qv::Currency();
        return r;
    };
    if (!c.InTransaction())
        return fail(QStringLiteral("A afectação de pagamentos tem de correr dentro de uma transacção."));
    const QVariantList filter{in.contacto, qv::MonthFirstMoment(in.ano, in.mes), qv::MonthLastMoment(in.ano, in.mes), in.tipoDoc, in.tipoDoc2};
    const QString where = QStringLiteral("contacto_id = ? AND data >= ? AND data <= ? AND (tipo_doc_id = ? OR tipo_doc_id = ?)");
    if (!c.dialect().isSqlite()) {
        // FOR UPDATE is not SQLite syntax, hence the test. The lock is taken on the table before
        // the debt is read through the view; the rows it returns are not used.
        if (!c.OpenRecordset(QStringLiteral("SELECT documento_main_id FROM tbDocumentos WHERE ") + where + QStringLiteral(" FOR UPDATE"),
                             filter))
            return dbError();
    }
    auto docs = c.OpenRecordset(QStringLiteral("SELECT documento_main_id, armazem_id, divida, peso FROM vwDocumentos WHERE ") + where
                                    + QStringLiteral(" ORDER BY data, armazem_id, documento_main_id"),
                                filter);
    if (!docs)
        return dbError();
    qv::Currency debt;
    QList<Document> list;
    for (; !docs->EOF_(); docs->MoveNext()) {
        const qv::Currency divida = qv::MoneyOrZero(docs->Value(2));
        debt += divida;
        list << Document{docs->Value(0).toInt(), docs->Value(1).toInt(), divida * qint64(docs->Value(3).toInt())};
    }
    const qv::Currency A = in.amount.rounded(4), D = debt.rounded(4);
    const qv::Currency zero;
    enum { Exact, Short, Excess } kind;
    // Equality is tested first, so a negative debt equal to a negative amount also counts as
    // exact.
    if (D == A)
        kind = Exact;
    else if (!(D > zero && A > zero)) {
        if (D == zero && A > zero && in.passes == 1)
            return advanceAll(A);
        // No case fits, for example a negative amount against a positive debt: no row is written
        // and the whole amount stays as the remainder.
        return r;
    } else
        kind = D > A ? Short : Excess;

    qv::Currency allocated;
    for (const Document& d : list) {
        qv::Currency pay = d.owed;
        if (kind == Short) {
            const qv::Currency left = A - allocated;
            // With 30, 50 and 20 owed and an amount of 60, the first takes 30, the second takes
            // the 30 left, and the third finds zero and is skipped.
            if (!(left >= d.owed)) {
                if (left == zero)
                    continue; // the amount is spent: nothing written, no number taken
                pay = left;
            }
        }
        const auto pag = qv::db::Counters::Take(c, QStringLiteral("pag_id"));
        if (!pag)
            return fail(MissingCounter(QStringLiteral("pag_id")));
        if (c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor) "
                                     "VALUES (?, ?, ?, ?, %1, ?)").arg(c.dialect().Now()),
                      {in.armazem, *pag, d.id, in.recibo, QVariant::fromValue(pay)})
            < 0)
            return dbError();
        ++r.payments;
        r.remainder -= pay;
        if (kind == Short && pay != d.owed)
            allocated = A;
        else if (kind != Exact)
            allocated += pay;
    }
    // With 50 owed and an amount of 60, all documents are paid and 10 goes to the advance.
    if (kind == Excess && in.passes == 1)
        return advanceAll(A - allocated);
    return r;
}

} // namespace qv::duesimports
