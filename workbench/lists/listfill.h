#pragma once
/** @file The desktop's list fill without widgets: from a list definition (tbMenu_Main_Items) and its search
 *  (tbPesquisas) it builds the statement, opens the one record set of the list, sums the totals, saves the
 *  column widths the user left (the search library's per-user store), sets up the list class's columns, row
 *  icons and conditions, and fills or refreshes its rows. A new fill makes the columns first and hands the
 *  rows to the list class while the statement is read, so the first screen shows before the last row is
 *  read. DesktopList shows what it returns; tests run it with the plain list view.
 *
 *  A fill stops at the first failure; Stop says where, so the window shows what was reached before. */
#include "currency.h"
#include "outcome.h"
#include "listsql.h"
#include "recordset.h"
#include <QIcon>
#include <QList>
#include <QString>
#include <QVector>
#include <array>

namespace qv::finder {
class Lista;
}

namespace qv::workbench {

/** What one fill is asked. */
struct ListFillRequest {
    long listId = 0;
    /** Keeps the columns, icons and conditions; refreshes the row id, or every row when id is 0. A row the
     *  list shows is read again by its key alone (rsList's row and the totals follow it). */
    bool refresh = false;
    QString forcedWhere, forcedOrder, xi;
    long id = 0;
    /** The date boxes keep what the user typed (always so with refresh): typedStart/typedEnd are used. */
    bool refilling = false;
    QString typedStart, typedEnd;
};

/** The total of one of the three sum labels. */
struct ListTotal {
    QString caption; ///< dsumN of the search; empty: the label is not used
    QString field, format;
    qv::Currency sum;
};

/** Failed when a step's read failed (message: its text); done otherwise, stop saying how far the fill went. */
struct ListFillResult : qv::Outcome {
    /** Where the fill stopped, in the order of the fill. */
    enum class Stop {
        Definition, ///< the list definition or its settings placeholders could not be read (error)
        Search,     ///< the search definition could not be read (error)
        NoList,     ///< nothing to list: no search, statement or key field
        Statement,  ///< row icons, sort keys, condition, date range or the statement failed (error)
        Columns,    ///< conditions or columns could not be read (error), or no columns are defined
        Done
    };
    Stop stop = Stop::Definition;

    listsql::ListDefinition definition;
    QString keyField;
    QString statement;
    /** The date boxes: shown when the definition (or what the user typed) gives a date; their text. */
    bool startShown = false, endShown = false;
    QString startText, endText;
    std::array<ListTotal, 3> totals;
    /** The totals were summed over the rows (false: the rows are empty or no total has a field). */
    bool totalsSummed = false;
    /** Rows listed (the counter). */
    int rows = 0;
};

class ListFill {
public:
    /** Fills list (which needs a view; not owned). */
    explicit ListFill(qv::finder::Lista& list);

    /** The connection every fill reads (not owned); without one a fill fails at once. */
    void SetConnection(qv::db::Connection* c) { m_conn = c; }
    void SetUser(const QString& user) { m_user = user; }
    /** Folder of the row-icon pictures. */
    void SetMediaFolder(const QString& folder) { m_mediaFolder = folder; }

    ListFillResult Fill(const ListFillRequest& request);

    /** The one record set of the list: the same object from fill to fill (its rows are replaced). */
    qv::db::RecordsetPtr rsList() const { return m_rsList; }
    /** The search of the list shown (0: none). */
    long PesquisaId() const { return m_pesquisaId; }
    const QList<QIcon>& Icons() const { return m_icons; }

private:
    qv::db::Connection* m_conn = nullptr;
    qv::finder::Lista& m_list;
    QString m_user;
    QString m_mediaFolder;
    long m_pesquisaId = 0;
    qv::db::RecordsetPtr m_rsList;
    QList<QIcon> m_icons;

    ListFillResult fill(const ListFillRequest& q);
    bool readSearch(ListFillResult& r);
    ListFillResult fillNew(const ListFillRequest& q, const QString& where, long startPesquisaId, ListFillResult& r);
    bool openStatement(const ListFillRequest& q, const QString& where, ListFillResult& r,
                       const qv::db::Recordset::RowsRead& rowsRead = {});
    bool refreshOneRow(const ListFillRequest& q, long startPesquisaId, ListFillResult& r, bool* readFailed);
    void sumTotals(ListFillResult& r);
    void saveColumnWidths(long pesquisaId);
    bool loadIcons(QString* error);
    bool loadConditions(QString* error);
    bool setupColumns(long listId, bool* none, QString* error);
    void fillRows(const ListFillRequest& q, const ListFillResult& r, bool allRows = false);
};

} // namespace qv::workbench
