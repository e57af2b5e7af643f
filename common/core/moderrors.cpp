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

void ReportNumbered(const QString& title, const QString& label, const QString& module, const QString& procedure,
                    const RtError& err, bool skip3709, bool skipBlank)
{
    if (!ShouldReport(err.number, err.description, skip3709, skipBlank))
        return;
    if (title.isEmpty() && label.isEmpty()) {
        qv::ReportError(module, procedure, err.number, err.description, skip3709, skipBlank);
        return;
    }
    Report(title, label, module, procedure, NumberedMessage(err.number, err.description));
    qv::ShowFailureNotice(err.number, err.description);
}

void ReportDescription(const QString& title, const QString& label, const QString& module, const QString& procedure,
                       const RtError& err, bool skip3709, bool skipBlank)
{
    if (!ShouldReport(err.number, err.description, skip3709, skipBlank))
        return;
    if (title.isEmpty() && label.isEmpty())
        qv::ReportErrorText(module, procedure, err.description);
    else
        Report(title, label, module, procedure, err.description);
    qv::ShowFailureNotice(err.number, err.description);
}

} // namespace modErrors
