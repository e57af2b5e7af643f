/*
 * Loads query results, given rows or parsed cells into a RecordsetData and walks them with a
 * cursor. Each way of loading sets up the columns, appends the cells row after row, and ends in
 * rebuildView, which lists the row numbers in m_view; m_pos is an index into that list, not into
 * the stored rows. RecordsetData::converted turns stored values into dates or rounded money in
 * place. Clones share the data but have their own view and position.
 */
#include "recordset.h"
#include <functional>
#include "internal.h"
#include "recordsetdata.h"
#include <QCollator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace qv::db {


namespace {

// "yyyy-MM-dd[ HH:mm:ss[.zzz]]" (or with a "T"); invalid QDateTime when the text is not such a date.
QDateTime parseStoredDate(const QString& s)
{
    const int n = s.size();
    if (n < 10)
        return QDateTime();
    // Clears ok at the first character that is not a digit and never sets it again, so one check
    // after several calls covers them all. The caller must have checked that the text is long
    // enough.
    auto num = [&s](int from, int len, bool* ok) {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const ushort c = s.at(i).unicode();
            if (c < '0' || c > '9') {
                *ok = false;
                return 0;
            }
            v = v * 10 + (c - '0');
        }
        return v;
    };
    bool ok = true;
    const int y = num(0, 4, &ok), mo = num(5, 2, &ok), dd = num(8, 2, &ok);
    if (!ok || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return QDateTime();
    int h = 0, mi = 0, se = 0, ms = 0;
    // A text of 10 to 15 characters keeps only its date, at midnight. The character at 10 is not
    // looked at, so a space and a "T" both pass.
    if (n >= 16) {
        h = num(11, 2, &ok);
        mi = num(14, 2, &ok);
        if (n >= 19)
            se = num(17, 2, &ok);
        // The fraction is brought to exactly three digits: ".5" reads 5 and is padded to 500 ms,
        // while ".12345" stops at 123.
        if (n >= 21 && s.at(19) == QLatin1Char('.')) {
            int digits = 0;
            for (int i = 20; i < n && digits < 3; ++i, ++digits) {
                const ushort c = s.at(i).unicode();
                if (c < '0' || c > '9')
                    break;
                ms = ms * 10 + (c - '0');
            }
            for (; digits < 3; ++digits)
                ms *= 10;
        }
        if (!ok)
            return QDateTime();
    }
    // Ranges are left to Qt: an impossible day such as 2024-02-30 gives an invalid result, while
    // an impossible time on a good day becomes midnight.
    return QDateTime(QDate(y, mo, dd), QTime(h, mi, se, ms));
}

ColumnKind kindOfDecl(const char* decl)
{
    // SQLite gives no declared type for an expression such as a sum, so a null here is ordinary.
    if (!decl)
        return ColumnKind::Plain;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.startsWith("MONEY") || t.startsWith("NUMERIC(19,4)") || t.startsWith("DECIMAL(19,4)"))
        return ColumnKind::Money;
    // DATE must match whole, the other two as prefixes, so "timestamp(3)" is also a date.
    if (t.startsWith("DATETIME") || t.startsWith("TIMESTAMP") || t == "DATE")
        return ColumnKind::Date;
    return ColumnKind::Plain;
}

// Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
inline double roundMoney(double d) { return std::round(d * 10000.0) / 10000.0; }

} // namespace

QDateTime StoredDate(const QString& s) { return parseStoredDate(s); }

// Writes the converted value back into its slot, so a second call finds a double or a QDateTime
// and leaves it as it is. The reference returned points into the shared rows.
QVariant& RecordsetData::converted(int row, int col)
{
    QVariant& v = slot(qsizetype(row) * columns + col);
    if (v.isNull())
        return v;
    const int id = v.metaType().id();
    if (kinds.at(col) == ColumnKind::Money) {
        if (id == QMetaType::LongLong || id == QMetaType::Int)
            v = QVariant(v.toDouble());
        else if (id == QMetaType::QString) {
            bool ok = false;
            const double dv = v.toString().toDouble(&ok);
            // Text that is not a number stays text, even in a money column.
            if (ok)
                v = QVariant(roundMoney(dv));
        } else if (id == QMetaType::Double) {
            const double dv = v.toDouble();
            const double r = roundMoney(dv);
            if (r != dv)
                v = QVariant(r);
        }
    } else if (id == QMetaType::QString) {
        // Goes by the text and not by the column kind: in a plain column too, text in the stored
        // date form becomes a QDateTime. Other text is left alone.
        const QDateTime dt = parseStoredDate(v.toString());
        if (dt.isValid())
            v = QVariant(dt);
    }
    return v;
}

