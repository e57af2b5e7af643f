#pragma once
/** @file What one connection sends to the PostgreSQL test cluster: its session logs every statement
 *  (log_statement = all, that session only) and the server's log is read back through the server. A
 *  statement the driver sends (the simple protocol) is one round trip; statements the data layer sends
 *  through libpq's pipeline share one. */
#include "connection.h"
#include <QString>
#include <QStringList>

namespace qv::test {

class StatementLog {
public:
    /** Starts logging c's session (c must be a superuser connection to the test cluster). */
    explicit StatementLog(qv::db::Connection& c);
    ~StatementLog();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    /** The statements c's session sent since the start or the last take, in order. */
    QStringList take();
    /** How many of statements start with prefix (case-insensitive). */
    static int count(const QStringList& statements, const QString& prefix);
    /** What of statements is not one of the caller's own statements: a savepoint set, released or rolled back
     *  to, a prepared statement freed, a text prepared a second time, the reconnect guard's probe; "" when
     *  every round trip was one statement of the caller's. */
    static QString overhead(const QStringList& statements);

private:
    qv::db::Connection& m_c;
    qv::db::Connection m_reader; // reads the log on a session of its own
    QString m_file, m_error, m_pid;
    qint64 m_offset = 0;
};

} // namespace qv::test
