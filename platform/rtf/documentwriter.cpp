/*
 * Streams RTF text into a checked file in the order open, prolog, letters, finish. Text passes
 * through write(), which encodes it and keeps the first failure, so later writes are refused until
 * open() sets the error anew. The separator after a letter is held back until the next letter
 * starts or the document ends, and two flags carry that state between calls. WriteDocument takes a
 * text that is already complete and shares the path checks and the encoding.
 */
#include "documentwriter.h"
#include "safefile.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>

namespace qv::rtf {

namespace {

constexpr QStringView LineEnd = u"\r\n";

FileError writeFailed(const qv::SafeFile& file)
{
    return {ErrDeviceIO, file.errorText()};
}

FileError openForWriting(std::unique_ptr<qv::SafeFile>& file, const QString& path)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.dir().exists())
        return {ErrPathNotFound, QStringLiteral("Caminho não encontrado")};
    if (fi.isDir())
        return {ErrPermissionDenied, QStringLiteral("Permissão negada")};
    file = std::make_unique<qv::SafeFile>(path);
    if (!file->open()) {
        // The text is read before reset() destroys the file that supplies it.
        const QString why = file->errorText();
        file.reset();
        return {ErrPermissionDenied, why};
    }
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
    // A document still open is put in place before the state is cleared; an error from that close
    // gives way to the result of this open.
    close();
    m_letters = 0;
    m_inLetter = m_letterOpen = false;
    m_path = path;
    m_error = openForWriting(m_file, path);
    return m_error;
}

bool DocumentWriter::write(QStringView text)
{
    if (m_error)
        return false;
    if (!isOpen()) {
        m_error = {ErrInvalidArgument, QStringLiteral("Chamada de procedimento ou argumento inválido")};
        return false;
    }
    // Tested after the error and open checks, so endLetter() can start an empty letter with an
    // empty piece and still learn of a failure.
    if (text.isEmpty())
        return true;
    const QByteArray bytes = EncodeDocumentText(text);
    if (m_file->write(bytes) != bytes.size()) {
        m_error = writeFailed(*m_file);
        return false;
    }
    return true;
}

bool DocumentWriter::isOpen() const
{
    return m_file && m_file->isOpen();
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
    // In the Mailing layout, letters A and B come out as A\page CR LF B CR LF: A's break is
    // written when B starts, and last leaves it out for B.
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
    if (!m_file->commit()) {
        m_error = writeFailed(*m_file);
        // Dropping the file here keeps the destructor's close() from trying the commit again.
        m_file.reset();
        return false;
    }
    m_file.reset();
    return true;
}

void DocumentWriter::close()
{
    if (!m_file)
        return;
    // A failed write keeps the earlier document; otherwise what was written so far stands.
    if (!m_error && m_file->isOpen() && !m_file->commit())
        m_error = writeFailed(*m_file);
    m_file.reset();
}

FileError WriteDocument(const QString& path, QStringView text)
{
    std::unique_ptr<qv::SafeFile> file;
    if (FileError e = openForWriting(file, path))
        return e;
    QByteArray bytes = EncodeDocumentText(text);
    bytes += "\r\n";
    if (file->write(bytes) != bytes.size() || !file->commit())
        return writeFailed(*file);
    return {};
}

} // namespace qv::rtf
