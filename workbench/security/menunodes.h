#pragma once
/** @file The desktop menu as the security window shows it (no widgets): node keys, the whole tree of the
 *  three menu tables whatever their access, whether the editing commands show, and the removal of a node
 *  with everything below it. Failures come back as a modErrors::RtError with the connection's error. */
#include "moderrors.h"
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>

namespace qv::db {
class Connection;
}

namespace qv::menuadmin {

/** The three kinds of node and the table each one edits. */
enum class NodeKind { None, Main, Sub, Item };

/** A node key "#MAI12", "#SUB3", "#ITM40": the kind from the second to the fourth character, the id (a
 *  32-bit whole number) from the fifth on. Any other text gives NodeKind::None. */
struct NodeKey {
    NodeKind kind = NodeKind::None;
    qint32 id = 0;
};
NodeKey ParseNodeKey(const QString& key);
QString NodeKeyText(NodeKind kind, qint64 id);

/** The table and key column of a kind: the only names the menu administration puts into SQL text. */
struct MenuTable {
    QString table;
    QString keyColumn;
};
MenuTable TableOf(NodeKind kind);
/** The kind whose table and key column are exactly these names; None for any other pair. */
NodeKind KindOfTable(const QString& table, const QString& keyColumn);

/** A node in the order it is added: its parent (empty: top level) is always added before it. */
struct TreeNode {
    QString key;
    QString text;
    QString parentKey;
    int picture = 0; ///< 2 main menu, 3 sub-menu, 1 list item
};

/** Reads every main menu, sub-menu and item with a descrit (by ordem, descrit). A sub-menu whose main
 *  menu has no node stands at the top level; an item whose sub-menu has no node goes under its main
 *  menu's node, else at the top level. On failure returns false with the nodes read so far. */
bool ReadTree(qv::db::Connection& c, QVector<TreeNode>* nodes, modErrors::RtError* error);

/** Whether the editing commands show: hidden for any login but "sa" (any case); for "sa" by the first
 *  row of tbMenu (editar neither Null nor 0 shows them); Keep when tbMenu has no row. */
enum class Editing { Hide, Show, Keep };
bool ReadEditing(qv::db::Connection& c, const QString& user, Editing* out, modErrors::RtError* error);

/** Deletes a node's row and the rows below it in one transaction: a main menu with its items (by
 *  menu_id) and sub-menus, a sub-menu with its items, an item; with every deleted item go its field and
 *  order rows and every user's layout of it. Nothing is deleted when one deletion fails. */
bool RemoveNode(qv::db::Connection& c, const NodeKey& node, modErrors::RtError* error);

/** The connection's last error as an RtError (3709 when it is closed). */
modErrors::RtError LastError(qv::db::Connection& c);

/** Fills *error (when given) with the connection's last error and returns false. */
bool Fail(qv::db::Connection& c, modErrors::RtError* error);

/** Runs one statement; false with *error (the connection's error) when it fails. */
bool Execute(qv::db::Connection& c, const QString& sql, const QVariantList& params, modErrors::RtError* error);

/** Runs work in a transaction of its own, begun only when none is open on c, and commits it. When work
 *  fails (it fills the error it gets) or the commit fails, rolls back what it began and returns false. */
bool Transactional(qv::db::Connection& c, modErrors::RtError* error,
                   const std::function<bool(modErrors::RtError*)>& work);

} // namespace qv::menuadmin
