/*
 * Runs searches for outside callers through one reusable search window. After Login, an entry
 * point loads the connection values from the registry, proves the user unless AppLoad already did,
 * opens the library's connections, fills the window's state and usually lists and shows it. In
 * pick mode, and for GetRecordset, the call then blocks in a nested event loop until the window
 * stops working, and hands back the pick. User and password live in the FinderLibrary singleton,
 * while the connection values and the window belong to each General. ReporValoresIniciais stands
 * apart: it rebuilds one search's registry settings from an export file.
 */
#include "general.h"
#include "settingskey.h"
#include "components.h"
#include "faultlog.h"
#include "finderdata.h"
#include "isearchwindow.h"
#include "modencriptserial.h"
#include "modlogin.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvvariant.h"
#include "registrystore.h"
#include "searchstate.h"
#include "shell.h"
#include "values.h"
#include "vbruntime.h"
#include "definition.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

namespace qv::finder {

namespace {
const QString kFnd = qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("FND")});

/** The key of one search entry below Shared\FND. */
QString fndEntryKey(const QString& entry)
{
    return qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("FND"), entry});
}

// Tells an argument the caller supplied from one left out. Text arguments are tested for an empty
// string as well, since that can also be supplied.
bool given(const QVariant& v) { return !qv::IsEmpty(v); }

// Turns a loosely typed flag into a number that can be used as a bit mask: true becomes -1, which
// has every bit set, false, Empty and Null become 0, and a number such as 2 stays 2.
qlonglong flagValue(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    return v.toLongLong();
}

void report(const char* procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("General"), QLatin1String(procedure), description);
}

/** The caller's top-level widget, when it has one. */
QWidget* callerWindow(QObject* caller)
{
    if (!caller)
        return nullptr;
    if (auto* w = qobject_cast<QWidget*>(caller))
        return w->window();
    // A caller that is not a widget can still name its window through a "window" property holding
    // a QWidget pointer. Without one the result is null and Search leaves the owner form's parent
    // alone.
    const QVariant p = caller->property("window");
    if (auto* w = qvariant_cast<QWidget*>(p))
        return w->window();
    return nullptr;
}
/** The window's state for a new search from the arguments a caller gave. */
SearchState& startSearch(ISearchWindow* w, const QVariant& RegistryEntry, const QVariant& overRegisto,
                         const QVariant& oClass, const QVariant& oHideMenus, const QVariant& oTable,
                         const QVariant& oStrWhere)
{
    // The window is reused between calls, so the previous search's conditions and start table are
    // cleared first; otherwise they would filter the new one. Entry, action and class work the
    // other way round: when left out they keep their earlier values.
    SearchState& s = w->state();
    s.strWhere.clear();
    s.PForcedWhere.clear();
    s.PInicialTable.clear();
    if (given(RegistryEntry) && !RegistryEntry.toString().isEmpty() && RegistryEntry.toString() != s.prpRegEntry)
        w->SetPRegistryEntry(RegistryEntry.toString());
    if (given(overRegisto) && overRegisto != s.OnClick_Action)
        s.OnClick_Action = overRegisto;
    if (given(oClass) && !oClass.toString().isEmpty() && oClass.toString() != s.prpVerClass)
        w->SetPVerClass(oClass.toString());
    s.prpHideMenus = qv::LeftOutAs(oHideMenus, false);
    if (given(oTable) && !oTable.toString().isEmpty())
        s.PInicialTable = oTable.toString();
    if (given(oStrWhere) && !oStrWhere.toString().isEmpty())
        s.PForcedWhere = oStrWhere.toString();
    // Every search starts collapsed. Search and AppShow set -1 afterwards when expansion is asked
    // for, so that step has to follow this call.
    s.PViewType = 0;
    // waitForPick blocks only while this is true, so it must be set before the wait or the call
    // would return without a pick.
    s.Working = true;
    return s;
}

/** The opening list of OpenSearch and AppShow: with a start table, when the list is expanded; otherwise by
 *  the definition's use_defaults (Null: none; 0: when expanded; other: its defaultwhere and defaulttable). */
