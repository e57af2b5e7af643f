/*
 * Records fault reports for a test to inspect. install registers a factory for the class name, and
 * Report appends to a static list, so the records outlive the reporter objects.
 */
#pragma once
// A stand-in "QvFaultLog.General" that keeps the five texts of every report.
#include "components.h"
#include <QObject>
#include <QStringList>

class CaptureReporter : public QObject {
    Q_OBJECT
public:
    static QList<QStringList>& reports()
    {
        static QList<QStringList> r;
        return r;
    }
    static void install()
    {
        // uninstall leaves the list filled, so reports from an earlier test are dropped here.
        reports().clear();
        qv::Components::RegisterClass(QStringLiteral("QvFaultLog.General"), [] { return new CaptureReporter; });
    }
    static void uninstall() { qv::Components::UnregisterClass(QStringLiteral("QvFaultLog.General")); }

    // Invokable, so that it can be called by name through Qt's meta-object.
    Q_INVOKABLE void Report(const QString& title, const QString& label, const QString& module, const QString& procedure,
                            const QString& message)
    {
        reports().append({title, label, module, procedure, message});
    }
    Q_INVOKABLE void CheckReports() {}
};
