#pragma once
/** @file What every window of the suite assumes of its process, set before the first window of every
 *  program (and of every test that shows windows): the Portuguese (Portugal) locale, whatever LANG says
 *  (month and day names of calendars and date boxes, Qt's file dialogs), Qt's own Portuguese texts, and
 *  the design font, and where windows open (windowplace.h). Windows place their controls at design twips, 15 to a pixel (qv::TwipsToPixels);
 *  their captions were sized for an 8.25-point sans serif of 11 pixels at 96 dots per inch, whose
 *  widths Liberation Sans (metric twin of Arial) matches. QvPlatformUi applies this by itself when the
 *  QApplication is created; ApplyDesktopDefaults is there for a process that made its own changes. */
#include <QFont>

namespace qv {

/** The application font of the windows: Liberation Sans (Arial, then DejaVu Sans Condensed when it is
 *  missing) at 11 pixels whatever the screen's logical dots per inch, so captions keep the widths the
 *  twips positions were made for. */
QFont DesignFont();
/** Sets the Portuguese (Portugal) locale as the default, loads Qt's Portuguese texts and makes
 *  DesignFont the application font. Needs a QApplication; does nothing in a process without windows. */
void ApplyDesktopDefaults();

} // namespace qv