void openingList(ISearchWindow* w, SearchState& s)
{
    if (!s.PInicialTable.isEmpty()) {
        if (s.PViewType != 0)
            w->Listar(false, QString());
    } else {
        // Without a start table the search's own definition row decides. If no row is found,
        // nothing is listed.
        auto rs = OpenSearchRow(FinderData::instance().SqlServer(), qv::VbTrim(s.prpRegEntry));
        if (rs && !rs->EOF_()) {
            const QVariant useDefaults = rs->Value(QStringLiteral("use_defaults"));
            const QVariant defaultWhere = rs->Value(QStringLiteral("defaultwhere"));
            if (qv::IsEmptyOrNull(useDefaults)) {
                // no defaults and no list
            } else if (useDefaults.toLongLong() == 0) {
                if (s.PViewType != 0)
                    w->Listar(false, QString());
            } else if (qv::IsEmptyOrNull(defaultWhere)) {
                // nothing more
            } else if (!defaultWhere.toString().isEmpty() && !qv::IsNumeric(defaultWhere)) {
                // Clear and refresh are turned off before the automatic listing; Search turns them
                // on again once the list has rows.
                w->EnableClearRefresh(false);
                // With the menus hidden, a condition forced by the caller replaces the default one
                // instead of being combined with it.
                if (qv::IsTrueMinusOne(s.prpHideMenus) && !s.PForcedWhere.isEmpty())
                    s.strWhere.clear();
                else
                    s.strWhere = QLatin1Char(' ') + defaultWhere.toString();
                const QVariant defaultTable = rs->Value(QStringLiteral("DefaultTable"));
                if (!qv::IsEmptyOrNull(defaultTable) && !defaultTable.toString().isEmpty()
                    && w->TableText() != defaultTable.toString()) {
                    // A table taken from the defaults stays unlocked, whereas one the caller asked
                    // for is locked in Search and AppShow.
                    w->SetTableText(defaultTable.toString());
                    w->SetTableLocked(false);
                }
                w->Listar(false, QString());
            } else if ((flagValue(s.prpHideMenus) & qlonglong(s.PViewType)) != 0) {
                // Reached when the default condition is an empty text or a number. The two flags
                // act as masks: hidden menus (-1) with an expanded view (-1) give -1 and the list
                // is filled, while a 0 on either side gives 0 and it is not.
                w->Listar(false, QString());
            }
        }
    }
}

/** The published calls' shape: the picked value, with the statement and table written back once the window
 *  was waited for. */
QVariant handBack(const SearchResult& r, QVariant& oTable, QVariant& oStrWhere)
{
    // A call that stopped early, or whose window vanished during the wait, has not waited, so the
    // caller's table and condition stay as they were passed.
    if (r.waited) {
        oTable = r.table;
        oStrWhere = r.where;
    }
    return r.picked;
}

} // namespace

General::General(QObject* parent) : QObject(parent)
{
    FinderLibrary::instance().ParentForm(); // the library's start-up: the hidden owner form
}

General::~General()
{
    ShutDown();
}

// Only stores the user and password; they are proved against the server by the first entry point
// that needs them. Because they are kept in the singleton, a Login on one General also changes the
// user that the others search with.
bool General::Login(const QString& extUser, const QString& extPassword)
{
    m_loggedIn = false;
    auto& lib = FinderLibrary::instance();
    lib.CurrentUser = extUser;
    lib.CurrentPassword = extPassword;
    m_loggedIn = true;
    return true;
}

bool General::credentialsChecked() const
{
    // Only AppLoad's trial is kept, and it covers only the user and password it proved: a later Login
    // proves its own.
    const auto& lib = FinderLibrary::instance();
    // The checked user stays null until an AppLoad has succeeded. The null test is needed because
    // Qt treats null and empty strings as equal, so an empty user name would otherwise match
    // before anything was proved.
    return !m_checkedUser.isNull() && m_checkedUser == lib.CurrentUser && m_checkedPassword == lib.CurrentPassword;
}

