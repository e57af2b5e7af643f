#pragma once
/** @file Helpers shared inside the data layer only (not installed for other libraries). */
#include "dialect.h"
#include "recordset.h"
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

class QSqlDriver;
class QSqlField;
struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace qv::db::detail {

/** The SQLite handle of an open QSQLITE connection, nullptr otherwise. */
sqlite3* SqliteHandle(const QSqlDatabase& db);
/** The statement handle of an active QSQLITE query, nullptr otherwise. */
sqlite3_stmt* SqliteStatement(const QVariant& handle);
/** Reads the rows of an SQLite statement whose first step answered *rc, each value as the Qt driver reads it;
 *  the columns are read again after each step (a statement sqlite3 prepared again after another program
 *  changed a table). *rc ends SQLITE_DONE, or the code of the step that failed (the rows are then partial).
 *  *columns keeps what the columns give between runs of a kept statement. */
RecordsetPtr ReadSqliteRows(sqlite3_stmt* st, int* rc, const Recordset::RowsRead& rowsRead,
                            std::shared_ptr<const RecordsetColumns>* columns);
/** A value the Qt drivers bind as Null: none, a null text or bytes, an invalid date or time. */
bool DriverNull(const QVariant& v);
/** Appends v (converted with Connection::BindValue) as the PostgreSQL driver writes a bound value into the
 *  EXECUTE of a prepared statement (field is scratch space, reused between values). */
void AppendLiteral(QString& out, const QSqlDriver* driver, QSqlField& field, const QVariant& v, bool plainStrings = false);
/** Whether the PostgreSQL driver writes a text as the text between quotes with its quotes doubled (the server
 *  keeps backslashes as they are), so AppendLiteral may write texts itself. */
bool PlainStringLiterals(const QSqlDriver* driver);
/** The libpq handle of an open QPSQL connection, nullptr otherwise. */
pg_conn* PostgresHandle(const QSqlDatabase& db);
/** The error of a libpq result (or of the link when there is none), worded as the driver words it. */
QSqlError PgError(pg_conn* pg, const pg_result* r);
/** sql of the same length with each quoted part and comment filled with u'\x01' (a line comment keeps its
 *  line break), read as PostgreSQL reads quotes (sqltokens.h's MaskedSql); false when one is left open. */
bool MaskedCode(const QString& sql, QString* out);
/** Registers the Portuguese case-insensitive collation QV_PT and the like/upper/lower functions. */
bool RegisterSqliteFunctions(sqlite3* h);
/** Name of the registered collation. */
inline const char* SqliteCollation() { return "QV_PT"; }

/** A Data Source that names the embedded SQLite default: "", "(local)", "." or "sqlite". */
bool IsLocalSource(const QString& ds);
/** "name" with inner quotes doubled; empty when the name cannot be an identifier (blank, NUL, too long). */
QString QuoteIdentifier(const QString& name);
/** Unique Qt connection name. */
QString NewConnectionName(const char* prefix);

/** PBKDF2-HMAC-SHA256 of the password; salt random when empty. */
QByteArray HashPassword(const QString& password, const QByteArray& salt, int iterations);
QByteArray RandomBytes(int n);
/** Constant-time comparison. */
bool SameBytes(const QByteArray& a, const QByteArray& b);
/** The SCRAM-SHA-256 verifier PostgreSQL stores for a password, so the clear text never reaches the server. */
QString ScramVerifier(const QString& password);

/** Proves name/password against qv_logins of an open SQLite database. 1 proved, 0 refused, -1 no logins,
 *  -2 unreadable (not a database, damaged), -3 held by another program's lock for the whole busy time. */
int SqliteCheckLogin(QSqlDatabase& db, const QString& name, const QString& password);
/** The kinds of failure a statement is told by (failuretexts.cpp: one table for both backends). */
enum class FailureKind {
    ReadOnly, SeveralStatements, StatementTimeout, Cancelled, LockTimeout, Busy, Deadlock, Conflict, LinkLost,
    Unique, ForeignKey, NotNull, Check, NoRight, DiskFull, NoMemory, TooManyConnections, NoTable, NoColumn,
    NoFunction, Syntax, BadStatement, ValueTooLong, OutOfRange, BadValue, AbortedTransaction, IoError, CantOpen,
    Corrupt, SchemaChanged, ParameterCount, Resources, Raised, Other
};
/** The limits a failure's sentence names: the command time-out set (seconds, 0 for none) and the server's
 *  lock time-out as it shows it ("" when unknown). */
struct FailureLimits {
    int commandTimeout = 0;
    QString lockTimeout;
};
/** The kind of a failure by its SQLSTATE (PostgreSQL) or result code (SQLite) and, where one code covers
 *  several kinds, the server's or driver's words. */
FailureKind KindOfFailure(Backend backend, const QString& code, const QString& serverText);
/** The Portuguese sentence of a kind ("" for Other). */
QString FailureSentence(FailureKind kind, const FailureLimits& limits);
/** The Portuguese sentence of a failure, never the server's words: its kind's, else a file system reason the
 *  words give (SQLite), else the refusal with its code. A message a trigger or procedure of the schema raised
 *  (SQLite's RAISE, PostgreSQL's RAISE EXCEPTION) is its writer's own and stays as written. */
QString FailureText(Backend backend, const QString& code, const QString& serverText, const FailureLimits& limits = {});
/** FailureText for an SQLite result code and its English ("database or disk is full"). */
QString SqliteErrorText(int code, const QString& english);
constexpr int PasswordIterations = 600000;

} // namespace qv::db::detail
