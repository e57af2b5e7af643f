/*
 * Reads, checks, saves and deletes transfers between two bank accounts, each side being barred by
 * the closing date of its own account. CheckTransfer judges the typed values and writes nothing;
 * SaveTransfer does not repeat those tests, so the check has to come first. Saving an existing
 * transfer reads its locks again inside the transaction and then updates only the sides that are
 * open. DeleteTransfer goes by the locks it is given. Reading functions report a failed query
 * through ok, apart from a row that is simply not there.
 */
#include "transfer.h"
#include "qvvariant.h"
#include "statement.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::ledger {

namespace {

/** A picker's value for the database: day, hour and minute with zero seconds; null for the empty date. */
QVariant dateParam(const QDateTime& dt)
{
    if (IsEmptyDate(dt))
        return qv::Null();
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
}

// An empty id is stored as Null and not as 0, which would name an account.
QVariant idParam(const QVariant& id)
{
    return qv::IsEmptyOrNull(id) ? qv::Null() : QVariant(id.toLongLong());
}

QString day(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("dd-MM-yyyy"));
}

const QString kLimitOrigin = QStringLiteral(" (limite inferior da conta de origem).");
const QString kLimitDestination = QStringLiteral(" (limite inferior da conta de destino).");

} // namespace

// The later of the two dates wins: a balance date of 01-01-2024 and a closing date of 31-03-2024
// give 31-03-2024. With neither, ZeroDate lets ordinary dates pass the comparisons in
// CheckTransfer.
QDateTime AccountLimits::lower() const
{
    if (saldoData.isValid() && dataClosed.isValid())
        return qMax(saldoData, dataClosed);
    if (saldoData.isValid())
        return saldoData;
    return dataClosed.isValid() ? dataClosed : ZeroDate();
}

// *ok turns false only when the query fails. An empty id or an unknown account returns with *ok
// true, exists false and both dates invalid, which lower() turns into ZeroDate.
AccountLimits ReadAccountLimits(qv::db::Connection& c, const QVariant& contaId, bool* ok)
{
    if (ok)
        *ok = true;
    AccountLimits a;
    if (qv::IsEmptyOrNull(contaId))
        return a;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT saldo_data, data_closed FROM tbContas_Bancarias WHERE conta_id = ?"),
                              {contaId.toLongLong()});
    if (!rs) {
        if (ok)
            *ok = false;
        return a;
    }
    if (rs->EOF_())
        return a;
    a.exists = true;
    a.saldoData = storedDate(rs->Value(0));
    a.dataClosed = storedDate(rs->Value(1));
    return a;
}

// False is also the answer when the read fails, so look at *ok before treating the account as
// unprotected.
bool IsProtectedAccount(qv::db::Connection& c, const QVariant& contaId, bool* ok)
{
    if (ok)
        *ok = true;
    if (qv::IsEmptyOrNull(contaId))
        return false;
    bool good = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT protected FROM vwContas_Bancarias WHERE conta_id = ?"),
                                {contaId.toLongLong()}, &good);
    if (!good) {
        if (ok)
            *ok = false;
        return false;
    }
    return qv::IsNonZero(v);
}

// An empty result has two meanings: with *ok true the transfer does not exist, with *ok false it
// could not be read.
std::optional<TransferRecord> LoadTransfer(qv::db::Connection& c, qint64 trfId, bool* ok)
{
    if (ok)
        *ok = true;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbContas_Bancarias_Transferencias WHERE trf_id = ?"), {trfId});
    if (!rs) {
        if (ok)
            *ok = false;
        return std::nullopt;
    }
    if (rs->EOF_())
        return std::nullopt;
    TransferRecord t;
    t.trfId = trfId;
    t.data = storedDate(rs->Value(QStringLiteral("data")));
    t.dataDebito = storedDate(rs->Value(QStringLiteral("data_debito")));
    t.dataDestino = storedDate(rs->Value(QStringLiteral("data_destino")));
    t.dataDebitoDestino = storedDate(rs->Value(QStringLiteral("data_debito_destino")));
    t.origemId = rs->Value(QStringLiteral("origem_id"));
    t.destinoId = rs->Value(QStringLiteral("destino_id"));
    const std::optional<Currency> v = Currency::fromVariant(rs->Value(QStringLiteral("valor")));
    // An amount that is Null or unreadable is passed on as Null and does not fail the load.
    t.valor = v ? QVariant::fromValue(*v) : qv::Null();
    const QVariant obs = rs->Value(QStringLiteral("obs"));
    t.obs = qv::TextOrEmpty(obs);
    return t;
}

