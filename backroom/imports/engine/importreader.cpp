/*
 * Reads a CSV file into a record set in two passes over one open file. scanBytes goes through the
 * raw bytes first and notes facts about the encoding and the lines they occur on; ReadImportFile
 * refuses the file or picks a decoder from them, rewinds, and feeds decoded blocks to CsvParser.
 * The parser must have its separator chosen before the first feed, then gets finish once after the
 * last block, and only then result. Rows go into a RecordsetBuilder that exists once the heading
 * has been accepted, and the first refusal ends the run.
 */
#include "importreader.h"
#include "safefile.h"
#include "qvvariant.h"
#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

namespace qv::imports {

namespace {

constexpr qint64 BlockBytes = 1 << 20;

ReadResult refuse(int line, const QString& reason)
{
    ReadResult r;
    r.kind = qv::Outcome::Kind::Refused;
    r.message = QStringLiteral("O ficheiro não foi importado: linha %1: ").arg(line) + reason;
    r.line = line;
    r.reason = reason;
    return r;
}

/** What one pass over the bytes tells about the encoding. */
struct ByteScan {
    bool bom = false;
    bool validUtf8 = true;
    // The line fields keep the first occurrence; 0 means none, since lines count from 1.
    int firstInvalidLine = 0;
    bool multiByte = false;
    int firstNulLine = 0;
    int firstUnassignedLine = 0;
    uchar unassigned = 0;
};

// Validates UTF-8 one byte at a time and keeps its state between calls, so a character cut by a
// block boundary is still judged whole. m_need counts the continuation bytes still due, and m_min
// and m_max bound the next one.
class Utf8Checker {
public:
    // Feeds one byte; false when it makes the text invalid UTF-8.
    bool feed(uchar b, bool* completedMultiByte)
    {
        *completedMultiByte = false;
        if (m_need == 0) {
            if (b < 0x80)
                return true;
            // The lead byte narrows the range of the byte after it. That shuts out overlong forms
            // (E0 80, F0 80), surrogates (ED A0) and values above U+10FFFF (F4 90). A stray
            // continuation byte, C0, C1 and F5 to FF cannot start a character.
            if (b >= 0xC2 && b <= 0xDF) { m_need = 1; m_min = 0x80; m_max = 0xBF; }
            else if (b == 0xE0) { m_need = 2; m_min = 0xA0; m_max = 0xBF; }
            else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) { m_need = 2; m_min = 0x80; m_max = 0xBF; }
            else if (b == 0xED) { m_need = 2; m_min = 0x80; m_max = 0x9F; }
            else if (b == 0xF0) { m_need = 3; m_min = 0x90; m_max = 0xBF; }
            else if (b >= 0xF1 && b <= 0xF3) { m_need = 3; m_min = 0x80; m_max = 0xBF; }
            else if (b == 0xF4) { m_need = 3; m_min = 0x80; m_max = 0x8F; }
            else
                return false;
            return true;
        }
        if (b < m_min || b > m_max) {
            m_need = 0;
            return false;
        }
        // Only the second byte of a character has a narrowed range; the ones after it take 80 to
        // BF.
        m_min = 0x80;
        m_max = 0xBF;
        if (--m_need == 0)
            *completedMultiByte = true;
        return true;
    }
    bool pending() const { return m_need != 0; }

private:
    int m_need = 0;
    uchar m_min = 0x80, m_max = 0xBF;
};

QString spreadsheetReason()
{
    return QStringLiteral("o ficheiro é uma folha de cálculo; guarde-o como CSV (separado por ponto e vírgula) e importe esse ficheiro.");
}

// First pass: encoding facts, without keeping the file.
bool scanBytes(QFile& f, ByteScan* s, ReadResult* refusal)
{
    // peek leaves the read position at the start, so the loop below still sees these bytes.
    // Looking at the signature also catches a spreadsheet renamed to another extension, which the
    // name test in ReadImportFile lets through.
    QByteArray head = f.peek(8);
    if (head.startsWith("\xEF\xBB\xBF"))
        s->bom = true;
    else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        *refusal = refuse(1, QStringLiteral("o ficheiro está em UTF-16; guarde-o como CSV em UTF-8 ou Windows-1252."));
        return false;
    } else if (head.startsWith("PK\x03\x04") || head.startsWith("\xD0\xCF\x11\xE0")) {
        *refusal = refuse(1, spreadsheetReason());
        return false;
    }
    Utf8Checker utf8;
    int line = 1;
    bool lastCr = false;
    qint64 offset = 0;
    while (!f.atEnd()) {
        const QByteArray block = f.read(BlockBytes);
        if (block.isEmpty())
            break;
        for (qsizetype i = 0; i < block.size(); ++i, ++offset) {
            const uchar b = uchar(block.at(i));
            if (offset < 3 && s->bom)
                continue; // the BOM is neither text nor a line end
            if (b == 0 && !s->firstNulLine)
                s->firstNulLine = line;
            // These bytes are only noted here, because in UTF-8 they are ordinary continuation
            // bytes: "Á" is C3 81. ReadImportFile consults the note only when the file is not
            // valid UTF-8.
            if ((b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) && !s->firstUnassignedLine) {
                s->firstUnassignedLine = line;
                s->unassigned = b;
            }
            bool completed = false;
            if (s->validUtf8 && !utf8.feed(b, &completed)) {
                s->validUtf8 = false;
                s->firstInvalidLine = line;
            }
            if (completed)
                s->multiByte = true;
            // a byte is charged to the line it stands on; the line end itself to the line it ends
            if (b == '\n') {
                // In CR LF the CR has already moved the count on. CsvParser counts lines the same
                // way, so refusals from both passes name the same line.
                if (!lastCr)
                    ++line;
                lastCr = false;
            } else if (b == '\r') {
                ++line;
                lastCr = true;
            } else {
                lastCr = false;
            }
        }
    }
    // A file that stops in the middle of a character has no bad byte to trip feed, so the
    // unfinished sequence is caught here.
    if (s->validUtf8 && utf8.pending()) {
        s->validUtf8 = false;
        s->firstInvalidLine = line;
    }
    return true;
}

