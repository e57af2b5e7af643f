/*
 * Supplies the time from the workstation or the database server through one replaceable clock.
 * GetServerDate asks whichever clock Clock() returns, so installing another changes its answers at
 * once, and an unreadable time becomes the NoDate value.
 */
#include "counterclock.h"
#include "moddata.h"
#include "vbruntime.h"

namespace timekeeper {

namespace {
CounterClock g_real;
CounterClock* g_clock = nullptr;
} // namespace

QDateTime CounterClock::Workstation() const
{
    return QDateTime::currentDateTime();
}

QDateTime CounterClock::Server(qv::db::Connection& c) const
{
    const QVariant v = modCode::GetServerDate(c);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

CounterClock& Clock()
{
    return g_clock ? *g_clock : g_real;
}

void SetClock(CounterClock* clock)
{
    g_clock = clock;
}

QDateTime GetServerDate(qv::db::Connection& c)
{
    const QDateTime dt = Clock().Server(c);
    return dt.isValid() ? dt : qv::NoDate();
}

} // namespace timekeeper
