#pragma once
/** @file Early-bound interface of "QvMembership.Quotas", the members library's dues class. It shares the
 *  library's login with QvMembership.General; every member but ShowRemoverQuotas does nothing before a login.
 *  Money is qv::Currency. Members in the interface's order. */
#include "currency.h"
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv::db {
class Connection;
}

namespace qv {

/** One month's quota to create, for ProcessarQuotas: ProcessarQuota's arguments without Quota_ID (0), the
 *  repetition (none), the window and Silent (always true). */
struct QuotaOrder {
    qint32 contactId = 0, tipoId = 0, ano = 0, mes = 0;
    qv::Currency value, taxa, rend1, rend2;
    bool allowZero = false, ignorePagamentos = false, forceCreation = false, importing = false;
};

/** What ProcessarQuotas answers for one order: ProcessarQuota's result text and Quota_ID, and the fault that
 *  stopped it ("" when none). */
struct QuotaAnswer {
    QString text;
    qint32 quotaId = 0;
    QString fault;
};

class IQuotas {
public:
    virtual ~IQuotas() = default;
    /** 1. As QvMembership.General's Login (one login for both classes). */
    virtual bool Login(QVariant& User, QVariant& Password) = 0;
    /** 2. The quota engine with its eighteen arguments, always silent; Quota_ID, QuotaValor (and Silent as the
     *  engine leaves it) are written back. "" when done, else the engine's message; "" before a login. */
    virtual QString ProcessarQuota(qint32& Contacto_ID, qint32& Quota_ID, qint32& QuotaTipo_ID, qv::Currency& QuotaValor,
                                   qint32& QuotaAno, qint32& QuotaMes, QObject* Frm, qv::Currency& QuotaTaxa,
                                   qv::Currency& Rend1, qv::Currency& Rend2, qint32& Repetir, QDateTime& RepetirData,
                                   bool& Silent, bool& AllowZero, bool& OverrideValor, bool& IgnorePagamentos,
                                   bool& ForceCreation, bool& Importing) = 0;
    /** 3. Records a month's incomes (Flags -1 subtracts, 1 adds, else replaces); false before a login. */
    virtual bool ProcessarRendimento(qint32& pContacto_ID, qint32& pAno, qint32& pMes, qv::Currency& pRend1,
                                     qv::Currency& pRend2, qint32& Flags, bool& Importing) = 0;
    /** 4. Opens the quota PKey of the caller's record set in the quota dialog, after the right to open its member;
     *  the dialog calls the caller back when it closes (RemoteActivate with the cell, else RemoteKey). */
    virtual void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                            qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    /** 5. The same without a desktop cell. */
    virtual void Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller) = 0;
    /** 6. Shows the clearing of old unpaid quotas over the caller's window; "". */
    virtual QString ShowRemoverQuotas(QObject* Caller) = 0;
    /** 7. Lends the caller's connection (nullptr gives it back): while lent, ProcessarQuota and ProcessarRendimento
     *  work on it and join the transaction open there, so the caller's commit or rollback covers what they wrote.
     *  Returns the description of the last fault they met since the previous call ("" when none) and forgets it:
     *  a fault may leave part of a month written inside the caller's transaction, which the caller then rolls back. */
    virtual QString LendConnection(qv::db::Connection* Connection) = 0;
    /** 8. ProcessarQuota for many orders, one answer each in their order: inside the lent connection's
     *  transaction the orders of one type and month are written as a group, in a few statements for every 500
     *  (the batch run hands them 500 at a time). After a fault the orders from the one at fault on carry it and
     *  nothing later is written; the caller rolls back. Every answer empty before a login. */
    virtual QList<QuotaAnswer> ProcessarQuotas(const QList<QuotaOrder>& orders) = 0;
};

/** How many orders a run hands ProcessarQuotas at once. */
inline constexpr int kQuotaOrdersAtOnce = 500;

namespace QuotaText {
/** The quota engine's refusal of a quota type that names no interval (its field or its rule); a batch run of
 *  that type refuses with it before its first member. */
inline QString SemIntervalo()
{
    return QStringLiteral("Erro: não foi possível determinar o intervalo de registo. Contacto o Administrador do Sistema.");
}
} // namespace QuotaText

} // namespace qv

#define QvIQuotas_iid "org.quorvel.QvMembership.IQuotas/1"
Q_DECLARE_INTERFACE(qv::IQuotas, QvIQuotas_iid)
