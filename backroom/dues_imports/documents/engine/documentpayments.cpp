/*
 * Turns every row of a payments file into payments on one receipt. go() checks the columns, types,
 * warehouse and counters, opens the log, makes or takes over the receipt, and then has line()
 * called for each row. line() finds the contact, pays all its matching open documents in full and
 * lets AdjustPagamento cut those payments down, or add an advance, until they add up to the row's
 * amount. The steps share m_r for the result, m_error for the reason of a failure and
 * m_paymentDate; receipt and date must be settled before the first row, because each payment
 * carries both.
 */
#include "documentpayments.h"
#include "billingdocument.h"
#include "counters.h"
#include "importcells.h"
#include "importfields.h"
#include "loggedrun.h"
#include "moddata.h"
#include "qvvariant.h"
#include "rebalance.h"
#include "values.h"

namespace qv::dues {

using namespace documentpayments;
using qv::db::Connection;

// A missing receipt and a failed query both give nullopt. Only the failed query writes *error, so
// a caller tells them apart by passing in an empty string.
std::optional<PickedReceipt> FindReceipt(Connection& c, qint64 masterId, QString* error)
{
    if (masterId == 0)
        return std::nullopt;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT recibo_id, armazem_id, data FROM vwDocumentos_Recibos "
                                             "WHERE recibo_master_id = ?"),
                              {masterId});
    if (!rs) {
        *error = LastError(c);
        return std::nullopt;
    }
    if (rs->EOF_())
        return std::nullopt;
    // A Null date becomes an invalid QDateTime, which refuseBadInput() passes over, so that go()
    // falls back to the server's time.
    return PickedReceipt{rs->Value(0).toLongLong(), rs->Value(1).toInt(),
                         qv::IsEmptyOrNull(rs->Value(2)) ? QDateTime() : rs->Value(2).toDateTime()};
}

// The result starts as Refused and turns to Done only in the last branch. The first check that
// fails gives the message, and one of the two payer columns is enough.
DocumentPaymentsResult CheckDocumentPayments(const qv::db::Recordset& rs, const DocumentPaymentsOptions& o)
{
    DocumentPaymentsResult r;
    r.kind = DocumentPaymentsResult::Kind::Refused;
    r.titled = true;
    using qv::imports::CheckField;
    if (!CheckField(QStringLiteral("contribuinte"), rs) && !CheckField(QStringLiteral("no_empresa"), rs))
        r.message = kNoPayer + kStop;
    else if (!CheckField(QStringLiteral("valor"), rs))
        r.message = kNoAmountColumn + kStop;
    else if (o.tipos.isEmpty())
        r.message = kNoType + kStop;
    else
        r.kind = DocumentPaymentsResult::Kind::Done;
    return r;
}

namespace {

// Keeps a reference to the options, so they must outlive the object. The bool steps return false
// for a failure with m_error set, except refuseBadInput(), where true means stop.
class Run : LoggedRun {
public:
    Run(Connection& c, qv::db::Recordset& rs, const DocumentPaymentsOptions& o) : LoggedRun(c, rs, o.transactions), m_o(o) {}
    DocumentPaymentsResult go();

private:
    // True means the run must not start, and m_r then already holds the message to show.
    bool refuseBadInput();
    bool makeReceipt();
    bool line();
    bool findContact(qint64* contact);
    bool refuse(qint64 contact, const QString& reason);
    bool commit(qv::db::Transaction& tx);
    DocumentPaymentsResult failed(int line, const QString& reason);

