#pragma once
/** @file Reading a value the one way the suite reads it: each name says its rule for Empty (nothing
 *  assigned, a left-out argument), Null (the database null) and everything else. */
#include "currency.h"
#include "qvvariant.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv {

/** The value as text; Empty and Null read as "". */
QString TextOrEmpty(const QVariant& v);

/** Truth where True is -1: Empty and Null are false, a Boolean is itself, a whole number (or Currency) is
 *  true only when it is -1, any other value only when its text is "True" (any case). */
bool IsTrueMinusOne(const QVariant& v);

/** Truth where anything but 0 is true: Empty and Null are false, a Boolean is itself, a number, a
 *  Currency or text holding a number (point decimal) is true when not 0, any other value only when its
 *  text is "True" (any case). */
bool IsNonZero(const QVariant& v);

/** The money a value holds; Empty, Null and anything that is no number read as 0. */
Currency MoneyOrZero(const QVariant& v);

/** An optional argument: fallback when left out (Empty), else the value as given, Null included. */
QVariant LeftOutAs(const QVariant& v, const QVariant& fallback);

/** A column that may be NULL: fallback when Empty or Null, else the value. */
QVariant NullAs(const QVariant& v, const QVariant& fallback);

/** The first moment of a month, 00:00:00 of its first day (local time). */
QDateTime MonthFirstMoment(int year, int month);

/** The last whole second of a month, 23:59:59 of its last day (local time). */
QDateTime MonthLastMoment(int year, int month);

} // namespace qv
