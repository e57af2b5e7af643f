#pragma once
/** @file The date boxes of every window. A click in a box selects the day, month, year, hour or minute
 *  under it, so that the digits typed next replace that part; a date typed over a selection of several
 *  parts (Ctrl+A, or a drag) fills the parts from the first one, "01-01-2026" as well as "01012026" or
 *  "1/1/2026", whatever separators the box shows; in an empty box (one that shows its minimum as a blank
 *  special text) typing starts from today's date. Qt's own box puts only the cursor there on a click,
 *  and mixes a date typed over a whole selection with the one it held. */
#include <functional>

class QDateEdit;
class QObject;
class QDateTimeEdit;
class QWidget;

namespace qv {

/** A new date box (QDateEdit) with the suite's typing. Its format, range and pop-up are the caller's. */
QDateEdit* NewDateBox(QWidget* parent = nullptr);
/** A new date-and-time box (QDateTimeEdit) with the suite's typing. */
QDateTimeEdit* NewDateTimeBox(QWidget* parent = nullptr);
/** Gives a box made elsewhere the suite's typing; once per box. */
void GiveDateTyping(QDateTimeEdit* box);
/** Runs run (in context) when box's date changes, except while a date is being typed into it: a typed
 *  date runs it once, when the typing ends (Enter, or the focus leaving the box). For a window that
 *  refills on every change, so that the halves of a typed date ("01-01-1900" on the way to
 *  "01-01-2026") are never taken for the user's choice. */
void WhenDateSettles(QDateTimeEdit* box, QObject* context, const std::function<void()>& run);

} // namespace qv
