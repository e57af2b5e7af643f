/*
 * Settles one payment row for one quota type. settle() reads the month's quota, deletes it when it
 * is worth nothing and refuses the row if the month is already paid; then quota() writes through
 * the engine, receipt() makes sure the run has a receipt, and AllocatePayment spreads the amount
 * over the documents. The steps share m_result: a step that returns false has already put the
 * reason there, so settle() just returns it. The order matters, because the allocation needs the
 * receipt's id, which receipt() keeps in the run for later rows.
 */
#include "settlement.h"
#include "counters.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::duesimports {

QString SettlementText::Pagamentos(const QString& tipo)
{
    return QStringLiteral("Já existem pagamentos para as quotas selecionadas (%1).").arg(tipo);
}

QString SettlementText::Modalidade(const QString& tipo)
{
    return QStringLiteral("Este associado não está inscrito na modalidade (%1).").arg(tipo);
}

QString SettlementText::SemQuotas(const QString& tipo)
{
    return QStringLiteral("Não existem quotas processadas para este associado (%1).").arg(tipo);
}

QString ReceiptName(const QString& anoText, const QString& mesText, const QString& empresa, const QString& tipo)
{
    // A month of one character gets a leading zero, so "3" becomes "03" while "12" stays. The
    // company code and the type are joined as given, untrimmed.
    const QString mes = mesText.trimmed().size() == 1 ? QLatin1Char('0') + mesText.trimmed() : mesText.trimmed();
    return anoText.trimmed() + QLatin1Char(' ') + mes + QLatin1Char(' ') + empresa + QLatin1Char(' ') + tipo;
}

namespace {

using Kind = qv::Outcome::Kind;

// Floors a value at zero: -5 gives 0 and 5 stays 5, so a negative payment never writes a negative
// quota.
qv::Currency capped(const qv::Currency& v)
{
    return v < qv::Currency() ? qv::Currency() : v;
}

// Lives for one row and holds references, so the caller's objects must outlive it. The run is not
// const because receipt() stores the new receipt id in it.
class Settlement {
public:
    Settlement(qv::db::Connection& c, DuesEngine& engine, SettlementRun& run, const SettlementRow& row, const AdvanceMaker& advance)
        : m_c(c), m_engine(engine), m_run(run), m_row(row), m_advance(advance)
    {
    }
    SettlementResult settle();

private:
    bool readQuota(MonthQuota& q);
    /** Calls the engine (after its login); false when the row ends (m_result set). */
    bool write(qint32 quotaId, const qv::Currency& value, const qv::Currency& rate, const qv::Currency& r1);
    bool quota(const MonthQuota& month, const qv::Currency& rate);
    bool receipt();
    // Leaves undo unset, so what the row has written so far stays.
    SettlementResult refuse(const QString& reason, qint64 related)
    {
        m_result.kind = Kind::Refused;
        m_result.message = reason;
        m_result.related = related;
        return m_result;
    }
    // Returns false so that a step can end with it in one statement; an empty error text gets a
    // general one, so a failure is never logged blank.
    bool fail(const QString& error)
    {
        m_result.kind = Kind::Failed;
        m_result.message = error.isEmpty() ? QStringLiteral("Erro na base de dados.") : error;
        return false;
    }
    bool refused(const QString& reason, qint64 related)
    {
        refuse(reason, related);
        return false;
    }
    // The value over the two incomes: 10 over 600 + 400 gives 0.01. With no income the rate is 1,
    // which avoids a division by zero.
    qv::Currency incomeRate(const qv::Currency& value) const
    {
        const qv::Currency sums = m_row.rend1 + m_row.rend2;
        return sums == qv::Currency() ? qv::Currency::fromUnits(1) : value.divided(sums);
    }

