/*
 * Turns the three menu tables into a tree of keyed nodes and removes nodes together with what
 * hangs below them. ReadTree builds the keys, ParseNodeKey takes one apart again, and RemoveNode
 * uses the resulting kind and id to choose its statements. The error helpers and Transactional
 * serve the row functions as well: a failing step returns false, and the error travels up through
 * the pointer the caller gave.
 */
#include "menunodes.h"
#include "connection.h"
#include "qvvariant.h"
#include <QSet>

namespace qv::menuadmin {

namespace {

const char* kindText(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Main:
        return "MAI";
    case NodeKind::Sub:
        return "SUB";
    case NodeKind::Item:
        return "ITM";
    case NodeKind::None:
        break;
    }
    return "";
}

// A Null id gives an empty key instead of one with id 0, so a row without a parent id is not
// looked up under a node such as "#MAI0".
QString keyOf(const char* kind, const QVariant& id)
{
    return qv::IsEmptyOrNull(id) ? QString() : QStringLiteral("#%1%2").arg(QLatin1String(kind)).arg(id.toLongLong());
}

// The deletions of an item's own rows (its fields, order fields and every user's layout of them) for the
// items a condition selects; the condition's single parameter is the node's id.
const char* const ItemRowTables[] = {"tbMenu_Main_Items_Fields", "tbMenu_Main_Items_Fields_Order",
                                     "tbMenu_Main_Items_Fields_UserDefaults",
                                     "tbMenu_Main_Items_Fields_Order_UserDefaults"};

} // namespace

bool Fail(qv::db::Connection& c, modErrors::RtError* error)
{
    if (error)
        *error = LastError(c);
    return false;
}

// The last entry of the connection's error list wins. The two fixed errors stand in when that list
// is empty: one for a connection whose state is not 1, the other for a failure that left no
// details.
modErrors::RtError LastError(qv::db::Connection& c)
{
    const QList<qv::db::Error> errors = c.Errors();
    if (c.State() != 1 && errors.isEmpty())
        return {modErrors::ErrConnectionClosed, QStringLiteral("Operation is not allowed when the object is closed.")};
    if (errors.isEmpty())
        return {qv::db::ErrCommand, QStringLiteral("Erro na base de dados.")};
    return {errors.last().number, errors.last().description};
}

bool Execute(qv::db::Connection& c, const QString& sql, const QVariantList& params, modErrors::RtError* error)
{
    // A negative result means failure. A statement that touches no row returns 0 and counts as
    // success, so deleting from an empty list is no error.
    return c.Execute(sql, params) >= 0 || Fail(c, error);
}

bool Transactional(qv::db::Connection& c, modErrors::RtError* error,
                   const std::function<bool(modErrors::RtError*)>& work)
{
    qv::db::Transaction t(c);
    // When no transaction was begun, this is a failure unless one is already open on the
    // connection; in that case work runs inside the open one.
    if (!t.began() && !c.InTransaction())
        return Fail(c, error);
    modErrors::RtError e;
    // The error of work is collected in e and handed out after the rollback, so the caller gets
    // the error of the step that failed and not one read from the connection later.
    if (!work(&e)) {
        t.rollback();
        if (error)
            *error = e;
        return false;
    }
    return t.commit() || Fail(c, error);
}

// For "#ITM40" the kind is "ITM" and the id 40. "#ITM" and "#ITM4x" fail the number conversion and
// give NodeKind::None with id 0.
NodeKey ParseNodeKey(const QString& key)
{
    NodeKey k;
    const QString kind = key.mid(1, 3);
    bool ok = false;
    const qint32 id = key.mid(4).toInt(&ok);
    if (!ok)
        return k;
    if (kind == QLatin1String("MAI"))
        k.kind = NodeKind::Main;
    else if (kind == QLatin1String("SUB"))
        k.kind = NodeKind::Sub;
    else if (kind == QLatin1String("ITM"))
        k.kind = NodeKind::Item;
    // An unknown kind with a valid number keeps id 0, so None does not come with an id that looks
    // usable.
    if (k.kind != NodeKind::None)
        k.id = id;
    return k;
}

QString NodeKeyText(NodeKind kind, qint64 id)
{
    return QStringLiteral("#%1%2").arg(QLatin1String(kindText(kind))).arg(id);
}

MenuTable TableOf(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Main:
        return {QStringLiteral("tbMenu_Main"), QStringLiteral("menu_id")};
    case NodeKind::Sub:
        return {QStringLiteral("tbMenu_Main_Sub"), QStringLiteral("sub_id")};
    case NodeKind::Item:
        return {QStringLiteral("tbMenu_Main_Items"), QStringLiteral("list_id")};
    case NodeKind::None:
        break;
    }
    return {};
}

// Compares with what TableOf returns, so the names are kept in one place. The comparison is exact
// and case-sensitive, and both names have to belong to the same kind.
NodeKind KindOfTable(const QString& table, const QString& keyColumn)
{
    for (NodeKind k : {NodeKind::Main, NodeKind::Sub, NodeKind::Item}) {
        const MenuTable t = TableOf(k);
        if (t.table == table && t.keyColumn == keyColumn)
            return k;
    }
    return NodeKind::None;
}

