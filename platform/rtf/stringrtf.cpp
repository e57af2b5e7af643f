#include "stringrtf.h"
#include "textfile.h"

namespace qv::rtf {

namespace {

bool isBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

void appendHex(QString& out, int byte)
{
    static const char16_t digits[] = u"0123456789abcdef";
    out += u"\\'";
    out += QChar(digits[(byte >> 4) & 0xF]);
    out += QChar(digits[byte & 0xF]);
}

} // namespace

QString StringRTF(QStringView text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8 + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isBreak(c)) {
            // CR LF and LF CR are one break; two of the same character are two.
            if (i + 1 < n && isBreak(text[i + 1].unicode()) && text[i + 1].unicode() != c)
                ++i;
            out += u"\\par\r\n";
        } else if (c == u'\t') {
            out += u"\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += QChar(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += QChar(c);
        } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            continue; // other control characters carry nothing a letter can show
        } else if (const int code = qv::Cp1252Code(c); code >= 0) {
            appendHex(out, code);
        } else {
            out += u"\\u";
            out += QString::number(static_cast<qint16>(c));
            out += u'?';
        }
    }
    return out;
}

} // namespace qv::rtf
