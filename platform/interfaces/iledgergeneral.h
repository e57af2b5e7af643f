#pragma once
/** @file Early-bound interface of "QvLedger.General", the bank accounts library's public class. */
#include <QObject>
#include <QString>

namespace qv {

class ILedgerGeneral {
public:
    virtual ~ILedgerGeneral() = default;
    /** 1. Proves the user's database login (Password scrambled by the credential scrambler) and opens the
     *  library's connection as the stored application login; true when the library is logged in. After a
     *  success later calls return true at once and keep the first user. An empty user is refused. */
    virtual bool Login(const QString& User = QString(), const QString& Password = QString()) = 0;
    /** 2. Shows the account statement window (policy "#2301"), modeless and without an owner; a refused
     *  user gets the security message, and nothing shows when the library is not logged in. */
    virtual void Show() = 0;
};

} // namespace qv

#define QvILedgerGeneral_iid "org.quorvel.QvLedger.IGeneral/1"
Q_DECLARE_INTERFACE(qv::ILedgerGeneral, QvILedgerGeneral_iid)
