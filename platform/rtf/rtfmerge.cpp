#include "rtfmerge.h"

namespace qv::rtf {

QString ReplaceFields(QStringView text, const QList<MergeField>& fields)
{
    QString out = text.toString();
    for (const MergeField& f : fields)
        out = ReplaceString(out, f.token, f.value, f.cs);
    return out;
}

RowSpan FindRowSet(QStringView text, const RowSet& rows)
{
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
        const QStringList& blanks = rows.blankTokens.isEmpty() ? rows.tokens : rows.blankTokens;
        for (const QString& token : blanks)
            text = ReplaceString(text, token, rows.blank, rows.cs);
        return false;
    }
    const QStringView row = QStringView(text).mid(span.start, span.length);
    QString copies;
    for (const QStringList& record : rows.records) {
        QString copy = row.toString();
        for (qsizetype i = 0; i < rows.tokens.size(); ++i)
            copy = ReplaceString(copy, rows.tokens.at(i), i < record.size() ? record.at(i) : QString(), rows.cs);
        copies += copy;
    }
    QString merged;
    merged.reserve(text.size() - span.length + copies.size());
    merged += QStringView(text).left(span.start);
    merged += copies;
    merged += QStringView(text).mid(span.end());
    text = std::move(merged);
    return true;
}

} // namespace qv::rtf
