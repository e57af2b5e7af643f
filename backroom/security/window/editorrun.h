#pragma once
/** @file What the security windows share: the waited-for editor run (the editor shown modeless, its
 *  caller disabled, a local event loop that ends when the editor hides; the caller enabled again on every
 *  way out), the signed-in user and the rights refusal. */
#include <QString>
#include <functional>

class QWidget;

namespace qv::security {

/** Shows editor modeless and without owner, calls setCallerEnabled(false), waits until the editor hides
 *  and calls setCallerEnabled(true). */
void RunWaited(QWidget* editor, const std::function<void(bool)>& setCallerEnabled);

/** The back office's signed-in user and scrambled sign-in password. */
QString CurrentUser();
QString CurrentPassword();
void SetCurrentPassword(const QString& scrambled);

/** CheckSecurityPolicy for the signed-in user on the shared connection; without it shows refusal
 *  (stop icon, system-modal, "Sistema de Segurança") and returns false. */
bool HoldsPolicy(const QString& policy, const QString& refusal);

/** Reports a failure under the error convention (the description alone). */
void ReportFailure(const QString& module, const QString& procedure, const QString& description);

} // namespace qv::security
