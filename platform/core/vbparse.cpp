#include "vbruntime.h"
#include "qvvariant.h"
#include "vbruntime_p.h"

#include <cmath>

// Reading numbers from text and values.

namespace qv::vbdetail {

// Accepts the text only if all of it is used up; each failure returns r before ok is set. Callers
// wanting exact digits use canonical, the others value.
NumberText parseNumberText(const QString& text)
{
    NumberText r;
    QString s = text;
    int b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    s = s.mid(b, e - b);
    if (s.isEmpty())
        return r;

    // Hexadecimal and octal are whole numbers only: "&HFF" gives 255 with canonical "255". Digits
    // beyond the signed 64-bit range make the text invalid.
    if (s.size() > 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h' || s[1] == u'O' || s[1] == u'o')) {
        bool ok = false;
        const qlonglong v = s.mid(2).toLongLong(&ok, (s[1] == u'H' || s[1] == u'h') ? 16 : 8);
        if (!ok)
            return r;
        r.ok = true;
        r.value = double(v);
        r.canonical = QString::number(v);
        return r;
    }

    bool negative = false;
    bool signSeen = false;
    auto takeSign = [&](QChar c) {
        if (signSeen)
            return false;
        signSeen = true;
        negative = c == u'-';
        return true;
    };
    auto trimBlanks = [](QString& t) {
        while (!t.isEmpty() && isBlank(t[0]))
            t.remove(0, 1);
        while (!t.isEmpty() && isBlank(t[t.size() - 1]))
            t.chop(1);
    };
    bool currencySeen = false;
    // Each pass removes one mark from either end, so sign and euro may come in any order, as in
    // "-5 €" or "€ 5-". Two passes cover one of each; the third catches a second sign, as in
    // "-€-5", and rejects it.
    for (int pass = 0; pass < 3; ++pass) {
        if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
            if (!takeSign(s[0]))
                return r;
            s.remove(0, 1);
            trimBlanks(s);
        } else if (!s.isEmpty() && (s[s.size() - 1] == u'-' || s[s.size() - 1] == u'+')) {
            if (!takeSign(s[s.size() - 1]))
                return r;
            s.chop(1);
            trimBlanks(s);
        } else if (!currencySeen && !s.isEmpty() && (s[0] == QChar(0x20AC) || s[s.size() - 1] == QChar(0x20AC))) {
            currencySeen = true;
            if (s[0] == QChar(0x20AC))
                s.remove(0, 1);
            else
                s.chop(1);
            trimBlanks(s);
        }
    }
    // Brackets mean a negative amount, "(5)" being -5. After an explicit sign they stay in place,
    // and the digit scan then rejects the text.
    if (s.size() >= 2 && s[0] == u'(' && s[s.size() - 1] == u')' && !signSeen) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }

    QString whole, frac, expo;
    int i = 0;
    int digits = 0;
    // Separators are skipped wherever they stand in the whole part; their spacing is not checked.
    while (i < s.size() && (isAsciiDigit(s[i]) || s[i] == ThousandsPoint)) {
        if (s[i] != ThousandsPoint) {
            whole += s[i];
            ++digits;
        }
        ++i;
    }
    if (i < s.size() && s[i] == DecimalComma) {
        ++i;
        while (i < s.size() && isAsciiDigit(s[i])) {
            frac += s[i++];
            ++digits;
        }
    }
    // Digits on one side are enough: ",5" is 0.5 and "5," is 5. A lone comma is refused.
    if (digits == 0)
        return r;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            expo += s[i++];
        int expDigits = 0;
        while (i < s.size() && isAsciiDigit(s[i])) {
            expo += s[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return r;
    }
    if (i != s.size())
        return r;
    QString canon = (negative ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!frac.isEmpty())
        canon += u'.' + frac;
    if (!expo.isEmpty())
        canon += u'e' + expo;
    bool ok = false;
    const double v = canon.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return r;
    r.ok = true;
    r.value = v;
    r.canonical = canon;
    return r;
}

} // namespace qv::vbdetail

namespace qv {

using namespace vbdetail;

bool IsNumeric(const QVariant& value)
{
    if (IsEmptyOrNull(value))
        return false;
    if (isNumberType(value) || value.metaType().id() == QMetaType::Bool)
        return true;
    if (isTextType(value))
        return parseNumberText(value.toString()).ok;
    return false;
}

double ToDouble(const QVariant& value, bool* ok)
{
    // ok may be null. A failure returns 0.0, so a caller that must tell it from a real zero has to
    // pass ok.
    auto done = [&](bool good, double v) {
        if (ok)
            *ok = good;
        return good ? v : 0.0;
    };
    if (IsEmptyOrNull(value))
        return done(IsEmpty(value), 0.0); // VB: Empty converts to 0, Null does not convert
    if (value.metaType() == QMetaType::fromType<Currency>())
        return done(true, value.value<Currency>().toDouble());
    if (isNumberType(value))
        return done(true, value.toDouble());
    if (value.metaType().id() == QMetaType::Bool)
        return done(true, value.toBool() ? -1.0 : 0.0);
    if (isDateType(value))
        return done(true, DateToSerial(variantToDateTime(value)));
    if (isTextType(value)) {
        const NumberText nt = parseNumberText(value.toString());
        return done(nt.ok, nt.value);
    }
    return done(false, 0.0);
}

std::optional<Currency> ToCurrency(const QVariant& value)
{
    if (IsEmptyOrNull(value))
        return IsEmpty(value) ? std::optional<Currency>(Currency()) : std::nullopt;
    if (value.metaType() == QMetaType::fromType<Currency>())
        return value.value<Currency>();
    if (isTextType(value)) {
        const NumberText nt = parseNumberText(value.toString());
        if (!nt.ok)
            return std::nullopt;
        if (nt.canonical.contains(u'e')) {
            // The limit is checked before conversion: 9.2e14 is 9.2e18 in ten-thousandths, just
            // under the signed 64-bit maximum. Text without an exponent goes to Currency::parse as
            // digits and avoids the rounding of a double.
            if (std::fabs(nt.value) > 9.2e14)
                return std::nullopt;
            return Currency::fromDouble(nt.value);
        }
        return Currency::parse(nt.canonical);
    }
    return Currency::fromVariant(value);
}

} // namespace qv
