/*
 * Turns rows of the menu tables into plain structs and tree nodes, for one connection and one user
 * name. The main menu list, the tree and the item commands first call rights() and build its
 * condition into their WHERE clause; the other reads apply no rights condition. Output is emptied
 * before each member read, so a query without rows still succeeds and leaves found false or the
 * text empty. A query that can't be opened goes through failed(), which keeps the connection's
 * error text for LastError(). The two static functions hand back the open recordset instead and
 * leave m_error alone.
 */
#include "menustore.h"
#include "connection.h"
#include "modrights.h"
#include "qvvariant.h"
#include "userselect.h"
#include "values.h"
#include <QSet>

namespace qv::workbench {

namespace {

} // namespace

// The connection is kept by reference, so it must outlive the store.
MenuStore::MenuStore(qv::db::Connection& c, const QString& user) : m_conn(c), m_user(user) {}

// Runs a query on each call, so a change in the user's groups shows at the next read. A failed
// rights query also comes back as "", which MenuFilter turns into "rows marked 'ALL'"; the menu
// read then goes on with fewer rows instead of failing.
QString MenuStore::rights()
{
    return ReadPermitionsDef(m_conn, m_user);
}

// Must run straight after the failed open, before another statement can replace the connection's
// error text. The fixed false lets the bool readers return this call directly. A later success
// doesn't clear m_error, so LastError() has meaning only after a failed read.
bool MenuStore::failed()
{
    m_error = m_conn.LastErrorText();
    return false;
}

bool MenuStore::ReadHeader(Header* out)
{
    *out = {};
    auto rs = m_conn.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu ORDER BY id"));
    if (!rs)
        return failed();
    if (!rs->EOF_()) {
        out->found = true;
        out->windowCaption = rs->Value(QStringLiteral("window_caption"));
        out->caption = rs->Value(QStringLiteral("caption"));
        out->friendlyName = rs->Value(QStringLiteral("friendly_name"));
    }
    rs->Close();
    return true;
}

bool MenuStore::ReadUserKey(QString* key)
{
    key->clear();
    // The LEFT JOIN keeps a user whose contact is absent; chave is then Null and becomes "". An
    // unknown user gives no row and leaves the cleared key, so both cases look alike to the
    // caller.
    auto rs = m_conn.OpenRecordset(QStringLiteral("SELECT tbContactos.chave FROM tbUsers LEFT JOIN tbContactos ON "
                                                  "tbUsers.contacto_id = tbContactos.contacto_id WHERE tbUsers.descrit = ?"),
                                   {m_user});
    if (!rs)
        return failed();
    if (!rs->EOF_())
        *key = qv::TextOrEmpty(rs->Value(QStringLiteral("chave")));
    rs->Close();
    return true;
}

bool MenuStore::ReadMainMenus(QVector<MainMenu>* out)
{
    out->clear();
    auto rs = m_conn.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main WHERE ") + MenuFilter(rights())
                                   + QStringLiteral(" ORDER BY ordem"));
    if (!rs)
        return failed();
    for (; !rs->EOF_(); rs->MoveNext())
        out->append({rs->Value(QStringLiteral("menu_id")).toString(), rs->Value(QStringLiteral("descrit")),
                     rs->Value(QStringLiteral("obs")), rs->Value(QStringLiteral("tipo"))});
    rs->Close();
    return true;
}

bool MenuStore::ReadMenu(qint64 menuId, MenuRow* out)
{
    *out = {};
    auto rs = m_conn.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main WHERE menu_id = ?"), {menuId});
    if (!rs)
        return failed();
    if (!rs->EOF_()) {
        out->found = true;
        out->descrit = rs->Value(QStringLiteral("descrit"));
        out->className = rs->Value(QStringLiteral("class"));
    }
    rs->Close();
    return true;
}