// Loads the five connection values from one registry key and stops with false at the first that is
// missing. With overwrite off, a field that already has text is skipped, so once all five are
// loaded a later call with another key changes nothing. Values read before a failure stay set.
bool General::readCache(const QString& keyPath, bool overwrite)
{
    const struct {
        const char* name;
        QString General::*member;
    } values[] = {{"dtSecurityInfo", &General::m_securityInfo},
                  {"dtUser", &General::m_user},
                  {"dtPassword", &General::m_password},
                  {"dtInitialCatalog", &General::m_catalog},
                  {"dtDataSource", &General::m_server}};
    for (const auto& v : values) {
        if (!overwrite && !(this->*(v.member)).isEmpty())
            continue;
        const QVariant read = modRegistry::ObterValorString(keyPath, QLatin1String(v.name), qv::Null());
        if (qv::IsEmptyOrNull(read))
            return false;
        QString text = read.toString();
        // The password is the one value stored encrypted, so it is decrypted before it is kept; a
        // text that cannot be decrypted fails the whole load.
        if (v.member == &General::m_password && !modEncriptSerial::TryDencriptSerial(read.toString(), &text))
            return false;
        this->*(v.member) = text;
    }
    return true;
}

modLogin::LoginValues General::loginValues() const
{
    // The values are passed by position, so their order has to follow the fields of LoginValues.
    return modLogin::LoginValues{m_securityInfo, m_user, m_password, m_catalog, m_server};
}

// Tries the current library user against the loaded connection values, so a readCache has to come
// before it for the result to mean anything.
bool General::trialConnection()
{
    const auto& lib = FinderLibrary::instance();
    return modLogin::ProveUser(loginValues(), lib.CurrentUser, lib.CurrentPassword);
}

void General::openLibraryConnections()
{
    auto& data = FinderData::instance();
    // A connection left open on another database or login (an earlier session of this process) is reopened.
    // A failed open is left to the reconnect guard at the first command.
    for (qv::db::Connection* c : {&data.SqlServer(), &data.SqlServer_Prints()})
        modLogin::OpenApplication(*c, loginValues());
}

ISearchWindow* General::window()
{
    // Created at first use and kept for later calls. After ShutDown the pointer is null again, so
    // the next search builds a new window. Creation can yield null, which each entry point checks.
    if (!m_window)
        m_window = CreateSearchWindow();
    return m_window;
}

// Blocks the caller while the window stays usable: a nested event loop runs and a timer looks
// every 10 ms whether the search has ended. Other calls, ShutDown among them, can therefore run
// during the wait.
SearchResult General::waitForPick(ISearchWindow* w, bool wantRecordset)
{
    // The guarded pointer turns null when the widget is destroyed, which ends the loop even if
    // nobody cleared Working.
    QPointer<QWidget> alive = w->widget();
    if (w->state().Working && alive) {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            // The order matters: the pointers are tested before the state is read through them,
            // because the window may be gone by this tick.
            if (!alive || !m_window || !m_window->state().Working)
                loop.quit();
        });
        tick.start();
        loop.exec();
    }
    SearchResult result;
    if (!m_window) // the window went away during the wait (ShutDown from another caller)
        return result;
    // Read through m_window and not w, which may point to a destroyed window after the loop.
    SearchState& s = m_window->state();
    // The statement, table and pick of this window only.
    result.waited = true;
    result.where = s.LastSQL;
    result.table = s.LastTable;
    // A recordset is handed back only together with a picked key, so closing the window without a
    // choice gives an empty result.
    if (wantRecordset) {
        if (!qv::IsEmpty(s.PickedKey) && s.PickedRecordset)
            result.picked = QVariant::fromValue(s.PickedRecordset);
    } else {
        result.picked = s.PickedKey;
    }
    // The pick is cleared once copied, so the next search cannot return it again, and the
    // recordset is released before the window unloads.
    s.PickedKey = QVariant();
    s.PickedRecordset.reset();
    m_window->Unload();
    return result;
}

QVariant General::OpenSearch(QVariant& RegistryEntry, QVariant& overRegisto, QVariant& oClass, QVariant& oTable,
                             QVariant& oStrWhere, QVariant& oHideMenus, QVariant& oExpandir, QObject* Caller,
                             qint32 clCurrentIndex, qint32 clCurrentObject, qint32 clLast_Related_ID)
{
    // Of all the arguments, only the table and condition can come back changed, and only after a
    // wait.
    return handBack(Search({RegistryEntry, overRegisto, oClass, oTable, oStrWhere, oHideMenus, oExpandir, Caller,
                            clCurrentIndex, clCurrentObject, clLast_Related_ID}),
                    oTable, oStrWhere);
}

