/*
 * Creates and changes members' quotas together with the document behind them. ProcessarQuotaOn
 * takes one request through Engine::run, while ProcessarQuotasOn gathers neighbouring creations of
 * one type and month for Engine::group when the caller holds a transaction. Both paths pass
 * prepare, which decides who may go on, and then writeMonth for new quotas or update for a change.
 * A refusal travels as text in the item and a database failure as the engine's first fault, so an
 * empty text alone does not mean success. RunCache lets calls within one transaction share their
 * lookups.
 */
#include "quotaengine.h"
#include "quotaengineprivate.h"
#include "iquotas.h"
#include "values.h"
#include "components.h"
#include "connection.h"
#include "counters.h"
#include "membershiplibrary.h"
#include "moderrors.h"
#include "modregistry.h"
#include "parentlocks.h"
#include "prompter.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QElapsedTimer>
#include <QScopeGuard>
#include <utility>

namespace qv::membership::modCode {

QString Msg::Existe(qint32 mes, qint32 ano)
{
    return QStringLiteral("Já existe uma quota para o Mês (%1) do Ano (%2).").arg(mes).arg(ano);
}

QString Msg::Minimo(const qv::Currency& paid)
{
    return QStringLiteral("Não é possivel gravar o registo, o valor mínimo da quota é %1.")
        .arg(qv::Format(QVariant::fromValue(paid), QStringLiteral("#,##0.00")));
}

QString Msg::Contador(const QString& name)
{
    return QStringLiteral("Não é possivel gravar o registo. Não existe o contador \"%1\" na tabela de contadores.").arg(name);
}

// Gives no value when the setting is missing, blank or not a whole number, because ok stays false
// on each of these paths. 0 is a valid answer, and " 3 " reads as 3.
std::optional<qint32> Armazem()
{
    const QVariant v = modRegistry::ObterValorString(MainKey(), QStringLiteral("Armazem"), qv::Null());
    bool ok = false;
    const qint32 w = qv::IsEmptyOrNull(v) ? 0 : v.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return w;
}

namespace {
const QString kModule = QStringLiteral("modCode");
// Shared without locking by the Laps code below; null turns the timing off.
StepClock* g_clock = nullptr;
} // namespace

namespace detail {

void Laps::operator()(const char* step)
{
    if (!g_clock)
        return;
    // Charges the time since the last restart to this step and restarts the timer, so consecutive
    // laps divide a run without overlap. A step passed several times adds up under its name.
    g_clock->nanos[QLatin1String(step)] += g_clock->timer.nsecsElapsed();
    g_clock->timer.restart();
}

void Laps::start()
{
    if (g_clock)
        g_clock->timer.restart();
}

bool Statements::failSql(const QString& what)
{
    // The last error of the connection gives the number, with ErrCommand standing in when there is
    // none or it is 0. A text given by the caller goes before the connection's own. The result is
    // keep's false, so a caller can return it directly.
    const auto errs = c.Errors();
    const int n = errs.isEmpty() ? qv::db::ErrCommand : errs.last().number;
    const QString d = what.isEmpty() ? c.LastErrorText() : what;
    return keep({n == 0 ? qv::db::ErrCommand : n, d.isEmpty() ? QStringLiteral("Erro na base de dados.") : d});
}

qv::db::RecordsetPtr Statements::open(const QString& sql, const QVariantList& p)
{
    auto rs = c.OpenRecordset(sql, p);
    if (!rs)
        failSql();
    return rs;
}

bool Statements::keep(Fault f)
{
    // Only the first fault is kept, so a follow-up failure cannot replace its cause in the report.
    if (!fault)
        fault = std::move(f);
    return false;
}

void Report(const QString& procedure, const Fault& f)
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), kModule, procedure,
                                 {f.number, f.description});
}

QVariant Money(const qv::Currency& v)
{
    return QVariant::fromValue(v);
}

// Repeats one row's placeholders for a statement over several rows: row "?, ?" with n = 2 gives
// "(?, ?), (?, ?)", and n = 0 gives an empty string.
QString Rows(const QString& row, qsizetype n)
{
    const QString one = QLatin1Char('(') + row + QLatin1Char(')');
    QString out;
    out.reserve(n * (one.size() + 2));
    for (qsizetype i = 0; i < n; ++i) {
        if (i)
            out += QStringLiteral(", ");
        out += one;
    }
    return out;
}

// Keeps the first occurrence of each id in the order given, so 7, 3, 7 becomes 7, 3. The number of
// marks in an IN list must be taken from this result, not from the input.
QVariantList DistinctIds(const QList<qint32>& ids)
{
    QVariantList out;
    QSet<qint32> seen;
    for (const qint32 id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    return out;
}

} // namespace detail

using namespace detail;

RunCache::RunCache() : d(std::make_unique<Data>()) {}

RunCache::~RunCache() = default;

// Valid for one transaction on one connection. With no transaction open (serial 0) it answers
// null, and when the connection or the serial differs from the last call everything kept is
// dropped first, since rows read or locked earlier may have changed since. The block is
// overwritten in place, so lookups of an earlier transaction do not survive in it.
RunCache::Data* RunCache::For(qv::db::Connection& c)
{
    const quint64 serial = c.TransactionSerial();
    if (serial == 0)
        return nullptr;
    if (d->connection != &c || d->serial != serial) {
        *d = Data();
        d->connection = &c;
        d->serial = serial;
    }
    return d.get();
}