// The day 01-01-1900 means "no date", whatever its time of day. ZeroDate, 30-12-1899, is not empty
// by this test.
bool IsEmptyDate(const QDateTime& dt)
{
    return !dt.isValid() || dt.date() == QDate(1900, 1, 1);
}

// Pure computation on the values passed in, so it serves both the dates shown in an editor and
// those LockedNow has just read.
TransferLocks ComputeLocks(const AccountLimits& origin, const AccountLimits& destination, const TransferRecord& shown)
{
    TransferLocks l;
    auto locked = [](const AccountLimits& a, const QDateTime& date, const QDateTime& debit) {
        // An account that was not found or has no closing date locks nothing.
        if (!a.exists || !a.dataClosed.isValid())
            return false;
        // One date at or before the closing date is enough. Closed until 31-03-2024, a movement of
        // 05-04-2024 with a debit date of 30-03-2024 is locked. An empty debit date is left out
        // because it sorts before a real closing date and would lock the side by itself.
        return a.dataClosed >= date || (!IsEmptyDate(debit) && a.dataClosed >= debit);
    };
    l.origin = locked(origin, shown.data, shown.dataDebito);
    l.destination = locked(destination, shown.dataDestino, shown.dataDebitoDestino);
    l.originClosed = origin.dataClosed;
    l.destinationClosed = destination.dataClosed;
    return l;
}

// Call this inside the transaction that will write: on PostgreSQL the row locks last until that
// transaction ends, and outside one they would be gone before the update.
TransferLocks LockedNow(qv::db::Connection& c, qint64 trfId, bool* ok)
{
    const bool pg = c.backend() == qv::db::Backend::PostgreSQL;
    // SQLite's write transaction already holds the whole file
    const QString rowLock = pg ? QStringLiteral(" FOR UPDATE") : QString();
    // A shared lock keeps others from changing the closing date until the end of the transaction,
    // yet lets several transfers of the same account be saved side by side.
    const QString accountLock = pg ? QStringLiteral(" FOR SHARE") : QString();
    *ok = false;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT data, data_debito, data_destino, data_debito_destino, origem_id, destino_id "
                                             "FROM tbContas_Bancarias_Transferencias WHERE trf_id = ?")
                                  + rowLock,
                              {trfId});
    if (!rs)
        return {};
    // A transfer that is gone is not a failed read: *ok is true and no side is locked.
    if (rs->EOF_()) {
        *ok = true;
        return {};
    }
    TransferRecord stored;
    stored.data = storedDate(rs->Value(0));
    stored.dataDebito = storedDate(rs->Value(1));
    stored.dataDestino = storedDate(rs->Value(2));
    stored.dataDebitoDestino = storedDate(rs->Value(3));
    AccountLimits sides[2];
    for (int i = 0; i < 2; ++i) {
        // Columns 4 and 5 of the query are origem_id and destino_id, so sides[0] is the origin and
        // sides[1] the destination. A side without an account keeps exists false and cannot be
        // locked.
        const QVariant conta = rs->Value(4 + i);
        if (qv::IsEmptyOrNull(conta))
            continue;
        auto a = c.OpenRecordset(QStringLiteral("SELECT data_closed FROM tbContas_Bancarias WHERE conta_id = ?") + accountLock,
                                 {conta.toLongLong()});
        // *ok is still false here, which marks the return as a failure.
        if (!a)
            return {};
        if (!a->EOF_()) {
            sides[i].exists = true;
            sides[i].dataClosed = storedDate(a->Value(0));
        }
    }
    *ok = true;
    // The sides carry no balance date, since ComputeLocks looks only at exists and dataClosed.
    return ComputeLocks(sides[0], sides[1], stored);
}

// Gives no amount for blank text, text that is not numeric, a value that does not fit Currency and
// zero. The sign is not tested.
std::optional<Currency> TransferAmount(const QString& raw)
{
    if (qv::VbTrim(raw).isEmpty() || !qv::IsNumeric(raw))
        return std::nullopt;
    const std::optional<Currency> c = qv::ToCurrency(raw);
    if (!c || *c == Currency())
        return std::nullopt;
    return c;
}

namespace {

TransferCheck refused(int number, const QString& message, const QString& focus)
{
    TransferCheck r;
    // Assigns just the Outcome part of the result; the number is a member of TransferCheck and is
    // set after it.
    static_cast<qv::Outcome&>(r) = qv::Outcome::Refuse(message, focus);
    r.number = number;
    return r;
}

} // namespace