// The full search behind OpenSearch. Each check returns an empty result before the window is
// touched. It differs from AppShow in where the connection values come from, in carrying a caller
// for callbacks, and in owning the window through the library's hidden form.
SearchResult General::Search(const SearchRequest& r)
{
    if (!m_loggedIn)
        return {};
    // DataServer names the settings key that holds the connection values, so searches started here
    // share one server setting; AppShow, AppLoad and GetRecordset read them from the search's own
    // entry.
    const QVariant dataServer =
        modRegistry::ObterValorString(kFnd, QStringLiteral("DataServer"), qv::Null());
    if (qv::IsEmptyOrNull(dataServer))
        return {};
    // Without a key the values already loaded are used as they stand.
    if (given(r.key) && !readCache(qv::SettingsKey({dataServer.toString()}), false))
        return {};
    if (!credentialsChecked() && !trialConnection())
        return {};
    openLibraryConnections();

    ISearchWindow* w = window();
    if (!w) {
        report("OpenSearch", QStringLiteral("A janela de pesquisa não está disponível."));
        return {};
    }
    SearchState& s = startSearch(w, r.key, r.open, r.className, r.hideMenus, r.table, r.where);

    w->EnsureLoaded();
    w->FillOptionCombos(false);
    w->PRegistryEntry_FillOptions(true);
    if (given(r.expand) && qv::IsNonZero(r.expand))
        s.PViewType = -1;
    // The caller and its three indexes are only stored in the state here.
    s.CallbackClass = r.caller;
    s.clCurrentIndex = r.currentIndex;
    s.clCurrentObject = r.currentObject;
    s.clLast_Related_ID = r.lastRelatedId;
    if (!w->OptionsMenuChecked())
        w->OpcoesPesquisa(false);
    if (!s.PInicialTable.isEmpty()) {
        // A start table from the caller is locked in; without one the table is left unlocked.
        w->SetTableText(s.PInicialTable);
        w->SetTableLocked(true);
    } else {
        w->SetTableLocked(false);
    }

    openingList(w, s);
    // A caller's condition on an expanded search is listed whatever openingList decided, even if
    // that has already filled the list once.
    if (given(r.expand) && qv::IsTrueMinusOne(r.expand) && given(r.where) && !r.where.toString().isEmpty())
        w->Listar(false, QString());

    auto& lib = FinderLibrary::instance();
    if (QWidget* cw = callerWindow(r.caller)) {
        // The caller's native window handle is kept as a number.
        lib.CallerWindow = qint64(cw->winId());
        auto* parentForm = qobject_cast<QWidget*>(lib.ParentForm());
        // The hidden owner form is moved under the caller's window, so the search window it owns
        // follows that window. The flags are passed again because Qt's setParent without them
        // would turn the form into an embedded child. The test avoids reparenting when nothing has
        // changed.
        if (parentForm && parentForm->parentWidget() != cw)
            parentForm->setParent(cw, parentForm->windowFlags());
    }
    if (s.PViewType != 0) {
        // An expanded search is shown before it is expanded, whereas AppShow expands first and
        // shows afterwards.
        w->ShowWindow(qobject_cast<QWidget*>(lib.ParentForm()));
        w->ExpandirListagem(true);
    }
    w->ShowWindow(qobject_cast<QWidget*>(lib.ParentForm()));
    if (w->ListRowCount() > 0)
        w->EnableClearRefresh(true);
    w->RestoreIfMinimized();

    // Outside pick mode the call returns at once and the window stays open.
    if (s.pickMode())
        return waitForPick(w, false);
    return {};
}

