#include "quotaengine.h"
#include "iquotas.h"
#include "values.h"
#include "incomemirror.h"
#include "components.h"
#include "connection.h"
#include "counters.h"
#include "membershiplibrary.h"
#include "moderrors.h"
#include "modregistry.h"
#include "parentlocks.h"
#include "prompter.h"
#include "qvvariant.h"
#include "signingchain.h"
#include "vbruntime.h"
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <optional>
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
StepClock* g_clock = nullptr;

/** Adds the time since the previous step (of any caller) to a step of the clock, when one is set. */
class Laps {
public:
    void operator()(const char* step)
    {
        if (!g_clock)
            return;
        g_clock->nanos[QLatin1String(step)] += g_clock->timer.nsecsElapsed();
        g_clock->timer.restart();
    }
    /** Starts a call: time between calls is the caller's. */
    void start()
    {
        if (g_clock)
            g_clock->timer.restart();
    }
};

/** A run-time failure inside the engine (the error path). */
struct Fault {
    int number;
    QString description;
};

/** Statements on one connection that keep the first failure: after one, the caller stops and returns. */
class Statements {
public:
    explicit Statements(qv::db::Connection& connection) : c(connection) {}
    /** The connection's last error (or what, with its number) is the fault; false. */
    bool failSql(const QString& what = QString())
    {
        const auto errs = c.Errors();
        const int n = errs.isEmpty() ? qv::db::ErrCommand : errs.last().number;
        const QString d = what.isEmpty() ? c.LastErrorText() : what;
        return keep({n == 0 ? qv::db::ErrCommand : n, d.isEmpty() ? QStringLiteral("Erro na base de dados.") : d});
    }
    /** A fault of the engine's own, not the database's; false. */
    bool failWith(const QString& what) { return keep({qv::db::ErrCommand, what}); }
    bool exec(const QString& sql, const QVariantList& p = {}) { return c.Execute(sql, p) >= 0 || failSql(); }
    /** nullptr after a failure. */
    qv::db::RecordsetPtr open(const QString& sql, const QVariantList& p = {})
    {
        auto rs = c.OpenRecordset(sql, p);
        if (!rs)
            failSql();
        return rs;
    }
    bool failed() const { return fault.has_value(); }

    qv::db::Connection& c;
    std::optional<Fault> fault;

private:
    bool keep(Fault f)
    {
        if (!fault)
            fault = std::move(f);
        return false;
    }
};

void report(const QString& procedure, const Fault& f)
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), kModule, procedure,
                                 {f.number, f.description});
}

QVariant money(const qv::Currency& v)
{
    return QVariant::fromValue(v);
}

/** The quota type as the engine reads it. */
struct QuotaType {
    qint32 tipoDoc = 0;
    QString descrit;
    bool unica = false;
    QVariant quotaFixa, campoTipo;
    QString campoIntervalo, campoIntervaloOut;
};

/** A document type's fields the engine writes with. */
struct DocType {
    QString docName;
    qint32 centro = 0;
};

} // namespace

struct RunCache::Data {
    QPointer<qv::db::Connection> connection;
    quint64 serial = 0;
    QHash<qint32, QuotaType> types; ///< found ones only: a refusal is read again
    QHash<qint32, DocType> docTypes;
    QHash<qint32, qint32> events; ///< the modality of a type, 0 none
    std::optional<std::optional<qint32>> armazem;
    std::optional<QVariant> condPag;
    QHash<QString, QString> columns; ///< checked rule columns, quoted
    std::optional<std::pair<QVariant, QVariant>> defs; ///< mutualidade, no_diverso2_base_for_quotas
    // Found or locked in one transaction (a call of its own begins one per month).
    quint64 countersSerial = 0, parentsSerial = 0;
    QSet<QString> counters;
    QSet<QString> parents;
};

RunCache::RunCache() : d(std::make_unique<Data>()) {}

RunCache::~RunCache() = default;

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