namespace detail {

// False means either a fault or a type that is missing or has no document type; the caller tells
// them apart with failed(). Only a type that was found is kept, so a miss is asked again next
// time.
bool Engine::readType(qint32 tipoId, QuotaType& t)
{
    if (const auto it = k.types.constFind(tipoId); it != k.types.constEnd()) {
        t = *it;
        return true;
    }
    auto rs = open(QStringLiteral("SELECT * FROM tbAssociados_Quotas_Tipos WHERE tipo_id = ?"), {tipoId});
    if (!rs || rs->EOF_() || qv::IsEmptyOrNull(rs->Value(QStringLiteral("tipo_doc_id"))))
        return false;
    t.tipoDoc = rs->Value(QStringLiteral("tipo_doc_id")).toInt();
    t.descrit = rs->Value(QStringLiteral("descrit")).toString();
    t.unica = qv::IsNonZero(rs->Value(QStringLiteral("unica")));
    t.quotaFixa = rs->Value(QStringLiteral("quota_fixa"));
    t.campoTipo = rs->Value(QStringLiteral("campo_tipo"));
    t.campoIntervalo = rs->Value(QStringLiteral("campo_intervalo")).toString();
    t.campoIntervaloOut = rs->Value(QStringLiteral("campo_intervalo_out")).toString();
    if (qv::IsEmptyOrNull(rs->Value(QStringLiteral("campo_intervalo"))))
        t.campoIntervalo.clear();
    k.types.insert(tipoId, t);
    return true;
}

/** The type's document type into docName, centro and its series; false when it has no number name. */
bool Engine::readDocType(qint32 tipoDoc)
{
    auto it = k.docTypes.constFind(tipoDoc);
    if (it == k.docTypes.constEnd()) {
        auto dt = open(QStringLiteral("SELECT doc_name, centro_id, peso, invoice_type_id FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"),
                       {tipoDoc});
        if (!dt || dt->EOF_() || qv::IsEmptyOrNull(dt->Value(0)) || dt->Value(0).toString().trimmed().isEmpty())
            return false;
        // The number name is kept in two forms: trimmed in docName, which countersFound looks up
        // as a counter, and as stored in fiscal.docName.
        DocType t{dt->Value(0).toString().trimmed(), dt->Value(1).toInt(), {}};
        t.fiscal.found = true;
        t.fiscal.tipoDocId = tipoDoc;
        t.fiscal.peso = dt->Value(2).toInt();
        t.fiscal.invoiceTypeId = dt->Value(3).isNull() ? QVariant() : dt->Value(3);
        t.fiscal.docName = dt->Value(0).toString(); // as the series knows it
        it = k.docTypes.insert(tipoDoc, t);
    }
    docName = it->docName;
    centro = it->centro;
    fiscal = it->fiscal;
    return true;
}

// The first event by id that is tied to the quota type. 0 means none, and that answer is kept too;
// 0 after a fault is not kept, so the caller has to check failed() before trusting it.
qint32 Engine::readEvent(qint32 tipoId)
{
    auto it = k.events.constFind(tipoId);
    if (it == k.events.constEnd()) {
        auto ev = open(QStringLiteral("SELECT evento_id FROM tbContactos_Eventos_Tipos WHERE tipo_quota_id = ? ORDER BY evento_id"),
                       {tipoId});
        if (!ev)
            return 0;
        it = k.events.insert(tipoId, ev->EOF_() ? 0 : ev->Value(0).toInt());
    }
    return *it;
}

/** The month's counters exist (found once per transaction); else the message in result. */
bool Engine::countersFound(QString& result)
{
    const quint64 serial = c.TransactionSerial();
    // Serial 0 has to clear as well: outside a transaction two calls would both show 0 and look
    // like the same one, and a counter removed in between would go unnoticed.
    if (k.countersSerial != serial || serial == 0) {
        k.counters.clear();
        k.countersSerial = serial;
    }
    for (const QString& name : {QStringLiteral("documento_main_id"), QStringLiteral("documento_item_id"), docName}) {
        if (k.counters.contains(name))
            continue;
        if (!qv::db::Counters::Peek(c, name)) {
            // A missing counter is a refusal with a message, not a fault. Names found before it
            // stay in the set and are not asked for again in this transaction.
            result = Msg::Contador(name);
            return false;
        }
        k.counters.insert(name);
    }
    return true;
}

std::optional<qint32> Engine::warehouse()
{
    // The registry is read only while the cache holds no number yet.
    if (!k.armazem)
        k.armazem = Armazem();
    return *k.armazem;
}

// The default condition with the lowest id, else the lowest id of all, else 0 when the table has
// no usable row. A null result comes only from a failed query and is not kept; 0 is kept, and
// keepParents takes it as a condition without a row.
QVariant Engine::paymentCondition()
{
    if (k.condPag)
        return *k.condPag;
    auto cond = open(QStringLiteral("SELECT cond_pag_id FROM tbCondicoes_Pagamento WHERE predef <> 0 ORDER BY cond_pag_id"));
    if (!cond)
        return QVariant();
    QVariant condPag = cond->EOF_() ? QVariant() : cond->Value(0);
    if (qv::IsEmptyOrNull(condPag)) {
        auto first = open(QStringLiteral("SELECT cond_pag_id FROM tbCondicoes_Pagamento ORDER BY cond_pag_id"));
        if (!first)
            return QVariant();
        condPag = first->EOF_() || qv::IsEmptyOrNull(first->Value(0)) ? QVariant(0) : first->Value(0);
    }
    k.condPag = condPag;
    return condPag;
}

/** The document's parent rows stay locked to the transaction's end: once per transaction is enough. */
bool Engine::keepParents(qint32 armazem, const QVariant& condPag)
{
    const quint64 serial = c.TransactionSerial();
    if (k.parentsSerial != serial || serial == 0) {
        k.parents.clear();
        k.parentsSerial = serial;
    }
    // One entry per combination, such as "1|990|3" for warehouse 1, document type 990 and
    // condition 3. Another condition in the same transaction is a new key and locks again.
    const QString key = QStringLiteral("%1|%2|%3").arg(armazem).arg(type.tipoDoc).arg(condPag.toString());
    if (k.parents.contains(key))
        return true;
    // The warehouse is the installation's number, with or without a row; a condition or VAT rate of 0
    // stands for none and has no row behind it.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), armazem, true},
                                      {QStringLiteral("tbDocumentos_Tipos"), QStringLiteral("tipo_doc_id"), type.tipoDoc},
                                      {QStringLiteral("tbCondicoes_Pagamento"), QStringLiteral("cond_pag_id"), condPag, condPag.toLongLong() == 0},
                                      {QStringLiteral("tbTaxas_Iva"), QStringLiteral("iva_id"), 0, true}}))
        return false;
    // Outside a transaction nothing would hold the locks until the next call, so the key is not
    // remembered.
    if (serial != 0)
        k.parents.insert(key);
    return true;
}

