/*
 * Measures, shows and converts lengths of time with plain functions that keep no state.
 */
#include "elapsed.h"
#include "vbruntime.h"

namespace timekeeper {

qint64 RunMinutes(const QDateTime& start, const QDateTime& end)
{
    const qint64 ms = start.msecsTo(end);
    const qint64 whole = ms / 60000;
    const qint64 rest = ms % 60000;
    if (rest > 30000 || (rest == 30000 && whole % 2 != 0))
        return whole + 1;
    // Division truncates towards zero, so for an end before the start neither part is positive:
    // -90 s gives whole -1 and rest -30000, and the odd -1 moves to -2.
    if (rest < -30000 || (rest == -30000 && whole % 2 != 0))
        return whole - 1;
    return whole;
}

QString ElapsedText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    const qint64 hours = seconds / 3600;
    const int minutes = int(seconds / 60 % 60);
    const int secs = int(seconds % 60);
    const QString ms = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return ms;
    return QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0')) + ms;
}

double MinutesToHours(double minutes)
{
    return qv::RoundHalfEven(minutes / 60.0, 2);
}

} // namespace timekeeper
