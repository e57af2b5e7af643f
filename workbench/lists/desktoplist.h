#pragma once
/** @file The desktop's list area: the list of the chosen menu item, its totals, counter, date range,
 *  quick find and per-user column layouts.
 *
 *  Contract with the main window (workbench/shell)
 *  ------------------------------------------------
 *  - The main window creates one DesktopList, gives it the desktop connection (SetConnection), the login
 *    name CUser (SetUser), its menu command actions (SetCommands) and the callbacks below (SetCallbacks),
 *    then places it. The widget lays out its own controls (top bar, list, bottom bar); a window that wants
 *    to place the controls itself calls SetOwnLayout(false) and moves them by objectName (all are
 *    children of this widget and keep it as parent).
 *  - Controls by objectName: ListView1 (the list view), ListView1_Bar_Fundo (the strip of the drawn
 *    column-header bar, qv::finder::ColumnHeaderBar in its desktop variant: its captions, separators,
 *    handles, hover and pressed pictures and sort mark stand at fixed window twips, origin 3000),
 *    FXCurrent_Label_Selected, FXCounter, FXFind, FXFind_Icon, FXData_Inicio, FXData_Inicio_Label,
 *    FXData_Inicio_Border, FXData_Fim, FXData_Fim_Label, FXData_Fim_Border, DSUM1_Label .. DSUM3_Label,
 *    DSUM1_Separator .. DSUM3_Separator.
 *  - The list state Last_List_ID, Last_Xi_ID, Last_List_ID_Sel, Pesquisa_ID and Refilling lives here; the
 *    main window reads and writes it through the accessors (NodeClick writes Last_List_ID_Sel and
 *    Last_List_ID = 0 for a sub-menu).
 *  - Node click on "#SQL"/"#LST": FillList(list_id, false, "", "", xi, id).
 *    RemoteActivate after a module changed a record: HasRow(key) ? FillList(Last_List_ID, true, "", "",
 *    Last_Xi_ID, key) : FillList(Last_List_ID, false, "", "", Last_Xi_ID, 0), then SelectKey(key).
 *  - ClearForm (the main window's) calls ClearListArea() unless Refilling() is set.
 *  - rsList() is the one record set of the list shown; the same object lives from fill to fill (its rows are
 *    replaced), so a module handed it keeps a valid record set. SelectedKey() is the key of the selected row.
 *  - The five list commands are QActions owned by the main window's menu holder (mnNovo, mnAbrir, mnApagar,
 *    mnImprimir, mnPesquisaAvancada). Their dynamic property "Tag" is "OFF" when the list item withholds the
 *    command and "" when it allows it; the list area writes Tag and Enabled; toolbar covers follow Enabled.
 *    Without SetCommands the widget keeps its own actions (tests).
 *  - What the list area needs back from the main window is in ListCallbacks; every member may be left
 *    empty (the matching behaviour is then skipped). */
#include "listfill.h"
#include "recordset.h"
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeView;

namespace qv::db {
class Connection;
}
namespace qv::finder {
class ColumnHeaderBar;
class Lista;
}

namespace qv::workbench {

using qv::finder::Lista; // the list class of the search library

/** The main window's side of the list area. */
struct ListCallbacks {
    /** The main window's ClearForm (the list area's part is ClearListArea); does nothing while Refilling. */
    std::function<void()> clearForm;
    /** Menu tree: number of nodes, key and text of the selected node. */
    std::function<int()> treeNodeCount;
    std::function<QString()> selectedNodeKey;
    std::function<QString()> selectedNodeText;
    /** NodeClick(key, id) of the menu tree: the date boxes re-fill through it. */
    std::function<void(const QString& key, long id)> nodeClick;
    /** mnAbrir_Click: double click or Enter on a row (called only while mnAbrir is enabled). */
    std::function<void()> openSelected;
    /** Quick find with one hit: LoadClass(className, False); when a cell is available call ObjectOpen with
     *  (rs by reference, key, -, -, main window, clCurrentIndex, clCurrentObject, lastListId) and set the
     *  cell's ModuleBusy flag. rs is positioned on its only row. False when a call failed (it was reported):
     *  the find box keeps the typed text. */
    std::function<bool(const QString& className, qv::db::RecordsetPtr& rs, const QVariant& key, long lastListId)>
        quickFindOpen;
    /** Quick find with several hits: LoadClassFND(className, False); when a cell is available call the
     *  "QvFinder.General" object's OpenSearch(chave, True, className, tabela (left out when empty), where,
     *  True, True, main window, clCurrentIndex, clCurrentObject, lastListId) and set SearchBusy. False as
     *  for quickFindOpen. */
    std::function<bool(const QString& className, const QString& chave, const QString& tabela,
                       const QString& where, long lastListId)>
        quickFindSearch;
    /** Pop up mnMenu at a global position (the list area has set the entries' states). */
    std::function<void(const QPoint& globalPos)> popupListMenu;
    /** Pop up mnOpcoes for a column label: mnEditarLayout enabled; mnbar5, mnbar6, mnSeguranca, mnSair2
     *  hidden. */
    std::function<void(const QPoint& globalPos)> popupColumnMenu;
    /** Opens the desktop's column-layout editor (frmEditarLista) owned by the main window. */
    std::function<void()> openLayoutEditor;
    /** The main window's hover reset GroundZero(name): "" from the list, "ListView1_Over_" + i from the
     *  caption of column i. */
    std::function<void(const QString& name)> groundZero;
    /** The main window's caption (title of the list area's messages); empty: the top-level window's title. */
    std::function<QString()> caption;
};

/** The five list commands and the two layout entries of the menu holder. */
struct ListCommands {
    QAction* mnNovo = nullptr;
    QAction* mnAbrir = nullptr;
    QAction* mnApagar = nullptr;
    QAction* mnImprimir = nullptr;
    QAction* mnPesquisaAvancada = nullptr;
    QAction* mnRepor = nullptr;
};

class DesktopList : public QWidget {
    Q_OBJECT
public:
    explicit DesktopList(QWidget* parent = nullptr);
    ~DesktopList() override;

