/*
 * Prices one month's quota for the members a quota type selects, has the dues engine process them
 * and logs an outcome for each. The run checks the typed values, reads the type row, selects the
 * members, opens the log and logs in to the engine before it walks the members in parts. A part
 * goes through incomes, prices, engine and log in that order, since each step uses what the one
 * before left in the batch. A protected run keeps the log header and the parts in one transaction;
 * otherwise a part is a single member with its own transaction.
 */
#include "quotabatch.h"
#include "marks.h"
#include "importlog.h"
#include "iquotas.h"
#include "progressrun.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include <QHash>

namespace qv::duesimports {

namespace {

// The amounts stay variants so that price can tell Null from zero: a Null taxa rejects the member,
// while a zero one is a price of zero.
struct Member {
    qint32 id = 0;
    QString socio;
    QVariant quota, rend1, rend2, taxa;
};

/** The members a type selects, or a refusal or failure. */
struct Selection {
    // Only to be used when stop is empty; a set stop ends the run before a member is priced.
    QList<Member> members;
    bool modality = false;
    std::optional<RunOutcome> stop;
};

// Turns the type's campo_tipo into one of three queries with the same leading columns, so one loop
// reads them all. Mode 1 takes a date column, mode 2 a flag column and mode 3 the modality tied to
// the type. A missing setting is a refusal, while a failed read, an unknown column or an unknown
// mode is a failure.
Selection selectMembers(qv::db::Connection& c, qint32 tipoId, const qv::db::Recordset& type)
{
    Selection s;
    const QVariant tipo = type.EOF_() ? QVariant() : type.Value(QStringLiteral("campo_tipo"));
    const QVariant column = type.EOF_() ? QVariant() : type.Value(QStringLiteral("campo_intervalo"));
    // Mode 0 stands for a type that cannot select: no type row, a Null in either setting, a blank
    // column name or a stored 0. Mode 3 therefore needs campo_intervalo filled too, although its
    // query does not use it.
    const int mode = qv::IsEmptyOrNull(tipo) || qv::IsEmptyOrNull(column) || column.toString().trimmed().isEmpty() ? 0 : tipo.toInt();
    const auto fail = [&s](const QString& error) {
        s.stop = qv::Outcome::Fail(error);
        return s;
    };
    if (mode == 0) {
        s.stop = qv::Outcome::Refuse(qv::QuotaText::SemIntervalo());
        return s;
    }
    QString sql;
    QVariantList params;
    const QString fields = QStringLiteral("a.contacto_id, a.no_socio, a.quota, a.rend1, a.rend2");
    if (mode == 1 || mode == 2) {
        // the type names a column of tbAssociados: it must be one, and goes in quoted
        const QString name = column.toString().trimmed().toLower();
        // A column name cannot be a bound parameter, so it is looked up in the schema before it is
        // put in the SQL text. A name with a double quote is turned down as well, because it would
        // end the quoted identifier early.
        bool ok = false;
        const QVariant found = c.Scalar(c.dialect().ColumnExistsSql(), {QStringLiteral("tbAssociados"), name}, &ok);
        if (!ok)
            return fail(c.LastErrorText());
        if (qv::IsEmptyOrNull(found) || name.contains(QLatin1Char('"')))
            return fail(QStringLiteral("A coluna \"%1\" não existe na tabela tbAssociados.").arg(column.toString()));
        const QString q = QLatin1Char('"') + name + QLatin1Char('"');
        // A Null date counts as still open and needs its own test, since a comparison with Null is
        // not true in SQL. For the same reason a Null flag leaves the member out.
        sql = mode == 1 ? QStringLiteral("SELECT %1 FROM tbAssociados a WHERE a.%2 IS NULL OR a.%2 > %3 ORDER BY a.contacto_id")
                              .arg(fields, q, c.dialect().Now())
                        : QStringLiteral("SELECT %1 FROM tbAssociados a WHERE a.%2 <> 0 ORDER BY a.contacto_id").arg(fields, q);
    } else if (mode == 3) {
        bool ok = false;
        // When several modalities carry this quota type, the order makes the lowest evento_id the
        // one used.
        const QVariant ev = c.Scalar(QStringLiteral("SELECT evento_id FROM tbContactos_Eventos_Tipos WHERE tipo_quota_id = ? "
                                                    "ORDER BY evento_id"), {tipoId}, &ok);
        if (!ok)
            return fail(c.LastErrorText());
        if (qv::IsEmptyOrNull(ev) || ev.toLongLong() == 0) {
            s.stop = qv::Outcome::Refuse(BatchText::SemModalidade());
            return s;
        }
        s.modality = true;
        // The inner join leaves out members without an active row for the modality, and brings
        // that row's own fee along as evento_taxa.
        sql = QStringLiteral("SELECT %1, e.taxa AS evento_taxa FROM tbAssociados a JOIN tbContactos_Eventos e ON e.contacto_id = "
                             "a.contacto_id WHERE e.evento_id = ? AND e.activado <> 0 ORDER BY a.contacto_id").arg(fields);
        params << ev;
    } else {
        return fail(QStringLiteral("O modo de selecção %1 do tipo de quota não é válido.").arg(mode));
    }
    auto rs = c.OpenRecordset(sql, params);
    if (!rs)
        return fail(c.LastErrorText());
    // The members are copied out before any work starts, so the run knows their number for the
    // progress window and can cut them into parts.
    for (; !rs->EOF_(); rs->MoveNext()) {
        Member m;
        m.id = rs->Value(QStringLiteral("contacto_id")).toInt();
        m.socio = rs->Value(QStringLiteral("no_socio")).toString().trimmed();
        m.quota = rs->Value(QStringLiteral("quota"));
        m.rend1 = rs->Value(QStringLiteral("rend1"));
        m.rend2 = rs->Value(QStringLiteral("rend2"));
        // Only the modality query returns evento_taxa; the other two have no such column to read.
        if (s.modality)
            m.taxa = rs->Value(QStringLiteral("evento_taxa"));
        s.members << m;
    }
    return s;
}

/** The figures a member is handed to the engine with. */
struct Price {
    // What price works out for one member. A non-empty result is logged as the reason for a
    // rejection, and the figures are then not used.
    qv::Currency value, taxa, rend1, rend2;
    QString result; ///< set when the engine is not called
};

// State of a single run. The type row, month and year are set once by run; m_incomes is replaced
// for each part, and m_error carries the text from a helper that returned false to failed.
class Batch {
public:
    Batch(qv::db::Connection& c, const BatchOptions& o) : m_c(c), m_o(o), m_sql(c), m_log(m_sql) {}
    RunOutcome run();

private:
    bool incomeBased() const;
    /** The month's incomes of the part's members, when the type prices on them. */
    bool readIncomes(const QList<Member>& part);
    bool price(const Member& m, Price& p);
    /** The members of one part: one transaction each unprotected (parts of one), the engine called once. */
    std::optional<RunOutcome> runPart(const QList<Member>& part, DuesEngine& engine, qv::ProgressRun& progress, RunOutcome& r);
    RunOutcome failed(const QString& error, const Member* at);

