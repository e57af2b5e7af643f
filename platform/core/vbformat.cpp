/*
 * Turns a QVariant into display text, in a general form or by a VB pattern. Format, at the end,
 * picks the route: named patterns are expanded first, then classify sends the pattern to date,
 * text or number formatting. Numbers travel as a Decimal of digit characters and a power of ten,
 * so rounding works on decimal digits and not on binary fractions. For these, formatNumber picks a
 * section by sign, readLayout reads it, placeDigits scales and rounds, and renderWhole and
 * renderFraction write the digits. Values that cannot be converted come back as their plain text.
 */
#include "vbruntime.h"
#include "qvvariant.h"
#include "vbruntime_p.h"

#include <QHash>
#include <cmath>
#include <cstdio>

// Format: values shown by a pattern or in the general form.

namespace qv::vbdetail {

namespace {

// ---------------------------------------------------------------------------------------------
// Exact decimal numbers for display: value = digits * 10^exponent.

struct Decimal {
    QString digits = QStringLiteral("0"); ///< no sign, no leading zeros (except "0")
    int exponent = 0;
    bool negative = false;

    // Recognises zero only as exactly "0", so code that edits digits must call normalize() before
    // asking; "000" would count as nonzero.
    bool isZero() const { return digits == u"0"; }

    // Restores the rules for digits after an edit. Zero also gets exponent 0, so that 0.00 and 0
    // end up as the same Decimal. Trailing zeros stay, because they are harmless to the value.
    void normalize()
    {
        int k = 0;
        while (k < digits.size() - 1 && digits[k] == u'0')
            ++k;
        digits.remove(0, k);
        if (digits.isEmpty())
            digits = QStringLiteral("0");
        if (isZero())
            exponent = 0;
    }

    /** Rounds to `decimals` places, halves away from zero (the display rounding). */
    void roundAwayFromZero(int decimals)
    {
        // For example, 12345 with exponent -3 is 12.345. At 2 decimals drop is 3 - 2 = 1, the cut
        // digit 5 rounds up, and 1235 with exponent -2 gives 12.35.
        const int drop = -exponent - decimals; // digits to drop at the right
        if (drop <= 0)
            return;
        // With more places to drop than digits, the first dropped place is a zero in front of the
        // number, so nothing can round up: 0.009 at 1 decimal is 0. When the two are equal the
        // code goes on, since 0.7 at 0 decimals must become 1.
        if (drop > digits.size()) {
            digits = QStringLiteral("0");
            exponent = -decimals;
            normalize();
            return;
        }
        // This digit has to be read before chop removes it. The sign plays no part because digits
        // holds the magnitude, so -2.5 moves to -3 just as 2.5 moves to 3.
        const bool up = digits[digits.size() - drop] >= u'5';
        digits.chop(drop);
        exponent += drop;
        if (digits.isEmpty())
            digits = QStringLiteral("0");
        if (up)
            IncrementDigits(digits);
        normalize();
    }

