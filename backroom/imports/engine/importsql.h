#pragma once
/** @file Statements of an import run: each text is prepared once per run and executed with bound
 *  values straight on the connection's driver (no per-statement savepoint: a failure ends the run, whose
 *  transaction is then rolled back whole). */
#include "connection.h"
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace qv::imports {

class ImportSql {
public:
    explicit ImportSql(qv::db::Connection& c) : m_c(c) {}
    qv::db::Connection& connection() { return m_c; }
    /** Runs a statement; false with error() on failure. */
    bool exec(const QString& sql, const QVariantList& params = {});
    /** Runs a query and leaves it on its result (next() to read); nullptr with error() on failure. */
    QSqlQuery* query(const QString& sql, const QVariantList& params = {});
    /** First column of the first row (Empty without a row); false on failure. */
    bool scalar(const QString& sql, const QVariantList& params, QVariant* value);
    /** An INSERT ... RETURNING key: the new key, or 0 on failure (see error()). */
    qint64 insertReturning(const QString& sql, const QVariantList& params);
    QString error() const { return m_error; }
    /** The server's clock as SQL (GETDATE() of the old server). */
    QString now() const { return m_c.dialect().Now(); }
    /** A table name of an allow-list as an identifier of this backend. */
    QString table(const QString& name) const;

private:
    QSqlQuery* prepared(const QString& sql, const QVariantList& params);
    qv::db::Connection& m_c;
    QHash<QString, QSqlQuery> m_queries;
    QString m_error;
};

} // namespace qv::imports