QVariant Engine::serverTime()
{
    // PostgreSQL's stamp is the transaction's start: read once for it
    const quint64 serial = c.TransactionSerial();
    // SQLite, and any connection without an open transaction, is asked on each call.
    if (!c.dialect().isSqlite() && serial != 0 && k.nowSerial == serial)
        return k.now;
    bool ok = false;
    const QVariant now = c.Scalar(QStringLiteral("SELECT ") + c.dialect().Now(), {}, &ok);
    if (!ok) {
        failSql();
        return QVariant();
    }
    k.now = now;
    k.nowSerial = serial;
    return now;
}

/** The members' own prices (no_diverso2) when the type takes them; false after a fault. */
bool Engine::ownPrices(const QList<Item*>& items, QHash<qint32, QVariant>& diverso2)
{
    // Own prices count only for a fixed, single quota whose rule is set and is not 3. Otherwise
    // the map stays empty, and prepare then calls ownPrice for nobody.
    if (!type.unica || !qv::IsNonZero(type.quotaFixa) || qv::IsEmptyOrNull(type.campoTipo) || type.campoTipo.toInt() == 3)
        return true;
    QList<qint32> who;
    for (const Item* it : items)
        who << it->request->contactId;
    const QVariantList ids = DistinctIds(who);
    auto m = open(QStringLiteral("SELECT contacto_id, no_diverso2 FROM tbAssociados WHERE contacto_id IN (%1)").arg(Marks(ids.size())), ids);
    if (!m)
        return false;
    for (; !m->EOF_(); m->MoveNext())
        diverso2.insert(m->Value(0).toInt(), m->Value(1));
    return true;
}

/** A member's own price replaces the value when the installation says so; false after a fault. */
bool Engine::ownPrice(const QVariant& d2, qv::Currency& value)
{
    // A price that is empty or does not convert to money leaves the value as it was and is no
    // error; the defaults table is not read for it.
    const auto own = qv::IsEmptyOrNull(d2) ? std::nullopt : qv::ToCurrency(d2);
    if (!own)
        return true;
    if (!k.defs) {
        auto defs = open(QStringLiteral("SELECT mutualidade, no_diverso2_base_for_quotas FROM tbAssociados_Defs ORDER BY defs_id"));
        if (!defs)
            return false;
        if (defs->EOF_())
            return failWith(QStringLiteral("A tabela tbAssociados_Defs não tem registos."));
        k.defs = std::make_pair(defs->Value(0), defs->Value(1));
    }
    const QVariant mut = k.defs->first;
    // The own price applies only when mutualidade is set and at most 1 and the second setting is
    // non-zero. With mutualidade 2, for example, the caller's value stands.
    if (qv::IsEmptyOrNull(mut) || mut.toInt() > 1 || !qv::IsNonZero(k.defs->second))
        return true;
    value = own->rounded(2);
    return true;
}

