#include "textfile.h"

#include "safefile.h"

#include <QFile>

namespace qv {

namespace {

/** Windows-1252 for the bytes 0x80..0x9F; the rest of the code page is Latin-1. */
const char16_t HighTable[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

} // namespace

int Cp1252Code(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return int(u);
    // The five bytes the code page leaves unassigned come back as the C1 controls they were read as.
    if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
        return int(u);
    for (int k = 0; k < 32; ++k)
        if (HighTable[k] == u && u != 0xFFFD)
            return 0x80 + k;
    return -1;
}

QByteArray ToCp1252(const QString& text)
{
    // Our own table: the ICU converter writes a substitution byte (0x1A) for unmappable characters,
    // where the system expects "?".
    QByteArray out;
    out.reserve(text.size());
    for (char32_t u : text.toUcs4()) {
        const int code = Cp1252Code(u);
        out += code < 0 ? '?' : char(code);
    }
    return out;
}

QString FromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const unsigned char c = static_cast<unsigned char>(b);
        if (c >= 0x80 && c < 0xA0) {
            const char16_t u = HighTable[c - 0x80];
            // Unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls, as Windows does.
            out += u == 0xFFFD ? QChar(c) : QChar(u);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

bool ReadCp1252Lines(const QString& path, QStringList* lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // A line ends at CR LF, LF or a CR alone.
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        out << FromCp1252(data.mid(start, i - start));
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        out << FromCp1252(data.mid(start));
    if (lines)
        *lines = out;
    return true;
}

bool WriteCp1252Lines(const QString& path, const QStringList& lines, int permissions, QString* error)
{
    QByteArray data;
    for (const QString& line : lines) {
        data += ToCp1252(line);
        data += "\r\n";
    }
    return WriteFileSafely(path, data, permissions != 0 ? permissions : PrivateFileMode, error);
}

} // namespace qv
