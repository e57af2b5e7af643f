#pragma once
/** @file QvContacts.General: the contact record class. The desktop and the search window create it by name,
 *  log it in once and open or create contacts with it; each call opens a contact window (frmContacto) over
 *  the caller's record set.
 *
 *  Login (module protocol, as the members library's): True at once while the library's connection is open
 *  and a login succeeded; otherwise reads the five connection values of
 *  "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Contabilidade" (a missing one gives False), proves the given user and
 *  (unscrambled) password on a temporary connection (refused: False, silently), keeps the user and the
 *  still-scrambled password, and opens the library's connection (Data::SqlServer) as the stored application
 *  login, with the reconnect guard. Calls before a successful Login do nothing. */
#include "icontactsgeneral.h"
#include "modlibrarylogin.h"
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv::contacts {

/** The library's login state, shared by every instance and window. */
struct ContactsLibrary : modLibraryLogin::State {
    static ContactsLibrary& instance();
};

class General : public QObject, public qv::IContactsGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::IContactsGeneral)
public:
    explicit General(QObject* parent = nullptr);

    Q_INVOKABLE bool Login(QVariant& User, QVariant& Password) override;
    Q_INVOKABLE void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                                qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) override;
    Q_INVOKABLE void Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller) override;
    Q_INVOKABLE void ObjectNew(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller,
                               qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) override;
    Q_INVOKABLE void NovoRegisto(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller) override;

    /** The window of the last open or new call (tests and hosts). */
    QWidget* lastWindow() const;

private:
    void open(const QVariant& rs, const QVariant& key, QObject* caller, qint32 index, qint32 instance, qint32 listId);
    void create(QObject* caller, qint32 index, qint32 instance, qint32 listId);
    QObject* m_last = nullptr;
};

} // namespace qv::contacts
