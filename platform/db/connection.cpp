/*
 * Runs SQL over one Qt database link, to a SQLite file or a PostgreSQL server, and turns failures
 * into numbered errors with Portuguese texts. Open() fills the shared private state; after that
 * Execute, OpenRecordset, Scalar and CallProcedure go through runHook(), a State() check, the work
 * itself and afterCommand(). On PostgreSQL, run() reuses kept prepared statements and
 * StatementScope puts a savepoint round a command where the transaction's mode asks for one.
 * Transactions nest by a depth count: the outermost begin and commit reach the database, while one
 * rollback ends every level. When the link dies inside a transaction the depth outlives the closed
 * link, so the writer still learns that its work is gone. The guards at the end tie these rules to
 * C++ scopes.
 */
#include "connection.h"
#include "connectionprivate.h"
#include "currency.h"
#include "faultlog.h"
#include "internal.h"
#include "procedures.h"
#include "shell.h"
#include "statementcache.h"
#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QElapsedTimer>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

namespace qv::db {

// ---------------------------------------------------------------- connection

namespace {
// Gives each Open() its own Qt connection name, since Qt's registry is shared by the whole
// process. Relaxed order is enough because nothing but uniqueness matters.
QAtomicInt g_connectionCounter;

// SQLite calls this while a statement runs, and a result other than 0 interrupts the statement.
// With a time-out of 30, the first call made after 30000 ms have passed stops it; a time-out of 0
// or a stopped timer lets it run on.
int sqliteProgress(void* data)
{
    auto* c = static_cast<detail::CommandClock*>(data);
    if (c->timeout <= 0 || !c->started.isValid() || c->started.elapsed() < qint64(c->timeout) * 1000)
        return 0;
    // commandFailed() reads this flag to report a time-out instead of a plain interrupted
    // statement.
    c->timedOut = true;
    return 1;
}
} // namespace

Connection::Connection(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

Connection::~Connection()
{
    // Qt's registry holds the named link apart from this object, so it has to be taken out here or
    // it would outlive its owner.
    Close();
}

namespace {

QString serverText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.driverText().trimmed();
    return t;
}

/** Every word the server and the driver gave, and the code where they did not write it. */
QString serverWords(const QSqlError& e)
{
    // The outer trim removes the line break left over when one of the two texts is empty.
    QString t = (e.databaseText().trimmed() + QLatin1Char('\n') + e.driverText().trimmed()).trimmed();
    const QString code = e.nativeErrorCode();
    if (!code.isEmpty() && !t.contains(code))
        t += QStringLiteral(" [%1]").arg(code);
    return t;
}

/** SQLite's English texts ("database or disk is full") told in Portuguese. */
QString sqliteText(const QSqlError& e)
{
    return detail::SqliteErrorText(e.nativeErrorCode().toInt(), serverText(e) + QLatin1Char(' ') + e.driverText());
}

// Another connection or program held the file's lock for the whole busy time-out.
QString busyText()
{
    return detail::FailureSentence(detail::FailureKind::Busy, {});
}

// The error type is not enough: a link that dies under a statement can be reported as a statement
// error, so the texts are searched as well.
bool linkLost(const QSqlError& e)
{
    if (e.type() == QSqlError::ConnectionError)
        return true;
    const QString t = e.databaseText() + QLatin1Char(' ') + e.driverText();
    static const char* const marks[] = {"no connection to the server", "server closed the connection",
                                        "terminating connection", "could not send data", "could not receive data",
                                        "connection to server", "SSL connection has been closed"};
    for (const char* m : marks)
        if (t.contains(QLatin1String(m), Qt::CaseInsensitive))
            return true;
    return false;
}

// Parses "host", "host,port", "host:port", "/socket/dir[:port]", "host\instance".
void splitHost(const QString& ds, QString* host, int* port)
{
    QString s = ds.trimmed();
    *port = 5432;
    if (s.startsWith(QLatin1Char('/'))) {
        // Cuts at the last colon, and only when a number follows it. "/var/run/postgresql:5433"
        // gives the directory and port 5433, while "/tmp/a:b" stays whole with port 5432.
        const int c = s.lastIndexOf(QLatin1Char(':'));
        if (c > 0) {
            bool ok = false;
            const int p = s.mid(c + 1).toInt(&ok);
            if (ok) {
                *port = p;
                s = s.left(c);
            }
        }
        *host = s;
        return;
    }
    // The instance name is dropped, so "srv\main" becomes "srv" on port 5432.
    const int bs = s.indexOf(QLatin1Char('\\'));
    if (bs >= 0)
        s = s.left(bs);
    int sep = s.indexOf(QLatin1Char(','));
    // A colon counts as the port separator only when it is the only one, so an IPv6 address such
    // as "::1" is not cut in pieces.
    if (sep < 0 && s.count(QLatin1Char(':')) == 1)
        sep = s.indexOf(QLatin1Char(':'));
    if (sep >= 0) {
        bool ok = false;
        const int p = s.mid(sep + 1).trimmed().toInt(&ok);
        if (ok)
            *port = p;
        s = s.left(sep).trimmed();
    }
    // Done after the port is split off: "tcp:srv,5433" is first "tcp:srv" with 5433, then "srv".
    if (s.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive))
        s = s.mid(4);
    *host = s;
}

} // namespace

