#include "recordset.h"
#include "internal.h"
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

namespace {

// "yyyy-MM-dd[ HH:mm:ss[.zzz]]" (or with a "T"); invalid QDateTime when the text is not such a date.
QDateTime parseStoredDate(const QString& s)
{
    const int n = s.size();
    if (n < 10)
        return QDateTime();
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
    if (n >= 16) {
        h = num(11, 2, &ok);
        mi = num(14, 2, &ok);
        if (n >= 19)
            se = num(17, 2, &ok);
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
    return QDateTime(QDate(y, mo, dd), QTime(h, mi, se, ms));
}

ColumnKind kindOfDecl(const char* decl)
{
    if (!decl)
        return ColumnKind::Plain;
    const QByteArray t = QByteArray(decl).toUpper();
    if (t.startsWith("MONEY") || t.startsWith("NUMERIC(19,4)") || t.startsWith("DECIMAL(19,4)"))
        return ColumnKind::Money;
    if (t.startsWith("DATETIME") || t.startsWith("TIMESTAMP") || t == "DATE")
        return ColumnKind::Date;
    return ColumnKind::Plain;
}

inline double roundMoney(double d) { return std::round(d * 10000.0) / 10000.0; }

} // namespace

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
            if (ok)
                v = QVariant(roundMoney(dv));
        } else if (id == QMetaType::Double) {
            const double dv = v.toDouble();
            const double r = roundMoney(dv);
            if (r != dv)
                v = QVariant(r);
        }
    } else if (id == QMetaType::QString) {
        const QDateTime dt = parseStoredDate(v.toString());
        if (dt.isValid())
            v = QVariant(dt);
    }
    return v;
}

/** What a query's columns give a record set: names, index, types and the SQLite conversions. */
struct RecordsetColumns {
    QStringList names;
    QList<QByteArray> sqliteNames; // to tell the same columns again without reading the record
    QVector<ColumnKind> kinds;
    QVector<int> types;
    QHash<QString, int> index;
    bool convert = false;
    bool rowTyped = false; // SQLite: a column without a declared type takes its type from each run's first row
};

namespace {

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
            c->kinds[i] = kindOfDecl(sqlite3_column_decltype(st, i));
            if (c->kinds[i] == ColumnKind::Money)
                type = QMetaType::Double;
            else if (c->kinds[i] == ColumnKind::Date)
                type = QMetaType::QDateTime;
        }
        c->types.append(type);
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
    data.columns = int(known.names.size());
    data.names = known.names;
    data.types = known.types;
    data.index = known.index;
    data.kinds = known.kinds;
    data.convert = known.convert;
    return data.columns;
}

/** True when known still describes st's columns (SQLite may prepare a kept statement again after another
 *  connection changed a table). */
bool sameColumns(const RecordsetColumns& known, sqlite3_stmt* st)
{
    if (!st)
        return true;
    const int nc = sqlite3_column_count(st);
    if (nc != known.sqliteNames.size())
        return false;
    for (int i = 0; i < nc; ++i) {
        const char* decl = sqlite3_column_decltype(st, i);
        if (qstrcmp(sqlite3_column_name(st, i), known.sqliteNames.at(i).constData()) != 0 || kindOfDecl(decl) != known.kinds.at(i))
            return false;
    }
    return true;
}

/** The type the Qt driver gives a column with a declared type (its record's field type). */
int driverDeclaredType(const QString& decl)
{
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
    auto c = std::make_shared<RecordsetColumns>();
    const int nc = sqlite3_column_count(st);
    c->kinds.fill(ColumnKind::Plain, nc);
    for (int i = 0; i < nc; ++i) {
        const QString name = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(st, i))).remove(QLatin1Char('"'));
        const QString decl = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_decltype16(st, i)));
        int type = QMetaType::UnknownType;
        if (!decl.isEmpty()) {
            type = driverDeclaredType(decl);
        } else {
            c->rowTyped = true;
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
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(st, i));
        return QString(text, sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
    }
    }
}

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
    if (!known || !sameColumns(*known, st)) {
        known = readColumns(query, st);
        if (columns)
            *columns = known;
    }
    const int nc = takeColumns(*data, *known);
    int rows = 0;
    rs->d = data;
    if (nc > 0) {
        RecordsetData& dd = *data;
        QElapsedTimer sinceTold;
        sinceTold.start();
        while (query.next()) {
            for (int i = 0; i < nc; ++i)
                dd.append(query.value(i));
            ++rows;
            // The reader is told of the first screen at once, then about every 40 ms.
            if (rowsRead && (rows == FirstRowsTold || (rows > FirstRowsTold && (rows & 255) == 0 && sinceTold.elapsed() >= 40))) {
                data->rows = rows;
                rs->rebuildView();
                rowsRead(rs);
                sinceTold.restart();
            }
        }
    }
    data->rows = rows;
    rs->rebuildView();
    return rs;
}

