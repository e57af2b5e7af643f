#include "sqltokens.h"
#include <algorithm>
#include <cctype>

namespace qv::db {

namespace {

/** A character that continues a name outside quotes (both backends take "$" after the first one, and
 *  every letter beyond ASCII). */
bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

bool nameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

/** The name the body of a U&"..." name stands for: esc followed by 4 hexadecimal digits, by "+" and 6, or
 *  by itself; false when an escape is not one of those. */
bool unicodeName(const QString& body, QChar esc, QString* name)
{
    name->clear();
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) != esc) {
            *name += body.at(i);
            continue;
        }
        if (i + 1 < body.size() && body.at(i + 1) == esc) {
            *name += esc;
            ++i;
            continue;
        }
        const bool six = i + 1 < body.size() && body.at(i + 1) == u'+';
        const qsizetype from = i + (six ? 2 : 1), digits = six ? 6 : 4;
        const QString hex = body.mid(from, digits);
        const auto isHex = [](QChar h) { return std::isxdigit(static_cast<unsigned char>(h.toLatin1())) != 0; };
        if (hex.size() != digits || !std::all_of(hex.cbegin(), hex.cend(), isHex))
            return false;
        const char32_t code = hex.toUInt(nullptr, 16);
        *name += QString::fromUcs4(&code, 1);
        i = from + digits - 1;
    }
    return true;
}

class Reader {
public:
    /** withTexts: each token's text read; else only kinds and places (a masked copy needs no more). */
    Reader(const QString& sql, Backend b, bool withTexts = true)
        : s(sql), n(sql.size()), pg(b == Backend::PostgreSQL), texts(withTexts)
    {
    }

    /** The tokens; with comments, each comment too, as a token of kind Comment (a line comment without its
     *  line break). */
    std::optional<QList<SqlToken>> run(bool comments = false)
    {
        QList<SqlToken> out;
        qsizetype i = 0;
        const auto comment = [&](qsizetype from) {
            if (comments)
                out.append({SqlToken::Kind::Comment, QString(), from, i});
        };
        while (i < n) {
            const QChar c = s.at(i);
            const qsizetype from = i;
            if (c.isSpace()) {
                ++i;
            } else if (c == u'-' && at(i + 1) == u'-') {
                while (i < n && s.at(i) != u'\n')
                    ++i;
                comment(from);
            } else if (c == u'/' && at(i + 1) == u'*') {
                if ((i = commentEnd(i)) < 0)
                    return std::nullopt;
                comment(from);
            } else {
                SqlToken t;
                t.begin = i;
                if ((i = token(i, &t)) < 0)
                    return std::nullopt;
                t.end = i;
                if (texts && t.kind != SqlToken::Kind::QuotedName)
                    t.text = s.mid(t.begin, t.end - t.begin);
                out.append(t);
            }
        }
        return out;
    }

private:
    const QString& s;
    const qsizetype n;
    const bool pg;
    const bool texts;

    QChar at(qsizetype i) const { return i < n ? s.at(i) : QChar(); }

    /** Past the block comment that opens at i; -1 when it is left open. PostgreSQL nests them. */
    qsizetype commentEnd(qsizetype i) const
    {
        int depth = 0;
        while (i < n) {
            if (s.at(i) == u'/' && at(i + 1) == u'*') {
                ++depth;
                i += 2;
            } else if (s.at(i) == u'*' && at(i + 1) == u'/') {
                i += 2;
                if (--depth == 0 || !pg)
                    return i;
            } else {
                ++i;
            }
        }
        return -1;
    }

    /** The index of the closing character of the quote that opens at i, or -1 when it is left open. A
     *  doubled closing character stands for itself (not in brackets); with backslashes a backslash escapes
     *  the character after it. */
    qsizetype quoteEnd(qsizetype i, QChar close, bool backslashes) const
    {
        for (qsizetype j = i + 1; j < n; ++j) {
            if (backslashes && s.at(j) == u'\\') {
                ++j;
                continue;
            }
            if (s.at(j) == close) {
                if (close != u']' && at(j + 1) == close) {
                    ++j;
                    continue;
                }
                return j;
            }
        }
        return -1;
    }

    /** PostgreSQL: the dollar-quote tag that starts at i ("$$", "$tag$"), or "" when none does. */
    QString dollarTag(qsizetype i) const
    {
        qsizetype j = i + 1;
        if (j < n && nameStart(s.at(j)))
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_' || s.at(j).unicode() >= 0x80))
                ++j;
        return at(j) == u'$' ? s.mid(i, j - i + 1) : QString();
    }

    /** Past a UESCAPE 'c' clause after a U& quote ending before i (i itself when there is none); *esc the
     *  escape character; -1 when the clause is malformed. */
    qsizetype uescape(qsizetype i, QChar* esc) const
    {
        *esc = u'\\';
        qsizetype k = i;
        for (;;) { // blanks and comments may stand between
            while (k < n && s.at(k).isSpace())
                ++k;
            if (at(k) == u'-' && at(k + 1) == u'-') {
                while (k < n && s.at(k) != u'\n')
                    ++k;
            } else if (at(k) == u'/' && at(k + 1) == u'*') {
                if ((k = commentEnd(k)) < 0)
                    return -1;
            } else {
                break;
            }
        }
        if (s.mid(k, 7).compare(QLatin1String("UESCAPE"), Qt::CaseInsensitive) != 0 || nameChar(at(k + 7)))
            return i;
        qsizetype m = k + 7;
        while (m < n && s.at(m).isSpace())
            ++m;
        if (at(m) != u'\'' || at(m + 2) != u'\'')
            return -1;
        *esc = s.at(m + 1);
        return m + 3;
    }