QVariant General::AppShow(QVariant& RegistryEntry, QVariant& overRegisto, QVariant& oClass, QVariant& oTable,
                          QVariant& oStrWhere, QVariant& oHideMenus, QVariant& oExpandir)
{
    if (!m_loggedIn)
        return QVariant();
    // The connection values come from the search's own key below FND. They are read only into
    // fields still empty, so an earlier load is kept.
    if (given(RegistryEntry) && !readCache(fndEntryKey(RegistryEntry.toString()), false))
        return QVariant();
    if (!credentialsChecked() && !trialConnection())
        return QVariant();
    openLibraryConnections();
    ISearchWindow* w = window();
    if (!w)
        return QVariant();
    SearchState& s = startSearch(w, RegistryEntry, overRegisto, oClass, oHideMenus, oTable, oStrWhere);
    w->EnsureLoaded();
    w->FillOptionCombos(false);
    w->PRegistryEntry_FillOptions(false);
    // Must come after startSearch, which resets the view type to 0, and before openingList, which
    // lists for a nonzero view type.
    if (given(oExpandir) && qv::IsNonZero(oExpandir)) {
        s.PViewType = -1;
        w->mnExpandirListagem_Click();
    }
    if (!w->OptionsMenuChecked())
        w->OpcoesPesquisa(false);
    if (!s.PInicialTable.isEmpty()) {
        w->SetTableText(s.PInicialTable);
        w->SetTableLocked(true);
    } else {
        w->SetTableLocked(false);
    }
    openingList(w, s);
    if (s.PViewType != 0)
        w->ExpandirListagem(true);
    w->SetPHideMenus(s.prpHideMenus);
    // Shown without an owner, unlike in Search.
    w->ShowWindow(nullptr);
    w->RestoreIfMinimized();
    if (s.pickMode())
        return handBack(waitForPick(w, false), oTable, oStrWhere);
    return QVariant();
}

// Prepares the window without showing it, so that a later call starts faster from a proved login.
// It returns an empty value on every path; callers cannot tell success from failure by it.
QVariant General::AppLoad(QString& RegistryEntry, qint32& overRegisto, QString& oClass, QString& oTable,
                          QString& oStrWhere, qint32& /*oHideMenus*/, bool& oExpandir)
{
    if (!m_loggedIn)
        return QVariant();
    // Overwrites whatever was loaded before, so this entry's server applies from here on, and the
    // trial below always runs against it.
    if (!readCache(fndEntryKey(RegistryEntry), true))
        return QVariant();
    if (!trialConnection())
        return QVariant();
    // Remembered only after a successful trial, so later searches skip theirs as long as Login
    // keeps the same user and password.
    m_checkedUser = FinderLibrary::instance().CurrentUser;
    m_checkedPassword = FinderLibrary::instance().CurrentPassword;
    openLibraryConnections();
    ISearchWindow* w = window();
    if (!w)
        return QVariant();
    // Of these settings, the entry, action and class reach a later Search or AppShow that leaves
    // them out. startSearch clears the table, condition and view type.
    SearchState& s = w->state();
    w->SetPRegistryEntry(RegistryEntry);
    s.OnClick_Action = overRegisto;
    w->SetPVerClass(oClass);
    s.PInicialTable = oTable;
    s.PForcedWhere = oStrWhere;
    s.PViewType = oExpandir ? -1 : 0;
    w->EnsureLoaded();
    return QVariant();
}

