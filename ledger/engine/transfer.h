#pragma once
/** @file Transfers between accounts (tbContas_Bancarias_Transferencias): the accounts' lower limits and
 *  closing dates, the locks of a closed side, the checks before a save, and the save and removal, each one
 *  transaction. Empty dates are the date 01-01-1900 (stored as null). */
#include "connection.h"
#include "outcome.h"
#include "currency.h"
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qv::ledger {

/** An account's dates (tbContas_Bancarias). */
struct AccountLimits {
    bool exists = false;
    QDateTime saldoData;  ///< invalid when null
    QDateTime dataClosed; ///< invalid when null
    /** The later of saldo_data and data_closed; the zero date 30-12-1899 when neither is set. */
    QDateTime lower() const;
};

/** Reads the account's dates; an account that does not exist (or a Null id) gives exists false. */
AccountLimits ReadAccountLimits(qv::db::Connection& c, const QVariant& contaId, bool* ok = nullptr);
/** True when vwContas_Bancarias marks the account protected. */
bool IsProtectedAccount(qv::db::Connection& c, const QVariant& contaId, bool* ok = nullptr);

/** A transfer row. Dates invalid or 01-01-1900 mean empty; ids Null mean none; valor Null or Currency. */
struct TransferRecord {
    qint64 trfId = 0;
    QDateTime data, dataDebito, dataDestino, dataDebitoDestino;
    QVariant origemId, destinoId;
    QVariant valor;
    QString obs;
};

/** The row with that trf_id; nullopt when there is none (or on failure, *ok false). */
std::optional<TransferRecord> LoadTransfer(qv::db::Connection& c, qint64 trfId, bool* ok = nullptr);

/** True for an invalid date and any time of 01-01-1900. */
bool IsEmptyDate(const QDateTime& dt);

/** Which side a closing date locks: a side is locked when its account's data_closed is on or after the side's
 *  date, or on or after its debit date when that is set. */
struct TransferLocks {
    bool origin = false, destination = false;
    QDateTime originClosed, destinationClosed;
};
TransferLocks ComputeLocks(const AccountLimits& origin, const AccountLimits& destination, const TransferRecord& shown);
/** The locks of the stored transfer as they stand now, its row and both accounts' rows locked until the caller's
 *  transaction ends (PostgreSQL; SQLite's write transaction holds the file). A transfer no longer stored locks
 *  nothing. *ok false on a failed read. */
TransferLocks LockedNow(qv::db::Connection& c, qint64 trfId, bool* ok);

/** What the editor shows at the moment of a save. */
struct TransferInput {
    QVariant origemId, destinoId;   ///< Null when nothing is chosen
    QString origemText, destinoText;
    QString amountRaw;              ///< the amount box's raw value (decimal comma)
    QDateTime data, dataDebito, dataDestino, dataDebitoDestino;
    bool dataEnabled = true, dataDebitoEnabled = true, dataDestinoEnabled = true, dataDebitoDestinoEnabled = true;
    QString obs;
};

/** A refused save (message and the control that takes the focus) with its number in the order of the checks;
 *  done when every check passes. */
struct TransferCheck : qv::Outcome {
    int number = 0;
};

/** The amount of a raw value; nullopt for an empty, non-numeric or zero amount. */
std::optional<Currency> TransferAmount(const QString& raw);

/** The checks, in order, stopping at the first that fails; the lower limits are read (origin, then
 *  destination) after the amount check. */
TransferCheck CheckTransfer(const TransferInput& in, const std::function<AccountLimits(const QVariant&)>& limits);

/** The result of a save or removal: done (id: the transfer), refused, or failed. Refused and failed both
 *  carry the Portuguese message the user is shown; a failure also the driver's text for the report. */
struct TransferWrite : qv::Outcome {
    QString error; ///< the driver's text, for the report
};

/** Writes the transfer in one transaction: a new one (trfId 0) is inserted whole and takes its identity;
 *  then the groups of an unlocked side are updated (a locked side keeps its stored values), the amount only
 *  when neither side is locked, the observations always. Nothing stays written after a failure. A stored
 *  transfer's locks are judged again inside the transaction (LockedNow): when a side the editor shows open is
 *  locked now, the save is refused (message set, error empty) and nothing is written. */
TransferWrite SaveTransfer(qv::db::Connection& c, qint64 trfId, const TransferInput& in, const Currency& amount);

/** Removes the transfer in one transaction; refused (nothing written) when either side is locked. */
TransferWrite DeleteTransfer(qv::db::Connection& c, qint64 trfId, const TransferLocks& locks);

} // namespace qv::ledger
