/*
 * Counts round trips by handing libpq a trace stream whose writes land in a small parser instead
 * of a file. The constructor attaches the stream, libpq fills it as messages pass, and the parser
 * keeps its tally in m_reader. On SQLite or a closed connection nothing is attached and the tally
 * stays 0.
 */
#include "roundtrips.h"
#include <QSqlDriver>
#include <libpq-fe.h>

namespace qv::test {

namespace {

/** A trace line starts with "F\t" or "B\t" (no time stamps): the message's direction. */
ssize_t readTrace(void* cookie, const char* data, size_t size)
{
    // Parser state lives in the Reader because a write may end in the middle of a line.
    auto* r = static_cast<RoundTripCounter::Reader*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        const char ch = data[i];
        if (ch == '\n') {
            r->column = 0;
            continue;
        }
        if (r->column == 0)
            r->direction = ch;
        else if (r->column == 1 && ch == '\t' && (r->direction == 'F' || r->direction == 'B')) {
            // Only the first B after an F counts: directions F F B B F B make 2 trips.
            if (r->direction == 'B' && r->last == 'F')
                ++r->trips;
            r->last = r->direction;
        }
        if (r->column < 2)
            ++r->column;
    }
    return ssize_t(size);
}

PGconn* handleOf(qv::db::Connection& c)
{
    if (c.backend() != qv::db::Backend::PostgreSQL || c.State() != 1)
        return nullptr;
    const QVariant h = c.database().driver() ? c.database().driver()->handle() : QVariant();
    // The cast below holds only for a PGconn*, so the type name is checked first.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

} // namespace

RoundTripCounter::RoundTripCounter(qv::db::Connection& c) : m_c(&c)
{
    PGconn* pg = handleOf(c);
    if (!pg)
        return;
    cookie_io_functions_t io{};
    io.write = readTrace;
    m_file = fopencookie(&m_reader, "w", io);
    if (!m_file)
        return;
    PQtrace(pg, m_file);
    PQsetTraceFlags(pg, PQTRACE_SUPPRESS_TIMESTAMPS);
    m_pg = pg;
}

RoundTripCounter::~RoundTripCounter()
{
    // a connection closed since has freed the handle (and traced nothing more)
    if (m_pg && m_c && handleOf(*m_c) == m_pg)
        PQuntrace(static_cast<PGconn*>(m_pg));
    if (m_file)
        std::fclose(m_file);
}

qint64 RoundTripCounter::count()
{
    if (m_file)
        std::fflush(m_file);
    return m_reader.trips;
}

void RoundTripCounter::reset()
{
    // Flushes first, or lines buffered before the reset would be counted after it.
    count();
    m_reader.trips = 0;
}

} // namespace qv::test