    /** Reads the token at i into *t; the index past it, or -1 when a quote is left open. */
    qsizetype token(qsizetype i, SqlToken* t) const
    {
        using K = SqlToken::Kind;
        const QChar c = s.at(i);
        if (c == u'\'') {
            const qsizetype close = quoteEnd(i, u'\'', false);
            t->kind = K::String;
            return close < 0 ? -1 : close + 1;
        }
        if (c == u'"' || (!pg && (c == u'[' || c == u'`'))) {
            const QChar closer = c == u'[' ? u']' : c;
            const qsizetype close = quoteEnd(i, closer, false);
            if (close < 0)
                return -1;
            t->kind = K::QuotedName;
            if (texts) {
                t->text = s.mid(i + 1, close - i - 1);
                if (closer != u']')
                    t->text.replace(QString(2, closer), QString(closer));
            }
            return close + 1;
        }
        if (c.isDigit() || (c == u'.' && at(i + 1).isDigit())) {
            qsizetype j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'.' || s.at(j) == u'_'))
                ++j;
            t->kind = K::Number;
            return j;
        }
        if (nameStart(c))
            return word(i, t);
        if (pg && c == u'$') {
            if (at(i + 1).isDigit()) {
                qsizetype j = i + 1;
                while (j < n && s.at(j).isDigit())
                    ++j;
                t->kind = K::Parameter;
                return j;
            }
            const QString tag = dollarTag(i);
            if (!tag.isEmpty()) {
                const qsizetype end = s.indexOf(tag, i + tag.size());
                if (end < 0)
                    return -1;
                t->kind = K::String;
                return end + tag.size();
            }
        }
        if (!pg && (c == u'?' || ((c == u':' || c == u'@' || c == u'$') && nameChar(at(i + 1))))) {
            qsizetype j = i + 1;
            while (j < n && nameChar(s.at(j)))
                ++j;
            t->kind = K::Parameter;
            return j;
        }
        t->kind = K::Symbol;
        return i + 1;
    }

    /** A name or key word at i, or on PostgreSQL the E'...' text or U&"..." name it opens. */
    qsizetype word(qsizetype i, SqlToken* t) const
    {
        using K = SqlToken::Kind;
        qsizetype j = i + 1;
        while (j < n && nameChar(s.at(j)))
            ++j;
        const QChar w = j - i == 1 ? s.at(i) : QChar();
        if (pg && (w == u'E' || w == u'e') && at(j) == u'\'') {
            const qsizetype close = quoteEnd(j, u'\'', true);
            t->kind = K::String;
            return close < 0 ? -1 : close + 1;
        }
        if (pg && (w == u'U' || w == u'u') && at(j) == u'&' && (at(j + 1) == u'"' || at(j + 1) == u'\'')) {
            const QChar q = s.at(j + 1);
            const qsizetype close = quoteEnd(j + 1, q, false);
            if (close < 0)
                return -1;
            QChar esc;
            const qsizetype past = uescape(close + 1, &esc);
            if (past < 0)
                return -1;
            if (q == u'\'') {
                t->kind = K::String;
                return past;
            }
            t->kind = K::QuotedName;
            const QString body = texts ? s.mid(j + 2, close - j - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")) : QString();
            return !texts || unicodeName(body, esc, &t->text) ? past : -1;
        }
        t->kind = K::Word;
        return j;
    }
};

} // namespace

std::optional<QList<SqlToken>> SqlTokens(const QString& sql, Backend b)
{
    return Reader(sql, b).run();
}

std::optional<QString> MaskedSql(const QString& sql, Backend b)
{
    const std::optional<QList<SqlToken>> tokens = Reader(sql, b, false).run(true);
    if (!tokens)
        return std::nullopt;
    QString out = sql;
    for (const SqlToken& t : *tokens)
        if (t.kind == SqlToken::Kind::String || t.kind == SqlToken::Kind::QuotedName || t.kind == SqlToken::Kind::Comment)
            std::fill(out.begin() + t.begin, out.begin() + t.end, QChar(kMaskedChar));
    return out;
}

bool NothingButSeparators(const QString& sql, Backend b)
{
    // Most texts end with their statement: nothing to read at all.
    const qsizetype first = std::find_if(sql.cbegin(), sql.cend(), [](QChar c) { return !c.isSpace() && c != u';'; }) - sql.cbegin();
    if (first == sql.size())
        return true;
    if (sql.at(first) != u'-' && sql.at(first) != u'/')
        return false;
    const auto tokens = SqlTokens(sql, b);
    return tokens && std::all_of(tokens->cbegin(), tokens->cend(), [](const SqlToken& t) { return t.isSymbol(u';'); });
}

} // namespace qv::db
