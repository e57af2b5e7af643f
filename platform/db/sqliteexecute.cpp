// Every statement on SQLite runs on a statement of sqlite3's own that the connection keeps by its text:
// bound as the Qt driver binds (the same stored bytes), stepped here, its rows read as the driver reads them
// and its failures worded as the driver words them. sqlite3 prepares a kept statement again inside a step
// when another program changed a table it reads; its columns are read after that step, never kept from an
// earlier run.
#include "connectionprivate.h"
#include "internal.h"
#include "sqltokens.h"
#include <QSqlError>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace qv::db {

namespace {

/** Binds v (a value of Connection::BindValue) at i as the driver does: Null, blobs, whole numbers and
 *  doubles as such, texts as UTF-16, any other kind as its text. v outlives the step. */
int bindAsDriver(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (detail::DriverNull(v))
        return sqlite3_bind_null(st, i);
    switch (v.metaType().id()) {
    case QMetaType::QByteArray: {
        const auto* b = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, i, v.toLongLong());
    case QMetaType::QString: {
        const auto* s = static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(st, i, s->utf16(), int(s->size() * qsizetype(sizeof(QChar))), SQLITE_STATIC);
    }
    default: {
        const QString s = v.toString();
        return sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * qsizetype(sizeof(QChar))), SQLITE_TRANSIENT);
    }
    }
}

QString messageOf(sqlite3* h)
{
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(h)));
}

/** Only blanks, comments and ";" after the first statement. */
bool nothingAfter(const QString& sql, const void* tail)
{
    if (!tail)
        return true;
    const qsizetype at = (static_cast<const QChar*>(tail) - sql.constData());
    return NothingButSeparators(sql.mid(at), Backend::SQLite);
}

} // namespace

std::optional<qint64> ConnectionInternals::SqliteRun(Connection& c, const QString& sql, const QVariantList& params,
                                                    RecordsetPtr* rows, const Recordset::RowsRead& rowsRead, const QString& source)
{
    Connection::Private& d = *c.d;
    sqlite3* h = detail::SqliteHandle(d.db);
    const int n = int(params.size());
    const auto failed = [&](const QSqlError& err) -> std::optional<qint64> {
        c.commandFailed(err, source);
        return -1;
    };
    detail::StatementCache::Kept* k = d.kept.find(sql, n, d.schema);
    if (!k) {
        sqlite3_stmt* made = nullptr;
        const void* tail = nullptr;
        const int rc = sqlite3_prepare16_v3(h, sql.utf16(), int(sql.size() * qsizetype(sizeof(QChar))), SQLITE_PREPARE_PERSISTENT,
                                            &made, &tail);
        detail::SqliteStatementPtr st(made);
        if (rc != SQLITE_OK)
            return failed(QSqlError(QStringLiteral("Unable to execute statement"), messageOf(h), QSqlError::StatementError,
                                    QString::number(rc)));
        if (!nothingAfter(sql, tail)) {
            if (!rows)
                return std::nullopt; // several statements: Execute runs them one by one
            return failed(QSqlError(QStringLiteral("Unable to execute multiple statements at a time"), QString(),
                                    QSqlError::StatementError, QString::number(SQLITE_MISUSE)));
        }
        if (st && sqlite3_bind_parameter_count(st.get()) != n)
            return failed(QSqlError(QStringLiteral("Parameter count mismatch"), QString(), QSqlError::StatementError));
        k = d.kept.keep(sql, n, d.schema);
        k->stmt = std::move(st);
    }
    d.columns = &k->columns;
    sqlite3_stmt* st = k->stmt.get();
    if (!st) { // nothing but a comment
        if (rows)
            *rows = Recordset::FromRows({}, {});
        return 0;
    }
    if (sqlite3_stmt_busy(st))
        sqlite3_reset(st);
    QVarLengthArray<QVariant, 8> values(n); // alive until the statement lets go of them: bound without a copy
    for (int i = 0; i < n; ++i) {
        values[i] = c.BindValue(params.at(i));
        const int rc = bindAsDriver(st, i + 1, values[i]);
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(st);
            return failed(QSqlError(QStringLiteral("Unable to bind parameters"), messageOf(h), QSqlError::StatementError, QString::number(rc)));
        }
    }
    const auto done = [st, n] {
        sqlite3_reset(st);
        if (n > 0)
            sqlite3_clear_bindings(st);
    };
    int rc = sqlite3_step(st);
    qint64 changed = 0;
    if (rows) {
        *rows = detail::ReadSqliteRows(st, &rc, rowsRead, &k->columns);
    } else if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        changed = sqlite3_changes64(h);
        rc = SQLITE_DONE;
    }
    if (rc == SQLITE_DONE) {
        done();
        return changed < 0 ? 0 : changed;
    }
    if (rows)
        rows->reset();
    // as the driver words a failed step: its code (the generic ones as reset gives them) and SQLite's text
    const int code = rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT ? sqlite3_reset(st) : rc;
    const QSqlError err(QStringLiteral("Unable to fetch row"), rc == SQLITE_SCHEMA && code == SQLITE_SCHEMA
                            ? QStringLiteral("as colunas mudaram durante a leitura")
                            : messageOf(h),
                        QSqlError::ConnectionError, QString::number(code));
    done();
    if (rc == SQLITE_SCHEMA) {
        d.columns = nullptr;
        d.kept.drop(sql); // prepared afresh next time
    }
    return failed(err);
}

std::optional<qint64> ConnectionInternals::SqliteBatch(Connection& c, const QString& sql, const QVariantList& params)
{
    sqlite3* h = detail::SqliteHandle(c.d->db);
    const auto failed = [&c, h](sqlite3_stmt* st) -> std::optional<qint64> {
        const QString words = messageOf(h);
        c.addError(ErrCommand, QStringLiteral("Erro na base de dados: %1").arg(detail::SqliteErrorText(sqlite3_errcode(h), words)),
                   QStringLiteral("Execute"), QStringLiteral("%1 [%2]").arg(words).arg(sqlite3_errcode(h)));
        sqlite3_finalize(st);
        return -1;
    };
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = utf8.constData();
    qint64 total = 0;
    int next = 0;
    while (tail && *tail) {
        sqlite3_stmt* st = nullptr;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(h, tail, -1, &st, &rest) != SQLITE_OK)
            return failed(st);
        tail = rest;
        if (!st)
            continue;
        const int np = sqlite3_bind_parameter_count(st);
        QVarLengthArray<QVariant, 8> values(np);
        for (int i = 0; i < np; ++i) {
            values[i] = next < params.size() ? c.BindValue(params.at(next++)) : QVariant();
            if (bindAsDriver(st, i + 1, values[i]) != SQLITE_OK)
                return failed(st);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            return failed(st);
        total += sqlite3_changes64(h);
        sqlite3_finalize(st);
    }
    return total;
}

} // namespace qv::db