/** The CSV state machine over decoded text; rows go straight into the builder. */
class CsvParser {
public:
    // Returns false with a refusal; needMore when the text ends inside the heading.
    bool chooseSeparator(const QString& text, bool final, bool* needMore)
    {
        *needMore = false;
        int counts[3] = {0, 0, 0};
        bool quoted = false, started = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!started && (c == u'\r' || c == u'\n'))
                continue; // empty lines before the heading
            started = true;
            // A doubled quote flips the flag twice and leaves it as it was, so "" needs no case of
            // its own while counting.
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && (c == u'\r' || c == u'\n'))
                break;
            else if (!quoted && c == u';')
                ++counts[0];
            else if (!quoted && c == u'\t')
                ++counts[1];
            else if (!quoted && c == u',')
                ++counts[2];
            // The text ran out before the heading's line end, so a later block may still change
            // the counts. With final set there is no later block and the counts stand.
            if (i == text.size() - 1 && !final) {
                *needMore = true;
                return true;
            }
        }
        const QChar seps[3] = {u';', u'\t', u','};
        int best = -1;
        // The strict comparison keeps the earlier separator on a tie: "a;b,c" picks ";", while
        // "a,b,c;d" has two commas against one and picks ",".
        for (int k = 0; k < 3; ++k)
            if (counts[k] > 0 && (best < 0 || counts[k] > counts[best]))
                best = k;
        // A null separator means a single column; feed tests for it before each comparison.
        m_sep = best < 0 ? QChar() : seps[best];
        return true;
    }

    // Feeds decoded text; false when refused (m_refusal set).
    bool feed(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // The flag outlives the call, so a CR LF split between two blocks still counts as one
            // line end.
            if (m_afterCr) {
                m_afterCr = false;
                if (c == u'\n' && m_state != State::InQuotes)
                    continue; // CR LF: the line end was taken at the CR
                if (c == u'\n') {
                    m_field.append(c); // CR LF inside quotes: the CR is in already
                    continue;
                }
            }
            // Line ends are handled ahead of the state switch: in every state but InQuotes they
            // close the record, including right after a closing quote.
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r')
                    m_afterCr = true;
                if (m_state == State::InQuotes) {
                    if (!addToField(c))
                        return false;
                    ++m_line;
                    continue;
                }
                // The line number moves on only after the record is closed.
                if (!endLine())
                    return false;
                ++m_line;
                continue;
            }
            switch (m_state) {
            case State::StartField:
                // Kept apart from m_line because a quoted field can span lines, and a refusal
                // names the line where the field began.
                m_fieldLine = m_line;
                // Any first character starts a record, even a separator, so a line holding only
                // ";" is a record of two Null cells and not an empty line.
                if (m_recordCells == 0 && !m_inRecord) {
                    m_inRecord = true;
                    m_recordLine = m_line;
                }
                if (c == u'"') {
                    m_state = State::InQuotes;
                    m_quoted = true;
                } else if (!m_sep.isNull() && c == m_sep) {
                    if (!endField())
                        return false;
                } else {
                    m_state = State::Unquoted;
                    if (!addToField(c))
                        return false;
                }
                break;
            case State::Unquoted:
                if (!m_sep.isNull() && c == m_sep) {
                    if (!endField())
                        return false;
                    m_state = State::StartField;
                } else if (!addToField(c)) {
                    return false;
                }
                break;
            case State::InQuotes:
                // A quote in here may close the field or be half of a doubled one; the next
                // character decides.
                if (c == u'"')
                    m_state = State::QuoteInQuotes;
                else if (!addToField(c))
                    return false;
                break;
            case State::QuoteInQuotes:
                // For "a""b" the second quote of the pair leads back into the quoted text and adds
                // one quote, giving a"b.
                if (c == u'"') {
                    m_state = State::InQuotes;
                    if (!addToField(c))
                        return false;
                } else if (!m_sep.isNull() && c == m_sep) {
                    if (!endField())
                        return false;
                    m_state = State::StartField;
                } else {
                    return fail(m_fieldLine, QStringLiteral("há texto depois das aspas que fecham um campo."));
                }
                break;
            }
        }
        return true;
    }

    bool finish()
    {
        if (m_state == State::InQuotes)
            return fail(m_fieldLine, QStringLiteral("um campo abre aspas que nunca fecham."));
        // Closes a last record that has no line break after it. When the file does end in a line
        // break, endLine sees an empty line and adds nothing.
        return endLine();
    }

    ReadResult result()
    {
        ReadResult r;
        // No heading, or a heading without records, is not a refusal: records simply stays null.
        if (!m_builder || m_builder->Rows() == 0)
            return r;
        // trailing columns without heading must be empty throughout: they are dropped
        for (int c = m_keep; c < m_headings.size(); ++c)
            if (m_usedColumns.contains(c))
                return refuse(m_headingLine, QStringLiteral("o cabeçalho tem uma coluna sem nome."));
        r.records = m_builder->Finish(m_keep);
        return r;
    }

    ReadResult refusal() const { return m_refusal; }