    /** Integer part digits ("0" when none) and fraction digits (exactly `decimals` long). */
    void split(int decimals, QString* intPart, QString* fracPart) const
    {
        // Surplus fraction digits are cut, not rounded, so callers round first or ask for every
        // place. With 5 and exponent -3, padding gives "0005", which splits into "0" and "005";
        // the padding guarantees at least one whole digit.
        QString all = digits;
        int exp = exponent;
        if (exp > 0) {
            all += QString(exp, u'0');
            exp = 0;
        }
        const int fracLen = -exp;
        if (all.size() <= fracLen)
            all.prepend(QString(fracLen - all.size() + 1, u'0'));
        *intPart = all.left(all.size() - fracLen);
        QString f = all.mid(all.size() - fracLen);
        if (f.size() < decimals)
            f += QString(decimals - f.size(), u'0');
        else
            f.truncate(decimals);
        *fracPart = f;
        int k = 0;
        while (k < intPart->size() - 1 && (*intPart)[k] == u'0')
            ++k;
        intPart->remove(0, k);
    }
};

/** A double as VB shows it: 15 significant digits, then exact. */
Decimal decimalFromDouble(double d)
{
    Decimal r;
    // NaN and the infinities have no decimal digits and give a plain 0 here. generalNumber deals
    // with them before it calls this function.
    if (!std::isfinite(d) || d == 0)
        return r;
    r.negative = d < 0;
    char buf[64];
    // One digit before the point and 14 after it make the 15 significant digits. This hides binary
    // noise, so that 0.1 + 0.2 reads as 0.3.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(d));
    const QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(u'e');
    QString mant = s.left(e);
    mant.remove(u'.');
    const int exp10 = s.mid(e + 1).toInt();
    while (mant.size() > 1 && mant.endsWith(u'0'))
        mant.chop(1);
    r.digits = mant;
    // The printed exponent belongs to the first digit, while Decimal's belongs to the last one.
    // 1234.5 prints as 1.2345 with exponent 3, and "12345" then gets 3 - 4 = -1.
    r.exponent = exp10 - (mant.size() - 1);
    r.normalize();
    return r;
}

Decimal decimalFromInt(qint64 n)
{
    Decimal r;
    r.negative = n < 0;
    // The sign is dropped in unsigned arithmetic because the smallest qint64 has no positive
    // counterpart; negating it as a signed number would overflow.
    const quint64 a = r.negative ? quint64(0) - quint64(n) : quint64(n);
    r.digits = QString::number(a);
    r.normalize();
    return r;
}

Decimal decimalFromCurrency(Currency c)
{
    Decimal r;
    r.negative = c.raw() < 0;
    const quint64 a = r.negative ? quint64(0) - quint64(c.raw()) : quint64(c.raw());
    r.digits = QString::number(a);
    // The raw value counts ten-thousandths: raw 12345 is 1.2345. Reading it directly keeps all
    // four decimals exact, without a detour through double.
    r.exponent = -4;
    r.normalize();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Format: general text.

QString generalNumber(const QVariant& v)
{
    Decimal d;
    if (v.metaType() == QMetaType::fromType<Currency>())
        d = decimalFromCurrency(v.value<Currency>());
    else if (isIntegerType(v)) {
        // The upper half of the unsigned 64-bit range does not fit in a qint64, so these types are
        // printed directly and skip Decimal.
        if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
            return QString::number(v.toULongLong());
        d = decimalFromInt(v.toLongLong());
    } else {
        const double x = v.toDouble();
        if (std::isnan(x))
            return QStringLiteral("NaN");
        if (std::isinf(x))
            return x < 0 ? QStringLiteral("-Infinito") : QStringLiteral("Infinito");
        d = decimalFromDouble(x);
        // Very large or very small numbers take the exponent form, as VB's Str does.
        const int magnitude = d.exponent + d.digits.size() - 1;
        // magnitude is the power of ten of the first digit. From 1E+15 upwards, and from 1E-11
        // downwards, the exponent form is used; 1E-10 is still written out in full. The exponent
        // shows at least two digits.
        if (!d.isZero() && (magnitude >= 15 || magnitude < -10)) {
            QString m = d.digits.left(1);
            if (d.digits.size() > 1)
                m += DecimalComma + d.digits.mid(1);
            return (d.negative ? QStringLiteral("-") : QString()) + m + u'E'
                + (magnitude < 0 ? u'-' : u'+') + QStringLiteral("%1").arg(std::abs(magnitude), 2, 10, QLatin1Char('0'));
        }
    }
    QString ip, fp;
    // Asking split for exactly the places the number has means that nothing is cut. The zeros at
    // the end are taken off afterwards, so a Currency of 1.5000 shows as 1,5.
    const int decimals = d.exponent < 0 ? -d.exponent : 0;
    d.split(decimals, &ip, &fp);
    while (fp.endsWith(u'0'))
        fp.chop(1);
    QString s = ip;
    if (!fp.isEmpty())
        s += DecimalComma + fp;
    if (d.negative && !d.isZero())
        s.prepend(u'-');
    return s;
}

// Serves both an empty pattern and the text patterns, where formatText spreads this result over
// its placeholders.
QString generalText(const QVariant& v)
{
    if (isNumberType(v))
        return generalNumber(v);
    if (isDateType(v))
        return generalDate(variantToDateTime(v));
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    return v.toString();
}

} // namespace

// Splits a pattern at its semicolons, except those that are quoted or escaped. Quotes and
// backslashes are kept because each section is tokenized again later. The last piece is added even
// when empty, so the list has at least one entry, and formatNumber relies on that for sections[0].
QStringList splitSections(const QString& pattern)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            quoted = !quoted;
            cur += c;
        } else if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
        } else if (!quoted && c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Format: pattern sections.

enum class PatternKind { Number, Date, Text };

// Decides from the characters outside quotes and escapes, over all sections. One "0" or "#" makes
// it a number pattern even if date letters occur too, so "0 m" is a number with a literal m. Date
// letters in turn win over text placeholders, and a pattern with none of these is treated as a
// number.
PatternKind classify(const QString& pattern)
{
    bool quoted = false;
    bool digits = false, dateChars = false, textChars = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        const QChar l = c.toLower();
        if (c == u'0' || c == u'#')
            digits = true;
        else if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u'n' || l == u's' || l == u'w' || l == u'q')
            dateChars = true;
        else if (c == u'@' || c == u'&' || c == u'<' || c == u'>')
            textChars = true;
    }
    if (digits)
        return PatternKind::Number;
    if (dateChars)
        return PatternKind::Date;
    if (textChars)
        return PatternKind::Text;
    return PatternKind::Number;
}