/** The members' subscriptions of the type's modality (the first row of each); false after a fault. */
bool Engine::subscriptions(const QList<Item*>& items)
{
    subscribed.clear();
    QList<qint32> who;
    for (const Item* it : items)
        who << it->request->contactId;
    const QVariantList ids = DistinctIds(who);
    // The event fills the first mark and the ids the rest, so the parameter list has to be joined
    // in that order.
    auto s = open(QStringLiteral("SELECT contacto_id, activado, data_inicio FROM tbContactos_Eventos WHERE evento_id = ? AND contacto_id "
                                 "IN (%1)").arg(Marks(ids.size())),
                  QVariantList{evento} + ids);
    if (!s)
        return false;
    for (; !s->EOF_(); s->MoveNext())
        if (!subscribed.contains(s->Value(0).toInt()))
            subscribed.insert(s->Value(0).toInt(), {s->Value(1), s->Value(2)});
    return true;
}

// Settles for each item whether it may be written: it ends Open, or Skipped with its message in
// result. The return value is the index of the first item hit by a fault, or items.size() when
// there was none, so for a single item 0 means fault and 1 means no fault. Items must share one
// type, because the type, document type and event are read once, from the first item that goes on.
qsizetype Engine::prepare(const QList<Item*>& items)
{
    Laps lap;
    QList<Item*> going;
    for (Item* it : items) {
        // Checked on the caller's value, before an own price can replace it and before rounding to
        // cents.
        if (!it->request->allowZero && it->out->value <= qv::Currency()) {
            it->result = Msg::ValorZero();
            it->state = Item::State::Skipped;
            continue;
        }
        it->out->value = it->out->value.rounded(2);
        going << it;
    }
    if (going.isEmpty())
        return items.size();
    // A fault in a lookup for the whole group is charged to the first item still going. Those
    // before it were already skipped and keep their own messages.
    const qsizetype first = items.indexOf(going.first());
    const auto refuseAll = [&](const QString& message) {
        for (Item* it : going) {
            it->result = message;
            it->state = Item::State::Skipped;
        }
        return items.size();
    };
    const qint32 tipoId = going.first()->request->tipoId;
    // With a fault the answer is an index; a type that simply is not there refuses everyone going
    // and counts as no fault.
    if (!readType(tipoId, type))
        return failed() ? first : refuseAll(Msg::TipoDoc());
    QHash<qint32, QVariant> diverso2;
    if (!ownPrices(going, diverso2))
        return first;
    lap("own prices");
    const bool docType = readDocType(type.tipoDoc);
    if (failed())
        return first;
    // Without a document type the items are refused below, so neither the event nor the
    // subscriptions are read.
    evento = docType ? readEvent(tipoId) : 0;
    if (failed() || (evento != 0 && !subscriptions(going)))
        return first;
    for (Item* it : going) {
        const QuotaRequest& r = *it->request;
        // A fault here stops at this member while those before it are already Open; runGroup uses
        // that index to let the earlier ones go on.
        if (const auto d2 = diverso2.constFind(r.contactId); d2 != diverso2.cend() && !ownPrice(*d2, it->out->value))
            return items.indexOf(it);
        // Skipped is set first and Open only at the end, so each continue below leaves the item
        // out without further work.
        it->state = Item::State::Skipped;
        if (!docType) {
            it->result = Msg::TipoDoc();
            continue;
        }
        // A type tied to an event needs an active subscription, unless the request forces the
        // creation. Without an event (0) the check does not apply.
        if (!r.forceCreation && evento != 0) {
            const auto s = subscribed.constFind(r.contactId);
            if (s == subscribed.cend() || !qv::IsNonZero(s->activado)) {
                it->result = Msg::Modalidade();
                continue;
            }
        }
        it->state = Item::State::Open;
        if (r.busy)
            r.busy();
    }
    lap("type, document type and modality");
    return items.size();
}

