#pragma once
/** @file The connection wrapper in place of an ADO Connection, over Qt SQL, for both backends.
 *
 *  Connection strings keep the ADO text the system builds:
 *    "Provider=SQLOLEDB.1;Password=...;Persist Security Info=True;User ID=sa;Initial Catalog=QVDEMO;
 *     Data Source=SERVER;Connect Timeout=15"
 *  They are parsed into values (quoted values allowed), never spliced into a driver option string.
 *  Data Source selects the backend:
 *    "(local)", "." or "sqlite"          -> SQLite file <data root>/Zelt Software/Data/<Initial Catalog>.qvdb
 *    "sqlite:<absolute file path>"        -> SQLite file at that path (Initial Catalog is informative)
 *    anything else: "host", "host,port", "host:port" or a socket folder "/run/postgresql[:port]"
 *                                          -> PostgreSQL database <Initial Catalog> (lower-cased)
 *  An empty Data Source is the embedded default (SQLite). A host may carry a SQL Server instance name
 *  ("SERVER\\INST"), which is ignored. Keys are case-insensitive; unknown keys (Integrated Security...) are kept
 *  out. Catalog names holding a path separator or starting with "." are refused on SQLite.
 *
 *  SQLite login rule: a file whose qv_logins table has no row opens for anyone who can read it (its
 *  permissions are the boundary). Once it has logins, Open needs a User ID/Password pair that qv_logins
 *  proves, or an empty User ID from the operating-system user that owns the file (the owner's integrated
 *  login, used by the owner's own tools). CreateDatabase records the target's User ID/Password as the
 *  file's first login when a User ID is given.
 *
 *  Values read: SQLite integers come as qint64, PostgreSQL int4 as int; money columns ({{MONEY}}) come as
 *  double already rounded to 4 decimals on both backends (take them with qv::Currency::fromVariant);
 *  {{DATETIME}} columns come as QDateTime on both (local time). Parameters: qv::Currency, QDate, QDateTime
 *  and bool are converted for the backend (bool -> 0/1, dates -> 'yyyy-mm-dd hh:mm:ss'); an Empty
 *  QVariant binds Null. PostgreSQL sessions run in the client's local time zone.
 *
 *  Errors: every failure appends an Error (number, Portuguese description told by the failure's kind, the
 *  server's or driver's words as its detail, kept for the log) to Errors();
 *  3709 means the connection is closed. No password or connection string ever enters an error text. */