namespace {

class Engine : public Statements {
public:
    Engine(qv::db::Connection& connection, const QString& userName, RunCache::Data* shared)
        : Statements(connection), user(userName), k(shared ? *shared : local)
    {
    }
    /** The engine's message ("" when none); out holds the values written back. */
    QString run(const QuotaRequest& r, QuotaResult& out);
    /** A failed income update after its month was written: the month stays, the call still fails. */
    QString incomeFault;

private:
    enum class Month { Written, Skipped, Stop };
    bool readType(qint32 tipoId, QuotaType& t);
    bool readDocType(qint32 tipoDoc);
    qint32 readEvent(qint32 tipoId);
    bool countersFound(QString& result);
    std::optional<qint32> warehouse();
    QVariant paymentCondition();
    bool keepParents(qint32 armazem, const QVariant& condPag);
    void ownPrice(qint32 contactId, qv::Currency& value);
    QString update(qint32 quotaId, qint32 tipoId, const qv::Currency& value, qint32 ano, qint32 mes,
                   const qv::Currency& taxa, const qv::Currency& r1, const qv::Currency& r2, bool silent, bool ignorePaid,
                   bool importing);
    bool lockAndCheckDuplicate(qint32 contactId, qint32 tipoId, int y, int m, qint32 excludeId);
    QString checkedColumn(const QString& name);
    bool rulePasses(qint32 contactId, int y, int m, QString& message);
    Month writeMonth(qint32 contactId, qint32& quotaId, qint32 tipoId, const qv::Currency& value, int y, int m,
                     const qv::Currency& taxa, qv::Currency& r1, qv::Currency& r2, bool allowZero, bool importing,
                     QString& result);

    QString user;
    RunCache::Data local;
    RunCache::Data& k;
    QuotaType type;
    qv::db::RecordsetPtr locked; ///< the member's locked row with the rule's columns, when read with the lock
    QString docName;
    qint32 centro = 0;
    qint32 evento = 0;
    int rule = 0;
};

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

/** The type's document type into docName and centro; false when it has no number name. */
bool Engine::readDocType(qint32 tipoDoc)
{
    auto it = k.docTypes.constFind(tipoDoc);
    if (it == k.docTypes.constEnd()) {
        auto dt = open(QStringLiteral("SELECT doc_name, centro_id FROM tbDocumentos_Tipos WHERE tipo_doc_id = ?"), {tipoDoc});
        if (!dt || dt->EOF_() || qv::IsEmptyOrNull(dt->Value(0)) || dt->Value(0).toString().trimmed().isEmpty())
            return false;
        it = k.docTypes.insert(tipoDoc, DocType{dt->Value(0).toString().trimmed(), dt->Value(1).toInt()});
    }
    docName = it->docName;
    centro = it->centro;
    return true;
}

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
    if (k.countersSerial != serial || serial == 0) {
        k.counters.clear();
        k.countersSerial = serial;
    }
    for (const QString& name : {QStringLiteral("documento_main_id"), QStringLiteral("documento_item_id"), docName}) {
        if (k.counters.contains(name))
            continue;
        if (!qv::db::Counters::Peek(c, name)) {
            result = Msg::Contador(name);
            return false;
        }
        k.counters.insert(name);
    }
    return true;
}

std::optional<qint32> Engine::warehouse()
{
    if (!k.armazem)
        k.armazem = Armazem();
    return *k.armazem;
}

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
    if (serial != 0)
        k.parents.insert(key);
    return true;
}

void Engine::ownPrice(qint32 contactId, qv::Currency& value)
{
    if (!type.unica || !qv::IsNonZero(type.quotaFixa) || qv::IsEmptyOrNull(type.campoTipo) || type.campoTipo.toInt() == 3)
        return;
    auto m = open(QStringLiteral("SELECT no_diverso2 FROM tbAssociados WHERE contacto_id = ?"), {contactId});
    if (!m || m->EOF_())
        return;
    const QVariant d2 = m->Value(QStringLiteral("no_diverso2"));
    const auto own = qv::IsEmptyOrNull(d2) ? std::nullopt : qv::ToCurrency(d2);
    if (!own)
        return;
    if (!k.defs) {
        auto defs = open(QStringLiteral("SELECT mutualidade, no_diverso2_base_for_quotas FROM tbAssociados_Defs ORDER BY defs_id"));
        if (!defs)
            return;
        if (defs->EOF_()) {
            failWith(QStringLiteral("A tabela tbAssociados_Defs não tem registos."));
            return;
        }
        k.defs = std::make_pair(defs->Value(0), defs->Value(1));
    }
    const QVariant mut = k.defs->first;
    if (qv::IsEmptyOrNull(mut) || mut.toInt() > 1 || !qv::IsNonZero(k.defs->second))
        return;
    value = own->rounded(2);
}

