#pragma once
/** @file One run's progress window, created by class identity and released with the run. */
#include "components.h"
#include "iprogresswindow.h"
#include <QString>
#include <memory>

namespace qv {

/** Creates the progress window by its class identity (the suite's window, or a test double registered
 *  in its place) and drives it early bound when it implements IProgressWindow, else by name.
 *
 *      qv::ProgressRun progress;
 *      if (progress.error()) ... // creation failed: end the run through its failure path
 *      progress.Start(rows, QStringLiteral("Publicando as cartas ..."), QStringLiteral("Maillings"));
 *      for (...) { ...; progress.Advance(); }
 *      progress.Close();
 *
 *  The destructor closes a window that was started and not closed (failure paths), then releases it.
 *  Calls after a failed creation do nothing. Widget-free: engines may use it. */
class ProgressRun {
public:
    ProgressRun();
    ~ProgressRun();
    ProgressRun(const ProgressRun&) = delete;
    ProgressRun& operator=(const ProgressRun&) = delete;

    /** Why the window could not be created (number 0 when it was). */
    ComponentError error() const { return m_error; }
    void Start(int maximum, const QString& message, const QString& title, int flag = 0);
    void Advance(int step = 1);
    void Close();

private:
    void call(const char* member, QVariantList args);

    std::unique_ptr<QObject> m_object;
    IProgressWindow* m_window = nullptr;
    ComponentError m_error;
    bool m_open = false;
};

} // namespace qv
