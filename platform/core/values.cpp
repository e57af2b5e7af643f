/*
 * Turns loosely typed values into text, truth, money or a default, settling Empty and Null before
 * any conversion is tried. The two truth readers share one order: Boolean, then Currency, then a
 * number, and last the word "True". The month functions are separate and each keeps its last
 * answer per thread.
 */
#include "values.h"

namespace qv {

namespace {

bool saysTrue(const QVariant& v)
{
    return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString TextOrEmpty(const QVariant& v)
{
    return IsEmptyOrNull(v) ? QString() : v.toString();
}

bool IsTrueMinusOne(const QVariant& v)
{
    if (IsEmptyOrNull(v))
        return false;
    // Must come before the number conversion, where a Boolean true becomes 1 and would fail the
    // test for -1.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>() == Currency::fromUnits(-1);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // The word is looked at only when no number could be read, so "1" is false without reaching
    // saysTrue.
    return ok ? n == -1 : saysTrue(v);
}

bool IsNonZero(const QVariant& v)
{
    if (IsEmptyOrNull(v))
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>() != Currency();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d != 0 : saysTrue(v);
}

Currency MoneyOrZero(const QVariant& v)
{
    return Currency::fromVariant(v).value_or(Currency());
}

QVariant LeftOutAs(const QVariant& v, const QVariant& fallback)
{
    return IsEmpty(v) ? fallback : v;
}

QVariant NullAs(const QVariant& v, const QVariant& fallback)
{
    return IsEmptyOrNull(v) ? fallback : v;
}

// A run asks for the same month on every line: the last one is kept per thread (a local time costs a
// time-zone look-up).
QDateTime MonthFirstMoment(int year, int month)
{
    static thread_local int y = 0, m = 0;
    static thread_local QDateTime kept;
    // The validity check forces the first call to compute, and an invalid month such as 13 is
    // computed again on each call.
    if (year != y || month != m || !kept.isValid()) {
        kept = QDateTime(QDate(year, month, 1), QTime(0, 0));
        y = year;
        m = month;
    }
    return kept;
}

QDateTime MonthLastMoment(int year, int month)
{
    static thread_local int y = 0, m = 0;
    static thread_local QDateTime kept;
    if (year != y || month != m || !kept.isValid()) {
        // Going to the next month's first day and back one day avoids a table of lengths: 2024-02
        // goes to 2024-03-01, then 2024-02-29.
        kept = QDateTime(QDate(year, month, 1).addMonths(1).addDays(-1), QTime(23, 59, 59));
        y = year;
        m = month;
    }
    return kept;
}

} // namespace qv