/** What a query's columns give a record set: names, index, types and the SQLite conversions. */
struct RecordsetColumns {
    QStringList names;
    QList<QByteArray> sqliteNames, sqliteDecls; // to tell the same columns again without reading the record
    QVector<ColumnKind> kinds;
    QVector<int> types;
    QHash<QString, int> index;
    bool convert = false;
    bool rowTyped = false; // SQLite: a column without a declared type takes its type from each run's first row
};

namespace {

// Builds the columns from the Qt record. With an SQLite statement it also keeps the raw names and
// declared types for sameColumns, and lets money and date declarations override the driver's type;
// with a null st every column stays Plain.
std::shared_ptr<const RecordsetColumns> readColumns(const QSqlQuery& query, sqlite3_stmt* st)
{
    auto c = std::make_shared<RecordsetColumns>();
    const QSqlRecord rec = query.record();
    const int nc = rec.count();
    c->names.reserve(nc);
    c->types.reserve(nc);
    c->kinds.fill(ColumnKind::Plain, nc);
    for (int i = 0; i < nc; ++i) {
        const QSqlField f = rec.field(i);
        c->names.append(f.name());
        int type = f.metaType().id();
        if (st) {
            c->sqliteNames.append(QByteArray(sqlite3_column_name(st, i)));
            c->sqliteDecls.append(QByteArray(sqlite3_column_decltype(st, i)));
            c->kinds[i] = kindOfDecl(sqlite3_column_decltype(st, i));
            if (c->kinds[i] == ColumnKind::Money)
                type = QMetaType::Double;
            else if (c->kinds[i] == ColumnKind::Date)
                type = QMetaType::QDateTime;
        }
        c->types.append(type);
        // The first column to claim a name keeps it. For columns "Id" and "ID" the index holds
        // Id=0, id=0 and ID=1, so an exact name finds its own column and any other casing finds
        // the first.
        if (!c->index.contains(f.name()))
            c->index.insert(f.name(), i);
        const QString key = f.name().toLower();
        if (!c->index.contains(key))
            c->index.insert(key, i);
    }
    c->convert = std::any_of(c->kinds.cbegin(), c->kinds.cend(), [](ColumnKind k) { return k != ColumnKind::Plain; });
    return c;
}

/** Gives a record set the columns of its statement; answers their count. */
int takeColumns(RecordsetData& data, const RecordsetColumns& known)
{
    // Qt containers share their storage until one is changed, so these copies stay cheap when a
    // kept statement is run many times.
    data.columns = int(known.names.size());
    data.names = known.names;
    data.types = known.types;
    data.index = known.index;
    data.kinds = known.kinds;
    data.convert = known.convert;
    return data.columns;
}

/** True when known still describes st's columns, names and declared types (SQLite may prepare a kept
 *  statement again after another connection changed a table). */
bool sameColumns(const RecordsetColumns& known, sqlite3_stmt* st)
{
    // Without an SQLite statement there is nothing to compare, so the kept columns are used as
    // they are.
    if (!st)
        return true;
    const int nc = sqlite3_column_count(st);
    if (nc != known.sqliteNames.size())
        return false;
    // A null declared type compares as empty text, which is also how it was stored.
    const auto same = [](const char* now, const QByteArray& before) { return qstrcmp(now ? now : "", before.constData()) == 0; };
    for (int i = 0; i < nc; ++i)
        if (!same(sqlite3_column_name(st, i), known.sqliteNames.at(i)) || !same(sqlite3_column_decltype(st, i), known.sqliteDecls.at(i)))
            return false;
    return true;
}

/** The type the Qt driver gives a column with a declared type (its record's field type). */
int driverDeclaredType(const QString& decl)
{
    // Only numeric matches as a prefix, so "numeric(10,2)" is a double; a type outside this list,
    // such as bigint, is reported as text. This sets the field type only: each value keeps the
    // type that sqliteValue reads.
    const QString t = decl.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType::Int;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") || t.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (t == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}

/** The columns of an SQLite statement as the driver's record tells them: the declared type, else the
 *  first row's value's (unknown when there is no row). */
std::shared_ptr<const RecordsetColumns> sqliteColumns(sqlite3_stmt* st, bool noRow)
{
    // Must be called after the first step, because a column without a declared type is judged by
    // the row the statement stands on.
    auto c = std::make_shared<RecordsetColumns>();
    const int nc = sqlite3_column_count(st);
    c->kinds.fill(ColumnKind::Plain, nc);
    for (int i = 0; i < nc; ++i) {
        // Double quotes are dropped from the name used for lookup, while sqliteNames keeps the raw
        // one that sameColumns compares.
        const QString name = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(st, i))).remove(QLatin1Char('"'));
        const QString decl = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_decltype16(st, i)));
        int type = QMetaType::UnknownType;
        if (!decl.isEmpty()) {
            type = driverDeclaredType(decl);
        } else {
            // Marks the columns as good for this run only; SqliteRows::Read then works them out
            // afresh next time, as another first row may hold another type.
            c->rowTyped = true;
            // SQLite defines a value's type only while there is a current row, so without one the
            // column is treated as NULL and its type stays unknown.
            switch (noRow ? SQLITE_NULL : sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: type = QMetaType::Int; break;
            case SQLITE_FLOAT: type = QMetaType::Double; break;
            case SQLITE_BLOB: type = QMetaType::QByteArray; break;
            case SQLITE_TEXT: type = QMetaType::QString; break;
            default: break;
            }
        }
        c->names.append(name);
        c->sqliteNames.append(QByteArray(sqlite3_column_name(st, i)));
        c->sqliteDecls.append(QByteArray(sqlite3_column_decltype(st, i)));
        c->kinds[i] = kindOfDecl(sqlite3_column_decltype(st, i));
        if (c->kinds[i] == ColumnKind::Money)
            type = QMetaType::Double;
        else if (c->kinds[i] == ColumnKind::Date)
            type = QMetaType::QDateTime;
        c->types.append(type);
        if (!c->index.contains(name))
            c->index.insert(name, i);
        const QString key = name.toLower();
        if (!c->index.contains(key))
            c->index.insert(key, i);
    }
    c->convert = std::any_of(c->kinds.cbegin(), c->kinds.cend(), [](ColumnKind k) { return k != ColumnKind::Plain; });
    return c;
}

