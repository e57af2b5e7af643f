#pragma once
/** @file The round trips a PostgreSQL connection makes to its server, counted from the protocol it speaks: libpq
 *  traces every message of the connection (PQtrace), and each run of messages the client sends that the
 *  server's first answer follows is one round trip, whatever road sent them (the driver's queries, the data
 *  layer's pipeline and COPY). A connection to SQLite makes none. */
#include "connection.h"
#include <QPointer>
#include <cstdio>

namespace qv::test {

class RoundTripCounter {
public:
    /** Starts counting c's round trips (c open; on SQLite ok() is false and count() stays 0). Once c is
     *  closed nothing more is counted; c may be closed or gone before the counter. */
    explicit RoundTripCounter(qv::db::Connection& c);
    ~RoundTripCounter();
    RoundTripCounter(const RoundTripCounter&) = delete;
    RoundTripCounter& operator=(const RoundTripCounter&) = delete;
    bool ok() const { return m_pg != nullptr; }
    /** The round trips since the start or the last reset. */
    qint64 count();
    void reset();

    /** The trace as it is read (for the stream's callbacks). */
    struct Reader {
        qint64 trips = 0;
        char last = 0;         ///< the direction of the last message, 'F' (to the server) or 'B'
        int column = 0;        ///< characters of the current line seen, up to 2
        char direction = 0;    ///< the current line's first character
    };

private:
    QPointer<qv::db::Connection> m_c;
    void* m_pg = nullptr;
    FILE* m_file = nullptr;
    Reader m_reader;
};

} // namespace qv::test
