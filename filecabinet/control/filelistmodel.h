#pragma once
/** @file The file list's rows (ListView1): one per archive row, four columns ("Ficheiro", "Descrição",
 *  "Data Anexo", "Anexado por"), the key "#" + doc_id and the folder kept with each row. Sorting is by the
 *  text of a column, ascending; once sorted, later fills keep that order. */
#include "archiverows.h"
#include <QAbstractTableModel>

namespace qv::archive {

class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole + 1, PathRole, IconIndexRole };

    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setItems(QVector<ListItem> items);
    void clear() { setItems({}); }
    const QVector<ListItem>& items() const { return m_items; }
    /** The row of a key, -1 when the list does not show it. */
    int rowOfKey(const QString& key) const;

private:
    QVector<ListItem> m_items;
    int m_sortColumn = -1; ///< -1: the rows in the order read
    void applySort();
};

/** The control's pictures by image-list index (1 contact, 2 type or folder, 3 any file, 5.. by kind). */
QIcon ArchiveIcon(int index);

} // namespace qv::archive
