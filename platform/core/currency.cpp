/*
 * Does money arithmetic on a 64-bit count of ten-thousandths and converts text, doubles and
 * variants to it. Text is read by parseDecimal, which also settles doubles that are large or close
 * to a tie; fromVariant picks a route by the stored type. Rounding, products and quotients work in
 * 128 bits and share divHalfEven. Results out of range differ by route: text and variants give
 * nullopt, doubles and products stop at the nearest limit, and a quotient gives zero with its flag
 * cleared.
 */
#include "currency.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace qv {

namespace {

using i128 = __int128;

/** num / den rounded half to even; den > 0. */
i128 divHalfEven(i128 num, i128 den)
{
    i128 q = num / den;
    i128 r = num % den;
    if (r == 0)
        return q;
    // The sign comes from num because the truncated quotient may be 0: -7/10 has q = 0 and r = -7,
    // and must become -1. Ties go to the even neighbour: -25/10 stays -2, -35/10 becomes -4.
    const bool negative = num < 0;
    const i128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}

bool fitsInt64(i128 v)
{
    return v >= i128(std::numeric_limits<std::int64_t>::min()) && v <= i128(std::numeric_limits<std::int64_t>::max());
}

/** Parses [sign]digits[sep digits] with sep "." or ",", rounding extra decimals half to even. */
std::optional<Currency> parseDecimal(const QString& text)
{
    const QString s = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    i128 whole = 0;
    int intDigits = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        whole = whole * 10 + (s[i].unicode() - '0');
        // Checked at each digit, so that however long the text is, neither this product nor the
        // later scaling by 10000 can overflow 128 bits.
        if (whole > i128(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        ++intDigits;
        ++i;
    }
    QString frac;
    if (i < s.size() && (s[i] == u'.' || s[i] == u',')) {
        ++i;
        while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128)
            frac += s[i++];
    }
    // "5." and ".5" pass; an empty text, a lone sign or separator, or trailing characters do not.
    if (i != s.size() || (intDigits == 0 && frac.isEmpty()))
        return std::nullopt;

    // Four decimals are kept; the digits after them only decide the rounding (half to even), so a long
    // expansion (a double's exact digits) never has to be held as one number.
    i128 raw = whole;
    for (int k = 0; k < 4; ++k)
        raw = raw * 10 + (k < frac.size() ? frac[k].unicode() - '0' : 0);
    if (frac.size() > 4) {
        const QChar first = frac[4];
        bool above = first > u'5';
        bool tie = first == u'5';
        // A 5 is a tie only when zeros alone follow: 1.00005 stays 10000, 1.00015 goes from 10001
        // to 10002, and 1.000050001 becomes 10001.
        if (tie)
            for (int k = 5; k < frac.size(); ++k)
                if (frac[k] != u'0') {
                    above = true;
                    tie = false;
                    break;
                }
        if (above || (tie && raw % 2 != 0))
            ++raw;
    }
    // Negated before the range check, since the lowest 64-bit value has no positive counterpart.
    if (negative)
        raw = -raw;
    if (!fitsInt64(raw))
        return std::nullopt;
    return Currency::fromRaw(std::int64_t(raw));
}

} // namespace

std::optional<Currency> Currency::parse(const QString& text)
{
    return parseDecimal(text);
}

Currency Currency::fromDouble(double d)
{
    if (!std::isfinite(d))
        return Currency();
    // Far from a tie the nearest whole number of ten-thousandths is the half-even rounding of the exact
    // value: below 2^40 the product's error stays under a thousandth of a unit.
    const double scaled = d * double(Scale);
    if (std::fabs(scaled) < 1099511627776.0) {
        // floor goes down for negatives too: -12.3 gives whole = -13 and frac = 0.7, hence -12.
        const double whole = std::floor(scaled);
        const double frac = scaled - whole;
        if (std::fabs(frac - 0.5) > 1e-3)
            return fromRaw(std::int64_t(frac < 0.5 ? whole : whole + 1));
    }
    // The exact decimal expansion of the double, so the rounding sees the value as stored.
    char buf[1200];
    // No double has more than 1074 decimals, so 1080 lose nothing. Numbers long enough to be cut
    // by the buffer are far beyond the range anyway.
    std::snprintf(buf, sizeof buf, "%.1080f", d);
    auto c = parseDecimal(QString::fromLatin1(buf));
    // The text of a finite double is well formed, so a refusal here means out of range.
    if (!c)
        return d < 0 ? fromRaw(std::numeric_limits<std::int64_t>::min()) : fromRaw(std::numeric_limits<std::int64_t>::max());
    return *c;
}

std::optional<Currency> Currency::fromVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const qlonglong n = v.toLongLong();
        // fromUnits multiplies by Scale unchecked, so the bound must be tested first.
        if (n > std::numeric_limits<std::int64_t>::max() / Scale || n < std::numeric_limits<std::int64_t>::min() / Scale)
            return std::nullopt;
        return fromUnits(n);
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong n = v.toULongLong();
        if (n > qulonglong(std::numeric_limits<std::int64_t>::max() / Scale))
            return std::nullopt;
        return fromUnits(qlonglong(n));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e14)
            return std::nullopt;
        return fromDouble(d);
    }
    case QMetaType::Bool:
        // True counts as -1, as in VB.
        return fromUnits(v.toBool() ? -1 : 0);
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parse(v.toString());
    default:
        return std::nullopt;
    }
}

QString Currency::toString() const
{
    const bool negative = m_raw < 0;
    // Work in unsigned so the most negative value prints correctly.
    const quint64 a = negative ? quint64(0) - quint64(m_raw) : quint64(m_raw);
    const quint64 units = a / quint64(Scale);
    const quint64 frac = a % quint64(Scale);
    QString s = QString::number(units) + u'.' + QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
    return negative ? u'-' + s : s;
}

Currency Currency::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    i128 step = 1;
    for (int k = decimals; k < 4; ++k)
        step *= 10;
    const i128 q = divHalfEven(i128(m_raw), step);
    return fromRaw(std::int64_t(q * step));
}

Currency Currency::operator*(Currency o) const
{
    // Both factors carry the scale, so one division by it remains: 1.5 * 0.0001 is 15000 * 1 /
    // 10000, a tie that rounds to 2.
    const i128 p = i128(m_raw) * i128(o.m_raw);
    const i128 r = divHalfEven(p, Scale);
    if (!fitsInt64(r))
        return fromRaw(r < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max());
    return fromRaw(std::int64_t(r));
}

Currency Currency::divided(Currency o, bool* ok) const
{
    if (o.m_raw == 0) {
        if (ok)
            *ok = false;
        return Currency();
    }
    // Scaled up first to keep four decimals: 1 / 3 gives 100000000 / 30000 = 3333.
    i128 num = i128(m_raw) * Scale;
    i128 den = o.m_raw;
    // divHalfEven needs a positive divisor, so the sign moves to the numerator.
    if (den < 0) {
        den = -den;
        num = -num;
    }
    const i128 r = divHalfEven(num, den);
    if (!fitsInt64(r)) {
        if (ok)
            *ok = false;
        return Currency();
    }
    if (ok)
        *ok = true;
    return fromRaw(std::int64_t(r));
}

} // namespace qv
