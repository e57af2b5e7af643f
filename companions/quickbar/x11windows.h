#pragma once
/** @file Bringing a top-level window to the front by its title on an X display (_NET_ACTIVE_WINDOW when
 *  a window manager keeps it, else raise and focus). Elsewhere nothing is raised. */
#include <QString>

namespace quickbar {

/** The window titled exactly title, else the first whose title begins with it; false when none. */
bool RaiseWindowByTitle(const QString& title);
/** True when a top-level window has that title (or one beginning with it) on the X display. */
bool WindowWithTitleExists(const QString& title);

} // namespace quickbar
