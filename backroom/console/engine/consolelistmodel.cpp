/*
 * Serves a flat table to Qt views from a list of columns and a list of rows, and keeps the current
 * row as an index beside them. Insertions, removals and sorts are wrapped in Qt's begin and end
 * calls so that attached views stay in step; the index is then shifted, or looked up again by key,
 * and currentRowChanged tells listeners. While sorting is on, a single row goes in by binary
 * search and a bulk load sorts the whole list again, both through the same comparison.
 */
#include "consolelistmodel.h"
#include <QCollator>
#include <algorithm>

namespace qv::console {

namespace {
const QCollator& collator()
{
    // Built once, on first use, and shared by all models. Case is ignored, so "ana" and "ANA"
    // compare as equal.
    static const QCollator c = [] {
        QCollator x(QLocale(QLocale::Portuguese, QLocale::Portugal));
        x.setCaseSensitivity(Qt::CaseInsensitive);
        return x;
    }();
    return c;
}
} // namespace

ConsoleListModel::ConsoleListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ConsoleListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ConsoleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// Column 3 reads subItems[2], since column 0 is the text. A row with too few sub-items yields an
// empty string, so it can still be sorted by a column it lacks.
QString ConsoleListModel::cellOf(const ListRow& r, int col) const
{
    if (col == 0)
        return r.text;
    return col - 1 < r.subItems.size() ? r.subItems.at(col - 1) : QString();
}

QVariant ConsoleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const ListRow& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cellOf(r, index.column());
    case KeyRole:
        return r.key;
    case IconRole:
        return r.icon;
    case Qt::DecorationRole:
        // Other columns, and column 0 until a provider is set, get no decoration.
        if (index.column() == 0 && m_iconProvider)
            return m_iconProvider(r.icon);
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() < m_columns.size())
            return QVariant::fromValue(m_columns.at(index.column()).align | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant ConsoleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).align | Qt::AlignVCenter);
    return QVariant();
}

void ConsoleListModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    m_columns.clear();
    m_current = -1;
    endResetModel();
    Q_EMIT currentRowChanged(-1);
}

// Keeps the column headers, so the list can be refilled without calling AddColumn again. The
// signal goes out even when no row was current.
void ConsoleListModel::ClearItems()
{
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    endResetModel();
    Q_EMIT currentRowChanged(-1);
}

void ConsoleListModel::AddColumn(const QString& caption, int width, Qt::Alignment align)
{
    const int n = int(m_columns.size());
    beginInsertColumns(QModelIndex(), n, n);
    m_columns.append(ListColumn{caption, width, align});
    endInsertColumns();
}

bool ConsoleListModel::lessThan(const ListRow& a, const ListRow& b) const
{
    return collator().compare(cellOf(a, m_sortKey), cellOf(b, m_sortKey)) < 0;
}

int ConsoleListModel::AddRow(const ListRow& row)
{
    int at = int(m_rows.size());
    if (m_sorted) {
        // upper_bound places the row after those equal to it, the same order the stable sort in
        // AddRows gives.
        const auto it = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                                         [this](const ListRow& a, const ListRow& b) { return lessThan(a, b); });
        at = int(it - m_rows.begin());
    }
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(at, row);
    endInsertRows();
    // With row 2 current, an insert at 1 or 2 moves it to 3. An appended row never gets here,
    // because m_current is below the old row count.
    if (m_current >= at) {
        ++m_current;
        Q_EMIT currentRowChanged(m_current);
    }
    return at;
}

void ConsoleListModel::AddRows(const QList<ListRow>& rows)
{
    if (rows.isEmpty())
        return;
    if (!m_sorted) {
        // Qt expects the first and last new index, both inclusive: 5 rows plus 3 new ones give 5
        // to 7. Appending does not disturb the current index.
        beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
        m_rows.append(rows);
        endInsertRows();
        return;
    }
    // Sorting moves rows, so the current one is remembered by key and not by index.
    const QString current = m_current >= 0 ? m_rows.at(m_current).key : QString();
    beginResetModel();
    m_rows.append(rows);
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const ListRow& a, const ListRow& b) { return lessThan(a, b); });
    endResetModel();
    if (!current.isEmpty()) {
        m_current = FindKey(current);
        Q_EMIT currentRowChanged(m_current);
    }
}

void ConsoleListModel::RemoveRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    if (m_current == row) {
        m_current = -1; // no other row is selected in its place
        Q_EMIT currentRowChanged(-1);
    } else if (m_current > row) {
        // Removing row 2 while row 4 is current leaves the same row current, now at 3.
        --m_current;
        Q_EMIT currentRowChanged(m_current);
    }
}

int ConsoleListModel::FindKey(const QString& key) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key == key)
            return i;
    return -1;
}

int ConsoleListModel::FindText(const QString& text) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).text == text)
            return i;
    return -1;
}

QString ConsoleListModel::Cell(int row, int col) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    return cellOf(m_rows.at(row), col);
}

void ConsoleListModel::SetCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || col < 0)
        return;
    ListRow& r = m_rows[row];
    if (col == 0) {
        r.text = text;
    } else {
        // Pads a short row: with 1 sub-item, writing column 4 extends the list to 4 entries and
        // then fills index 3.
        while (r.subItems.size() < col)
            r.subItems.append(QString());
        r.subItems[col - 1] = text;
    }
    // Reports the whole row as changed; qMax keeps the last column at 0 while no columns exist.
    Q_EMIT dataChanged(index(row, 0), index(row, qMax(0, int(m_columns.size()) - 1)));
}

void ConsoleListModel::SetIcon(int row, int icon)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].icon = icon;
    Q_EMIT dataChanged(index(row, 0), index(row, 0));
}

void ConsoleListModel::SetCurrentRow(int row)
{
    // An index out of range clears the current row instead of being ignored.
    if (row < -1 || row >= m_rows.size())
        row = -1;
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentRowChanged(row);
}

void ConsoleListModel::SetSortKey(int col)
{
    m_sortKey = qMax(0, col);
    if (m_sorted)
        sortRows();
}

void ConsoleListModel::SetSorted(bool on)
{
    // Switching sorting off leaves the rows in their present order; later rows are appended at the
    // end.
    m_sorted = on;
    if (on)
        sortRows();
}

void ConsoleListModel::sortRows()
{
    const QString currentKey = m_current >= 0 ? m_rows.at(m_current).key : QString();
    // A reset makes attached views drop their own selection, so the signal below is sent even if
    // the current row keeps its index.
    beginResetModel();
    std::stable_sort(m_rows.begin(), m_rows.end(), [this](const ListRow& a, const ListRow& b) { return lessThan(a, b); });
    endResetModel();
    if (!currentKey.isNull()) {
        m_current = FindKey(currentKey);
        Q_EMIT currentRowChanged(m_current);
    }
}

} // namespace qv::console