/** One value of the current row, as the driver reads it. */
QVariant sqliteValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        // A null that still carries the text type, so isNull is true and converted leaves it
        // alone.
        return QVariant(QMetaType::fromType<QString>());
    default: {
        // The text must be fetched before its length, since this call produces the UTF-16 form
        // that is then measured. The length comes in bytes: 10 bytes make 5 characters. QString
        // copies them, because SQLite's buffer does not outlast the next step.
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(st, i));
        return QString(text, sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
    }
    }
}

/** Tells a reader of a record set about its rows as they arrive: the first screen at once, then about every
 *  40 ms. tell publishes the rows read so far (nothing to tell without a reader). */
class RowsTeller {
public:
    explicit RowsTeller(std::function<void(int)> tell) : m_tell(std::move(tell)) { m_since.start(); }
    void read(int rows)
    {
        // Tells at exactly 100 rows, then looks at the clock only at multiples of 256, to keep the
        // cost per row low. If row 256 comes less than 40 ms after row 100, the next chance is row
        // 512. A result under 100 rows is never told in part.
        if (m_tell && (rows == Recordset::FirstRowsTold || (rows > Recordset::FirstRowsTold && (rows & 255) == 0 && m_since.elapsed() >= 40))) {
            m_tell(rows);
            m_since.restart();
        }
    }

private:
    std::function<void(int)> m_tell;
    QElapsedTimer m_since;
};

} // namespace

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

RecordsetPtr Recordset::FromQuery(QSqlQuery& query, const RowsRead& rowsRead)
{
    return FromQuery(query, rowsRead, nullptr);
}