    const DocumentPaymentsOptions& m_o;
    DocumentPaymentsResult m_r;
    QVariant m_paymentDate; ///< Empty: the server's clock
    QString m_error;
};

bool Run::refuseBadInput()
{
    m_r = CheckDocumentPayments(m_rs, m_o);
    if (m_r.kind != DocumentPaymentsResult::Kind::Done)
        return true;
    // Back to Refused, so that each early return below reports a refusal without setting the kind
    // again. The checks from here on use the default title, hence titled is cleared.
    m_r.kind = DocumentPaymentsResult::Kind::Refused;
    m_r.titled = false;
    if (m_o.picked) {
        m_r.armazem = m_o.picked->armazem;
        m_r.recibo = m_o.picked->recibo;
        if (m_o.picked->data.isValid())
            m_paymentDate = m_o.picked->data;
    }
    // The picked receipt's warehouse comes first, and the setting counts only when that gave 0. A
    // Null setting means 1, " 3 " means 3, and a text that is no number gives 0 and is refused
    // below.
    if (m_r.armazem == 0)
        m_r.armazem = qv::IsEmptyOrNull(m_o.armazem) ? 1 : m_o.armazem.toString().trimmed().toInt();
    if (m_r.armazem == 0) {
        m_r.message = kNoWarehouse;
        return true;
    }
    // The counters are looked up before anything is written. recibo_id is needed only when the run
    // makes its own receipt.
    QStringList counters{QStringLiteral("pag_id")};
    if (!m_o.picked)
        counters << QStringLiteral("recibo_id");
    for (const QString& name : counters) {
        if (!qv::db::Counters::Peek(m_c, name)) {
            m_r.message = QStringLiteral("Não existe o contador \"%1\".").arg(name);
            return true;
        }
    }
    m_r.kind = DocumentPaymentsResult::Kind::Done;
    return false;
}

// With a picked receipt there is nothing to write. Otherwise it takes a number from the counter
// into m_r.recibo and inserts the receipt under it.
bool Run::makeReceipt()
{
    if (m_o.picked)
        return true;
    if (!TakeCounter(m_c, QStringLiteral("recibo_id"), &m_r.recibo, &m_error))
        return false;
    // A start date in March 2024 with the label "Quotas" gives "2024 03 Quotas". With an empty
    // label the trailing blank is trimmed off at the insert.
    const QString nome = QStringLiteral("%1 %2 %3")
                             .arg(m_o.dataInicio.date().year(), 4, 10, QLatin1Char('0'))
                             .arg(m_o.dataInicio.date().month(), 2, 10, QLatin1Char('0'))
                             .arg(m_o.receiptLabel);
    // Now() is SQL text and not a value, so it is set into the statement in place of every %1 and
    // takes no part in the bound list.
    const QString now = m_c.dialect().Now();
    const QVariant user = m_o.user.trimmed().isEmpty() ? qv::Null() : QVariant(m_o.user.trimmed());
    if (m_c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, "
                                   "anulado, utilizador_id, data_created, data_modified, created_by, modified_by, nome, "
                                   "genero_id) VALUES (?, ?, %1, 0, 0, 0, NULL, %1, %1, ?, ?, ?, 2)")
                        .arg(now),
                    {m_r.recibo, m_r.armazem, user, user, nome.trimmed()})
        != 1) {
        m_error = LastError(m_c);
        return false;
    }
    m_paymentDate = QVariant();
    return true;
}

// Returns false only when a query failed. An unknown payer is a normal outcome: true with *contact
// left at 0, which line() turns into a refusal.
bool Run::findContact(qint64* contact)
{
    *contact = 0;
    // the cells as the family writes a text literal (proper case, trimmed, blank or Null none): a tax number keeps
    // its leading zeros
    QString tax = qv::TextOrEmpty(qv::imports::FieldParam(QStringLiteral("contribuinte"), m_rs, 3));
    // Blanks are removed here and in the query alike, so "501 234 567" in the file matches
    // "501234567" in the table and the other way round.
    tax.remove(QLatin1Char(' '));
    const QString empresa = qv::TextOrEmpty(qv::imports::FieldParam(QStringLiteral("no_empresa"), m_rs, 3));
    const QString top = m_c.dialect().TopSuffix(1);
    bool ok = true;
    QVariant v;
    // When several contacts share the number, the lowest contacto_id is taken, so a repeated run
    // picks the same one.
    if (!tax.isEmpty())
        v = m_c.Scalar(QStringLiteral("SELECT contacto_id FROM tbContactos WHERE REPLACE(no_contribuinte, ' ', '') = ? "
                                      "ORDER BY contacto_id")
                           + top,
                       {tax}, &ok);
    // The company number is tried only when the tax number was blank or unknown. Testing ok first
    // keeps a failed first query from being hidden by a second one that succeeds.
    if (ok && qv::IsEmptyOrNull(v) && !empresa.isEmpty())
        v = m_c.Scalar(QStringLiteral("SELECT contacto_id FROM tbAssociados WHERE TRIM(no_empresa) = ? "
                                      "ORDER BY contacto_id")
                           + top,
                       {empresa}, &ok);
    if (!ok) {
        m_error = LastError(m_c);
        return false;
    }
    *contact = qv::IsEmptyOrNull(v) ? 0 : v.toLongLong();
    return true;
}

