#pragma once
/** @file A visible mark of the keyboard focus for controls whose look does not show it (lists drawn
 *  without a frame, flat boxes): a one-pixel line in the highlight colour around the control while it
 *  has the focus. */
class QWidget;

namespace qv {

/** Gives control the mark; the mark is its child, takes no mouse and no focus, and goes with it. */
void MarkFocus(QWidget* control);

} // namespace qv
