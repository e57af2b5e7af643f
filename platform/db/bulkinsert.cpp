// Connection::InsertRows: many rows into one table in few round trips. Each value is stored or refused as
// the driver's road stores or refuses it. On PostgreSQL each value is written as the driver's own literal: the
// rows go through COPY (text form) where the column type's input takes that literal as the driver's EXECUTE
// does, the others in INSERTs of the literals, converted by the server as the driver's are. On SQLite one kept
// statement of sqlite3's, bound as the driver binds.
#include "connection.h"
#include "connectionprivate.h"
#include "dialect.h"
#include "internal.h"
#include <QHash>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <algorithm>
#include <libpq-fe.h>

namespace qv::db {

namespace {

/** "INSERT INTO t (a, b) VALUES (?, ?)". */
QString OneRowInsert(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype c = 0; c < columns.size(); ++c)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

using detail::ColumnTaking;

ColumnTaking takingOf(const QByteArray& type)
{
    if (type == "int2" || type == "int4" || type == "int8")
        return {true, false, false};
    if (type == "numeric")
        return {true, true, false};
    if (type == "text" || type == "varchar" || type == "citext")
        return {true, false, true};
    return {};
}

/** How each column takes COPY's fields; empty when the table does not take COPY as it takes the INSERT (no such
 *  table or column, a view, rules, row security, a column generated always). */
QList<ColumnTaking> copyTaking(PGconn* pg, const QString& table, const QStringList& columns)
{
    static const char* const sql =
        "SELECT a.attname, t.typname, c.relkind IN ('r', 'p') AND NOT c.relhasrules AND NOT c.relrowsecurity"
        " AND a.attidentity <> 'a' AND a.attgenerated = '' FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid"
        " AND a.attnum > 0 AND NOT a.attisdropped JOIN pg_type t ON t.oid = a.atttypid WHERE c.oid = to_regclass($1)";
    const QByteArray name = table.toUtf8();
    const char* values[1] = {name.constData()};
    PGresult* r = PQexecParams(pg, sql, 1, nullptr, values, nullptr, nullptr, 0);
    QHash<QString, ColumnTaking> byName;
    for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
        if (PQgetvalue(r, i, 2)[0] == 't')
            byName.insert(QString::fromUtf8(PQgetvalue(r, i, 0)), takingOf(QByteArray(PQgetvalue(r, i, 1))));
    PQclear(r);
    QList<ColumnTaking> taking;
    for (const QString& column : columns) {
        const auto it = byName.constFind(column.toLower());
        if (it == byName.cend())
            return {};
        taking << *it;
    }
    return taking;
}

/** Appends the COPY field (text form) that stores what the driver's literal stores in a column taking k; false
 *  when COPY would store or refuse it otherwise (out is then left part written). */
bool AppendCopyField(QString& out, QStringView literal, const ColumnTaking& k)
{
    if (literal == u"NULL") {
        out += QStringLiteral("\\N");
        return true;
    }
    const qsizetype n = literal.size();
    if (literal.startsWith(u'\'')) {
        for (qsizetype i = 1; i < n; ++i) {
            const QChar ch = literal.at(i);
            if (ch == u'\'') {
                if (i + 1 == n)
                    return true;
                if (literal.at(i + 1) != u'\'')
                    return false; // more than one literal
                ++i;
            }
            switch (ch.unicode()) {
            case u'\\': out += QStringLiteral("\\\\"); break;
            case u'\t': out += QStringLiteral("\\t"); break;
            case u'\n': out += QStringLiteral("\\n"); break;
            case u'\r': out += QStringLiteral("\\r"); break;
            default: out += ch;
            }
        }
        return false;
    }
    // a bare number: [-]digits[.digits][e[+-]digits]
    const auto digitsFrom = [&literal, n](qsizetype at) {
        while (at < n && literal.at(at) >= u'0' && literal.at(at) <= u'9')
            ++at;
        return at;
    };
    const qsizetype first = literal.startsWith(u'-') ? 1 : 0;
    qsizetype at = digitsFrom(first);
    if (at == first)
        return false;
    const bool leadingZero = literal.at(first) == u'0' && (at - first > 1 || first == 1);
    bool whole = true;
    if (at < n && literal.at(at) == u'.') {
        const qsizetype end = digitsFrom(at + 1);
        if (end == at + 1)
            return false;
        at = end;
        whole = false;
    }
    if (at < n && (literal.at(at) == u'e' || literal.at(at) == u'E')) {
        qsizetype from = at + 1;
        if (from < n && (literal.at(from) == u'+' || literal.at(from) == u'-'))
            ++from;
        at = digitsFrom(from);
        if (at == from)
            return false;
        whole = false;
    }
    if (at != n || !(whole ? k.wholes : k.decimals) || (k.text && leadingZero))
        return false;
    out += literal;
    return true;
}

/** Sends rows to one table in their order: runs of rows through COPY, the others in INSERTs of the driver's
 *  literals (about a megabyte each). */
class RowWriter {
public:
    RowWriter(PGconn* pg, QByteArray copyHead, QString insertHead)
        : m_pg(pg), m_copyHead(std::move(copyHead)), m_insertHead(std::move(insertHead))
    {
    }
    /** A row as COPY's line. */
    bool copy(const QString& line)
    {
        if (!m_insert.isEmpty() && !runInsert())
            return false;
        m_copy += line;
        return m_copy.size() < Chunk || sendCopy();
    }
    /** A row as "(literal, ...)". */
    bool insert(const QString& tuple)
    {
        if ((m_copying || !m_copy.isEmpty()) && !endCopy())
            return false;
        m_insert += (m_insert.isEmpty() ? m_insertHead : QStringLiteral(", ")) + tuple;
        return m_insert.size() < InsertText || runInsert();
    }
    /** Sends what is left; false on the first failure (error()). */
    bool finish()
    {
        if (m_failed) {
            if (m_copying)
                endCopy();
            return false;
        }
        return (m_insert.isEmpty() || runInsert()) && endCopy();
    }
    QSqlError error() const { return m_error; }

private:
    static constexpr qsizetype Chunk = 1 << 17;      // characters of COPY's lines per message
    static constexpr qsizetype InsertText = 1 << 20; // one INSERT of about a megabyte at most

