/*
 * Reads dates from text, writes them by a pattern and converts them to and from serial day
 * numbers. Text goes through parseDateText, which tries a time, then a date, then both; ToDate
 * picks between that parser, the serial conversion and a plain date by the type of the value. A
 * time without a date is carried on SerialEpoch, and generalDate relies on this to leave the date
 * out again. Formatting walks the pattern once from left to right, and the meaning of an "m"
 * depends on the fields around it.
 */
#include "vbruntime.h"
#include "qvvariant.h"
#include "vbruntime_p.h"

#include <QRegularExpression>
#include <QTime>
#include <cmath>

// Dates: read from text, shown by a pattern, and as serial numbers.

namespace qv::vbdetail {

namespace {

// ---------------------------------------------------------------------------------------------
// Dates from text.

int twoDigitYear(int y) { return y < 30 ? 2000 + y : 1900 + y; }

// Returns 1 to 12, or 0 when the word is no month. Only the word is lowered, so table entries
// match only if they are in lower case themselves.
int monthFromName(const QString& word)
{
    const QString w = word.toLower();
    if (w.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QString full = QString::fromUtf8(MonthNames[m]);
        if (w == full || w == QString::fromUtf8(MonthShort[m]))
            return m + 1;
    }
    return 0;
}

bool parseTimePart(const QString& text, QTime* time)
{
    // Seconds and the AM/PM mark are optional, and "3:05 p.m." and "3:05p" both match. A fraction
    // of a second is accepted but not captured, so it is lost.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.\\d{1,3})?)?(?:\\s*([AaPp])\\.?[Mm]?\\.?)?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int se = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ap = m.captured(4).toLower();
    if (!ap.isEmpty()) {
        // With a mark the hour must be 1 to 12. Then 3 PM becomes 15, 12 PM stays 12 and 12 AM
        // becomes 0.
        if (h < 1 || h > 12)
            return false;
        if (ap == u"p" && h != 12)
            h += 12;
        if (ap == u"a" && h == 12)
            h = 0;
    }
    // The pattern checks only the count of digits; QTime refuses the ranges, such as 25:00 or
    // 10:75.
    const QTime t(h, mi, se);
    if (!t.isValid())
        return false;
    *time = t;
    return true;
}

bool parseDatePart(const QString& text, QDate* date)
{
    const QString s = text.trimmed();
    // Year first: 2024-12-31, 2024/12/31.
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    // Day first: 31-12-2024, 31/12/24, 31.12.2024, 31 12 2024.
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[-/. ](\\d{1,2})[-/. ](\\d{2}|\\d{4})$"));
    // Day and month only: the current year.
    static const QRegularExpression dm(QStringLiteral("^(\\d{1,2})[-/.](\\d{1,2})$"));
    // Month by name: 31 de dezembro de 2024, 31-dez-2024, 31 dezembro 2024.
    static const QRegularExpression named(
        QStringLiteral("^(\\d{1,2})(?:\\s+de\\s+|[-/. ]\\s*)([^\\d\\s./-]+)(?:\\s+de\\s+|\\s*[-/. ]\\s*)(\\d{2}|\\d{4})$"),
        QRegularExpression::CaseInsensitiveOption);
    // Stays invalid when no pattern matches, so that case ends at the range check below.
    QDate d;
    if (auto m = ymd.match(s); m.hasMatch()) {
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (auto m2 = dmy.match(s); m2.hasMatch()) {
        int y = m2.captured(3).toInt();
        // Two digits below 30 fall in the 2000s and the rest in the 1900s: 24 gives 2024, 85 gives
        // 1985.
        if (m2.captured(3).size() == 2)
            y = twoDigitYear(y);
        // Day and month are never swapped to rescue a date: 12-31-2024 asks for month 31 and is
        // refused.
        d = QDate(y, m2.captured(2).toInt(), m2.captured(1).toInt());
    } else if (auto m3 = dm.match(s); m3.hasMatch()) {
        // The result depends on today's date: 29-02 is accepted only while the current year is a
        // leap year.
        d = QDate(QDate::currentDate().year(), m3.captured(2).toInt(), m3.captured(1).toInt());
    } else if (auto m4 = named.match(s); m4.hasMatch()) {
        const int month = monthFromName(m4.captured(2));
        if (month == 0)
            return false;
        int y = m4.captured(3).toInt();
        if (m4.captured(3).size() == 2)
            y = twoDigitYear(y);
        d = QDate(y, month, m4.captured(1).toInt());
    }
    // Also refuses four-digit years below 100, such as 0050, which the patterns let through.
    if (!d.isValid() || d.year() < 100 || d.year() > 9999)
        return false;
    *date = d;
    return true;
}

} // namespace

// Writes *out only on success, so a caller's value survives text that cannot be read.
bool parseDateText(const QString& text, QDateTime* out)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // ISO form with a T between date and time.
    static const QRegularExpression isoT(QStringLiteral("^(\\d{4}-\\d{1,2}-\\d{1,2})T(\\d{1,2}:\\d{1,2}(?::\\d{1,2})?)(?:\\.\\d+)?$"));
    // Rewritten with a blank in place of the T and without the fraction, so the split further down
    // handles it like other text.
    if (auto m = isoT.match(s); m.hasMatch())
        s = m.captured(1) + u' ' + m.captured(2);