// The three passes run from main menus to sub-menus to items because a parent is accepted when its
// key has already been added. Changing their order would move children to the top level.
bool ReadTree(qv::db::Connection& c, QVector<TreeNode>* nodes, modErrors::RtError* error)
{
    QSet<QString> keys;
    // A parent key not yet in the set becomes empty, which means top level. If main menu 7 has no
    // descrit, "#MAI7" was not added, and a sub-menu with menu_id 7 stands at the top level.
    auto add = [&](const QString& key, const QVariant& text, const QString& parent, int picture) {
        nodes->append({key, text.toString(), keys.contains(parent) ? parent : QString(), picture});
        keys.insert(key);
    };
    const auto descrit = QStringLiteral("descrit");
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main ORDER BY ordem, descrit"));
    if (!rs)
        return Fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext())
        if (!qv::IsEmptyOrNull(rs->Value(descrit)))
            add(keyOf("MAI", rs->Value(QStringLiteral("menu_id"))), rs->Value(descrit), QString(), 2);

    rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Sub ORDER BY ordem, descrit"));
    if (!rs)
        return Fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext())
        if (!qv::IsEmptyOrNull(rs->Value(descrit)))
            add(keyOf("SUB", rs->Value(QStringLiteral("sub_id"))), rs->Value(descrit),
                keyOf("MAI", rs->Value(QStringLiteral("menu_id"))), 3);

    rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Items ORDER BY ordem, descrit"));
    if (!rs)
        return Fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext()) {
        if (qv::IsEmptyOrNull(rs->Value(descrit)))
            continue;
        // Items may be saved without a sub-menu: they hang under their main menu instead.
        QString parent = keyOf("SUB", rs->Value(QStringLiteral("sub_id")));
        if (!keys.contains(parent))
            parent = keyOf("MAI", rs->Value(QStringLiteral("menu_id")));
        add(keyOf("ITM", rs->Value(QStringLiteral("list_id"))), rs->Value(descrit), parent, 1);
    }
    return true;
}

bool ReadEditing(qv::db::Connection& c, const QString& user, Editing* out, modErrors::RtError* error)
{
    // A login other than "sa" is answered without reading the table, so this path cannot fail.
    if (user.toLower() != QLatin1String("sa")) {
        *out = Editing::Hide;
        return true;
    }
    auto rs = c.OpenRecordset(QStringLiteral("SELECT editar FROM tbMenu ORDER BY id"));
    if (!rs)
        return Fail(c, error);
    if (rs->EOF_()) {
        *out = Editing::Keep;
        return true;
    }
    const QVariant editar = rs->Value(0);
    *out = qv::IsEmptyOrNull(editar) || editar.toLongLong() == 0 ? Editing::Hide : Editing::Show;
    return true;
}

// Each statement built here has exactly one parameter, the node's id, whichever kind is chosen;
// the loop at the end relies on that. A new statement must keep to it. None has nothing to delete
// and counts as success.
bool RemoveNode(qv::db::Connection& c, const NodeKey& node, modErrors::RtError* error)
{
    // What selects the items that go, and then the node's own rows, in order.
    QString items;
    QStringList rows;
    switch (node.kind) {
    case NodeKind::Item:
        items = QStringLiteral("list_id = ?");
        rows = {QStringLiteral("DELETE FROM tbMenu_Main_Items WHERE list_id = ?")};
        break;
    case NodeKind::Main:
        items = QStringLiteral("list_id IN (SELECT list_id FROM tbMenu_Main_Items WHERE menu_id = ?)");
        rows = {QStringLiteral("DELETE FROM tbMenu_Main_Items WHERE menu_id = ?"),
                QStringLiteral("DELETE FROM tbMenu_Main_Sub WHERE menu_id = ?"),
                QStringLiteral("DELETE FROM tbMenu_Main WHERE menu_id = ?")};
        break;
    case NodeKind::Sub:
        items = QStringLiteral("list_id IN (SELECT list_id FROM tbMenu_Main_Items WHERE sub_id = ?)");
        rows = {QStringLiteral("DELETE FROM tbMenu_Main_Items WHERE sub_id = ?"),
                QStringLiteral("DELETE FROM tbMenu_Main_Sub WHERE sub_id = ?")};
        break;
    case NodeKind::None:
        return true;
    }
    // The rows that belong to items go first, because for a main menu or sub-menu the condition
    // finds them through tbMenu_Main_Items. With the items deleted first, the subquery would
    // return nothing and those rows would stay behind. A main menu takes seven statements: four
    // for the item tables, then items, sub-menus and the menu itself.
    QStringList statements;
    for (const char* t : ItemRowTables)
        statements << QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(t), items);
    statements << rows;

    return Transactional(c, error, [&](modErrors::RtError* e) {
        for (const QString& sql : statements)
            if (!Execute(c, sql, {node.id}, e))
                return false;
        return true;
    });
}

} // namespace qv::menuadmin