    qv::db::Connection& m_c;
    // A reference, so the caller's options must outlive the batch.
    const BatchOptions& m_o;
    qv::imports::ImportSql m_sql;
    qv::imports::ImportLog m_log;
    qint32 m_tipo = 0, m_ano = 0, m_mes = 0;
    qv::db::RecordsetPtr m_type;
    bool m_modality = false;
    QHash<qint32, std::pair<QVariant, QVariant>> m_incomes; ///< rend1, rend2 of the part's members' month rows
    // Members of parts already committed, rejected ones included; failed quotes it when the run is
    // unprotected.
    int m_done = 0;
    QString m_error;
};

// A quota_fixa that is Null or zero means the type prices on incomes. Both readIncomes and price
// ask here, so they agree on whether m_incomes matters.
bool Batch::incomeBased() const
{
    const QVariant fixa = m_type->Value(QStringLiteral("quota_fixa"));
    return qv::IsEmptyOrNull(fixa) || fixa.toLongLong() == 0;
}

// One query serves the whole part, and a type that does not price on incomes skips it. Must run
// before price, which takes a member absent from m_incomes as one without a row for the month.
bool Batch::readIncomes(const QList<Member>& part)
{
    m_incomes.clear();
    if (!incomeBased())
        return true;
    QVariantList params;
    for (const Member& m : part)
        params << m.id;
    // the earliest row of each member's month
    auto inc = m_c.OpenRecordset(QStringLiteral("SELECT contacto_id, rend1, rend2 FROM tbAssociados_Rendimentos WHERE contacto_id IN "
                                                "(%1) AND data >= ? AND data <= ? ORDER BY contacto_id, data")
                                     .arg(qv::db::Marks(part.size())),
                                 params + QVariantList{qv::MonthFirstMoment(m_ano, m_mes), qv::MonthLastMoment(m_ano, m_mes)});
    if (!inc) {
        m_error = m_c.LastErrorText();
        return false;
    }
    // Rows come by member and then date, so the first one met is kept: with rows on the 3rd and
    // the 20th, the 20th is passed over.
    for (; !inc->EOF_(); inc->MoveNext())
        if (!m_incomes.contains(inc->Value(0).toInt()))
            m_incomes.insert(inc->Value(0).toInt(), {inc->Value(1), inc->Value(2)});
    return true;
}

// Tries the sources in a fixed order: incomes, modality fee, the member's own quota, the type's
// quota_valor. False ends the whole run with m_error set, whereas a reason in p.result rejects
// just this member.
bool Batch::price(const Member& m, Price& p)
{
    if (incomeBased()) {
        const auto row = m_incomes.constFind(m.id);
        // A month row wins even where its amounts are Null, which count as zero; the member's own
        // rend1 and rend2 are used only when there is no row.
        p.rend1 = qv::MoneyOrZero(row == m_incomes.cend() ? m.rend1 : row->first);
        p.rend2 = qv::MoneyOrZero(row == m_incomes.cend() ? m.rend2 : row->second);
        qv::Currency base = p.rend1 + p.rend2;
        // With no income at all and a rate of 0.01, the value is 1000 * 0.01 = 10, while the
        // engine is handed incomes of zero.
        if (base == qv::Currency()) {
            // priced on the substitute, but no income of 1000 is recorded for the member
            base = qv::Currency::fromUnits(1000);
            p.rend1 = p.rend2 = qv::Currency();
        }
        const QVariant taxa = m_type->Value(QStringLiteral("taxa"));
        p.taxa = qv::MoneyOrZero(taxa);
        p.value = qv::IsEmptyOrNull(taxa) ? qv::Currency() : base * p.taxa;
        return true;
    }
    if (m_modality) {
        if (qv::IsEmptyOrNull(m.taxa))
            p.result = BatchText::ValorNulo();
        else
            p.value = qv::MoneyOrZero(m.taxa);
        return true;
    }
    // An own quota of zero counts as none and falls through to the type's value.
    if (!qv::IsEmptyOrNull(m.quota) && qv::MoneyOrZero(m.quota) != qv::Currency()) {
        p.value = qv::MoneyOrZero(m.quota);
        return true;
    }
    const QVariant own = m_type->Value(QStringLiteral("quota_valor"));
    if (qv::IsEmptyOrNull(own)) {
        m_error = QStringLiteral("O tipo de quota não tem valor de quota definido e o associado não tem quota própria.");
        return false;
    }
    p.value = qv::MoneyOrZero(own);
    return true;
}

// Builds the failure answer, naming the member by number, or by id when the number is blank. It
// relies on m_done: if the 13th member of an unprotected run fails, the message says 12 stayed
// recorded.
RunOutcome Batch::failed(const QString& error, const Member* at)
{
    RunOutcome r = qv::Outcome::Fail(QString());
    r.importId = m_log.ImportId();
    QString where = at ? QStringLiteral("Associado %1: ").arg(at->socio.isEmpty() ? QString::number(at->id) : at->socio) : QString();
    const QString stayed = m_o.transactions ? QStringLiteral("Nenhuma alteração ficou gravada.")
                                            : QStringLiteral("Ficaram gravados os %1 associados processados antes deste.").arg(m_done);
    r.message = where + error + QLatin1Char(' ') + stayed;
    return r;
}

// Returns nothing when the part went through, or the outcome that must end the run. Counts are
// added to r as the lines are logged.
std::optional<RunOutcome> Batch::runPart(const QList<Member>& part, DuesEngine& engine, qv::ProgressRun& progress, RunOutcome& r)
{
    // Begun only in an unprotected run; a protected one is already inside the transaction that run
    // holds.
    qv::db::Transaction row(m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{});
    if (!m_o.transactions && !row.Begin())
        return failed(m_c.LastErrorText(), &part.first());
    if (!readIncomes(part))
        return failed(m_error, &part.first());
    QList<Price> prices(part.size());
    QList<qv::QuotaOrder> orders;
    // The whole part is priced before the engine is called, so a pricing failure ends the run with
    // none of this part handed over. Members with a reason already set get no order.
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (!price(part.at(i), prices[i]))
            return failed(m_error, &part.at(i));
        if (prices.at(i).result.isEmpty())
            orders << qv::QuotaOrder{part.at(i).id, m_tipo, m_ano, m_mes, prices.at(i).value, prices.at(i).taxa, prices.at(i).rend1,
                                     prices.at(i).rend2};
    }
    const QList<qv::QuotaAnswer> answers = orders.isEmpty() ? QList<qv::QuotaAnswer>() : engine.ProcessarQuotas(orders);
    // Answers follow the orders, not the members, so they need their own index. If the second of
    // three members was rejected while pricing, answers 0 and 1 belong to members 0 and 2.
    qsizetype next = 0;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const Member& m = part.at(i);
        qint32 quotaId = 0;
        QString result = prices.at(i).result;
        if (result.isEmpty()) {
            const qv::QuotaAnswer& a = answers.at(next++);
            // A fault ends the run, while a text is the engine's reason for refusing this one
            // member.
            if (!a.fault.isEmpty())
                return failed(a.fault, &m);
            result = a.text;
            quotaId = a.quotaId;
        }
        const bool ok = result.isEmpty();
        if (!m_log.Line(qv::imports::ImportKind::QuotaBatch, quotaId, m.socio,
                        ok ? qv::imports::Outcome::Created : qv::imports::Outcome::Rejected, ok ? QVariant() : QVariant(result)))
            return failed(m_log.error(), &m);
        ok ? ++r.processed : ++r.rejected;
        progress.Advance(1);
    }
    if (!row.commit())
        return failed(m_c.LastErrorText(), &part.first());
    // Added after the commit, so a failing part is not counted among those recorded.
    m_done += int(part.size());
    return std::nullopt;
}

