/*
 * Runs one prepared query again and again for a Connection. Run and RunBatch both check that the
 * connection is open, execute, report a failure to the connection, and on success hand the row
 * count to wrote, which feeds the connection's PostgreSQL bookkeeping. The connection is held by
 * plain pointer, so it must outlive the statement.
 */
#include "preparedstatement.h"
#include "connection.h"
#include "connectionprivate.h"
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace qv::db {

PreparedStatement::PreparedStatement(Connection& c, std::unique_ptr<QSqlQuery> q, const QString& source)
    : m_c(&c), m_q(std::move(q)), m_source(source)
{
    if (c.backend() == Backend::PostgreSQL)
        m_writes = detail::WrittenTables(m_q->lastQuery());
}

void PreparedStatement::wrote(qint64 rows)
{
    Connection::Private& d = *m_c->d;
    if (d.backend != Backend::PostgreSQL)
        return;
    // An unknown count arrives as -1; without the clamp the unsigned cast would turn it into a
    // huge number.
    d.pgWritten += quint64(std::max<qint64>(rows, 0));
    d.wroteTo(m_writes);
}

PreparedStatement::PreparedStatement(PreparedStatement&& other) noexcept = default;
PreparedStatement& PreparedStatement::operator=(PreparedStatement&& other) noexcept = default;
PreparedStatement::~PreparedStatement() = default;

void PreparedStatement::Bind(int index, const QVariant& value) { m_q->bindValue(index, m_c->BindValue(value)); }

qint64 PreparedStatement::Run()
{
    if (!m_c->State()) {
        m_c->closedError(m_source);
        return -1;
    }
    if (!m_q->exec()) {
        m_c->commandFailed(m_q->lastError(), m_source);
        return -1;
    }
    const qint64 n = m_q->numRowsAffected();
    // The count is read before this, because a finished query is inactive and answers -1.
    m_q->finish();
    wrote(n);
    // An unknown count becomes 0, since -1 tells the caller of failure.
    return n < 0 ? 0 : n;
}

bool PreparedStatement::RunBatch(const QList<QVariantList>& columns)
{
    if (!m_c->State()) {
        m_c->closedError(m_source);
        return false;
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QVariantList values;
        values.reserve(columns.at(i).size());
        for (const QVariant& v : columns.at(i))
            values.append(m_c->BindValue(v));
        m_q->bindValue(int(i), values);
    }
    if (!m_q->execBatch()) {
        m_c->commandFailed(m_q->lastError(), m_source);
        return false;
    }
    m_q->finish();
    wrote(columns.isEmpty() ? 0 : columns.first().size());
    return true;
}

} // namespace qv::db