/** Reads an SQLite statement's rows into a record set (the data layer's own road on SQLite). */
struct SqliteRows {
    static RecordsetPtr Read(sqlite3_stmt* st, int* rc, const Recordset::RowsRead& rowsRead,
                             std::shared_ptr<const RecordsetColumns>* columns)
    {
        auto rs = std::make_shared<Recordset>();
        auto data = std::make_shared<RecordsetData>();
        rs->d = data;
        std::shared_ptr<const RecordsetColumns> known = columns ? *columns : nullptr;
        // sqlite3 prepares a statement again inside a step when another connection changed its tables: the
        // columns are those of the step just made, never those of an earlier run
        if (!known || known->rowTyped || (*rc == SQLITE_ROW && !sameColumns(*known, st))) {
            known = sqliteColumns(st, *rc != SQLITE_ROW);
            if (columns)
                *columns = known;
        }
        const int nc = takeColumns(*data, *known);
        int rows = 0;
        QElapsedTimer sinceTold;
        sinceTold.start();
        while (*rc == SQLITE_ROW) {
            if (sqlite3_column_count(st) != nc) {
                *rc = SQLITE_SCHEMA; // never a row read with another statement's columns
                break;
            }
            for (int i = 0; i < nc; ++i)
                data->append(sqliteValue(st, i));
            ++rows;
            if (rowsRead && (rows == Recordset::FirstRowsTold
                             || (rows > Recordset::FirstRowsTold && (rows & 255) == 0 && sinceTold.elapsed() >= 40))) {
                data->rows = rows;
                rs->rebuildView();
                rowsRead(rs);
                sinceTold.restart();
            }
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
        for (int r = 0; r < d->rows; ++r)
            for (int c = 0; c < keepColumns; ++c)
                d->slot(out++) = std::move(d->slot(qsizetype(r) * from + c));
        d->blocks.resize((out + RecordsetData::BlockSize - 1) >> RecordsetData::BlockShift);
        if (!d->blocks.isEmpty())
            d->blocks.last().resize(out - (qsizetype(d->blocks.size() - 1) << RecordsetData::BlockShift));
        d->count = out;
        d->columns = keepColumns;
        d->names = d->names.mid(0, keepColumns);
        d->types.resize(keepColumns);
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
    d = std::make_shared<RecordsetData>();
    rs->rebuildView();
    return rs;
}

bool Recordset::IsOpen() const { return d != nullptr; }

void Recordset::Close()
{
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
    d->ref(m_view.at(m_pos), i) = value;
}

bool Recordset::BOF() const { return m_view.isEmpty() || m_pos < 0; }
bool Recordset::EOF_() const { return m_view.isEmpty() || m_pos >= m_view.size(); }

void Recordset::MoveFirst() { m_pos = m_view.isEmpty() ? 0 : 0; }
void Recordset::MoveLast() { m_pos = m_view.isEmpty() ? 0 : int(m_view.size()) - 1; }
void Recordset::MoveNext()
{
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
    if (m_pos < 0 || m_pos >= m_view.size())
        return 0;
    const int row = m_view.at(m_pos);
    return row < d->lines.size() ? d->lines.at(row) : 0;
}

void Recordset::SetAbsolutePosition(int pos)
{
    if (pos >= 1 && pos <= m_view.size())
        m_pos = pos - 1;
}

// ---------------------------------------------------------------- criteria (Find, Filter)

namespace {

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

class CriteriaParser {
public:
    CriteriaParser(const QString& text, const RecordsetData& d) : s(text), data(d) {}
    bool parse(Criterion* out)
    {
        if (!expr(out))
            return false;
        ws();
        return pos == s.size();
    }

private:
    const QString s;
    const RecordsetData& data;
    int pos = 0;

    void ws()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }
    bool word(const char* w)
    {
        ws();
        const QString ww = QString::fromLatin1(w);
        if (s.mid(pos, ww.size()).compare(ww, Qt::CaseInsensitive) != 0)
            return false;
        const int end = pos + int(ww.size());
        if (end < s.size() && (s.at(end).isLetterOrNumber() || s.at(end) == QLatin1Char('_')))
            return false;
        pos = end;
        return true;
    }
    bool expr(Criterion* out)
    {
        Criterion first;
        if (!term(&first))
            return false;
        QList<Criterion> parts{first};
        while (word("OR")) {
            Criterion next;
            if (!term(&next))
                return false;
            parts.append(next);
        }
        if (parts.size() == 1)
            *out = parts.first();
        else {
            out->join = QStringLiteral("OR");
            out->children = parts;
        }
        return true;
    }
    bool term(Criterion* out)
    {
        Criterion first;
        if (!factor(&first))
            return false;
        QList<Criterion> parts{first};
        while (word("AND")) {
            Criterion next;
            if (!factor(&next))
                return false;
            parts.append(next);
        }
        if (parts.size() == 1)
            *out = parts.first();
        else {
            out->join = QStringLiteral("AND");
            out->children = parts;
        }
        return true;
    }
    bool factor(Criterion* out)
    {
        ws();
        if (pos < s.size() && s.at(pos) == QLatin1Char('(')) {
            ++pos;
            if (!expr(out))
                return false;
            ws();
            if (pos >= s.size() || s.at(pos) != QLatin1Char(')'))
                return false;
            ++pos;
            return true;
        }
        // field
        QString name;
        if (pos < s.size() && s.at(pos) == QLatin1Char('[')) {
            const int close = int(s.indexOf(QLatin1Char(']'), pos));
            if (close < 0)
                return false;
            name = s.mid(pos + 1, close - pos - 1);
            pos = close + 1;
        } else {
            const int start = pos;
            while (pos < s.size() && (s.at(pos).isLetterOrNumber() || s.at(pos) == QLatin1Char('_') || s.at(pos) == QLatin1Char('.')))
                ++pos;
            name = s.mid(start, pos - start);
        }
        if (name.isEmpty())
            return false;
        out->column = data.index.value(name.toLower(), -1);
        if (out->column < 0)
            return false;
        // operator
        ws();
        if (word("NOT")) {
            if (!word("LIKE"))
                return false;
            out->op = QStringLiteral("NOT LIKE");
        } else if (word("LIKE")) {
            out->op = QStringLiteral("LIKE");
        } else if (word("IS")) {
            out->op = word("NOT") ? QStringLiteral("ISNOT") : QStringLiteral("IS");
            if (!word("NULL"))
                return false;
            out->value = QVariant();
            return true;
        } else {
            static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
            bool found = false;
            for (const char* o : ops) {
                const QString oo = QString::fromLatin1(o);
                if (s.mid(pos, oo.size()) == oo) {
                    out->op = oo;
                    pos += int(oo.size());
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        // value
        ws();
        if (pos >= s.size())
            return false;
        const QChar c = s.at(pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            ++pos;
            bool closed = false;
            while (pos < s.size()) {
                if (s.at(pos) == c) {
                    if (pos + 1 < s.size() && s.at(pos + 1) == c) {
                        v += c;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    closed = true;
                    break;
                }
                v += s.at(pos++);
            }
            if (!closed)
                return false;
            out->value = v;
        } else if (c == QLatin1Char('#')) {
            const int close = int(s.indexOf(QLatin1Char('#'), pos + 1));
            if (close < 0)
                return false;
            const QString t = s.mid(pos + 1, close - pos - 1).trimmed();
            pos = close + 1;
            QDateTime dt = parseStoredDate(t);
            if (!dt.isValid())
                dt = QDateTime::fromString(t, QStringLiteral("dd-MM-yyyy"));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t, QStringLiteral("dd-MM-yyyy")), QTime(0, 0));
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(t, QStringLiteral("M/d/yyyy")), QTime(0, 0));
            if (!dt.isValid())
                return false;
            out->value = dt;
        } else if (word("NULL")) {
            out->value = QVariant();
            out->op = out->op == QLatin1String("<>") ? QStringLiteral("ISNOT") : QStringLiteral("IS");
        } else {
            const int start = pos;
            while (pos < s.size() && !s.at(pos).isSpace() && s.at(pos) != QLatin1Char(')'))
                ++pos;
            const QString t = s.mid(start, pos - start);
            bool ok = false;
            const double dv = t.toDouble(&ok);
            if (!ok)
                return false;
            if (t.contains(QLatin1Char('.')) || t.contains(QLatin1Char('e'), Qt::CaseInsensitive))
                out->value = dv;
            else
                out->value = t.toLongLong();
        }
        return true;
    }
};

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Bool: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// SQL Server-like wildcard match for Find/Filter: * and % any run, _ and ? one character; case-insensitive.
bool likeMatch(const QString& text, const QString& pattern)
{
    const QString t = text.toCaseFolded(), p = pattern.toCaseFolded();
    int ti = 0, pi = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p.at(pi) == QLatin1Char('*') || p.at(pi) == QLatin1Char('%'))) {
            star = pi++;
            mark = ti;
        } else if (pi < p.size() && (p.at(pi) == QLatin1Char('_') || p.at(pi) == QLatin1Char('?') || p.at(pi) == t.at(ti))) {
            ++pi;
            ++ti;
        } else if (star >= 0) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && (p.at(pi) == QLatin1Char('*') || p.at(pi) == QLatin1Char('%')))
        ++pi;
    return pi == p.size();
}