enum class Tok { Zero, Hash, Point, Comma, Percent, Literal, Exponent };

struct Token {
    Tok type;
    QString text; ///< literal text; for Exponent the marker ("E+", "e-")
    int digits = 0; ///< Exponent: the zeros its number is padded to
};

// Breaks one section into tokens. Characters with no meaning of their own become literals, so
// later steps need not know about quotes or escapes.
QList<Token> tokenizeNumber(const QString& section)
{
    QList<Token> out;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            // An unclosed quote takes the rest of the section as literal text, and setting i to
            // the size then ends the loop.
            const int end = section.indexOf(u'"', i + 1);
            const QString lit = end < 0 ? section.mid(i + 1) : section.mid(i + 1, end - i - 1);
            out.append({Tok::Literal, lit});
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            out.append({Tok::Literal, QString(section[++i])});
        } else if ((c == u'E' || c == u'e') && i + 2 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')
                   && (section[i + 2] == u'0' || section[i + 2] == u'#')) {
            Token t{Tok::Exponent, section.mid(i, 2), 0};
            // The marker needs a sign and at least one placeholder after it; otherwise the E is a
            // plain letter. The placeholders are swallowed here so that they do not count as digit
            // places: "E+00" becomes one token with digits 2. The step back at the end offsets the
            // loop's own ++i.
            i += 2;
            while (i < section.size() && (section[i] == u'0' || section[i] == u'#')) {
                if (section[i] == u'0')
                    ++t.digits;
                ++i;
            }
            --i;
            out.append(t);
        } else if (c == u'0') {
            out.append({Tok::Zero, {}});
        } else if (c == u'#') {
            out.append({Tok::Hash, {}});
        } else if (c == u'.') {
            out.append({Tok::Point, {}});
        } else if (c == u',') {
            out.append({Tok::Comma, {}});
        } else if (c == u'%') {
            out.append({Tok::Percent, {}});
        } else {
            out.append({Tok::Literal, QString(c)});
        }
    }
    return out;
}

