#pragma once
/** @file QvLedger.General: the bank accounts library's public class. Login proves the user and opens the
 *  library connection; Show opens the account statement window (policy "#2301"). Each object owns one
 *  statement window object; a window left open outlives the object. */
#include "iledgergeneral.h"
#include <QObject>
#include <QPointer>

namespace qv::ledger {

class FrmMain;

class General : public QObject, public qv::ILedgerGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::ILedgerGeneral)
public:
    explicit General(QObject* parent = nullptr);
    ~General() override;

    Q_INVOKABLE bool Login(const QString& User = QString(), const QString& Password = QString()) override;
    Q_INVOKABLE void Show() override;

    /** The statement window object (a new one after the previous was closed). */
    FrmMain* window();

private:
    QPointer<FrmMain> m_window;
};

} // namespace qv::ledger
