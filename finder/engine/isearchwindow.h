#pragma once
/** @file The search window as the library's public class and the engine drive it.
 *
 *  Boundary between the engine (finder/engine, QvFinderEngine) and the window (finder/window,
 *  QvFinderWindow):
 *  - The engine never includes a window header. The window holds its SearchState and its Lista, and builds
 *    its members (Listar, PRegistryEntry_FillOptions, the criteria, the saves) from the engine functions
 *    (listquery.h, definition.h, criteria.h, sums.h, userdefaults.h, classpool.h, lista.h) over the
 *    library's connection FinderData::instance().SqlServer().
 *  - The public class General (finder/service) creates windows only through CreateSearchWindow(), which
 *    calls the factory the window library registers with RegisterSearchWindowFactory() from a static
 *    initializer (the plugin links QvFinderWindow whole-archive so that initializer is kept). With no
 *    factory registered CreateSearchWindow() returns nullptr and the entry points end early: the library
 *    links and runs without the window. Tests register their own small window the same way.
 *  - Windows made by CreateSearchWindow() are tracked: the reconnect guard reads the search key of the
 *    first open one. Destroy them with DestroySearchWindow(). */
#include "searchstate.h"
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace qv::finder {

class Lista;
class ClassPool;

class ISearchWindow {
public:
    virtual ~ISearchWindow() = default;

    /** The window's state (Pesquisa_ID, strWhere, PForcedWhere, Working, LastSQL, PickedKey, ...). */
    virtual SearchState& state() = 0;
    /** The window itself (shown, placed, owned by FinderLibrary::ParentForm()). */
    virtual QWidget* widget() = 0;
    /** The window's record-class pool. */
    virtual ClassPool& classPool() = 0;

    /** PRegistryEntry let: stores the key when it differs (case counts). */
    virtual void SetPRegistryEntry(const QString& key) = 0;
    /** PVerClass let (creates/logs in the first record object, or releases). */
    virtual void SetPVerClass(const QString& className) = 0;
    /** PHideMenus let: shows (False) or hides the six menu items, stores prpHideMenus. */
    virtual void SetPHideMenus(const QVariant& value) = 0;

    /** Loads the window without showing it (its Form_Load runs once per load). */
    virtual void EnsureLoaded() = 0;
    /** Fills Combo2, Combo3, Combo4 with their entries: each only when empty, or emptied first. */
    virtual void FillOptionCombos(bool clearFirst) = 0;
    /** Loads the definition of state().prpRegEntry with the user's defaults. */
    virtual void PRegistryEntry_FillOptions(bool smallWindow) = 0;
    /** Runs the list query. */
    virtual void Listar(bool refresh, const QString& orderByCommand) = 0;
    /** The search-options switch and its menu tick. */
    virtual void OpcoesPesquisa(bool visible) = 0;
    virtual bool OptionsMenuChecked() const = 0;
    virtual void ExpandirListagem(bool expand) = 0;
    virtual void mnExpandirListagem_Click() = 0;

    /** Combo5: its text, show a table name in it, lock it. */
    virtual QString TableText() const = 0;
    virtual void SetTableText(const QString& name) = 0;
    virtual void SetTableLocked(bool locked) = 0;
    /** Enables Command3, Command8, mnRefrescar, mnLimpar; withLabels also FXRefrescar, FXLimpar and shows
     *  FXLimpar2_Fundo / FXLimpar2 and repaints the list. */
    virtual void EnableClearRefresh(bool withLabels) = 0;
    /** Rows of ListView1. */
    virtual int ListRowCount() const = 0;

    /** Shows the window modeless, owned by owner (nullptr: a top-level window of its own). */
    virtual void ShowWindow(QWidget* owner) = 0;
    /** Normal state when minimised. */
    virtual void RestoreIfMinimized() = 0;
    /** Unloads the window (its unload runs Sair and tells the opener). The object stays usable. */
    virtual void Unload() = 0;
    /** Releases the record-class pool and unloads. */
    virtual void ShutDownAll() = 0;
};

/** Makes a new search window (the window library's factory). */
using SearchWindowFactory = std::function<ISearchWindow*()>;
/** Registers the factory (the window library does it once at start-up; tests may replace it). */
void RegisterSearchWindowFactory(SearchWindowFactory factory);
bool HasSearchWindowFactory();
/** A new tracked window, nullptr when no factory is registered. */
ISearchWindow* CreateSearchWindow();
/** Untracks and deletes a window made by CreateSearchWindow(). */
void DestroySearchWindow(ISearchWindow* w);
/** The windows alive, oldest first. */
QList<ISearchWindow*> SearchWindows();

} // namespace qv::finder
