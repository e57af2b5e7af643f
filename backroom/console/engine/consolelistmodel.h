#pragma once
/** @file The console's list (ListView1 in report view) as a model: column headers with widths in twips,
 *  rows with a key ("#" and the id), a text (the first column), a small icon (3 ordinary, 6 the default
 *  row) and sub-items, a current row, and the list view's own sorting (a sort column and a switch; while
 *  it is on, rows are kept in ascending text order of that column). */
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::console {

struct ListColumn {
    QString caption;
    int width = 1000;           ///< twips
    Qt::Alignment align = Qt::AlignLeft;
};

struct ListRow {
    QString key;
    QString text;
    int icon = 3;
    QStringList subItems;
};

class ConsoleListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole, IconRole = Qt::UserRole + 1 };

    explicit ConsoleListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /** Removes every item and every column header. */
    void Clear();
    void ClearItems();
    void AddColumn(const QString& caption, int width, Qt::Alignment align = Qt::AlignLeft);
    const QList<ListColumn>& Columns() const { return m_columns; }

    /** Adds a row (in sorted position while sorting is on); returns its index. */
    int AddRow(const ListRow& row);
    /** Adds many rows in one step (large lists); kept in order while sorting is on. */
    void AddRows(const QList<ListRow>& rows);
    void RemoveRow(int row);
    const ListRow& Row(int row) const { return m_rows.at(row); }
    int Count() const { return int(m_rows.size()); }
    /** Index of the row with that key (exact), -1 when none. */
    int FindKey(const QString& key) const;
    /** Index of the row whose text is that text (exact), -1 when none. */
    int FindText(const QString& text) const;
    /** Text of column col (0 the item's text, 1.. the sub-items); "" past the sub-items. */
    QString Cell(int row, int col) const;
    void SetCell(int row, int col, const QString& text);
    void SetIcon(int row, int icon);

    /** The list's current (selected) row, -1 for none. */
    int CurrentRow() const { return m_current; }
    void SetCurrentRow(int row);

    /** The list view's sort settings: sorting by column col (0 the item's text). */
    void SetSortKey(int col);
    void SetSorted(bool on);

    /** Pictures of the small icons (DecorationRole of column 0), set by the window. */
    void SetIconProvider(std::function<QVariant(int icon)> provider) { m_iconProvider = std::move(provider); }

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    void sortRows();
    bool lessThan(const ListRow& a, const ListRow& b) const;
    QString cellOf(const ListRow& r, int col) const;

    QList<ListColumn> m_columns;
    QList<ListRow> m_rows;
    int m_current = -1;
    int m_sortKey = 0;
    bool m_sorted = false;
    std::function<QVariant(int)> m_iconProvider;
};

} // namespace qv::console
