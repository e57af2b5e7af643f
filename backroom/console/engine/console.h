#pragma once
/** @file The administration console's engine: its tree and list models, the description of the table now
 *  listed (CurrentTableDef), the list dispatch, the generic list, the generic lookup editor, the list's
 *  pop-up decision, the tool launchers and the import call-back. It asks the user through the prompter and
 *  reaches its window only through ConsoleView (menus, selection, the back-office windows it opens).
 *
 *  Extension points (besides the dispatch table and the fillers):
 *  - ConsoleHandlers::Register(entry, handler): the click handler of a menu entry ("mnCoresNovo").
 *  - ConsoleView::OpenForm(formName, ...): back-office windows are created by form name through the
 *    window registry (backroomforms.h), which later issues fill. */
#include "connection.h"
#include "consolelistmodel.h"
#include "recordset.h"
#include "settingstree.h"
#include "tabledef.h"
#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv::console {

/** The library-wide login state of the back office (one per process). */
struct BackroomSession {
    bool LoggedIn = false;
    QString CurrentUser;
    QString CurrentPassword;          ///< scrambled, as Login received it
    QString LastPersonalisedDocument;
    static BackroomSession& instance();
};

using FormProperties = QList<QPair<QByteArray, QVariant>>;

/** What the engine needs of the console window. */
class ConsoleView {
public:
    virtual ~ConsoleView() = default;
    /** The console form (handed to editors as Main, to tools as their owner or caller). */
    virtual QObject* FormObject() = 0;
    /** Shows or hides a menu of the menu bar or a menu entry, by name. */
    virtual void SetMenuVisible(const QString& name, bool visible) = 0;
    virtual void SetEntryEnabled(const QString& name, bool enabled) = 0;
    virtual void SetEntryCaption(const QString& name, const QString& caption) = 0;
    /** Selects the list's row and scrolls it into view. */
    virtual void ShowRow(int row) = 0;
    /** The key of the tree's selected node ("" for none). */
    virtual QString SelectedTreeKey() const = 0;
    /** TestConnection on the library's connection ("Contabilidade", the console, retry). */
    virtual void TestConnection() = 0;
    virtual void SetBusy(bool busy) = 0;
    virtual void SetConsoleEnabled(bool enabled) = 0;
    /** Creates a back-office window by form name, sets the properties in order and shows it modeless
     *  (owned by the console or without owner). nullptr and *error when it cannot be created. */
    virtual QObject* OpenForm(const QString& form, const FormProperties& properties, bool ownedByConsole, QString* error) = 0;
};

class Console;
class LookupEditor;
using ConsoleHandler = std::function<void(Console&)>;

/** Click handlers of menu entries by entry name. */
class ConsoleHandlers {
public:
    static void Register(const QString& entry, ConsoleHandler handler);
    static ConsoleHandler Find(const QString& entry);
};

/** A catalogue's own editor form opened by "&Novo" and "&Abrir" instead of the generic editor. */
struct DedicatedEditor {
    QString key;
    QString form;
    QByteArray mainProperty;  ///< "Main" or "MainForm"
    QByteArray idProperty;
    bool tableProperty = false; ///< strTable = TableName before the id
};
const QList<DedicatedEditor>& DedicatedEditors();
const DedicatedEditor* FindDedicatedEditor(const QString& key);

class Console : public QObject {
    Q_OBJECT
public:
    Console(ConsoleView& view, qv::db::Connection& c, QObject* parent = nullptr);

    ConsoleListModel& list() { return m_list; }
    SettingsTreeModel& tree() { return m_tree; }
    TableDef& CurrentTableDef() { return m_def; }
    qv::db::Connection& connection() { return m_c; }
    ConsoleView& view() { return m_view; }

    /** Fill_Tree (steps 2-9): builds the tree on an empty model; the result tells the window which tool
     *  entries to show. A failing probe is reported under "Fill_Tree". */
    ToolVisibility FillTree();
    /** The list dispatch for a node key. */
    void FillList(const QString& nodeKey);
    /** The generic list from CurrentTableDef; with a parent key, its children are rebuilt too. */
    void FillOpcoes(const QString& parentNodeKey);
    /** Runs a registered filler by name (an unregistered one empties the list). */
    void RunFiller(const QString& name, qint32 arg);

    /** The list's mouse handling: a press on a row makes it current and marks the click. */
    void ListItemClicked() { m_itemClicked = true; }
    bool ItemClicked() const { return m_itemClicked; }
    /** Release of a button: sets the entries and returns the menu to pop up ("" for none). Call
     *  ListPopupClosed after the pop-up has closed. */
    QString ListMouseUp(bool rightButton);
    void ListPopupClosed() { m_itemClicked = false; }

    /** The generic lookup editor: "&Novo", "&Abrir", "&Remover", "Predefinido". */
    void Novo();
    void Alterar();
    void Apagar();
    void Predef();

    /** Runs the click handler of a menu entry (registered or a tool launcher); false when it has none. */
    bool RunEntry(const QString& entry);
    /** A tool entry of "&Ferramentas". */
    void Launch(const QString& entry);
    /** The import file reader's call-back. */
    void MakeImport(const QVariant& rs, qint32 flags, const QString& fileDefs);

    /** The last window opened of a kind (form name); the import reader component. */
    QObject* LastWindow(const QString& form) const { return m_lastWindows.value(form); }
    QObject* ImportReader() const { return m_importReader; }

private:
    void counterChange(int row);
    void alterarGeneric(int row);
    void apagarValidador();
    void apagarCobertura(int row, qint64 id);
    bool refuseProtected(LookupEditor& editor, qint64 id, const QString& procedure, const QString& message);
    bool dependantsRefuse(const TableDef& def, qint64 id, const QString& procedure);
    bool selectedId(int* row, qint64* id, const QString& procedure);
    void openEditor(const DedicatedEditor& e, qint64 id, const QString& procedure);
    void openCompanyRecord();
    void report(const QString& procedure, const QString& description);

    ConsoleView& m_view;
    qv::db::Connection& m_c;
    ConsoleListModel m_list;
    SettingsTreeModel m_tree;
    TableDef m_def;
    bool m_itemClicked = false;
    QHash<QString, QPointer<QObject>> m_lastWindows;
    QPointer<QObject> m_importReader;
};

} // namespace qv::console