    QDate date;
    QTime time;
    // A time alone is put on the epoch day, whose serial has no whole days.
    if (parseTimePart(s, &time)) {
        *out = QDateTime(SerialEpoch, time);
        return true;
    }
    if (parseDatePart(s, &date)) {
        *out = QDateTime(date, QTime(0, 0));
        return true;
    }
    // Date, blanks, time: split at the blank that leaves a valid time on the right.
    for (int k = s.size() - 1; k > 0; --k) {
        // Working from the right matters for "31-12-2024 3:05 pm": the last blank leaves "pm",
        // which is no time, and the next one leaves "3:05 pm" with a full date on its left.
        if (!s[k].isSpace())
            continue;
        const QString left = s.left(k);
        const QString right = s.mid(k + 1);
        if (parseTimePart(right, &time) && parseDatePart(left, &date)) {
            *out = QDateTime(date, time);
            return true;
        }
    }
    return false;
}

// Leaves out the part that says nothing: no date on the epoch day, no time at midnight. Midnight
// on the epoch day itself would leave nothing, so it shows the date.
QString generalDate(const QDateTime& dt)
{
    const bool hasDate = dt.date() != SerialEpoch;
    const bool hasTime = dt.time() != QTime(0, 0);
    QString s;
    if (hasDate || !hasTime)
        s = dt.date().toString(QStringLiteral("dd-MM-yyyy"));
    if (hasTime) {
        if (!s.isEmpty())
            s += u' ';
        s += dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Format: dates.

namespace {

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

/** True when the next letter after from is an "s" (an "m" before seconds stands for minutes). */
bool nextIsSecond(const QString& section, int from)
{
    // Separators such as ":" are stepped over; the first letter, "0" or "#" that is not an "s"
    // settles the answer as no.
    for (int k = from; k < section.size(); ++k) {
        const QChar l = section[k].toLower();
        if (l == u's')
            return true;
        if (l.isLetter() || l == u'0' || l == u'#')
            return false;
    }
    return false;
}

/** The AM/PM or A/P marker at i in the case it is written; 0 when there is none, else its length. */
int ampmMarker(const QString& section, int i, const QTime& time, QString* out)
{
    const bool pm = time.hour() >= 12;
    // The first letter alone sets the case of the whole mark: "Am/pm" writes AM or PM.
    const bool upper = section[i].isUpper();
    if (section.mid(i, 5).toLower() == u"am/pm") {
        *out += upper ? (pm ? QStringLiteral("PM") : QStringLiteral("AM")) : (pm ? QStringLiteral("pm") : QStringLiteral("am"));
        return 5;
    }
    if (section.mid(i, 3).toLower() == u"a/p") {
        *out += upper ? (pm ? QStringLiteral("P") : QStringLiteral("A")) : (pm ? QStringLiteral("p") : QStringLiteral("a"));
        return 3;
    }
    return 0;
}

QString dayField(const QDate& date, int run)
{
    switch (run) {
    case 1:
        return QString::number(date.day());
    case 2:
        return twoDigits(date.day());
    case 3:
        // dayOfWeek runs from Monday = 1 to Sunday = 7, so both day tables must start with Monday.
        return QString::fromUtf8(DayShort[date.dayOfWeek() - 1]);
    case 4:
        return QString::fromUtf8(DayNames[date.dayOfWeek() - 1]);
    case 5:
        return date.toString(QStringLiteral("dd-MM-yyyy"));
    default:
        // Six or more letters give the long form, with the day number not padded and "de" between
        // the parts.
        return QStringLiteral("%1, %2 de %3 de %4")
            .arg(QString::fromUtf8(DayNames[date.dayOfWeek() - 1]))
            .arg(date.day())
            .arg(QString::fromUtf8(MonthNames[date.month() - 1]))
            .arg(date.year());
    }
}

QString monthField(const QDate& date, int run)
{
    if (run == 1)
        return QString::number(date.month());
    if (run == 2)
        return twoDigits(date.month());
    if (run == 3)
        return QString::fromUtf8(MonthShort[date.month() - 1]);
    return QString::fromUtf8(MonthNames[date.month() - 1]);
}

/** A run of one of the letters d m y h n s w q; minute: this "m" stands for minutes. */
QString dateField(QChar l, int run, const QDateTime& dt, bool ampm, bool minute)
{
    const QDate date = dt.date();
    const QTime time = dt.time();
    // One letter gives the bare number, two or more pad it to two digits: 7 gives "7" or "07".
    auto number = [run](int n) { return run == 1 ? QString::number(n) : twoDigits(n); };
    switch (l.unicode()) {
    case 'd':
        return dayField(date, run);
    case 'm':
        return minute ? number(time.minute()) : monthField(date, run);
    case 'y':
        // "y" and "yyy" give the day of the year, "yy" the last two digits of the year, and the
        // other lengths the year in four digits.
        if (run == 1 || run == 3)
            return QString::number(date.dayOfYear());
        if (run == 2)
            return twoDigits(date.year() % 100);
        return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    case 'h': {
        int h = time.hour();
        // On the 12-hour clock hour 0 shows as 12 and hour 13 as 1.
        if (ampm) {
            h %= 12;
            if (h == 0)
                h = 12;
        }
        return number(h);
    }
    case 'n':
        return number(time.minute());
    case 's':
        return number(time.second());
    case 'w':
        // The remainder turns Qt's Sunday, 7, into 1 and Monday, 1, into 2. Longer runs give the
        // ISO week number, whose weeks start on Monday.
        return run == 1 ? QString::number(date.dayOfWeek() % 7 + 1) // Sunday = 1
                        : QString::number(date.weekNumber());
    case 'q':
        // Integer division groups the months by three: May gives 4 / 3 + 1 = 2.
        return QString::number((date.month() - 1) / 3 + 1);
    default:
        return QString();
    }
}

} // namespace

// Uses only the first section of the pattern. Each turn of the loop consumes one item: quoted
// text, an escaped character, a clock mark, a field or a run of literals. The order of the tests
// decides which reading wins.
QString formatDate(const QDateTime& dt, const QString& pattern)
{
    const QString section = splitSections(pattern).value(0);
    // AM/PM markers decide the 12-hour clock.
    const QString lower = section.toLower();
    const bool ampm = lower.contains(QStringLiteral("am/pm")) || lower.contains(QStringLiteral("a/p"));
    static const QString fieldLetters = QStringLiteral("dmyhnswq");

    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < section.size();) {
        const QChar c = section[i];
        const QChar l = c.toLower();
        int run = 1;
        // Letters are compared without case, so "Mm" is one run of two.
        while (i + run < section.size() && section[i + run].toLower() == l)
            ++run;
        if (c == u'"') {
            const int end = section.indexOf(u'"', i + 1);
            // A quote that is never closed takes the rest of the section as literal text.
            out += end < 0 ? section.mid(i + 1) : section.mid(i + 1, end - i - 1);
            i = end < 0 ? section.size() : end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < section.size()) {
            out += section[i + 1];
            i += 2;
            continue;
        }
        // Writes to out itself and returns 0 without touching it when no mark starts here; an "a"
        // outside a mark then ends up as a literal.
        if (const int marker = ampmMarker(section, i, dt.time(), &out)) {
            i += marker;
            continue;
        }
        // Exactly five are taken at a time; a shorter run of "t" falls through and is written as
        // it stands.
        if (l == u't' && lower.mid(i, 5) == u"ttttt") {
            out += dt.time().toString(QStringLiteral("HH:mm:ss"));
            i += 5;
            continue;
        }
        if (c == u'c' || c == u'C') {
            out += generalDate(dt);
        } else if (fieldLetters.contains(l)) {
            // In "dd-mm-yyyy hh:mm:ss" the first "mm" follows a day and is followed by a year, so
            // it is the month; the second follows the hour and becomes minutes. Runs of three or
            // more are month names even after an hour.
            const bool minute = l == u'm' && run <= 2 && (lastWasHour || nextIsSecond(section, i + run));
            out += dateField(l, run, dt, ampm, minute);
        } else {
            out += QString(run, c);
            i += run;
            continue; // literals do not break the hour-minute link ("hh:mm")
        }
        // Any field other than an hour breaks the link, so in "hh:nn mm" the "mm" is the month
        // again.
        lastWasHour = l == u'h';
        i += run;
    }
    return out;
}

} // namespace qv::vbdetail

namespace qv {

using namespace vbdetail;

// Numbers are not dates here, even though ToDate converts them as serials; a caller must not use
// this to predict whether ToDate succeeds.
bool IsDate(const QVariant& value)
{
    if (IsEmptyOrNull(value))
        return false;
    if (isDateType(value))
        return variantToDateTime(value).isValid();
    if (isTextType(value)) {
        QDateTime dt;
        return parseDateText(value.toString(), &dt);
    }
    return false;
}

QDateTime ToDate(const QVariant& value)
{
    if (IsEmptyOrNull(value))
        return QDateTime();
    if (isDateType(value))
        return variantToDateTime(value);
    // A number counts days from the epoch, with the time as its fraction: 1.25 is 31-12-1899
    // 06:00.
    if (isNumberType(value))
        return SerialToDate(ToDouble(value));
    if (isTextType(value)) {
        QDateTime dt;
        if (parseDateText(value.toString(), &dt))
            return dt;
    }
    return QDateTime();
}

QDateTime NoDate()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

// True for Empty, Null, anything ToDate cannot read, and the marker day from NoDate at whatever
// time of day.
bool IsNoDate(const QVariant& value)
{
    if (IsEmptyOrNull(value))
        return true;
    const QDateTime dt = ToDate(value);
    if (!dt.isValid())
        return true;
    return dt.date() == QDate(1900, 1, 1);
}

double DateToSerial(const QDateTime& dt)
{
    // An invalid date gives 0, the same serial as midnight on the epoch day, so the two cannot be
    // told apart afterwards.
    if (!dt.isValid())
        return 0;
    const double days = double(SerialEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the time still counts forward from the day's start: -1.25 is 29-12-1899 06:00.
    return days < 0 ? days - frac : days + frac;
}

QDateTime SerialToDate(double serial)
{
    // Checked before the conversion to an integer, which is undefined for values that do not fit.
    if (!std::isfinite(serial) || std::fabs(serial) > 2958466.0)
        return QDateTime();
    const double whole = std::trunc(serial);
    // The fraction loses its sign because the time counts forward on either side of the epoch:
    // -1.25 splits into day -1 and 0.25, which is 06:00.
    double frac = std::fabs(serial - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    qint64 days = qint64(whole);
    // A fraction just under 1 can round up to a full day of milliseconds, which QTime cannot hold,
    // so it is carried into the days.
    if (ms >= 86400000) {
        ms -= 86400000;
        days += serial < 0 ? -1 : 1;
    }
    // Whole seconds, as the runtime keeps them.
    ms = (ms + 500) / 1000 * 1000;
    // Rounding to seconds can reach 24:00 again: 86399700 ms becomes 86400000. This time it is
    // held at 23:59:59 and the day stays.
    if (ms >= 86400000)
        ms = 86399000;
    return QDateTime(SerialEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace qv
