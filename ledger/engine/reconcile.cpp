/*
 * Turns a movement's origin into the table and columns that hold its bank debit date, and builds
 * from them the SQL that sets or clears that date. TickMovement and UntickMovement both start from
 * ReconcileTableOf and take their WHERE text and values from the same pair of helpers. An origin
 * without a table counts as success with nothing written. The reselect functions touch no data:
 * they map an origin to a flag, and a flag to a key prefix.
 */
#include "reconcile.h"
#include "qvvariant.h"
#include "statement.h"
#include "vbruntime.h"

namespace qv::ledger {

namespace {

// Evaluated by the server for each row: with data 05-03 and data_documento 02-03 it gives 02-03,
// and with a null data_documento it gives 05-03.
const QString kOwnOrDocument = QStringLiteral("(CASE WHEN data_documento is null THEN data ELSE data_documento END)");

QString keyCondition(const ReconcileTable& t)
{
    return t.byWarehouse ? QStringLiteral("armazem_id = ? AND ") + t.idColumn + QStringLiteral(" = ?")
                         : t.idColumn + QStringLiteral(" = ?");
}

// The values must stand in the order of the placeholders in keyCondition, warehouse first. For
// tables keyed by the id alone the warehouse is dropped.
QVariantList keyValues(const ReconcileTable& t, qint64 armazem, qint64 doc)
{
    return t.byWarehouse ? QVariantList{armazem, doc} : QVariantList{doc};
}

} // namespace

std::optional<ReconcileTable> ReconcileTableOf(int origin)
{
    switch (origin) {
    case int(StatementOrigin::ClientReceipt):
        return ReconcileTable{QStringLiteral("tbDocumentos_Recibos"), true, QStringLiteral("recibo_id"),
                              QStringLiteral("data_debito"), kOwnOrDocument, QStringLiteral("data_documento")};
    case int(StatementOrigin::SupplierReceipt):
        return ReconcileTable{QStringLiteral("tbDocumentos_Fornec_Recibos"), true, QStringLiteral("recibo_id"),
                              QStringLiteral("data_debito"), kOwnOrDocument, QStringLiteral("data_documento")};
    case int(StatementOrigin::CostReceipt):
        return ReconcileTable{QStringLiteral("tbCustos_Recibos"), false, QStringLiteral("recibo_id"),
                              QStringLiteral("data_debito"), kOwnOrDocument, QStringLiteral("data_documento")};
    case int(StatementOrigin::TransferOut):
        return ReconcileTable{QStringLiteral("tbContas_Bancarias_Transferencias"), false, QStringLiteral("trf_id"),
                              QStringLiteral("data_debito"), QStringLiteral("data"), QStringLiteral("data")};
    // Same table and id as TransferOut, but the destination columns: each side of a transfer is
    // reconciled on its own.
    case int(StatementOrigin::TransferIn):
        return ReconcileTable{QStringLiteral("tbContas_Bancarias_Transferencias"), false, QStringLiteral("trf_id"),
                              QStringLiteral("data_debito_destino"), QStringLiteral("data_destino"),
                              QStringLiteral("data_destino")};
    case int(StatementOrigin::DocumentPayment):
        return ReconcileTable{QStringLiteral("tbDocumentos_Pagamentos"), true, QStringLiteral("pag_id"),
                              QStringLiteral("data_debito"), QStringLiteral("data"), QStringLiteral("data")};
    default:
        return std::nullopt;
    }
}

QDateTime ClosingLimit(qv::db::Connection& c, const QVariant& accountId, bool* ok)
{
    if (ok)
        *ok = true;
    // No account means no closed period: the zero date lies before ordinary debit dates, so
    // UntickMovement finds nothing to preserve.
    if (qv::IsEmptyOrNull(accountId))
        return ZeroDate();
    auto rs = c.OpenRecordset(QStringLiteral("SELECT data_closed FROM tbContas_Bancarias WHERE conta_id = ?"),
                              {accountId.toLongLong()});
    if (!rs) {
        if (ok)
            *ok = false;
        return ZeroDate();
    }
    if (rs->EOF_())
        return ZeroDate();
    const QDateTime closed = storedDate(rs->Value(0));
    return closed.isValid() ? closed : ZeroDate();
}

bool TickMovement(qv::db::Connection& c, int origin, qint64 armazem, qint64 doc, bool automatic,
                  const QDate& chosenDay, QString* error)
{
    const std::optional<ReconcileTable> t = ReconcileTableOf(origin);
    if (!t)
        return true;
    qv::db::Transaction tr(c);
    QVariantList params;
    QString value;
    if (automatic) {
        value = t->automaticDate;
    } else {
        value = QStringLiteral("?");
        const bool empty = !chosenDay.isValid() || chosenDay == qv::NoDate().date();
        // This parameter goes in before the key values, as its placeholder stands in SET, ahead of
        // those in WHERE. An invalid day is written as null too.
        params.append(empty ? qv::Null() : QVariant(QDateTime(chosenDay, QTime(0, 0))));
    }
    params += keyValues(*t, armazem, doc);
    const QString sql = QStringLiteral("UPDATE ") + t->table + QStringLiteral(" SET ") + t->debitColumn
        + QStringLiteral(" = ") + value + QStringLiteral(" WHERE ") + keyCondition(*t);
    // Only a negative result is an error; an update that matches no row still commits and returns
    // true.
    if (c.Execute(sql, params) < 0 || !tr.commit()) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    return true;
}

bool UntickMovement(qv::db::Connection& c, int origin, qint64 armazem, qint64 doc, const QDateTime& limit,
                    QString* error)
{
    const std::optional<ReconcileTable> t = ReconcileTableOf(origin);
    if (!t)
        return true;
    const QVariantList key = keyValues(*t, armazem, doc);
    const QString where = QStringLiteral(" WHERE ") + keyCondition(*t);
    auto failed = [&] {
        if (error)
            *error = c.LastErrorText();
        return false;
    };
    qv::db::Transaction tr(c);
    auto rs = c.OpenRecordset(QStringLiteral("SELECT ") + t->debitColumn + QStringLiteral(" FROM ") + t->table + where, key);
    if (!rs)
        return failed();
    const QDateTime stored = rs->EOF_() ? QDateTime() : storedDate(rs->Value(0));
    // Strictly earlier: with limit 31-03, a debit date of 30-03 is kept and one of 31-03 at 00:00
    // is not. For receipts the copy goes to data_documento, which kOwnOrDocument prefers, so a
    // later automatic tick gives the same date again.
    if (stored.isValid() && stored < limit) {
        const QString keep = QStringLiteral("UPDATE ") + t->table + QStringLiteral(" SET ") + t->ownDateColumn
            + QStringLiteral(" = ") + t->debitColumn + where;
        if (c.Execute(keep, key) < 0)
            return failed();
    }
    // Has to run after the copy above, which reads the debit column on the server. Both updates
    // share one commit, so the kept date and the cleared one take effect together.
    const QString clear = QStringLiteral("UPDATE ") + t->table + QStringLiteral(" SET ") + t->debitColumn
        + QStringLiteral(" = null") + where;
    if (c.Execute(clear, key) < 0 || !tr.commit())
        return failed();
    return true;
}

QString RemoteKeyPrefix(int flag)
{
    switch (flag) {
    case 2002: return QStringLiteral("#3");
    case 2004: return QStringLiteral("#1");
    case 2006: return QStringLiteral("#2");
    case 2050: return QStringLiteral("#4");
    case 2051: return QStringLiteral("#7");
    case 2052: return QStringLiteral("#40");
    default: return QString();
    }
}

Reselect ReselectFor(int origin, qint64 armazem, qint64 doc)
{
    // The two numbers are joined without a separator: warehouse 3 and document 125 give "3125".
    // For a client receipt the flag is 2004, for which RemoteKeyPrefix gives "#1".
    const QString key = QString::number(armazem) + QString::number(doc);
    switch (origin) {
    case int(StatementOrigin::ClientReceipt): return {2004, key};
    case int(StatementOrigin::SupplierReceipt): return {2006, key};
    case int(StatementOrigin::CostReceipt): return {2002, key};
    case int(StatementOrigin::TransferOut): return {2050, key};
    case int(StatementOrigin::TransferIn): return {2052, key};
    case int(StatementOrigin::DocumentPayment): return {2051, key};
    default: return {0, key};
    }
}

} // namespace qv::ledger
