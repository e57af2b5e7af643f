#pragma once
// Inside the data layer only: a record set's rows and the criteria and sort texts its views are made from.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qv::db {

enum class ColumnKind : quint8 { Plain, Money, Date };

struct RecordsetData {
    QStringList names;
    QVector<ColumnKind> kinds; // SQLite money and date columns, converted when first read
    bool convert = false;
    QVector<int> types;
    QHash<QString, int> index; // lower-case name -> column
    // row-major values in blocks of BlockSize: filling never copies what is already read beyond a block
    // (the first grows from a few rows, so a one-row answer stays small)
    static constexpr qsizetype BlockShift = 11, BlockSize = qsizetype(1) << BlockShift, FirstBlock = 64;
    QVector<QVector<QVariant>> blocks;
    qsizetype count = 0;
    int columns = 0;
    int rows = 0;
    QVector<int> lines; // per row, its source file line; empty when the builder was told none
    QVariant& slot(qsizetype i) { return blocks[i >> BlockShift][i & (BlockSize - 1)]; }
    const QVariant& slot(qsizetype i) const { return blocks.at(i >> BlockShift).at(i & (BlockSize - 1)); }
    void append(QVariant&& v)
    {
        if ((count & (BlockSize - 1)) == 0) {
            blocks.append(QVector<QVariant>());
            blocks.last().reserve(count == 0 ? FirstBlock : BlockSize);
        }
        blocks.last().append(std::move(v));
        ++count;
    }
    const QVariant& at(int row, int col) const
    {
        const QVariant& v = slot(qsizetype(row) * columns + col);
        if (convert && kinds.at(col) != ColumnKind::Plain)
            return const_cast<RecordsetData*>(this)->converted(row, col);
        return v;
    }
    QVariant& converted(int row, int col);
    QVariant& ref(int row, int col) { return slot(qsizetype(row) * columns + col); }
};

/** A date or date-time as SQLite stores it as text; invalid when the text is none. */
QDateTime StoredDate(const QString& s);

namespace criteria {

/** A parsed criteria text ("[a] = 1 AND b LIKE 'x*'"): a leaf compares one column, a branch joins its children. */
struct Criterion {
    // leaf
    int column = -1;
    QString op; // = <> < > <= >= LIKE NOT LIKE IS ISNOT
    QVariant value;
    // branch
    QString join; // "AND" / "OR" for branches
    QList<Criterion> children;
    bool leaf() const { return join.isEmpty(); }
};

/** Parses criteria against d's columns; false when the text does not parse. */
bool Parse(const QString& text, const RecordsetData& d, Criterion* out);
/** True when row of d meets c. */
bool evaluate(const Criterion& c, const RecordsetData& d, int row);
/** Orders two non-null values (numbers as numbers, texts as texts); *comparable false when they cannot be. */
int compareValues(const QVariant& a, const QVariant& b, bool* comparable);

} // namespace criteria
} // namespace qv::db
