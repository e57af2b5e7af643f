// Connection::InsertRows: many rows into one table in few round trips (PostgreSQL: COPY).
#include "connection.h"
#include "internal.h"
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <libpq-fe.h>

namespace qv::db {

namespace {

bool PlainIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

/** "INSERT INTO t (a, b) VALUES (?, ?)". */
QString OneRowInsert(const QString& table, const QStringList& columns)
{
    QStringList marks;
    for (qsizetype c = 0; c < columns.size(); ++c)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

/** One field of COPY's text format; v is already converted for binding. */
void AppendCopyField(QByteArray& out, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        out += "\\N";
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out += QByteArray::number(v.toLongLong());
        return;
    case QMetaType::Double:
        out += QByteArray::number(v.toDouble(), 'g', 17);
        return;
    case QMetaType::QByteArray:
        out += "\\\\x";
        out += v.toByteArray().toHex();
        return;
    default:
        break;
    }
    const QByteArray text = v.toString().toUtf8();
    for (const char ch : text) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

} // namespace

qint64 Connection::InsertRows(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows)
{
    const bool named = PlainIdentifier(table) && !columns.isEmpty()
        && std::all_of(columns.cbegin(), columns.cend(), PlainIdentifier);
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
    Transaction t(*this); // all rows or none, unless the caller's transaction decides
    // Inside the caller's transaction a failed call undoes only itself, as any command does.
    QSqlQuery mark(database());
    if (!mark.exec(QStringLiteral("SAVEPOINT qv_insert_rows"))) {
        commandFailed(mark.lastError(), QStringLiteral("InsertRows"));
        return -1;
    }
    bool ok = true;
    if (backend() == Backend::PostgreSQL) {
        ok = copyRows(table, columns, rows);
    } else {
        // SQLite writes in process: one prepared statement run for every row.
        QSqlQuery q(database());
        q.setForwardOnly(true);
        ok = q.prepare(OneRowInsert(table, columns));
        if (!ok)
            commandFailed(q.lastError(), QStringLiteral("InsertRows"));
        for (qsizetype i = 0; ok && i < rows.size(); ++i) {
            for (int c = 0; c < n; ++c)
                q.bindValue(c, BindValue(rows.at(i).at(c)));
            if (!q.exec()) {
                commandFailed(q.lastError(), QStringLiteral("InsertRows"));
                ok = false;
            }
        }
    }
    if (!ok) {
        QSqlQuery undo(database());
        if (undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT qv_insert_rows")))
            undo.exec(QStringLiteral("RELEASE SAVEPOINT qv_insert_rows"));
        return -1;
    }
    mark.exec(QStringLiteral("RELEASE SAVEPOINT qv_insert_rows"));
    if (!t.commit())
        return -1;
    return rows.size();
}

bool Connection::copyRows(const QString& table, const QStringList& columns, const QVector<QVariantList>& rows)
{
    runHook();
    const auto done = qScopeGuard([this] { afterCommand(); });
    PGconn* pg = State() ? detail::PostgresHandle(database()) : nullptr;
    if (!pg) {
        closedError(QStringLiteral("InsertRows"));
        return false;
    }
    auto failed = [&](const QString& text) {
        commandFailed(QSqlError(text, text, QSqlError::StatementError), QStringLiteral("InsertRows"));
        return false;
    };
    const QByteArray start = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
    PGresult* r = PQexec(pg, start.constData());
    const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
    QString error = copying ? QString() : QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (!copying)
        return failed(error);
    QByteArray buffer;
    bool sent = true;
    for (qsizetype i = 0; i < rows.size() && sent; ++i) {
        const QVariantList& row = rows.at(i);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c)
                buffer += '\t';
            AppendCopyField(buffer, BindValue(row.at(c)));
        }
        buffer += '\n';
        if (buffer.size() >= (1 << 20) || i + 1 == rows.size()) {
            sent = PQputCopyData(pg, buffer.constData(), int(buffer.size())) == 1;
            buffer.clear();
        }
    }
    if (PQputCopyEnd(pg, sent ? nullptr : "envio interrompido") != 1)
        sent = false;
    bool ok = sent;
    while ((r = PQgetResult(pg)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            ok = false;
            error = QString::fromUtf8(PQresultErrorMessage(r));
        }
        PQclear(r);
    }
    if (!ok)
        return failed(error.isEmpty() ? QString::fromUtf8(PQerrorMessage(pg)) : error);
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