// Stops at the first rule broken, and the number and field name tell the caller which one. A date
// whose field is disabled is not tested, so a locked side does not block the other one.
TransferCheck CheckTransfer(const TransferInput& in, const std::function<AccountLimits(const QVariant&)>& limits)
{
    if (qv::IsEmptyOrNull(in.origemId))
        return refused(1, QStringLiteral("Tem de indicar qual a conta de origem para a transferência."),
                       QStringLiteral("FXOrigem_ID"));
    if (qv::IsEmptyOrNull(in.destinoId))
        return refused(2, QStringLiteral("Tem de indicar qual a conta de destino para a transferência."),
                       QStringLiteral("FXDestino_ID"));
    // Compares the account texts as shown, not the ids.
    if (in.origemText == in.destinoText)
        return refused(3, QStringLiteral("A conta de destino tem de ser diferente à conta de origem."),
                       QStringLiteral("FXDestino_ID"));
    if (!TransferAmount(in.amountRaw))
        return refused(4, QStringLiteral("Tem de indicar o valor para a transferência."), QStringLiteral("FXValor"));
    // limits runs once per side, and only after both ids are known to be present.
    const QDateTime lowOrigin = limits(in.origemId).lower();
    const QDateTime lowDestination = limits(in.destinoId).lower();
    if (in.dataEnabled && IsEmptyDate(in.data))
        return refused(5, QStringLiteral("A data não foi definida."), QStringLiteral("FXData"));
    // A date equal to the limit passes: with a limit of 31-03-2024 00:00, that same moment is
    // accepted and 30-03-2024 is refused.
    if (in.dataEnabled && in.data < lowOrigin)
        return refused(6, QStringLiteral("A data tem de ser superior a ") + day(lowOrigin) + kLimitOrigin,
                       QStringLiteral("FXData"));
    // Debit dates are optional, here and for the destination: an empty one is accepted, whereas
    // the two main dates must be filled in.
    if (in.dataDebitoEnabled && !IsEmptyDate(in.dataDebito) && in.dataDebito < lowOrigin)
        return refused(7, QStringLiteral("A data de débito tem de ser superior a ") + day(lowOrigin) + kLimitOrigin,
                       QStringLiteral("FXData_Debito"));
    if (in.dataDestinoEnabled && IsEmptyDate(in.dataDestino))
        return refused(8, QStringLiteral("A data de destino não foi definida."), QStringLiteral("FXData_Destino"));
    if (in.dataDestinoEnabled && in.dataDestino < lowDestination)
        return refused(9, QStringLiteral("A data tem de ser superior a ") + day(lowDestination) + kLimitDestination,
                       QStringLiteral("FXData_Destino"));
    if (in.dataDebitoDestinoEnabled && !IsEmptyDate(in.dataDebitoDestino) && in.dataDebitoDestino < lowDestination)
        return refused(10,
                       QStringLiteral("A data de débito tem de ser superior a ") + day(lowDestination) + kLimitDestination,
                       QStringLiteral("FXData_Debito_Destino"));
    return TransferCheck();
}

