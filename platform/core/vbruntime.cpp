#include "vbruntime.h"
#include "qvvariant.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qv {

namespace {

const QChar DecimalComma = u',';
const QChar ThousandsPoint = u'.';

const char* const MonthNames[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho",
                                  "agosto", "setembro", "outubro", "novembro", "dezembro"};
const char* const MonthShort[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
const char* const DayNames[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira",
                                "sábado", "domingo"};
const char* const DayShort[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

const QDate SerialEpoch(1899, 12, 30);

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
    if (k < 0)
        digits.prepend(u'1');
}

// ---------------------------------------------------------------------------------------------
// Exact decimal numbers for display: value = digits * 10^exponent.

struct Decimal {
    QString digits = QStringLiteral("0"); ///< no sign, no leading zeros (except "0")
    int exponent = 0;
    bool negative = false;

    bool isZero() const { return digits == u"0"; }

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
        const int drop = -exponent - decimals; // digits to drop at the right
        if (drop <= 0)
            return;
        if (drop > digits.size()) {
            digits = QStringLiteral("0");
            exponent = -decimals;
            normalize();
            return;
        }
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
    if (!std::isfinite(d) || d == 0)
        return r;
    r.negative = d < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(d));
    const QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(u'e');
    QString mant = s.left(e);
    mant.remove(u'.');
    const int exp10 = s.mid(e + 1).toInt();
    while (mant.size() > 1 && mant.endsWith(u'0'))
        mant.chop(1);
    r.digits = mant;
    r.exponent = exp10 - (mant.size() - 1);
    r.normalize();
    return r;
}

Decimal decimalFromInt(qint64 n)
{
    Decimal r;
    r.negative = n < 0;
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
    r.exponent = -4;
    r.normalize();
    return r;
}

// ---------------------------------------------------------------------------------------------
// Number text in the Portuguese convention.

struct NumberText {
    bool ok = false;
    double value = 0;
    QString canonical; ///< "-1234.5" with a point and no thousands, for exact conversions
};

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0xA0); }

/** Parses text as a Portuguese Windows reads a number: blanks around, a sign before or after,
 *  "." thousands anywhere in the whole part, "," decimal, an exponent, a "€" symbol, "&H" hex. */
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
    if (s.size() >= 2 && s[0] == u'(' && s[s.size() - 1] == u')' && !signSeen) {
        negative = true;
        s = s.mid(1, s.size() - 2);
    }

    QString whole, frac, expo;
    int i = 0;
    int digits = 0;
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
        return QDateTime(SerialEpoch, v.toTime());
    default:
        return QDateTime();
    }
}

// ---------------------------------------------------------------------------------------------
// Dates from text.

