#pragma once
/** @file QvMembership.General: the members library's public class. The desktop and the search window create it
 *  by name, log it in once (the library-wide login that QvMembership.Quotas shares) and open or create
 *  members with it; each open or new call checks the user's record right and opens a member window
 *  (frmInicial) over the caller's record set. Calls before a successful Login do nothing. */
#include "imembershipgeneral.h"
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace qv::membership {

class frmInicial;

class General : public QObject, public qv::IMembershipGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::IMembershipGeneral)
public:
    explicit General(QObject* parent = nullptr);

    Q_INVOKABLE bool Login(QVariant& User, QVariant& Password) override;
    Q_INVOKABLE void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                                qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) override;
    Q_INVOKABLE void Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller) override;
    Q_INVOKABLE void ObjectNew(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller,
                               qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) override;
    Q_INVOKABLE void NovoRegisto(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller) override;
    Q_INVOKABLE void NovoRegistoTelefone(QVariant& Table, QVariant& strTelefone, QVariant& PKey, QVariant& Contacto_ID,
                                         QObject* Caller) override;
    Q_INVOKABLE bool ApagaRegisto(QVariant& Rs, QVariant& PKey, QVariant& Tabela) override;
    Q_INVOKABLE void EditarTabelas(QVariant& Tabela) override;

    /** The window of the last open or new call (hosts and tests). */
    frmInicial* lastForm() const;

private:
    /** A new member window with the opener's context; OpenTable takes the table argument. */
    frmInicial* newForm(const QVariant& table, QObject* caller, qint32 index, qint32 instance, qint32 listId);
    void open(const QVariant& rs, const QVariant& key, const QVariant& table, QObject* caller, qint32 index, qint32 instance,
              qint32 listId);
    void create(const QVariant& table, const QVariant& key, QObject* caller, qint32 index, qint32 instance, qint32 listId,
                const QString& telephone);
    QPointer<QObject> m_last;
};

} // namespace qv::membership
