/*
 * Turns a criteria text into a tree of Criterion nodes and tests rows against that tree. Parse
 * runs a recursive-descent parser that resolves each field name to a column index of the given
 * record set, so the tree is only good for data with the same column layout. evaluate then walks
 * the tree for one row: branches combine their children's answers, and leaves test for null, match
 * a wildcard pattern or go through compareValues. Parsing has to succeed before evaluate is
 * called, since a failed parse can leave the output partly filled.
 */
#include "recordsetdata.h"
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>

namespace qv::db::criteria {

namespace {
// One method per precedence level: expr joins terms with OR, term joins factors with AND, and
// factor reads a parenthesised expr or a single comparison. They share pos, which moves forward
// through s; a false result abandons the whole parse, so no method restores it.
class CriteriaParser {
public:
    CriteriaParser(const QString& text, const RecordsetData& d) : s(text), data(d) {}
    bool parse(Criterion* out)
    {
        if (!expr(out))
            return false;
        // The whole text must be used up: "a = 1 b = 2" is refused instead of being cut down to
        // its first comparison.
        ws();
        return pos == s.size();
    }

private:
    const QString s;
    const RecordsetData& data;
    int pos = 0;

    void ws()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }
    // Takes a keyword in any case, but only as a whole word: in "a = 1 ORDER" the OR is followed
    // by D and is refused. On refusal pos has passed blanks at most, so the caller can try another
    // keyword from the same place.
    bool word(const char* w)
    {
        ws();
        const QString ww = QString::fromLatin1(w);
        if (s.mid(pos, ww.size()).compare(ww, Qt::CaseInsensitive) != 0)
            return false;
        const int end = pos + int(ww.size());
        if (end < s.size() && (s.at(end).isLetterOrNumber() || s.at(end) == QLatin1Char('_')))
            return false;
        pos = end;
        return true;
    }
    // OR binds loosest because its operands are whole terms: "a = 1 OR b = 2 AND c = 3" becomes an
    // OR of two children, the second an AND branch.
    bool expr(Criterion* out)
    {
        Criterion first;
        if (!term(&first))
            return false;
        QList<Criterion> parts{first};
        while (word("OR")) {
            Criterion next;
            if (!term(&next))
                return false;
            parts.append(next);
        }
        // A lone part is handed up as it is, so a plain comparison keeps the empty join that
        // leaf() tests for. Several parts become one flat branch, in text order.
        if (parts.size() == 1)
            *out = parts.first();
        else {
            out->join = QStringLiteral("OR");
            out->children = parts;
        }
        return true;
    }
    bool term(Criterion* out)
    {
        Criterion first;
        if (!factor(&first))
            return false;
        QList<Criterion> parts{first};
        while (word("AND")) {
            Criterion next;
            if (!factor(&next))
                return false;
            parts.append(next);
        }
        if (parts.size() == 1)
            *out = parts.first();
        else {
            out->join = QStringLiteral("AND");
            out->children = parts;
        }
        return true;
    }
    bool factor(Criterion* out)
    {
        ws();
        if (pos < s.size() && s.at(pos) == QLatin1Char('(')) {
            ++pos;
            // Starting again at expr lets an OR inside parentheses act as a single operand of an
            // outer AND.
            if (!expr(out))
                return false;
            ws();
            if (pos >= s.size() || s.at(pos) != QLatin1Char(')'))
                return false;
            ++pos;
            return true;
        }
        // field
        QString name;
        if (pos < s.size() && s.at(pos) == QLatin1Char('[')) {
            // The name ends at the first closing bracket, so a bracketed name may hold blanks but
            // not that bracket itself.
            const int close = int(s.indexOf(QLatin1Char(']'), pos));
            if (close < 0)
                return false;
            name = s.mid(pos + 1, close - pos - 1);
            pos = close + 1;
        } else {
            const int start = pos;
            // A dot counts as part of an unbracketed name, so "t.a" is looked up whole, not split
            // into two names.
            while (pos < s.size() && (s.at(pos).isLetterOrNumber() || s.at(pos) == QLatin1Char('_') || s.at(pos) == QLatin1Char('.')))
                ++pos;
            name = s.mid(start, pos - start);
        }
        // Also where an empty criteria text fails: there is no tree that stands for "no criteria".
        if (name.isEmpty())
            return false;
        // The index is keyed by lower-case names, hence the folding; an unknown column fails the
        // parse here, not later row by row.
        out->column = data.index.value(name.toLower(), -1);
        if (out->column < 0)
            return false;
        // operator
        ws();
        if (word("NOT")) {
            if (!word("LIKE"))
                return false;
            out->op = QStringLiteral("NOT LIKE");
        } else if (word("LIKE")) {
            out->op = QStringLiteral("LIKE");
        } else if (word("IS")) {
            // IS takes nothing but NULL or NOT NULL after it and returns early, as no value
            // follows.
            out->op = word("NOT") ? QStringLiteral("ISNOT") : QStringLiteral("IS");
            if (!word("NULL"))
                return false;
            out->value = QVariant();
            return true;
        } else {
            // Two-character operators come first: with "<" ahead of "<=", the text "a <= 5" would
            // leave "= 5" to be read as the value.
            static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
            bool found = false;
            for (const char* o : ops) {
                const QString oo = QString::fromLatin1(o);
                if (s.mid(pos, oo.size()) == oo) {
                    out->op = oo;
                    pos += int(oo.size());
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        // value
        ws();
        if (pos >= s.size())
            return false;
        const QChar c = s.at(pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            ++pos;
            bool closed = false;
            while (pos < s.size()) {
                if (s.at(pos) == c) {
                    // A doubled quote stands for one quote character: 'it''s' gives it's. The
                    // other kind of quote needs no doubling.
                    if (pos + 1 < s.size() && s.at(pos + 1) == c) {
                        v += c;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                v += s.at(pos++);
            }
            if (!closed)
                return false;
            out->value = v;
        } else if (c == QLatin1Char('#')) {
            const int close = int(s.indexOf(QLatin1Char('#'), pos + 1));
            if (close < 0)
                return false;
            const QString t = s.mid(pos + 1, close - pos - 1).trimmed();
            pos = close + 1;
            // The formats are tried in order and the first valid one wins: the stored form, then
            // day first with dashes, then month first with slashes. A date without a time means
            // midnight.
            QDateTime dt = StoredDate(t);
            if (!dt.isValid())
                dt = QDateTime::fromString(t, QStringLiteral("dd-MM-yyyy"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t, QStringLiteral("dd-MM-yyyy")), QTime(0, 0));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t, QStringLiteral("M/d/yyyy")), QTime(0, 0));
            if (!dt.isValid())
                return false;
            out->value = dt;
        } else if (word("NULL")) {
            out->value = QVariant();
            // "= NULL" becomes IS and "<> NULL" becomes ISNOT, because evaluate answers false for
            // a null cell before it reaches the ordinary operators.
            out->op = out->op == QLatin1String("<>") ? QStringLiteral("ISNOT") : QStringLiteral("IS");
        } else {
            const int start = pos;
            // A bare value ends at a blank or a closing parenthesis, so "(a = 5)" leaves the
            // parenthesis for factor to match.
            while (pos < s.size() && !s.at(pos).isSpace() && s.at(pos) != QLatin1Char(')'))
                ++pos;
            const QString t = s.mid(start, pos - start);
            bool ok = false;
            const double dv = t.toDouble(&ok);
            if (!ok)
                return false;
            // A point or an exponent makes a double, so 1e3 is kept as 1000.0 while 12 stays a
            // whole number.
            if (t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                out->value = dv;
            else
                out->value = t.toLongLong();
        }
        return true;
    }
};

// Bool counts as a number, so a true cell equals 1 in compareValues.
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Bool: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// SQL Server-like wildcard match for Find/Filter: * and % any run, _ and ? one character; case-insensitive.
bool likeMatch(const QString& text, const QString& pattern)
{
    // Greedy matching that remembers only the latest star. On a mismatch that star swallows one
    // more character and the match resumes behind it: for "aab" and "*ab", the b fails against the
    // second a, the star takes the first a, and "ab" then fits.
    const QString t = text.toCaseFolded(), p = pattern.toCaseFolded();
    int ti = 0, pi = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        // Tested before the literal comparison, or a star in the text would use up the pattern's
        // star as an ordinary character.
        if (pi < p.size() && (p.at(pi) == QLatin1Char('*') || p.at(pi) == QLatin1Char('%'))) {
            star = pi++;
            mark = ti;
        } else if (pi < p.size() && (p.at(pi) == QLatin1Char('_') || p.at(pi) == QLatin1Char('?') || p.at(pi) == t.at(ti))) {
            ++pi;
            ++ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // Once the text has run out, stars left in the pattern match nothing; anything else left means
    // no match.
    while (pi < p.size() && (p.at(pi) == QLatin1Char('*') || p.at(pi) == QLatin1Char('%')))
        ++pi;
    return pi == p.size();
}

// <0, 0, >0; *comparable false when the kinds cannot be compared.

} // namespace

// The kinds are tried in order: two numbers, then a date on either side, then a number against a
// text, and last case-folded text. Only a date comparison whose other side is no date clears
// *comparable.
int compareValues(const QVariant& a, const QVariant& b, bool* comparable)
{
    *comparable = true;
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime
        || a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate) {
        auto toDt = [](const QVariant& v) {
            if (v.metaType().id() == QMetaType::QDateTime)
                return v.toDateTime();
            if (v.metaType().id() == QMetaType::QDate)
                return QDateTime(v.toDate(), QTime(0, 0));
            QDateTime dt = StoredDate(v.toString());
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(v.toString().trimmed(), QStringLiteral("dd-MM-yyyy")), QTime(0, 0));
            return dt;
        };
        const QDateTime x = toDt(a), y = toDt(b);
        if (!x.isValid() || !y.isValid()) {
            *comparable = false;
            return 0;
        }
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A numeric text is compared as a number when the other side is one: "10" is above 9. Two
    // texts stay texts, so "10" sorts below "9". A text that is no number falls through to the
    // text comparison.
    if (isNumber(a) || isNumber(b)) {
        bool ok1 = false, ok2 = false;
        const double x = a.toString().toDouble(&ok1), y = b.toString().toDouble(&ok2);
        if (ok1 && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString().toCaseFolded(), b.toString().toCaseFolded());
}

// Children are tested in order and the walk stops at the first that settles the answer: a false
// one under AND, a true one under OR.
bool evaluate(const Criterion& c, const RecordsetData& d, int row)
{
    if (!c.leaf()) {
        const bool isAnd = c.join == QLatin1String("AND");
        for (const Criterion& ch : c.children) {
            const bool r = evaluate(ch, d, row);
            if (isAnd && !r)
                return false;
            if (!isAnd && r)
                return true;
        }
        return isAnd;
    }
    // Money and date columns come through converted() when the record set asks for conversion, so
    // the comparison sees the converted value.
    const QVariant& v = d.at(row, c.column);
    const bool null = !v.isValid() || v.isNull();
    if (c.op == QLatin1String("IS"))
        return null;
    if (c.op == QLatin1String("ISNOT"))
        return !null;
    // A null cell meets no operator but IS, so a row with a null in a is left out by both "a = 1"
    // and "a <> 1", and by NOT LIKE too.
    if (null)
        return false;
    if (c.op == QLatin1String("LIKE"))
        return likeMatch(v.toString(), c.value.toString());
    if (c.op == QLatin1String("NOT LIKE"))
        return !likeMatch(v.toString(), c.value.toString());
    bool comparable = true;
    const int r = compareValues(v, c.value, &comparable);
    // Values that cannot be compared fail every operator, <> included; the 0 returned with them
    // must not pass for equality.
    if (!comparable)
        return false;
    if (c.op == QLatin1String("="))
        return r == 0;
    if (c.op == QLatin1String("<>"))
        return r != 0;
    if (c.op == QLatin1String("<"))
        return r < 0;
    if (c.op == QLatin1String(">"))
        return r > 0;
    if (c.op == QLatin1String("<="))
        return r <= 0;
    if (c.op == QLatin1String(">="))
        return r >= 0;
    return false;
}

bool Parse(const QString& text, const RecordsetData& d, Criterion* out)
{
    CriteriaParser parser(text, d);
    return parser.parse(out);
}

} // namespace qv::db::criteria
