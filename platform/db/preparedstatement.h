#pragma once
/** @file A statement prepared once on a connection and run again and again with other values: bulk writes
 *  (seeding, benchmarks, the SQLite road of InsertRows). Values are converted as Execute's parameters
 *  (Connection::BindValue). Every failure is told in the connection's Errors() and answered false.
 *
 *      std::optional<PreparedStatement> q = c.Prepare("INSERT INTO t (a, b) VALUES (?, ?)");
 *      if (!q || !q->RunBatch({as, bs}))
 *          return fail(c.LastErrorText());
 *
 *  Reads go through OpenRecordset, or RowStream when the rows must not all be held at once. */
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

class QSqlQuery;

namespace qv::db {

class Connection;

class PreparedStatement {
public:
    PreparedStatement(PreparedStatement&& other) noexcept;
    PreparedStatement& operator=(PreparedStatement&& other) noexcept;
    ~PreparedStatement();

    /** The value of the index-th "?" (from 0) for the next Run. */
    void Bind(int index, const QVariant& value);
    /** Runs once with the values bound; the rows changed, -1 on failure. */
    qint64 Run();
    /** Runs once per row: columns[i] holds the values of the i-th "?" for every row, all of one length.
     *  False on failure (rows before the failing one stay, unless a transaction is rolled back). */
    bool RunBatch(const QList<QVariantList>& columns);

private:
    friend class Connection;
    PreparedStatement(Connection& c, std::unique_ptr<QSqlQuery> q, const QString& source);
    /** Tells the connection what a run wrote (PostgreSQL, inside a transaction). */
    void wrote(qint64 rows);
    Connection* m_c;
    std::unique_ptr<QSqlQuery> m_q;
    QString m_source;
    QStringList m_writes; // the tables its text writes
};

} // namespace qv::db
