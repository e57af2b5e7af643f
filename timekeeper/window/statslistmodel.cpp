/*
 * Serves finished rows of text to a view as a flat, selectable, read-only table. setRows and
 * sortByColumn both work inside a model reset and pass through applySort, so a view sees the rows
 * already in order. A reset drops the view's selection and indexes, so a row that matters has to
 * be found again with findKey.
 */
#include "statslistmodel.h"
#include <algorithm>

namespace timekeeper {

StatsListModel::StatsListModel(QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

int StatsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant StatsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StatsRow& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // value() yields an empty text when a row has fewer cells than there are columns.
        return r.cells.value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant(m_columns.value(index.column()).align | Qt::AlignVCenter);
    case Qt::DecorationRole:
        return index.column() == 0 && !m_icon.isNull() ? QVariant(m_icon) : QVariant();
    case KeyRole:
        return r.key;
    default:
        return {};
    }
}

Qt::ItemFlags StatsListModel::flags(const QModelIndex& index) const
{
    Q_UNUSED(index);
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant StatsListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant(m_columns.at(section).align | Qt::AlignVCenter);
    return {};
}

void StatsListModel::setRows(QVector<StatsRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    applySort();
    endResetModel();
}

int StatsListModel::findKey(const QString& key) const
{
    // A row may carry an empty key, but searching for one gives -1.
    for (int i = 0; i < m_rows.size(); ++i)
        if (!key.isEmpty() && m_rows.at(i).key == key)
            return i;
    return -1;
}

void StatsListModel::sortByColumn(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    beginResetModel();
    m_sortColumn = column;
    applySort();
    endResetModel();
}

void StatsListModel::applySort()
{
    if (m_sortColumn < 0)
        return;
    const int c = m_sortColumn;
    // Stable: sorting by column 1 and then by column 0 leaves rows with equal texts in column 0
    // ordered by column 1. As texts, "10" comes before "9".
    std::stable_sort(m_rows.begin(), m_rows.end(), [c](const StatsRow& a, const StatsRow& b) {
        return a.cells.value(c).compare(b.cells.value(c), Qt::CaseInsensitive) < 0;
    });
}

} // namespace timekeeper
