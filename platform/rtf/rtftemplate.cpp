/*
 * Reads a template file into text, splits it into prolog and body, replaces tokens and repeats
 * table rows. It works by plain string search and does not parse RTF, so groups and escapes carry
 * no meaning here. SplitTemplate builds on FindFirstPar and BodyEnd, and FillRepeatingRows calls
 * FindRepeatingRow until no closed row is left. The functions keep no state between calls;
 * positions refer to the text as passed in and go stale once it changes.
 */
#include "rtftemplate.h"
#include "textfile.h"

#include <QFile>
#include <QFileInfo>

namespace qv::rtf {

namespace {

constexpr QStringView RowWord = u"\\row";

} // namespace

// The text is assigned only after a complete read, so on an error the caller keeps its old value;
// a null text just checks that the file can be read.
FileError ReadTemplate(const QString& path, QString* text)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile())
        return {ErrFileNotFound, QStringLiteral("Ficheiro não encontrado")};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {ErrPermissionDenied, QStringLiteral("Permissão negada")};
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {ErrPermissionDenied, QStringLiteral("Permissão negada")};
    if (text)
        *text = qv::FromCp1252(bytes);
    return {};
}

qsizetype FindFirstPar(QStringView text)
{
    return text.indexOf(u"\\par", 0, Qt::CaseInsensitive);
}

qsizetype BodyEnd(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const char16_t c = text[end - 1].unicode();
        if (c != u'\r' && c != u'\n' && c != u' ' && c != 0)
            break;
        --end;
    }
    if (end > 0 && text[end - 1] == u'}')
        --end;
    return end;
}

bool SplitTemplate(QStringView text, TemplateParts* parts)
{
    const qsizetype p = FindFirstPar(text);
    if (p < 0)
        return false;
    const qsizetype end = qMax(p, BodyEnd(text));
    if (parts) {
        parts->prolog = text.left(p).toString();
        parts->body = text.mid(p, end - p).toString();
    }
    return true;
}

QString ReplaceString(QStringView text, QStringView find, QStringView value, Qt::CaseSensitivity cs)
{
    if (text.isEmpty())
        return QString();
    qsizetype pos = find.isEmpty() ? -1 : text.indexOf(find, 0, cs);
    if (pos < 0)
        return text.toString();
    const QStringView with = value.isEmpty() ? QStringView(u" ") : value;
    QString out;
    // The factor 4 reserves room for four growing replacements; it is only a hint, and further
    // ones make the string grow as usual.
    out.reserve(text.size() + qMax<qsizetype>(0, with.size() - find.size()) * 4);
    qsizetype done = 0;
    while (pos >= 0) {
        out += text.mid(done, pos - done);
        out += with;
        done = pos + find.size();
        pos = text.indexOf(find, done, cs); // never inside what was just put in
    }
    out += text.mid(done);
    return out;
}

RowSpan FindRepeatingRow(QStringView text, QStringView marker, qsizetype from)
{
    RowSpan span;
    if (marker.isEmpty() || from < 0 || from >= text.size())
        return span;
    span.marker = text.indexOf(marker, from, Qt::CaseInsensitive);
    // At position 0 the next search would start from -1, which lastIndexOf counts from the end, so
    // a "\row" after the marker could be taken for the one before it.
    if (span.marker <= 0)
        return span; // absent, or at the very start with nothing before it
    const qsizetype start = text.lastIndexOf(RowWord, span.marker - 1);
    if (start < 0)
        return span;
    span.start = start;
    // No "\row" starts between start and the marker, so this one lies after the marker.
    const qsizetype next = text.indexOf(RowWord, start + RowWord.size());
    span.closed = next >= 0;
    span.length = (span.closed ? next : text.size()) - start;
    return span;
}

int FillRepeatingRows(QString& text, QStringView marker, int records, const RowMerge& merge)
{
    if (records < 1 || !merge)
        return 0;
    int tables = 0;
    qsizetype from = 0;
    for (;;) {
        const RowSpan span = FindRepeatingRow(text, marker, from);
        if (!span.found())
            break;
        const QString row = text.mid(span.start, span.length);
        QString filled;
        for (int k = 0; k < records; ++k)
            filled += merge(tables, k, row);
        QString merged;
        merged.reserve(text.size() - span.length + filled.size());
        merged += QStringView(text).left(span.start);
        merged += filled;
        merged += QStringView(text).mid(span.end());
        text = std::move(merged);
        // This is where the closing "\row" now stands. It was not part of the copied stretch, so
        // it can also open the next row to be filled.
        from = span.start + filled.size();
        ++tables;
    }
    return tables;
}

} // namespace qv::rtf