RecordsetPtr Recordset::FromQuery(QSqlQuery& query, const RowsRead& rowsRead, std::shared_ptr<const RecordsetColumns>* columns)
{
    auto rs = std::make_shared<Recordset>();
    auto data = std::make_shared<RecordsetData>();
    sqlite3_stmt* st = detail::SqliteStatement(query.result() ? query.result()->handle() : QVariant());
    std::shared_ptr<const RecordsetColumns> known = columns ? *columns : nullptr;
    // Kept columns are reused only while they still match the statement; otherwise they are read
    // again and handed back through columns for the next run.
    if (!known || !sameColumns(*known, st)) {
        known = readColumns(query, st);
        if (columns)
            *columns = known;
    }
    const int nc = takeColumns(*data, *known);
    int rows = 0;
    // Set before the first row is read, since the reader is given this same object while it is
    // still growing.
    rs->d = data;
    // A statement that returns no columns still gives an open record set, with no fields and no
    // rows.
    if (nc > 0) {
        RecordsetData& dd = *data;
        RowsTeller teller(rowsRead ? std::function<void(int)>([&](int n) {
            // The row count must be set before rebuildView, which lists that many rows. It is told
            // only after a row's last cell, so the reader never sees half a row.
            data->rows = n;
            rs->rebuildView();
            rowsRead(rs);
        }) : nullptr);
        while (query.next()) {
            for (int i = 0; i < nc; ++i)
                dd.append(query.value(i));
            teller.read(++rows);
        }
    }
    data->rows = rows;
    rs->rebuildView();
    return rs;
}

/** Reads an SQLite statement's rows into a record set (the data layer's own road on SQLite). */
struct SqliteRows {
    // rc comes in with the result of a step already made and goes out with that of the last one,
    // so the caller can tell a normal end from an error. Rows read before an error stay in the
    // record set returned.
    static RecordsetPtr Read(sqlite3_stmt* st, int* rc, const Recordset::RowsRead& rowsRead,
                             std::shared_ptr<const RecordsetColumns>* columns)
    {
        auto rs = std::make_shared<Recordset>();
        auto data = std::make_shared<RecordsetData>();
        rs->d = data;
        std::shared_ptr<const RecordsetColumns> known = columns ? *columns : nullptr;
        // sqlite3 prepares a statement again inside a step when another connection changed its tables: the
        // columns are those of the step just made, with a row or without, never those of an earlier run
        if (!known || known->rowTyped || !sameColumns(*known, st)) {
            known = sqliteColumns(st, *rc != SQLITE_ROW);
            if (columns)
                *columns = known;
        }
        const int nc = takeColumns(*data, *known);
        int rows = 0;
        RowsTeller teller(rowsRead ? std::function<void(int)>([&](int n) {
            data->rows = n;
            rs->rebuildView();
            rowsRead(rs);
        }) : nullptr);
        while (*rc == SQLITE_ROW) {
            if (sqlite3_column_count(st) != nc) {
                *rc = SQLITE_SCHEMA; // never a row read with another statement's columns
                break;
            }
            for (int i = 0; i < nc; ++i)
                data->append(sqliteValue(st, i));
            teller.read(++rows);
            *rc = sqlite3_step(st);
        }
        data->rows = rows;
        rs->rebuildView();
        return rs;
    }
};

RecordsetPtr detail::ReadSqliteRows(sqlite3_stmt* st, int* rc, const Recordset::RowsRead& rowsRead,
                                    std::shared_ptr<const RecordsetColumns>* columns)
{
    return SqliteRows::Read(st, rc, rowsRead, columns);
}

RecordsetPtr Recordset::FromRows(const QStringList& columns, const QVector<QVector<QVariant>>& rows)
{
    auto rs = std::make_shared<Recordset>();
    auto data = std::make_shared<RecordsetData>();
    data->columns = int(columns.size());
    data->names = columns;
    for (int i = 0; i < columns.size(); ++i) {
        // A column takes the type of its first value that is not null, and text when there is
        // none.
        int type = QMetaType::QString;
        for (const auto& r : rows)
            if (i < r.size() && r.at(i).isValid() && !r.at(i).isNull()) {
                type = r.at(i).metaType().id();
                break;
            }
        data->types.append(type);
        if (!data->index.contains(columns.at(i)))
            data->index.insert(columns.at(i), i);
        const QString key = columns.at(i).toLower();
        if (!data->index.contains(key))
            data->index.insert(key, i);
    }
    for (const auto& r : rows) {
        // A short row is filled with empty values and cells beyond the columns are dropped, so
        // each row takes exactly the same number of slots.
        for (int i = 0; i < data->columns; ++i)
            data->append(i < r.size() ? QVariant(r.at(i)) : QVariant());
        ++data->rows;
    }
    rs->d = data;
    rs->rebuildView();
    return rs;
}