private:
    // StartField means nothing of the field has been read yet; QuoteInQuotes means a quote was
    // just met inside a quoted field and its meaning is still open.
    enum class State { StartField, Unquoted, InQuotes, QuoteInQuotes };

    bool fail(int line, const QString& reason)
    {
        m_refusal = refuse(line, reason);
        return false;
    }

    bool addToField(QChar c)
    {
        // The limit also bounds a quote that is never closed, which would otherwise gather the
        // rest of the file into one field. The 32,768th character is the one refused.
        if (m_field.size() >= MaxFieldLength)
            return fail(m_fieldLine, QStringLiteral("um campo tem mais de %1 caracteres.").arg(MaxFieldLength));
        m_field.append(c);
        return true;
    }

    bool endField()
    {
        QVariant cell;
        // m_field is empty both for "" and for nothing at all; only m_quoted tells them apart. The
        // line a;""; gives a, an empty text and a Null.
        if (m_quoted)
            cell = m_field.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(m_field);
        else
            cell = m_field.isEmpty() ? qv::Null() : QVariant(m_field);
        const bool empty = !m_quoted && m_field.isEmpty();
        if (!m_headingDone) {
            m_headings.append(m_field);
        } else {
            // A surplus cell must not reach the builder, which has no column for it; endLine
            // refuses the record by its count.
            if (m_recordCells >= m_headings.size()) {
                ++m_recordCells; // counted for the message; not stored
            } else {
                // Remembers which unnamed trailing columns hold something, for result to judge at
                // the end. A quoted "" counts as content, an unquoted blank does not.
                if (!empty && m_recordCells >= m_keep)
                    m_usedColumns.insert(m_recordCells);
                m_builder->Append(std::move(cell));
                ++m_recordCells;
            }
        }
        m_field.clear();
        m_quoted = false;
        m_state = State::StartField;
        if (!m_headingDone)
            ++m_recordCells;
        return true;
    }

    bool endLine()
    {
        if (!m_inRecord && m_state == State::StartField && m_field.isEmpty())
            return true; // an empty line
        if (!endField())
            return false;
        m_inRecord = false;
        if (!m_headingDone)
            return endHeading();
        const int cells = m_recordCells;
        m_recordCells = 0;
        // The full heading width is compared, unnamed trailing columns included: under "A;B;" the
        // record "1;2;" fits and "1;2" is refused.
        if (cells != m_headings.size())
            return fail(m_recordLine, QStringLiteral("o registo tem %1 campos e o cabeçalho tem %2.").arg(cells).arg(m_headings.size()));
        m_builder->EndRow(m_recordLine);
        return true;
    }

    bool endHeading()
    {
        m_headingDone = true;
        m_headingLine = m_recordLine;
        m_recordCells = 0;
        m_keep = int(m_headings.size());
        // Only blanks at the end are cut. "A;B;;" keeps 2 columns; "A;;B;" keeps 3, and the gap in
        // the middle is then refused below.
        while (m_keep > 0 && m_headings.at(m_keep - 1).isEmpty())
            --m_keep;
        QSet<QString> seen;
        for (int i = 0; i < m_keep; ++i) {
            const QString& h = m_headings.at(i);
            if (h.isEmpty())
                return fail(m_headingLine, QStringLiteral("o cabeçalho tem uma coluna sem nome."));
            // Column lookup compares names in capitals, so "Nome" and "NOME" could not be told
            // apart later and count as a repeat.
            const QString key = h.toUpper();
            if (seen.contains(key))
                return fail(m_headingLine, QStringLiteral("a coluna \"%1\" está repetida no cabeçalho.").arg(h));
            seen.insert(key);
        }
        if (m_keep == 0)
            return fail(m_headingLine, QStringLiteral("o cabeçalho tem uma coluna sem nome."));
        // The builder gets all headings, the unnamed tail too, so rows are stored at full width
        // until result passes m_keep to Finish.
        m_builder = std::make_unique<qv::db::RecordsetBuilder>(m_headings);
        return true;
    }

    QChar m_sep;
    State m_state = State::StartField;
    QString m_field;
    bool m_quoted = false;
    bool m_afterCr = false;
    bool m_inRecord = false;
    bool m_headingDone = false;
    // m_line is the line being read; the other three hold where the current field, the current
    // record and the heading began, for use in refusals.
    int m_line = 1, m_fieldLine = 1, m_recordLine = 1, m_headingLine = 1;
    int m_recordCells = 0;
    // Number of columns up to the last named one; columns from this index on have no heading.
    int m_keep = 0;
    QStringList m_headings;
    QSet<int> m_usedColumns;
    std::unique_ptr<qv::db::RecordsetBuilder> m_builder;
    ReadResult m_refusal;
};

} // namespace

