#include "documentwriter.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>

namespace qv::rtf {

namespace {

constexpr QStringView LineEnd = u"\r\n";

FileError writeFailed()
{
    return {ErrDeviceIO, QStringLiteral("Erro de E/S do dispositivo")};
}

FileError openForWriting(QFile& file, const QString& path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.dir().exists())
        return {ErrPathNotFound, QStringLiteral("Caminho não encontrado")};
    file.setFileName(path);
    if (fi.isDir() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {ErrPermissionDenied, QStringLiteral("Permissão negada")};
    return {};
}

} // namespace

QByteArray EncodeDocumentText(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            out += char(c);
        } else if (const int code = qv::Cp1252Code(c); code >= 0) {
            out += char(code);
        } else {
            out += "\\u";
            out += QByteArray::number(static_cast<qint16>(c));
            out += '?';
        }
    }
    return out;
}

DocumentWriter::DocumentWriter(Layout layout)
    : m_layout(std::move(layout))
{
}

DocumentWriter::~DocumentWriter()
{
    close();
}

FileError DocumentWriter::open(const QString& path)
{
    close();
    m_letters = 0;
    m_inLetter = m_letterOpen = false;
    m_error = openForWriting(m_file, path);
    return m_error;
}

bool DocumentWriter::write(QStringView text)
{
    if (m_error)
        return false;
    if (!m_file.isOpen()) {
        m_error = {ErrInvalidArgument, QStringLiteral("Chamada de procedimento ou argumento inválido")};
        return false;
    }
    if (text.isEmpty())
        return true;
    const QByteArray bytes = EncodeDocumentText(text);
    if (m_file.write(bytes) != bytes.size()) {
        m_error = writeFailed();
        return false;
    }
    return true;
}

bool DocumentWriter::writeProlog(QStringView prolog)
{
    return write(prolog) && (!m_layout.prologLineEnd || write(LineEnd));
}

bool DocumentWriter::endPreviousLetter(bool last)
{
    if (!m_letterOpen)
        return true;
    m_letterOpen = false;
    return (last || write(m_layout.pageBreak)) && write(LineEnd);
}

bool DocumentWriter::appendToLetter(QStringView piece)
{
    if (!m_inLetter) {
        if (!endPreviousLetter(false))
            return false;
        m_inLetter = true;
        ++m_letters;
    }
    return write(piece);
}

bool DocumentWriter::endLetter()
{
    if (!m_inLetter && !appendToLetter(QStringView()))
        return false;
    m_inLetter = false;
    m_letterOpen = true;
    return !m_error;
}

bool DocumentWriter::writeLetter(QStringView letter)
{
    return appendToLetter(letter) && endLetter();
}

bool DocumentWriter::finish()
{
    if (m_inLetter && !endLetter())
        return false;
    if (!endPreviousLetter(true) || !write(u"}") || !write(LineEnd))
        return false;
    if (!m_file.flush()) {
        m_error = writeFailed();
        return false;
    }
    m_file.close();
    return true;
}

void DocumentWriter::close()
{
    if (m_file.isOpen())
        m_file.close();
}

FileError WriteDocument(const QString& path, QStringView text)
{
    QFile file;
    if (FileError e = openForWriting(file, path))
        return e;
    QByteArray bytes = EncodeDocumentText(text);
    bytes += "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush())
        return writeFailed();
    return {};
}

} // namespace qv::rtf
