#pragma once
/** @file The list class: fills a list from a record set through a header table (100 positions: field,
 *  caption, width in twips, alignment 0 left / 1 right / 2 centre, format) and a condition table (100 row
 *  icons). Item keys are the key field's value followed by "#". The rows live in ListaModel, which reads a
 *  row's values where the record set holds them and formats a cell when it is shown, so 100,000 rows fill in
 *  little more than the time it takes to read them. The list needs a view (ListaView): a QTreeView through SetList (listatreeview.h) in a
 *  window, a plain ListaView without one. The search window and the desktop's list area share this class. */
#include "connection.h"
#include "itemkeys.h"
#include "listaview.h"
#include "recordset.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <vector>

namespace qv::finder {

/** The rows and columns a Lista shows. Column 0 is the item text, columns 1.. the sub-items.
 *  Qt::UserRole on a cell gives the row's key without "#", KeyRole the item key itself. A fill's rows are
 *  read where the record set holds them (a cursor of its own over the same rows; a value is read, and
 *  formatted, when its cell is shown), their keys lie in ItemKeys: a fill copies no value and makes no
 *  object per row. A row given values of its own (updateRow) shows those. */
class ListaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole + 1 };
    struct Column {
        QString key;      ///< field name
        QString caption;
        int widthTwips = 1000;
        int align = 0;
    };
    explicit ListaModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    const QVector<Column>& columns() const { return m_columns; }
    /** False when a column with that key exists (the list view's duplicate-key refusal). */
    bool addColumn(const Column& c);
    void clearColumns();
    void clearRows();
    /** Empties the rows for a fill; formats: the format of each value position (one per header; value 0 is
     *  the item text), applied when a cell is shown. */
    void beginRows(QStringList formats);
    /** During a fill: the record set whose rows are added (a cursor of the list's own over its rows; a
     *  longer one as the rows arrive) and the column of each value position. */
    void setSource(qv::db::RecordsetPtr cursor, QVector<int> fields);
    /** During a fill: the row at position (0-based) of the source after those added, keyed by a value of
     *  the key field, with its icon (1-based image index, 0 none); false when a row holds the same item key
     *  already (the row is left out). The views learn of it at the next showRows. */
    bool addRow(const QVariant& key, int icon, int position);
    /** Hands the rows added since the last call to the views (one insertion). */
    void showRows();
    /** The value at a value position of a row (Empty outside the rows and values). */
    QVariant value(int row, int column) const;
    /** The item key of a row ("17#"; "" outside the rows) and its icon. */
    QString key(int row) const;
    int icon(int row) const;
    /** Row index of an item key, -1 when absent. */
    int findKey(const QString& key) const;
    void updateRow(int row, const QVector<QVariant>& values, int icon, bool setIcon);
    void removeRowAt(int row);
    void setIcons(const QList<QIcon>* icons) { m_icons = icons; }
    /** The text a cell shows ("" outside the rows and columns). */
    QString cellText(int row, int column) const;

private:
    QVector<Column> m_columns;
    int m_shown = 0; ///< rows the views know
    qv::db::RecordsetPtr m_source;
    QVector<int> m_fields;             ///< source column of each value position
    std::vector<int> m_rowSource;      ///< per row: its position in m_source, or -(own values + 1)
    std::vector<QVector<QVariant>> m_own;
    std::vector<int> m_rowIcons;
    ItemKeys m_keys;
    QStringList m_formats;
    const QList<QIcon>* m_icons = nullptr;
};

