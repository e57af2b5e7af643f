/*
 * Turns tag names and values into Windows-1252 lines in one byte buffer and passes the buffer to
 * the output device in chunks. Leaf, Ascii, Open, Close and Raw each append one line and finish it
 * through endLine, which flushes once the chunk size is reached. Only Leaf sends its value through
 * text, the step that escapes and drops characters; the others copy their content unescaped. A
 * failed write is kept in m_ok, so a caller can go on writing and test flush at the end.
 */
#include "saftwriter.h"
#include "textfile.h"
#include <cstring>

namespace qv::fiscal {

QByteArray Cp1252(const QString& text)
{
    return qv::ToCp1252(text);
}

QString XmlLines::Text(const QString& value, int cut)
{
    // The cut comes first and the replacement is one character for one, so the result stays within
    // the cut: "A&B" cut to 2 gives "AE".
    QString v = cut > 0 ? value.left(cut) : value;
    v.replace(QLatin1Char('&'), QLatin1Char('E'));
    return v;
}

void XmlLines::text(const QString& value)
{
    const QChar* p = value.constData();
    const qsizetype n = value.size();
    // Written in place: at most four bytes for a character ("&lt;").
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + 4 * n);
    char* out = m_buffer.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u < 0x80) {
            if (u == '<' || u == '>') {
                std::memcpy(out, u == '<' ? "&lt;" : "&gt;", 4);
                out += 4;
            } else if (u >= 0x20 || u == '\t') {
                *out++ = char(u);
            }
            // other controls are not allowed in XML 1.0 (a line break would split the element's line)
            continue;
        }
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        if (QChar::isSurrogate(u)) {
            // Rare: pairs are judged after the dropped characters are gone, as the whole text's conversion does.
            m_buffer.resize(start);
            // The value is converted again from its first character, so the bytes already written
            // for it had to go or they would appear twice.
            surrogates(value);
            return;
        }
        const int code = qv::Cp1252Code(u);
        *out++ = code < 0 ? '?' : char(code);
    }
    // Gives back the unused room: "a<b" reserved 12 bytes and filled 6 with "a&lt;b".
    m_buffer.resize(out - m_buffer.constData());
}

void XmlLines::surrogates(const QString& value)
{
    QString kept;
    kept.reserve(value.size());
    for (const QChar ch : value) {
        const char16_t u = ch.unicode();
        if (u == '<')
            kept += QLatin1String("&lt;");
        else if (u == '>')
            kept += QLatin1String("&gt;");
        else if (!((u < 0x20 && u != '\t') || u == 0xFFFE || u == 0xFFFF))
            kept += ch;
    }
    m_buffer.append(Cp1252(kept));
}

void XmlLines::endLine()
{
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kChunk)
        flush();
}

void XmlLines::tag(const char* name, bool closing)
{
    m_buffer.append(closing ? "</" : "<", closing ? 2 : 1);
    m_buffer.append(name, qsizetype(std::strlen(name)));
    m_buffer.append('>');
}

void XmlLines::Leaf(const char* name, const QString& value)
{
    tag(name, false);
    text(value);
    tag(name, true);
    endLine();
}

void XmlLines::Ascii(const char* name, const char* value, qsizetype size)
{
    tag(name, false);
    m_buffer.append(value, size);
    tag(name, true);
    endLine();
}

void XmlLines::Open(const char* name, const QString& attributes)
{
    if (attributes.isEmpty()) {
        tag(name, false);
    } else {
        m_buffer.append('<');
        m_buffer.append(name, qsizetype(std::strlen(name)));
        m_buffer.append(' ');
        m_buffer.append(Cp1252(attributes));
        m_buffer.append('>');
    }
    endLine();
}

void XmlLines::Close(const char* name)
{
    tag(name, true);
    endLine();
}

void XmlLines::Raw(const QString& line)
{
    m_buffer.append(Cp1252(line));
    endLine();
}

bool XmlLines::flush()
{
    // Once a write has failed m_ok keeps the device from being called again, while the buffer is
    // still emptied so that it does not grow.
    if (!m_buffer.isEmpty() && m_ok && m_out->write(m_buffer) != m_buffer.size())
        m_ok = false;
    m_buffer.resize(0); // keeps its capacity
    return m_ok;
}

} // namespace qv::fiscal
