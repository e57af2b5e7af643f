/*
 * Writes one catalogue row and builds the queries that read rows back. SaveRow opens the
 * transaction, lets WriteRow do the work and commits only when that is done; a caller with more to
 * write opens its own transaction and calls WriteRow directly. Values are bound as parameters,
 * while table and column names become part of the SQL text.
 */
#include "tablerows.h"
#include "qvvariant.h"
#include "tablekeys.h"
#include "tabledef.h"

namespace qv::catalogs {

QVariant TrimmedOrNull(const QString& typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

Outcome SaveRow(qv::db::Connection& c, qint32 id, const QString& table, const QString& key, const QStringList& columns,
                const QVariantList& values, NewKey how, const std::function<Outcome()>& beforeUpdate)
{
    qv::db::Transaction t(c);
    const Outcome o = WriteRow(c, id, table, key, columns, values, how, beforeUpdate);
    if (!o.done())
        return o;
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return o;
}

Outcome WriteRow(qv::db::Connection& c, qint32 id, const QString& table, const QString& key, const QStringList& columns,
                 const QVariantList& values, NewKey how, const std::function<Outcome()>& beforeUpdate)
{
    qint64 saved = id;
    if (id != 0) {
        // The check runs for updates only, so a rule that must also hold for new rows has to be
        // applied elsewhere.
        if (beforeUpdate) {
            const Outcome o = beforeUpdate();
            if (!o.done())
                return o;
        }
        // Columns descrit and code give "SET descrit = ?, code = ? WHERE key = ?", with key
        // standing for the key column. The id is therefore appended after the values, to match the
        // last placeholder.
        const qint64 rows = c.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, columns.join(QStringLiteral(" = ?, ")), key),
                                      values + QVariantList{id});
        if (rows < 0)
            return Outcome::Fail(c.LastErrorText());
        if (rows == 0)
            return Outcome::Refuse(RemovedMeanwhile());
    } else if (how == NewKey::MaxPlusOne) {
        // NextKey refuses to work outside a transaction, so a direct caller of WriteRow must
        // already have one open.
        QString error;
        const std::optional<qint64> next = NextKey(c, table, key, &error);
        if (!next)
            return Outcome::Fail(error.isEmpty() ? c.LastErrorText() : error);
        saved = *next;
        // The key comes first in both the column list and the values; two columns give "VALUES (?,
        // ?, ?)".
        if (c.Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?%4)")
                          .arg(table, key, columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(columns.size())),
                      QVariantList{saved} + values)
            < 0)
            return Outcome::Fail(c.LastErrorText());
    } else if (how == NewKey::Returning) {
        // The first placeholder is written out and the rest repeated, so columns must hold at
        // least one name.
        bool ok = false;
        const QVariant k = c.Scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3) RETURNING %4")
                                        .arg(table, columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(columns.size() - 1), key),
                                    values, &ok);
        if (!ok || qv::IsEmptyOrNull(k))
            return Outcome::Fail(c.LastErrorText());
        saved = k.toLongLong();
    } else {
        if (c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                          .arg(table, columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(columns.size() - 1)),
                      values)
            < 0)
            return Outcome::Fail(c.LastErrorText());
        bool ok = false;
        const QVariant last = c.LastIdentity(&ok);
        // The row is already written here, so an unreadable identity yields key 0 instead of a
        // failure.
        saved = ok && !qv::IsEmptyOrNull(last) ? last.toLongLong() : 0;
    }
    return Outcome::Done(saved);
}

qv::db::RecordsetPtr ReadRow(qv::db::Connection& c, const QString& table, const QString& key, const QVariant& id)
{
    if (!qv::console::IsIdentifier(table) || !qv::console::IsIdentifier(key))
        return nullptr;
    return c.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key), {id});
}

QString OrderedRowsSql(const QString& table, const QString& order)
{
    if (!qv::console::IsIdentifier(table) || !qv::console::IsIdentifier(order))
        return QString();
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order);
}

QString UsersWithContactSql(const QString& order)
{
    // An order other than the two contact columns falls back to the account's descrit, so the
    // argument never reaches the SQL unchecked. The left join keeps accounts that have no contact.
    const QString column = order == QLatin1String("chave") || order == QLatin1String("nome_union")
        ? QStringLiteral("tbContactos.") + order
        : QStringLiteral("tbUsers.descrit");
    return QStringLiteral("SELECT tbUsers.*, tbContactos.chave, tbContactos.nome_union FROM tbUsers LEFT JOIN tbContactos "
                          "ON tbUsers.contacto_id = tbContactos.contacto_id ORDER BY ") + column;
}

} // namespace qv::catalogs
