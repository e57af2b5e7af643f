#pragma once
/** @file The counter's two clocks. The length of a run comes from the database server's clock (its start
 *  and end are both the server's times); the workstation's clock only drives the elapsed-time display,
 *  corrected by the difference between the two clocks measured when the list is filled. Tests install a
 *  clock of their own and never sleep. */
#include "connection.h"
#include <QDateTime>

namespace timekeeper {

class CounterClock {
public:
    virtual ~CounterClock() = default;
    /** The workstation's current local date and time. */
    virtual QDateTime Workstation() const;
    /** The database server's current local date and time, read on c; invalid when it cannot be read. */
    virtual QDateTime Server(qv::db::Connection& c) const;
};

/** The clock in use: the real one unless another was installed. */
CounterClock& Clock();
/** Installs a clock (not owned); nullptr goes back to the real one. */
void SetClock(CounterClock* clock);

/** The counter's GetServerDate: the server's date and time through Clock(), 01-01-1900 when it cannot be
 *  read (nothing is reported). */
QDateTime GetServerDate(qv::db::Connection& c);

} // namespace timekeeper