    /** Keeps the first failure, the server's words before the link's (a COPY the server ended is "no COPY in
     *  progress" to libpq until its answer is read). */
    bool fail(const PGresult* r)
    {
        if (!m_failed || (r && !m_serverSaid)) {
            m_error = detail::PgError(m_pg, r);
            m_serverSaid = r != nullptr;
        }
        m_failed = true;
        return false;
    }
    /** The last answer of the command sent, read to its end; false when it is not status. */
    bool answered(ExecStatusType status)
    {
        bool ok = true;
        while (PGresult* r = PQgetResult(m_pg)) {
            if (ok && PQresultStatus(r) != status)
                ok = fail(r);
            PQclear(r);
        }
        return ok;
    }
    bool runInsert()
    {
        const QByteArray text = m_insert.toUtf8();
        m_insert.clear();
        return (PQsendQuery(m_pg, text.constData()) == 1 || fail(nullptr)) && answered(PGRES_COMMAND_OK);
    }
    bool sendCopy()
    {
        if (!m_copying) {
            PGresult* r = PQexec(m_pg, m_copyHead.constData());
            const bool started = PQresultStatus(r) == PGRES_COPY_IN;
            if (!started)
                fail(r);
            PQclear(r);
            if (!started)
                return false;
            m_copying = true;
        }
        const QByteArray data = m_copy.toUtf8();
        m_copy.clear();
        return PQputCopyData(m_pg, data.constData(), int(data.size())) == 1 || fail(nullptr);
    }
    bool endCopy()
    {
        if (!m_failed && !m_copy.isEmpty())
            sendCopy();
        if (!m_copying)
            return !m_failed;
        m_copying = false;
        if (PQputCopyEnd(m_pg, m_failed ? "envio interrompido" : nullptr) != 1)
            fail(nullptr);
        return answered(PGRES_COMMAND_OK) && !m_failed;
    }