/** What a number section asks for, read from its tokens. */
struct NumberLayout {
    QList<Token> toks;
    int pointIndex = -1;    ///< the decimal point's token, -1 when none
    int intEnd = 0;         ///< tokens before it belong to the whole part
    bool grouping = false;  ///< thousands separators
    int scaleDown = 0;      ///< commas after the last whole placeholder: divide by 1000 each
    int percents = 0;
    int fracZeros = 0, fracTotal = 0; ///< required and all fraction places
    int intZeros = 0;       ///< whole places from the first "0" on
    int exponentToken = -1; ///< the scientific marker's token, -1 when none
    int wholePlaces = 0;
};

// Reads the whole section once so that rendering needs no lookahead. "#,##0.00" gives pointIndex
// 5, grouping on, wholePlaces 4, intZeros 1, and 2 for both fracZeros and fracTotal.
NumberLayout readLayout(const QString& section)
{
    NumberLayout lay;
    QList<Token>& toks = lay.toks;
    toks = tokenizeNumber(section);
    for (int i = 0; i < toks.size(); ++i)
        if (toks[i].type == Tok::Point) {
            if (lay.pointIndex < 0)
                lay.pointIndex = i;
            else
                toks[i] = {Tok::Literal, QString(DecimalComma)}; // a second point is plain text
        }
    lay.intEnd = lay.pointIndex < 0 ? int(toks.size()) : lay.pointIndex;
    auto isDigit = [&toks](int i) { return toks[i].type == Tok::Zero || toks[i].type == Tok::Hash; };

    // Commas: between digit placeholders they ask for grouping; right after the last whole-part
    // placeholder each one divides by 1000.
    int lastIntDigit = -1, firstIntDigit = -1;
    // The first and last placeholders must be known before the commas are read, because a comma's
    // meaning depends on which side of them it stands.
    for (int i = 0; i < lay.intEnd; ++i)
        if (isDigit(i)) {
            if (firstIntDigit < 0)
                firstIntDigit = i;
            lastIntDigit = i;
            ++lay.wholePlaces;
        }
    bool seenZero = false;
    for (int i = 0; i < lay.intEnd; ++i) {
        if (toks[i].type == Tok::Comma) {
            // In "#,##0" the comma lies between placeholders and turns grouping on. In "0,," both
            // commas follow the last one, so scaleDown is 2 and 1234567 shows as 1. A comma before
            // the first placeholder has no effect.
            if (firstIntDigit >= 0 && i > firstIntDigit && i < lastIntDigit)
                lay.grouping = true;
            else if (lastIntDigit >= 0 && i > lastIntDigit)
                ++lay.scaleDown;
        }
        if (toks[i].type == Tok::Zero)
            seenZero = true;
        // Once a "0" has been seen, a later "#" is required as well: "#0#" needs two whole digits.
        if (seenZero && isDigit(i))
            ++lay.intZeros;
    }
    for (int i = 0; i < toks.size(); ++i) {
        if (toks[i].type == Tok::Percent)
            ++lay.percents;
        if (toks[i].type == Tok::Exponent && lay.exponentToken < 0)
            lay.exponentToken = i;
    }
    // Without a point intEnd is the token count, so this loop does not run. The last "0" sets how
    // many places are required, including any "#" before it: "0.#0#" has 3 places, of which 2 are
    // required.
    for (int i = lay.intEnd + 1; i < toks.size(); ++i) {
        if (toks[i].type == Tok::Zero) {
            ++lay.fracTotal;
            lay.fracZeros = lay.fracTotal;
        } else if (toks[i].type == Tok::Hash) {
            ++lay.fracTotal;
        }
    }
    return lay;
}

/** Scales and rounds d as the layout shows it: the whole digits (zero-padded to the required places) and the
 *  fraction digits (optional trailing zeros dropped); *exp10 receives the exponent of the scientific form. */
