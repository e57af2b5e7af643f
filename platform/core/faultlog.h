#pragma once
/** @file The error convention: trap, report through "QvFaultLog.General", return the default. */
#include <QString>

namespace qv {

/** Error numbers that the convention passes over. */
constexpr int ErrConnectionClosed = 3709;

/** Creates "QvFaultLog.General" and calls Report with the five texts: application title, application
 *  label, form or module name, procedure name, and "Error Number = <n> | Description = <d>".
 *  Does nothing when number is 0, or 3709 when skip3709, or description is blank when skipBlank.
 *  A failure the user would otherwise meet as silence (FailureNotice) is also shown to them, once,
 *  through the prompter's Notice. Never throws, never fails. */
void ReportError(const QString& module, const QString& procedure, int number, const QString& description,
                 bool skip3709 = true, bool skipBlank = true);
/** The short Portuguese notice the user is shown for a reported error number: a component or record
 *  class that cannot be created (429), an object not set (91), no printer (482); empty for the others,
 *  which go to the log alone. */
QString FailureNotice(int number, const QString& description);
/** Shows FailureNotice through the prompter's Notice, unless it is empty or the same notice was shown
 *  less than two seconds ago (one failure reported by each caller up the chain). ReportError calls it;
 *  a reporter of its own (modErrors) calls it after its report. */
void ShowFailureNotice(int number, const QString& description);

/** The same with the description alone as the fifth text (the variant some procedures use). */
void ReportErrorText(const QString& module, const QString& procedure, const QString& description);

/** The one reporter under both: hands the five texts to a fresh "QvFaultLog.General" (the log's own writer
 *  when the registry cannot make one or the call fails). Never throws. */
void ReportTexts(const QString& title, const QString& label, const QString& module, const QString& procedure,
                 const QString& message);

/** The application title and label reported with every error (set once by each program or plugin). */
void SetApplicationTitle(const QString& title, const QString& label);

/** The log the reporter appends to: <data root>/Zelt Software/Logs/QvFaultLog.log. */
QString FaultLogPath();

} // namespace qv