QString Engine::update(qint32 quotaId, qint32 tipoId, const qv::Currency& value, qint32 ano, qint32 mes,
                       const qv::Currency& taxa, const qv::Currency& r1, const qv::Currency& r2, bool silent,
                       bool ignorePaid, bool importing)
{
    qv::db::Transaction t(c);
    const bool duplicate = type.unica && lockAndCheckDuplicate(0, tipoId, ano, mes, quotaId);
    if (failed())
        return QString();
    if (duplicate)
        return silent ? QString() : Msg::Existe(mes, ano);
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
        paid = qv::MoneyOrZero(q->Value(QStringLiteral("valor"))) - qv::MoneyOrZero(q->Value(QStringLiteral("divida")));
        signedDoc = !q->Value(QStringLiteral("hash")).toString().isEmpty();
    }
    if (value < paid && !ignorePaid)
        return Msg::Minimo(paid);
    if (armazem == 0 || doc == 0)
        return QString();
    if (signedDoc)
        return Msg::Assinado();
    const bool written =
        exec(QStringLiteral("UPDATE tbAssociados_Quotas SET ano = ?, mes = ?, tipo_id = ?, rend1 = ?, rend2 = ?, taxa = ?, "
                            "valor = ? WHERE quota_id = ?"),
             {ano, mes, tipoId, money(r1), money(r2), money(taxa), money(value), quotaId})
        && exec(QStringLiteral("UPDATE tbDocumentos SET valor = ?, total = ? WHERE documento_main_id = ? AND armazem_id = ?"),
                {money(value), money(value), doc, armazem})
        && exec(QStringLiteral("UPDATE tbDocumentos_Details SET preco = ?, nome = ? WHERE documento_main_id = ? AND armazem_id = ?"),
                {money(value), QStringLiteral("Quotização: %1, Ano %2, Mês %3").arg(type.descrit).arg(ano).arg(mes), doc, armazem})
        && (!importing || exec(QStringLiteral("UPDATE tbAssociados_Quotas SET inprogress = 1 WHERE quota_id = ?"), {quotaId}));
    if (written && !t.commit())
        failSql();
    return QString();
}

/** Locks the member's row (PostgreSQL; SQLite writers already hold the database) and tells whether another
 *  quota of the type exists for the month. contactId 0: the member of excludeId. */
bool Engine::lockAndCheckDuplicate(qint32 contactId, qint32 tipoId, int y, int m, qint32 excludeId)
{
    if (contactId == 0) {
        auto q = open(QStringLiteral("SELECT contacto_id FROM tbAssociados_Quotas WHERE quota_id = ?"), {excludeId});
        if (!q || q->EOF_())
            return false;
        contactId = q->Value(0).toInt();
    }
    locked.reset();
    if (!c.dialect().isSqlite()) {
        // the rule's columns come with the lock once checked: the locked row cannot change before the rule reads it
        const QString p = rule == 1 || rule == 2 ? k.columns.value(type.campoIntervalo.trimmed().toLower()) : QString();
        const QString out = type.campoIntervaloOut.trimmed().toLower();
        const QString q = rule == 1 && !out.isEmpty() ? k.columns.value(out) : QString();
        const bool withRule = !p.isEmpty() && (out.isEmpty() || rule != 1 || !q.isEmpty()) && excludeId == 0;
        auto row = open(QStringLiteral("SELECT contacto_id%1%2 FROM tbAssociados WHERE contacto_id = ? FOR UPDATE")
                               .arg(withRule ? QStringLiteral(", %1 AS p").arg(p) : QString(),
                                    withRule && !q.isEmpty() ? QStringLiteral(", %1 AS q").arg(q) : QString()),
                        {contactId});
        if (!row)
            return false;
        if (withRule)
            locked = row;
    }
    auto d = open(QStringLiteral("SELECT quota_id FROM tbAssociados_Quotas WHERE contacto_id = ? AND ano = ? AND mes = ? "
                                    "AND tipo_id = ? AND quota_id <> ?"),
                  {contactId, y, m, tipoId, excludeId});
    return d && !d->EOF_();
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
    if (qv::IsEmptyOrNull(found) || n.contains(QLatin1Char('"'))) {
        failWith(QStringLiteral("A coluna \"%1\" não existe na tabela tbAssociados.").arg(name));
        return QString();
    }
    const QString quoted = QLatin1Char('"') + n + QLatin1Char('"');
    k.columns.insert(n, quoted);
    return quoted;
}

