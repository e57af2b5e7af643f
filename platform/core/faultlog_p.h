#pragma once
// Inside the reporter: what faultlog.cpp and failurenotice.cpp share.
#include <QString>

namespace qv::faultdetail {

/** One failure told by several callers up one chain, or read again: true when a report of the same failure
 *  (the same message and server's words, or from another module or procedure a description holding the
 *  other's) was written in this pass of the event loop or less than two seconds ago; otherwise records this
 *  one and answers false. */
bool AlreadyLogged(const QString& message, const QString& detail, const QString& where);
/** The description inside a report's message ("Error Number = n | Description = d" gives d and n). */
QString DescriptionOf(const QString& message, int* number = nullptr);

} // namespace qv::faultdetail
