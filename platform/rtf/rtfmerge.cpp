/*
 * Places values in a template by copying the text between tokens to a new string, so inserted
 * values are not searched. MergeRows finds the row's stretch, runs ReplaceFields on it per record
 * and splices the copies in. For merges of several steps, PlacedValues swaps values for marks
 * before these functions run, and Release() puts the values back at the end. A mark holds an index
 * into one object's list, so it must be released by that object or a later copy of it.
 */
#include "rtfmerge.h"

namespace qv::rtf {

namespace {

// A mark: Begin, the value's index in hexadecimal digits Digit0.., End.
constexpr char16_t Begin = 0xE000;
constexpr char16_t End = 0xE001;
constexpr char16_t Digit0 = 0xE010;

// The range E000 to E01F also takes in the values between End and Digit0, which marks do not use.
bool isMarkChar(QChar c)
{
    return c.unicode() >= Begin && c.unicode() < Digit0 + 16;
}

} // namespace

QString ReplaceFields(QStringView text, const QList<MergeField>& fields)
{
    if (text.isEmpty())
        return QString();
    // The next place of each token; a place before the end of the last replacement is looked for anew.
    QList<qsizetype> next(fields.size(), -1);
    // An empty token keeps -1 and is ignored: it would match without moving done forward, and the
    // loop below would not end.
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (!fields.at(i).token.isEmpty())
            next[i] = text.indexOf(fields.at(i).token, 0, fields.at(i).cs);
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (;;) {
        qsizetype best = -1;
        // The strict comparison lets the earlier field in the list win a tie.
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (next.at(i) >= 0 && (best < 0 || next.at(i) < next.at(best)))
                best = i;
        if (best < 0)
            break;
        const MergeField& f = fields.at(best);
        out += text.mid(done, next.at(best) - done);
        out += f.value.isEmpty() ? QStringLiteral(" ") : f.value;
        done = next.at(best) + f.token.size();
        // In "a<<x>>b<x>" the tokens "<x>" and "<<x>>" start at 2 and 1. Replacing the second sets
        // done to 6, so the place 2 is stale and "<x>" is found again at 7. Places at or after
        // done stay valid, which saves a search.
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (next.at(i) >= 0 && next.at(i) < done)
                next[i] = text.indexOf(fields.at(i).token, done, fields.at(i).cs);
    }
    out += text.mid(done);
    return out;
}

RowSpan FindRowSet(QStringView text, const RowSet& rows)
{
    // The first marker present decides: when no row is found around it, the later markers are not
    // tried.
    for (const QString& marker : rows.markers) {
        if (!marker.isEmpty() && text.contains(marker, Qt::CaseInsensitive))
            return FindRepeatingRow(text, marker);
    }
    return {};
}

bool MergeRows(QString& text, const RowSet& rows)
{
    const RowSpan span = rows.records.isEmpty() ? RowSpan{} : FindRowSet(text, rows);
    if (!span.found()) {
        QList<MergeField> blanks;
        for (const QString& token : rows.blankTokens.isEmpty() ? rows.tokens : rows.blankTokens)
            blanks.append({token, rows.blank, rows.cs});
        text = ReplaceFields(text, blanks);
        return false;
    }
    // The row is a view into text, so text must stay unchanged until the copies and the merged
    // string are built.
    const QStringView row = QStringView(text).mid(span.start, span.length);
    QString copies;
    QList<MergeField> fields;
    for (const QString& token : rows.tokens)
        fields.append({token, QString(), rows.cs});
    for (const QStringList& record : rows.records) {
        // A record shorter than the token list gives empty values, which ReplaceFields turns into
        // one blank; surplus values are ignored.
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields[i].value = i < record.size() ? record.at(i) : QString();
        copies += ReplaceFields(row, fields);
    }
    QString merged;
    merged.reserve(text.size() - span.length + copies.size());
    merged += QStringView(text).left(span.start);
    merged += copies;
    merged += QStringView(text).mid(span.end());
    text = std::move(merged);
    return true;
}

QString PlacedValues::Hold(QStringView value)
{
    QString mark(1, QChar(Begin));
    // The index is the list's size before the append below. The 27th value has index 26,
    // hexadecimal 1a, and its mark is E000 E011 E01A E001.
    const QString digits = QString::number(m_values.size(), 16);
    for (const QChar d : digits)
        mark += QChar(char16_t(Digit0 + (d.isDigit() ? d.unicode() - u'0' : d.unicode() - u'a' + 10)));
    mark += QChar(End);
    // A value never carries marks of its own: they would be taken for ours on release.
    QString v = value.isEmpty() ? QStringLiteral(" ") : value.toString();
    for (QChar& c : v)
        if (isMarkChar(c))
            c = u'?';
    m_values.append(v);
    return mark;
}

QList<MergeField> PlacedValues::HoldFields(QList<MergeField> fields)
{
    for (MergeField& f : fields)
        f.value = Hold(f.value);
    return fields;
}

RowSet PlacedValues::HoldRows(RowSet rows)
{
    // Values missing from a short record stay missing; MergeRows still blanks them.
    for (QStringList& record : rows.records)
        for (QString& v : record)
            v = Hold(v);
    rows.blank = Hold(rows.blank);
    return rows;
}

QString PlacedValues::Release(QStringView text) const
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype begin = text.indexOf(QChar(Begin), i);
        if (begin < 0)
            break;
        out += text.mid(i, begin - i);
        qsizetype k = begin + 1;
        qsizetype index = 0;
        while (k < text.size() && text.at(k).unicode() >= Digit0 && text.at(k).unicode() < Digit0 + 16)
            index = index * 16 + (text.at(k++).unicode() - Digit0);
        // A mark counts with at least one digit, its End and an index in the list. Otherwise the
        // Begin character alone is copied and the scan resumes right after it.
        if (k > begin + 1 && k < text.size() && text.at(k) == QChar(End) && index < m_values.size()) {
            out += m_values.at(index);
            i = k + 1;
        } else {
            out += text.at(begin);
            i = begin + 1;
        }
    }
    out += text.mid(i);
    return out;
}

} // namespace qv::rtf
