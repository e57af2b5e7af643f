// Execute on PostgreSQL inside a transaction where a failed statement undoes only itself: the savepoint,
// the statement and the savepoint's release travel together through libpq's pipeline, one round trip. The
// statement is prepared on the server as the driver prepares it and run as the driver runs it, so its values
// are stored or refused exactly as on the driver's road.
#include "connectionprivate.h"
#include "internal.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUuid>
#include <libpq-fe.h>

namespace qv::db {

namespace {

/** "?" outside quotes as $1, $2... (the driver's own prepare numbers them the same way). */
QByteArray numbered(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar closing;
    int count = 0;
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            out += ch;
        } else if (ch == u'?') {
            out += QStringLiteral("$%1").arg(++count);
        } else {
            if (ch == u'\'' || ch == u'"' || ch == u'`')
                closing = ch;
            out += ch;
        }
    }
    return out.toUtf8();
}

bool stale(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("26000")
        || (code == QLatin1String("0A000") && e.databaseText().contains(QLatin1String("cached plan")));
}

bool simple(PGconn* pg, const char* sql)
{
    PGresult* r = PQexec(pg, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

/** Sends commands in one pipeline and reads their answers: each command's first result goes to read(i, r);
 *  false when the link failed (*err). */
template <class Send, class Read>
bool pipeline(PGconn* pg, int commands, Send send, Read read, QSqlError* err)
{
    if (PQenterPipelineMode(pg) != 1) {
        *err = detail::PgError(pg, nullptr);
        return false;
    }
    bool sent = send() && PQpipelineSync(pg) == 1;
    for (int i = 0; sent && i < commands; ++i) {
        PGresult* r = PQgetResult(pg);
        if (!r) {
            sent = false;
            break;
        }
        read(i, r);
        PQclear(r);
        while (PGresult* more = PQgetResult(pg)) // the end of this command's answer
            PQclear(more);
    }
    if (sent) {
        PGresult* sync = PQgetResult(pg);
        sent = PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
    }
    if (!sent)
        *err = detail::PgError(pg, nullptr);
    PQexitPipelineMode(pg);
    return sent;
}

} // namespace

QSqlError detail::PgError(PGconn* pg, const PGresult* r)
{
    QString text = QString::fromUtf8(r ? PQresultErrorMessage(r) : "");
    if (text.trimmed().isEmpty())
        text = QString::fromUtf8(PQerrorMessage(pg));
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    if (!code.isEmpty())
        text += QStringLiteral("(%1)").arg(code);
    return QSqlError(QStringLiteral("QPSQL: Unable to create query"), text,
                     PQstatus(pg) == CONNECTION_BAD ? QSqlError::ConnectionError : QSqlError::StatementError, code);
}

bool detail::DriverNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(v.constData())->isNull();
    default:
        return false;
    }
}

bool detail::PlainStringLiterals(const QSqlDriver* driver)
{
    QSqlField probe(QString(), QMetaType::fromType<QString>());
    probe.setValue(QStringLiteral("'\\"));
    return driver->formatValue(probe) == QLatin1String("'''\\'");
}

void detail::AppendLiteral(QString& out, const QSqlDriver* driver, QSqlField& field, const QVariant& v, bool plainStrings)
{
    // as the driver writes a bound value into its EXECUTE: the server then takes it exactly as from the driver.
    // Whole numbers and texts, most of a bulk insert, are written here as the driver writes them (its texts only
    // when the server keeps backslashes as they are; tst_binding holds both roads to the same stored values).
    switch (v.metaType().id()) {
    case QMetaType::Int:
        out += QString::number(*static_cast<const int*>(v.constData()));
        return;
    case QMetaType::LongLong:
        out += QString::number(*static_cast<const qlonglong*>(v.constData()));
        return;
    case QMetaType::QString: {
        const auto* s = static_cast<const QString*>(v.constData());
        if (!plainStrings || s->isNull())
            break;
        out += u'\'';
        for (const QChar ch : *s) {
            if (ch == u'\'')
                out += u'\'';
            out += ch;
        }
        out += u'\'';
        return;
    }
    default:
        break;
    }
    field.setMetaType(v.metaType());
    if (DriverNull(v))
        field.clear();
    else
        field.setValue(v);
    out += driver->formatValue(field);
}

