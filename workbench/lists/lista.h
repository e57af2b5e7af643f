#pragma once
/** @file The list class of the desktop (Tlista): column slots, row-icon conditions, and the filling of the
 *  list view from a record set. Rows reach the view through ListModel; cells are formatted when shown, so a
 *  list of many rows fills in about the time it takes to copy its values. */
#include "recordset.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <QTreeView>

namespace qv::db {
class Connection;
}

namespace qv::workbench {

/** One column slot. */
struct ListSlot {
    QString field;
    QString label;
    int size = 0;   ///< twips
    int align = 0;  ///< 0 left, 1 right, 2 centre
    QString format;
};

/** A row-icon condition: a row whose `field` equals `value` shows picture `image` (1-based). */
struct ListCondition {
    QString field;
    QVariant value;
    int image = 0;
};

/** Rows of the list view. Role Qt::UserRole on any cell gives the row's key (without "#"). */
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    struct Row {
        QString key; ///< item key, the key value followed by "#"
        QVector<QVariant> values; ///< one per column
        int image = 0; ///< 1-based picture, 0 none
    };
    void reset(const QVector<ListSlot>& columns, QVector<Row> rows, const QVector<QIcon>& icons);
    void clear();
    /** Removes the rows and keeps the columns. */
    void clearRows();
    /** Row of an item key ("123#"); -1 when absent. */
    int rowOfKey(const QString& itemKey) const;
    void updateRow(int row, Row value);
    void removeRow(int row);
    const Row& row(int r) const { return m_rows.at(r); }
    const QVector<ListSlot>& columns() const { return m_columns; }
    QString cellText(int row, int column) const;

private:
    QVector<ListSlot> m_columns;
    QVector<Row> m_rows;
    QVector<QIcon> m_icons;
    QHash<QString, int> m_keyRow;
    void rebuildKeys();
};

/** The list class: 100 column slots and 100 row-icon conditions. */
class Lista {
public:
    static constexpr int MaxSlots = 100;
    static constexpr int MaxConditions = 100;

    Lista();
    ~Lista();

    void SetConnection(qv::db::Connection* c) { m_conn = c; }
    void SetRecordset(const qv::db::RecordsetPtr& rs) { m_rs = rs; }
    qv::db::RecordsetPtr Recordset() const { return m_rs; }
    /** The list view; the list class sets its model. */
    void SetList(QTreeView* view);
    QTreeView* List() const { return m_view; }
    void SetIList(const QVector<QIcon>& icons) { m_icons = icons; }
    const QVector<QIcon>& IList() const { return m_icons; }
    QString Key_Field() const { return m_keyField; }
    void SetKey_Field(const QString& f) { m_keyField = f; }

    /** Puts a column in slot Index (0..99); false (and ErrorText "Field não especificado") without Field. */
    bool EditHeader(int Index, const QString& Field, const QString& Label = QString(), int Size = 0,
                    int Align = 0, const QString& Format = QString());
    void ClearHeaders();
    bool AddCondition(const QString& Field, const QVariant& Value, int ImageIndex);
    void ClearConditions();
    /** Fills the view from rs (or Recordset() when rs is null): columns from slot 0 up to the first empty
     *  one, one row per record keyed by Key_Field + "#". False when a slot's field is missing from the
     *  result (the list is then empty and ErrorText says so). */
    bool Fill(const qv::db::RecordsetPtr& rs = {}, bool Refresh = false);
    /** All = 0: reads Recordset() again and rewrites all rows. Otherwise runs StrSQL: no row removes the
     *  item PKey + "#", a row updates it, or fills the whole list again when the item is new. */
    bool Refresh(long All, const QString& StrSQL, const QString& PKey);
    QString GetField_Headers(int Index) const;
    static QString ConvertKey(const QString& itemKey);
    QString ErrorText() const { return m_error; }
    /** Slots 0 up to the first empty one. */
    QVector<ListSlot> ActiveSlots() const;
    ListModel* model() const { return m_model; }
    int ItemCount() const;

private:
    qv::db::Connection* m_conn = nullptr;
    qv::db::RecordsetPtr m_rs;
    QPointer<QTreeView> m_view;
    ListModel* m_model = nullptr;
    QVector<QIcon> m_icons;
    QString m_keyField;
    QVector<ListSlot> m_slots;
    QVector<ListCondition> m_conditions;
    QString m_error;

    bool readRows(const qv::db::RecordsetPtr& rs, QVector<ListModel::Row>& rows);
    ListModel::Row readRow(const qv::db::RecordsetPtr& rs, const QVector<int>& cols, int keyCol,
                           const QVector<int>& condCols) const;
    void applyWidths();
};

} // namespace qv::workbench
