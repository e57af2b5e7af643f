#pragma once
/** @file Where a window opens and whom it belongs to.
 *
 *  Every top-level window of a process that loads QvPlatformUi is placed on its first show, its whole
 *  frame (title bar and borders included) inside the free area of its screen (the screen less its
 *  panels): by the place the window asked for with SetPlace, else centred over the window it was opened
 *  from (its owner, else the active window), else on its screen. A window that the code moved before
 *  showing it keeps that place, only moved back inside the free area. Maximised, full-screen, popup and
 *  tool-tip windows are left alone. When the window system frames the window after it showed (X11 tells
 *  the frame late), the place is worked out again, unless something else has moved the window since.
 *
 *  SetOwner makes a window belong to another: it stays above its owner, closes with it and, on X11,
 *  carries WM_TRANSIENT_FOR, which Qt writes only for dialog-type windows. */
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace qv::ui {

/** Places a window can ask for. */
enum class Place {
    /** Centred over the window it was opened from, else on its screen. */
    Default,
    /** Centred on its screen's free area. */
    CentreOnScreen,
    /** Bottom right of the whole screen, 30 pixels (450 twips) above its lower edge and 1 pixel (15
     *  twips) from its right edge, frame counted; moved up or left into the free area when a panel
     *  covers that place. */
    BottomRight,
};

/** Makes window belong to owner (a window or any widget inside one): transient for owner's window, above
 *  it, closed with it. A plain window becomes a dialog-type window with the same title-bar buttons; a
 *  dialog, tool or frameless window keeps its flags. owner null: window becomes a window of its own. */
void SetOwner(QWidget* window, QWidget* owner);
/** Whether window is transient for owner's window as the window system sees it: its transient parent is
 *  owner's window and its type is one X11 marks transient (dialog, tool, popup, sheet, drawer). */
bool IsTransientFor(const QWidget* window, const QWidget* owner);
/** Keeps window out of the taskbar (on X11 its _NET_WM_STATE carries _NET_WM_STATE_SKIP_TASKBAR, kept by
 *  Qt when it maps the window); nothing on window systems without one. */
void KeepOutOfTaskbar(QWidget* window);
/** Whether window is kept out of the taskbar as the window system sees it (false without X11). */
bool IsOutOfTaskbar(const QWidget* window);
/** The place window takes on its first show (Default when never set). */
void SetPlace(QWidget* window, Place place);

/** frame moved, never resized, so that it lies inside area (top-left kept visible when it is larger). */
QRect KeepInside(const QRect& frame, const QRect& area);
/** Where a frame of size frame goes for place: screen is the whole screen, area its free part, over the
 *  frame of the window it was opened from (empty: none). Always inside area as far as the size allows. */
QRect PlaceFrame(Place place, const QSize& frame, const QRect& screen, const QRect& area, const QRect& over);

/** The height to give w for a design height: an input (line edit, combo box, date or number box) is never
 *  lower than its minimum size hint, so its text is not cut; any other widget keeps height. */
int InputHeight(const QWidget* w, int height);

/** Installs the first-show placement in the application (done by QvPlatformUi when the QApplication is
 *  created; calling it again does nothing). */
void InstallWindowPlacement();

} // namespace qv::ui