void placeDigits(Decimal d, const NumberLayout& lay, QString* ip, QString* fp, int* exp10)
{
    *exp10 = 0;
    // Scaling only moves the exponent, so no digits are lost: each percent sign adds 2 and each
    // scaling comma takes away 3. Zero is left alone to keep its exponent at 0.
    if (!d.isZero())
        d.exponent += 2 * lay.percents - 3 * lay.scaleDown;
    // Scientific form: as many whole digits as the pattern has places, the rest in the exponent.
    if (lay.exponentToken >= 0 && !d.isZero()) {
        const int wholePlaces = std::max(lay.wholePlaces, 1);
        // With "0.00E+00" the value 12345 has magnitude 4, so *exp10 becomes 4, the mantissa is
        // 1.2345, and it rounds to 1.23. With two whole places the exponent would be 3 and the
        // mantissa 12.345.
        const int magnitude = d.exponent + int(d.digits.size()) - 1;
        *exp10 = magnitude - (wholePlaces - 1);
        Decimal m = d;
        m.exponent -= *exp10;
        m.roundAwayFromZero(lay.fracTotal);
        // 9.999 at two decimals rounds to 10.00, one whole digit too many. The exponent is raised
        // and the unrounded d is scaled and rounded afresh, giving 1.00 with exponent 1.
        if (m.exponent + int(m.digits.size()) - 1 > wholePlaces - 1) { // rounding carried into a new digit
            ++*exp10;
            m = d;
            m.exponent -= *exp10;
            m.roundAwayFromZero(lay.fracTotal);
        }
        d = m;
    }
    // Rounding has to come before split, which only cuts. In the scientific form the mantissa is
    // already rounded and this call changes nothing.
    d.roundAwayFromZero(lay.fracTotal);
    d.split(lay.fracTotal, ip, fp);
    // Optional fraction digits: drop trailing zeros down to the required ones.
    while (fp->size() > lay.fracZeros && fp->endsWith(u'0'))
        fp->chop(1);
    // Without a required whole place a lone 0 is left out, so "#.00" shows 0.5 as ",50".
    if (*ip == u"0" && lay.intZeros == 0)
        ip->clear();
    if (ip->size() < lay.intZeros)
        ip->prepend(QString(lay.intZeros - ip->size(), u'0'));
}

// A minus is written for a negative exponent whatever the marker says; a plus only when the marker
// has one. Exponent 4 gives "E+04" for "E+00" but "E4" for "E-0".
QString exponentText(const Token& t, int exp10)
{
    QString e = t.text.left(1);
    if (exp10 < 0)
        e += u'-';
    else if (t.text[1] == u'+')
        e += u'+';
    return e + QStringLiteral("%1").arg(std::abs(exp10), t.digits, 10, QLatin1Char('0'));
}

