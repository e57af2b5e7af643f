#pragma once
/** @file Telling an engine's answer to the user: a refusal in a message box (its own title, else the caption)
 *  with the focus sent to the control it names; a failure through the error convention, whose reporter keeps
 *  it in the log and shows it to the user (its notice, under the caption of the window the user is in). */
#include "outcome.h"
#include <QString>

class QWidget;

namespace qv {

/** Shows a refusal, or reports a failure under module/procedure (logged and shown); true when the outcome is done. The focus goes
 *  to window's child named by the refusal when window is given, visible and the child enabled. */
bool TellOutcome(const Outcome& o, const QString& module, const QString& procedure, const QString& caption,
                 QWidget* window = nullptr);

} // namespace qv