// Logs the row as rejected and returns true, so the run goes on with the next one; false means
// that the log itself could not be written. The description reads like "123 - 501234567: 1250".
bool Run::refuse(qint64 contact, const QString& reason)
{
    ++m_r.rejected;
    const QString descrit = TextCell(QStringLiteral("no_empresa"), m_rs) + QStringLiteral(" - ")
                            + TextCell(QStringLiteral("contribuinte"), m_rs) + QStringLiteral(": ")
                            + TextCell(QStringLiteral("valor"), m_rs);
    if (!m_log.Line(kLogKind, contact, descrit, qv::imports::Outcome::Rejected, reason)) {
        m_error = m_log.error();
        return false;
    }
    return true;
}

/** One line in its own transaction (or the run's): its payments written, then rebalanced. */
bool Run::line()
{
    // Refusals below commit too, because their log line is written inside this transaction and
    // would not stay otherwise. The returns of false leave it uncommitted.
    qv::db::Transaction tx(m_c, qv::db::TransactionMode::AllOrNothing);
    qint64 contact = 0;
    if (!findContact(&contact))
        return false;
    if (contact == 0)
        return refuse(0, kNoContact) && commit(tx);
    // An absent column or a Null cell gives no amount; zero and negative amounts are refused for
    // the same reason.
    const std::optional<qv::Currency> amount = AmountCell(QStringLiteral("valor"), m_rs);
    if (!amount || *amount <= qv::Currency())
        return refuse(contact, kNoAmount) && commit(tx);
    // The contact's documents stay locked to the end of this transaction: another run waits, then reads
    // what this one paid.
    if (m_c.backend() == qv::db::Backend::PostgreSQL
        && !m_c.OpenRecordset(QStringLiteral("SELECT documento_main_id FROM tbDocumentos WHERE contacto_id = ? "
                                             "AND armazem_id = ? FOR UPDATE"),
                              {contact, m_r.armazem})) {
        m_error = LastError(m_c);
        return false;
    }
    // Both date limits are included. Any divida other than 0 counts, so negative ones are taken as
    // well.
    QString sql = QStringLiteral("SELECT documento_main_id, divida, peso FROM vwDocumentos WHERE contacto_id = ? "
                                 "AND armazem_id = ? AND data >= ? AND data <= ? AND divida <> 0");
    QVariantList params{contact, m_r.armazem, m_o.dataInicio, m_o.dataFim};
    if (m_o.bloqueados)
        sql += QStringLiteral(" AND bloqueado <> 0");
    QStringList marks;
    for (int tipo : m_o.tipos) {
        marks << QStringLiteral("?");
        params << tipo;
    }
    // The list of marks cannot be empty, since CheckDocumentPayments refuses a run without types.
    // The order matters later: payments are numbered in it, and the rebalancing walks payments of
    // equal peso by pag_id, so rising numbers favour the oldest documents.
    sql += QStringLiteral(" AND tipo_doc_id IN (%1) ORDER BY data, documento_main_id").arg(marks.join(QLatin1Char(',')));
    auto docs = m_c.OpenRecordset(sql, params);
    if (!docs) {
        m_error = LastError(m_c);
        return false;
    }
    if (docs->EOF_())
        return refuse(contact, kNoDocuments) && commit(tx);
    QList<qint64> payments;
    const QString date = m_paymentDate.isValid() ? QStringLiteral("?") : m_c.dialect().Now();
    for (; !docs->EOF_(); docs->MoveNext()) {
        qint64 pag = 0;
        if (!TakeCounter(m_c, QStringLiteral("pag_id"), &pag, &m_error))
            return false;
        // The full debt times peso: a divida of -20.00 with peso -1 is stored as 20.00.
        const qv::Currency valor =
            qv::MoneyOrZero(docs->Value(1)) * qint64(docs->Value(2).toInt());
        // The order must follow the placeholders: the date stands between recibo_id and valor, and
        // is bound only when %1 is a "?".
        QVariantList values{m_r.armazem, pag, docs->Value(0), m_r.recibo};
        if (m_paymentDate.isValid())
            values << m_paymentDate;
        values << QVariant::fromValue(valor);
        if (m_c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, "
                                       "recibo_id, data, valor) VALUES (?, ?, ?, ?, %1, ?)")
                            .arg(date),
                        values)
            != 1) {
            m_error = LastError(m_c);
            return false;
        }
        payments << pag;
    }
    // Passing this row's payment numbers keeps the rebalancing off other payments of the same
    // receipt. With documents of 30.00 and 20.00, an amount of 40.00 cuts the second payment to
    // 10.00, and 60.00 leaves both whole and asks for an advance of 10.00.
    const RebalanceResult b = AdjustPagamento(m_c, m_r.armazem, m_r.recibo, *amount, int(contact), payments, m_o.user);
    if (b.failed()) {
        m_error = b.message;
        if (m_o.transactions)
            return false; // the run's transaction goes back whole
        // Without the protection the line alone goes back, and is refused.
        tx.rollback();
        m_error.clear();
        // The refusal is logged after the rollback, or its log line would go back too. There is no
        // commit(tx) here, since that transaction is already over.
        return refuse(contact, kNotPlaced);
    }
    // Neither done nor failed means the signs did not allow it: the amount is above 0 here, so the
    // payments add up to zero or less. They are deleted by number, and only the logged refusal is
    // committed.
    if (!b.done()) {
        QStringList marksDel;
        QVariantList del{m_r.armazem};
        for (qint64 id : payments) {
            marksDel << QStringLiteral("?");
            del << id;
        }
        if (m_c.Execute(QStringLiteral("DELETE FROM tbDocumentos_Pagamentos WHERE armazem_id = ? AND pag_id IN (%1)")
                            .arg(marksDel.join(QLatin1Char(','))),
                        del)
            < 0) {
            m_error = LastError(m_c);
            return false;
        }
        return refuse(contact, kNotPlaced) && commit(tx);
    }
    // Counts rows that led to an advance, at most one per row.
    if (b.advance.paidDocument != 0)
        ++m_r.advances;
    ++m_r.placed;
    return commit(tx);
}