    qv::db::Connection& m_c;
    DuesEngine& m_engine;
    SettlementRun& m_run;
    const SettlementRow& m_row;
    const AdvanceMaker& m_advance;
    SettlementResult m_result;
};

// With several quotas for the month, the highest value wins, then the lowest id; a Null value
// sorts as 0. No quota is still a success, with found false; false means that the query failed.
bool Settlement::readQuota(MonthQuota& q)
{
    auto rs = m_c.OpenRecordset(QStringLiteral("SELECT quota_id, valor, inprogress FROM tbAssociados_Quotas WHERE contacto_id = ? AND "
                                               "ano = ? AND mes = ? AND tipo_id = ? ORDER BY COALESCE(valor, 0) DESC, quota_id"),
                                {m_row.member, m_row.ano, m_row.mes, m_run.tipoId});
    if (!rs)
        return fail(m_c.LastErrorText());
    q = MonthQuota();
    if (!rs->EOF_()) {
        q.found = true;
        q.id = rs->Value(0).toInt();
        q.valor = rs->Value(1);
        q.inprogress = rs->Value(2);
    }
    return true;
}

bool Settlement::write(qint32 quotaId, const qv::Currency& value, const qv::Currency& rate, const qv::Currency& r1)
{
    if (!m_engine.Login(m_run.user, m_run.password))
        return refused(EngineLoginText(), m_row.member);
    QString fault;
    const QString text = m_engine.ProcessarQuota(m_row.member, quotaId, m_run.tipoId, value, m_row.ano, m_row.mes, rate, r1,
                                                 m_row.rend2, true, &fault);
    // A fault is an error and fails the run; a text is the engine's refusal, which ends this row
    // and is logged against the quota's id.
    if (!fault.isEmpty())
        return fail(fault);
    if (!text.isEmpty())
        return refused(text, quotaId);
    return true;
}

// Decides what to write from two questions: is the row in the window month, and does the quota
// exist. True means that the row goes on to the receipt, even when nothing was written.
bool Settlement::quota(const MonthQuota& month, const qv::Currency& rate)
{
    const bool exists = month.found;
    const qint32 monthId = month.id;
    const bool samePeriod = m_row.ano == m_run.windowAno && m_row.mes == m_run.windowMes;
    const qv::Currency signedPay = m_row.amount * qint64(m_row.sign);
    const qv::Currency sums = m_row.rend1 + m_row.rend2;
    if (samePeriod && exists) {
        // the mark as the month's quota was read (nothing has written it since)
        const QVariant& mark = month.inprogress;
        // No mark means the first row for this quota. With autoUpdate a quota of 10 paid with 6
        // becomes 6; without it the quota stays as billed and the row goes on.
        if (qv::IsEmptyOrNull(mark) || mark.toLongLong() == 0)
            return !m_run.autoUpdate || write(monthId, capped(signedPay), rate, m_row.rend1);
        // a later row of the member's month in this pass adds to what the first one wrote
        MonthQuota again;
        // Read again so that the sum starts from the stored value, not from the one handed in with
        // the row.
        if (!readQuota(again))
            return false;
        if (!m_engine.Login(m_run.user, m_run.password))
            return refused(EngineLoginText(), m_row.member);
        if (!again.found || qv::IsEmptyOrNull(again.valor))
            return write(again.found ? again.id : monthId, capped(signedPay), incomeRate(m_row.amount), m_row.rend1);
        const qv::Currency value = capped(qv::MoneyOrZero(again.valor) + m_row.amount);
        // The rate comes from the new total, not from this row's amount: 10 stored plus 6 paid
        // over incomes of 1000 gives 0.016.
        if (sums != qv::Currency())
            return write(again.id, value, value.divided(sums), m_row.rend1);
        if (m_run.incomeColumns)
            return refused(SettlementText::RendimentoNulo(), monthId);
        // A source without income columns can give no income, so 1000 stands in for it and is also
        // written as the first income: a total of 16 gets the rate 0.016.
        const qv::Currency thousand = qv::Currency::fromUnits(1000);
        return write(again.id, value, value.divided(thousand), thousand);
    }
    if (samePeriod) {
        if (m_run.autoUpdate)
            return write(0, capped(signedPay), rate, m_row.rend1);
        bool ok = false;
        // The count only chooses the message: a member subscribed to an event of this type has no
        // processed quota, any other is not enrolled. ok tells a failed query from a count of
        // zero.
        const QVariant subscribed = m_c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos e JOIN tbContactos_Eventos_Tipos t ON "
                                                              "t.evento_id = e.evento_id WHERE e.contacto_id = ? AND t.tipo_quota_id = ?"),
                                               {m_row.member, m_run.tipoId}, &ok);
        if (!ok)
            return fail(m_c.LastErrorText());
        return refused(subscribed.toLongLong() > 0 ? SettlementText::SemQuotas(m_run.tipoText) : SettlementText::Modalidade(m_run.tipoText),
                       m_row.member);
    }
    MonthQuota again;
    if (!readQuota(again))
        return false;
    if (!m_engine.Login(m_run.user, m_run.password))
        return refused(EngineLoginText(), m_row.member);
    if (!again.found)
        return write(monthId, capped(signedPay), incomeRate(m_row.amount), m_row.rend1);
    // A missing quota of another month was written above whatever autoUpdate says, but an existing
    // one changes only with this option. True still lets the payment be allocated.
    if (!m_run.anterioresActualizar)
        return true;
    if (qv::IsEmptyOrNull(again.valor))
        return write(again.id, capped(signedPay), incomeRate(m_row.amount), m_row.rend1);
    if (sums == qv::Currency())
        return refused(SettlementText::RendimentoNulo(), monthId);
    // The sign is applied here because amount is never negative: 10 stored with a refund of 15 is
    // floored to 0.
    const qv::Currency value = capped(m_row.sign == 1 ? qv::MoneyOrZero(again.valor) + m_row.amount : qv::MoneyOrZero(again.valor) - m_row.amount);
    return write(again.id, value, value.divided(sums), m_row.rend1);
}