bool Connection::Open(const QString& connectionString)
{
    d->freshOp = true;
    QString why;
    const auto v = ParseConnectionString(connectionString, &why);
    if (!v) {
        // A string that cannot be parsed also ends the link that was open before, so a failed
        // Open() never leaves the caller on the old database.
        Close();
        addError(ErrBadConnectionString, why, QStringLiteral("Connection"));
        return false;
    }
    if (!Open(*v))
        return false;
    // Replaces the text the other overload rebuilt from the values, so ConnectionString() gives
    // back exactly what the caller passed.
    d->connectionString = connectionString;
    return true;
}

bool Connection::Open(const ConnectionValues& values)
{
    // Everything below assumes a blank state: no kept statements, depth 0 and no registered name.
    // Close() provides that even on the first use.
    Close();
    d->freshOp = true;
    d->values = values;
    d->connectionString = BuildConnectionString(values);
    d->backend = values.backend();
    d->dialect = Dialect(d->backend);
    // A new name for every opening; the counter returns its old value, so the first link is
    // "qvdb_1".
    d->name = QStringLiteral("qvdb_%1").arg(g_connectionCounter.fetchAndAddRelaxed(1) + 1);
    const int timeout = values.connectTimeout > 0 ? values.connectTimeout : 15;

    // The single way out for a failed opening; its result is always false, so callers can return
    // it directly. It also works before addDatabase() has run, when d->db is still invalid.
    auto failOpen = [this](int number, const QString& text) {
        if (d->db.isValid())
            d->db.close();
        // The member is a handle to the link, and Qt wants no handle left when removeDatabase()
        // runs; otherwise it warns that the connection is still in use.
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        addError(number, text, QStringLiteral("Connection"));
        return false;
    };

    if (d->backend == Backend::SQLite) {
        const QString file = values.sqliteFile();
        if (file.isEmpty())
            return failOpen(ErrCannotConnect, QStringLiteral("O nome da base de dados não é válido."));
        // Tested before opening because SQLite creates an empty database when a writable path does
        // not exist, and a mistyped name would then seem to open.
        if (!QFileInfo(file).isFile())
            return failOpen(ErrCannotConnect,
                            QStringLiteral("A base de dados \"%1\" não existe ou não pode ser aberta.").arg(values.initialCatalog));
        // A database of the data root made before files were owner-only is closed to other users now.
        if (detail::IsLocalSource(values.dataSource) && !values.readOnly && QFileInfo(file).ownerId() == uint(::geteuid()))
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        d->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name);
        d->db.setDatabaseName(file);
        // Options count only when set before open(). SQLite's busy time-out is in milliseconds, so
        // the default of 15 seconds becomes QSQLITE_BUSY_TIMEOUT=15000.
        d->db.setConnectOptions(QStringLiteral("%1QSQLITE_BUSY_TIMEOUT=%2")
                                    .arg(values.readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;") : QString())
                                    .arg(timeout * 1000));
        if (!d->db.open())
            return failOpen(ErrCannotConnect,
                            QStringLiteral("A base de dados \"%1\" não pode ser aberta: %2").arg(values.initialCatalog, sqliteText(d->db.lastError())));
        // SQLite keeps user functions per connection, not in the file, so they are registered
        // again at each opening.
        if (!detail::RegisterSqliteFunctions(detail::SqliteHandle(d->db)))
            return failOpen(ErrCannotConnect, QStringLiteral("Não foi possível preparar a base de dados \"%1\".").arg(values.initialCatalog));
        {
            QSqlQuery q(d->db);
            // SQLite's foreign key checks are a setting of the connection and normally start
            // switched off.
            q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        }
        // SQLite stores this pointer and calls back about every 1000 virtual machine steps, so the
        // clock must live as long as the handle. It does: the clock sits in the private data, and
        // the destructor closes the link before that is freed.
        sqlite3_progress_handler(detail::SqliteHandle(d->db), 1000, sqliteProgress, &d->clock);
        const int check = detail::SqliteCheckLogin(d->db, values.user, values.password);
        // A result of 0 still opens the file when no user name was given and the process runs as
        // the file's owner; with a user name it is a failed login.
        if (check == 0) {
            bool owner = false;
            if (values.user.isEmpty()) {
                const QFileInfo fi(file);
                owner = fi.ownerId() == uint(::geteuid());
            }
            if (!owner)
                return failOpen(ErrLoginFailed,
                                QStringLiteral("Falha no início de sessão do utilizador \"%1\".").arg(values.user));
        } else if (check == -3) {
            return failOpen(ErrCannotConnect, busyText());
        } else if (check < -1) {
            return failOpen(ErrCannotConnect, QStringLiteral("A base de dados \"%1\" não pode ser lida: o ficheiro está "
                                                             "danificado ou não é uma base de dados.").arg(values.initialCatalog));
        }
    } else {
        QString host;
        int port = 5432;
        splitHost(values.dataSource, &host, &port);
        // PostgreSQL folds unquoted names to lower case when a database is created, but the name
        // in a connection request is compared as written. "Shop" is therefore asked for as "shop".
        const QString catalog = values.initialCatalog.trimmed().toLower();
        if (host.isEmpty() || catalog.isEmpty())
            return failOpen(ErrCannotConnect, QStringLiteral("Falta o nome do servidor ou da base de dados."));
        d->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name);
        d->db.setHostName(host);
        d->db.setPort(port);
        d->db.setDatabaseName(catalog);
        d->db.setUserName(values.user);
        d->db.setPassword(values.password);
        // This limit is in whole seconds, unlike the SQLite one above.
        d->db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(timeout));
        if (!d->db.open()) {
            const QString t = d->db.lastError().databaseText() + QLatin1Char(' ') + d->db.lastError().driverText();
            // The login texts are tested before the database ones because a missing role and a
            // missing database both say "does not exist". What matches neither is reported as a
            // server that cannot be reached.
            if (t.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive)
                || t.contains(QLatin1String("password"), Qt::CaseInsensitive)
                || (t.contains(QLatin1String("role"), Qt::CaseInsensitive) && t.contains(QLatin1String("does not exist"))))
                return failOpen(ErrLoginFailed, QStringLiteral("Falha no início de sessão do utilizador \"%1\".").arg(values.user));
            if (t.contains(QLatin1String("database"), Qt::CaseInsensitive) && t.contains(QLatin1String("does not exist")))
                return failOpen(ErrCannotConnect,
                                QStringLiteral("A base de dados \"%1\" não existe ou não pode ser aberta.").arg(values.initialCatalog));
            return failOpen(ErrCannotConnect,
                            QStringLiteral("Não foi possível ligar ao servidor de base de dados \"%1\". Verifique se o servidor existe e está a funcionar.")
                                .arg(values.dataSource));
        }
        QSqlQuery q(d->db);
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        // Puts the session in this machine's time zone, so the server's current time and its zoned
        // timestamps read as local time here.
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        if (!zone.isEmpty()) {
            // SET takes no bound parameters, so set_config() is used; its false argument makes the
            // value last for the session and not just for one transaction.
            q.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
            q.addBindValue(zone);
            q.exec();
        }
        // The server counts in milliseconds: 30 seconds become 30000, and 0 means no limit. The
        // time-out survives Close(), so a value set before opening takes effect here.
        q.exec(QStringLiteral("SET statement_timeout = %1").arg(qint64(d->clock.timeout) * 1000));
    }
    d->open = true;
    d->depth = 0;
    return true;
}

