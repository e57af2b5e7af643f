#pragma once
/** @file The scrollable record set shared in-process by every library (in place of an ADO Recordset).
 *  Rows are read once into memory; Clone shares them. Fields by name (any case) or index; Null is distinct
 *  from empty text. Positions: AbsolutePosition is 1-based; BOF/EOF as in ADO. Handed between libraries
 *  as RecordsetPtr (also inside a QVariant). */
#include <QMetaType>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace qv::db {

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

struct RecordsetData; // shared rows
struct RecordsetColumns; // what a query's columns give its record sets

class Recordset {
public:
    /** Told while a record set is read: partial holds the rows read so far (the same object grows until the
     *  read ends). It must run no command on the connection that reads. */
    using RowsRead = std::function<void(const RecordsetPtr& partial)>;
    /** Rows read before the reader is first told (a screenful); then about every 40 ms. */
    static constexpr int FirstRowsTold = 100;

    Recordset();
    ~Recordset();
    /** Reads every row of an executed query (forward only is fine), telling rowsRead as the rows arrive. */
    static RecordsetPtr FromQuery(QSqlQuery& query, const RowsRead& rowsRead = {});
    /** The same for a query run again and again (a kept statement): *columns keeps what its columns give
     *  (names, index, types), read from the query only the first time or when they changed. */
    static RecordsetPtr FromQuery(QSqlQuery& query, const RowsRead& rowsRead, std::shared_ptr<const RecordsetColumns>* columns);
    /** A record set over given columns and rows (tests, imports). */
    static RecordsetPtr FromRows(const QStringList& columns, const QVector<QVector<QVariant>>& rows);

    bool IsOpen() const;
    void Close();
    int FieldCount() const;
    QString FieldName(int index) const;
    /** Index of a field by name, any case; -1 when absent. */
    int FieldIndex(const QString& name) const;
    /** Value of the current row; Empty when the field is absent or there is no current row. */
    QVariant Value(const QString& field) const;
    QVariant Value(int index) const;
    /** The original column type of a field (QMetaType id). */
    int FieldType(int index) const;
    /** Sets a value in the current row (memory only). */
    void SetValue(const QString& field, const QVariant& value);

    bool BOF() const;
    /** ADO's EOF: past the last row (also when there is no row). */
    bool EOF_() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    /** Moves by n rows from the current one. */
    void Move(int n);
    /** Rows visible under the current filter. */
    int RecordCount() const;
    /** 1-based position of the current row, -1 at BOF/EOF. Setting it moves there. */
    int AbsolutePosition() const;
    void SetAbsolutePosition(int pos);
    /** The line of its source file where the current row starts, as the reader that built it told
     *  (RecordsetBuilder::EndRow); 0 when not told or without a current row. */
    int SourceLine() const;

    /** ADO Find: "campo = 123", "nome = 'Ana'", "nome LIKE 'A*'", operators = <> < > <= >= LIKE, joined with
     *  AND/OR and grouped in brackets; searches
     *  forward from the current row (inclusive) when forward, else backward; leaves EOF/BOF when not found.
     *  Returns true when found. Text comparison is case-insensitive. */
    bool Find(const QString& criteria, bool forward = true);
    /** Re-runs the query it came from (when it came from a Connection). */
    bool Requery();
    /** A second cursor over the same rows. */
    RecordsetPtr Clone() const;

    /** Internal: set by Connection so Requery can re-run the statement. */
    void SetSource(std::function<RecordsetPtr()> requery);

private:
    friend class RecordsetBuilder;
    friend struct SqliteRows;
    std::shared_ptr<RecordsetData> d;
    QVector<int> m_view; // the row indexes the cursor walks
    int m_pos = -1;      // index into m_view; -1 BOF, m_view.size() EOF
    std::function<RecordsetPtr()> m_requery;
    void rebuildView();
};

/** Fills a record set row by row as a source is parsed (the rows are stored once, where the record set
 *  keeps them). Columns are text; a cell is any value (qv::Null() for a database null).
 *      RecordsetBuilder b(columns);
 *      b.Append(cell); ... b.EndRow();
 *      RecordsetPtr rs = b.Finish(); */
class RecordsetBuilder {
public:
    explicit RecordsetBuilder(const QStringList& columns);
    ~RecordsetBuilder();
    /** The next cell of the current row (cells beyond the column count are ignored). */
    void Append(QVariant value);
    /** Ends the current row; missing cells are Null. sourceLine: where the row starts in its file (0: unknown). */
    void EndRow(int sourceLine = 0);
    int Rows() const;
    /** The record set, with only the first keepColumns columns when given (rows compacted in place). */
    RecordsetPtr Finish(int keepColumns = -1);

private:
    std::shared_ptr<RecordsetData> d;
    int m_cell = 0;
};

} // namespace qv::db

Q_DECLARE_METATYPE(qv::db::RecordsetPtr)
