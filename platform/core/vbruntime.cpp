/*
 * Rounds numbers half to even, sorts QVariant values into kinds by metatype, converts between
 * twips and pixels and trims spaces. RoundHalfEven works on decimal text and leaves the carry to
 * IncrementDigits, while ToLongHalfEven works in floating point and saturates; both twips
 * conversions go through the latter. The number and integer tests share IsWholeNumberType as their
 * list of integer types. No function keeps state, so they can be called in any order.
 */
#include "vbruntime.h"
#include "qvvariant.h"
#include "vbruntime_p.h"

#include <QTime>
#include <cmath>
#include <limits>

namespace qv::vbdetail {

/** Adds one in the last place of a string of decimal digits, carrying ("199" gives "200", "99" gives "100"). */
void IncrementDigits(QString& digits)
{
    int k = int(digits.size()) - 1;
    while (k >= 0) {
        if (digits[k] == u'9') {
            digits[k] = u'0';
            --k;
        } else {
            digits[k] = QChar(digits[k].unicode() + 1);
            break;
        }
    }
    // k is -1 when the carry ran off the front ("99" is now "00") or the string was empty.
    if (k < 0)
        digits.prepend(u'1');
}

bool isNumberType(const QVariant& v)
{
    const int id = v.metaType().id();
    return IsWholeNumberType(id) || id == QMetaType::Double || id == QMetaType::Float
        || v.metaType() == QMetaType::fromType<Currency>();
}

bool isIntegerType(const QVariant& v)
{
    return IsWholeNumberType(v.metaType().id());
}

bool isDateType(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime;
}

bool isTextType(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

QDateTime variantToDateTime(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone lands on day 0 of the serials: 06:00 becomes 30-12-1899 06:00.
        return QDateTime(SerialEpoch, v.toTime());
    default:
        return QDateTime();
    }
}

} // namespace qv::vbdetail

namespace qv {

using namespace vbdetail;

double RoundHalfEven(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    if (decimals < 0)
        decimals = 0;
    if (decimals > 22)
        return value;
    // Work on the exact decimal expansion of the double as stored, so 2.675 (stored just below)
    // rounds to 2.67 and 0.125 (stored exactly) to 0.12.
    char buf[1200];
    // The smallest double needs 1074 decimals, so 1080 lose nothing. A very long whole part makes
    // the buffer cut the text, but a number that large has only zeros after the point.
    std::snprintf(buf, sizeof buf, "%.1080f", std::fabs(value));
    QString s = QString::fromLatin1(buf);
    const int dot = s.indexOf(u'.');
    QString ip = s.left(dot);
    QString fp = s.mid(dot + 1);
    const QString kept = fp.left(decimals);
    const QString rest = fp.mid(decimals);
    bool up = false;
    if (!rest.isEmpty()) {
        const QChar first = rest[0];
        if (first > u'5')
            up = true;
        else if (first == u'5') {
            bool beyond = false;
            for (int k = 1; k < rest.size() && !beyond; ++k)
                beyond = rest[k] != u'0';
            if (beyond)
                up = true;
            else {
                // An exact tie goes up only from an odd digit: at two decimals 0.125 keeps "12"
                // and stays 0.12, while 0.375 keeps "37" and becomes 0.38.
                const QChar last = decimals > 0 ? kept[decimals - 1] : ip[ip.size() - 1];
                up = (last.unicode() - '0') % 2 == 1;
            }
        }
    }
    QString digits = ip + kept;
    if (up)
        IncrementDigits(digits);
    // The split counts from the right because the carry can add a digit: 9.999 at two decimals
    // goes from "999" to "1000", read as 10.00.
    QString text = digits.left(digits.size() - decimals);
    if (decimals > 0)
        text += u'.' + digits.right(decimals);
    const double r = text.toDouble();
    return value < 0 ? -r : r;
}

bool IsWholeNumberType(int metaTypeId)
{
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

qint64 ToLongHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // default rounding mode: halves to even
    // The bound is 2^63 as a double. The largest qint64 has no exact double, and converting a
    // value outside the range is undefined, hence >= and the clamp before the cast.
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(r);
}

int TwipsToPixels(double twips, double scale)
{
    return int(ToLongHalfEven(twips * scale / 15.0));
}

int PixelsToTwips(double pixels, double scale)
{
    if (scale == 0)
        scale = 1.0;
    return int(ToLongHalfEven(pixels * 15.0 / scale));
}

QString VbTrim(const QString& s)
{
    int b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace qv