bool Engine::rulePasses(qint32 contactId, int y, int m, QString& message)
{
    const qv::db::RecordsetPtr kept = std::exchange(locked, nullptr);
    if (rule == 1) {
        const QString p = checkedColumn(type.campoIntervalo);
        const QString q = type.campoIntervaloOut.trimmed().isEmpty() || failed() ? QString() : checkedColumn(type.campoIntervaloOut);
        if (failed())
            return false;
        auto rs = kept ? kept
                       : open(QStringLiteral("SELECT %1 AS p%2 FROM tbAssociados WHERE contacto_id = ?")
                                     .arg(p, q.isEmpty() ? QString() : QStringLiteral(", %1 AS q").arg(q)),
                              {contactId});
        if (!rs || rs->EOF_())
            return false;
        const QVariant pv = rs->Value(QStringLiteral("p"));
        if (!qv::IsEmptyOrNull(pv) && !(pv.toDateTime() > qv::MonthFirstMoment(y, m)))
            return false;
        if (!q.isEmpty()) {
            const QVariant qv_ = rs->Value(QStringLiteral("q"));
            if (!qv::IsEmptyOrNull(qv_) && qv_.toDateTime() > QDateTime(QDate(y, m, 28), QTime(0, 0)))
                return false;
        }
        return true;
    }
    if (rule == 2) {
        const QString p = checkedColumn(type.campoIntervalo);
        if (failed())
            return false;
        auto rs = kept ? kept : open(QStringLiteral("SELECT %1 AS p FROM tbAssociados WHERE contacto_id = ?").arg(p), {contactId});
        if (!rs)
            return false;
        if (!rs->EOF_() && qv::IsNonZero(rs->Value(QStringLiteral("p"))))
            return true;
        message = type.campoIntervalo == QLatin1String("seguro") ? Msg::PlanoSaude() : Msg::Grupo();
        return false;
    }
    if (rule == 3) {
        if (evento == 0)
            return true;
        auto rs = open(QStringLiteral("SELECT data_inicio FROM tbContactos_Eventos WHERE evento_id = ? AND contacto_id = ?"),
                       {evento, contactId});
        if (!rs)
            return false;
        if (rs->EOF_() || qv::IsEmptyOrNull(rs->Value(0)))
            return true;
        const QDate start = rs->Value(0).toDateTime().date();
        return QDate(y, m, 1) >= QDate(start.year(), start.month(), 1);
    }
    return true;
}

