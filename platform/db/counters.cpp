/*
 * Hands out numbers by raising a stored counter and returning the value it held before, in one
 * statement. The single forms pass on to their block forms with n = 1. Column names go through
 * columnCounter before they enter a statement's text, while row names are bound as parameters. On
 * PostgreSQL inside a transaction, TakeBlock also records where the raised row now lies, and its
 * next call for that name starts from there. TakeIdentities works apart from tbContadores: it
 * draws from a sequence or computes keys from the greatest one used.
 */
#include "counters.h"
#include "connectionprivate.h"
#include <QStringList>
#include "dialect.h"
#include <algorithm>

namespace qv::db {

namespace {
/** The column counters; the name enters the statement only from this list. */
QString columnCounter(const QString& column)
{
    // A column name cannot be bound as a parameter, so the spelling from this list is returned and
    // never the caller's: " Contacto_ID " gives "contacto_id".
    static const QStringList known{QStringLiteral("contacto_id"), QStringLiteral("mailling_no")};
    for (const QString& k : known)
        if (column.trimmed().compare(k, Qt::CaseInsensitive) == 0)
            return k;
    // Empty means an unknown column; the callers test for it before they build any SQL.
    return QString();
}
} // namespace

std::optional<qint64> Counters::Take(Connection& c, const QString& name) { return TakeBlock(c, name, 1); }

std::optional<qint64> Counters::TakeBlock(Connection& c, const QString& name, qint64 n)
{
    if (n < 1)
        return std::nullopt;
    if (c.backend() == Backend::PostgreSQL && c.InTransaction()) {
        // Raised again in the same transaction: its row is found where the last raise left it. Every raise
        // leaves a version of the row that PostgreSQL keeps to the transaction's end, and finding the row by
        // its name walks them all.
        const QString place = ConnectionInternals::CounterPlace(c, name);
        // The test on nome guards the remembered place: if the row is no longer there, nothing is
        // raised and the search by name below takes over.
        if (!place.isEmpty()) {
            RecordsetPtr rs = c.OpenRecordset(QStringLiteral("UPDATE tbContadores SET contador = contador + ? WHERE ctid = CAST(? AS tid) "
                                                             "AND nome = ? RETURNING contador - ?, ctid"),
                                              {n, place, name, n});
            // No second try by name here: after a failed statement PostgreSQL refuses further ones
            // in the same transaction.
            if (!rs)
                return std::nullopt;
            if (!rs->EOF_() && !rs->Value(0).isNull()) {
                // An UPDATE writes a new version of the row with a new ctid, and RETURNING gives
                // that one, so the place must be replaced after every raise.
                ConnectionInternals::SetCounterPlace(c, name, rs->Value(1).toString());
                return rs->Value(0).toLongLong();
            }
        }
        RecordsetPtr rs = c.OpenRecordset(QStringLiteral("UPDATE tbContadores SET contador = contador + ? WHERE nome = ? "
                                                         "RETURNING contador - ?, ctid"),
                                          {n, name, n});
        if (!rs || rs->EOF_() || rs->Value(0).isNull())
            return std::nullopt;
        ConnectionInternals::SetCounterPlace(c, name, rs->Value(1).toString());
        return rs->Value(0).toLongLong();
    }
    bool ok = false;
    // RETURNING sees the raised value, so n is taken off again. With contador at 41 and n = 3 the
    // row becomes 44 and 41 is returned; the caller owns 41, 42 and 43.
    const QVariant v = c.Scalar(QStringLiteral("UPDATE tbContadores SET contador = contador + ? WHERE nome = ? "
                                               "RETURNING contador - ?"),
                                {n, name, n}, &ok);
    // A Null contador stays Null when raised, so it ends here as no counter.
    if (!ok || !v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> Counters::Peek(Connection& c, const QString& name)
{
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?"), {name}, &ok);
    if (!ok || !v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> Counters::TakeColumn(Connection& c, const QString& column) { return TakeColumnBlock(c, column, 1); }

std::optional<qint64> Counters::TakeColumnBlock(Connection& c, const QString& column, qint64 n)
{
    const QString col = columnCounter(column);
    if (col.isEmpty() || n < 1)
        return std::nullopt;
    auto rs = c.OpenRecordset(QStringLiteral("UPDATE tbContadores SET %1 = %1 + ? WHERE %1 IS NOT NULL "
                                             "RETURNING %1 - ? AS prior").arg(col),
                              {n, n});
    if (!rs)
        return std::nullopt;
    // Every returned row was raised by the same n, so the greatest stays ahead of the others. Rows
    // holding 10 and 12 with n = 5 become 15 and 17; the result is 12 and the block is 12 to 16.
    std::optional<qint64> greatest;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const qint64 v = rs->Value(0).toLongLong();
        if (!greatest || v > *greatest)
            greatest = v;
    }
    return greatest;
}

bool Counters::GiveBackColumn(Connection& c, const QString& column, qint64 unused)
{
    const QString col = columnCounter(column);
    if (col.isEmpty())
        return false;
    // Nothing to give back counts as success, and a negative count must not reach the statement,
    // where it would raise the counter.
    if (unused <= 0)
        return true;
    // A block of 10 taken at 100 leaves 110; giving back 4 leaves 106, the next number to be
    // taken.
    return c.Execute(QStringLiteral("UPDATE tbContadores SET %1 = %1 - ? WHERE %1 IS NOT NULL").arg(col), {unused}) >= 0;
}

std::optional<qint64> Counters::PeekColumn(Connection& c, const QString& column)
{
    const QString col = columnCounter(column);
    if (col.isEmpty())
        return std::nullopt;
    bool ok = false;
    // MAX skips Nulls and is Null when no row holds a number, which becomes nullopt below.
    const QVariant v = c.Scalar(QStringLiteral("SELECT MAX(%1) FROM tbContadores").arg(col), {}, &ok);
    if (!ok || !v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<QList<qint64>> Counters::TakeIdentities(Connection& c, const QString& table, const QString& column, qint64 n)
{
    if (!IsPlainName(table) || !IsPlainName(column) || n < 1 || !c.InTransaction()) {
        c.addError(ErrCommand, QStringLiteral("Não é possível reservar as chaves de %1.%2.").arg(table, column), QStringLiteral("Counters"));
        return std::nullopt;
    }
    QList<qint64> keys;
    if (c.backend() == Backend::PostgreSQL) {
        // nextval runs once for each generated row. The column is lowered because
        // pg_get_serial_sequence takes it literally, without folding its case.
        auto rs = c.OpenRecordset(QStringLiteral("SELECT nextval(pg_get_serial_sequence(?, ?)) FROM generate_series(1, ?)"),
                                  {table.toLower(), column.toLower(), n});
        if (!rs)
            return std::nullopt;
        for (; !rs->EOF_(); rs->MoveNext())
            keys << rs->Value(0).toLongLong();
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    // what AUTOINCREMENT gives next: after the greatest key the table ever held
    bool ok = false;
    // MAX with two arguments is Null if either is, hence both COALESCEs: an unused table gives 0
    // and its keys start at 1. With seq at 7 and 5 as the greatest stored key, n = 3 gives 8, 9
    // and 10.
    const QVariant last = c.Scalar(QStringLiteral("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE), 0), "
                                                  "COALESCE((SELECT MAX(%1) FROM %2), 0))").arg(column, table),
                                   {table}, &ok);
    if (!ok)
        return std::nullopt;
    // Nothing is written here: the keys count as used once the caller inserts them, and a second
    // call before that returns the same ones.
    for (qint64 i = 1; i <= n; ++i)
        keys << last.toLongLong() + i;
    return keys;
}

} // namespace qv::db