/** The whole part: digits fill the placeholders from the right; extra digits go to the first one. */
QString renderWhole(const NumberLayout& lay, const QString& ip, int exp10)
{
    const QList<Token>& toks = lay.toks;
    QList<int> intSlots;
    for (int i = 0; i < lay.intEnd; ++i)
        if (toks[i].type == Tok::Zero || toks[i].type == Tok::Hash)
            intSlots << i;
    QHash<int, QString> slotText;
    int digitPos = int(ip.size()); // digits still to place, counted from the left
    for (int k = int(intSlots.size()) - 1; k >= 0; --k) {
        QString digits;
        // The leftmost placeholder takes everything that is left, so a number longer than its
        // pattern is not cut: 1234567 in "#,##0" puts "1234" in the first slot. Slots beyond the
        // number's digits stay empty.
        if (k == 0) {
            digits = ip.left(digitPos);
            digitPos = 0;
        } else if (digitPos > 0) {
            digits = ip.mid(digitPos - 1, 1);
            --digitPos;
        }
        slotText[intSlots[k]] = digits;
    }
    // Count of digits to the right of each slot, to place group separators.
    QHash<int, int> rightOf;
    int placedRight = 0;
    for (int k = int(intSlots.size()) - 1; k >= 0; --k) {
        rightOf[intSlots[k]] = placedRight;
        placedRight += int(slotText.value(intSlots[k]).size());
    }
    // A separator follows a digit when the count of digits to its right is a multiple of three,
    // but not zero. In the example above the first slot has 3 digits to its right, so the 1 sees 6
    // and the 4 sees 3, and both get one.
    auto grouped = [&](const QString& digits, int rightPos) {
        if (!lay.grouping)
            return digits;
        QString out;
        for (int k = 0; k < digits.size(); ++k) {
            const int fromRight = rightPos + int(digits.size() - 1 - k);
            out += digits[k];
            if (fromRight > 0 && fromRight % 3 == 0)
                out += ThousandsPoint;
        }
        return out;
    };
    QString out;
    for (int i = 0; i < lay.intEnd; ++i) {
        switch (toks[i].type) {
        case Tok::Zero:
        case Tok::Hash:
            out += grouped(slotText.value(i), rightOf.value(i));
            break;
        case Tok::Percent:
            out += u'%';
            break;
        case Tok::Literal:
            out += toks[i].text;
            break;
        case Tok::Exponent:
            out += exponentText(toks[i], exp10);
            break;
        // Commas print nothing themselves; readLayout has already turned them into grouping or
        // scaling.
        default:
            break;
        }
    }
    return out;
}

/** The fraction part after the decimal comma. */
QString renderFraction(const NumberLayout& lay, const QString& fp, int exp10)
{
    QString out;
    int fk = 0;
    for (int i = lay.pointIndex + 1; i < lay.toks.size(); ++i) {
        const Token& t = lay.toks[i];
        switch (t.type) {
        case Tok::Zero:
        case Tok::Hash:
            // placeDigits may have dropped optional zeros, so fp can be shorter than the
            // placeholders. Those left over print nothing, while literals after them still appear.
            if (fk < fp.size())
                out += fp[fk];
            ++fk;
            break;
        case Tok::Percent:
            out += u'%';
            break;
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::Exponent:
            out += exponentText(t, exp10);
            break;
        default:
            break;
        }
    }
    return out;
}

/** Formats the absolute value d with one number section. */
QString formatNumberSection(const Decimal& d, const QString& section)
{
    const NumberLayout lay = readLayout(section);
    QString ip, fp;
    int exp10 = 0;
    placeDigits(d, lay, &ip, &fp, &exp10);
    QString out = renderWhole(lay, ip, exp10);
    // The decimal separator shows whenever the pattern has one.
    if (lay.pointIndex >= 0)
        out += DecimalComma + renderFraction(lay, fp, exp10);
    return out;
}

/** True when the section would show the value as zero (all shown digits zero). */
bool roundsToZero(Decimal d, const QString& section)
{
    // A scientific mantissa keeps its leading digit, so only zero itself shows as zero.
    if (section.contains(QStringLiteral("E+"), Qt::CaseInsensitive) || section.contains(QStringLiteral("E-"), Qt::CaseInsensitive))
        return d.isZero();
    int percents = 0, fracTotal = 0;
    bool afterPoint = false, quoted = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'.')
            afterPoint = true;
        else if (c == u'%')
            ++percents;
        else if (afterPoint && (c == u'0' || c == u'#'))
            ++fracTotal;
    }
    if (!d.isZero())
        d.exponent += 2 * percents;
    // Rounds to the places of the section, as the display does. This lets formatNumber leave out
    // the minus when -0.004 in "0.00" shows as 0,00.
    d.roundAwayFromZero(fracTotal);
    return d.isZero();
}