// Changes an existing quota and the header and line of its document. The answer is a refusal's
// message; an empty string stands for success, for nothing to change and for a fault alike, so the
// caller must look at the fault. Each return ahead of t.commit() leaves the change uncommitted.
QString Engine::update(const Item& item)
{
    const QuotaRequest& r = *item.request;
    const qint32 quotaId = item.out->quotaId;
    const qv::Currency value = item.out->value;
    qv::db::Transaction t(c);
    if (type.unica) {
        auto q = open(QStringLiteral("SELECT contacto_id FROM tbAssociados_Quotas WHERE quota_id = ?"), {quotaId});
        if (!q)
            return QString();
        // The member comes from the stored quota, not from the request, so the duplicate check
        // concerns the real owner of the row. An unknown quota skips the check and ends further
        // down, where no document is found.
        if (!q->EOF_()) {
            const QVariantList member{q->Value(0).toInt()};
            // The member's row is locked before the search, so on a server two callers cannot both
            // find the month free. The quota being changed is excluded, or it would count as its
            // own duplicate.
            const auto others = lockMembers(member, false, nullptr) ? existingQuotas(member, r.tipoId, r.ano, r.mes, quotaId)
                                                                    : std::nullopt;
            if (!others)
                return QString();
            if (!others->isEmpty())
                return item.out->silent ? QString() : Msg::Existe(r.mes, r.ano);
        }
    }
    auto q = open(QStringLiteral("SELECT armazem_id, documento_main_id, valor, divida, hash FROM vwAssociados_Quotas "
                                    "WHERE quota_id = ?"), {quotaId});
    if (!q)
        return QString();
    qint32 armazem = 0, doc = 0;
    qv::Currency paid;
    bool signedDoc = false;
    if (!q->EOF_()) {
        armazem = q->Value(QStringLiteral("armazem_id")).toInt();
        doc = q->Value(QStringLiteral("documento_main_id")).toInt();
        // What has been paid is the value less the debt: 12.50 with 2.50 still owed gives 10.00,
        // and a new value of 8.00 is then refused unless payments are to be ignored.
        paid = qv::MoneyOrZero(q->Value(QStringLiteral("valor"))) - qv::MoneyOrZero(q->Value(QStringLiteral("divida")));
        signedDoc = !q->Value(QStringLiteral("hash")).toString().isEmpty();
    }
    if (value < paid && !r.ignorePagamentos)
        return Msg::Minimo(paid);
    // No quota row, or one without a document, ends here with nothing written and no message.
    if (armazem == 0 || doc == 0)
        return QString();
    if (signedDoc)
        return Msg::Assinado();
    // Quota, header and line must carry the same value, so they are written in one transaction.
    // The && chain stops at the first failed statement, and the commit is then not reached.
    const bool written =
        exec(QStringLiteral("UPDATE tbAssociados_Quotas SET ano = ?, mes = ?, tipo_id = ?, rend1 = ?, rend2 = ?, taxa = ?, "
                            "valor = ? WHERE quota_id = ?"),
             {r.ano, r.mes, r.tipoId, Money(item.out->rend1), Money(item.out->rend2), Money(r.taxa), Money(value), quotaId})
        && exec(QStringLiteral("UPDATE tbDocumentos SET valor = ?, total = ? WHERE documento_main_id = ? AND armazem_id = ?"),
                {Money(value), Money(value), doc, armazem})
        && exec(QStringLiteral("UPDATE tbDocumentos_Details SET preco = ?, nome = ? WHERE documento_main_id = ? AND armazem_id = ?"),
                {Money(value), QStringLiteral("Quotização: %1, Ano %2, Mês %3").arg(type.descrit).arg(r.ano).arg(r.mes), doc, armazem})
        && (!r.importing || exec(QStringLiteral("UPDATE tbAssociados_Quotas SET inprogress = 1 WHERE quota_id = ?"), {quotaId}));
    if (written && !t.commit())
        failSql();
    return QString();
}

// Locks the members' rows until the transaction ends and, when it can, reads the rule's columns
// into ruleRows in the same query. withRule tells the caller whether that happened; it may be null
// only when ruleColumns is false, since it is written without a check below. On SQLite no row is
// locked and the columns are not read.
bool Engine::lockMembers(const QVariantList& ids, bool ruleColumns, bool* withRule)
{
    if (withRule)
        *withRule = false;
    if (c.dialect().isSqlite())
        return true;
    // the rule's columns come with the lock once checked: the locked rows cannot change before the rule reads them
    const QString p = rule == 1 || rule == 2 ? k.columns.value(type.campoIntervalo.trimmed().toLower()) : QString();
    const QString out = type.campoIntervaloOut.trimmed().toLower();
    const QString q = rule == 1 && !out.isEmpty() ? k.columns.value(out) : QString();
    // The columns join the query only if each one the rule needs has a quoted name in k.columns.
    // With rule 1 and an end column named but not yet checked, the lock is taken alone and
    // withRule stays false.
    const bool with = ruleColumns && !p.isEmpty() && (out.isEmpty() || rule != 1 || !q.isEmpty());
    // in key order, as every other locker of members' rows
    auto rows = open(QStringLiteral("SELECT contacto_id%1%2 FROM tbAssociados WHERE contacto_id IN (%3) ORDER BY contacto_id FOR UPDATE")
                         .arg(with ? QStringLiteral(", %1 AS p").arg(p) : QString(),
                              with && !q.isEmpty() ? QStringLiteral(", %1 AS q").arg(q) : QString(), Marks(ids.size())),
                     ids);
    if (!rows)
        return false;
    if (with) {
        for (; !rows->EOF_(); rows->MoveNext())
            ruleRows.insert(rows->Value(0).toInt(), {rows->Value(1), q.isEmpty() ? QVariant() : rows->Value(2)});
        *withRule = true;
    }
    return true;
}

// The members who already have a quota of this type in the month. No value means the query failed,
// an empty set means nobody has one, so the two must not be treated alike. excludeId leaves out
// one quota, as update needs for its own.
std::optional<QSet<qint32>> Engine::existingQuotas(const QVariantList& ids, qint32 tipoId, int y, int m, qint32 excludeId)
{
    auto d = open(QStringLiteral("SELECT DISTINCT contacto_id FROM tbAssociados_Quotas WHERE contacto_id IN (%1) AND ano = ? AND "
                                 "mes = ? AND tipo_id = ? AND quota_id <> ?").arg(Marks(ids.size())),
                  ids + QVariantList{y, m, tipoId, excludeId});
    if (!d)
        return std::nullopt;
    QSet<qint32> found;
    for (; !d->EOF_(); d->MoveNext())
        found.insert(d->Value(0).toInt());
    return found;
}

/** A column of tbAssociados named by the type, as a quoted identifier; a name that is no column is a fault
 *  ("" after a fault). */