bool Settlement::receipt()
{
    if (m_run.recibo != 0)
        return true;
    const auto number = qv::db::Counters::Take(m_c, QStringLiteral("recibo_id"));
    if (!number) {
        // quota() may already have written for this row, so the caller is asked to undo it.
        m_result.kind = Kind::Refused;
        m_result.undo = true;
        m_result.message = MissingCounter(QStringLiteral("recibo_id"));
        m_result.related = m_row.member;
        return false;
    }
    bool ok = false;
    const QVariant code = m_c.Scalar(QStringLiteral("SELECT auxiliar FROM tbAssociados_Empresas WHERE empresa_id = ?"), {m_run.empresaId}, &ok);
    if (!ok)
        return fail(m_c.LastErrorText());
    const QString name = ReceiptName(m_run.anoText, m_run.mesText, qv::TextOrEmpty(code), m_run.tipoText);
    // The dialect's expression for the current time is SQL text, so it is put into the statement
    // at the three places of %1 and not bound as a value.
    const QString now = m_c.dialect().Now();
    if (m_c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, "
                                   "utilizador_id, data_created, data_modified, created_by, modified_by, nome, genero_id) "
                                   "VALUES (?, ?, %1, 0, 0, 0, NULL, %1, %1, ?, ?, ?, 2)").arg(now),
                    {qint32(*number), m_run.armazem, m_run.user, m_run.user, name})
        < 0)
        return fail(m_c.LastErrorText());
    // Stored only after the insert succeeded, so a failed insert leaves the run without a receipt
    // id.
    m_run.recibo = qint32(*number);
    return true;
}

