/*
 * Serves the archive's items to a view as a flat table of four text columns and draws the icon of
 * each kind. setItems replaces the rows and sorts them by the remembered column; sort remembers
 * another column and orders the same rows again. data and rowOfKey read that one vector, so a row
 * number holds only until the next setItems or sort.
 */
#include "filelistmodel.h"

#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace qv::archive {

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is an item, and items have no children; this keeps the model a table and not
    // a tree.
    return parent.isValid() ? 0 : int(m_items.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const ListItem& it = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return it.text;
        case 1: return it.descrit;
        case 2: return it.created;
        case 3: return it.createdBy;
        }
        return QVariant();
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(ArchiveIcon(it.icon)) : QVariant();
    // These roles ignore the column, so any cell of a row gives its key, path and icon number.
    case KeyRole:
        return it.key;
    case PathRole:
        return it.path;
    case IconIndexRole:
        return it.icon;
    }
    return QVariant();
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char* captions[] = {"Ficheiro", "Descrição", "Data Anexo", "Anexado por"};
    return section >= 0 && section < 4 ? QString::fromUtf8(captions[section]) : QVariant();
}

void FileListModel::sort(int column, Qt::SortOrder order)
{
    Q_UNUSED(order); // the list always sorts ascending by the column's text
    Q_EMIT layoutAboutToBeChanged();
    m_sortColumn = column;
    applySort();
    Q_EMIT layoutChanged();
}

void FileListModel::applySort()
{
    // Until a column is chosen the items keep the order in which they were given.
    if (m_sortColumn < 0)
        return;
    // Portuguese rules place accented letters beside their plain forms, where a comparison by
    // character code would put them after z.
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Portugal));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto text = [column = m_sortColumn](const ListItem& it) {
        switch (column) {
        case 1: return it.descrit;
        case 2: return it.created;
        case 3: return it.createdBy;
        default: return it.text;
        }
    };
    // The sort is stable, so items with equal text keep their order among themselves.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [&](const ListItem& a, const ListItem& b) { return collator.compare(text(a), text(b)) < 0; });
}

void FileListModel::setItems(QVector<ListItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    // Sorting inside the reset lets the views see one change, with the rows already in order.
    applySort();
    endResetModel();
}

// Gives the first row with this key, or -1 when there is none.
int FileListModel::rowOfKey(const QString& key) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).key == key)
            return i;
    return -1;
}

QIcon ArchiveIcon(int index)
{
    // Each number is drawn once and then served from here for the rest of the process.
    static QHash<int, QIcon> cache;
    const auto found = cache.constFind(index);
    if (found != cache.constEnd())
        return *found;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (index == 1) { // the contact: a head and shoulders
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 170));
        p.drawEllipse(QRectF(5, 1, 6, 6));
        p.drawRoundedRect(QRectF(2, 8, 12, 7), 3, 3);
    } else if (index == 2) { // a folder
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        // The half pixels put the one-pixel outline on whole pixels: a line centred on 1.5 covers
        // 1 to 2, while one on 1 would be smeared over two.
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
    } else { // a page with a band in the colour of its kind
        static const QHash<int, QColor> bands = {
            {5, QColor(40, 90, 180)},  {6, QColor(200, 30, 30)},   {7, QColor(230, 170, 30)},  {8, QColor(30, 140, 60)},
            {9, QColor(20, 150, 190)}, {10, QColor(140, 60, 170)}, {11, QColor(150, 40, 60)},  {12, QColor(220, 110, 20)},
            {13, QColor(110, 110, 110)}, {14, QColor(160, 130, 60)}, {15, QColor(60, 120, 200)},
        };
        p.setPen(QColor(90, 90, 90));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 0.5, 11, 15));
        p.setPen(Qt::NoPen);
        // Index 6 gives a red band; a number without an entry, such as 3, gives the grey one.
        p.setBrush(bands.value(index, QColor(180, 180, 180)));
        p.drawRect(QRectF(3, 10, 10, 5));
    }
    // Painting has to end before the pixmap is handed to the icon, as p would otherwise still be
    // active on it.
    p.end();
    const QIcon icon(pm);
    cache.insert(index, icon);
    return icon;
}

} // namespace qv::archive