RecordsetBuilder::RecordsetBuilder(const QStringList& columns) : d(std::make_shared<RecordsetData>())
{
    d->columns = int(columns.size());
    d->names = columns;
    for (int i = 0; i < columns.size(); ++i) {
        d->types.append(QMetaType::QString);
        if (!d->index.contains(columns.at(i)))
            d->index.insert(columns.at(i), i);
        const QString key = columns.at(i).toLower();
        if (!d->index.contains(key))
            d->index.insert(key, i);
    }
}

RecordsetBuilder::~RecordsetBuilder() = default;

void RecordsetBuilder::Append(QVariant value)
{
    // Extra cells must not be stored: cells are found by row times column count, so one too many
    // would shift all the rows after it.
    if (m_cell >= d->columns)
        return;
    d->append(std::move(value));
    ++m_cell;
}

void RecordsetBuilder::EndRow(int sourceLine)
{
    for (; m_cell < d->columns; ++m_cell)
        d->append(QVariant(QMetaType::fromType<std::nullptr_t>()));
    m_cell = 0;
    if (sourceLine > 0 || !d->lines.isEmpty()) {
        d->lines.resize(d->rows);
        d->lines.append(sourceLine);
    }
    ++d->rows;
}

int RecordsetBuilder::Rows() const { return d->rows; }

RecordsetPtr RecordsetBuilder::Finish(int keepColumns)
{
    if (keepColumns >= 0 && keepColumns < d->columns) {
        // later cells move to earlier slots only, so one forward pass compacts the rows
        const int from = d->columns;
        qsizetype out = 0;
        // With 3 columns and 2 kept, row 1 moves from slots 3 and 4 to slots 2 and 3.
        for (int r = 0; r < d->rows; ++r)
            for (int c = 0; c < keepColumns; ++c)
                d->slot(out++) = std::move(d->slot(qsizetype(r) * from + c));
        // Rounds up, so a partly filled last block is kept: BlockSize + 1 cells need two blocks,
        // and the last is then cut to 1 cell. With no cells left there is no block to cut.
        d->blocks.resize((out + RecordsetData::BlockSize - 1) >> RecordsetData::BlockShift);
        if (!d->blocks.isEmpty())
            d->blocks.last().resize(out - (qsizetype(d->blocks.size() - 1) << RecordsetData::BlockShift));
        d->count = out;
        d->columns = keepColumns;
        d->names = d->names.mid(0, keepColumns);
        d->types.resize(keepColumns);
        // Rebuilt from nothing, or the names of dropped columns would still lead to indexes past
        // the end.
        d->index.clear();
        for (int i = 0; i < keepColumns; ++i) {
            if (!d->index.contains(d->names.at(i)))
                d->index.insert(d->names.at(i), i);
            const QString key = d->names.at(i).toLower();
            if (!d->index.contains(key))
                d->index.insert(key, i);
        }
    }
    auto rs = std::make_shared<Recordset>();
    rs->d = std::move(d);
    // The builder lets go of the finished rows, so later calls on it cannot change them. The
    // columns are not carried over to the new data.
    d = std::make_shared<RecordsetData>();
    rs->rebuildView();
    return rs;
}

bool Recordset::IsOpen() const { return d != nullptr; }

void Recordset::Close()
{
    // Drops only this object's share; clones keep the rows. The requery source stays, so Requery
    // can open the record set again.
    d.reset();
    m_view.clear();
    m_pos = -1;
}

int Recordset::FieldCount() const { return d ? d->columns : 0; }

QString Recordset::FieldName(int index) const
{
    return d && index >= 0 && index < d->columns ? d->names.at(index) : QString();
}

int Recordset::FieldIndex(const QString& name) const
{
    if (!d)
        return -1;
    const auto it = d->index.constFind(name); // names as the query gave them, then any case
    if (it != d->index.constEnd())
        return it.value();
    return d->index.value(name.toLower(), -1);
}

QVariant Recordset::Value(const QString& field) const { return Value(FieldIndex(field)); }

QVariant Recordset::Value(int index) const
{
    if (!d || index < 0 || index >= d->columns || m_pos < 0 || m_pos >= m_view.size())
        return QVariant();
    // The cursor position is first turned into a row number through the view.
    return d->at(m_view.at(m_pos), index);
}

int Recordset::FieldType(int index) const
{
    return d && index >= 0 && index < d->columns ? d->types.at(index) : QMetaType::UnknownType;
}

void Recordset::SetValue(const QString& field, const QVariant& value)
{
    const int i = FieldIndex(field);
    if (i < 0 || m_pos < 0 || m_pos >= m_view.size())
        return;
    // Written into the shared rows, so clones show the new value too.
    d->ref(m_view.at(m_pos), i) = value;
}