    // Set-up by the main window
    void SetConnection(qv::db::Connection* connection);
    qv::db::Connection* connection() const { return m_conn; }
    void SetUser(const QString& cuser);
    QString user() const { return m_user; }
    void SetCallbacks(const ListCallbacks& callbacks);
    void SetCommands(const ListCommands& commands);
    ListCommands commands() const;
    /** False: the main window places the controls itself. */
    void SetOwnLayout(bool own);
    /** Folder of the row-icon pictures ("<program folder>/Media" by default). */
    void SetMediaFolder(const QString& folder);

    // List state
    long Last_List_ID() const { return m_lastListId; }
    void SetLast_List_ID(long id) { m_lastListId = id; }
    QString Last_Xi_ID() const { return m_lastXiId; }
    void SetLast_Xi_ID(const QString& xi) { m_lastXiId = xi; }
    long Last_List_ID_Sel() const { return m_lastListIdSel; }
    void SetLast_List_ID_Sel(long id) { m_lastListIdSel = id; }
    long Pesquisa_ID() const { return m_fill.PesquisaId(); }
    bool Refilling() const { return m_refilling; }
    /** The current list item: Last_List_ID_Sel when not 0, else Last_List_ID. */
    long CurrentListItem() const { return m_lastListIdSel != 0 ? m_lastListIdSel : m_lastListId; }
    /** The list's record set (never null; closed before the first fill). */
    qv::db::RecordsetPtr rsList() const { return m_fill.rsList(); }
    Lista* Tlista() const { return m_tlista.get(); }

    // Entry points
    /** Fills the list area from the list definition List_ID (see the header comment for the callers). */
    void FillList(long List_ID, bool Refresh, const QString& PForcedWhere, const QString& PForcedOrder,
                  const QString& Xi, long ID);
    /** The quick find on FXFind's text (Enter in the box, click on the find icon). */
    void FindEvent();
    /** "Editar layout das colunas" and "Repor layout original". */
    void mnEditarLayout_Click();
    void mnRepor_Click();
    /** The list area's part of ClearForm: caption, rows, columns, totals, counter, date boxes, find box. */
    void ClearListArea();
    /** The find box armed with "Procurar" (after a main-menu entry or sub-menu is chosen). */
    void ArmFind();
    /** Window unload: close the record set and forget the totals. */
    void Unload();

    // Events of the list area (also driven directly by tests and the main window)
    /** A date box lost the focus: validates both boxes and fills the list again through nodeClick. */
    bool DateBoxLeft(QLineEdit* box);
    /** A mouse button released over column label i of the header strip. */
    void ColumnLabelReleased(int index, Qt::MouseButton button, const QPoint& globalPos = QPoint());
    /** A mouse button released over the list (the right button pops up mnMenu). */
    void ListMouseReleased(Qt::MouseButton button, const QPoint& globalPos = QPoint());
    /** An item was clicked (until the next release). */
    void ItemClicked() { m_itemClicked = true; }
    /** Double click or Enter on a row: mnAbrir_Click when mnAbrir is enabled. */
    void OpenSelected();
    /** Moves the sort mark under column label i. */
    void SetColumnOrder(int index);
    /** The drawn column-header bar over the list. */
    qv::finder::ColumnHeaderBar* HeaderBar() const { return m_bar; }

    // Rows
    int RowCount() const;
    bool HasRow(long key) const;
    /** Key of the selected row ("" when none). */
    QString SelectedKey() const;
    /** Selects the row with that key and scrolls it into view; false when absent. */
    bool SelectKey(const QString& key);
    /** Display text of a cell (tests, printing). */
    QString CellText(int row, int column) const;

    // Controls
    QTreeView* ListView1() const { return m_listView; }
    QLineEdit* FXFind() const { return m_find; }
    QLineEdit* FXData_Inicio() const { return m_dataInicio; }
    QLineEdit* FXData_Fim() const { return m_dataFim; }
    QLabel* FXCounter() const { return m_counter; }
    QLabel* FXCurrent_Label_Selected() const { return m_caption; }
    QLabel* DSUM_Label(int n) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    qv::db::Connection* m_conn = nullptr;
    QString m_user;
    long m_lastListId = 0;
    QString m_lastXiId = QStringLiteral("0");
    long m_lastListIdSel = 0;
    bool m_refilling = false;
    std::unique_ptr<Lista> m_tlista;
    ListFill m_fill; // after m_tlista, which it fills
    QTreeView* m_listView = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_dataInicio = nullptr;
    QLineEdit* m_dataFim = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_caption = nullptr;
    qv::finder::ColumnHeaderBar* m_bar = nullptr;

    bool m_itemClicked = false;

    void buildControls();
    void buildHeaderBar();
    void hover(const QString& name);
    QString messageTitle() const;
    void showTotalCaptions(const ListFillResult& r);
    void showTotals(const ListFillResult& r);
    void showCaption(const QString& obs, const QString& xi);
    void showRows(int items, const QString& rememberedKey);
    void applyCommandFlags(const listsql::ListDefinition& def);
    void setupDateBoxes(const ListFillResult& r);
};

} // namespace qv::workbench
