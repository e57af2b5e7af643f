#pragma once
/** @file The dues engine's writer: modCode::ProcessarQuota (a member's quota for one month or a run of months,
 *  each billed by a final one-line document) and modCode::UpdateRendimentos (the month's incomes).
 *
 *  Each takes one request value and returns one result value; faults are returned, never thrown. Money is
 *  qv::Currency (values round half to even at two decimals). It joins a transaction the caller holds on the
 *  connection and ends only one it began; each created month is its own transaction, so months committed
 *  before a failure stay. Every refusal is checked before the month's first write: a refused month
 *  writes nothing and raises no counter, even inside the caller's transaction. Ids and numbers come from
 *  qv::db::Counters::Take in the month's transaction. For a single type the member's row is locked before the
 *  duplicate check. */
#include "currency.h"
#include "outcome.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qv::db {
class Connection;
}

namespace qv::membership::modCode {

/** What the calls of one run read once: quota types, document types, modalities, the warehouse, the payment
 *  condition, the rule columns, the counters found and the parent rows locked. The run's object keeps it;
 *  it serves while its connection stays in the same transaction and is read again in another one. Outside
 *  a transaction each call reads for itself. */
class RunCache {
public:
    RunCache();
    ~RunCache();
    RunCache(const RunCache&) = delete;
    RunCache& operator=(const RunCache&) = delete;
    struct Data;
    /** The data of c's open transaction (emptied first when it was another's); nullptr when none is open. */
    Data* For(qv::db::Connection& c);

private:
    std::unique_ptr<Data> d;
};

/** The messages of the engine. */
namespace Msg {
inline QString ValorZero() { return QStringLiteral("O valor da quota não pode ser igual ou inferior a zero (0)."); }
inline QString TipoDoc()
{
    return QStringLiteral("Não é possivel gravar o registo. Erro no Campo TIPO_DOC_ID da tabela de tipos de Quotas.");
}
inline QString Modalidade()
{
    return QStringLiteral("Não é possivel gravar o registo. O Associado não tem subscrita esta modalidade.");
}
QString Existe(qint32 mes, qint32 ano);
QString Minimo(const qv::Currency& paid);
inline QString PlanoSaude() { return QStringLiteral("O associado não está inscrito no plano de saude."); }
inline QString Grupo() { return QStringLiteral("O associado não está inscrito no grupo indicado."); }
inline QString Bloqueada() { return QStringLiteral("Este associado tem a quotização bloqueada a zero."); }
/** A counter row the month needs is missing. */
QString Contador(const QString& name);
/** The quota's document carries a signature. */
inline QString Assinado()
{
    return QStringLiteral("Não é possivel alterar o registo porque o documento da quota já se encontra assinado.");
}
} // namespace Msg

/** One call of the quota engine: a member's quota for one month, or for a run of months. */
struct QuotaRequest {
    qint32 contactId = 0;
    qint32 quotaId = 0;     ///< 0 creates; else the quota to change
    qint32 tipoId = 0;
    qv::Currency value;
    qint32 ano = 0, mes = 0; ///< the month, or the first month of a run
    qv::Currency taxa, rend1, rend2;
    qint32 repetir = 0;      ///< non-zero: every month from the first one up to repetirData's month
    QDateTime repetirData;
    bool silent = false;     ///< no "already exists" message and no window refresh
    bool allowZero = false, ignorePagamentos = false, forceCreation = false, importing = false;
    /** Called once the type is checked, before the first write (the caller's busy pointer). */
    std::function<void()> busy;
    /** Called after each month committed, unless silent, with the new quota's id (the caller's list refresh). */
    std::function<void(qint32 quotaId)> written;
};

/** What the call answers. outcome: Done (id: the quota), Refused (message: the engine's message), or Failed
 *  (message: the fault, reported already through the error convention; months committed before it stay, and
 *  so does a month whose incomes' update failed after it was written). */
struct QuotaResult {
    qv::Outcome outcome;
    QString text;            ///< "" or the engine's message for the user, also when a fault came after it
    qint32 quotaId = 0;      ///< the quota changed, or the last one created
    qv::Currency value;      ///< as written: rounded, or the member's own price
    bool silent = false;     ///< as the run left it (a run of months is always silent)
    qv::Currency rend1, rend2; ///< as the incomes' update left them
};

/** On the library's connection, with the library's user as created_by. */
QuotaResult ProcessarQuota(const QuotaRequest& request);

/** The same on a given connection and user (batch callers, tests, the benchmark). */
QuotaResult ProcessarQuotaOn(qv::db::Connection& c, const QString& user, const QuotaRequest& request,
                             RunCache* run = nullptr);

/** Many calls at once, in their order (the batch run, 500 at a time). Inside the caller's transaction each run of
 *  requests that create one month of one type (quotaId 0, no repetition) is written as a group: what can refuse
 *  a member is read by member list, the members written take their document and line ids and their series
 *  numbers in one block each, and their headers, lines and quotas go in one statement per table; every row,
 *  number, signature and message is the one the calls one by one would give. Any other request, and every
 *  request outside a transaction, is ProcessarQuotaOn. One result per request: after a fault the results from
 *  the request at fault on are Failed with it (a fault while a group's month is written fails the group's
 *  members from its first one writing) and nothing later is processed; the caller then rolls back. */
QList<QuotaResult> ProcessarQuotasOn(qv::db::Connection& c, const QString& user, const QList<QuotaRequest>& requests,
                                     RunCache* run = nullptr);

/** A month's incomes: flags -1 subtracts, 1 adds, other values replace; rend1 = 0 does nothing. */
struct IncomeRequest {
    qint32 contactId = 0, ano = 0, mes = 0;
    qv::Currency rend1, rend2;
    qint32 flags = 0;
    bool importing = false;
};

/** Done, or Failed with the fault (reported already). rend1 and rend2 as the update left them: made positive
 *  when the month had a row. */
struct IncomeResult {
    qv::Outcome outcome;
    qv::Currency rend1, rend2;
};

/** Records a member's month's incomes, then mirrors the newest row into tbAssociados. Begins no transaction. */
IncomeResult UpdateRendimentos(const IncomeRequest& request);
IncomeResult UpdateRendimentosOn(qv::db::Connection& c, const IncomeRequest& request);


/** Time per step of the created months, summed in nanoseconds (the benchmark); none measured by default. */
struct StepClock {
    QMap<QString, qint64> nanos;
    QElapsedTimer timer; ///< since the previous step
};
void SetStepClock(StepClock* clock);

/** The library's warehouse (setting Armazem); nullopt when missing or not a whole number. */
std::optional<qint32> Armazem();

} // namespace qv::membership::modCode
