#pragma once
/** @file Reading and saving the rows of the menu editors (no widgets): a main menu, a sub-menu, a list item
 *  with its field and order lists. New keys are the highest key + 1 read at save time (1 on an empty
 *  table); users_groups is never written, so a new row stays hidden until its access is set. */
#include "moderrors.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qv::db {
class Connection;
}

namespace qv::menuadmin {

/** The order typed in a box: blank is 0, otherwise a whole number (32-bit); false for anything else. */
bool ParseOrdem(const QString& text, qint32* value);
/** "O campo Ordem tem de ser um número inteiro." */
QString OrdemMessage();
/** A box's text for a column that keeps blanks as empty texts (never Null), without surrounding spaces. */
QString TrimmedText(const QString& text);
/** A box's text for a column that keeps blanks as Null, without surrounding spaces. */
QVariant TrimmedOrNull(const QString& text);

/** A tbMenu_Main row as its editor writes it. */
struct MainMenuRow {
    QString descrit, obs, className;
    qint32 ordem = 0;
    QVariant tipo; ///< 1, 2 or Null
};
/** A tbMenu_Main_Sub row as its editor writes it. */
struct SubMenuRow {
    QVariant menuId;
    QString descrit;
    qint32 ordem = 0;
};

/** The row of a key as stored (columns by lower-case name); *found false when there is none. */
bool ReadRow(qv::db::Connection& c, const QString& sql, qint32 id, QVariantMap* row, bool* found,
             modErrors::RtError* error);
bool ReadMainMenu(qv::db::Connection& c, qint32 id, QVariantMap* row, bool* found, modErrors::RtError* error);
bool ReadSubMenu(qv::db::Connection& c, qint32 id, QVariantMap* row, bool* found, modErrors::RtError* error);
/** A list item's whole row, as an import copies it. */
bool ReadItemRow(qv::db::Connection& c, qint32 listId, QVariantMap* row, bool* found, modErrors::RtError* error);

/** The statements the editors' pickers fill from. */
namespace PickerSql {
QString MainMenus();    ///< menu_id, descrit in menu order
QString SubMenus();     ///< sub_id, descrit of one menu (bind menu_id) in order
QString Searches();     ///< pesquisa_id, chave by key
QString SearchTables(); ///< name of the tables of one search (bind pesquisa_id)
} // namespace PickerSql

/** Updates the row of *id, or with *id 0 inserts a new one and sets *id to its key. One statement each;
 *  a key taken meanwhile by another administrator fails and leaves *id 0. */
bool SaveMainMenu(qv::db::Connection& c, qint32* id, const MainMenuRow& row, modErrors::RtError* error);
bool SaveSubMenu(qv::db::Connection& c, qint32* id, const SubMenuRow& row, modErrors::RtError* error);

/** The 27 columns the item editor writes, in their order. */
const QStringList& ItemColumns();

/** A list item: its 27 values by column name and its two lists. */
struct ItemRow {
    QVariantMap values;
    QStringList fields, order;
};
/** The stored item (values of every column by lower-case name) and its lists by id, Null names skipped. */
bool ReadItem(qv::db::Connection& c, qint32 id, ItemRow* item, bool* found, modErrors::RtError* error);
/** The names of one field list (tbMenu_Main_Items_Fields or _Order) by id; Null names skipped. */
bool ReadFieldNames(qv::db::Connection& c, const QString& table, qint64 listId, QStringList* names,
                    modErrors::RtError* error);
/** Saves the row (update, or insert under the next list_id), then replaces both lists (ids from 0,
 *  blank entries Null), in one transaction. *id changes only when everything was committed. */
bool SaveItem(qv::db::Connection& c, qint32* id, const ItemRow& item, modErrors::RtError* error);

} // namespace qv::menuadmin
