/*
 * Decides whether a trapped failure is worth reporting and hands it to the shared reporter in qv.
 * Both numbered and description-only reports take the same path: a blank description is first
 * filled from the error number, then ShouldReport filters, then the text goes out. Filling has to
 * come before filtering, since the blank test would otherwise drop failures that carry only a
 * number.
 */
#include "moderrors.h"
#include "components.h"
#include "faultlog.h"
#include <QObject>
#include <memory>

namespace modErrors {

bool ShouldReport(int number, const QString& description, bool skip3709, bool skipBlank)
{
    if (number == 0)
        return false;
    if (skip3709 && number == ErrConnectionClosed)
        return false;
    // Trimming makes a description of spaces alone count as blank.
    if (skipBlank && description.trimmed().isEmpty())
        return false;
    return true;
}

QString NumberedMessage(int number, const QString& description)
{
    return QStringLiteral("Error Number = ") + QString::number(number) + QStringLiteral(" | Description = ")
        + description;
}

void Report(const QString& title, const QString& label, const QString& module, const QString& procedure,
            const QString& message)
{
    qv::ReportTexts(title, label, module, procedure, message);
}

namespace {
/** A failure without words takes its number's, so it is never passed over for want of them. */
RtError worded(const RtError& err)
{
    return {err.number, err.description.trimmed().isEmpty() ? qv::ErrorNumberText(err.number) : err.description};
}
} // namespace

void ReportNumbered(const QString& title, const QString& label, const QString& module, const QString& procedure,
                    const RtError& err, bool skip3709, bool skipBlank)
{
    Q_UNUSED(skipBlank);
    const RtError e = worded(err);
    // Number 0 stops here even if it was just given words, and so does 3709 unless skip3709 is
    // false.
    if (!ShouldReport(e.number, e.description, skip3709, true))
        return;
    // ReportError is used only when both texts are empty; a title without a label, or the reverse,
    // goes through Report.
    if (title.isEmpty() && label.isEmpty())
        qv::ReportError(module, procedure, e.number, e.description, skip3709);
    else
        Report(title, label, module, procedure, NumberedMessage(e.number, e.description));
}

void ReportDescription(const QString& title, const QString& label, const QString& module, const QString& procedure,
                       const RtError& err, bool skip3709, bool skipBlank)
{
    Q_UNUSED(skipBlank);
    const RtError e = worded(err);
    if (!ShouldReport(e.number, e.description, skip3709, true))
        return;
    // The description alone is the message; the notice still knows the number.
    qv::ReportTexts(title, label, module, procedure, e.description, e.number);
}

} // namespace modErrors
