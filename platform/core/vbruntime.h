#pragma once
/** @file The runtime conversions the system relies on, with the Portuguese conventions
 *  it assumes (decimal comma, "." thousands, dd-mm-yyyy), independent of the machine locale. */
#include "currency.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv {

/** VB Format(value, pattern) with Portuguese separators. Number patterns: sections separated by ";"
 *  (positive;negative;zero), "0", "#", ",", ".", "%", literal text and quoted text, "€".
 *  Date patterns: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss (case-insensitive, "Hh:Nn:Ss").
 *  Empty pattern: general text. Empty/Null value gives "". A text that is not numeric is returned as is
 *  for a number pattern; a number with a date pattern is a date serial (days since 30-12-1899).
 *  Display rounding is VB's: a double is taken to 15 significant digits, then halves go away from zero
 *  (0.125 -> "0,13", 2.675 -> "2,68"); Currency and integers are exact. Also "0.00E+00" patterns and the
 *  named formats ("Fixed", "Standard", "Percent", "Short Date", "Long Time", "Yes/No", ...). */
QString Format(const QVariant& value, const QString& pattern = QString());

/** VB IsNumeric as a Portuguese Windows answers it: "1.234,5", "-3", " 12 ", "1e3" are numeric; "", "abc",
 *  "1,2,3" are not. Numbers (int, double, Currency) are numeric, Null and Empty are not. As on Windows the
 *  "." thousands separator is accepted anywhere in the whole part ("1.2" reads as 12); a trailing sign,
 *  brackets for negatives, a "€" and "&H" hex are accepted too. */
bool IsNumeric(const QVariant& value);
/** VB CDbl for numeric text in the Portuguese convention; *ok=false when not numeric. */
double ToDouble(const QVariant& value, bool* ok = nullptr);
/** Currency from Portuguese numeric text ("1.234,56") or a number; nullopt when not numeric. */
std::optional<Currency> ToCurrency(const QVariant& value);

/** VB IsDate with day-month-year order: "31-12-2024", "31/12/2024", "2024-12-31", "31-12-2024 10:05". */
bool IsDate(const QVariant& value);
/** VB CDate: parses the forms IsDate accepts; an invalid QDateTime when it cannot. */
QDateTime ToDate(const QVariant& value);
/** The system's "no date": 01-01-1900 00:00:00. */
QDateTime NoDate();
/** True when the value is Empty, Null, not a date, or 01-01-1900. */
bool IsNoDate(const QVariant& value);
/** VB date serial (days since 30-12-1899 with the time as a fraction) and back. */
double DateToSerial(const QDateTime& dt);
QDateTime SerialToDate(double serial);

/** Rounds half to the even neighbour at the given decimals (VB Round / CInt / CLng). The double is taken
 *  exactly as stored, with exact decimal arithmetic: 0.125 (stored exactly) gives 0.12, while 2.675 (stored
 *  as 2.67499999...) gives 2.67 and 2.665 (stored as 2.66500000...04) gives 2.67. */
double RoundHalfEven(double value, int decimals = 0);
/** CInt/CLng: half to even, to a whole number. */
qint64 ToLongHalfEven(double value);
/** Whether a QMetaType id is one of the whole-number types (Int, Long, LongLong, Short, Char and their
 *  unsigned forms). */
bool IsWholeNumberType(int metaTypeId);

/** Twips to pixels at 15 twips per pixel times the scale; halves to even. */
int TwipsToPixels(double twips, double scale = 1.0);
/** Pixels to twips at 15 twips per pixel divided by the scale. */
int PixelsToTwips(double pixels, double scale = 1.0);

/** VB Trim/LTrim/RTrim remove spaces only; Left/Right/Mid are QString's left/right/mid. */
QString VbTrim(const QString& s);
/** VB UCase/LCase are QString::toUpper/toLower. */

} // namespace qv
