/*
 * Turns RTF into plain text in one pass over the characters. Reader::run() sends plain characters
 * to text() and backslashes to control(), which handles symbols itself and passes words to word()
 * and handleWord(). Braces save and restore the group state, so skipping ends with the group that
 * began it. Bytes from hexadecimal escapes wait in a buffer until other output, a code page change
 * or the end of input, and are then decoded together. ToPlainText first checks for an RTF header,
 * while FragmentToPlainText reads its input as RTF without one.
 */
#include "rtfreader.h"
#include "textfile.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>
#include <optional>

namespace qv::rtf {

namespace {

/** Destinations whose content is never text of the document. */
bool isSkippedDestination(QStringView word)
{
    static const char16_t* const names[] = {
        u"fonttbl", u"colortbl", u"stylesheet", u"info", u"pict", u"listtable", u"listoverridetable",
        u"revtbl", u"filetbl", u"rsidtbl", u"generator", u"xmlnstbl", u"themedata", u"colorschememapping",
        u"latentstyles", u"datastore", u"objdata",
    };
    // Whole names are compared with case, so a longer word that begins with one of these is not
    // skipped.
    for (const char16_t* n : names)
        if (word == QStringView(n))
            return true;
    return false;
}

/** Fixed characters some control words stand for. */
std::optional<char16_t> wordCharacter(QStringView word)
{
    struct Entry {
        const char16_t* word;
        char16_t ch;
    };
    static const Entry entries[] = {
        {u"tab", u'\t'},          {u"emdash", 0x2014},     {u"endash", 0x2013},    {u"bullet", 0x2022},
        {u"lquote", 0x2018},      {u"rquote", 0x2019},     {u"ldblquote", 0x201C}, {u"rdblquote", 0x201D},
        {u"emspace", u' '},       {u"enspace", u' '},      {u"qmspace", u' '},
    };
    for (const Entry& e : entries)
        if (word == QStringView(e.word))
            return e.ch;
    return std::nullopt;
}

// The cell word is left out because handleWord() must record it for the row that follows.
bool isBreakWord(QStringView word)
{
    return word == u"par" || word == u"line" || word == u"page" || word == u"sect" || word == u"row";
}

// Reads one text once: the position, group state and output carry over from step to step and are
// not reset by run().
class Reader {
public:
    explicit Reader(QStringView in)
        : m_in(in)
    {
    }

    QString run()
    {
        m_out.reserve(m_in.size());
        while (m_pos < m_in.size()) {
            const QChar c = m_in[m_pos];
            if (c == u'{') {
                ++m_pos;
                m_stack.append(m_state);
                // A brace ends a pending fallback, so a group that is shorter than the announced
                // count does not swallow text beyond it.
                m_fallback = 0;
            } else if (c == u'}') {
                ++m_pos;
                if (!m_stack.isEmpty())
                    m_state = m_stack.takeLast(); // a stray "}" closes nothing
                m_fallback = 0;
            } else if (c == u'\\') {
                control();
            } else {
                ++m_pos;
                const char16_t u = c.unicode();
                if (u == u'\r' || u == u'\n')
                    continue; // line ends in RTF source are not text
                if (u < 0x20 && u != u'\t')
                    continue;
                text(QChar(u));
            }
        }
        // Bytes at the very end have no later output to trigger their decoding.
        flushBytes();
        return m_out;
    }

private:
    struct State {
        int uc = 1;
        bool skip = false;
    };

    void control()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_in.size())
            return;
        const QChar c = m_in[m_pos];
        if (isAsciiLetter(c)) {
            word();
            return;
        }
        // Symbols are one character long, so the position moves past them before the switch;
        // hexByte() then starts at its first digit.
        ++m_pos;
        switch (c.unicode()) {
        case u'\'':
            hexByte();
            break;
        case u'\\':
        case u'{':
        case u'}':
            text(c);
            break;
        case u'~':
            text(QChar(0x00A0));
            break;
        case u'_':
            text(QChar(u'-'));
            break;
        case u'*':
            m_state.skip = true; // an ignorable destination: its group holds nothing we read
            break;
        case u'\r':
        case u'\n':
            lineBreak(false);
            break;
        default:
            consumeFallback(); // "\-", "\|", "\:" and unknown symbols show nothing
            break;
        }
    }

