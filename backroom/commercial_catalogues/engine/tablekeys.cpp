/*
 * Computes a table's next key from its current maximum while holding a lock on the table. The lock
 * must come before the read and last until the caller's commit, or two writers could read the same
 * maximum and insert the same key.
 */
#include "tablekeys.h"
#include "dialect.h"
#include "parentlocks.h"

namespace qv::catalogs {

bool LockTable(qv::db::Connection& c, const QString& table)
{
    if (!qv::db::IsPlainName(table) || !c.InTransaction())
        return false;
    return qv::db::LockForTransaction(c, table);
}

std::optional<qint64> NextKey(qv::db::Connection& c, const QString& table, const QString& column, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!qv::db::IsPlainName(table) || !qv::db::IsPlainName(column))
        return fail(QStringLiteral("Nome inválido: %1.%2").arg(table, column));
    if (!c.InTransaction())
        return fail(QStringLiteral("A chave de %1 só pode ser calculada dentro de uma transacção.").arg(table));
    if (!LockTable(c, table))
        return fail(c.LastErrorText());
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table), {}, &ok);
    if (!ok)
        return fail(c.LastErrorText());
    // MAX over an empty table is Null, which counts as 0 and gives 1; a maximum of 7 gives 8.
    return (v.isValid() && !v.isNull() ? v.toLongLong() : 0) + 1;
}

} // namespace qv::catalogs
