/*
 * Answers the check from a table built at construction and shows a single form, made again after
 * it was closed.
 */
#include "general.h"

namespace setupcheck {

General::General(QObject* parent) : QObject(parent), m_table(FillPrograms())
{
}

General::~General()
{
    // The pointer is null if the form has already deleted itself, and deleting null does nothing.
    delete m_window.data();
}

bool General::CheckInstall()
{
    return setupcheck::CheckInstall(m_table);
}

void General::Show()
{
    if (!m_window)
        m_window = new frmMain;
    m_window->show();
    m_window->raise();
}

} // namespace setupcheck