// Picks the section by the exact value, before any rounding. A non-empty second section takes
// negative numbers and must bring its own sign: "0.00;(0.00)" shows -5 as (5,00). An empty or
// absent section falls back to the first.
QString formatNumber(const Decimal& value, const QString& pattern)
{
    const QStringList sections = splitSections(pattern);
    Decimal a = value;
    a.negative = false;
    if (value.isZero() && sections.size() >= 3 && !sections[2].isEmpty())
        return formatNumberSection(a, sections[2]);
    if (value.negative && !value.isZero() && sections.size() >= 2 && !sections[1].isEmpty())
        return formatNumberSection(a, sections[1]);
    const QString s = formatNumberSection(a, sections[0]);
    if (value.negative && !value.isZero() && !roundsToZero(a, sections[0]))
        return u'-' + s;
    return s;
}

// Uses only the first section. A ">" or "<" anywhere in it sets the case for the whole text and is
// removed, so it does not print; if both occur, upper case wins.
QString formatText(const QString& text, const QString& pattern)
{
    QString s = text;
    QString p = splitSections(pattern).value(0);
    bool upper = false, lower = false;
    if (p.contains(u'>')) {
        upper = true;
        p.remove(u'>');
    }
    if (p.contains(u'<')) {
        lower = true;
        p.remove(u'<');
    }
    if (upper)
        s = s.toUpper();
    else if (lower)
        s = s.toLower();
    int placeholders = 0;
    for (QChar c : p)
        if (c == u'@' || c == u'&')
            ++placeholders;
    // With nothing to fill, what remains of the pattern replaces the text. Only when the pattern
    // held nothing but case marks does the text itself come back.
    if (placeholders == 0)
        return p.isEmpty() ? s : p;
    // Placeholders fill from the right; "@" shows a blank where there is no character.
    QString out;
    int k = s.size() - 1;
    for (int i = p.size() - 1; i >= 0; --i) {
        const QChar c = p[i];
        if (c == u'@' || c == u'&') {
            --placeholders;
            // The leftmost placeholder takes all remaining characters, so "abcd" in "@@" stays
            // whole. With too few characters, "12345" in "@@@-@@@" becomes " 12-345"; an "&" in
            // the first place would print nothing there.
            if (placeholders == 0 && k >= 0) {
                out.prepend(s.left(k + 1));
                k = -1;
            } else if (k >= 0) {
                out.prepend(s[k--]);
            } else if (c == u'@') {
                out.prepend(u' ');
            }
        } else {
            out.prepend(c);
        }
    }
    return out;
}

// Returns the pattern behind a named format, ignoring case and outer blanks, or an empty string
// when the name is unknown. Format takes that empty result to mean that the caller's pattern is
// used as written.
QString namedFormat(const QString& pattern)
{
    const QString p = pattern.trimmed().toLower();
    if (p == u"general number")
        return QStringLiteral("0.##############");
    if (p == u"currency")
        return QStringLiteral("#,##0.00 €;-#,##0.00 €");
    if (p == u"fixed")
        return QStringLiteral("0.00");
    if (p == u"standard")
        return QStringLiteral("#,##0.00");
    if (p == u"percent")
        return QStringLiteral("0.00%");
    if (p == u"short date")
        return QStringLiteral("dd-mm-yyyy");
    if (p == u"medium date")
        return QStringLiteral("dd-mmm-yy");
    if (p == u"long date")
        return QStringLiteral("dddddd");
    if (p == u"short time")
        return QStringLiteral("hh:nn");
    if (p == u"medium time")
        return QStringLiteral("hh:nn AM/PM");
    if (p == u"long time")
        return QStringLiteral("hh:nn:ss");
    return QString();
}

} // namespace

} // namespace qv::vbdetail

