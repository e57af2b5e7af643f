#pragma once
/** @file QvMembership.Quotas: the members library's dues class (qv::IQuotas). Shares the library's login with
 *  QvMembership.General; ProcessarQuota always runs silent. ObjectOpen / Registo check the right to open the
 *  quota's own member before showing the quota dialog; ShowRemoverQuotas shows the clearing window.
 *  LendConnection makes the engine work on a caller's connection and transaction. */
#include "connection.h"
#include "iquotas.h"
#include "quotaengine.h"
#include <QObject>
#include <QPointer>

namespace qv::membership::dues {

class frmQuota;

class Quotas : public QObject, public qv::IQuotas {
    Q_OBJECT
    Q_INTERFACES(qv::IQuotas)
public:
    explicit Quotas(QObject* parent = nullptr);

    Q_INVOKABLE bool Login(QVariant& User, QVariant& Password) override;
    Q_INVOKABLE QString ProcessarQuota(qint32& Contacto_ID, qint32& Quota_ID, qint32& QuotaTipo_ID, qv::Currency& QuotaValor,
                                       qint32& QuotaAno, qint32& QuotaMes, QObject* Frm, qv::Currency& QuotaTaxa,
                                       qv::Currency& Rend1, qv::Currency& Rend2, qint32& Repetir, QDateTime& RepetirData,
                                       bool& Silent, bool& AllowZero, bool& OverrideValor, bool& IgnorePagamentos,
                                       bool& ForceCreation, bool& Importing) override;
    Q_INVOKABLE bool ProcessarRendimento(qint32& pContacto_ID, qint32& pAno, qint32& pMes, qv::Currency& pRend1,
                                         qv::Currency& pRend2, qint32& Flags, bool& Importing) override;
    Q_INVOKABLE void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                                qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) override;
    Q_INVOKABLE void Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller) override;
    Q_INVOKABLE QString ShowRemoverQuotas(QObject* Caller) override;
    Q_INVOKABLE QString LendConnection(qv::db::Connection* Connection) override;
    QList<qv::QuotaAnswer> ProcessarQuotas(const QList<qv::QuotaOrder>& orders) override;

    /** The last quota dialog shown (tests). */
    frmQuota* lastDialog() const;
    /** The last clearing window shown (tests). */
    QWidget* lastClearing() const;

private:
    void open(const QVariant& rs, const QVariant& key, QObject* caller, qint32 index, qint32 instance, qint32 listId,
              const QString& procedure);
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_clearing;
    QPointer<qv::db::Connection> m_lent;
    modCode::RunCache m_run; ///< what the calls of one transaction read once
    QString m_fault;         ///< the last fault of ProcessarQuota or ProcessarRendimento, until LendConnection
};

} // namespace qv::membership::dues