class Lista : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxHeaders = 100;
    static constexpr int MaxConditions = 100;

    explicit Lista(QObject* parent = nullptr);
    ~Lista() override;

    // Public fields of the class.
    /** The view that shows the list (not owned; forgotten when destroyed). */
    void SetView(ListaView* view) { m_view = view; }
    ListaView* View() const { return m_view; }
    /** Row-icon images (not owned); nullptr: no icons. */
    void SetIList(const QList<QIcon>* images);
    const QList<QIcon>* IList() const { return m_images; }
    /** The record set of the last fill (an empty, unopened one when none). Setting releases the previous. */
    qv::db::RecordsetPtr Recordset();
    void SetRecordset(qv::db::RecordsetPtr rs);
    QString Key_Field;
    int ConditionsCount() const { return m_conditionsCount; }
    int ItemsCount() const { return m_itemsCount; }
    int ErrorNumber() const { return m_errorNumber; }
    QString ErrorDescription() const { return m_errorDescription; }
    /** The connection a one-record Refresh runs its statement on. */
    void SetConnection(qv::db::Connection* c) { m_conn = c; }
    ListaModel* model() const { return m_model; }

    // Operations.
    QString GetField_Headers(int index);
    void Clear();
    QString TransEmpty(const QVariant& valor);
    void Refresh(int all, const QString& strSql, const QString& pKey);
    void Fill(qv::db::RecordsetPtr rs, bool refresh);
    /** A fill whose rows arrive while they are read, in three steps: BeginFill makes the columns and
     *  empties the rows (false when the list cannot be filled, the error kept as Fill keeps it); AddRows
     *  adds the rows of rs beyond those it added before (rs grows between calls) and lets the view show
     *  them; EndFill ends the fill as Fill does (the count, the events). Fill(rs, false) is these steps
     *  over a record set read before. */
    bool BeginFill();
    void AddRows(const qv::db::Recordset& rs);
    void EndFill();
    void Fill_Headers();
    bool AddHeader(const QString& field, const QString& label, int size, int align, const QString& format);
    bool EditHeader(int index, const QString& field, const QString& label, int size, int align,
                    const QString& format);
    void ClearHeaders();
    bool AddCondition(const QString& field, const QVariant& value, int imageIndex);
    void ClearConditions();
    QString ConvertKey(const QString& key);
    QVariant Return_FieldValue(const QString& key, const QString& field);

    /** The selected item's key ("17#"), "" when none. */
    QString SelectedKey() const;
    /** Selects the first item with that key and scrolls to it; false when absent. */
    bool SelectKey(const QString& key);
    /** Width of view column i in twips (as the user left it). */
    double ColumnWidthTwips(int i) const;
    /** The image of a row no condition matches (1; 0: none), when there are images. */
    void SetDefaultImage(int imageIndex) { m_defaultImage = imageIndex; }
    /** Whether a full refresh runs the record set's statement again first (the default). Off for an owner
     *  that has just run it itself: the rows are then read again as the record set holds them. */
    void SetRequeryOnRefresh(bool requery) { m_requeryOnRefresh = requery; }
    /** The desktop's build: a repeated column fails the fill as any failure does (reported, the list
     *  emptied, Erro) with no message box, and a field the record set lacks empties the list with the
     *  desktop's own text, without a report and keeping ItemsCount. Off: the search library's build. */
    void SetDesktopBuild(bool desktop) { m_desktop = desktop; }

signals:
    void Fim();
    void Erro();

private:
    struct Header {
        QString field, caption, format;
        int width = 0, align = 0;
    };
    struct Condition {
        QString field;
        QVariant value;
        int image = 0;
    };
    /** State of a fill in steps. */
    struct Filling {
        bool active = false;
        bool failed = false;
        bool resolved = false;
        bool anyRow = false; ///< the record set held rows (keys aside)
        int added = 0;       ///< rows of the record set taken
        int keyIndex = -1;
        QVector<int> fieldIndex, condIndex;
    };
    Filling m_filling;
    bool beginFill(bool refresh);
    void failFill(int number, const QString& description);
    /** Takes the record set's rows from m_filling.added on; pump lets window messages run between
     *  batches. */
    void addRows(const qv::db::Recordset& rs, bool pump);
    bool setHeader(int index, const QString& field, const QString& label, int size, int align,
                   const QString& format, const char* procedure);
    int countHeaders();
    bool addColumns();   ///< the view's columns from the counted headers; false on a repeated field
    bool buildColumns(); ///< false on a repeated field (message shown)
    void fail(const char* procedure, int number, const QString& description);
    void emptyView(bool iconView);
    void setToolTip();

    QPointer<ListaView> m_view;
    ListaModel* m_model = nullptr;
    const QList<QIcon>* m_images = nullptr;
    qv::db::RecordsetPtr m_rs;
    qv::db::Connection* m_conn = nullptr;
    std::array<Header, MaxHeaders> m_headers;
    std::array<Condition, MaxConditions> m_conditions;
    int m_addPosition = 0;
    int m_headerCount = 0;
    int m_conditionsCount = 0;
    int m_itemsCount = 0;
    int m_errorNumber = 0;
    int m_defaultImage = 1;
    bool m_requeryOnRefresh = true;
    bool m_desktop = false;
    QString m_errorDescription;
};

} // namespace qv::finder

