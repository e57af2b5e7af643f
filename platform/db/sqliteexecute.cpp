// Execute on SQLite of a statement with parameters the connection already keeps: bound and stepped through
// sqlite3 itself on the statement the driver prepared, bound as the driver binds (the same stored bytes) and
// failing with the driver's own error.
#include "connectionprivate.h"
#include "internal.h"
#include <QSqlError>
#include <QSqlResult>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace qv::db {

namespace {

/** Binds v (a value of Connection::BindValue) at i as the driver does; false for a kind left to the driver
 *  or a bind that failed (the driver then binds it again and words the failure). */
bool bindAsDriver(sqlite3_stmt* st, int i, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (v.isNull()) {
        rc = sqlite3_bind_null(st, i);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::QString: {
            const auto* s = static_cast<const QString*>(v.constData());
            rc = s->isNull() ? sqlite3_bind_null(st, i)
                             : sqlite3_bind_text16(st, i, s->utf16(), int(s->size() * qsizetype(sizeof(QChar))), SQLITE_STATIC);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(st, i, v.toInt());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(st, i, v.toDouble());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(st, i, v.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const auto* b = static_cast<const QByteArray*>(v.constData());
            rc = b->isNull() ? sqlite3_bind_null(st, i) : sqlite3_bind_blob(st, i, b->constData(), int(b->size()), SQLITE_STATIC);
            break;
        }
        default:
            return false;
        }
    }
    return rc == SQLITE_OK;
}

} // namespace

std::optional<qint64> ConnectionInternals::KeptSqliteExecute(Connection& c, const QString& sql, const QVariantList& params)
{
    Connection::Private& d = *c.d;
    const int n = int(params.size());
    std::shared_ptr<const RecordsetColumns>* columns = nullptr;
    void** native = nullptr;
    QSqlQuery* q = d.kept.find(sql, n, d.schema, &columns, &native);
    if (!q)
        return std::nullopt; // the usual road prepares and keeps it
    auto* st = static_cast<sqlite3_stmt*>(*native);
    if (!st) {
        st = q->result() ? detail::SqliteStatement(q->result()->handle()) : nullptr;
        if (!st || sqlite3_bind_parameter_count(st) != n)
            return std::nullopt;
        *native = st;
    }
    if (sqlite3_stmt_busy(st))
        sqlite3_reset(st);
    QVarLengthArray<QVariant, 8> values; // converted texts, alive until the statement is reset: bound without a copy
    values.reserve(n);
    bool texts = false;
    for (int i = 0; i < n; ++i) {
        const QVariant& p = params.at(i);
        const int type = p.metaType().id();
        bool bound;
        if ((type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::UInt) && !p.isNull()) {
            bound = bindAsDriver(st, i + 1, p); // a number BindValue keeps as it is
        } else {
            values.append(c.BindValue(p));
            bound = bindAsDriver(st, i + 1, values.last());
            texts = true;
        }
        if (!bound) {
            sqlite3_clear_bindings(st);
            return std::nullopt;
        }
    }
    // the statement lets go of the texts it was given before they go
    const auto done = [st, texts] {
        sqlite3_reset(st);
        if (texts)
            sqlite3_clear_bindings(st);
    };
    sqlite3* h = sqlite3_db_handle(st);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        const qint64 rows = sqlite3_changes(h);
        done();
        return rows < 0 ? 0 : rows;
    }
    // as the driver words a failed step: its code (the generic ones as reset gives them) and SQLite's text
    const int code = rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT ? sqlite3_reset(st) : rc;
    const QSqlError err(QStringLiteral("Unable to fetch row"), QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(h))),
                        QSqlError::ConnectionError, QString::number(code));
    done();
    c.commandFailed(err, QStringLiteral("Execute"));
    return -1;
}

} // namespace qv::db
