/*
 * Holds the window as an owned object with a borrowed interface pointer beside it; a null pointer
 * sends each call by name instead.
 */
#include "progressrun.h"

namespace qv {

ProgressRun::ProgressRun()
{
    m_object.reset(Components::CreateObject(ProgressWindowClassId, &m_error));
    // The cast gives null both for a failed creation and for a window without the interface.
    m_window = qobject_cast<IProgressWindow*>(m_object.get());
}

ProgressRun::~ProgressRun()
{
    if (m_open)
        Close();
}

void ProgressRun::call(const char* member, QVariantList args)
{
    if (m_object)
        CallByName(m_object.get(), QString::fromLatin1(member), args);
}

void ProgressRun::Start(int maximum, const QString& message, const QString& title, int flag)
{
    if (!m_object)
        return;
    m_open = true;
    QString m = message, t = title;
    if (m_window)
        m_window->Start(maximum, m, t, flag);
    else
        call("Start", {maximum, m, t, flag});
}

void ProgressRun::Advance(int step)
{
    if (m_window)
        m_window->Advance(step);
    else
        call("Advance", {step});
}

void ProgressRun::Close()
{
    // Cleared first, so the destructor closes nothing twice.
    m_open = false;
    if (m_window)
        m_window->Close();
    else
        call("Close", {});
}

} // namespace qv
