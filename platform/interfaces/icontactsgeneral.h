#pragma once
/** @file Early-bound interface of "QvContacts.General", the contact record class. It follows the module
 *  protocol: Login once, then open a contact over the caller's record set or create one; the window calls
 *  the caller back when it closes (RemoteActivate with the caller's cell, else RemoteKey). Arguments are
 *  references as the protocol passes them; a left-out argument is an Empty QVariant (0, nullptr). */
#include <QObject>
#include <QVariant>

namespace qv {

class IContactsGeneral {
public:
    virtual ~IContactsGeneral() = default;
    /** 1. Proves the user's login (password scrambled) and opens the library's connection; True when logged in. */
    virtual bool Login(QVariant& User, QVariant& Password) = 0;
    /** 2. Opens the contact of the record set's row whose contacto_id is PKey (its first row when none is). */
    virtual void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                            qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    /** 3. The same for a search window (no desktop cell). */
    virtual void Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller) = 0;
    /** 4. A new contact: asks person or company, then opens an empty record. */
    virtual void ObjectNew(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller,
                           qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    /** 5. The same for a search window. */
    virtual void NovoRegisto(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller) = 0;
};

} // namespace qv

#define QvIContactsGeneral_iid "org.quorvel.QvContacts.IGeneral/1"
Q_DECLARE_INTERFACE(qv::IContactsGeneral, QvIContactsGeneral_iid)