    PGconn* m_pg;
    QByteArray m_copyHead;
    QString m_insertHead, m_copy, m_insert;
    bool m_copying = false, m_failed = false, m_serverSaid = false;
    QSqlError m_error;
};

} // namespace

qint64 Connection::InsertRows(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows)
{
    const bool named = IsPlainName(table) && !columns.isEmpty()
        && std::all_of(columns.cbegin(), columns.cend(), IsPlainName);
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
    // Inside the caller's transaction a failed call undoes only itself, as any command does; in a transaction
    // of its own, or in an all-or-nothing one that a failure ends whole, there is nothing to mark.
    const bool mark = InTransaction() && d->mode == TransactionMode::StatementUndo;
    Transaction t(*this); // all rows or none, unless the caller's transaction decides
    QSqlQuery marker(database());
    if (mark && !marker.exec(QStringLiteral("SAVEPOINT qv_insert_rows"))) {
        commandFailed(marker.lastError(), QStringLiteral("InsertRows"));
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
        if (mark && undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_insert_rows")))
            undo.exec(QStringLiteral("RELEASE SAVEPOINT qv_insert_rows"));
        return -1;
    }
    if (mark)
        marker.exec(QStringLiteral("RELEASE SAVEPOINT qv_insert_rows"));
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
    PGconn* pg = State() ? detail::PostgresHandle(database()) : nullptr;
    if (!pg) {
        closedError(QStringLiteral("InsertRows"));
        return false;
    }
    if (PQtransactionStatus(pg) == PQTRANS_ACTIVE) // the end of an answer the driver left unread
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
    const QSqlDriver* driver = database().driver();
    const bool plainStrings = detail::PlainStringLiterals(driver);
    // texts between quotes are COPY's fields only when the driver writes them as they are; the columns' types
    // are read once per transaction (no other session changes a table this one has written to before it ends)
    QList<ColumnTaking> taking;
    if (plainStrings) {
        const QString key = table.toLower() + QLatin1Char('|') + columns.join(QLatin1Char(',')).toLower();
        if (d->takingsAt != TransactionSerial() || d->takingsSchema != d->schema || TransactionSerial() == 0) {
            d->takings.clear();
            d->takingsAt = TransactionSerial();
            d->takingsSchema = d->schema;
        }
        const auto known = d->takings.constFind(key);
        taking = known != d->takings.cend() ? *known : copyTaking(pg, table, columns);
        if (known == d->takings.cend() && d->takingsAt != 0)
            d->takings.insert(key, taking);
    }
    const QString names = columns.join(QStringLiteral(", "));
    RowWriter out(pg, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, names).toUtf8(),
                  QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, names));
    QSqlField field;
    QString fields, literal;
    const auto literalOf = [&](const QVariant& v) {
        literal.clear();
        detail::AppendLiteral(literal, driver, field, BindValue(v), plainStrings);
        return literal;
    };
    bool ok = true;
    for (qsizetype i = 0; ok && i < rows.size(); ++i) {
        const QVariantList& row = rows.at(i);
        bool copied = !taking.isEmpty();
        fields.clear();
        for (qsizetype c = 0; copied && c < row.size(); ++c) {
            if (c)
                fields += u'\t';
            copied = AppendCopyField(fields, literalOf(row.at(c)), taking.at(c));
        }
        if (copied) {
            fields += u'\n';
            ok = out.copy(fields);
            continue;
        }
        QString tuple(u'(');
        for (qsizetype c = 0; c < row.size(); ++c)
            tuple += (c ? QStringLiteral(", ") : QString()) + literalOf(row.at(c));
        ok = out.insert(tuple + u')');
    }
    if (!out.finish() || !ok) {
        commandFailed(out.error(), QStringLiteral("InsertRows"));
        return false;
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