// An empty record set is at BOF and at EOF at once, whatever m_pos holds.
bool Recordset::BOF() const { return m_view.isEmpty() || m_pos < 0; }
bool Recordset::EOF_() const { return m_view.isEmpty() || m_pos >= m_view.size(); }

void Recordset::MoveFirst() { m_pos = m_view.isEmpty() ? 0 : 0; }
void Recordset::MoveLast() { m_pos = m_view.isEmpty() ? 0 : int(m_view.size()) - 1; }
void Recordset::MoveNext()
{
    // Stops one past the last row, which is EOF, so further calls change nothing.
    if (m_pos < m_view.size())
        ++m_pos;
}
void Recordset::MovePrevious()
{
    if (m_pos >= 0)
        --m_pos;
}
void Recordset::Move(int n)
{
    // Added in the wider type and then clamped to the range from BOF to EOF. With 10 rows and
    // m_pos 7, Move(5) gives 12 and stops at 10, while Move(-20) gives -13 and stops at -1.
    qsizetype p = qsizetype(m_pos) + n;
    if (p < -1)
        p = -1;
    if (p > m_view.size())
        p = m_view.size();
    m_pos = int(p);
}

int Recordset::RecordCount() const { return int(m_view.size()); }

int Recordset::AbsolutePosition() const
{
    return m_pos >= 0 && m_pos < m_view.size() ? m_pos + 1 : -1;
}

int Recordset::SourceLine() const
{
    // A position inside the view also means that d is set, since Close empties both together.
    if (m_pos < 0 || m_pos >= m_view.size())
        return 0;
    const int row = m_view.at(m_pos);
    // The list is empty when no line was ever told, hence the check against its own size.
    return row < d->lines.size() ? d->lines.at(row) : 0;
}

void Recordset::SetAbsolutePosition(int pos)
{
    // A position out of range is ignored and the cursor stays where it is.
    if (pos >= 1 && pos <= m_view.size())
        m_pos = pos - 1;
}

// ---------------------------------------------------------------- criteria (Find)

using criteria::Criterion;
using criteria::evaluate;

// Lists all rows in stored order and puts the cursor on the first, so an earlier position is lost.
// With no rows, 0 equals the size and means EOF.
void Recordset::rebuildView()
{
    m_view.clear();
    if (!d) {
        m_pos = -1;
        return;
    }
    m_view.reserve(d->rows);
    for (int r = 0; r < d->rows; ++r)
        m_view.append(r);
    m_pos = 0;
}

bool Recordset::Find(const QString& criteria, bool forward)
{
    if (!d)
        return false;
    Criterion c;
    // Criteria that cannot be parsed leave the cursor in place, unlike a search without a match,
    // which moves it to EOF or BOF.
    if (!criteria::Parse(criteria, *d, &c))
        return false;
    if (forward) {
        // Starts on the current row, so a caller looking for the next match must call MoveNext
        // first. From BOF the search starts at row 0.
        for (int p = qMax(0, m_pos); p < m_view.size(); ++p)
            if (evaluate(c, *d, m_view.at(p))) {
                m_pos = p;
                return true;
            }
        m_pos = int(m_view.size());
    } else {
        // From EOF the search starts at the last row: with 5 rows, m_pos 5 becomes 4.
        for (int p = qMin(m_pos, int(m_view.size()) - 1); p >= 0; --p)
            if (evaluate(c, *d, m_view.at(p))) {
                m_pos = p;
                return true;
            }
        m_pos = -1;
    }
    return false;
}

bool Recordset::Requery()
{
    if (!m_requery)
        return false;
    RecordsetPtr fresh = m_requery();
    // A failed run keeps the old rows and the cursor as they were.
    if (!fresh || !fresh->d)
        return false;
    // Only this object changes to the new rows; clones made earlier keep the old ones.
    d = fresh->d;
    rebuildView();
    return true;
}

RecordsetPtr Recordset::Clone() const
{
    auto rs = std::make_shared<Recordset>();
    rs->d = d;
    rs->m_view = m_view;
    rs->m_requery = m_requery;
    // The clone starts on the first row, not on the row where the original stands.
    rs->m_pos = 0;
    return rs;
}

void Recordset::SetSource(std::function<RecordsetPtr()> requery) { m_requery = std::move(requery); }

} // namespace qv::db
