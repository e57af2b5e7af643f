#pragma once
/** @file A query read forward row by row, so a long read never holds more than a batch of rows; several
 *  streams may be open at once on one connection.
 *
 *  SQLite: the prepared statement is stepped as rows are asked for. PostgreSQL: a cursor of the
 *  connection's transaction (one of its own when none is open), fetched in batches; the statement's
 *  values reach it through settings of the transaction, so every value stays a bound parameter.
 *  Values come as the driver gives them: take money with Money() and dates with StreamDate(). */
#include "connection.h"
#include <QDateTime>
#include <QVariant>
#include <memory>
#include <optional>

namespace qv::fiscal {

class RowStream {
public:
    /** Opens the query. sql holds "?" for params and no "?" inside its literals but in quotes. */
    RowStream(qv::db::Connection& c, const QString& sql, const QVariantList& params = {}, int batch = 2000);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    /** Moves to the next row; false at the end and on failure (then failed() tells). */
    bool next();
    /** A value of the current row. */
    QVariant value(int column) const;
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    struct Sqlite;
    struct Cursor;
    qv::db::Connection& m_c;
    std::unique_ptr<Sqlite> m_lite;
    std::unique_ptr<Cursor> m_cursor;
    QString m_error;
};

/** A stored date and time as the record sets read it (QDateTime, or SQLite's "yyyy-mm-dd hh:mm:ss"). */
QDateTime StreamDate(const QVariant& v);

} // namespace qv::fiscal