// A negative value becomes 0, which means no limit. PostgreSQL must be told at once; SQLite needs
// no statement, because sqliteProgress() reads the new value from the clock.
void Connection::SetCommandTimeout(int seconds)
{
    d->clock.timeout = qMax(0, seconds);
    if (State() && d->backend == Backend::PostgreSQL) {
        QSqlQuery q(d->db);
        q.exec(QStringLiteral("SET statement_timeout = %1").arg(qint64(d->clock.timeout) * 1000));
    }
}

int Connection::CommandTimeout() const { return d->clock.timeout; }

// May be called at any time, also twice or on a link that never opened: the empty name then skips
// the driver part. The values and the connection string stay readable afterwards.
void Connection::Close()
{
    d->kept.clear(); // while the driver can still free them
    d->columns = nullptr;
    d->counterPlaces.clear();
    ++d->transactions;
    d->pgKept.clear(); // the session's end frees them
    d->written.clear();
    d->depth = 0;
    // Also forgets a lost transaction, so code that must still report one sets the flag and the
    // depth again after calling this.
    d->transactionLost = false;
    d->open = false;
    if (!d->name.isEmpty()) {
        if (d->db.isValid())
            d->db.close();
        d->db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        d->name.clear();
    }
}

// Asks both the own flag and the driver, which can mark the link closed by itself. The flag still
// set while the driver says closed is what noticeLostTransaction() looks for.
int Connection::State() const
{
    return d->open && d->db.isOpen() ? 1 : 0;
}

QString Connection::ConnectionString() const { return d->connectionString; }
ConnectionValues Connection::Values() const { return d->values; }
Backend Connection::backend() const { return d->backend; }
const Dialect& Connection::dialect() const { return d->dialect; }
QSqlDatabase Connection::database() const { return d->db; }

