#pragma once
/** @file Statements of an import run, on the run's connection: each text is prepared once per connection
 *  (the connection keeps it) and runs with bound values. A run that rolls back whole on a failure begins its
 *  transaction as all or nothing, and its statements then run without the per-command savepoint. */
#include "connection.h"
#include <QString>
#include <QVariantList>
#include <memory>

namespace qv::imports {

/** The rows of a query, read as a query is read: next() moves to the first row, then on. */
class ImportRows {
public:
    explicit ImportRows(qv::db::RecordsetPtr rs) : m_rs(std::move(rs)) {}
    bool next();
    QVariant value(int i) const { return m_rs->Value(i); }
    void finish() {}

private:
    qv::db::RecordsetPtr m_rs;
    bool m_started = false;
};

class ImportSql {
public:
    explicit ImportSql(qv::db::Connection& c) : m_c(c) {}
    qv::db::Connection& connection() { return m_c; }
    /** Runs a statement; false with error() on failure. */
    bool exec(const QString& sql, const QVariantList& params = {});
    /** Runs a query and reads its rows; nullptr with error() on failure. */
    std::unique_ptr<ImportRows> query(const QString& sql, const QVariantList& params = {});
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
    qv::db::Connection& m_c;
    QString m_error;
};

} // namespace qv::imports