// A trfId of 0 inserts a new transfer, another value updates that one. Everything runs in one
// transaction, and an exit before commit leaves it uncommitted.
TransferWrite SaveTransfer(qv::db::Connection& c, qint64 trfId, const TransferInput& in, const Currency& amount)
{
    TransferWrite w;
    w.id = trfId;
    const QVariant obs = in.obs.isEmpty() ? qv::Null() : QVariant(in.obs);
    // Puts the id back to the one passed in, so the id of an insert that was not committed does
    // not reach the caller. The error text is fetched while the transaction object still exists,
    // before its clean-up can touch the connection.
    auto failed = [&]() {
        w.kind = qv::Outcome::Kind::Failed;
        w.id = trfId;
        w.message = QStringLiteral("Erro no registo da transferência. Contacto o administrador.");
        if (w.error.isEmpty())
            w.error = c.LastErrorText();
        return w;
    };
    qv::db::Transaction tr(c);
    qint64 id = trfId;
    if (id != 0) {
        // the locks the editor showed may be stale: judge them again on what is stored now
        bool ok = false;
        const TransferLocks now = LockedNow(c, id, &ok);
        if (!ok)
            return failed();
        // A side counts as open when both of its date fields are enabled. Only a side the editor
        // showed as open can cause the refusal; one already shown as locked is not written below,
        // so its lock does no harm.
        const bool originShownOpen = in.dataEnabled && in.dataDebitoEnabled;
        const bool destinationShownOpen = in.dataDestinoEnabled && in.dataDebitoDestinoEnabled;
        if ((originShownOpen && now.origin) || (destinationShownOpen && now.destination)) {
            // When both sides have closed in the meantime, the message names the origin and its
            // date.
            const bool origin = originShownOpen && now.origin;
            w.message = QStringLiteral("Não pode gravar esta transferência porque a conta de %1 está fechada até %2.")
                            .arg(origin ? QStringLiteral("origem") : QStringLiteral("destino"),
                                 day(origin ? now.originClosed : now.destinationClosed));
            w.kind = qv::Outcome::Kind::Refused;
            return w;
        }
    }
    if (id == 0) {
        if (c.Execute(QStringLiteral("INSERT INTO tbContas_Bancarias_Transferencias (data, data_debito, data_destino, "
                                     "data_debito_destino, origem_id, destino_id, valor, obs) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {dateParam(in.data), dateParam(in.dataDebito), dateParam(in.dataDestino),
                       dateParam(in.dataDebitoDestino), idParam(in.origemId), idParam(in.destinoId),
                       QVariant::fromValue(amount), obs})
            < 0)
            return failed();
        // The id must be fetched directly after the insert, before another statement runs on this
        // connection.
        bool ok = false;
        const QVariant last = c.LastIdentity(&ok);
        if (!ok || qv::IsEmptyOrNull(last))
            return failed();
        // The new row now passes through the updates below as well, which write the same values
        // again.
        id = last.toLongLong();
    }
    const bool originOpen = in.dataEnabled && in.dataDebitoEnabled;
    const bool destinationOpen = in.dataDestinoEnabled && in.dataDebitoDestinoEnabled;
    // A closed side is skipped, so its stored dates and account stay as they are even if the input
    // holds others.
    if (originOpen
        && c.Execute(QStringLiteral("UPDATE tbContas_Bancarias_Transferencias SET data = ?, data_debito = ?, origem_id = ? "
                                    "WHERE trf_id = ?"),
                     {dateParam(in.data), dateParam(in.dataDebito), idParam(in.origemId), id})
               < 0)
        return failed();
    if (destinationOpen
        && c.Execute(QStringLiteral("UPDATE tbContas_Bancarias_Transferencias SET data_destino = ?, data_debito_destino = ?, "
                                    "destino_id = ? WHERE trf_id = ?"),
                     {dateParam(in.dataDestino), dateParam(in.dataDebitoDestino), idParam(in.destinoId), id})
               < 0)
        return failed();
    // The amount affects both accounts, so it changes only when both sides are open. With the
    // origin closed and the destination open, the destination's dates and account are saved and
    // valor keeps its old value.
    if (originOpen && destinationOpen
        && c.Execute(QStringLiteral("UPDATE tbContas_Bancarias_Transferencias SET valor = ? WHERE trf_id = ?"),
                     {QVariant::fromValue(amount), id})
               < 0)
        return failed();
    // The remark moves no money and is written even when both sides are closed.
    if (c.Execute(QStringLiteral("UPDATE tbContas_Bancarias_Transferencias SET obs = ? WHERE trf_id = ?"), {obs, id}) < 0)
        return failed();
    if (!tr.commit())
        return failed();
    // The new id is handed out only once the commit has succeeded.
    w.id = id;
    return w;
}

// One closed side is enough to refuse, and the message gives the origin's closing date when both
// are closed. The refusal comes before a transaction is opened.
TransferWrite DeleteTransfer(qv::db::Connection& c, qint64 trfId, const TransferLocks& locks)
{
    TransferWrite w;
    w.id = trfId;
    if (locks.origin || locks.destination) {
        const QDateTime closed = locks.origin ? locks.originClosed : locks.destinationClosed;
        w.message = QStringLiteral("Não pode apagar esta transferência porque a conta está fechada até ") + day(closed)
            + QStringLiteral(".");
        w.kind = qv::Outcome::Kind::Refused;
        return w;
    }
    qv::db::Transaction tr(c);
    // The commit is tried only if the delete did not fail. Only a negative result counts as
    // failure.
    if (c.Execute(QStringLiteral("DELETE FROM tbContas_Bancarias_Transferencias WHERE trf_id = ?"), {trfId}) < 0
        || !tr.commit()) {
        w.kind = qv::Outcome::Kind::Failed;
        w.error = c.LastErrorText();
        w.message = QStringLiteral("Não foi possível apagar a transferência.");
        return w;
    }
    return w;
}

} // namespace qv::ledger
