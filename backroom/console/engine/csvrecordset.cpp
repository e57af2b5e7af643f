/*
 * Turns a delimited text file into an in-memory record set. ReadCsvRecordset picks the separator
 * from the first non-blank line and runs that line and each later one through SplitCsvLine, so a
 * row always has as many values as the header has names.
 */
#include "csvrecordset.h"
#include "qvvariant.h"
#include "textfile.h"

namespace qv::console {

QStringList SplitCsvLine(const QString& line, QChar separator)
{
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote, and the extra step of i
                    // skips its second half: "a""b" gives a"b.
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no separator after it, so it is added here; "a;" gives two fields, the
    // second empty.
    out << field;
    return out;
}

qv::db::RecordsetPtr ReadCsvRecordset(const QString& path, QString* error)
{
    QStringList lines;
    if (!qv::ReadCp1252Lines(path, &lines)) {
        if (error)
            *error = QStringLiteral("Não foi possível abrir o ficheiro \"%1\".").arg(path);
        return nullptr;
    }
    while (!lines.isEmpty() && lines.constFirst().trimmed().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty()) {
        if (error)
            *error = QStringLiteral("O ficheiro não tem linha de cabeçalho.");
        return nullptr;
    }
    const QString header = lines.takeFirst();
    const QChar separator = header.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QStringList columns = SplitCsvLine(header, separator);
    for (QString& c : columns)
        c = c.trimmed();
    QVector<QVector<QVariant>> rows;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = SplitCsvLine(line, separator);
        QVector<QVariant> row;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // A short line is filled up with Null and fields beyond the header's columns are
            // dropped.
            const QString f = i < fields.size() ? fields.at(i) : QString();
            row << (f.isEmpty() ? qv::Null() : QVariant(f));
        }
        rows << row;
    }
    return qv::db::Recordset::FromRows(columns, rows);
}

} // namespace qv::console