QString Engine::checkedColumn(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (const auto it = k.columns.constFind(n); it != k.columns.constEnd())
        return *it;
    bool ok = false;
    const QVariant found = c.Scalar(c.dialect().ColumnExistsSql(), {QStringLiteral("tbAssociados"), n}, &ok);
    if (!ok) {
        failSql();
        return QString();
    }
    // A column name cannot be a bound parameter and goes into the SQL text, hence the lookup in
    // the catalogue. A quotation mark inside the name would end the quoted identifier early, so
    // such a name is turned down even if it exists.
    if (qv::IsEmptyOrNull(found) || n.contains(QLatin1Char('"'))) {
        failWith(QStringLiteral("A coluna \"%1\" não existe na tabela tbAssociados.").arg(name));
        return QString();
    }
    const QString quoted = QLatin1Char('"') + n + QLatin1Char('"');
    k.columns.insert(n, quoted);
    return quoted;
}

/** The rule's columns of the members' rows into ruleRows; false after a fault. */
bool Engine::readRuleColumns(const QVariantList& ids)
{
    const QString p = checkedColumn(type.campoIntervalo);
    // Only rule 1 has a second column. The failed() test in the middle keeps the second lookup
    // from running after the first one has faulted.
    const QString q = rule != 1 || type.campoIntervaloOut.trimmed().isEmpty() || failed() ? QString() : checkedColumn(type.campoIntervaloOut);
    if (failed())
        return false;
    auto rs = open(QStringLiteral("SELECT contacto_id, %1 AS p%2 FROM tbAssociados WHERE contacto_id IN (%3)")
                       .arg(p, q.isEmpty() ? QString() : QStringLiteral(", %1 AS q").arg(q), Marks(ids.size())),
                   ids);
    if (!rs)
        return false;
    for (; !rs->EOF_(); rs->MoveNext())
        ruleRows.insert(rs->Value(0).toInt(), {rs->Value(1), q.isEmpty() ? QVariant() : rs->Value(2)});
    return true;
}

// Reads only what was loaded earlier: ruleRows for rules 1 and 2, subscribed for rule 3. Those
// have to be filled for the member first, because a missing row counts as not passing under rules
// 1 and 2. Only rule 2 sets a message; rule 1 leaves a month out without one.
bool Engine::rulePasses(qint32 contactId, int y, int m, QString& message) const
{
    if (rule == 1) {
        const auto row = ruleRows.constFind(contactId);
        if (row == ruleRows.cend())
            return false;
        const QVariant& pv = row->first;
        // The start date may be empty or fall at the month's first moment at the latest.
        if (!qv::IsEmptyOrNull(pv) && !(pv.toDateTime() > qv::MonthFirstMoment(y, m)))
            return false;
        const QVariant& qv_ = row->second;
        // The end column is compared with midnight of the 28th, a day that exists in every month.
        // For March 2025 a value of 28 March 00:00 still passes and 29 March does not.
        return qv::IsEmptyOrNull(qv_) || !(qv_.toDateTime() > QDateTime(QDate(y, m, 28), QTime(0, 0)));
    }
    if (rule == 2) {
        const auto row = ruleRows.constFind(contactId);
        if (row != ruleRows.cend() && qv::IsNonZero(row->first))
            return true;
        // The comparison is exact, without the trimming and lower-casing that checkedColumn
        // applies to the same name.
        message = type.campoIntervalo == QLatin1String("seguro") ? Msg::PlanoSaude() : Msg::Grupo();
        return false;
    }
    if (rule == 3) {
        const auto s = subscribed.constFind(contactId);
        if (evento == 0 || s == subscribed.cend() || qv::IsEmptyOrNull(s->dataInicio))
            return true;
        const QDate start = s->dataInicio.toDateTime().date();
        // Both sides are cut to the first of their month, so a subscription starting on 20 March
        // 2025 already allows March 2025 but not February.
        return QDate(y, m, 1) >= QDate(start.year(), start.month(), 1);
    }
    return true;
}

