// Connection::InsertRows: many rows into one table in few round trips. Each value is stored or refused as
// the driver's road stores or refuses it: on PostgreSQL the rows go in groups of one INSERT whose values are
// the driver's own literals, converted by the server to each column's type as the driver's EXECUTE is; on
// SQLite one kept statement of sqlite3's, bound as the driver binds.
#include "connection.h"
#include "connectionprivate.h"
#include "internal.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <libpq-fe.h>

namespace qv::db {

namespace {

bool PlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

/** "INSERT INTO t (a, b) VALUES (?, ?)". */
QString OneRowInsert(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype c = 0; c < columns.size(); ++c)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

qint64 Connection::InsertRows(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows)
{
    const bool named = PlainIdentifier(table) && !columns.isEmpty()
        && std::all_of(columns.cbegin(), columns.cend(), PlainIdentifier);
    if (!named) {
        addError(ErrCommand, QStringLiteral("Nome de tabela ou de coluna inválido."), QStringLiteral("InsertRows"));
        return -1;
    }
    const int n = int(columns.size());
    for (const QVariantList& row : rows)
        if (row.size() != n) {
            addError(ErrCommand, QStringLiteral("Uma linha não tem um valor por coluna."), QStringLiteral("InsertRows"));
            return -1;
        }
    if (rows.isEmpty())
        return 0;
    Transaction t(*this); // all rows or none, unless the caller's transaction decides
    // Inside the caller's transaction a failed call undoes only itself, as any command does.
    QSqlQuery mark(database());
    if (!mark.exec(QStringLiteral("SAVEPOINT qv_insert_rows"))) {
        commandFailed(mark.lastError(), QStringLiteral("InsertRows"));
        return -1;
    }
    bool ok = true;
    if (backend() == Backend::PostgreSQL) {
        ok = insertLiterals(table, columns, rows);
    } else {
        // SQLite writes in process: one kept statement run for every row.
        runHook();
        const auto done = qScopeGuard([this] { afterCommand(); });
        const QString insert = OneRowInsert(table, columns);
        if (!State()) {
            closedError(QStringLiteral("InsertRows"));
            ok = false;
        }
        for (qsizetype i = 0; ok && i < rows.size(); ++i) {
            const std::optional<qint64> one = ConnectionInternals::SqliteRun(*this, insert, rows.at(i), nullptr, {}, QStringLiteral("InsertRows"));
            ok = one && *one >= 0;
        }
    }
    if (!ok) {
        QSqlQuery undo(database());
        if (undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_insert_rows")))
            undo.exec(QStringLiteral("RELEASE SAVEPOINT qv_insert_rows"));
        return -1;
    }
    mark.exec(QStringLiteral("RELEASE SAVEPOINT qv_insert_rows"));
    if (backend() == Backend::PostgreSQL) {
        d->pgWritten += quint64(rows.size());
        d->wroteTo({table.toLower()});
    }
    if (!t.commit())
        return -1;
    return rows.size();
}

bool Connection::insertLiterals(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows)
{
    runHook();
    const auto done = qScopeGuard([this] { afterCommand(); });
    if (!State()) {
        closedError(QStringLiteral("InsertRows"));
        return false;
    }
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")));
    const QSqlDriver* driver = database().driver();
    QSqlField field;
    const bool plainStrings = detail::PlainStringLiterals(driver);
    QString sql;
    constexpr qsizetype GroupText = 1 << 20; // one statement of about a megabyte at most
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (sql.isEmpty())
            sql = head;
        else
            sql += QStringLiteral(", ");
        sql += u'(';
        const QVariantList& row = rows.at(i);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c)
                sql += QStringLiteral(", ");
            detail::AppendLiteral(sql, driver, field, BindValue(row.at(c)), plainStrings);
        }
        sql += u')';
        if (sql.size() >= GroupText || i + 1 == rows.size()) {
            QSqlQuery q(database());
            if (!q.exec(sql)) {
                commandFailed(q.lastError(), QStringLiteral("InsertRows"));
                return false;
            }
            sql.clear();
        }
    }
    return true;
}

PGconn* detail::PostgresHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The driver hands its PGconn (named by its struct, pg_conn) in a QVariant.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

} // namespace qv::db