// Refusals name the field at fault where there is one. Everything that can be refused from the
// input is checked before the log is opened, so such a refusal leaves no header behind.
RunOutcome Batch::run()
{
    const QVariant year(m_o.ano.trimmed()), month(m_o.mes.trimmed());
    if (!qv::IsNumeric(year))
        return qv::Outcome::Refuse(BatchText::AnoInvalido(), QStringLiteral("FXAno"));
    if (!qv::IsNumeric(month))
        return qv::Outcome::Refuse(BatchText::MesInvalido(), QStringLiteral("FXMes"));
    const auto y = WholeNumber(year), mo = WholeNumber(month);
    if (!y || *y > 2100 || *y < 2000)
        return qv::Outcome::Refuse(BatchText::AnoInvalido(), QStringLiteral("FXAno"));
    // A month that is not a number and one out of range have different texts: "abc" is stopped by
    // the numeric check above, 13 here.
    if (!mo || *mo < 1 || *mo > 12)
        return qv::Outcome::Refuse(BatchText::MesFora(), QStringLiteral("FXMes"));
    if (qv::IsEmptyOrNull(m_o.tipoId))
        return qv::Outcome::Refuse(BatchText::SemTipo(), QStringLiteral("FXTipo_ID"));
    m_ano = qint32(*y);
    m_mes = qint32(*mo);
    m_tipo = m_o.tipoId.toInt();

    // An unknown id gives an empty set, which selectMembers refuses; the later reads of m_type can
    // therefore count on a row.
    m_type = m_c.OpenRecordset(QStringLiteral("SELECT * FROM tbAssociados_Quotas_Tipos WHERE tipo_id = ?"), {m_tipo});
    if (!m_type)
        return failed(m_c.LastErrorText(), nullptr);
    Selection s = selectMembers(m_c, m_tipo, *m_type);
    if (s.stop) {
        if (s.stop->failed())
            return failed(s.stop->message, nullptr);
        return *s.stop;
    }
    if (s.members.isEmpty())
        return qv::Outcome::Refuse(BatchText::SemAssociados() + m_o.tipoText);
    m_modality = s.modality;

    qv::ProgressRun progress;
    if (progress.error())
        return failed(progress.error().description, nullptr);
    progress.Start(int(s.members.size()), QStringLiteral("Processamento de Quotas (") + m_o.tipoText + QLatin1Char(')'),
                   QStringLiteral("Quotizações - ") + m_o.tipoText, 0);
    // the members are read by lists of keys: on the tables' real numbers, not the planner's defaults
    if (!m_c.FreshenStatistics())
        return failed(m_c.LastErrorText(), nullptr);
    // Begun before the log is opened, so that in a protected run the header shares the fate of the
    // members.
    qv::db::Transaction whole(m_c, qv::db::TransactionMode::AllOrNothing, qv::db::BeginLater{});
    if (m_o.transactions && !whole.Begin())
        return failed(m_c.LastErrorText(), nullptr);
    if (!m_log.Open(qv::imports::ImportKind::QuotaBatch, m_o.user))
        return failed(m_log.error(), nullptr);
    DuesEngine engine(m_c);
    if (!engine.error().isEmpty())
        return failed(engine.error(), nullptr);
    if (!engine.Login(m_o.user, m_o.password)) {
        RunOutcome r = qv::Outcome::Refuse(EngineLoginText());
        r.stopped = true;
        r.importId = m_log.ImportId();
        return r; // protected: the header goes with the rollback; else it stays without an end
    }
    RunOutcome r;
    // protected, the members go to the engine a part at a time and the log lines in groups; else each is its own
    m_log.SetGrouped(m_o.transactions);
    const qsizetype size = m_o.transactions ? qv::kQuotaOrdersAtOnce : 1;
    // The last part may be shorter, as mid stops at the end of the list.
    for (qsizetype at = 0; at < s.members.size(); at += size)
        if (const auto stop = runPart(s.members.mid(at, size), engine, progress, r))
            return *stop;
    // Closed before the commit, so that what closing writes belongs to the protected transaction.
    if (!m_log.Close())
        return failed(m_log.error(), nullptr);
    if (!whole.commit())
        return failed(m_c.LastErrorText(), nullptr);
    progress.Close();
    r.importId = m_log.ImportId();
    r.message = BatchText::Sucesso();
    return r;
}

} // namespace

RunOutcome RunQuotaBatch(qv::db::Connection& c, const BatchOptions& o)
{
    Batch b(c, o);
    return b.run();
}

} // namespace qv::duesimports
