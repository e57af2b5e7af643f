/*
 * Holds the task rows for a view and turns a click on a tick into a request instead of a change.
 * setData emits userTicked and leaves the row alone; the stored tick changes through setTicked.
 * The setters for single rows ignore a row number out of range and report the cells whose display
 * they touch. Row numbers shift when a row is removed, so a caller that keeps hold of a task
 * should keep its key and use findKey.
 */
#include "tasklistmodel.h"
#include <QFont>

namespace timekeeper {

TaskListModel::TaskListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TaskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TaskListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColTarefas: return r.task.text;
        case ColContador: return r.contador;
        case ColAcumulado: return r.task.acumulado;
        case ColLegal: return r.task.dataLegal;
        case ColTrabalho: return r.task.trabalho;
        case ColDossier: return r.task.dossier;
        case ColEscritorio: return r.task.dataEscritorio;
        default: return {};
        }
    case Qt::ForegroundRole:
        return r.task.colour;
    case Qt::FontRole:
        if (index.column() == ColContador && r.bold) {
            // A fresh font with just the bold attribute set: the standard delegate takes family
            // and size from the view's own font.
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        return r.task.tooltip;
    case Qt::CheckStateRole:
        // An invalid value means no check box; Unchecked in the other columns would draw an empty
        // one there.
        return index.column() == ColTarefas ? QVariant(r.task.ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == ColAcumulado ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case KeyRole: return r.task.key;
    case StartRole: return r.task.startText;
    case EntryRole: return r.task.entryId;
    case HiddenRole: return r.task.hiddenFlag;
    default: return {};
    }
}

bool TaskListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != ColTarefas || index.row() >= m_rows.size())
        return false;
    // Qt::PartiallyChecked counts as not ticked.
    const bool wanted = value.toInt() == Qt::Checked;
    if (wanted == m_rows.at(index.row()).task.ticked)
        return false;
    // The row still has its old tick while the receivers run. The index is not used afterwards,
    // since a receiver may remove rows.
    Q_EMIT userTicked(index.row(), wanted);
    return true;
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColTarefas)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TaskListModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The order must follow enum Column, which serves as the index.
    static const char* const captions[ColumnCount] = {"Tarefas", "Contador", "Acumulado", "P. Legal", "Trabalho", "Dossier",
                                                     "D. Escritório"};
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QString::fromUtf8(captions[section]);
}

void TaskListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TaskListModel::setRows(QVector<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int TaskListModel::findKey(const QString& key) const
{
    // The first match wins; an empty key finds a row whose key is empty.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).task.key == key)
            return i;
    return -1;
}

void TaskListModel::changed(int r, int firstColumn, int lastColumn)
{
    Q_EMIT dataChanged(index(r, firstColumn), index(r, lastColumn));
}

void TaskListModel::setTicked(int r, bool on)
{
    if (r < 0 || r >= m_rows.size())
        return;
    m_rows[r].task.ticked = on;
    // Reported even when the value stays the same, so the view redraws the box.
    changed(r, ColTarefas, ColTarefas);
}

void TaskListModel::setRunning(int r, const QDateTime& startWs, const QString& startText, const QString& entryId)
{
    if (r < 0 || r >= m_rows.size())
        return;
    Row& row = m_rows[r];
    // No dataChanged here: none of the three values has a column. StartRole and EntryRole read two
    // of them on demand, and startWs is reached through row().
    row.startWs = startWs;
    row.task.startText = startText;
    row.task.entryId = entryId;
}

void TaskListModel::setContador(int r, const QString& text, bool bold)
{
    if (r < 0 || r >= m_rows.size())
        return;
    // Setting the same text and weight again costs no repaint.
    if (m_rows.at(r).contador == text && m_rows.at(r).bold == bold)
        return;
    m_rows[r].contador = text;
    m_rows[r].bold = bold;
    changed(r, ColContador, ColContador);
}

void TaskListModel::removeRowAt(int r)
{
    if (r < 0 || r >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), r, r);
    m_rows.removeAt(r);
    endRemoveRows();
}

} // namespace timekeeper