// <0, 0, >0; *comparable false when the kinds cannot be compared.
int compareValues(const QVariant& a, const QVariant& b, bool* comparable)
{
    *comparable = true;
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime
        || a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate) {
        auto toDt = [](const QVariant& v) {
            if (v.metaType().id() == QMetaType::QDateTime)
                return v.toDateTime();
            if (v.metaType().id() == QMetaType::QDate)
                return QDateTime(v.toDate(), QTime(0, 0));
            QDateTime dt = parseStoredDate(v.toString());
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(v.toString().trimmed(), QStringLiteral("dd-MM-yyyy")), QTime(0, 0));
            return dt;
        };
        const QDateTime x = toDt(a), y = toDt(b);
        if (!x.isValid() || !y.isValid()) {
            *comparable = false;
            return 0;
        }
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumber(a) || isNumber(b)) {
        bool ok1 = false, ok2 = false;
        const double x = a.toString().toDouble(&ok1), y = b.toString().toDouble(&ok2);
        if (ok1 && ok2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString().toCaseFolded(), b.toString().toCaseFolded());
}

bool evaluate(const Criterion& c, const RecordsetData& d, int row)
{
    if (!c.leaf()) {
        const bool isAnd = c.join == QLatin1String("AND");
        for (const Criterion& ch : c.children) {
            const bool r = evaluate(ch, d, row);
            if (isAnd && !r)
                return false;
            if (!isAnd && r)
                return true;
        }
        return isAnd;
    }
    const QVariant& v = d.at(row, c.column);
    const bool null = !v.isValid() || v.isNull();
    if (c.op == QLatin1String("IS"))
        return null;
    if (c.op == QLatin1String("ISNOT"))
        return !null;
    if (null)
        return false;
    if (c.op == QLatin1String("LIKE"))
        return likeMatch(v.toString(), c.value.toString());
    if (c.op == QLatin1String("NOT LIKE"))
        return !likeMatch(v.toString(), c.value.toString());
    bool comparable = true;
    const int r = compareValues(v, c.value, &comparable);
    if (!comparable)
        return false;
    if (c.op == QLatin1String("="))
        return r == 0;
    if (c.op == QLatin1String("<>"))
        return r != 0;
    if (c.op == QLatin1String("<"))
        return r < 0;
    if (c.op == QLatin1String(">"))
        return r > 0;
    if (c.op == QLatin1String("<="))
        return r <= 0;
    if (c.op == QLatin1String(">="))
        return r >= 0;
    return false;
}