int twoDigitYear(int y) { return y < 30 ? 2000 + y : 1900 + y; }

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
        if (h < 1 || h > 12)
            return false;
        if (ap == u"p" && h != 12)
            h += 12;
        if (ap == u"a" && h == 12)
            h = 0;
    }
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
    QDate d;
    if (auto m = ymd.match(s); m.hasMatch()) {
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (auto m2 = dmy.match(s); m2.hasMatch()) {
        int y = m2.captured(3).toInt();
        if (m2.captured(3).size() == 2)
            y = twoDigitYear(y);
        d = QDate(y, m2.captured(2).toInt(), m2.captured(1).toInt());
    } else if (auto m3 = dm.match(s); m3.hasMatch()) {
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
    if (!d.isValid() || d.year() < 100 || d.year() > 9999)
        return false;
    *date = d;
    return true;
}

bool parseDateText(const QString& text, QDateTime* out)
{
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // ISO form with a T between date and time.
    static const QRegularExpression isoT(QStringLiteral("^(\\d{4}-\\d{1,2}-\\d{1,2})T(\\d{1,2}:\\d{1,2}(?::\\d{1,2})?)(?:\\.\\d+)?$"));
    if (auto m = isoT.match(s); m.hasMatch())
        s = m.captured(1) + u' ' + m.captured(2);

    QDate date;
    QTime time;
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

// ---------------------------------------------------------------------------------------------
// Format: general text.

QString generalNumber(const QVariant& v)
{
    Decimal d;
    if (v.metaType() == QMetaType::fromType<Currency>())
        d = decimalFromCurrency(v.value<Currency>());
    else if (isIntegerType(v)) {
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
        if (!d.isZero() && (magnitude >= 15 || magnitude < -10)) {
            QString m = d.digits.left(1);
            if (d.digits.size() > 1)
                m += DecimalComma + d.digits.mid(1);
            return (d.negative ? QStringLiteral("-") : QString()) + m + u'E'
                + (magnitude < 0 ? u'-' : u'+') + QStringLiteral("%1").arg(std::abs(magnitude), 2, 10, QLatin1Char('0'));
        }
    }
    QString ip, fp;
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

// ---------------------------------------------------------------------------------------------
// Format: pattern sections.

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

enum class PatternKind { Number, Date, Text };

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

QList<Token> tokenizeNumber(const QString& section)
{
    QList<Token> out;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const int end = section.indexOf(u'"', i + 1);
            const QString lit = end < 0 ? section.mid(i + 1) : section.mid(i + 1, end - i - 1);
            out.append({Tok::Literal, lit});
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\' && i + 1 < section.size()) {
            out.append({Tok::Literal, QString(section[++i])});
        } else if ((c == u'E' || c == u'e') && i + 2 < section.size() && (section[i + 1] == u'+' || section[i + 1] == u'-')
                   && (section[i + 2] == u'0' || section[i + 2] == u'#')) {
            Token t{Tok::Exponent, section.mid(i, 2), 0};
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

/** Formats the absolute value d with one number section. */
QString formatNumberSection(Decimal d, const QString& section)
{
    QList<Token> toks = tokenizeNumber(section);
    int pointIndex = -1;
    for (int i = 0; i < toks.size(); ++i)
        if (toks[i].type == Tok::Point) {
            if (pointIndex < 0)
                pointIndex = i;
            else
                toks[i] = {Tok::Literal, QString(DecimalComma)}; // a second point is plain text
        }
    const int intEnd = pointIndex < 0 ? toks.size() : pointIndex;

    // Commas: between digit placeholders they ask for grouping; right after the last whole-part
    // placeholder each one divides by 1000.
    int lastIntDigit = -1, firstIntDigit = -1;
    for (int i = 0; i < intEnd; ++i)
        if (toks[i].type == Tok::Zero || toks[i].type == Tok::Hash) {
            if (firstIntDigit < 0)
                firstIntDigit = i;
            lastIntDigit = i;
        }
    bool grouping = false;
    int scaleDown = 0;
    for (int i = 0; i < intEnd; ++i) {
        if (toks[i].type != Tok::Comma)
            continue;
        if (firstIntDigit >= 0 && i > firstIntDigit && i < lastIntDigit)
            grouping = true;
        else if (lastIntDigit >= 0 && i > lastIntDigit)
            ++scaleDown;
    }
    int percents = 0;
    for (const Token& t : toks)
        if (t.type == Tok::Percent)
            ++percents;

    int fracZeros = 0, fracTotal = 0;
    for (int i = intEnd + 1; i < toks.size(); ++i) {
        if (toks[i].type == Tok::Zero) {
            ++fracTotal;
            fracZeros = fracTotal;
        } else if (toks[i].type == Tok::Hash) {
            ++fracTotal;
        }
    }
    int intZeros = 0;
    bool seenZero = false;
    for (int i = 0; i < intEnd; ++i) {
        if (toks[i].type == Tok::Zero)
            seenZero = true;
        if (seenZero && (toks[i].type == Tok::Zero || toks[i].type == Tok::Hash))
            ++intZeros;
    }

    if (!d.isZero())
        d.exponent += 2 * percents - 3 * scaleDown;

    // Scientific form: as many whole digits as the pattern has places, the rest in the exponent.
    int exponentToken = -1;
    for (int i = 0; i < toks.size(); ++i)
        if (toks[i].type == Tok::Exponent && exponentToken < 0)
            exponentToken = i;
    int exp10 = 0;
    if (exponentToken >= 0 && !d.isZero()) {
        int wholePlaces = 0;
        for (int i = 0; i < intEnd; ++i)
            if (toks[i].type == Tok::Zero || toks[i].type == Tok::Hash)
                ++wholePlaces;
        wholePlaces = std::max(wholePlaces, 1);
        const int magnitude = d.exponent + int(d.digits.size()) - 1;
        exp10 = magnitude - (wholePlaces - 1);
        Decimal m = d;
        m.exponent -= exp10;
        m.roundAwayFromZero(fracTotal);
        if (m.exponent + int(m.digits.size()) - 1 > wholePlaces - 1) { // rounding carried into a new digit
            ++exp10;
            m = d;
            m.exponent -= exp10;
            m.roundAwayFromZero(fracTotal);
        }
        d = m;
    }
    d.roundAwayFromZero(fracTotal);
    QString ip, fp;
    d.split(fracTotal, &ip, &fp);
    // Optional fraction digits: drop trailing zeros down to the required ones.
    while (fp.size() > fracZeros && fp.endsWith(u'0'))
        fp.chop(1);
    if (ip == u"0" && intZeros == 0)
        ip.clear();
    if (ip.size() < intZeros)
        ip.prepend(QString(intZeros - ip.size(), u'0'));

    // Whole part: digits fill the placeholders from the right; extra digits go to the first one.
    QList<int> intSlots;
    for (int i = 0; i < intEnd; ++i)
        if (toks[i].type == Tok::Zero || toks[i].type == Tok::Hash)
            intSlots << i;
    QHash<int, QString> slotText;
    {
        int digitPos = ip.size(); // digits still to place, counted from the left
        for (int k = intSlots.size() - 1; k >= 0; --k) {
            QString piece;
            if (k == 0) {
                piece = ip.left(digitPos);
                digitPos = 0;
            } else if (digitPos > 0) {
                piece = ip.mid(digitPos - 1, 1);
                --digitPos;
            }
            slotText[intSlots[k]] = piece;
        }
    }
    auto exponentText = [&](const Token& t) {
        QString e = t.text.left(1);
        if (exp10 < 0)
            e += u'-';
        else if (t.text[1] == u'+')
            e += u'+';
        return e + QStringLiteral("%1").arg(std::abs(exp10), t.digits, 10, QLatin1Char('0'));
    };
    auto grouped = [&](const QString& piece, int rightPos) {
        // rightPos: count of whole digits to the right of this piece.
        if (!grouping)
            return piece;
        QString out;
        for (int k = 0; k < piece.size(); ++k) {
            const int fromRight = rightPos + (piece.size() - 1 - k);
            out += piece[k];
            if (fromRight > 0 && fromRight % 3 == 0)
                out += ThousandsPoint;
        }
        return out;
    };

    QString out;
    int placedRight = 0;
    // Count of digits to the right of each slot, to place group separators.
    QHash<int, int> rightOf;
    for (int k = intSlots.size() - 1; k >= 0; --k) {
        rightOf[intSlots[k]] = placedRight;
        placedRight += slotText.value(intSlots[k]).size();
    }
    for (int i = 0; i < intEnd; ++i) {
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
            out += exponentText(toks[i]);
            break;
        default:
            break;
        }
    }
    if (pointIndex >= 0) {
        // VB always shows the decimal separator when the pattern has one.
        out += DecimalComma;
        int fk = 0;
        for (int i = pointIndex + 1; i < toks.size(); ++i) {
            switch (toks[i].type) {
            case Tok::Zero:
            case Tok::Hash:
                if (fk < fp.size())
                    out += fp[fk];
                ++fk;
                break;
            case Tok::Percent:
                out += u'%';
                break;
            case Tok::Literal:
                out += toks[i].text;
                break;
            case Tok::Exponent:
                out += exponentText(toks[i]);
                break;
            case Tok::Comma:
                break;
            default:
                break;
            }
        }
    }
    return out;
}

/** True when the section would show the value as zero (all shown digits zero). */
bool roundsToZero(Decimal d, const QString& section)
{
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
    d.roundAwayFromZero(fracTotal);
    return d.isZero();
}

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

// ---------------------------------------------------------------------------------------------
// Format: dates.

QString formatDate(const QDateTime& dt, const QString& pattern)
{
    const QString section = splitSections(pattern).value(0);
    const QDate date = dt.date();
    const QTime time = dt.time();
    // AM/PM markers decide the 12-hour clock.
    const QString lower = section.toLower();
    const bool ampm = lower.contains(QStringLiteral("am/pm")) || lower.contains(QStringLiteral("a/p"));

    QString out;
    bool lastWasHour = false;
    auto nextIsSecond = [&](int from) {
        for (int k = from; k < section.size(); ++k) {
            const QChar l = section[k].toLower();
            if (l == u's')
                return true;
            if (l.isLetter() || l == u'0' || l == u'#')
                return false;
        }
        return false;
    };
    for (int i = 0; i < section.size();) {
        const QChar c = section[i];
        const QChar l = c.toLower();
        int run = 1;
        while (i + run < section.size() && section[i + run].toLower() == l)
            ++run;
        if (c == u'"') {
            const int end = section.indexOf(u'"', i + 1);
            out += end < 0 ? section.mid(i + 1) : section.mid(i + 1, end - i - 1);
            i = end < 0 ? section.size() : end + 1;
            continue;
        }
        if (c == u'\\' && i + 1 < section.size()) {
            out += section[i + 1];
            i += 2;
            continue;
        }
        if (section.mid(i, 5).toLower() == u"am/pm") {
            const bool pm = time.hour() >= 12;
            const bool upper = section[i].isUpper();
            out += upper ? (pm ? QStringLiteral("PM") : QStringLiteral("AM")) : (pm ? QStringLiteral("pm") : QStringLiteral("am"));
            i += 5;
            continue;
        }
        if (section.mid(i, 3).toLower() == u"a/p") {
            const bool pm = time.hour() >= 12;
            const bool upper = section[i].isUpper();
            out += upper ? (pm ? QStringLiteral("P") : QStringLiteral("A")) : (pm ? QStringLiteral("p") : QStringLiteral("a"));
            i += 3;
            continue;
        }
        bool hour = false;
        if (l == u'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            else if (run == 3)
                out += QString::fromUtf8(DayShort[date.dayOfWeek() - 1]);
            else if (run == 4)
                out += QString::fromUtf8(DayNames[date.dayOfWeek() - 1]);
            else if (run == 5)
                out += date.toString(QStringLiteral("dd-MM-yyyy"));
            else
                out += QStringLiteral("%1, %2 de %3 de %4")
                           .arg(QString::fromUtf8(DayNames[date.dayOfWeek() - 1]))
                           .arg(date.day())
                           .arg(QString::fromUtf8(MonthNames[date.month() - 1]))
                           .arg(date.year());
        } else if (l == u'm') {
            const bool minute = run <= 2 && (lastWasHour || nextIsSecond(i + run));
            if (minute)
                out += run == 1 ? QString::number(time.minute()) : QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
            else if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            else if (run == 3)
                out += QString::fromUtf8(MonthShort[date.month() - 1]);
            else
                out += QString::fromUtf8(MonthNames[date.month() - 1]);
        } else if (l == u'y') {
            if (run == 1 || run == 3)
                out += QString::number(date.dayOfYear());
            else if (run == 2)
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        } else if (l == u'h') {
            int h = time.hour();
            if (ampm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run == 1 ? QString::number(h) : QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
            hour = true;
        } else if (l == u'n') {
            out += run == 1 ? QString::number(time.minute()) : QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
        } else if (l == u's') {
            out += run == 1 ? QString::number(time.second()) : QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
        } else if (l == u'w') {
            if (run == 1)
                out += QString::number(date.dayOfWeek() % 7 + 1); // Sunday = 1
            else
                out += QString::number(date.weekNumber());
        } else if (l == u'q') {
            out += QString::number((date.month() - 1) / 3 + 1);
        } else if (l == u't' && section.mid(i, 5).toLower() == u"ttttt") {
            out += time.toString(QStringLiteral("HH:mm:ss"));
            i += 5;
            continue;
        } else if (c == u'c' || c == u'C') {
            out += generalDate(dt);
        } else {
            out += QString(run, c);
            i += run;
            continue; // literals do not break the hour-minute link ("hh:mm")
        }
        lastWasHour = hour;
        i += run;
    }
    return out;
}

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
    if (placeholders == 0)
        return p.isEmpty() ? s : p;
    // Placeholders fill from the right; "@" shows a blank where there is no character.
    QString out;
    int k = s.size() - 1;
    for (int i = p.size() - 1; i >= 0; --i) {
        const QChar c = p[i];
        if (c == u'@' || c == u'&') {
            --placeholders;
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

// =============================================================================================

QString Format(const QVariant& value, const QString& pattern)
{
    if (IsEmptyOrNull(value))
        return QString();
    if (pattern.isEmpty())
        return generalText(value);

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
            if (std::fabs(nt.value) > 9.2e14)
                return std::nullopt;
            return Currency::fromDouble(nt.value);
        }
        return Currency::parse(nt.canonical);
    }
    return Currency::fromVariant(value);
}

double Val(const QString& text)
{
    // Val ignores blanks anywhere and reads with "." as the decimal point.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s += c;
    if (s.size() > 2 && s[0] == u'&') {
        const QChar k = s[1].toLower();
        const int base = k == u'h' ? 16 : (k == u'o' ? 8 : 0);
        if (base) {
            int i = 2;
            while (i < s.size() && (base == 16 ? isxdigit(s[i].toLatin1()) : (s[i] >= u'0' && s[i] <= u'7')))
                ++i;
            bool ok = false;
            const qlonglong v = s.mid(2, i - 2).toLongLong(&ok, base);
            return ok ? double(v) : 0.0;
        }
    }
    QString num;
    int i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        num += s[i++];
    int digits = 0;
    while (i < s.size() && isAsciiDigit(s[i])) {
        num += s[i++];
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        num += s[i++];
        while (i < s.size() && isAsciiDigit(s[i])) {
            num += s[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        QString ex = QStringLiteral("e");
        int j = i + 1;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+'))
            ex += s[j++];
        int ed = 0;
        while (j < s.size() && isAsciiDigit(s[j])) {
            ex += s[j++];
            ++ed;
        }
        if (ed > 0)
            num += ex;
    }
    if (num.endsWith(u'.'))
        num.chop(1);
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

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
    if (!dt.isValid())
        return 0;
    const double days = double(SerialEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the time still counts forward from the day's start: -1.25 is 29-12-1899 06:00.
    return days < 0 ? days - frac : days + frac;
}

QDateTime SerialToDate(double serial)
{
    if (!std::isfinite(serial) || std::fabs(serial) > 2958466.0)
        return QDateTime();
    const double whole = std::trunc(serial);
    double frac = std::fabs(serial - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    qint64 days = qint64(whole);
    if (ms >= 86400000) {
        ms -= 86400000;
        days += serial < 0 ? -1 : 1;
    }
    // Whole seconds, as the runtime keeps them.
    ms = (ms + 500) / 1000 * 1000;
    if (ms >= 86400000)
        ms = 86399000;
    return QDateTime(SerialEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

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
                const QChar last = decimals > 0 ? kept[decimals - 1] : ip[ip.size() - 1];
                up = (last.unicode() - '0') % 2 == 1;
            }
        }
    }
    QString digits = ip + kept;
    if (up)
        IncrementDigits(digits);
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
