#pragma once
/** @file The rows of the statistics and totals lists (ListView2, ListView3): texts only, sorted on request
 *  by the texts of one column, ascending, compared as text. Once sorted, later fills keep that order. */
#include "counterdata.h"
#include <QAbstractTableModel>
#include <QIcon>
#include <QVector>

namespace timekeeper {

class StatsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole + 1 };
    struct Column {
        QString caption;
        int widthTwips = 1000;
        Qt::Alignment align = Qt::AlignLeft;
    };

    StatsListModel(QVector<Column> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    const QVector<Column>& columns() const { return m_columns; }
    void setRows(QVector<StatsRow> rows);
    const QVector<StatsRow>& rows() const { return m_rows; }
    int findKey(const QString& key) const;
    /** Sorts by the texts of a column (from 0) and keeps sorting that way. */
    void sortByColumn(int column);
    /** The small icon of every row. */
    void setIcon(const QIcon& icon) { m_icon = icon; }

private:
    QVector<Column> m_columns;
    QVector<StatsRow> m_rows;
    int m_sortColumn = -1;
    QIcon m_icon;
    void applySort();
};

} // namespace timekeeper