    void word()
    {
        const qsizetype start = m_pos;
        // At most 32 letters form a name; further letters are read as text.
        while (m_pos < m_in.size() && m_pos - start < 32 && isAsciiLetter(m_in[m_pos]))
            ++m_pos;
        const QStringView name = m_in.mid(start, m_pos - start);
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        // The minus belongs to the word when a digit follows. In "\par-x" it stays in the input
        // and is read as text.
        if (m_pos < m_in.size() && m_in[m_pos] == u'-' && m_pos + 1 < m_in.size() && m_in[m_pos + 1].isDigit()) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && m_in[m_pos].unicode() >= u'0' && m_in[m_pos].unicode() <= u'9') {
            // Digits after the tenth are read past but not added, which keeps the number well
            // inside 64 bits.
            if (digits++ < 10)
                param = param * 10 + (m_in[m_pos].unicode() - u'0');
            hasParam = true;
            ++m_pos;
        }
        if (negative)
            param = -param;
        // One blank is taken, so a second one is text.
        if (m_pos < m_in.size() && m_in[m_pos] == u' ')
            ++m_pos; // the delimiter belongs to the word
        if (name == u"bin") {
            // Raw bytes follow; they are never text, also inside a fallback.
            m_pos += qsizetype(qBound(qint64(0), hasParam ? param : qint64(0), qint64(m_in.size() - m_pos)));
            return;
        }
        // Asked after the parameter and delimiter are read, so a word dropped as fallback leaves
        // none of its digits behind as text.
        if (consumeFallback())
            return;
        handleWord(name, hasParam, param);
    }

    void handleWord(QStringView name, bool hasParam, qint64 param)
    {
        if (isSkippedDestination(name)) {
            m_state.skip = true;
        } else if (name == u"u" && hasParam) {
            const char16_t unit = static_cast<char16_t>(param < 0 ? param + 65536 : param);
            text(QChar(unit));
            m_fallback = m_state.skip ? 0 : m_state.uc;
        } else if (name == u"uc" && hasParam) {
            // Zero means that no fallback follows.
            m_state.uc = int(qBound(qint64(0), param, qint64(16)));
        } else if (name == u"ansicpg" && hasParam) {
            // The latest code page word wins, so \ansi before \ansicpg1250 leaves 1250 in force.
            setCodePage(int(param));
        } else if (name == u"mac") {
            setCodePage(10000);
        } else if (name == u"pc") {
            setCodePage(437);
        } else if (name == u"pca") {
            setCodePage(850);
        } else if (name == u"ansi") {
            setCodePage(1252);
        } else if (name == u"cell") {
            lineBreak(true);
        } else if (isBreakWord(name)) {
            // A row's last cell already broke the line.
            if (name == u"row" && m_lastWasCell)
                m_lastWasCell = false;
            else
                lineBreak(false);
        } else if (const auto ch = wordCharacter(name)) {
            text(QChar(*ch));
        }
    }

    /** Inside the fallback of a \uN, one character or control counts and is dropped. */
    bool consumeFallback()
    {
        if (m_fallback <= 0)
            return false;
        --m_fallback;
        return true;
    }

    void hexByte()
    {
        int value = 0;
        int count = 0;
        // Both digits are read before the fallback is asked, so a dropped escape goes as one item.
        while (count < 2 && m_pos < m_in.size() && isHex(m_in[m_pos])) {
            value = value * 16 + hexValue(m_in[m_pos]);
            ++count;
            ++m_pos;
        }
        if (count < 2 || consumeFallback() || m_state.skip)
            return; // a cut escape shows nothing
        // The byte is kept undecoded because a character may need several: under UTF-8, \'c3\'a9
        // is one letter.
        m_bytes.append(char(value));
        m_lastWasCell = false;
    }

    void text(QChar c)
    {
        if (m_state.skip || consumeFallback())
            return;
        // Waiting bytes stand before this character in the source, so they must reach the output
        // first.
        flushBytes();
        m_out += c;
        m_lastWasCell = false;
    }

    void lineBreak(bool cell)
    {
        if (m_state.skip)
            return;
        flushBytes();
        m_out += u"\r\n";
        m_lastWasCell = cell;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // The code page is tested first because a decoder from an earlier page may still be set
        // when 1252 is chosen again.
        if (m_codePage == 1252 || !m_decoder.isValid())
            m_out += qv::FromCp1252(m_bytes);
        else
            m_out += m_decoder.decode(m_bytes);
        m_bytes.clear();
    }

    void setCodePage(int cp)
    {
        // Bytes already waiting belong to the old code page and must be decoded before it changes.
        flushBytes();
        m_codePage = cp;
        if (cp == 1252)
            return;
        // 1250 becomes "windows-1250" and 437 becomes "cp437"; whether such a name is known is
        // left to the decoder.
        const QByteArray name = cp == 65001 ? QByteArray("UTF-8")
                                : cp == 10000 ? QByteArray("macintosh")
                                : cp >= 1250 && cp <= 1258 ? "windows-" + QByteArray::number(cp)
                                              : "cp" + QByteArray::number(cp);
        m_decoder = QStringDecoder(name.constData());
        if (!m_decoder.isValid())
            m_codePage = 1252; // an unknown code page reads as the default
    }

    // Limited to ASCII so that an accented letter right after a control word is read as text, not
    // as part of its name.
    static bool isAsciiLetter(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    }
    static bool isHex(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
    }
    static int hexValue(QChar c)
    {
        const char16_t u = c.unicode();
        // Expects a character that isHex() accepts. Setting bit 0x20 turns capitals into small
        // letters, so F and f both give 15.
        return u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10;
    }

    // A view, not a copy: the caller's text must outlive the reader.
    QStringView m_in;
    qsizetype m_pos = 0;
    QString m_out;
    QByteArray m_bytes;
    State m_state;
    QList<State> m_stack;
    int m_fallback = 0;
    bool m_lastWasCell = false;
    int m_codePage = 1252;
    QStringDecoder m_decoder;
};

} // namespace

QString FragmentToPlainText(QStringView rtf)
{
    return Reader(rtf).run();
}

QString ToPlainText(QStringView rtf)
{
    // Leading blanks and line ends are passed over for the header test. Text without a header is
    // returned whole, with those blanks still in place.
    qsizetype i = 0;
    while (i < rtf.size() && (rtf[i] == u' ' || rtf[i] == u'\t' || rtf[i] == u'\r' || rtf[i] == u'\n'))
        ++i;
    if (!rtf.mid(i).startsWith(u"{\\rtf"))
        return rtf.toString();
    return FragmentToPlainText(rtf.mid(i));
}

} // namespace qv::rtf
