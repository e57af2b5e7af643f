#pragma once
/** @file The connection's state, shared by the data layer's own files (not installed for other libraries). */
#include "connection.h"
#include "nullorder.h"
#include "statementcache.h"
#include <QByteArray>
#include <QHash>
#include <QElapsedTimer>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <optional>
#include <unordered_map>

namespace qv::db {

namespace detail {

// The command time-out. SQLite has no statement time-out: its progress handler cancels a command
// that runs too long.
struct CommandClock {
    int timeout = 0; // seconds, 0: none
    QElapsedTimer started;
    bool timedOut = false;
};

/** The tables a statement text writes: the targets of its INSERT INTO, UPDATE, DELETE FROM and MERGE INTO,
 *  as written (schema-qualified or not), unquoted parts in lower case ("Public.Tb" -> "public.tb"). */
QStringList WrittenTables(const QString& sql);

/** Statements prepared through libpq itself, by their text: the name on the server. */
struct PgStatement {
    QByteArray name;
    QStringList writes; // WrittenTables of its text
    Replanning replanning;
    quint64 schema = 0;
    quint64 used = 0;
};

/** How a column takes COPY's fields as the driver's INSERT stores them. A Null and a literal between quotes
 *  reach the column type's input either way; a bare number is a constant of the server's own type (integer,
 *  bigint or numeric), cast to the column's type, which COPY matches only for these columns. */
struct ColumnTaking {
    bool wholes = false;   // bare whole numbers
    bool decimals = false; // bare numbers with a fraction or an exponent
    bool text = false;     // a text column, which stores the constant's own text ("-0" as "0")
};

} // namespace detail

struct Connection::Private {
    QString name;
    QSqlDatabase db;
    ConnectionValues values;
    QString connectionString;
    Backend backend = Backend::SQLite;
    Dialect dialect{Backend::SQLite};
    bool open = false;
    int depth = 0;
    QList<Error> errors;
    std::function<void(Connection&)> hook, after;
    bool inHook = false, inAfter = false;
    bool freshOp = true; // the next error replaces the list
    detail::CommandClock clock;
    bool transactionLost = false; // the link died inside a transaction the writer has not ended yet
    TransactionMode mode = TransactionMode::StatementUndo;
    detail::StatementCache kept{KeptStatementLimit};
    quint64 schema = 0; // raised by a schema change: kept statements prepare again
    std::shared_ptr<const RecordsetColumns>* columns = nullptr; // of the kept statement the last command ran
    std::unordered_map<QString, detail::PgStatement> pgKept;
    quint64 pgUses = 0, pgNames = 0;
    quint64 pgWritten = 0; // rows written on PostgreSQL in the open transaction (kept statements prepare again as it grows)
    quint64 transactions = 0; // raised when a transaction begins (or the session ends)
    /** PostgreSQL: where the open transaction left each counter's row it raised (its ctid), by name. */
    std::unordered_map<QString, std::pair<quint64, QString>> counterPlaces;
    quint64 statisticsAt = 0; // pgWritten when the tables' numbers were last looked at inside a run
    QSet<QString> written; // PostgreSQL: the tables the open transaction's statements wrote (WrittenTables)
    /** PostgreSQL: how the columns of an InsertRows call take COPY's fields, by table and columns, for the
     *  transaction takingsAt and schema generation takingsSchema. */
    QHash<QString, QList<detail::ColumnTaking>> takings;
    quint64 takingsAt = 0, takingsSchema = 0;
    /** PostgreSQL: what the Null rule learnt of the schema (relations by name) and the texts it rewrote, both
     *  for schema generation nullOrderAt. */
    QHash<QString, detail::RelationShape> shapes;
    QHash<QString, QString> nullOrdered;
    quint64 nullOrderAt = 0;
    /** Notes tables a statement of the open transaction wrote (nothing outside a transaction). */
    void wroteTo(const QStringList& tables)
    {
        if (depth > 0)
            for (const QString& t : tables)
                written.insert(t);
    }
};

/** What the data layer's files do with a connection's state. */
struct ConnectionInternals {
    /** Appends an error to the connection's errors, as its own commands do. */
    static void AddError(Connection& c, int number, const QString& description, const QString& source)
    {
        c.addError(number, description, source);
    }
    /** Execute of a statement with parameters on PostgreSQL inside a transaction where a failed statement
     *  undoes only itself: the savepoint, the statement and the savepoint's release go in one round trip
     *  (libpq's pipeline). nullopt when it cannot run that way (the caller runs it as usual); else the rows
     *  changed, or -1 with the connection's error. */
    static std::optional<qint64> PipelinedExecute(Connection& c, const QString& sql, const QVariantList& params);
    /** A statement on SQLite, through the statement of sqlite3's own the connection keeps for its text: the rows
     *  changed (rows null) or its rows read into *rows; -1 with the connection's error. nullopt, only without
     *  rows, for a text of several statements (SqliteBatch runs it). */
    static std::optional<qint64> SqliteRun(Connection& c, const QString& sql, const QVariantList& params, RecordsetPtr* rows,
                                           const Recordset::RowsRead& rowsRead, const QString& source);
    /** Several statements on SQLite, one by one, the parameters taken in order: the rows changed, or -1. */
    static std::optional<qint64> SqliteBatch(Connection& c, const QString& sql, const QVariantList& params);
    /** Where this connection's open transaction last left a counter's row ("" when it has not raised it). */
    static QString CounterPlace(const Connection& c, const QString& name);
    static void SetCounterPlace(Connection& c, const QString& name, const QString& place);
    /** PostgreSQL, before a kept statement is prepared again inside a transaction: once the connection has
     *  written at least as many rows again as at the last look (a thousand at least), the tables the
     *  transaction wrote that have outgrown their planner numbers are analysed first, so the new plan sees
     *  what they hold now. It never waits for a lock: what it cannot take at once, and anything that fails,
     *  is undone and passed over. */
    static void FreshenBeforeReplan(Connection& c);
    /** The text PostgreSQL runs for sql: Nulls sorted below every value (detail::NullsLow), the relations'
     *  shapes read from the server once per schema generation. sql itself on SQLite, which sorts so already. */
    static QString ServerText(Connection& c, const QString& sql);
};

} // namespace qv::db