// Reads sub-menus before items, so a parent stands in out ahead of its children and keys can tell
// whether it was admitted. For sub_id 7 holding an "SQL" item 12 and an "LST" item 13 with row ids
// 5 and 6, the nodes are "#SUB7", "#SQL12", "#LST13#5" and "#LST13#6".
MenuStore::TreeResult MenuStore::ReadTree(qint64 menuId, QVector<TreeNode>* out)
{
    out->clear();
    // Built once for both queries, so sub-menus and items are judged by the same rights even if
    // the groups change in between.
    const QString filter = MenuFilter(rights());
    QSet<QString> keys;
    // The filter contains an OR, and AND binds tighter; without the parentheses an 'ALL' row of
    // any other menu would pass too.
    auto rs = m_conn.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Sub WHERE (") + filter
                                       + QStringLiteral(") AND menu_id = ? ORDER BY ordem, descrit"),
                                   {menuId});
    if (!rs) {
        failed();
        return TreeResult::Failed;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant d = rs->Value(QStringLiteral("descrit"));
        if (qv::IsEmptyOrNull(d))
            continue;
        const QString key = QStringLiteral("#SUB") + QString::number(rs->Value(QStringLiteral("sub_id")).toLongLong());
        out->append({key, d.toString(), QString()});
        keys.insert(key);
    }
    rs->Close();
    rs = m_conn.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Items WHERE (") + filter
                                  + QStringLiteral(") AND menu_id = ? ORDER BY sub_id, ordem, descrit"),
                              {menuId});
    if (!rs) {
        failed();
        return TreeResult::Failed;
    }
    // Refuses a key already in the tree; the caller then stops with DuplicateKey. The prefixes
    // keep equal numbers from different tables apart, so sub-menu 12 and item 12 don't collide.
    auto add = [&](const QString& key, const QString& nodeText, const QString& parent) {
        if (keys.contains(key))
            return false;
        keys.insert(key);
        out->append({key, nodeText, parent});
        return true;
    };
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant d = rs->Value(QStringLiteral("descrit"));
        const QString task = qv::TextOrEmpty(rs->Value(QStringLiteral("task")));
        const QVariant sub = rs->Value(QStringLiteral("sub_id"));
        const QString listId = QString::number(rs->Value(QStringLiteral("list_id")).toLongLong());
        const QString parent = qv::IsEmptyOrNull(sub) ? QString() : QStringLiteral("#SUB") + QString::number(sub.toLongLong());
        // Skips an item without text or sub_id, and one whose sub-menu was left out above because
        // of rights or a blank text. Without the last test a node could name a parentKey that
        // isn't in out.
        if (qv::IsEmptyOrNull(d) || parent.isEmpty() || !keys.contains(parent))
            continue;
        // The comparison is case-sensitive, and an item with any other task adds no node.
        if (task == QLatin1String("SQL")) {
            if (!add(QStringLiteral("#SQL") + listId, d.toString(), parent))
                return TreeResult::DuplicateKey;
        } else if (task == QLatin1String("LST")) {
            // The item's text is the statement of its rows, as typed in the menu editor: one read-only SELECT.
            auto rows = qv::db::RunReadOnlySelect(m_conn, d.toString(), &m_error);
            if (!rows)
                return TreeResult::Failed;
            for (; !rows->EOF_(); rows->MoveNext()) {
                // The item's own id is part of the key, so two "LST" items may return the same row
                // ids. An id repeated within one item ends the read.
                const QString key = QStringLiteral("#LST") + listId + QStringLiteral("#") + qv::TextOrEmpty(rows->Value(QStringLiteral("id")));
                if (!add(key, qv::TextOrEmpty(rows->Value(QStringLiteral("descrit"))), parent))
                    return TreeResult::DuplicateKey;
            }
            rows->Close();
        }
    }
    rs->Close();
    return TreeResult::Ok;
}

