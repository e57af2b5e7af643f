#pragma once
/** @file The data layer's forward-only reader: a query read row by row, so a long read never holds more
 *  than a batch of rows; several streams may be open at once on one connection.
 *
 *  SQLite: the prepared statement is stepped as rows are asked for. PostgreSQL: a cursor of the
 *  connection's transaction (one of its own when none is open, rolled back once the last row or a failure
 *  is read, or with the stream: it only read),
 *  fetched in batches; the statement's values reach it through settings of the transaction, so every value
 *  stays a bound parameter. A stream opened with batch Alone runs no cursor: the statement runs as it
 *  stands and its rows come as the server sends them, in one round trip; no other command may run on the
 *  connection until its last row is read (one that does ends the stream with a failure, never with fewer
 *  rows and no failure). Inside a transaction where a failed statement undoes only itself it is read
 *  through a cursor all the same. Values come as the driver gives them (money unrounded on SQLite: take it with
 *  qv::Currency::fromVariant; SQLite dates as text).
 *
 *      RowStream rows(c, "SELECT a, b FROM t WHERE k = ? ORDER BY a", {k});
 *      while (rows.Next())
 *          use(rows.Value(0), rows.Value(1));
 *      if (rows.Failed())
 *          return fail(rows.Error()); */
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace qv::db {

class Connection;

class RowStream {
public:
    /** The batch of a stream read alone on its connection. */
    static constexpr int Alone = 0;

    /** Opens the query. sql holds "?" for params and no "?" inside its literals but in quotes. */
    RowStream(Connection& c, const QString& sql, const QVariantList& params = {}, int batch = 2000);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    /** Moves to the next row (the first at the first call); false at the end and on failure (then Failed()). */
    bool Next();
    /** A value of the current row. */
    QVariant Value(int column) const;
    /** The number of columns (0 when the query failed). */
    int FieldCount() const;
    /** The index of a column by name (any case), -1 when absent or when the query failed. */
    int FieldIndex(const QString& name) const;
    bool Failed() const { return !m_error.isEmpty(); }
    /** Why it failed, in Portuguese ("" when it did not). */
    QString Error() const { return m_error; }

private:
    struct Direct;
    struct Cursor;
    Connection& m_c;
    std::unique_ptr<Direct> m_direct;
    std::unique_ptr<Cursor> m_cursor;
    QString m_error;
    bool fetch();
    void end();
};

} // namespace qv::db
