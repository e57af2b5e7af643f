#pragma once
/** @file Lengths of runs and how they read. */
#include <QDateTime>
#include <QString>

namespace timekeeper {

/** Whole minutes between two instants, an exact half going to the even neighbour (90 s gives 2, 150 s 2,
 *  210 s 4). The length is taken between the instants the local times stand for, so a day on which the
 *  clocks change counts its real length (00:30 to 02:30 is 180 minutes on 27-10-2024 in Lisbon). */
qint64 RunMinutes(const QDateTime& start, const QDateTime& end);
/** The "Contador" text of an elapsed time: "Nn:Ss" under an hour, "Hh:Nn:Ss" from one hour on with all the
 *  hours (a run of 25 hours shows "25:00:00"); a negative time shows "00:00". */
QString ElapsedText(qint64 seconds);
/** Hours of a number of minutes, rounded half to even to two decimals (90 gives 1.5, 100 gives 1.67,
 *  7.5 gives 0.12). */
double MinutesToHours(double minutes);

} // namespace timekeeper