// Handles one request: a change when quotaId is set, otherwise one new month or a run of months up
// to repetirData. Each month has its own transaction object and is committed before the next
// begins, so a fault in a later month ends the run without touching the commits made here before
// it. The returned text is the message reached so far, also after a fault.
QString Engine::run(const QuotaRequest& r, QuotaResult& out)
{
    Laps lap;
    lap.start();
    Item item{&r, &out, {}, {}, Item::State::Open};
    // Copies the item's income fault to the engine on every way out, where ProcessarQuotaOn picks
    // it up after the call.
    const auto keep = qScopeGuard([&] { incomeFault = item.incomeFault; });
    const QList<Item*> one{&item};
    if (prepare(one) == 0 || item.state != Item::State::Open)
        return item.result; // after a fault the call answers the message it had so far
    if (out.quotaId != 0)
        return update(item);

    // In a run of months the written callback below is not called, because it asks for a result
    // that is not silent.
    if (r.repetir != 0)
        out.silent = true;
    if (type.campoIntervalo.isEmpty() || qv::IsEmptyOrNull(type.campoTipo)) {
        qv::MsgBox(qv::QuotaText::SemIntervalo(), qv::Mb::OkOnly | qv::Mb::Information);
        return item.result;
    }
    rule = type.campoTipo.toInt(); // 1 dates, 2 flag, 3 modality; any other value lets every month pass
    int y = r.ano, m = r.mes;
    // The end date counts to its last second. The loop tests it after the month is done, so the
    // first month is tried even when the end date lies before it.
    const QDateTime last(r.repetirData.date(), QTime(23, 59, 59));
    do {
        if (m < 1 || m > 12 || y < 1) {
            failWith(QStringLiteral("O mês ou o ano da quota não é válido."));
            return item.result;
        }
        // any failure of the month rolls it back whole: no savepoint per statement
        qv::db::Transaction month(c, qv::db::TransactionMode::AllOrNothing);
        lap("begin");
        // The item is used again for each month, and the state left by the previous one must not
        // be taken for this month's.
        item.state = Item::State::Open;
        writeMonth(y, m, one);
        if (failed() || item.state == Item::State::Stop)
            return item.result; // the guard gives back what the month took
        // A month in any other state is not committed; the transaction object goes out of scope,
        // and a run simply moves on to the next month.
        if (item.state == Item::State::Written) {
            if (!month.commit()) {
                failSql();
                return item.result;
            }
            lap("commit");
            if (!out.silent && r.written)
                r.written(out.quotaId);
        }
        if (r.repetir == 0)
            break;
        // After 12/2024 the month becomes 13 and is turned into 1/2025.
        if (++m > 12) {
            m = 1;
            ++y;
        }
    } while (qv::MonthFirstMoment(y, m) <= last);
    return item.result;
}

// Writes one month for several members at once. No transaction is opened or committed here:
// ProcessarQuotasOn comes this way only when the caller already holds one, so the written
// callbacks run before that caller commits. Type, year and month are taken from one member and
// must be the same for all.
void Engine::group(QList<Item>& items)
{
    Laps lap;
    lap.start();
    QList<Item*> all;
    for (Item& it : items)
        all << &it;
    m_faultFrom = prepare(all);
    if (failed())
        return;
    QList<Item*> open;
    for (Item* it : all)
        if (it->state == Item::State::Open)
            open << it;
    if (open.isEmpty())
        return;
    m_faultFrom = all.indexOf(open.first()); // a fault from here on fails the month of every member
    if (type.campoIntervalo.isEmpty() || qv::IsEmptyOrNull(type.campoTipo)) {
        qv::MsgBox(qv::QuotaText::SemIntervalo(), qv::Mb::OkOnly | qv::Mb::Information); // once for the group
        for (Item* it : open)
            it->state = Item::State::Skipped;
        return;
    }
    rule = type.campoTipo.toInt();
    const int y = open.first()->request->ano, m = open.first()->request->mes;
    if (m < 1 || m > 12 || y < 1) {
        failWith(QStringLiteral("O mês ou o ano da quota não é válido."));
        return;
    }
    writeMonth(y, m, open);
    if (failed())
        return;
    // Reached only when the whole group went through without a fault, so no member is announced as
    // written and then reported as failed.
    for (Item* it : open)
        if (it->state == Item::State::Written && !it->out->silent && it->request->written)
            it->request->written(it->out->quotaId);
}

/** The result of a call before the engine: what it writes back starts as the caller gave it. */
QuotaResult started(const QuotaRequest& request)
{
    QuotaResult out;
    out.quotaId = request.quotaId;
    out.value = request.value;
    out.silent = request.silent;
    out.rend1 = request.rend1;
    out.rend2 = request.rend2;
    return out;
}

/** The outcome of a call the engine ended without a fault. */
void settle(QuotaResult& out, const QString& text, const QString& incomeFault)
{
    // An income fault outranks a text: the outcome becomes a failure although out.text still holds
    // the message. With neither, the outcome carries the quota's id.
    out.text = text;
    if (!incomeFault.isEmpty())
        out.outcome = qv::Outcome::Fail(incomeFault); // reported by the incomes' update
    else if (!text.isEmpty())
        out.outcome = qv::Outcome::Refuse(text);
    else
        out.outcome = qv::Outcome::Done(out.quotaId);
}

