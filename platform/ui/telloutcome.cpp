/*
 * Turns an outcome into a message box or an error report.
 */
#include "telloutcome.h"
#include "faultlog.h"
#include <QWidget>

namespace qv {

bool TellOutcome(const Outcome& o, const QString& module, const QString& procedure, const QString& caption,
                 QWidget* window)
{
    if (o.refused()) {
        MsgBox(o.message, o.style, o.title.isEmpty() ? caption : o.title);
        // Runs after the box is answered; a hidden window or a missing or disabled control leaves
        // the focus alone.
        if (window && !o.focus.isEmpty() && window->isVisible())
            if (auto* w = window->findChild<QWidget*>(o.focus); w && w->isEnabled())
                w->setFocus();
    } else if (o.failed()) {
        ReportErrorText(module, procedure, o.message);
    }
    return o.done();
}

} // namespace qv