SettlementResult Settlement::settle()
{
    MonthQuota month;
    if (m_row.month)
        month = *m_row.month;
    else if (!readQuota(month))
        return m_result;
    // A quota with no value or a value of zero is deleted, and month is reset so that quota()
    // takes the path for a missing quota and does not write to the deleted id.
    if (month.found && (qv::IsEmptyOrNull(month.valor) || qv::MoneyOrZero(month.valor) == qv::Currency())) {
        if (m_c.Execute(QStringLiteral("DELETE FROM tbAssociados_Quotas WHERE quota_id = ?"), {month.id}) < 0) {
            fail(m_c.LastErrorText());
            return m_result;
        }
        month = MonthQuota();
    }
    const qv::Currency rate = m_run.passes == 1 ? incomeRate(m_row.amount) : qv::Currency();
    const bool samePeriod = m_row.ano == m_run.windowAno && m_row.mes == m_run.windowMes;
    const auto readPaid = m_run.paid && samePeriod ? m_run.paid->constFind(m_row.member) : QHash<qint32, QVariant>::const_iterator();
    // A member absent from the map falls through to the query below, as does a pass without a map.
    if (m_run.dividas && samePeriod && m_run.paid && readPaid != m_run.paid->cend()) {
        if (qv::MoneyOrZero(*readPaid) != qv::Currency())
            return refuse(SettlementText::Pagamentos(m_run.tipoText), m_row.member);
    } else if (m_run.dividas && samePeriod) {
        QString sql = QStringLiteral("SELECT SUM(p.valor) FROM tbDocumentos d JOIN tbDocumentos_Pagamentos p ON p.armazem_id = d.armazem_id "
                                     "AND p.documento_main_id = d.documento_main_id WHERE d.contacto_id = ? AND d.data >= ? AND "
                                     "d.data <= ? AND (d.tipo_doc_id = ? OR d.tipo_doc_id = 0) AND COALESCE(p.anulado, 0) = 0");
        QVariantList p{m_row.member, qv::MonthFirstMoment(m_row.ano, m_row.mes), qv::MonthLastMoment(m_row.ano, m_row.mes), m_run.tipoDoc};
        // Payments on the run's own receipt do not count, or a member's second row would be
        // refused because of the first.
        if (m_run.recibo != 0) {
            sql += QStringLiteral(" AND NOT (p.recibo_id = ? AND p.armazem_id = ?)");
            p << m_run.recibo << m_run.armazem;
        }
        bool ok = false;
        const QVariant paid = m_c.Scalar(sql, p, &ok);
        if (!ok) {
            fail(m_c.LastErrorText());
            return m_result;
        }
        if (qv::MoneyOrZero(paid) != qv::Currency())
            return refuse(SettlementText::Pagamentos(m_run.tipoText), m_row.member);
    }
    if (!quota(month, rate) || !receipt())
        return m_result;
    // month still holds the state before quota() ran, so found tells whether the quota existed
    // beforehand. Undo stays unset, so the quota and the receipt are kept.
    if (!samePeriod && m_run.autoUpdate && !month.found && m_row.sign == -1 && m_row.amount > qv::Currency())
        return refuse(SettlementText::Negativo(), m_row.member);
    AllocationInput in;
    in.armazem = m_run.armazem;
    in.recibo = m_run.recibo;
    in.amount = m_row.amount * qint64(m_row.sign);
    in.contacto = m_row.member;
    in.ano = m_row.ano;
    in.mes = m_row.mes;
    in.tipoDoc = m_run.tipoDoc;
    in.tipoDoc2 = 0;
    in.passes = m_run.passes;
    const AllocationResult a = AllocatePayment(m_c, in, m_advance);
    // The quota and perhaps the receipt are written by now, so a failed allocation asks for the
    // row to be undone.
    if (a.failed()) {
        m_result.kind = Kind::Refused;
        m_result.undo = true;
        m_result.message = a.message;
        m_result.related = m_row.member;
        return m_result;
    }
    m_result.remainder = a.remainder;
    return m_result;
}

} // namespace

SettlementResult SettleRow(qv::db::Connection& c, DuesEngine& engine, SettlementRun& run, const SettlementRow& row,
                           const AdvanceMaker& advance)
{
    Settlement s(c, engine, run, row, advance);
    return s.settle();
}

} // namespace qv::duesimports