std::optional<qint64> ConnectionInternals::PipelinedExecute(Connection& c, const QString& sql, const QVariantList& params)
{
    Connection::Private& d = *c.d;
    PGconn* pg = detail::PostgresHandle(d.db);
    if (!pg || PQpipelineStatus(pg) != PQ_PIPELINE_OFF)
        return std::nullopt;
    if (PQtransactionStatus(pg) == PQTRANS_ACTIVE) {
        // the end of an answer the driver left unread
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
    }
    if (PQtransactionStatus(pg) != PQTRANS_INTRANS)
        return std::nullopt; // a transaction already failed: the usual road says so
    static const char* const kSavepoint = "SAVEPOINT qv_statement";
    static const char* const kRelease = "RELEASE SAVEPOINT qv_statement";
    const auto undo = [pg] { return simple(pg, "ROLLBACK TO SAVEPOINT qv_statement") && simple(pg, kRelease); };
    QSqlError err;
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto it = d.pgKept.find(sql);
        detail::Replanning replanning;
        replanning.writtenAt = d.pgWritten;
        if (it != d.pgKept.end() && (it->second.schema != d.schema || it->second.replanning.due(d.pgWritten))) {
            if (it->second.schema == d.schema)
                replanning = it->second.replanning; // prepared again as the run grows, its count goes on
            simple(pg, ("DEALLOCATE " + it->second.name).constData());
            FreshenBeforeReplan(c);
            d.pgKept.erase(it);
            it = d.pgKept.end();
        }
        if (it == d.pgKept.end()) {
            if (int(d.pgKept.size()) >= Connection::KeptStatementLimit) {
                auto oldest = d.pgKept.begin();
                for (auto k = d.pgKept.begin(); k != d.pgKept.end(); ++k)
                    if (k->second.used < oldest->second.used)
                        oldest = k;
                simple(pg, ("DEALLOCATE " + oldest->second.name).constData());
                d.pgKept.erase(oldest);
            }
            // prepared under a savepoint of its own, in one round trip
            detail::PgStatement st;
            st.replanning = replanning;
            st.name = "qv_p" + QByteArray::number(++d.pgNames);
            st.writes = detail::WrittenTables(sql);
            st.schema = d.schema;
            const QByteArray text = numbered(sql);
            bool ok = true;
            const bool linked = pipeline(
                pg, 3,
                [&] {
                    return PQsendQueryParams(pg, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                        && PQsendPrepare(pg, st.name.constData(), text.constData(), 0, nullptr) == 1
                        && PQsendQueryParams(pg, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
                },
                [&](int, PGresult* r) {
                    if (ok && PQresultStatus(r) != PGRES_COMMAND_OK) {
                        ok = false;
                        err = detail::PgError(pg, r);
                    }
                },
                &err);
            if (!linked || !ok) {
                if (linked)
                    undo();
                c.commandFailed(err, QStringLiteral("Execute"));
                return -1;
            }
            it = d.pgKept.emplace(sql, std::move(st)).first;
        }
        detail::PgStatement& st = it->second;
        st.used = ++d.pgUses;
        // the values go as the driver's literals into an EXECUTE of the prepared statement, as the driver runs
        // it: the server converts each to its parameter's type as it does for the driver (1e+20 into a BIGINT
        // is out of range, a number into BYTEA is refused, 100000.0 into text is "100000")
        QString execute = QStringLiteral("EXECUTE ") + QString::fromLatin1(st.name) + QStringLiteral(" (");
        const QSqlDriver* driver = d.db.driver();
        QSqlField field;
        for (qsizetype i = 0; i < params.size(); ++i) {
            if (i)
                execute += QStringLiteral(", ");
            detail::AppendLiteral(execute, driver, field, c.BindValue(params.at(i)));
        }
        execute += u')';
        // the savepoint, the statement and the release as one text: one message, one round trip, one parse
        const QByteArray batch = QByteArray(kSavepoint) + "; " + execute.toUtf8() + "; " + kRelease;
        bool ok = true;
        qint64 rows = 0;
        if (PQsendQuery(pg, batch.constData()) != 1) {
            ok = false;
            err = detail::PgError(pg, nullptr);
        }
        for (int i = 0; PGresult* r = PQgetResult(pg); ++i) {
            const ExecStatusType s = PQresultStatus(r);
            if (ok && s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
                ok = false;
                err = detail::PgError(pg, r);
            } else if (i == 1 && ok) {
                rows = QByteArray(PQcmdTuples(r)).toLongLong();
            }
            PQclear(r);
        }
        const bool linked = PQstatus(pg) == CONNECTION_OK;
        if (linked && ok) {
            d.pgWritten += quint64(rows);
            d.wroteTo(st.writes);
            return rows;
        }
        if (linked)
            undo();
        if (linked && attempt == 0 && stale(err)) {
            d.pgKept.erase(sql); // prepared again on the next pass
            continue;
        }
        c.commandFailed(err, QStringLiteral("Execute"));
        return -1;
    }
    c.commandFailed(err, QStringLiteral("Execute"));
    return -1;
}

} // namespace qv::db
