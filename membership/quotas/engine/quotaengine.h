#pragma once
/** @file The dues engine's writer: modCode::ProcessarQuota (a member's quota for one month or a run of months,
 *  each billed by a final one-line document) and modCode::UpdateRendimentos (the month's incomes).
 *
 *  ProcessarQuota keeps its eighteen arguments in order; Quota_ID, QuotaValor and Silent are written back.
 *  Money is qv::Currency (values round half to even at two decimals). It joins a transaction the caller
 *  holds on the connection and ends only one it began; each created month is its own transaction, so months
 *  committed before a failure stay. Every refusal is checked before the month's first write: a refused month
 *  writes nothing and raises no counter, even inside the caller's transaction. Ids and numbers come from
 *  qv::db::Counters::Take in the month's transaction. For a single type the member's row is locked before the
 *  duplicate check. Frm (may be null) gets MousePointer = 11 and Fill_Quotas(Quota_ID) by name. */
#include "currency.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QString>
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

/** On the library's connection, with the library's user as created_by. */
QString ProcessarQuota(qint32& Contacto_ID, qint32& Quota_ID, qint32& QuotaTipo_ID, qv::Currency& QuotaValor,
                       qint32& QuotaAno, qint32& QuotaMes, QObject* Frm, qv::Currency& QuotaTaxa, qv::Currency& Rend1,
                       qv::Currency& Rend2, qint32& Repetir, QDateTime& RepetirData, bool& Silent, bool& AllowZero,
                       bool& OverrideValor, bool& IgnorePagamentos, bool& ForceCreation, bool& Importing);

/** The same on a given connection and user (batch callers, tests, the benchmark). */
QString ProcessarQuotaOn(qv::db::Connection& c, const QString& user, qint32& Contacto_ID, qint32& Quota_ID,
                         qint32& QuotaTipo_ID, qv::Currency& QuotaValor, qint32& QuotaAno, qint32& QuotaMes, QObject* Frm,
                         qv::Currency& QuotaTaxa, qv::Currency& Rend1, qv::Currency& Rend2, qint32& Repetir,
                         QDateTime& RepetirData, bool& Silent, bool& AllowZero, bool& OverrideValor,
                         bool& IgnorePagamentos, bool& ForceCreation, bool& Importing, RunCache* run = nullptr);

/** Records a member's month's incomes: Flags -1 subtracts, 1 adds, other values replace; pRend1 = 0 does
 *  nothing. Then mirrors the newest row into tbAssociados. Begins no transaction. False after an error. */
bool UpdateRendimentos(qint32& pContacto_ID, qint32& pAno, qint32& pMes, qv::Currency& pRend1, qv::Currency& pRend2,
                       qint32& Flags, bool& Importing);
bool UpdateRendimentosOn(qv::db::Connection& c, qint32& pContacto_ID, qint32& pAno, qint32& pMes, qv::Currency& pRend1,
                         qv::Currency& pRend2, qint32& Flags, bool& Importing);

/** The description of the last fault ProcessarQuota or UpdateRendimentos reported since the previous call, and
 *  forgets it ("" when none). */
QString TakeFault();

/** Time per step of the created months, summed in nanoseconds (the benchmark); none measured by default. */
struct StepClock {
    QMap<QString, qint64> nanos;
    QElapsedTimer timer; ///< since the previous step
};
void SetStepClock(StepClock* clock);

/** The library's warehouse (setting Armazem); nullopt when missing or not a whole number. */
std::optional<qint32> Armazem();

} // namespace qv::membership::modCode
