#pragma once
/** @file The error report of the common library: the five texts handed to "QvFaultLog.General".
 *  Procedures trap their failures (no exceptions cross a module), decide with ShouldReport, report and
 *  return their default value. */
#include <QString>

namespace modErrors {

/** A trapped run-time failure. */
struct RtError {
    int number = 0;
    QString description;
};

/** Error numbers used by the common library. */
constexpr int ErrInvalidProcedureCall = 5;
constexpr int ErrOverflow = 6;
constexpr int ErrSubscript = 9;
constexpr int ErrTypeMismatch = 13;
constexpr int ErrObjectRequired = 424;
constexpr int ErrNoSuchMember = 438;
constexpr int ErrConnectionClosed = 3709;

/** The convention: number not 0; optionally not 3709; optionally a description that is not blank. */
bool ShouldReport(int number, const QString& description, bool skip3709 = true, bool skipBlank = true);
/** "Error Number = <n> | Description = <d>" */
QString NumberedMessage(int number, const QString& description);
/** Creates "QvFaultLog.General" and calls Report(title, label, module, procedure, message). When the
 *  reporter cannot be created the report goes to the platform's fault log instead. */
void Report(const QString& title, const QString& label, const QString& module, const QString& procedure,
            const QString& message);
/** Reports err under the convention with the numbered message; does nothing when ShouldReport is false.
 *  A blank description takes its number's words (qv::ErrorNumberText) before the convention is applied, so
 *  skipBlank passes over nothing that failed. Every report is also told to the user, once (qv::ReportTexts).
 *  An empty title/label uses the deliverable's own (qv::SetApplicationTitle). */
void ReportNumbered(const QString& title, const QString& label, const QString& module, const QString& procedure,
                    const RtError& err, bool skip3709 = true, bool skipBlank = true);
/** The same with the description alone as the message. */
void ReportDescription(const QString& title, const QString& label, const QString& module, const QString& procedure,
                       const RtError& err, bool skip3709 = true, bool skipBlank = true);

} // namespace modErrors