#include "dialect.h"
#include "preparedstatement.h"
#include "recordset.h"
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace qv::db {

struct ConnectionValues {
    QString provider = QStringLiteral("SQLOLEDB.1");
    QString dataSource;     ///< dtDataSource
    QString initialCatalog; ///< dtInitialCatalog
    QString user;           ///< dtUser
    QString password;       ///< dtPassword (plain, in memory only)
    QString securityInfo;   ///< dtSecurityInfo ("True"/"False")
    int connectTimeout = 15;
    bool readOnly = false;  ///< SQLite: the file is opened read-only

    Backend backend() const;
    /** For SQLite: the database file path; "" for PostgreSQL. */
    QString sqliteFile() const;
};

/** Parses an ADO connection string; nullopt with *error for malformed text (no "=", unbalanced quotes). */
std::optional<ConnectionValues> ParseConnectionString(const QString& text, QString* error = nullptr);
/** Builds the SQLOLEDB text: "Provider=SQLOLEDB.1;Password=<p>;Persist Security Info=<s>;User ID=<u>;
 *  Initial Catalog=<c>;Data Source=<d>;Connect Timeout=15" (values with ";" or quotes are quoted). */
QString BuildConnectionString(const ConnectionValues& v);

/** Error numbers (ADO's, so the error convention and callers keep their tests). */
enum ErrorNumber : int {
    ErrClosed = 3709,                 ///< the connection is closed
    ErrNoTransaction = 3001,          ///< commit/rollback without a transaction, bad argument
    ErrBadConnectionString = -2147217805, ///< malformed connection text
    ErrLoginFailed = -2147217843,     ///< user or password refused
    ErrCannotConnect = -2147467259,   ///< server unreachable, database missing, link lost
    ErrCommand = -2147217900,         ///< the statement failed on the server
    ErrNoProcedure = -2147217865,     ///< unknown stored procedure / object
    ErrTimeout = -2147217871          ///< the command ran longer than the command time-out
};

/** How a transaction treats a statement that fails inside it. */
enum class TransactionMode {
    /** A failed statement undoes only itself and the transaction goes on (PostgreSQL: each command runs
     *  under a savepoint of its own, two more round trips). */
    StatementUndo,
    /** The writer ends the whole transaction on any failure: statements run without the per-command
     *  savepoint, one round trip each. On PostgreSQL a failed statement leaves the transaction refusing
     *  every command until it is rolled back. */
    AllOrNothing
};

struct Error {
    int number = 0;
    QString description; ///< Portuguese, never the server's words
    QString source;
    QString detail;      ///< the server's or driver's own words and code, for the log (qv::KeepFailureDetail)
    QString state = QString(); ///< the server's SQLSTATE (PostgreSQL) or SQLite's result code of a failed statement, else ""
};

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    /** Opens from an ADO connection string. False (and an Error) when it cannot. */
    bool Open(const QString& connectionString);
    bool Open(const ConnectionValues& values);
    void Close();
    /** 0 closed, 1 open. */
    int State() const;
    /** The connection string last given to Open (held in memory; never logged). */
    QString ConnectionString() const;
    ConnectionValues Values() const;
    Backend backend() const;
    const Dialect& dialect() const;

    /** Runs a statement with positional parameters ("?"); returns affected rows, -1 on failure.
     *  The whole-statement T-SQL idioms "SELECT @@Identity [AS x]" and "SELECT @@TRANCOUNT [AS x]" are
     *  answered on both backends (last identity of the session; the tracked depth). Several
     *  statements separated by ";" run as one batch (with parameters on SQLite only). */
    qint64 Execute(const QString& sql, const QVariantList& params = {});
    /** Runs a query and reads it into a record set; nullptr on failure (also when the server fails while
     *  the rows are read). rowsRead is told as the rows arrive (a long list shows its first rows while the
     *  rest is read); the server sends them as it goes (PostgreSQL single-row mode). */
    RecordsetPtr OpenRecordset(const QString& sql, const QVariantList& params = {},
                               const Recordset::RowsRead& rowsRead = {});
    /** First column of the first row, Empty when no row, and *ok=false on failure. */
    QVariant Scalar(const QString& sql, const QVariantList& params = {}, bool* ok = nullptr);
    /** The key the identity column of the row this session inserted last was given: the one call for a new
     *  row's key ("SELECT @@Identity as last"; SQLite last_insert_rowid(), PostgreSQL lastval()). *ok=false
     *  on failure (on PostgreSQL also before the session's first identity). */
    QVariant LastIdentity(bool* ok = nullptr);
    /** Inserts rows (one value per column, converted as parameters) into table in few round trips, each
     *  value stored or refused as Execute stores or refuses it. Names must be plain
     *  identifiers. One transaction (the caller's when one is open). Rows inserted, -1 on failure (then
     *  nothing of a transaction it began stays). */
    qint64 InsertRows(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows);
    /** A statement prepared on this connection for bulk work, run again and again with other values
     *  (preparedstatement.h); runs the before-command hook. nullopt with an Error when it cannot be prepared. */
    std::optional<PreparedStatement> Prepare(const QString& sql);

    /** PostgreSQL: analyses every table of the schema the planner holds no numbers for or that has more than
     *  doubled since it was last analysed (past 8 pages), as autovacuum would in time, so a long run that
     *  begins now plans on the tables' real sizes and spread (a key list searched set-wise on a table with
     *  no statistics is read whole). A table another session is analysing is passed over. Outside a
     *  transaction; nothing on SQLite. False on failure. */
    bool FreshenStatistics();

    /** Begins a transaction; nested calls only raise the depth (no savepoints) and keep the mode the
     *  outermost call chose. SQLite begins IMMEDIATE (the writer takes the write lock at once). With
     *  StatementUndo a failed statement inside the transaction undoes only itself and the transaction goes
     *  on, on both backends (PostgreSQL: each command runs under a savepoint while the transaction is
     *  open); a run that rolls back whole on any failure says AllOrNothing once, here. */
    bool BeginTrans(TransactionMode mode = TransactionMode::StatementUndo);
    /** Commits when the depth returns to 0. */
    bool CommitTrans();
    /** Rolls back the whole transaction and resets the depth to 0. A link lost inside a transaction (the
     *  server rolled it back) keeps the depth: every command then fails, CommitTrans fails, and
     *  RollbackTrans ends it; the connection stays closed until it is opened again. */
    bool RollbackTrans();
    /** Current depth (what "SELECT @@TRANCOUNT" gave). */
    int TransactionDepth() const;
    bool InTransaction() const { return TransactionDepth() > 0; }
    /** The mode of the open transaction (StatementUndo when none is open). */
    TransactionMode Mode() const;
    /** Tells the open outermost transaction from every other one of this connection (0 when none is open):
     *  what a writer read once for a transaction stays good while this stays the same. */
    quint64 TransactionSerial() const;

    /** Statements with parameters (on SQLite every statement) are prepared once per connection and kept by
     *  their text, up to KeptStatementLimit, the least recently used going first. Close drops them; a schema
     *  change through Execute makes them prepare again on their next use. */
    static constexpr int KeptStatementLimit = 256;
    /** Statements kept now (tests). */
    int KeptStatements() const;

    /** Calls a stored procedure registered in Procedures, inside the current transaction. */
    RecordsetPtr CallProcedure(const QString& name, const QVariantList& args, bool* ok = nullptr);

    /** The errors of the last operation that failed (a new failing operation replaces them, as ADO does). */
    QList<Error> Errors() const;
    void ClearErrors();
    /** The last error's description, "" when none. */
    QString LastErrorText() const;

    /** Runs before every command (Execute, OpenRecordset, Scalar, Prepare, CallProcedure); the libraries'
     *  reconnect guards hang here. The hook may Close/Open this connection. Re-entry is prevented. */
    void SetBeforeCommand(std::function<void(Connection&)> hook);
    /** Runs after every command completes, failed or not (ExecuteComplete: the guards let window messages
     *  run there). Not re-entered. */
    void SetAfterCommand(std::function<void(Connection&)> hook);
    /** The longest a command may run, in seconds (0: no limit); kept across Open and Close. A command that
     *  runs longer is cancelled and fails with ErrTimeout. */
    void SetCommandTimeout(int seconds);
    int CommandTimeout() const;
    /** A cheap probe: true when the server answers "SELECT 1". Runs no hook. */
    bool Probe();

    /** The underlying Qt connection (valid while open). */
    QSqlDatabase database() const;
    /** Converts a value for binding on this backend (see the file comment). */
    QVariant BindValue(const QVariant& v) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    void runHook();
    void afterCommand();
    bool insertLiterals(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows);
    void commandFailed(const class QSqlError& err, const QString& source);
    void closedError(const QString& source);
    void noticeLostTransaction();
    void addError(int number, const QString& description, const QString& source = QString(), const QString& detail = QString());
    /** PostgreSQL: the server's lock time-out as it shows it, when it can still be asked ("" otherwise). */
    QString lockTimeoutShown();
    RecordsetPtr read(const QString& sql, const QVariantList& params, const Recordset::RowsRead& rowsRead, const QString& source);
    QSqlQuery* run(const QString& sql, const QVariantList& params, std::optional<QSqlQuery>& plain, QSqlError* err,
                   const std::function<bool()>& again);
    bool statementUndo() const;
    friend class Procedures;
    friend class Logins;
    friend class Counters;
    friend struct ConnectionInternals;
    friend class StatementUndoScope;
    friend class ParentLocks;
    friend class PreparedStatement;
    friend class RowStream;
};