struct SortKey {
    int column;
    bool desc;
};

bool parseSort(const QString& text, const RecordsetData& d, QList<SortKey>* keys)
{
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString p = part.trimmed();
        bool desc = false;
        if (p.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            desc = true;
            p.chop(5);
        } else if (p.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
            p.chop(4);
        }
        p = p.trimmed();
        if (p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']')))
            p = p.mid(1, p.size() - 2);
        const int col = d.index.value(p.toLower(), -1);
        if (col < 0)
            return false;
        keys->append({col, desc});
    }
    return true;
}

} // namespace

void Recordset::rebuildView()
{
    m_view.clear();
    if (!d) {
        m_pos = -1;
        return;
    }
    Criterion filter;
    bool filtered = false;
    if (!m_filter.trimmed().isEmpty()) {
        CriteriaParser parser(m_filter, *d);
        filtered = parser.parse(&filter);
    }
    m_view.reserve(d->rows);
    for (int r = 0; r < d->rows; ++r)
        if (!filtered || evaluate(filter, *d, r))
            m_view.append(r);
    QList<SortKey> keys;
    if (!m_sort.trimmed().isEmpty() && parseSort(m_sort, *d, &keys) && !keys.isEmpty()) {
        QCollator coll{QLocale(QLocale::Portuguese, QLocale::Portugal)};
        coll.setCaseSensitivity(Qt::CaseInsensitive);
        const RecordsetData& data = *d;
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (const SortKey& k : keys) {
                const QVariant& x = data.at(a, k.column);
                const QVariant& y = data.at(b, k.column);
                const bool xn = !x.isValid() || x.isNull(), yn = !y.isValid() || y.isNull();
                int r;
                if (xn || yn)
                    r = xn == yn ? 0 : (xn ? -1 : 1);
                else if (x.metaType().id() == QMetaType::QString && y.metaType().id() == QMetaType::QString)
                    r = coll.compare(x.toString(), y.toString());
                else {
                    bool comparable = true;
                    r = compareValues(x, y, &comparable);
                }
                if (r != 0)
                    return k.desc ? r > 0 : r < 0;
            }
            return false;
        });
    }
    m_pos = 0;
}

