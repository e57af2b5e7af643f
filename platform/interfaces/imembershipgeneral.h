#pragma once
/** @file Early-bound interface of "QvMembership.General", the members library's public class. It follows the
 *  module protocol: Login once, then open a member over the caller's record set or create one; the member
 *  window calls the caller back when it closes (RemoteActivate with the caller's cell, else RemoteKey).
 *  Arguments are references as the protocol passes them; a left-out argument is an Empty QVariant (0,
 *  nullptr). Members in the interface's order. */
#include <QObject>
#include <QVariant>

namespace qv {

class IMembershipGeneral {
public:
    virtual ~IMembershipGeneral() = default;
    /** 1. Proves the user's login (password scrambled) and opens the library's connection; True when logged in. */
    virtual bool Login(QVariant& User, QVariant& Password) = 0;
    /** 2. Opens the member of the record set's row whose contacto_id is PKey (its first row when none is), after
     *  the user's right to open it; Tabela "Quotas" shows the quota tab, "Inactivos" the inactive permissions. */
    virtual void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                            qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    /** 3. The same for a search window or a related-contact opener (no desktop cell). */
    virtual void Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller) = 0;
    /** 4. A new member, after the user's right to create one. */
    virtual void ObjectNew(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller,
                           qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    /** 5. The same for a search window. */
    virtual void NovoRegisto(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller) = 0;
    /** 6. A new member that starts with a telephone number (counts as changed). */
    virtual void NovoRegistoTelefone(QVariant& Table, QVariant& strTelefone, QVariant& PKey, QVariant& Contacto_ID,
                                     QObject* Caller) = 0;
    /** 7. Does nothing; False. */
    virtual bool ApagaRegisto(QVariant& Rs, QVariant& PKey, QVariant& Tabela) = 0;
    /** 8. Does nothing. */
    virtual void EditarTabelas(QVariant& Tabela) = 0;
};

} // namespace qv

#define QvIMembershipGeneral_iid "org.quorvel.QvMembership.IGeneral/1"
Q_DECLARE_INTERFACE(qv::IMembershipGeneral, QvIMembershipGeneral_iid)