Engine::Month Engine::writeMonth(qint32 contactId, qint32& quotaId, qint32 tipoId, const qv::Currency& value, int y,
                                 int m, const qv::Currency& taxa, qv::Currency& r1, qv::Currency& r2, bool allowZero,
                                 bool importing, QString& result)
{
    Laps lap;
    // Everything that can refuse the month comes before its first write.
    if (value == qv::Currency::fromUnits(-1) || (value <= qv::Currency() && !allowZero)) {
        result = Msg::Bloqueada();
        return Month::Skipped;
    }
    if (!countersFound(result))
        return Month::Stop;
    lap("counters checked");
    // The member's fields of vwAssociados_Completos the header takes (its default address as the contacts' view
    // picks it), without the rest of the view's joins.
    auto member = open(QStringLiteral("SELECT c.nome_union, m.morada, CASE WHEN m.cpostal_id IS NULL THEN m.cpostal ELSE cp.codigo "
                                      "END AS cod_postal, CASE WHEN m.cpostal_id IS NULL THEN m.localidade_descrit ELSE "
                                      "cp.localidade END AS localidade, c.no_contribuinte FROM tbAssociados a JOIN tbContactos c "
                                      "ON c.contacto_id = a.contacto_id LEFT JOIN tbContactos_Moradas m ON m.morada_id = (SELECT "
                                      "MIN(m2.morada_id) FROM tbContactos_Moradas m2 WHERE m2.contacto_id = c.contacto_id AND "
                                      "m2.morada_default <> 0) LEFT JOIN tbContactos_Moradas_Cpostais cp ON cp.cpostal_id = "
                                      "m.cpostal_id WHERE a.contacto_id = ?"),
                       {contactId});
    if (!member || member->EOF_())
        return Month::Stop;
    lap("member data");
    const std::optional<qint32> armazem = warehouse();
    if (!armazem) {
        failWith(QStringLiteral("O armazém desta instalação (Armazem) não está definido."));
        return Month::Stop;
    }
    const QVariant condPag = paymentCondition();
    if (failed())
        return Month::Stop;

    lap("warehouse and condition");
    const auto docId = qv::db::Counters::Take(c, QStringLiteral("documento_main_id"));
    if (!docId) {
        failSql(Msg::Contador(QStringLiteral("documento_main_id")));
        return Month::Stop;
    }
    lap("document id");
    const QDateTime day = qv::MonthFirstMoment(y, m);
    const QString now = c.dialect().Now();
    if (!keepParents(*armazem, condPag)) {
        failSql();
        return Month::Stop;
    }
    // Written open; the finalisation below numbers it in its warehouse's series and signs a signed type.
    if (!exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, contacto_id, data, finalizado, "
                             "imprimido, anulado, utilizador_id, cond_pag_id, data_created, data_modified, created_by, nome, "
                             "genero_id, morada, cod_postal, localidade, contribuinte, valor, iva, desconto, desconto_perc, total, "
                             "centro_id) VALUES (?, ?, ?, ?, ?, 0, 0, 0, NULL, ?, %1, %1, ?, ?, 1, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?)")
                  .arg(now),
              {*armazem, *docId, type.tipoDoc, contactId, day, condPag, user.isEmpty() ? QVariant() : QVariant(user),
               member->Value(QStringLiteral("nome_union")), member->Value(QStringLiteral("morada")),
               member->Value(QStringLiteral("cod_postal")), member->Value(QStringLiteral("localidade")),
               member->Value(QStringLiteral("no_contribuinte")), money(value), money(value), centro}))
        return Month::Stop;
    lap("header");
    const auto itemId = qv::db::Counters::Take(c, QStringLiteral("documento_item_id"));
    if (!itemId) {
        failSql(Msg::Contador(QStringLiteral("documento_item_id")));
        return Month::Stop;
    }
    lap("line id");
    if (!exec(QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, produto_id, "
                             "codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, tipo_detail_id, centro_id) "
                             "VALUES (?, ?, ?, NULL, NULL, ?, ?, 0, 0, 0, 1, 2, ?)"),
              {*armazem, *docId, *itemId,
               QStringLiteral("Quotização: %1, Ano %2, Mês %3").arg(type.descrit).arg(y).arg(m, 2, 10, QLatin1Char('0')),
               money(value), centro}))
        return Month::Stop;
    lap("line");
    const qv::fiscal::FinaliseResult finalised = qv::fiscal::FinaliseDocument(c, *armazem, *docId);
    if (!finalised.ok) {
        failSql(finalised.error);
        return Month::Stop;
    }
    lap("number");
    auto quota = open(QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, rend1, rend2, taxa, "
                                     "valor, documento_main_id, armazem_id, inprogress) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                     "RETURNING quota_id"),
                      {contactId, day, y, m, tipoId, money(r1), money(r2), money(taxa), money(value), *docId, *armazem,
                       importing ? 1 : 0});
    if (!quota)
        return Month::Stop;
    if (!quota->EOF_() && !qv::IsEmptyOrNull(quota->Value(0)))
        quotaId = quota->Value(0).toInt();
    lap("quota and identity");
    {
        // a failed income write undoes only itself, as before: the month stays
        qv::db::StatementUndoScope undo(c);
        const IncomeResult income = UpdateRendimentosOn(c, {contactId, y, m, r1, r2, 0, false});
        r1 = income.rend1;
        r2 = income.rend2;
        if (income.outcome.failed())
            incomeFault = income.outcome.message;
    }
    lap("incomes");
    return Month::Written;
}

