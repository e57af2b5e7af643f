#pragma once
/** @file The maker's upgrade checker ("QvUpgrade.General") and notification popup ("QvNotify.General"):
 *  small stand-ins of ours. Nothing is downloaded or installed on this platform: the checker always
 *  answers that there is no new version, and installing only says it is not available. */
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace launcher {

class UpgradeChecker : public QObject {
    Q_OBJECT
public:
    /** Answers on callback (NotNovaVersao_Alert) once the caller's event loop runs again. */
    Q_INVOKABLE void Check(QObject* callback, int version);
    /** Installing upgrades is not available here: says so. */
    Q_INVOKABLE void Install(int version);

    /** The last version a check received (process-wide; for the launcher's own diagnostics). */
    static int LastCheckedVersion();
};

class NotifyPopup : public QObject {
    Q_OBJECT
public:
    /** Shows a notice; a click would call RetornoQVNotify on owner. Here the notice is a message box. */
    Q_INVOKABLE void Show(int kind, const QString& title, const QString& text, QObject* owner,
                          const QString& procedureCode, bool flag);
};

void RegisterUpgradeStandIns();

} // namespace launcher
