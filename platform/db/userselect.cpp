#include "userselect.h"
#include "faultlog.h"
#include "internal.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <libpq-fe.h>

namespace qv::db {

namespace {

bool identifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

/** The dollar-quote tag that starts at i ("$$", "$tag$"), or "" when none does: a "$" right after a name's
 *  character belongs to the name, and "$1" is a parameter. */
QString dollarTag(const QString& sql, int i)
{
    if (sql.at(i) != u'$' || (i > 0 && identifierChar(sql.at(i - 1))))
        return QString();
    int j = i + 1;
    if (j < sql.size() && sql.at(j).isDigit())
        return QString();
    while (j < sql.size() && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
        ++j;
    if (j >= sql.size() || sql.at(j) != u'$')
        return QString();
    return sql.mid(i, j - i + 1);
}

/** The end of the quoted part that opens at i (the index of its closing character), or -1 when it is left
 *  open. A doubled closing character stands for itself (not in brackets); with backslashes (E'' strings) a
 *  backslash escapes the character after it. */
int quoteEnd(const QString& sql, int i, QChar close, bool backslashes)
{
    const int n = int(sql.size());
    for (int j = i + 1; j < n; ++j) {
        if (backslashes && sql.at(j) == u'\\') {
            ++j;
            continue;
        }
        if (sql.at(j) == close) {
            if (close != u']' && j + 1 < n && sql.at(j + 1) == close) {
                ++j;
                continue;
            }
            return j;
        }
    }
    return -1;
}

/** The first index from i that is neither blank nor inside a comment (n when none is). */
int skipBlanks(const QString& sql, int i)
{
    const int n = int(sql.size());
    while (i < n) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

/** The name the body of a U&"..." identifier stands for: esc followed by 4 hexadecimal digits, by "+" and 6, or
 *  by itself; false when an escape is not one of those. */
bool unicodeName(const QString& body, QChar esc, QString* name)
{
    name->clear();
    for (int i = 0; i < body.size(); ++i) {
        if (body.at(i) != esc) {
            *name += body.at(i);
            continue;
        }
        if (i + 1 < body.size() && body.at(i + 1) == esc) {
            *name += esc;
            ++i;
            continue;
        }
        const bool six = i + 1 < body.size() && body.at(i + 1) == u'+';
        const int from = i + (six ? 2 : 1), digits = six ? 6 : 4;
        const QString hex = body.mid(from, digits);
        const auto isHex = [](QChar h) { return std::isxdigit(static_cast<unsigned char>(h.toLatin1())) != 0; };
        if (hex.size() != digits || !std::all_of(hex.cbegin(), hex.cend(), isHex))
            return false;
        const char32_t code = hex.toUInt(nullptr, 16);
        *name += QString::fromUcs4(&code, 1);
        i = from + digits - 1;
    }
    return true;
}

/** How a scan reads the text. */
enum class Reading {
    /** Each quoted part ('text', E'text', "name", [name], $tag$text$tag$) as one "q", as SQLite reads the
     *  statement; the statement's own shape (its first word, a ";" outside quotes) is what stays. */
    Statement,
    /** As PostgreSQL reads names: a "quoted" or U&"..." (UESCAPE) identifier as the name it stands for, the
     *  names outside quotes in lower case, strings as " q ", brackets as code (array subscripts there). */
    Names,
    /** As PostgreSQL reads the statement, of the same length: each quoted part and comment filled, character
     *  for character, with kMasked (a line comment's line break kept), the rest as it stands (brackets as code). */
    Masked
};

constexpr char16_t kMasked = u'\x01';

/** The text as the server reads it (see Reading), each comment as one space; false when a quote or
 *  comment is left open. Comments end at their first close, so nothing the server reads as code is taken
 *  for a comment. */
bool codeOf(const QString& sql, QString* out, Reading reading = Reading::Statement)
{
    out->clear();
    const bool names = reading == Reading::Names, masked = reading == Reading::Masked;
    const QString quoted = names ? QStringLiteral(" q ") : QStringLiteral("q");
    const int n = int(sql.size());
    // what stands for sql[from..to], a quoted part or a comment (brief: what the other readings write)
    const auto mask = [&](int from, int to, const QString& brief) { *out += masked ? QString(to - from + 1, kMasked) : brief; };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        const bool wordStart = i == 0 || !identifierChar(sql.at(i - 1));
        const bool escapes = (c == u'E' || c == u'e') && i + 1 < n && sql.at(i + 1) == u'\'' && wordStart;
        const bool unicode = names && (c == u'U' || c == u'u') && sql.mid(i + 1, 2) == QLatin1String("&\"") && wordStart;
        if (unicode || (names && c == u'"')) {
            const int open = unicode ? i + 2 : i;
            const int close = quoteEnd(sql, open, u'"', false);
            if (close < 0)
                return false;
            QString name = sql.mid(open + 1, close - open - 1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            i = close;
            QChar esc = u'\\';
            const int k = unicode ? skipBlanks(sql, close + 1) : n;
            if (k < n && sql.mid(k, 7).compare(QLatin1String("UESCAPE"), Qt::CaseInsensitive) == 0
                && (k + 7 >= n || !identifierChar(sql.at(k + 7)))) {
                const int m = skipBlanks(sql, k + 7);
                if (m + 2 >= n || sql.at(m) != u'\'' || sql.at(m + 2) != u'\'')
                    return false;
                esc = sql.at(m + 1);
                i = m + 2;
            }
            const bool plain = !unicode || unicodeName(QString(name), esc, &name);
            const bool word = plain && !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), identifierChar);
            *out += word ? u' ' + name + u' ' : quoted;
        } else if (escapes || c == u'\'' || c == u'"' || (c == u'[' && !names && !masked)) {
            const int from = i;
            if (escapes)
                ++i;
            const int close = quoteEnd(sql, i, c == u'[' ? u']' : escapes ? u'\'' : c, escapes);
            if (close < 0)
                return false;
            mask(from, close, quoted);
            i = close;
        } else if (c == u'$' && !dollarTag(sql, i).isEmpty()) {
            const QString tag = dollarTag(sql, i);
            const int end = int(sql.indexOf(tag, i + tag.size()));
            if (end < 0)
                return false;
            mask(i, end + int(tag.size()) - 1, quoted);
            i = end + int(tag.size()) - 1;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const int from = i;
            while (i < n && sql.at(i) != u'\n')
                ++i;
            mask(from, i - 1, QStringLiteral(" "));
            if (masked && i < n)
                *out += u'\n';
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            if (end < 0)
                return false;
            mask(i, end + 1, QStringLiteral(" "));
            i = end + 1;
        } else {
            // PostgreSQL folds a name outside quotes to lower case (ASCII letters only).
            *out += names && c.unicode() < 128 ? c.toLower() : c;
        }
    }
    return true;
}

} // namespace

bool detail::MaskedCode(const QString& sql, QString* out)
{
    return codeOf(sql, out, Reading::Masked);
}

namespace {

/** A session advisory lock as pg_locks shows it: one row per key and mode, however often it was taken. */
struct AdvisoryLock {
    quint32 classid = 0, objid = 0;
    bool twoKeys = false, shared = false;
    bool operator==(const AdvisoryLock&) const = default;
};

const QString kSessionLocks = QStringLiteral(
    "SELECT classid, objid, objsubid, mode FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid() AND granted");

/** The session advisory locks the connection holds (a transaction's own are gone with it); false when
 *  they cannot be read. */
bool sessionLocks(Connection& c, QList<AdvisoryLock>* out)
{
    out->clear();
    const RecordsetPtr rs = c.OpenRecordset(kSessionLocks);
    if (!rs)
        return false;
    for (; !rs->EOF_(); rs->MoveNext())
        out->append({quint32(rs->Value(0).toLongLong()), quint32(rs->Value(1).toLongLong()), rs->Value(2).toInt() == 2,
                     rs->Value(3).toString() == QLatin1String("ShareLock")});
    return true;
}

/** The text that calls fn (a function of the pg_advisory family, "_shared" added for a shared lock) on the
 *  lock's keys, in its form: one bigint key or two integer keys; *keys their values. */
QString lockCall(const QString& fn, const AdvisoryLock& l, QVariantList* keys)
{
    const QString name = fn + (l.shared ? QStringLiteral("_shared") : QString());
    if (l.twoKeys) {
        *keys = {qint32(l.classid), qint32(l.objid)};
        return QStringLiteral("SELECT %1(CAST(? AS integer), CAST(? AS integer))").arg(name);
    }
    *keys = {qint64((quint64(l.classid) << 32) | l.objid)};
    return QStringLiteral("SELECT %1(CAST(? AS bigint))").arg(name);
}

/** Calls fn on the lock (see lockCall); false when the server fails, else *answer (when given) its answer. */
bool callOn(Connection& c, const QString& fn, const AdvisoryLock& l, QVariant* answer = nullptr)
{
    QVariantList keys;
    const QString sql = lockCall(fn, l, &keys);
    bool ok = false;
    const QVariant v = c.Scalar(sql, keys, &ok);
    if (answer)
        *answer = v;
    return ok;
}

/** Lets go of a lock the typed text took, once for each time it was taken, in the form it was taken in;
 *  false when the server fails or the lock will not go. */
bool letGo(Connection& c, const AdvisoryLock& l)
{
    const QString still = QStringLiteral("SELECT COUNT(*) FROM (") + kSessionLocks
        + QStringLiteral(") AS l WHERE classid = CAST(? AS oid) AND objid = CAST(? AS oid) AND objsubid = ? AND mode = ?");
    const QVariantList which{qint64(l.classid), qint64(l.objid), l.twoKeys ? 2 : 1,
                             l.shared ? QStringLiteral("ShareLock") : QStringLiteral("ExclusiveLock")};
    // pg_locks shows a lock once however often it was taken: one release at a time until it is gone
    // (asking first keeps the server from warning about a lock that is not held).
    for (int i = 0; i < 100000; ++i) {
        bool ok = false;
        const QVariant n = c.Scalar(still, which, &ok);
        if (!ok)
            return false;
        if (n.toLongLong() == 0)
            return true;
        QVariant released;
        if (!callOn(c, QStringLiteral("pg_advisory_unlock"), l, &released) || !released.toBool())
            return false;
    }
    return false;
}

/** Inside the read's transaction, before the text runs: each lock the connection holds is taken again for
 *  the transaction, in its own form (granted at once: the session holds it). Should the text let go of the
 *  session's hold (a function calling pg_advisory_unlock, which no scan sees), the lock stays with this
 *  connection until the transaction ends, and no other session takes it meanwhile. */
bool guardLocks(Connection& c, const QList<AdvisoryLock>& held)
{
    for (const AdvisoryLock& l : held)
        if (!callOn(c, QStringLiteral("pg_advisory_xact_lock"), l))
            return false;
    return held.isEmpty() || c.Execute(QStringLiteral("SAVEPOINT qv_user_select")) >= 0;
}

/** Inside the read's transaction, after the text ran (or failed: its savepoint is rolled back first, the
 *  guards stay), each lock held before is held again by the session: one release of the session's hold
 *  (false, and nothing let go, when the text let go of it; the guard keeps the lock either way), then one
 *  take. What is restored: the lock, in its form, never let go meanwhile. What is not: how often the session
 *  had taken it (pg_locks shows a lock once), so a lock taken twice that the text let go of is held once. */
bool restoreLocks(Connection& c, const QList<AdvisoryLock>& held, bool textFailed)
{
    if (held.isEmpty())
        return true;
    if (textFailed && c.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT qv_user_select")) < 0)
        return false;
    // the release of a hold the session no longer has is answered with a warning, not an error
    if (c.Execute(QStringLiteral("SET LOCAL client_min_messages = error")) < 0)
        return false;
    for (const AdvisoryLock& l : held)
        if (!callOn(c, QStringLiteral("pg_advisory_unlock"), l) || !callOn(c, QStringLiteral("pg_advisory_lock"), l))
            return false;
    return true;
}

/** After the rollback: each lock the text took and left is let go, and only those; a lock held before and
 *  now missing (the restore could not run) is taken again in its own form, without waiting. The Portuguese
 *  reason, or "" when the session holds what it held before and nothing more. */
QString settleLocks(Connection& c, const QList<AdvisoryLock>& before)
{
    QList<AdvisoryLock> after;
    if (!sessionLocks(c, &after))
        return QStringLiteral("Não foi possível ler os bloqueios da ligação à base de dados: ") + c.LastErrorText();
    for (const AdvisoryLock& l : std::as_const(after))
        if (!before.contains(l) && !letGo(c, l))
            return QStringLiteral("Não foi possível libertar os bloqueios que o comando SQL deixou na base de dados: ")
                + c.LastErrorText();
    for (const AdvisoryLock& l : before) {
        QVariant taken;
        if (!after.contains(l) && (!callOn(c, QStringLiteral("pg_try_advisory_lock"), l, &taken) || !taken.toBool()))
            return QStringLiteral("O comando SQL libertou um bloqueio que a ligação detinha e não foi possível voltar a "
                                  "tomá-lo: outra sessão pode tê-lo tomado entretanto.");
    }
    return QString();
}

/** PostgreSQL: inside a READ ONLY transaction of its own (no transaction of the connection is open, so no
 *  savepoint of the wrapper's), the server prepares the text, which refuses a second command, and runs what
 *  it prepared; the transaction is always rolled back. Session advisory locks outlive the rollback: one the
 *  text took (a function may take one on its behalf) is let go, and one the connection held before (the
 *  payments import's run lock) is guarded while the text runs and held again after it. */
RecordsetPtr runOnPostgres(Connection& c, const QString& body, QString* why, const Recordset::RowsRead& rowsRead)
{
    QList<AdvisoryLock> before;
    if (!sessionLocks(c, &before) || c.Execute(QStringLiteral("START TRANSACTION READ ONLY")) < 0) {
        *why = c.LastErrorText();
        return nullptr;
    }
    RecordsetPtr rs;
    bool prepared = false;
    if (!guardLocks(c, before)) {
        *why = c.LastErrorText();
    } else {
        PGconn* pg = detail::PostgresHandle(c.database());
        PGresult* statement = pg ? PQprepare(pg, "qv_user_select", body.toUtf8().constData(), 0, nullptr) : nullptr;
        prepared = PQresultStatus(statement) == PGRES_COMMAND_OK;
        if (!prepared && pg) {
            const QSqlError e = detail::PgError(pg, statement);
            *why = QStringLiteral("Erro na base de dados: ")
                + detail::FailureText(Backend::PostgreSQL, e.nativeErrorCode(), e.databaseText());
            qv::KeepFailureDetail(*why, e.databaseText());
        } else if (!prepared) {
            *why = c.LastErrorText();
        }
        PQclear(statement);
        if (prepared) {
            rs = c.OpenRecordset(body, {}, rowsRead); // the text the server prepared: one statement, its rows streamed
            if (!rs)
                *why = c.LastErrorText();
        }
        restoreLocks(c, before, !rs); // settled below when it could not run
    }
    c.Execute(QStringLiteral("ROLLBACK"));
    if (prepared)
        c.Execute(QStringLiteral("DEALLOCATE qv_user_select"));
    const QString unsettled = settleLocks(c, before);
    if (!unsettled.isEmpty()) {
        *why = unsettled;
        return nullptr;
    }
    return rs;
}

/** True when the text, read as PostgreSQL reads names (so "pg_advisory_unlock", U&"..." and
 *  pg_catalog."..." spell the function too), calls one of its advisory-lock functions. */
bool callsAdvisoryLocks(const QString& names)
{
    static const QRegularExpression call(QStringLiteral("\\bpg_(try_)?advisory_\\w*\\s*\\("));
    return call.match(names).hasMatch();
}

} // namespace

bool IsSingleSelect(const QString& sql)
{
    QString code;
    if (!codeOf(sql, &code))
        return false;
    code = code.trimmed();
    while (code.endsWith(u';'))
        code = code.chopped(1).trimmed();
    // A ";" left outside quotes and comments starts a second statement.
    if (code.contains(u';'))
        return false;
    const QString first = code.section(QRegularExpression(QStringLiteral("[\\s(]+")), 0, 0, QString::SectionSkipEmpty).toUpper();
    return first == QLatin1String("SELECT") || first == QLatin1String("WITH");
}

RecordsetPtr RunReadOnlySelect(Connection& c, const QString& sql, QString* why, const Recordset::RowsRead& rowsRead)
{
    QString reason;
    const auto refuse = [&](const QString& text) -> RecordsetPtr {
        if (why)
            *why = text;
        return nullptr;
    };
    const QString oneSelect = QStringLiteral("O comando SQL só pode ser uma única instrução SELECT.");
    if (!IsSingleSelect(sql))
        return refuse(oneSelect);
    if (c.backend() == Backend::PostgreSQL) {
        QString names;
        if (!codeOf(sql, &names, Reading::Names)) // a quote the server would leave open
            return refuse(oneSelect);
        if (callsAdvisoryLocks(names))
            return refuse(QStringLiteral("O comando SQL não pode tomar nem libertar bloqueios da base de dados (funções pg_advisory)."));
    }
    if (c.InTransaction())
        return refuse(QStringLiteral("O comando SQL não pode ser executado durante uma transacção."));
    if (!c.State())
        return refuse(QStringLiteral("A ligação à base de dados está fechada ou não é válida neste contexto."));
    QString body = sql.trimmed();
    while (body.endsWith(u';'))
        body = body.chopped(1).trimmed();
    RecordsetPtr rs;
    if (c.backend() == Backend::PostgreSQL) {
        rs = runOnPostgres(c, body, &reason, rowsRead);
    } else {
        if (c.Execute(QStringLiteral("PRAGMA query_only = 1")) < 0)
            return refuse(c.LastErrorText());
        // prepared first: SQLite refuses a second statement in the text
        rs = c.OpenRecordset(body, {}, rowsRead);
        if (!rs)
            reason = c.LastErrorText();
        c.Execute(QStringLiteral("PRAGMA query_only = 0"));
    }
    if (!rs)
        return refuse(reason);
    // read again the same way
    QPointer<Connection> self(&c);
    rs->SetSource([self, sql]() -> RecordsetPtr { return self ? RunReadOnlySelect(*self, sql) : nullptr; });
    return rs;
}

} // namespace qv::db