QString Engine::run(const QuotaRequest& r, QuotaResult& out)
{
    QString result;
    std::optional<qv::db::Transaction> month;
    Laps lap;
    lap.start();
    // after a fault the call answers the message it had so far
    const auto stop = [&](const QString& message) { return failed() ? result : message; };
    if (!r.allowZero && out.value <= qv::Currency())
        return Msg::ValorZero();
    out.value = out.value.rounded(2);
    if (!readType(r.tipoId, type))
        return stop(Msg::TipoDoc());
    ownPrice(r.contactId, out.value);
    if (failed())
        return result;
    if (!readDocType(type.tipoDoc))
        return stop(Msg::TipoDoc());
    evento = readEvent(r.tipoId);
    if (failed())
        return result;
    if (!r.forceCreation && evento != 0) {
        auto s = open(QStringLiteral("SELECT activado FROM tbContactos_Eventos WHERE evento_id = ? AND contacto_id = ?"),
                      {evento, r.contactId});
        if (!s)
            return result;
        if (s->EOF_() || !qv::IsNonZero(s->Value(0)))
            return Msg::Modalidade();
    }
    lap("type, document type and modality");
    if (r.busy)
        r.busy();
    if (out.quotaId != 0)
        return update(out.quotaId, r.tipoId, out.value, r.ano, r.mes, r.taxa, out.rend1, out.rend2, out.silent,
                      r.ignorePagamentos, r.importing);

    if (r.repetir != 0)
        out.silent = true;
    if (type.campoIntervalo.isEmpty() || qv::IsEmptyOrNull(type.campoTipo)) {
        qv::MsgBox(qv::QuotaText::SemIntervalo(), qv::Mb::OkOnly | qv::Mb::Information);
        return result;
    }
    rule = type.campoTipo.toInt(); // 1 dates, 2 flag, 3 modality; any other value lets every month pass
    int y = r.ano, m = r.mes;
    const QDateTime last(r.repetirData.date(), QTime(23, 59, 59));
    do {
        if (m < 1 || m > 12 || y < 1) {
            failWith(QStringLiteral("O mês ou o ano da quota não é válido."));
            return result;
        }
        // any failure of the month rolls it back whole: no savepoint per statement
        month.emplace(c, qv::db::TransactionMode::AllOrNothing);
        lap("begin");
        bool write = true;
        const bool duplicate = type.unica && lockAndCheckDuplicate(r.contactId, r.tipoId, y, m, 0);
        if (failed())
            return result; // the guard gives back what the month took
        if (duplicate) {
            write = false;
            if (!out.silent)
                result = Msg::Existe(m, y);
        }
        lap("lock and duplicate");
        QString ruleMsg;
        if (write && !rulePasses(r.contactId, y, m, ruleMsg) && !r.forceCreation) {
            write = false;
            if (!ruleMsg.isEmpty())
                result = ruleMsg;
        }
        if (failed())
            return result;
        lap("rule");
        if (write) {
            const Month w = writeMonth(r.contactId, out.quotaId, r.tipoId, out.value, y, m, r.taxa, out.rend1, out.rend2,
                                       r.allowZero, r.importing, result);
            if (w == Month::Stop)
                return result; // the guard gives back what the month took
            if (w == Month::Written) {
                if (!month->commit()) {
                    failSql();
                    return result;
                }
                month.reset();
                lap("commit");
                if (!out.silent && r.written)
                    r.written(out.quotaId);
            }
        }
        month.reset();
        if (r.repetir == 0)
            break;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    } while (qv::MonthFirstMoment(y, m) <= last);
    return result;
}

} // namespace

