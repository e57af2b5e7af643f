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
    QString v = cut > 0 ? value.left(cut) : value;
    v.replace(QLatin1Char('&'), QLatin1Char('E'));
    return v;
}

void XmlLines::text(const QString& value)
{
    const QChar* p = value.constData();
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i].unicode();
        if (u < 0x80) {
            if (u == '<')
                m_buffer.append("&lt;", 4);
            else if (u == '>')
                m_buffer.append("&gt;", 4);
            else if (u >= 0x20 || u == '\t')
                m_buffer.append(char(u));
            // other controls are not allowed in XML 1.0 (a line break would split the element's line)
            continue;
        }
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            ++i; // one character outside the code page
            m_buffer.append('?');
            continue;
        }
        const int code = QChar::isSurrogate(u) ? -1 : qv::Cp1252Code(u);
        m_buffer.append(code < 0 ? '?' : char(code));
    }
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
    if (!m_buffer.isEmpty() && m_ok && m_out->write(m_buffer) != m_buffer.size())
        m_ok = false;
    m_buffer.clear();
    return m_ok;
}

} // namespace qv::fiscal