ReadResult ReadImportFile(const QString& path)
{
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive))
        return refuse(1, spreadsheetReason());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(1, QStringLiteral("não foi possível ler o ficheiro: %1.").arg([&f] {
                          const QString reason = qv::SystemReason(f.errorString());
                          return reason.isEmpty() ? f.errorString() : reason;
                      }()));
    ByteScan scan;
    ReadResult refusal;
    if (!scanBytes(f, &scan, &refusal))
        return refusal;
    // NUL is valid UTF-8, so the encoding check alone would let it pass.
    if (scan.firstNulLine)
        return refuse(scan.firstNulLine, QStringLiteral("o ficheiro tem caracteres nulos; não é texto CSV."));
    bool utf8 = scan.validUtf8;
    if (scan.bom && !scan.validUtf8)
        return refuse(scan.firstInvalidLine, QStringLiteral("o ficheiro indica UTF-8 mas o texto não é UTF-8 válido."));
    // Some multi-byte character was complete before the first invalid byte, so reading everything
    // as Windows-1252 would garble it: the "ç" stored as C3 A7 would come out as "Ã§".
    if (!scan.validUtf8 && scan.multiByte)
        return refuse(scan.firstInvalidLine, QStringLiteral("o ficheiro mistura texto UTF-8 com outra codificação."));
    if (!utf8 && scan.firstUnassignedLine)
        return refuse(scan.firstUnassignedLine,
                      QStringLiteral("o ficheiro tem o byte %1, que não é um carácter Windows-1252.")
                          .arg(QString::number(scan.unassigned, 16).toUpper()));

    // The scan left the file at its end. Reading restarts after the three BOM bytes, which keeps
    // them out of the first heading's name.
    f.seek(scan.bom ? 3 : 0);
    QStringDecoder decoder(utf8 ? QStringDecoder::Utf8 : QStringDecoder::System);
    // The System decoder above is only a placeholder for this case and is replaced before any byte
    // is decoded.
    if (!utf8)
        decoder = QStringDecoder("windows-1252");
    CsvParser parser;
    QString pending; // decoded text held until the heading's separator is known
    bool separatorKnown = false;
    while (true) {
        const QByteArray block = f.read(BlockBytes);
        const bool final = block.isEmpty();
        // The decoder carries an incomplete character over to the next call, so one decoder has to
        // serve all blocks.
        QString text = final ? QString() : decoder.decode(block);
        if (!separatorKnown) {
            // chooseSeparator starts its counts from zero each time, so it is given everything
            // gathered so far and not just the new block.
            pending += text;
            bool needMore = false;
            parser.chooseSeparator(pending, final, &needMore);
            // On the empty final block this no longer waits, so a file that is one heading without
            // a line break still gets its separator and is fed to the parser.
            if (needMore && !final)
                continue;
            separatorKnown = true;
            text = std::move(pending);
            pending = QString();
        }
        if (!parser.feed(text))
            return parser.refusal();
        if (final)
            break;
    }
    if (!parser.finish())
        return parser.refusal();
    return parser.result();
}

} // namespace qv::imports
