#include "saftwriter.h"
#include "textfile.h"
#include <QStringEncoder>

namespace qv::fiscal {

namespace {
QString escaped(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar ch : value) {
        const ushort u = ch.unicode();
        if (u == '<')
            out += QLatin1String("&lt;");
        else if (u == '>')
            out += QLatin1String("&gt;");
        else if ((u < 0x20 && u != '\t') || u == 0xFFFE || u == 0xFFFF)
            continue; // not allowed in XML 1.0 (line breaks would split the element's line)
        else
            out += ch;
    }
    return out;
}
} // namespace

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

void XmlLines::put(const QString& line)
{
    const QByteArray b = Cp1252(line) + "\r\n";
    if (m_out->write(b) != b.size())
        m_ok = false;
}

void XmlLines::Leaf(const char* name, const QString& value)
{
    const QString n = QString::fromLatin1(name);
    put(QLatin1Char('<') + n + QLatin1Char('>') + escaped(value) + QLatin1String("</") + n + QLatin1Char('>'));
}

void XmlLines::Open(const char* name, const QString& attributes)
{
    put(QLatin1Char('<') + QString::fromLatin1(name) + (attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributes)
        + QLatin1Char('>'));
}

void XmlLines::Close(const char* name)
{
    put(QLatin1String("</") + QString::fromLatin1(name) + QLatin1Char('>'));
}

void XmlLines::Raw(const QString& line)
{
    put(line);
}

} // namespace qv::fiscal