QuotaResult ProcessarQuotaOn(qv::db::Connection& c, const QString& user, const QuotaRequest& request, RunCache* run)
{
    QuotaResult out;
    out.quotaId = request.quotaId;
    out.value = request.value;
    out.silent = request.silent;
    out.rend1 = request.rend1;
    out.rend2 = request.rend2;
    Engine e(c, user, run ? run->For(c) : nullptr);
    out.text = e.run(request, out);
    if (e.fault) {
        report(QStringLiteral("ProcessarQuota"), *e.fault);
        out.outcome = qv::Outcome::Fail(e.fault->description);
    } else if (!e.incomeFault.isEmpty()) {
        out.outcome = qv::Outcome::Fail(e.incomeFault); // reported by the incomes' update
    } else if (!out.text.isEmpty()) {
        out.outcome = qv::Outcome::Refuse(out.text);
    } else {
        out.outcome = qv::Outcome::Done(out.quotaId);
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
    if (r.rend1 == qv::Currency())
        return out;
    if (c.State() == 0) {
        out.outcome = qv::Outcome::Fail(QStringLiteral("A ligação à base de dados está fechada."));
        return out;
    }
    Statements st(c);
    const auto done = [&] {
        QString mirrorError;
        if (!MirrorNewestIncome(c, r.contactId, &mirrorError))
            return st.failWith(mirrorError);
        return true;
    };
    auto row = st.open(QStringLiteral("SELECT rend_id, rend1, rend2 FROM tbAssociados_Rendimentos WHERE contacto_id = ? "
                                      "AND data >= ? AND data <= ? ORDER BY data"),
                       {r.contactId, qv::MonthFirstMoment(r.ano, r.mes), qv::MonthLastMoment(r.ano, r.mes)});
    if (row && row->EOF_()) {
        const qint64 s = r.flags == -1 ? -1 : 1;
        if (st.exec(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2%1) VALUES (?, ?, ?, ?%2)")
                        .arg(r.importing ? QStringLiteral(", inprogress") : QString(), r.importing ? QStringLiteral(", 1") : QString()),
                    {r.contactId, qv::MonthFirstMoment(r.ano, r.mes), money(r.rend1 * s), money(r.rend2 * s)}))
            done();
    } else if (row) {
        const QVariant id = row->Value(0);
        const qv::Currency old1 = qv::MoneyOrZero(row->Value(1)), old2 = qv::MoneyOrZero(row->Value(2));
        if (out.rend1 < qv::Currency())
            out.rend1 = -out.rend1;
        if (out.rend2 < qv::Currency())
            out.rend2 = -out.rend2;
        qv::Currency n1 = out.rend1, n2 = out.rend2;
        if (r.flags == -1) {
            n1 = old1 - out.rend1;
            n2 = old2 - out.rend2;
        } else if (r.flags == 1) {
            n1 = old1 + out.rend1;
            n2 = old2 + out.rend2;
        }
        if ((!r.importing || st.exec(QStringLiteral("UPDATE tbAssociados_Rendimentos SET inprogress = 1 WHERE rend_id = ?"), {id}))
            && st.exec(QStringLiteral("UPDATE tbAssociados_Rendimentos SET rend1 = ?, rend2 = ? WHERE rend_id = ?"),
                       {money(n1), money(n2), id}))
            done();
    }
    if (st.fault) {
        report(QStringLiteral("UpdateRendimentos"), *st.fault);
        out.outcome = qv::Outcome::Fail(st.fault->description);
    }
    return out;
}

IncomeResult UpdateRendimentos(const IncomeRequest& request)
{
    return UpdateRendimentosOn(LibraryConnection(), request);
}

void SetStepClock(StepClock* clock)
{
    g_clock = clock;
}

} // namespace qv::membership::modCode
