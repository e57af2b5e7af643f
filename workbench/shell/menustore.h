#pragma once
/** @file The desktop's menus as a user may see them (no widgets): the window's captions (tbMenu), the main
 *  menus (tbMenu_Main), a main menu's tree of sub-menus and list items (tbMenu_Main_Sub, tbMenu_Main_Items,
 *  and the rows of "LST" items), the commands an item offers and the class that opens its records. Rows are
 *  filtered by the user's rights condition, read again on every call. A failed read returns false (or
 *  TreeResult::Failed) with the connection's error in LastError(). */
#include "recordset.h"
#include <QString>
#include <QVariant>
#include <QVector>

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class MenuStore {
public:
    MenuStore(qv::db::Connection& c, const QString& user);

    /** The first row of tbMenu. */
    struct Header {
        bool found = false;
        QVariant windowCaption, caption, friendlyName;
    };
    bool ReadHeader(Header* out);
    /** The key shown for the user: tbContactos.chave of the user's contact; "" without one. */
    bool ReadUserKey(QString* key);

    /** A main menu the user may see, in its order. */
    struct MainMenu {
        QString menuId;
        QVariant descrit, obs, tipo;
    };
    bool ReadMainMenus(QVector<MainMenu>* out);
    /** One main menu by id (any user). */
    struct MenuRow {
        bool found = false;
        QVariant descrit, className;
    };
    bool ReadMenu(qint64 menuId, MenuRow* out);

    /** A node of a main menu's tree: "#SUB<sub_id>" sub-menus at the top, "#SQL<list_id>" items and
     *  "#LST<list_id>#<id>" rows under their sub-menu. */
    struct TreeNode {
        QString key, text;
        QString parentKey; ///< "" for a sub-menu
    };
    enum class TreeResult { Ok, Failed, DuplicateKey };
    /** The tree of menuId. On a failure or a key met twice, out holds the nodes read before it. */
    TreeResult ReadTree(qint64 menuId, QVector<TreeNode>* out);

    /** The first item of a main menu (itemId) or of a sub-menu (subId) the user may see, and its commands. */
    struct ItemCommands {
        bool found = false;
        qint64 listId = 0;
        bool novo = false, abrir = false, apagar = false, imprimir = false, pesquisa = false;
    };
    bool ReadItemCommands(qint32 itemId, qint32 subId, ItemCommands* out);
    /** The module class of a list item; "" when none. */
    bool ReadItemClass(qint64 listId, QString* className);
    /** What the advanced search of a list item needs. */
    struct ItemSearch {
        bool found = false;
        QString className;
        QVariant chave;
        bool secured = false;
    };
    bool ReadItemSearch(qint64 listId, ItemSearch* out);

    QString LastError() const { return m_error; }

    /** The list items that open at start (startup = 1), whole rows, for any user. Null on a failure. */
    static qv::db::RecordsetPtr OpenStartupItems(qv::db::Connection& c);
    /** A communication's whole row, as its record opens it. Null on a failure. */
    static qv::db::RecordsetPtr OpenCommunication(qv::db::Connection& c, const QVariant& communicationId);

private:
    qv::db::Connection& m_conn;
    QString m_user;
    QString m_error;
    QString rights();
    bool failed();
};

} // namespace qv::workbench