// Puts the reason of a failed commit into m_error, so that it can be chained after refuse().
bool Run::commit(qv::db::Transaction& tx)
{
    if (tx.commit())
        return true;
    m_error = LastError(m_c);
    return false;
}

DocumentPaymentsResult Run::failed(int line, const QString& reason)
{
    m_r.kind = DocumentPaymentsResult::Kind::Failed;
    m_r.message = fail(line, reason);
    return m_r;
}

DocumentPaymentsResult Run::go()
{
    // A refusal leaves before begin(), so it has no log header and no transaction to undo.
    if (refuseBadInput())
        return m_r;
    if (!begin(m_o.user, kProgressMessage, kTitle, &m_error))
        return failed(0, m_error);
    m_r.importId = m_importId;
    // The receipt is made before the first line, so it exists even when every line is refused.
    if (m_rs.RecordCount() > 0 && !makeReceipt())
        return failed(0, m_error);
    if (!m_paymentDate.isValid()) {
        // every payment of the run carries the server's time as the receipt was made (or picked without a date)
        m_paymentDate = modCode::GetServerDate(m_c);
        if (qv::IsEmptyOrNull(m_paymentDate))
            return failed(0, LastError(m_c));
    }
    int at = 0;
    // line() has left its reason in m_error, and eachLine() has put the file line into at.
    if (!eachLine([this] { return line(); }, &at))
        return failed(at, m_error);
    if (!finish(&m_error))
        return failed(0, m_error);
    m_r.kind = DocumentPaymentsResult::Kind::Done;
    return m_r;
}

} // namespace

DocumentPaymentsResult RunDocumentPayments(Connection& c, qv::db::Recordset& rs, const DocumentPaymentsOptions& o)
{
    Run run(c, rs, o);
    return run.go();
}

} // namespace qv::dues