// A non-zero itemId wins and is compared with menu_id, not list_id; subId counts only when itemId
// is 0. Only the first row in menu order is used, and its list_id goes out with the command flags.
bool MenuStore::ReadItemCommands(qint32 itemId, qint32 subId, ItemCommands* out)
{
    *out = {};
    QString cond = rights();
    // The joined tbMenu_Main_Sub has a users_groups column as well, so the bare name would be
    // ambiguous. The replacement relies on the exact text "users_groups LIKE" that likeTerm in
    // modrights.cpp produces.
    cond.replace(QStringLiteral("users_groups LIKE"), QStringLiteral("tbMenu_Main_Items.users_groups LIKE"));
    const QString filter = cond.isEmpty() ? QStringLiteral("tbMenu_Main_Items.users_groups = 'ALL'")
                                          : QStringLiteral("tbMenu_Main_Items.users_groups = 'ALL' OR (") + cond + QStringLiteral(")");
    // The CASE puts items without a sub-menu row first, however the database sorts Null. The
    // filter is in parentheses so that its OR can't bypass the menu or sub-menu test.
    const QString sql =
        QStringLiteral("SELECT tbMenu_Main_Items.* FROM tbMenu_Main_Items LEFT JOIN tbMenu_Main_Sub ON "
                       "tbMenu_Main_Items.sub_id = tbMenu_Main_Sub.sub_id WHERE ")
        + (itemId != 0 ? QStringLiteral("tbMenu_Main_Items.menu_id = ?") : QStringLiteral("tbMenu_Main_Sub.sub_id = ?"))
        + QStringLiteral(" AND (") + filter
        + QStringLiteral(") ORDER BY CASE WHEN tbMenu_Main_Sub.sub_id IS NULL THEN 0 ELSE 1 END, "
                         "tbMenu_Main_Sub.ordem, tbMenu_Main_Items.ordem");
    auto rs = m_conn.OpenRecordset(sql, {itemId != 0 ? itemId : subId});
    if (!rs)
        return failed();
    if (!rs->EOF_()) {
        out->found = true;
        out->listId = rs->Value(QStringLiteral("list_id")).toLongLong();
        out->novo = qv::IsNonZero(rs->Value(QStringLiteral("novo")));
        out->abrir = qv::IsNonZero(rs->Value(QStringLiteral("abrir")));
        out->apagar = qv::IsNonZero(rs->Value(QStringLiteral("apagar")));
        out->imprimir = qv::IsNonZero(rs->Value(QStringLiteral("imprimir")));
        out->pesquisa = qv::IsNonZero(rs->Value(QStringLiteral("pesquisa")));
    }
    rs->Close();
    return true;
}

// The caller gets the recordset open on its first row and, on null, must ask the connection itself
// for the error.
qv::db::RecordsetPtr MenuStore::OpenStartupItems(qv::db::Connection& c)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbMenu_Main_Items WHERE startup = 1"));
}

qv::db::RecordsetPtr MenuStore::OpenCommunication(qv::db::Connection& c, const QVariant& communicationId)
{
    return c.OpenRecordset(QStringLiteral("SELECT * FROM tbContactos_Comunicacoes WHERE comunicacao_id = ?"),
                           {communicationId});
}

// An unknown item and a blank class both give "" with true; only the return value tells a failed
// read.
bool MenuStore::ReadItemClass(qint64 listId, QString* className)
{
    className->clear();
    auto rs = m_conn.OpenRecordset(QStringLiteral("SELECT class FROM tbMenu_Main_Items WHERE list_id = ?"), {listId});
    if (!rs)
        return failed();
    if (!rs->EOF_())
        *className = qv::TextOrEmpty(rs->Value(QStringLiteral("class")));
    return true;
}

bool MenuStore::ReadItemSearch(qint64 listId, ItemSearch* out)
{
    *out = {};
    auto rs = m_conn.OpenRecordset(QStringLiteral("SELECT tbMenu_Main_Items.class, tbMenu_Main_Items.has_security, "
                                                  "tbPesquisas.chave FROM tbMenu_Main_Items LEFT JOIN tbPesquisas ON "
                                                  "tbMenu_Main_Items.pesquisa_id = tbPesquisas.pesquisa_id "
                                                  "WHERE tbMenu_Main_Items.list_id = ?"),
                                   {listId});
    if (!rs)
        return failed();
    // An item without a class counts as not found. One without a linked search is still found,
    // with a Null chave, thanks to the LEFT JOIN.
    if (!rs->EOF_() && !qv::IsEmptyOrNull(rs->Value(QStringLiteral("class")))) {
        out->found = true;
        out->className = rs->Value(QStringLiteral("class")).toString();
        out->chave = rs->Value(QStringLiteral("chave"));
        out->secured = qv::IsNonZero(rs->Value(QStringLiteral("has_security")));
    }
    rs->Close();
    return true;
}

} // namespace qv::workbench