/** Requests [from, to) as one group; the fault that ends the call, if one came. */
std::optional<QString> runGroup(qv::db::Connection& c, const QString& user, const QList<QuotaRequest>& requests,
                                QList<QuotaResult>& out, qsizetype from, qsizetype to, RunCache* run)
{
    // Each call resets the results to what the requests say, so a second attempt does not start
    // from ids or values the first one changed. The items point into out and requests, so neither
    // list may be resized while they are in use.
    const auto itemsOf = [&](qsizetype end) {
        QList<Item> items;
        for (qsizetype i = from; i < end; ++i) {
            out[i] = started(requests.at(i));
            items << Item{&requests.at(i), &out[i], {}, {}, Item::State::Open};
        }
        return items;
    };
    QList<Item> items = itemsOf(to);
    Engine e(c, user, run ? run->For(c) : nullptr);
    e.group(items);
    std::optional<Fault> fault = e.fault;
    // Without a fault the limit lies past the last item, and every result is settled from its own
    // item.
    qsizetype failFrom = fault ? e.faultFrom() : items.size();
    bool before = false; // members before the one at fault were to be written
    for (qsizetype i = 0; fault && i < failFrom; ++i)
        before = before || items.at(i).state == Item::State::Open;
    // Example with members A, B, C and D, where reading C's price faults: failFrom is 2 and A and
    // B are still Open, so they run again as a group of two, while C and D fail. If the second run
    // faults as well, failFrom becomes 0 and all four fail.
    if (before) {
        // the engine's own refusal of one member's price: those before it go on as a group of their own
        items = itemsOf(from + failFrom);
        Engine again(c, user, run ? run->For(c) : nullptr);
        again.group(items);
        if (again.fault)
            failFrom = 0;
    }
    std::optional<QString> stop;
    for (qsizetype i = 0; i < to - from; ++i) {
        QuotaResult& r = out[from + i];
        if (fault && i >= failFrom) {
            // After a second run items holds only the members before the fault, so those behind it
            // have no item and get an empty text.
            r.text = i < items.size() ? items.at(i).result : QString();
            r.outcome = qv::Outcome::Fail(fault->description);
            continue;
        }
        settle(r, items.at(i).result, items.at(i).incomeFault);
        // An income fault of a single member also ends the call: its message becomes the stop
        // text, although the members of this group were settled individually.
        if (!stop && r.outcome.failed())
            stop = r.outcome.message;
    }
    if (fault) {
        Report(QStringLiteral("ProcessarQuota"), *fault);
        return fault->description;
    }
    return stop;
}

} // namespace detail

QuotaResult ProcessarQuotaOn(qv::db::Connection& c, const QString& user, const QuotaRequest& request, RunCache* run)
{
    QuotaResult out = started(request);
    Engine e(c, user, run ? run->For(c) : nullptr);
    out.text = e.run(request, out);
    // A fault decides the outcome whatever text came back; the text stays in the result beside it.
    // settle is for calls that ended without one.
    if (e.fault) {
        Report(QStringLiteral("ProcessarQuota"), *e.fault);
        out.outcome = qv::Outcome::Fail(e.fault->description);
    } else {
        settle(out, out.text, e.incomeFault);
    }
    return out;
}

QList<QuotaResult> ProcessarQuotasOn(qv::db::Connection& c, const QString& user, const QList<QuotaRequest>& requests, RunCache* run)
{
    QList<QuotaResult> out;
    out.reserve(requests.size());
    // The list gets its full length up front. Results keep the index of their request, and
    // runGroup can take pointers to the entries without the list growing under them.
    for (const QuotaRequest& r : requests)
        out << started(r);
    const auto creation = [](const QuotaRequest& r) { return r.quotaId == 0 && r.repetir == 0; };
    std::optional<QString> stop;
    qsizetype i = 0;
    while (i < requests.size()) {
        const QuotaRequest& r = requests.at(i);
        // Once something has failed, the remaining requests are not run and each answers with the
        // same failure text; their other fields stay as the caller gave them.
        if (stop) {
            out[i++].outcome = qv::Outcome::Fail(*stop); // not processed
            continue;
        }
        // outside a transaction each month is its own; a change or a run of months is a call of its own
        if (!c.InTransaction() || !creation(r)) {
            out[i] = ProcessarQuotaOn(c, user, r, run);
            if (out[i++].outcome.failed())
                stop = out[i - 1].outcome.message;
            continue;
        }
        qsizetype j = i + 1;
        // Only neighbours are joined, which keeps the order of the requests. Months 3, 3, 4, 3 of
        // one type make three groups of 2, 1 and 1, and a group ends at kGroup members at the
        // latest.
        while (j < requests.size() && j - i < kGroup && creation(requests.at(j)) && requests.at(j).tipoId == r.tipoId
               && requests.at(j).ano == r.ano && requests.at(j).mes == r.mes)
            ++j;
        stop = runGroup(c, user, requests, out, i, j, run);
        i = j;
    }
    return out;
}

QuotaResult ProcessarQuota(const QuotaRequest& request)
{
    return ProcessarQuotaOn(LibraryConnection(), MembershipLibrary::instance().CurrentUser, request);
}

IncomeResult UpdateRendimentosOn(qv::db::Connection& c, const IncomeRequest& r)
{
    IncomeResult out{qv::Outcome::Done(), r.rend1, r.rend2};
    // An income of zero records nothing and answers Done with the values given, before the
    // connection is even looked at.
    if (r.rend1 == qv::Currency())
        return out;
    if (c.State() == 0) {
        out.outcome = qv::Outcome::Fail(QStringLiteral("A ligação à base de dados está fechada."));
        return out;
    }
    Statements st(c);
    QList<IncomeLine> one{{r, out}};
    // Uses the routine for lists with a single line. A false answer must come with a fault in st,
    // because it is dereferenced without a check.
    if (!RecordIncomes(st, r.ano, r.mes, one)) {
        Report(QStringLiteral("UpdateRendimentos"), *st.fault);
        one[0].result.outcome = qv::Outcome::Fail(st.fault->description);
    }
    return one.at(0).result;
}

IncomeResult UpdateRendimentos(const IncomeRequest& request)
{
    return UpdateRendimentosOn(LibraryConnection(), request);
}

void SetStepClock(StepClock* clock)
{
    // The caller keeps ownership and has to set null again before its clock goes away, since Laps
    // would otherwise write through a dangling pointer.
    g_clock = clock;
}

} // namespace qv::membership::modCode
