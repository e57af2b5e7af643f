// Execute on PostgreSQL inside a transaction where a failed statement undoes only itself: the savepoint,
// the statement and the savepoint's release travel together through libpq's pipeline, one round trip.
#include "connectionprivate.h"
#include "internal.h"
#include <QLocale>
#include <QSqlError>
#include <cmath>
#include <libpq-fe.h>

namespace qv::db {

namespace {

constexpr Oid Int8Oid = 20, Int2Oid = 21, Int4Oid = 23;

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

/** A value converted for binding (Connection::BindValue) as libpq's text; nullopt for Null. A number bound to
 *  a whole-number parameter is rounded as the server rounds it (half away from zero). */
std::optional<QByteArray> textOf(const QVariant& v, Oid type)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "1" : "0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::UChar:
        return QByteArray::number(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isnan(d))
            return QByteArray("NaN");
        if (std::isinf(d))
            return QByteArray(d > 0 ? "Infinity" : "-Infinity");
        if (type == Int2Oid || type == Int4Oid || type == Int8Oid)
            return QByteArray::number(qint64(std::round(d)));
        return QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
    case QMetaType::QByteArray:
        return QByteArray("\\x") + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

/** The error of a result (or of the link when there is none), worded as the driver words it. */
QSqlError errorOf(PGconn* pg, const PGresult* r)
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
        *err = errorOf(pg, nullptr);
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
        *err = errorOf(pg, nullptr);
    PQexitPipelineMode(pg);
    return sent;
}

} // namespace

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
        if (it != d.pgKept.end() && it->second.schema != d.schema) {
            simple(pg, ("DEALLOCATE " + it->second.name).constData());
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
            // prepared (and its parameters' types read) under a savepoint of its own, in one round trip
            detail::PgStatement st;
            st.name = "qv_p" + QByteArray::number(++d.pgNames);
            st.schema = d.schema;
            const QByteArray text = numbered(sql);
            bool ok = true;
            const bool linked = pipeline(
                pg, 4,
                [&] {
                    return PQsendQueryParams(pg, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                        && PQsendPrepare(pg, st.name.constData(), text.constData(), 0, nullptr) == 1
                        && PQsendDescribePrepared(pg, st.name.constData()) == 1
                        && PQsendQueryParams(pg, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
                },
                [&](int i, PGresult* r) {
                    const ExecStatusType s = PQresultStatus(r);
                    if (ok && s != PGRES_COMMAND_OK) {
                        ok = false;
                        err = errorOf(pg, r);
                    } else if (i == 2) {
                        for (int p = 0; p < PQnparams(r); ++p)
                            st.types << PQparamtype(r, p);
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
        QVector<std::optional<QByteArray>> texts;
        QVector<const char*> values;
        texts.reserve(params.size());
        for (qsizetype i = 0; i < params.size(); ++i)
            texts << textOf(c.BindValue(params.at(i)), i < st.types.size() ? st.types.at(i) : 0);
        for (const auto& t : std::as_const(texts))
            values << (t ? t->constData() : nullptr);
        bool ok = true;
        qint64 rows = 0;
        const bool linked = pipeline(
            pg, 3,
            [&] {
                return PQsendQueryParams(pg, kSavepoint, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                    && PQsendQueryPrepared(pg, st.name.constData(), int(values.size()), values.constData(), nullptr, nullptr, 0) == 1
                    && PQsendQueryParams(pg, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
            },
            [&](int i, PGresult* r) {
                const ExecStatusType s = PQresultStatus(r);
                if (ok && s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
                    ok = false;
                    err = errorOf(pg, r);
                } else if (i == 1 && ok) {
                    rows = QByteArray(PQcmdTuples(r)).toLongLong();
                }
            },
            &err);
        if (linked && ok)
            return rows;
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