// Like AppShow, but it always waits for a pick and returns the recordset rather than the key. Its
// defaults come from the registry, not from the definition row that openingList reads.
QVariant General::GetRecordset(QVariant& RegistryEntry, QVariant& oTable, QVariant& oStrWhere, QVariant& oHideMenus,
                               QVariant& oExpandir)
{
    if (!m_loggedIn)
        return QVariant();
    const QString entry = given(RegistryEntry) ? RegistryEntry.toString() : QString();
    if (given(RegistryEntry)) {
        // A Status other than "0" asks for the entry's settings to be rebuilt from their export
        // before use. If that fails the user is told and the search still goes on with what is
        // there.
        const QVariant status = modRegistry::ObterValorString(fndEntryKey(entry),
                                                              QStringLiteral("Status"), qv::Null());
        if (!qv::IsEmptyOrNull(status) && status.toString() != QLatin1String("0") && !ReporValoresIniciais(entry))
            qv::MsgBox(QStringLiteral("Ocorreu um erro enquanto tentava carregar as definições iniciais do Registo:")
                           + entry,
                       qv::Mb::Critical);
        if (!readCache(fndEntryKey(entry), false))
            return QVariant();
    }
    if (!credentialsChecked() && !trialConnection())
        return QVariant();
    openLibraryConnections();
    ISearchWindow* w = window();
    if (!w)
        return QVariant();
    // Set up here instead of through startSearch because action and class are always reset, so
    // nothing from an earlier search decides what a click does.
    SearchState& s = w->state();
    s.strWhere.clear();
    s.PForcedWhere.clear();
    s.PInicialTable.clear();
    if (!entry.isEmpty() && entry != s.prpRegEntry)
        w->SetPRegistryEntry(entry);
    s.OnClick_Action = QVariant(false);
    w->SetPVerClass(QString());
    s.prpHideMenus = qv::LeftOutAs(oHideMenus, false);
    if (given(oTable) && !oTable.toString().isEmpty())
        s.PInicialTable = oTable.toString();
    if (given(oStrWhere))
        s.PForcedWhere = oStrWhere.toString();
    // Keeps the number given, not just on or off: true becomes -1, 1 stays 1, and a left-out
    // argument gives 0.
    s.PViewType = given(oExpandir) ? int(flagValue(oExpandir)) : 0;
    s.Working = true;
    w->EnsureLoaded();
    w->FillOptionCombos(true);
    w->PRegistryEntry_FillOptions(false);
    if (!w->OptionsMenuChecked())
        w->OpcoesPesquisa(false);
    if (!s.PInicialTable.isEmpty())
        w->SetTableText(s.PInicialTable);

    const QString key = fndEntryKey(s.prpRegEntry);
    const QVariant useDefaults = modRegistry::ObterValorDWORD(key, QStringLiteral("Use Defaults"), qv::Null());
    if (!qv::IsEmptyOrNull(useDefaults)) {
        // Zero means no default condition: the list is filled only for an expanded view. A missing
        // value lists nothing at all.
        if (useDefaults.toLongLong() == 0) {
            if (s.PViewType != 0)
                w->Listar(false, QString());
        } else {
            const QVariant dw = modRegistry::ObterValorString(key, QStringLiteral("DefaultWhere"), qv::Null());
            if (!qv::IsEmptyOrNull(dw) && !dw.toString().isEmpty() && !qv::IsNumeric(dw)) {
                w->EnableClearRefresh(false);
                // Hidden menus with a forced condition drop the default. Otherwise the default
                // applies only without a start table: "A=1" becomes " A=1" on its own, or is added
                // as " B=2 AND A=1" when the state already holds " B=2". With a start table the
                // condition is left alone.
                if (qv::IsTrueMinusOne(s.prpHideMenus) && !s.PForcedWhere.isEmpty())
                    s.strWhere.clear();
                else if (s.PInicialTable.isEmpty())
                    s.strWhere = s.strWhere.isEmpty() ? QLatin1Char(' ') + dw.toString()
                                                      : s.strWhere + QStringLiteral(" AND ") + dw.toString();
                const QVariant dt = modRegistry::ObterValorString(key, QStringLiteral("DefaultTable"), qv::Null());
                const QString defaultTable = qv::TextOrEmpty(dt);
                if (!defaultTable.isEmpty() && w->TableText() != defaultTable) {
                    // The default table is chosen unlocked when the caller named none, and locked
                    // when the caller named that same table. Any other start table stays selected.
                    if (s.PInicialTable.isEmpty()) {
                        w->SetTableText(defaultTable);
                        w->SetTableLocked(false);
                    } else if (s.PInicialTable == defaultTable) {
                        w->SetTableText(defaultTable);
                        w->SetTableLocked(true);
                    }
                }
                // The defaults belong to the default table, so with a different start table
                // nothing is listed here and the condition is emptied.
                if (s.PInicialTable.isEmpty() || s.PInicialTable == defaultTable)
                    w->Listar(false, QString());
                else
                    s.strWhere.clear();
            }
        }
    }
    if (s.PViewType != 0)
        w->ExpandirListagem(true);
    w->SetPHideMenus(s.prpHideMenus);
    w->ShowWindow(nullptr);
    // Waits whatever the pick mode says, and asks for the recordset.
    return handBack(waitForPick(w, true), oTable, oStrWhere);
}

