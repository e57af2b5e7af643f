#pragma once
/** @file The state a search window carries for its search, and the values shared by the whole library.
 *  The window holds one SearchState; the engine functions read and write it. */
#include "definition.h"
#include "recordset.h"
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv::finder {

/** The whole state of one search window. Everything starts empty, 0 or false. */
struct SearchState {
    // Opener's settings (written by the public class).
    int PViewType = 0;          ///< non-zero: saved placement, expanded list
    QVariant OnClick_Action;    ///< -1 (true) open-record mode; 0/false/Empty pick mode; other: rows do nothing
    QString PInicialTable;      ///< the only table the opener allows; empty = none
    bool Working = false;       ///< true while a search runs; pick mode waits on it
    QString prpRegEntry;        ///< search key behind PRegistryEntry
    int Pesquisa_ID = 0;        ///< tbPesquisas.pesquisa_id of the loaded definition
    QString strWhere;           ///< criteria text without WHERE; empty = none
    QPointer<QObject> CallbackClass; ///< the opener (RemoteActivate on unload)
    int clCurrentIndex = 0;
    int clCurrentObject = 0;
    int clLast_Related_ID = 0;
    QVariant prpHideMenus;      ///< behind PHideMenus
    QString prpVerClass;        ///< behind PVerClass
    QString PForcedWhere;       ///< restriction forced by the opener

    // Loaded definition.
    QVector<SearchField> Fields; ///< the search fields, in Parametros' order (their list statements live here)
    QString Sum1_Field, Sum2_Field, Sum3_Field;
    QString Sum1_Format, Sum2_Format, Sum3_Format;
    QString PrintCaption;
    QString PrimaryKeyField;
    bool HasImages = false;
    bool ListExpanded = false;
    bool OptionsVisible = false;
    bool ListNow = false;
    bool ListFocused = false;

    /** Statement, table and picked row of THIS window (never another window's). Written by the
     *  listing (LastSQL/LastTable, only when its statement opened) and by a pick. */
    QString LastSQL;
    QString LastTable;
    QVariant PickedKey;                 ///< picked key as text; Empty when nothing picked
    qv::db::RecordsetPtr PickedRecordset;

    /** An opener passed overRegisto = True. */
    bool openRecordMode() const;
    /** Pick mode: OnClick_Action False (0) or Empty. */
    bool pickMode() const;
};

/** The values one loaded library shares among its instances and windows. */
class FinderLibrary {
public:
    static FinderLibrary& instance();
    QString CurrentUser;     ///< the user given to Login, as given
    QString CurrentPassword; ///< scrambled, as given to Login
    QString HelpFile;        ///< tbPesquisas.help_file of the last loaded definition
    qint64 CallerWindow = 0;
    /** The hidden owner of every search window, made on first use by the maker the window side registers;
     *  nullptr while none is registered. */
    QObject* ParentForm();
    void SetParentFormMaker(std::function<QObject*()> maker) { m_parentFormMaker = std::move(maker); }
    /** CurrentUser trimmed: the user_descrit of every per-user row. */
    QString userDescrit() const;

private:
    QPointer<QObject> m_parentForm;
    std::function<QObject*()> m_parentFormMaker;
};

} // namespace qv::finder