/** Inside an all-or-nothing transaction, a stretch where a failed statement undoes only itself again, for
 *  a step the run lets fail and goes on past; the transaction's mode comes back at its end. Nothing
 *  changes outside such a transaction. */
class StatementUndoScope {
public:
    explicit StatementUndoScope(Connection& c);
    ~StatementUndoScope();
    StatementUndoScope(const StatementUndoScope&) = delete;
    StatementUndoScope& operator=(const StatementUndoScope&) = delete;

private:
    Connection& m_c;
    bool m_switched = false;
};

/** Tells Transaction to begin at its first Begin() instead of at once. */
struct BeginLater {};

/** A scoped transaction guard, and the one way a writer or a run begins: it begins only when the connection
 *  is not yet in a transaction (in the mode given; an all-or-nothing run says AllOrNothing here); commit()
 *  commits only what it began; the destructor rolls back what it began and did not commit. A run whose
 *  first lines change nothing constructs it with BeginLater and calls Begin() before its first change. */
class Transaction {
public:
    explicit Transaction(Connection& c, TransactionMode mode = TransactionMode::StatementUndo);
    Transaction(Connection& c, TransactionMode mode, BeginLater);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /** Begins now when it has not begun (or ended) and no transaction is open. True when a transaction is
     *  open, its own or the caller's; false with the connection's error when it could not begin. */
    bool Begin();
    bool began() const { return m_began; }
    bool commit();
    void rollback();

private:
    Connection& m_c;
    TransactionMode m_mode;
    bool m_began = false;
    bool m_done = false;
};

} // namespace qv::db