bool Recordset::Find(const QString& criteria, bool forward)
{
    if (!d)
        return false;
    Criterion c;
    CriteriaParser parser(criteria, *d);
    if (!parser.parse(&c))
        return false;
    if (forward) {
        for (int p = qMax(0, m_pos); p < m_view.size(); ++p)
            if (evaluate(c, *d, m_view.at(p))) {
                m_pos = p;
                return true;
            }
        m_pos = int(m_view.size());
    } else {
        for (int p = qMin(m_pos, int(m_view.size()) - 1); p >= 0; --p)
            if (evaluate(c, *d, m_view.at(p))) {
                m_pos = p;
                return true;
            }
        m_pos = -1;
    }
    return false;
}

bool Recordset::SetFilter(const QString& criteria)
{
    if (!d)
        return false;
    if (!criteria.trimmed().isEmpty()) {
        Criterion c;
        CriteriaParser parser(criteria, *d);
        if (!parser.parse(&c))
            return false;
    }
    m_filter = criteria;
    rebuildView();
    return true;
}

QString Recordset::Filter() const { return m_filter; }

bool Recordset::SetSort(const QString& sort)
{
    if (!d)
        return false;
    QList<SortKey> keys;
    if (!sort.trimmed().isEmpty() && !parseSort(sort, *d, &keys))
        return false;
    m_sort = sort;
    rebuildView();
    return true;
}

QString Recordset::Sort() const { return m_sort; }

bool Recordset::Requery()
{
    if (!m_requery)
        return false;
    RecordsetPtr fresh = m_requery();
    if (!fresh || !fresh->d)
        return false;
    d = fresh->d;
    rebuildView();
    return true;
}

RecordsetPtr Recordset::Clone() const
{
    auto rs = std::make_shared<Recordset>();
    rs->d = d;
    rs->m_view = m_view;
    rs->m_filter = m_filter;
    rs->m_sort = m_sort;
    rs->m_requery = m_requery;
    rs->m_pos = 0;
    return rs;
}

void Recordset::SetSource(std::function<RecordsetPtr()> requery) { m_requery = std::move(requery); }

} // namespace qv::db
