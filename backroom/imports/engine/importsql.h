#pragma once
/** @file Statements of an import run, on the run's connection: each text is prepared once per connection
 *  (the connection keeps it) and runs with bound values. A run that rolls back whole on a failure begins its
 *  transaction as all or nothing, and its statements then run without the per-command savepoint. */
#include "connection.h"
#include "parentlocks.h"
#include <QHash>
#include <QList>
#include <QSet>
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

    /** Inside an all-or-nothing transaction (on) rows are held per table and written in groups, and a
     *  parent row is kept once; otherwise each row is written and each parent kept at once. */
    void SetHolding(bool on) { m_holding = on; }
    /** One row of the contact id into table: head is "INSERT INTO t (columns) VALUES ", row its values,
     *  marks the row's "(?, ...)" when it holds more than marks. */
    bool insertRow(const QString& table, const QString& head, const QVariantList& row, qint64 id, const QString& marks = QString());
    /** Writes the rows held for table when the contact id has one (before reading or changing its rows). */
    bool flushRows(const QString& table, qint64 id);
    /** Writes every row held for table. */
    bool flushTable(const QString& table);
    /** Writes every row held, table by table in the order they first came. */
    bool flushRows();
    /** ParentLocks::Keep, once per row inside the run's transaction (the lock lasts until it ends). */
    bool keep(const QList<qv::db::ParentRow>& parents);

private:
    struct Held {
        QString table, head, marks;
        int width = 0;
        QVariantList values;
        QSet<qint64> ids;
    };
    bool holding() const { return m_holding && m_c.InTransaction(); }
    bool write(Held& h);

    qv::db::Connection& m_c;
    QString m_error;
    bool m_holding = false;
    QList<Held> m_held;
    QSet<QString> m_kept;
};

} // namespace qv::imports
