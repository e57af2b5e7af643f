/*
 * Turns a record set into the rows of a tree view, using up to MaxSlots column definitions and a
 * list of picture conditions. Column slots and conditions are set first; Fill then reads the
 * records through a cloned cursor, replaces the model's contents in one reset and applies the
 * defined widths. Refresh either reads the held record set again or updates, removes or adds after
 * a single record changed. Row keys carry a trailing "#" inside the model, which ConvertKey takes
 * off for outside use.
 */
#include "lista.h"
#include "connection.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QDateTime>
#include <QHeaderView>

namespace qv::workbench {

namespace {

// Decides whether a field matches a condition's value. Empty and Null match each other and nothing
// else; if either side is a date, both are compared as dates.
bool SameValue(const QVariant& a, const QVariant& b)
{
    if (qv::IsEmptyOrNull(a) || qv::IsEmptyOrNull(b))
        return qv::IsEmptyOrNull(a) && qv::IsEmptyOrNull(b);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    auto isDate = [](int t) { return t == QMetaType::QDateTime || t == QMetaType::QDate; };
    if (isDate(ta) || isDate(tb))
        return qv::ToDate(a) == qv::ToDate(b);
    // Text that reads as a number is compared as a number, so "01" matches 1. Everything else
    // falls through to an exact, case-sensitive text comparison.
    bool oka = false, okb = false;
    const double da = a.toDouble(&oka), db = b.toDouble(&okb);
    if (oka && okb && ta != QMetaType::QString && tb != QMetaType::QString)
        return da == db;
    if (oka && okb)
        return da == db;
    return a.toString() == b.toString();
}

} // namespace

// ---- ListModel ---------------------------------------------------------------------------------------

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat. Returning the row count for a valid parent would make a tree view treat
    // each row as having children of its own.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString ListModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return QString();
    const QVariant& v = m_rows.at(row).values.at(column);
    if (qv::IsEmptyOrNull(v))
        return QString();
    const QString& format = m_columns.at(column).format;
    if (format.isEmpty()) {
        if (v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate)
            return qv::Format(v);
        return v.toString();
    }
    return qv::Format(v, format);
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        // Column 0 is kept left-aligned whatever its definition says; in the others 1 is right, 2
        // is centred and any other value is left.
        const int align = index.column() == 0 ? 0 : m_columns.at(index.column()).align;
        const Qt::Alignment h = align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    case Qt::DecorationRole: {
        const int image = m_rows.at(index.row()).image;
        // Image numbers start at 1, so image 1 shows m_icons[0]. Zero, or a number beyond the
        // loaded icons, shows no picture.
        if (index.column() == 0 && image > 0 && image <= m_icons.size())
            return m_icons.at(image - 1);
        return {};
    }
    case Qt::UserRole:
        return Lista::ConvertKey(m_rows.at(index.row()).key);
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).label.isEmpty() ? m_columns.at(section).field : m_columns.at(section).label;
    if (role == Qt::TextAlignmentRole) {
        const int align = section == 0 ? 0 : m_columns.at(section).align;
        return QVariant::fromValue((align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft)
                                   | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const
{
    // Never editable in place.
    return QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
}

void ListModel::reset(const QVector<ListSlot>& columns, QVector<Row> rows, const QVector<QIcon>& icons)
{
    beginResetModel();
    m_columns = columns;
    m_rows = std::move(rows);
    m_icons = icons;
    // The key index is rebuilt before the reset ends, because views react to endResetModel and may
    // look up rows at once.
    rebuildKeys();
    endResetModel();
}

// Drops columns as well as rows, but keeps the icons; clearRows leaves the headings standing.
void ListModel::clear()
{
    beginResetModel();
    m_columns.clear();
    m_rows.clear();
    m_keyRow.clear();
    endResetModel();
}

void ListModel::clearRows()
{
    beginResetModel();
    m_rows.clear();
    m_keyRow.clear();
    endResetModel();
}

// Walks from the last row to the first because insert overwrites: if rows 2 and 5 share "7#", row
// 5 is stored first and row 2 then replaces it.
void ListModel::rebuildKeys()
{
    m_keyRow.clear();
    m_keyRow.reserve(m_rows.size());
    // The first item of a key wins, as a keyed list view would refuse the duplicate.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        m_keyRow.insert(m_rows.at(i).key, i);
}

// The key must include the trailing "#"; an absent key gives -1, which updateRow and removeRow
// ignore.
int ListModel::rowOfKey(const QString& itemKey) const
{
    return m_keyRow.value(itemKey, -1);
}

// The key index is not rebuilt here, so the new row must carry the same key as the one it
// replaces.
void ListModel::updateRow(int row, Row value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = std::move(value);
    emit dataChanged(index(row, 0), index(row, qMax(0, int(m_columns.size()) - 1)));
}

void ListModel::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    // Rows below the removed one move up by one, so their stored positions must be renewed.
    rebuildKeys();
    endRemoveRows();
}

// ---- Lista --------------------------------------------------------------------------------------------

Lista::Lista() : m_model(new ListModel()), m_slots(MaxSlots) {}

Lista::~Lista()
{
    // The model has no parent and belongs to this object, so the view is detached before it is
    // deleted.
    if (m_view && m_view->model() == m_model)
        m_view->setModel(nullptr);
    delete m_model;
}

void Lista::SetList(QTreeView* view)
{
    m_view = view;
    if (m_view && m_view->model() != m_model)
        m_view->setModel(m_model);
}

// An empty Label or Format, or a Size of 0, leaves the slot's earlier value in place, while the
// alignment is overwritten on each call. Only a missing Field sets the error text; an index out of
// range just returns false.
bool Lista::EditHeader(int Index, const QString& Field, const QString& Label, int Size, int Align, const QString& Format)
{
    if (Index < 0 || Index >= MaxSlots)
        return false;
    if (Field.isEmpty()) {
        m_error = QStringLiteral("Field não especificado");
        return false;
    }
    ListSlot& s = m_slots[Index];
    s.field = Field;
    if (!Label.isEmpty())
        s.label = Label;
    if (Size != 0)
        s.size = Size;
    s.align = Index == 0 ? 0 : Align;
    if (!Format.isEmpty())
        s.format = Format;
    return true;
}

void Lista::ClearHeaders()
{
    m_slots = QVector<ListSlot>(MaxSlots);
    m_model->clear();
}

bool Lista::AddCondition(const QString& Field, const QVariant& Value, int ImageIndex)
{
    // Image 0 stands for no picture in a row, so a condition with it is refused.
    if (Field.isEmpty() || ImageIndex == 0 || m_conditions.size() >= MaxConditions)
        return false;
    m_conditions.push_back({Field, Value, ImageIndex});
    return true;
}

void Lista::ClearConditions()
{
    m_conditions.clear();
}

// Stops at the first slot without a field: with slots 0, 1 and 3 filled, two columns result. The
// default width of 1000 twips goes into the copy, not the stored slot.
QVector<ListSlot> Lista::ActiveSlots() const
{
    QVector<ListSlot> out;
    for (const ListSlot& s : m_slots) {
        if (s.field.isEmpty())
            break;
        ListSlot a = s;
        if (a.size == 0)
            a.size = 1000;
        out.push_back(a);
    }
    return out;
}

ListModel::Row Lista::readRow(const qv::db::RecordsetPtr& rs, const QVector<int>& cols, int keyCol,
                              const QVector<int>& condCols) const
{
    ListModel::Row r;
    r.values.reserve(cols.size());
    for (int c : cols)
        r.values.push_back(rs->Value(c));
    // Key 15 becomes "15#"; without a key column every row gets just "#".
    r.key = (keyCol >= 0 ? rs->Value(keyCol).toString() : QString()) + QLatin1Char('#');
    // Conditions are tried in the order they were added and the first match sets the picture.
    // condCols runs parallel to m_conditions, with -1 for a field the record set lacks.
    for (int i = 0; i < m_conditions.size(); ++i) {
        if (condCols.at(i) >= 0 && SameValue(rs->Value(condCols.at(i)), m_conditions.at(i).value)) {
            r.image = m_conditions.at(i).image;
            break;
        }
    }
    return r;
}

// A null or closed source counts as success with no rows. A missing column field fails the whole
// read, whereas a missing key or condition field is tolerated.
bool Lista::readRows(const qv::db::RecordsetPtr& source, QVector<ListModel::Row>& rows)
{
    const QVector<ListSlot> active = ActiveSlots();
    if (!source || !source->IsOpen())
        return true;
    // A second cursor, so the record set handed to modules keeps its position.
    qv::db::RecordsetPtr rs = source->Clone();
    QVector<int> cols;
    for (const ListSlot& s : active) {
        const int i = rs->FieldIndex(s.field);
        if (i < 0) {
            m_error = QStringLiteral(
                "Erro: um dos campos indicados nas definições da listagem não existe na base de dados.");
            return false;
        }
        cols.push_back(i);
    }
    const int keyCol = rs->FieldIndex(m_keyField);
    QVector<int> condCols;
    for (const ListCondition& c : m_conditions)
        condCols.push_back(rs->FieldIndex(c.field));
    rows.reserve(rs->RecordCount());
    for (rs->MoveFirst(); !rs->AtEnd(); rs->MoveNext())
        rows.push_back(readRow(rs, cols, keyCol, condCols));
    return true;
}

// Must follow a model reset, since the header has sections only for columns the model already
// reports.
void Lista::applyWidths()
{
    if (!m_view)
        return;
    const QVector<ListSlot>& cols = m_model->columns();
    QHeaderView* h = m_view->header();
    for (int i = 0; i < cols.size(); ++i)
        h->resizeSection(i, qv::TwipsToPixels(cols.at(i).size));
}

// Reads rs, or the held m_rs when rs is null; rs itself is not stored here. On failure the
// headings appear over an empty list and the error text stays set.
bool Lista::Fill(const qv::db::RecordsetPtr& rs, bool Refresh)
{
    Q_UNUSED(Refresh);
    m_error.clear();
    QVector<ListModel::Row> rows;
    const bool ok = readRows(rs ? rs : m_rs, rows);
    if (!ok) {
        m_model->reset(ActiveSlots(), {}, m_icons);
    } else {
        m_model->reset(ActiveSlots(), std::move(rows), m_icons);
    }
    applyWidths();
    if (m_view)
        m_view->setToolTip(QStringLiteral("Estão listados %1 registos.").arg(m_model->rowCount()));
    return ok;
}

// With All at 0 or no connection, all rows are read again from m_rs, and a failed read leaves the
// old rows showing. Otherwise StrSQL should select the one record whose key is PKey.
bool Lista::Refresh(long All, const QString& StrSQL, const QString& PKey)
{
    if (All == 0 || !m_conn) {
        QVector<ListModel::Row> rows;
        const bool ok = readRows(m_rs, rows);
        if (ok) {
            // Rewrites the rows in place: the columns and their widths stay as the user left them.
            QVector<int> widths;
            if (m_view)
                for (int i = 0; i < m_model->columnCount(); ++i)
                    widths << m_view->header()->sectionSize(i);
            m_model->reset(m_model->columns(), std::move(rows), m_icons);
            if (m_view)
                for (int i = 0; i < widths.size(); ++i)
                    m_view->header()->resizeSection(i, widths.at(i));
        }
        return ok;
    }
    auto rs = m_conn->OpenRecordset(StrSQL);
    if (!rs)
        return false;
    const int row = m_model->rowOfKey(PKey + QLatin1Char('#'));
    // The record no longer exists or no longer meets the query, so its row goes.
    if (rs->RecordCount() == 0) {
        m_model->removeRow(row);
        return true;
    }
    // A record not yet listed has no row to update, so the whole list is read again.
    if (row < 0)
        return Refresh(0, QString(), QString());
    QVector<ListModel::Row> rows;
    if (!readRows(rs, rows) || rows.isEmpty())
        return false;
    m_model->updateRow(row, rows.first());
    return true;
}

QString Lista::GetField_Headers(int Index) const
{
    if (Index < 0 || Index >= MaxSlots)
        return QString();
    return m_slots.at(Index).field;
}

// "15#" gives "15"; an empty key stays empty.
QString Lista::ConvertKey(const QString& itemKey)
{
    return itemKey.left(itemKey.size() - 1);
}

int Lista::ItemCount() const
{
    return m_model->rowCount();
}

} // namespace qv::workbench
