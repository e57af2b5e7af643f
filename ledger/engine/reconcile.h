#pragma once
/** @file Bank reconciliation: writing and clearing a movement's bank debit date in the table that owns it,
 *  and the flags by which the statement window reselects a changed row. Tables and columns come from a
 *  fixed list per origin; keys are bound as parameters. Every write is one transaction. */
#include "connection.h"
#include <QDateTime>
#include <QString>
#include <optional>

namespace qv::ledger {

/** Where a reconcilable origin keeps its movement. */
struct ReconcileTable {
    QString table;
    bool byWarehouse = false;   ///< the key is armazem_id and the id column; else the id column alone
    QString idColumn;
    QString debitColumn;        ///< the bank debit date
    QString automaticDate;      ///< the movement's own date (an SQL expression over the row)
    QString ownDateColumn;      ///< where an untick keeps a debit date that lies before the closing date
};

/** The table of an origin (1, 2, 3, 4, 40, 7); nullopt for the others. */
std::optional<ReconcileTable> ReconcileTableOf(int origin);

/** The account's closing date (data_closed), or the zero date 30-12-1899 when the account or the value is
 *  missing. *ok false when the query fails. */
QDateTime ClosingLimit(qv::db::Connection& c, const QVariant& accountId, bool* ok = nullptr);

/** Ticks a movement: the debit date becomes the movement's own date (automatic) or the chosen day at
 *  00:00:00 (null when the day is the empty date 01-01-1900). False with the driver's text on failure, when
 *  nothing was written. */
bool TickMovement(qv::db::Connection& c, int origin, qint64 armazem, qint64 doc, bool automatic,
                  const QDate& chosenDay, QString* error = nullptr);

/** Unticks a movement in one transaction: a stored debit date earlier than limit is first copied into the
 *  movement's own date column (it keeps its place in the closed period), then the debit date is cleared. */
bool UntickMovement(qv::db::Connection& c, int origin, qint64 armazem, qint64 doc, const QDateTime& limit,
                    QString* error = nullptr);

/** The statement window's reselect flags (RemoteKey): the key prefix a flag selects, "" for none. 2052 is
 *  the destination side of a transfer ("#40"). */
QString RemoteKeyPrefix(int flag);
/** The flag and key text that reselect a movement after a reconciliation write; flag 0 for origins that
 *  have none. */
struct Reselect {
    int flag = 0;
    QString key;
};
Reselect ReselectFor(int origin, qint64 armazem, qint64 doc);

} // namespace qv::ledger