void General::ShutDown()
{
    if (!m_window)
        return; // nothing was ever shown; there is no window to release
    ISearchWindow* w = m_window;
    // Cleared before the window is taken down, so a waitForPick still running sees null and leaves
    // its loop, and a second ShutDown, such as the destructor's, returns at once.
    m_window = nullptr;
    w->ShutDownAll();
    DestroySearchWindow(w);
}

// Puts one search's registry settings back to those in its export file. The checks and the copy
// come before any deletion, so a failure up to that point leaves the registry as it was.
bool ReporValoresIniciais(const QString& entry)
{
    // The entry becomes part of a file name and of the key paths deleted below, so only letters,
    // digits and underscores pass: "Abc_1" is accepted, while "A\B" and an empty name are refused.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!safe.match(entry).hasMatch()) {
        report("ReporValoresIniciais", QStringLiteral("Chave de pesquisa inválida."));
        return false;
    }
    const QString exportFile = QDir(qv::ProgramDir()).filePath(QStringLiteral("Registry/") + entry + QStringLiteral(".reg"));
    // Nothing is deleted unless the export that puts the values back is there.
    if (!QFile::exists(exportFile)) {
        report("ReporValoresIniciais", QStringLiteral("File not found: ") + exportFile);
        return false;
    }
    // The import works from a private copy; the folder and its contents are removed when this
    // object goes out of scope.
    QTemporaryDir stage;
    const QString copy = stage.filePath(entry + QStringLiteral(".reg"));
    if (!stage.isValid() || !QFile::copy(exportFile, copy)) {
        report("ReporValoresIniciais", QStringLiteral("Path/File access error"));
        return false;
    }
    const QString k = fndEntryKey(entry);
    // Subkeys are removed before the keys that hold them; DEFAULTS itself follows further down,
    // once these and its Conditions are gone.
    for (const char* sub : {"Print Order", "Print", "Parametros", "List Order", "List", "Images"})
        modRegistry::EliminarChave(k + QStringLiteral("\\DEFAULTS\\") + QLatin1String(sub));
    // The same place as k but without the hive, which Enumerar_Chaves takes as a separate
    // argument.
    const QString below = qv::SettingsSubKey({qv::SharedSettingsSection, QStringLiteral("FND"), entry});
    // The names are collected in full before the first deletion, so removing keys does not disturb
    // the walk. With no result the loop is skipped.
    if (auto names = modRegistry::Enumerar_Chaves(qv::SettingsHiveName(), below + QStringLiteral("\\Conditions")))
        for (const QString& n : *names)
            modRegistry::EliminarChave(k + QStringLiteral("\\Conditions\\") + n);
    modRegistry::EliminarChave(k + QStringLiteral("\\DEFAULTS\\Conditions"));
    modRegistry::EliminarChave(k + QStringLiteral("\\DEFAULTS"));
    // For each group the children go first, then the group key: FIELDS\X before FIELDS.
    for (const char* group : {"FIELDS", "TABLES"}) {
        const QString g = QLatin1Char('\\') + QLatin1String(group);
        if (auto names = modRegistry::Enumerar_Chaves(qv::SettingsHiveName(), below + g))
            for (const QString& n : *names)
                modRegistry::EliminarChave(k + g + QLatin1Char('\\') + n);
        modRegistry::EliminarChave(k + g);
    }
    // By now the old keys are deleted. A failed import returns before Status is written, so a
    // Status that asked for the rebuild still does and the next GetRecordset tries again.
    if (!qv::RegistryStore::ImportFile(copy)) {
        report("ReporValoresIniciais", QStringLiteral("O ficheiro de registo não pôde ser importado."));
        return false;
    }
    if (!QFile::remove(copy)) {
        report("ReporValoresIniciais", QStringLiteral("Path/File access error"));
        return false;
    }
    // Written last, as the mark that the rebuild is complete; GetRecordset then skips it.
    modRegistry::DefinirValorString(k, QStringLiteral("Status"), QStringLiteral("0"));
    return true;
}

} // namespace qv::finder