namespace qv {

using namespace vbdetail;

QString Format(const QVariant& value, const QString& pattern)
{
    if (IsEmptyOrNull(value))
        return QString();
    if (pattern.isEmpty())
        return generalText(value);

    // These names are handled before namedFormat because their result depends on the type or truth
    // of the value and no pattern could express it.
    const QString lowerPattern = pattern.trimmed().toLower();
    if (lowerPattern == u"general date") {
        if (isDateType(value))
            return generalDate(variantToDateTime(value));
        if (isNumberType(value))
            return generalDate(SerialToDate(ToDouble(value)));
        if (isTextType(value) && IsDate(value))
            return generalDate(ToDate(value));
        return generalText(value);
    }
    if (lowerPattern == u"yes/no" || lowerPattern == u"true/false" || lowerPattern == u"on/off") {
        bool ok = false;
        // Only text can fail to convert here, so ok is simply set to true for the other types.
        // Text that is not a number is returned unchanged.
        const double d = isTextType(value) ? ToDouble(value, &ok) : (ok = true, value.toDouble());
        if (!ok)
            return value.toString();
        const bool t = d != 0;
        if (lowerPattern == u"yes/no")
            return t ? QStringLiteral("Sim") : QStringLiteral("Não");
        if (lowerPattern == u"on/off")
            return t ? QStringLiteral("Ligado") : QStringLiteral("Desligado");
        return t ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    }
    const QString named = namedFormat(pattern);
    const QString pat = named.isEmpty() ? pattern : named;

    switch (classify(pat)) {
    case PatternKind::Date: {
        QDateTime dt;
        if (isDateType(value))
            dt = variantToDateTime(value);
        else if (isNumberType(value))
            dt = SerialToDate(ToDouble(value));
        else if (value.metaType().id() == QMetaType::Bool)
            dt = SerialToDate(value.toBool() ? -1 : 0);
        else if (isTextType(value)) {
            // Text is tried as a date first and as a serial number only when that fails, so text
            // valid in both ways is shown as a date.
            dt = ToDate(value);
            if (!dt.isValid()) {
                // Numeric text is a serial; other text comes back unchanged.
                bool ok = false;
                const double serial = ToDouble(value, &ok);
                if (!ok)
                    return value.toString();
                dt = SerialToDate(serial);
            }
        }
        if (!dt.isValid())
            return value.toString();
        return formatDate(dt, pat);
    }
    case PatternKind::Text:
        return formatText(generalText(value), pat);
    case PatternKind::Number:
        break;
    }

    Decimal d;
    // Currency and integers are picked out before the general number case because that one passes
    // through a double, which keeps 15 digits. 1234567890123456789 would lose its last four there.
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        d = decimalFromCurrency(value.value<Currency>());
    } else if (isIntegerType(value) && value.metaType().id() != QMetaType::ULongLong && value.metaType().id() != QMetaType::ULong) {
        d = decimalFromInt(value.toLongLong());
    } else if (isNumberType(value)) {
        d = decimalFromDouble(value.toDouble());
    } else if (value.metaType().id() == QMetaType::Bool) {
        d = decimalFromInt(value.toBool() ? -1 : 0);
    } else if (isDateType(value)) {
        d = decimalFromDouble(DateToSerial(variantToDateTime(value)));
    } else if (isTextType(value)) {
        const NumberText nt = parseNumberText(value.toString());
        if (!nt.ok)
            return value.toString();
        // Exact digits of the text when it has no exponent, else its double.
        if (!nt.canonical.contains(u'e')) {
            // "1234,50" has the canonical form "1234.50", which becomes digits 123450 with
            // exponent -(7 - 4 - 1) = -2. normalize() then removes leading zeros such as the one
            // in "0.50".
            QString c = nt.canonical;
            d.negative = c.startsWith(u'-');
            if (d.negative)
                c.remove(0, 1);
            const int dot = c.indexOf(u'.');
            if (dot >= 0) {
                d.exponent = -(c.size() - dot - 1);
                c.remove(dot, 1);
            }
            d.digits = c;
            d.normalize();
        } else {
            d = decimalFromDouble(nt.value);
        }
    } else {
        return value.toString();
    }
    return formatNumber(d, pat);
}

} // namespace qv