// "yyyy-MM-dd HH:mm:ss" (".zzz" when the time has milliseconds), written directly: every bound date
// goes through here. Years outside 0..9999 take the general formatter.
static QString storedDate(const QDate& date, const QTime& time)
{
    if (date.year() < 0 || date.year() > 9999)
        return QDateTime(date, time).toString(time.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The longest text has 23 characters, and no terminator is needed because the length is passed
    // on at the end.
    char buf[24];
    const auto two = [&buf](int at, int n) {
        buf[at] = char('0' + n / 10);
        buf[at + 1] = char('0' + n % 10);
    };
    // The year is split in three: 1987 gives 1 from 1987 / 1000, 9 from 1987 / 100 % 10, and the
    // pair 87.
    const int y = date.year();
    buf[0] = char('0' + y / 1000);
    buf[1] = char('0' + y / 100 % 10);
    two(2, y % 100);
    buf[4] = '-';
    two(5, date.month());
    buf[7] = '-';
    two(8, date.day());
    buf[10] = ' ';
    two(11, time.hour());
    buf[13] = ':';
    two(14, time.minute());
    buf[16] = ':';
    two(17, time.second());
    int n = 19;
    if (time.msec()) {
        buf[19] = '.';
        // Milliseconds keep their leading zeros: 45 gives 0 and then the pair 45, written ".045",
        // 23 characters in all.
        buf[20] = char('0' + time.msec() / 100);
        two(21, time.msec() % 100);
        n = 23;
    }
    return QString::fromLatin1(buf, n);
}

// Brings a value to the form both databases are sent. Invalid values, nulls and invalid dates all
// become a null string, which binds as SQL NULL.
QVariant Connection::BindValue(const QVariant& v) const
{
    if (!v.isValid() || v.isNull() || v.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QVariant(QMetaType::fromType<QString>());
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<qv::Currency>()) {
        const qv::Currency c = v.value<qv::Currency>();
        // PostgreSQL gets the amount as text, so it reads the decimal digits themselves and not a
        // rounded binary fraction.
        return d->backend == Backend::SQLite ? QVariant(c.toDouble()) : QVariant(c.toString());
    }
    switch (t.id()) {
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QVariant(QMetaType::fromType<QString>());
        return storedDate(dt.date(), dt.time());
    }
    case QMetaType::QDate: {
        const QDate dd = v.toDate();
        if (!dd.isValid())
            return QVariant(QMetaType::fromType<QString>());
        // A plain date gets midnight, as in "2024-03-05 00:00:00", so it has the same shape as a
        // date with a time and sorts correctly beside it as text.
        return storedDate(dd, QTime(0, 0));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QString: {
        QString s = v.toString();
        // PostgreSQL text cannot hold a zero character, so each is taken out: "ab", zero, "c" is
        // stored as "abc". Testing first spares the usual string a needless copy.
        if (s.contains(QChar(0)))
            s.remove(QChar(0));
        return s;
    }
    default:
        return v;
    }
}

// Comes first in every command. The hook may run commands on this same connection; inHook keeps
// those from calling it again.
void Connection::runHook()
{
    if (d->hook && !d->inHook) {
        d->inHook = true;
        d->hook(*this);
        d->inHook = false;
    }
    // Set after the hook, so that the first error of the real command clears whatever the hook's
    // own commands left. The timer below also starts here, so the hook's time is not counted
    // against the command.
    d->freshOp = true;
    d->clock.timedOut = false;
    if (d->clock.timeout > 0)
        d->clock.started.start(); // read only against a time-out
    else
        d->clock.started.invalidate();
}

void Connection::afterCommand()
{
    // Stopped before the hook, so the finished command's clock no longer runs; each command the
    // hook sends starts its own through runHook().
    d->clock.started.invalidate();
    if (d->after && !d->inAfter && !d->inHook) {
        d->inAfter = true;
        d->after(*this);
        d->inAfter = false;
    }
}

void Connection::SetAfterCommand(std::function<void(Connection&)> hook) { d->after = std::move(hook); }

void Connection::addError(int number, const QString& description, const QString& source, const QString& detail)
{
    if (!detail.isEmpty())
        qv::KeepFailureDetail(description, detail);
    // The list is cleared by the first error of a new operation and not at its start. Errors of an
    // earlier operation thus stay readable through later successes, and several errors of one
    // operation stay together.
    if (d->freshOp) {
        d->errors.clear();
        d->freshOp = false;
    }
    d->errors.append(Error{number, description, source, detail});
    // Keeps the newest 50, so an operation that fails over and over cannot grow the list without
    // end.
    while (d->errors.size() > 50)
        d->errors.removeFirst();
}

QList<Error> Connection::Errors() const { return d->errors; }
void Connection::ClearErrors() { d->errors.clear(); }
QString Connection::LastErrorText() const { return d->errors.isEmpty() ? QString() : d->errors.last().description; }

void Connection::SetBeforeCommand(std::function<void(Connection&)> hook) { d->hook = std::move(hook); }

namespace {

// PostgreSQL aborts a transaction at its first failed statement; the old server undid only that
// statement. Inside a transaction each command runs under a savepoint to keep that behaviour, unless the
// writer said the transaction is all or nothing.
class StatementScope {
public:
    StatementScope(const QSqlDatabase& db, bool active) : m_db(db), m_wanted(active) { begin(); }
    // After success the savepoint is released, which keeps the command's work as part of the
    // transaction.
    ~StatementScope()
    {
        if (m_active)
            run("RELEASE SAVEPOINT qv_statement");
    }
    bool active() const { return m_active; }
    void failed()
    {
        if (!m_active)
            return;
        // Cleared first, so the destructor does not release a second time.
        m_active = false;
        // Rolling back to a savepoint undoes the work but leaves the savepoint in place, so it has
        // to be released as well or one would pile up for each failed command.
        if (run("ROLLBACK TO SAVEPOINT qv_statement"))
            run("RELEASE SAVEPOINT qv_statement");
    }
    /** A new savepoint after failed(), for a command that runs again. */
    void begin()
    {
        // Stays inactive when the scope was not wanted or the server refused the savepoint;
        // failed() and the destructor then do nothing.
        m_active = m_wanted && run("SAVEPOINT qv_statement");
    }

private:
    bool run(const char* sql)
    {
        QSqlQuery q(m_db);
        return q.exec(QLatin1String(sql));
    }
    QSqlDatabase m_db;
    bool m_wanted;
    bool m_active = false;
};

const QString kClosedText = QStringLiteral("A ligação à base de dados está fechada ou não é válida neste contexto.");
const QString kLostText = QStringLiteral("A ligação ao servidor de base de dados perdeu-se durante uma transacção: "
                                         "a transacção foi anulada e nada do que escreveu ficou gravado.");
}

// The driver may find the link dead before a command does (the handle reads as closed): inside a
// transaction that is a lost transaction too.
void Connection::noticeLostTransaction()
{
    if (d->transactionLost || !d->open || d->depth == 0 || d->db.isOpen())
        return;
    // Close() sets the depth to 0 and clears the lost flag, so the depth is saved before it and
    // both are set after it.
    const int depth = d->depth;
    Close();
    d->depth = depth;
    d->transactionLost = true;
}

void Connection::closedError(const QString& source)
{
    // Must come first: it may set the flag that decides which of the two texts the caller gets.
    noticeLostTransaction();
    if (d->transactionLost)
        addError(ErrCannotConnect, kLostText, source);
    else
        addError(ErrClosed, kClosedText, source);
}

// The two whole-statement T-SQL idioms the old code sends as they are: the last identity and the
// transaction count. Anything else goes to the server unchanged.
static QString translateIdiom(const Connection& c, const QString& sql)
{
    // A cheap test that spares nearly all statements the regular expression.
    if (!sql.contains(QLatin1String("@@")))
        return sql;
    static const QRegularExpression re(QStringLiteral("^\\s*SELECT\\s+@@(IDENTITY|TRANCOUNT)(?:\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_]*))?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return sql;
    const QString alias = m.captured(2).isEmpty() ? QStringLiteral("last") : m.captured(2);
    // Answered from the depth kept here, as the server knows nothing of the inner levels: at depth
    // 2, "SELECT @@TRANCOUNT AS n" is sent as "SELECT 2 AS n".
    if (m.captured(1).compare(QLatin1String("TRANCOUNT"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SELECT %1 AS %2").arg(c.TransactionDepth()).arg(alias);
    QString s = c.dialect().LastIdentitySql(QString(), QString());
    // Relies on the dialect naming its column exactly " AS last"; if that text changes, the
    // caller's own column name is silently not applied.
    s.replace(QLatin1String(" AS last"), QStringLiteral(" AS ") + alias);
    return s;
}

// A kept statement the server no longer runs as prepared: its tables changed under it, or the server
// lost it.
static bool staleStatement(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    // 26000 means the named statement does not exist. 0A000 covers every unsupported feature, so
    // it counts only together with the text about the cached plan.
    return code == QLatin1String("26000")
        || (code == QLatin1String("0A000") && e.databaseText().contains(QLatin1String("cached plan")));
}

// A statement that may change a table's columns: kept statements prepare again afterwards.
static bool changesSchema(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("\\b(CREATE|ALTER|DROP)\\s"), QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Before a stale kept statement runs again: back to the command's savepoint, or nothing to undo outside a
// transaction. Not inside an all-or-nothing transaction, which the failure has ended on the server.
static bool runAgain(StatementScope& scope, bool inTransaction)
{
    if (inTransaction && !scope.active())
        return false;
    scope.failed();
    scope.begin();
    return true;
}

// Tells whether a command needs a savepoint. SQLite does not, since by default it undoes a failed
// statement alone and keeps the transaction open.
bool Connection::statementUndo() const
{
    return d->backend == Backend::PostgreSQL && d->depth > 0 && d->mode == TransactionMode::StatementUndo;
}

// Runs a PostgreSQL statement (SQLite's take their own road, sqliteexecute.cpp): one with parameters through
// its kept prepared statement, one without as it stands on plain (several statements run as a batch there).
// The query that holds the result, or nullptr and *err. A kept statement gone stale is prepared and run
// once more when again() allows it; one run often enough is prepared again for a plan of the tables as they
// are now.
QSqlQuery* Connection::run(const QString& text, const QVariantList& params, std::optional<QSqlQuery>& plain, QSqlError* err,
                           const std::function<bool()>& again)
{
    // the two idioms are whole statements without parameters
    const QString sql = ConnectionInternals::ServerText(*this, params.isEmpty() ? translateIdiom(*this, text) : text);
    // Points into a kept statement's entry. It is cleared first so that a plain query is not read
    // with the columns of the statement before it.
    d->columns = nullptr;
    if (params.isEmpty() && d->backend == Backend::PostgreSQL) {
        plain.emplace(d->db);
        plain->setForwardOnly(true);
        if (plain->exec(sql)) {
            if (d->depth > 0)
                d->wroteTo(detail::WrittenTables(sql));
            // The query lives in the caller's optional, which therefore has to outlast the use of
            // the returned pointer.
            return &*plain;
        }
        *err = plain->lastError();
        return nullptr;
    }
    const int n = int(params.size());
    // At most two rounds: the second follows a stale statement that was dropped, finds nothing
    // kept and prepares anew, and a fresh statement is not tried again.
    for (int attempt = 0;; ++attempt) {
        detail::StatementCache::Kept* k = d->kept.find(sql, n, d->schema);
        const bool fresh = !k;
        if (fresh || k->replanning.due(d->pgWritten)) {
            if (!fresh) {
                k->query.reset(); // freed on the server before its text is prepared again
                ConnectionInternals::FreshenBeforeReplan(*this);
            }
            // Prepared outside the cache and moved in only on success, so a text that fails to
            // prepare leaves no entry behind.
            auto made = std::make_unique<QSqlQuery>(d->db);
            made->setForwardOnly(true);
            if (!made->prepare(sql)) {
                // The entry's old query was already released above, so an entry that cannot be
                // prepared again must go too.
                if (!fresh)
                    d->kept.drop(sql);
                *err = made->lastError();
                return nullptr;
            }
            if (fresh) {
                k = d->kept.keep(sql, n, d->schema);
                k->replanning.writtenAt = d->pgWritten;
                k->writes = detail::WrittenTables(sql);
            }
            k->query = std::move(made);
        }
        d->columns = &k->columns;
        QSqlQuery* q = k->query.get();
        for (int i = 0; i < n; ++i)
            q->bindValue(i, BindValue(params.at(i)));
        if (q->exec()) {
            d->wroteTo(k->writes);
            return q;
        }
        *err = q->lastError();
        // Releases the failed result but leaves the statement prepared for its next use.
        q->finish();
        if (fresh || attempt > 0 || d->backend != Backend::PostgreSQL || !staleStatement(*err))
            return nullptr;
        if (!again())
            return nullptr;
        d->kept.drop(sql); // after the savepoint's undo: the server frees it only outside a failed transaction
    }
}

// Returns the number of rows affected, 0 when the database gives no count, and -1 on failure, with
// the reason in Errors().
qint64 Connection::Execute(const QString& sql, const QVariantList& params)
{
    runHook();
    // Declared before the savepoint scope and so destroyed after it: the after-command hook runs
    // once the savepoint is released or undone.
    const auto done = qScopeGuard([this] { afterCommand(); });
    if (!State()) {
        closedError(QStringLiteral("Execute"));
        return -1;
    }
    if (d->backend == Backend::SQLite) {
        const QString text = params.isEmpty() ? translateIdiom(*this, sql) : sql;
        std::optional<qint64> n = ConnectionInternals::SqliteRun(*this, text, params, nullptr, {}, QStringLiteral("Execute"));
        if (!n) // several statements in one text: SQLite runs them one by one, as the server ran a batch
            n = ConnectionInternals::SqliteBatch(*this, sql, params);
        if (params.isEmpty() && changesSchema(sql))
            ++d->schema;
        return *n;
    }
    // An empty answer from the pipelined way means the statement still has to take the ordinary
    // one below.
    if (statementUndo() && !params.isEmpty()) {
        if (const std::optional<qint64> n = ConnectionInternals::PipelinedExecute(*this, ConnectionInternals::ServerText(*this, sql), params))
            return *n;
    }
    // Declared before the query, so the query is gone by the time the destructor releases the
    // savepoint.
    StatementScope scope(d->db, statementUndo());
    std::optional<QSqlQuery> plain;
    QSqlError err;
    QSqlQuery* q = run(sql, params, plain, &err, [this, &scope] { return runAgain(scope, d->depth > 0); });
    if (!q) {
        // The undo must come before commandFailed(), which may ask the server for its lock
        // time-out; a transaction in the failed state would refuse that question. The error was
        // copied beforehand.
        scope.failed();
        commandFailed(err, QStringLiteral("Execute"));
        return -1;
    }
    // Read before finish(), which releases the result the count comes from.
    const qint64 n = q->numRowsAffected();
    q->finish();
    if (params.isEmpty() && changesSchema(sql))
        ++d->schema;
    // Adds up the rows written, which run() uses to judge when a kept statement is due for a new
    // plan. A negative count adds nothing.
    d->pgWritten += quint64(std::max<qint64>(n, 0));
    return n < 0 ? 0 : n;
}

// Turns a driver error into entries of the list. The order matters: time-out first, then SQLite's
// busy file, then the general text, and last the check for a dead link, which adds a second entry
// and closes the connection.
void Connection::commandFailed(const QSqlError& err, const QString& source)
{
    const QString words = serverWords(err);
    const QString code = err.nativeErrorCode();
    const detail::FailureKind kind = detail::KindOfFailure(d->backend, code, words);
    // SQLite: interrupted by the progress handler; PostgreSQL: query_canceled by statement_timeout.
    if (d->clock.timedOut || kind == detail::FailureKind::StatementTimeout) {
        d->clock.timedOut = false;
        addError(ErrTimeout, detail::FailureSentence(detail::FailureKind::StatementTimeout, {d->clock.timeout, {}}), source, words);
        return;
    }
    // SQLite: another connection held the file's write lock for the whole busy time-out.
    if (d->backend == Backend::SQLite && kind == detail::FailureKind::Busy) {
        addError(ErrCommand, busyText(), source, words);
        // Belongs to the entry addError() has just appended, so nothing may be added in between.
        d->errors.last().state = code;
        return;
    }
    const detail::FailureLimits limits{d->clock.timeout, kind == detail::FailureKind::LockTimeout ? lockTimeoutShown() : QString()};
    addError(ErrCommand, QStringLiteral("Erro na base de dados: %1").arg(detail::FailureText(d->backend, code, words, limits)),
             source, words);
    d->errors.last().state = code;
    // The driver may find the link dead itself (the server ended the session): then no text tells it.
    if (d->backend == Backend::PostgreSQL && (linkLost(err) || !d->db.isOpen())) {
        // Inside a transaction the server has rolled it back with the session: the depth stays until
        // the writer ends it, and every command until then fails.
        const int depth = d->depth;
        Close();
        if (depth > 0) {
            d->depth = depth;
            d->transactionLost = true;
            addError(ErrCannotConnect, kLostText, source);
        } else {
            addError(ErrCannotConnect, QStringLiteral("A ligação ao servidor de base de dados perdeu-se."), source);
        }
    }
}

// Gives the server's lock limit as it writes it, such as "5s", for use in the error text. It is
// empty when there is no limit or the server cannot be asked.
QString Connection::lockTimeoutShown()
{
    // Not inside a transaction the failure has ended on the server: it answers nothing there.
    if (d->backend != Backend::PostgreSQL || !d->db.isOpen() || (d->depth > 0 && !statementUndo()))
        return QString();
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("SHOW lock_timeout")) || !q.next())
        return QString();
    const QString shown = q.value(0).toString();
    return shown == QLatin1String("0") ? QString() : shown;
}

// A statement's rows, whole, or nullptr with the error (a server that fails part way gives no partial list).
RecordsetPtr Connection::read(const QString& sql, const QVariantList& params, const Recordset::RowsRead& rowsRead, const QString& source)
{
    if (d->backend == Backend::SQLite) {
        RecordsetPtr rs;
        const QString text = params.isEmpty() ? translateIdiom(*this, sql) : sql;
        ConnectionInternals::SqliteRun(*this, text, params, &rs, rowsRead, source);
        return rs;
    }
    StatementScope scope(d->db, statementUndo());
    std::optional<QSqlQuery> plain;
    QSqlError err;
    QSqlQuery* q = run(sql, params, plain, &err, [this, &scope] { return runAgain(scope, d->depth > 0); });
    if (!q) {
        scope.failed();
        commandFailed(err, source);
        return nullptr;
    }
    RecordsetPtr rs = Recordset::FromQuery(*q, rowsRead, d->columns);
    // The statement can start well and still fail while its rows are fetched, so the error is
    // checked again after reading.
    if (q->lastError().isValid()) {
        err = q->lastError();
        q->finish();
        scope.failed();
        commandFailed(err, source);
        return nullptr;
    }
    q->finish();
    return rs;
}

RecordsetPtr Connection::OpenRecordset(const QString& sql, const QVariantList& params, const Recordset::RowsRead& rowsRead)
{
    runHook();
    const auto done = qScopeGuard([this] { afterCommand(); });
    if (!State()) {
        closedError(QStringLiteral("OpenRecordset"));
        return nullptr;
    }
    RecordsetPtr rs = read(sql, params, rowsRead, QStringLiteral("OpenRecordset"));
    if (!rs)
        return nullptr;
    // The recordset may outlive the connection. The guarded pointer then turns null and running
    // the source again gives nullptr instead of touching a destroyed object.
    QPointer<Connection> self(this);
    rs->SetSource([self, sql, params]() -> RecordsetPtr {
        if (!self)
            return nullptr;
        return self->OpenRecordset(sql, params);
    });
    return rs;
}

QVariant Connection::Scalar(const QString& sql, const QVariantList& params, bool* ok)
{
    runHook();
    const auto done = qScopeGuard([this] { afterCommand(); });
    if (ok)
        *ok = false;
    if (!State()) {
        closedError(QStringLiteral("Scalar"));
        return QVariant();
    }
    RecordsetPtr rs = read(sql, params, {}, QStringLiteral("Scalar"));
    if (!rs)
        return QVariant();
    // Set before the test for an empty result: no row gives an invalid value with ok true, so the
    // caller can tell it from a failed command.
    if (ok)
        *ok = true;
    if (!rs || rs->EOF_() || rs->FieldCount() == 0)
        return QVariant();
    return rs->Value(0);
}

QVariant Connection::LastIdentity(bool* ok) { return Scalar(dialect().LastIdentitySql(QString(), QString()), {}, ok); }

std::optional<PreparedStatement> Connection::Prepare(const QString& sql)
{
    runHook();
    if (!State()) {
        closedError(QStringLiteral("Prepare"));
        return std::nullopt;
    }
    // This query belongs to the returned PreparedStatement alone; it does not enter the cache that
    // run() uses and is not counted by KeptStatements().
    auto q = std::make_unique<QSqlQuery>(d->db);
    q->setForwardOnly(true);
    if (!q->prepare(ConnectionInternals::ServerText(*this, sql))) {
        commandFailed(q->lastError(), QStringLiteral("Prepare"));
        return std::nullopt;
    }
    return PreparedStatement(*this, std::move(q), QStringLiteral("Prepare"));
}

// Only the outermost call sends a BEGIN and sets the mode. An inner call just adds a level, and
// the mode it asks for is ignored.
bool Connection::BeginTrans(TransactionMode mode)
{
    d->freshOp = true;
    if (!State()) {
        closedError(QStringLiteral("BeginTrans"));
        return false;
    }
    if (d->depth == 0) {
        QSqlQuery q(d->db);
        // IMMEDIATE takes SQLite's write lock at once. Any wait for another writer happens here,
        // before work is done, and not at the first write, where two readers could block each
        // other.
        const QString sql = d->backend == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
        if (!q.exec(sql)) {
            commandFailed(q.lastError(), QStringLiteral("BeginTrans"));
            return false;
        }
        d->mode = mode;
        ++d->transactions;
        d->pgWritten = d->statisticsAt = 0;
        d->written.clear();
    }
    ++d->depth;
    return true;
}

QString ConnectionInternals::CounterPlace(const Connection& c, const QString& name)
{
    if (c.d->depth == 0)
        return QString();
    const auto it = c.d->counterPlaces.find(name);
    // A place counts only in the transaction that stored it. One stored under serial 7 gives an
    // empty text under serial 8, so places from an ended or rolled back transaction are never
    // reused.
    return it != c.d->counterPlaces.end() && it->second.first == c.d->transactions ? it->second.second : QString();
}

void ConnectionInternals::SetCounterPlace(Connection& c, const QString& name, const QString& place)
{
    if (c.d->depth > 0)
        c.d->counterPlaces[name] = {c.d->transactions, place};
}

bool Connection::CommitTrans()
{
    d->freshOp = true;
    noticeLostTransaction();
    // With depth 2, the first call leaves depth 1 and the flag set; the second reaches 0 and
    // Close() clears the flag. Both return false.
    if (d->transactionLost) {
        // Nothing of it was kept: every level of the writer is told.
        if (--d->depth <= 0)
            Close();
        addError(ErrCannotConnect, kLostText, QStringLiteral("CommitTrans"));
        return false;
    }
    if (!State()) {
        addError(ErrClosed, kClosedText, QStringLiteral("CommitTrans"));
        return false;
    }
    if (d->depth == 0) {
        addError(ErrNoTransaction, QStringLiteral("Não há nenhuma transacção activa."), QStringLiteral("CommitTrans"));
        return false;
    }
    // An inner commit only counts down; nothing is permanent until the outermost one succeeds.
    if (d->depth > 1) {
        --d->depth;
        return true;
    }
    // Set before the COMMIT, so the transaction counts as over whatever the answer is. If the link
    // dies during it, commandFailed() sees depth 0 and leaves no lost transaction waiting for the
    // writer.
    d->depth = 0;
    QSqlQuery q(d->db);
    // A statement that failed without a savepoint of its own (an all-or-nothing transaction) ended the
    // transaction on the server, where COMMIT would roll it back and still answer: never a success here.
    PGconn* pg = d->backend == Backend::PostgreSQL ? detail::PostgresHandle(d->db) : nullptr;
    if (pg && PQtransactionStatus(pg) == PQTRANS_ACTIVE) {
        // the end of a failed command's answer, which the driver leaves unread
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
    }
    if (pg && PQtransactionStatus(pg) == PQTRANS_INERROR) {
        q.exec(QStringLiteral("ROLLBACK"));
        addError(ErrCommand, QStringLiteral("Um comando falhou durante a transacção: a transacção foi anulada e nada do "
                                            "que escreveu ficou gravado."),
                 QStringLiteral("CommitTrans"));
        return false;
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        commandFailed(q.lastError(), QStringLiteral("CommitTrans"));
        // SQLite can refuse a COMMIT, for instance when the file is busy, and keep the transaction
        // open; without this the next BEGIN would fail.
        QSqlQuery r(d->db);
        r.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

// Ends the whole transaction from any depth. An outer level that then calls CommitTrans() gets
// ErrNoTransaction.
bool Connection::RollbackTrans()
{
    d->freshOp = true;
    noticeLostTransaction();
    if (d->transactionLost) {
        Close(); // the server rolled it back when the session ended
        return true;
    }
    if (!State()) {
        d->depth = 0;
        addError(ErrClosed, kClosedText, QStringLiteral("RollbackTrans"));
        return false;
    }
    if (d->depth == 0) {
        addError(ErrNoTransaction, QStringLiteral("Não há nenhuma transacção activa."), QStringLiteral("RollbackTrans"));
        return false;
    }
    d->depth = 0;
    QSqlQuery q(d->db);
    if (!q.exec(QStringLiteral("ROLLBACK"))) {
        commandFailed(q.lastError(), QStringLiteral("RollbackTrans"));
        return false;
    }
    return true;
}

int Connection::TransactionDepth() const { return d->depth; }

TransactionMode Connection::Mode() const { return d->depth > 0 ? d->mode : TransactionMode::StatementUndo; }

// 0 stands for no usable transaction. Real serials start above it, since BeginTrans() raises the
// counter before it raises the depth.
quint64 Connection::TransactionSerial() const { return d->depth > 0 && !d->transactionLost ? d->transactions : 0; }

int Connection::KeptStatements() const { return d->kept.size(); }

RecordsetPtr Connection::CallProcedure(const QString& name, const QVariantList& args, bool* ok)
{
    runHook();
    const auto done = qScopeGuard([this] { afterCommand(); });
    if (!State()) {
        if (ok)
            *ok = false;
        closedError(QStringLiteral("CallProcedure"));
        return nullptr;
    }
    return Procedures::Call(*this, name, args, ok);
}

// Goes past the hooks and the error list, so asking whether the link is alive leaves the last
// command's errors untouched.
bool Connection::Probe()
{
    if (!State())
        return false;
    QSqlQuery q(d->db);
    if (q.exec(QStringLiteral("SELECT 1")) && q.next())
        return true;
    // an aborted transaction refuses commands but the link is alive
    return !linkLost(q.lastError()) && q.lastError().databaseText().contains(QLatin1String("transaction is aborted"));
}

// ---------------------------------------------------------------- transaction guard

StatementUndoScope::StatementUndoScope(Connection& c) : m_c(c)
{
    // Lets part of an all-or-nothing transaction run each command under its own savepoint, so a
    // failure there does not end the whole. In any other state the scope changes nothing.
    if (c.d->depth > 0 && c.d->mode == TransactionMode::AllOrNothing) {
        c.d->mode = TransactionMode::StatementUndo;
        m_switched = true;
    }
}

StatementUndoScope::~StatementUndoScope()
{
    // Skipped when the transaction ended inside the scope; the next BeginTrans() sets its own
    // mode.
    if (m_switched && m_c.d->depth > 0)
        m_c.d->mode = TransactionMode::AllOrNothing;
}

Transaction::Transaction(Connection& c, TransactionMode mode) : m_c(c), m_mode(mode)
{
    Begin();
}

Transaction::Transaction(Connection& c, TransactionMode mode, BeginLater) : m_c(c), m_mode(mode) {}

// Joins a transaction that is already open instead of adding a level: it returns true but m_began
// stays false, so commit() and rollback() here do nothing and the outer owner decides. A guard
// that has finished does not begin again.
bool Transaction::Begin()
{
    if (m_began || m_done || m_c.InTransaction())
        return m_c.InTransaction();
    m_began = m_c.BeginTrans(m_mode);
    return m_began;
}

Transaction::~Transaction()
{
    // Leaving the scope without commit(), by an early return or an exception, undoes the work this
    // guard began.
    if (m_began && !m_done)
        rollback();
}

bool Transaction::commit()
{
    if (!m_began || m_done)
        return true;
    // Set before the commit, so the destructor does not roll back after a failed one;
    // CommitTrans() has by then ended the transaction itself.
    m_done = true;
    return m_c.CommitTrans();
}

void Transaction::rollback()
{
    if (!m_began || m_done)
        return;
    m_done = true;
    // Code under the guard may have rolled back already, and a second RollbackTrans() would only
    // add an ErrNoTransaction to the list.
    if (m_c.InTransaction())
        m_c.RollbackTrans();
}

} // namespace qv::db
