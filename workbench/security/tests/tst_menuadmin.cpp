// The menu administration's engine on each backend: node keys, the whole tree (parents that are missing),
// the editing switch, access texts, removal in one transaction, the menu rows and the copy of a search
// definition from another database (also of the other backend).
#include "accesstext.h"
#include "connection.h"
#include "foreigndb.h"
#include "menunodes.h"
#include "menurows.h"
#include "qvvariant.h"
#include "securityfixture.h"
#include "testsupport.h"
#include <QtTest>

using namespace qv::menuadmin;
using namespace securitytest;

// Lets the enum travel in a QVariant, which the data tables' addColumn and QFETCH need.
Q_DECLARE_METATYPE(qv::menuadmin::NodeKind)
Q_DECLARE_METATYPE(qv::menuadmin::Editing)

class TstMenuAdmin : public QObject {
    Q_OBJECT
private slots:
    void nodeKeys_data();
    void nodeKeys();
    void splitAccessText_data();
    void splitAccessText();
    void ordem_data();
    void ordem();
    // AddBackendRows supplies the "backend" column that the test of the same name fetches.
    void tree_data() { qv::test::AddBackendRows(); }
    void tree();
    void editing_data();
    void editing();
    void accessEntries_data() { qv::test::AddBackendRows(); }
    void accessEntries();
    void removeNode_data();
    void removeNode();
    void menuRows_data() { qv::test::AddBackendRows(); }
    void menuRows();
    void itemSave_data() { qv::test::AddBackendRows(); }
    void itemSave();
    void copySearch_data();
    void copySearch();
    void foreignIsReadOnly_data() { qv::test::AddBackendRows(); }
    void foreignIsReadOnly();

private:
    std::unique_ptr<qv::test::TestDatabase> open(const QString& backend);
};

// Hands back the object even when opening failed; the cause is logged here and OPEN_DB then stops
// the test on ok().
std::unique_ptr<qv::test::TestDatabase> TstMenuAdmin::open(const QString& backend)
{
    auto db = std::make_unique<qv::test::TestDatabase>(backend);
    if (!db->ok())
        qWarning() << db->error();
    return db;
}

// A macro and not a function, because QSKIP and QVERIFY return from the function they stand in and
// so must expand inside the test itself. It declares db and c in the caller's scope; c refers into
// db, so db has to stay alive as long as c is used. Clearing the menu tables is what lets the
// tests expect new keys to start at 1. The last statement has no semicolon, so the caller writes
// it.
#define OPEN_DB(db, backend)                                                                                           \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                        \
        QSKIP("no PostgreSQL cluster");                                                                                \
    auto db = open(backend);                                                                                           \
    QVERIFY(db->ok());                                                                                                 \
    qv::db::Connection& c = db->connection();                                                                          \
    QVERIFY(clearMenus(c))

// A key is a four-character prefix followed by a decimal id. The id must fit 32 bits: 2147483647
// is the largest accepted and 2147483648 is refused. Every refused key is expected to give None
// together with id 0, so callers can test either.
void TstMenuAdmin::nodeKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<NodeKind>("kind");
    QTest::addColumn<int>("id");
    QTest::newRow("main") << "#MAI12" << NodeKind::Main << 12;
    QTest::newRow("sub") << "#SUB3" << NodeKind::Sub << 3;
    QTest::newRow("item") << "#ITM2147483647" << NodeKind::Item << 2147483647;
    QTest::newRow("other kind") << "#SQL5" << NodeKind::None << 0;
    QTest::newRow("no id") << "#MAI" << NodeKind::None << 0;
    QTest::newRow("letters") << "#ITMx1" << NodeKind::None << 0;
    QTest::newRow("beyond 32 bits") << "#ITM2147483648" << NodeKind::None << 0;
}

void TstMenuAdmin::nodeKeys()
{
    QFETCH(QString, key);
    QFETCH(NodeKind, kind);
    QFETCH(int, id);
    const NodeKey k = ParseNodeKey(key);
    QCOMPARE(k.kind, kind);
    QCOMPARE(k.id, id);
    // Only an accepted key can be turned back into its text; a refused one has lost its prefix and
    // digits by then.
    if (kind != NodeKind::None)
        QCOMPARE(NodeKeyText(kind, id), key);
}

// The text is cut into pieces of five characters, and the length of the last piece decides its
// fate. With 8 characters the rest is 3 ("$00") and stays, with 12 the rest is 2 ("&0") and is
// dropped, with 13 the rest is 3 again. A text of 4 is a single short piece and stays too. The
// word for full access gives no pieces, in lower case as well.
void TstMenuAdmin::splitAccessText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("L 4") << "&000" << QStringList{"&000"};
    QTest::newRow("L 8") << "&0001$00" << QStringList{"&0001", "$00"};
    QTest::newRow("L 10") << "&0001$0002" << QStringList{"&0001", "$0002"};
    QTest::newRow("L 12: trailing two dropped") << "&0001$0002&0" << QStringList{"&0001", "$0002"};
    QTest::newRow("L 13: trailing three looked up") << "&0001$0002&00" << QStringList{"&0001", "$0002", "&00"};
    QTest::newRow("all in lower case") << "all" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TstMenuAdmin::splitAccessText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitAccessText(text), pieces);
}

// Blank counts as a valid 0, while a decimal comma, letters and 3000000000 (above the 32-bit limit
// of 2147483647) are refused.
void TstMenuAdmin::ordem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("blank") << "   " << true << 0;
    QTest::newRow("spaces around") << " 12 " << true << 12;
    QTest::newRow("negative") << "-3" << true << -3;
    QTest::newRow("letters") << "x1" << false << 0;
    QTest::newRow("decimal") << "1,5" << false << 0;
    QTest::newRow("beyond 32 bits") << "3000000000" << false << 0;
}

void TstMenuAdmin::ordem()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // The start value -99 matches no expected result, so a parse that reports success without
    // writing the value is noticed. After a refusal the value is not compared.
    qint32 v = -99;
    QCOMPARE(ParseOrdem(text, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// Checks the flat node list with its order and parents. Menus come by ordem, so Admin (1) stands
// before Geral (2); sub-menus 10 and 11 share ordem 1 and fall back on the text, which puts "A
// sub" first. Menu 3, sub-menu 13 and item 104 have Null texts and serve as the parents or rows
// without a node.
void TstMenuAdmin::tree()
{
    QFETCH(QString, backend);
    OPEN_DB(db, backend);
    const QString m = QStringLiteral("INSERT INTO tbMenu_Main (menu_id, descrit, ordem) VALUES (?, ?, ?)");
    QVERIFY(exec(c, m, {1, "Geral", 2}) && exec(c, m, {2, "Admin", 1}) && exec(c, m, {3, qv::Null(), 3}));
    const QString s = QStringLiteral("INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem) VALUES (?, ?, ?, ?)");
    QVERIFY(exec(c, s, {10, 1, "B sub", 1}) && exec(c, s, {11, 1, "A sub", 1}) && exec(c, s, {12, 3, "Órfão", 1})
            && exec(c, s, {13, 1, qv::Null(), 2}));
    const QString i = QStringLiteral("INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, descrit, ordem) VALUES (?, ?, ?, ?, ?)");
    // Each item takes another path to its parent: 100 finds sub-menu 10; 101 has no sub-menu and
    // goes to menu 1; 102 names menu 3 and sub-menu 13, both without a node, and lands at the top;
    // 103 names menu 2 but sub-menu 12, and the sub-menu wins.
    QVERIFY(exec(c, i, {100, 1, 10, "Item", 1}) && exec(c, i, {101, 1, qv::Null(), "Sem sub-menu", 2})
            && exec(c, i, {102, 3, 13, "Perdido", 3}) && exec(c, i, {103, 2, 12, "Noutro menu", 4})
            && exec(c, i, {104, 1, 10, qv::Null(), 5}));
    QVector<TreeNode> nodes;
    modErrors::RtError err;
    QVERIFY(ReadTree(c, &nodes, &err));
    // Flattens each node to key<parent:text:picture, so one comparison covers content and order
    // and a failure prints readably. The picture needs its own arg call because the form with
    // several arguments takes strings only.
    QStringList shape;
    for (const TreeNode& n : nodes)
        shape << QStringLiteral("%1<%2:%3:%4").arg(n.key, n.parentKey, n.text).arg(n.picture);
    // A sub-menu of a menu without a node stands at the top; an item without its sub-menu's node goes
    // under its menu, else to the top; Null texts have no node.
    QCOMPARE(shape, (QStringList{"#MAI2<:Admin:2", "#MAI1<:Geral:2", "#SUB11<#MAI1:A sub:3", "#SUB10<#MAI1:B sub:3",
                                 "#SUB12<:Órfão:3", "#ITM100<#SUB10:Item:1", "#ITM101<#MAI1:Sem sub-menu:1",
                                 "#ITM102<:Perdido:1", "#ITM103<#SUB12:Noutro menu:1"}));
}

// The value of editar has three states besides 1: zero, Null and an invalid QVariant, which stands
// for an empty tbMenu. Zero and Null both hide, whereas a missing row keeps the present state. A
// user other than sa gets Hide even when the switch is on, and the name is matched without regard
// to case, as the "SA" row shows.
void TstMenuAdmin::editing_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QVariant>("editar"); // Empty: no tbMenu row
    QTest::addColumn<Editing>("expected");
    for (const QString b : {"sqlite", "postgres"}) {
        QTest::newRow(qPrintable(b + "/SA, on")) << b << "SA" << QVariant(1) << Editing::Show;
        QTest::newRow(qPrintable(b + "/sa, 0")) << b << "sa" << QVariant(0) << Editing::Hide;
        QTest::newRow(qPrintable(b + "/sa, Null")) << b << "sa" << qv::Null() << Editing::Hide;
        QTest::newRow(qPrintable(b + "/sa, no row")) << b << "sa" << QVariant() << Editing::Keep;
        QTest::newRow(qPrintable(b + "/ana, on")) << b << "ana" << QVariant(1) << Editing::Hide;
    }
}

void TstMenuAdmin::editing()
{
    QFETCH(QString, backend);
    QFETCH(QString, user);
    QFETCH(QVariant, editar);
    QFETCH(Editing, expected);
    OPEN_DB(db, backend);
    QVERIFY(exec(c, QStringLiteral("DELETE FROM tbMenu")));
    // qv::Null() has to be a valid QVariant here, or the Null case would turn into the case
    // without a row. The second row, id 9 with 0, makes sure that the row with the lower id
    // decides: with editar 1 the result must still be Show.
    if (editar.isValid())
        QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu (id, editar) VALUES (5, ?)"), {editar})
                && exec(c, QStringLiteral("INSERT INTO tbMenu (id, editar) VALUES (9, 0)")));
    Editing e = Editing::Keep;
    // Passing nullptr for the error is part of the call's contract, so a failure shows through the
    // result alone.
    QVERIFY(ReadEditing(c, user, &e, nullptr));
    QCOMPARE(e, expected);
}

// Resolves a packed access text to list entries, then writes and reads such texts on a sub-menu
// row.
void TstMenuAdmin::accessEntries()
{
    QFETCH(QString, backend);
    OPEN_DB(db, backend);
    QVERIFY(seedPeople(c));
    // A repeated code is listed once and the codes after it still load; unknown codes and a trailing
    // piece of two characters are skipped.
    QVector<AccessEntry> entries;
    modErrors::RtError err;
    // The text holds seven codes of five characters and a rest of two. &0999 has no user and the
    // second &0901 is a repeat, which leaves five entries in the order of their first appearance.
    QVERIFY(ReadAccessEntries(c, QStringLiteral("&0901$0901&0999&0901&0902$0902&0903$9"), &entries, &err));
    QStringList shown;
    for (const AccessEntry& e : entries)
        shown << QStringLiteral("%1|%2|%3").arg(e.key, e.text).arg(e.icon);
    // A user shows as the login, a space and the contact's name in brackets. Contact 990999 does
    // not exist, so "rui" keeps just the trailing space, and a Null login or group name shrinks to
    // that single space. The icon is 1 for & codes and 2 for $ codes, the numbers ListPicture
    // takes.
    QCOMPARE(shown, (QStringList{"#&0901|ana (Ana Silva)|1", "#$0901|Contabilidade|2", "#&0902|rui |1",
                                 "#$0902| |2", "#&0903| |1"}));

    // Written back in one transaction; a node deleted meanwhile changes nothing.
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit) VALUES (7, 1, 'S')")));
    // An empty list of codes is stored as an empty text.
    QVERIFY(WriteAccessText(c, NodeKind::Sub, 7, QString(), &err));
    QCOMPARE(scalar(c, QStringLiteral("SELECT users_groups FROM tbMenu_Main_Sub WHERE sub_id = 7")), QVariant(QString("")));
    // Starts as "x" so that the read has to overwrite it to pass.
    QString stored = QStringLiteral("x");
    QVERIFY(ReadAccessText(c, NodeKind::Sub, 7, &stored, &err));
    QCOMPARE(stored, QString());
    // No sub-menu 8 exists; both the write and the read still report success, and the text comes
    // back empty.
    QVERIFY(WriteAccessText(c, NodeKind::Sub, 8, QStringLiteral("ALL"), &err));
    QVERIFY(ReadAccessText(c, NodeKind::Sub, 8, &stored, &err));
    QCOMPARE(stored, QString());
    // Only the three menu tables reach SQL text.
    QCOMPARE(KindOfTable(QStringLiteral("tbUsers"), QStringLiteral("user_id")), NodeKind::None);
    // The table and its own key column must match as a pair. menu_id is a real column of
    // tbMenu_Main_Sub, yet it is refused because it is not that table's key.
    QCOMPARE(KindOfTable(QStringLiteral("tbMenu_Main_Sub"), QStringLiteral("sub_id")), NodeKind::Sub);
    QCOMPARE(KindOfTable(QStringLiteral("tbMenu_Main_Sub"), QStringLiteral("menu_id")), NodeKind::None);
}

// The expected remains trace the fixture below. Removing menu 1 takes sub-menus 10 and 11 and
// items 100 and 101, leaving 102, 12 and 2. Removing sub-menu 10 takes item 100 alone. In the
// refused case the full fixture must survive, including item 100, which belongs to the sub-menu
// being removed.
void TstMenuAdmin::removeNode_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("left"); // list ids left, then sub ids, then menu ids
    for (const QString b : {"sqlite", "postgres"}) {
        QTest::newRow(qPrintable(b + "/main")) << b << "#MAI1" << false << QStringList{"102", "12", "2"};
        QTest::newRow(qPrintable(b + "/sub")) << b << "#SUB10" << false << QStringList{"101,102", "11,12", "1,2"};
        QTest::newRow(qPrintable(b + "/item")) << b << "#ITM100" << false << QStringList{"101,102", "10,11,12", "1,2"};
        QTest::newRow(qPrintable(b + "/sub refused")) << b << "#SUB10" << true << QStringList{"100,101,102", "10,11,12", "1,2"};
    }
}

void TstMenuAdmin::removeNode()
{
    QFETCH(QString, backend);
    QFETCH(QString, key);
    QFETCH(bool, refused);
    QFETCH(QStringList, left);
    OPEN_DB(db, backend);
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu_Main (menu_id, descrit) VALUES (1, 'Um'), (2, 'Dois')")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit) VALUES (10, 1, 'A'), "
                                   "(11, 1, 'B'), (12, 2, 'C')")));
    // item 101 hangs under sub-menu 12 of menu 2 but names menu 1: it goes with menu 1
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, descrit) VALUES "
                                   "(100, 1, 10, 'x'), (101, 1, 12, 'y'), (102, 2, 12, 'z')")));
    // Every item gets one row in each of the four side tables, so after a removal the list_ids
    // left there must equal the items left.
    for (const char* t : {"tbMenu_Main_Items_Fields", "tbMenu_Main_Items_Fields_Order"})
        QVERIFY(exec(c, QStringLiteral("INSERT INTO %1 (list_id, id, descrit) VALUES (100, 0, 'a'), (101, 0, 'b'), "
                                       "(102, 0, 'c')").arg(QLatin1String(t))));
    for (const char* t : {"tbMenu_Main_Items_Fields_UserDefaults", "tbMenu_Main_Items_Fields_Order_UserDefaults"})
        QVERIFY(exec(c, QStringLiteral("INSERT INTO %1 (id, list_id, descrit, user_descrit) VALUES (0, 100, 'a', 'ana'), "
                                       "(0, 101, 'b', 'ana'), (0, 102, 'c', 'rui')").arg(QLatin1String(t))));
    // The trigger blocks the sub-menu's own deletion, which has to undo whatever the same removal
    // deleted before it.
    if (refused)
        QVERIFY(refuseDelete(c, QStringLiteral("tbMenu_Main_Sub"), QStringLiteral("sub_id"), 10));
    modErrors::RtError err;
    QCOMPARE(RemoveNode(c, ParseNodeKey(key), &err), !refused);
    // "recusado" is the text raised by the trigger; contains is used because a driver may wrap it
    // in words of its own.
    if (refused)
        QVERIFY(err.description.contains(QLatin1String("recusado")));
    // Holds for both outcomes: a removal ends its transaction by commit or by rollback before
    // returning.
    QVERIFY(!c.InTransaction());
    // Joins the first column with commas, for example "101,102", and gives an empty text when
    // there are no rows. The statements passed in need an ORDER BY, or the text would depend on
    // the backend's row order.
    auto ids = [&](const QString& sql) {
        QStringList out;
        auto rs = c.OpenRecordset(sql);
        for (; rs && !rs->EOF_(); rs->MoveNext())
            out << rs->Value(0).toString();
        return out.join(QLatin1Char(','));
    };
    const QString items = ids(QStringLiteral("SELECT list_id FROM tbMenu_Main_Items ORDER BY list_id"));
    QCOMPARE((QStringList{items, ids(QStringLiteral("SELECT sub_id FROM tbMenu_Main_Sub ORDER BY sub_id")),
                          ids(QStringLiteral("SELECT menu_id FROM tbMenu_Main ORDER BY menu_id"))}),
             left);
    // an item's field rows and every user's layout go with it, and only with it
    for (const char* t : {"tbMenu_Main_Items_Fields", "tbMenu_Main_Items_Fields_Order",
                          "tbMenu_Main_Items_Fields_UserDefaults", "tbMenu_Main_Items_Fields_Order_UserDefaults"})
        QCOMPARE(ids(QStringLiteral("SELECT DISTINCT list_id FROM %1 ORDER BY list_id").arg(QLatin1String(t))), items);
}

// Takes one database through inserts, updates and picker statements; later steps build on the rows
// of earlier ones, so their order matters.
void TstMenuAdmin::menuRows()
{
    QFETCH(QString, backend);
    OPEN_DB(db, backend);
    modErrors::RtError err;
    // the first main menu of an empty table gets 1, the next 2; blank texts are empty, never Null
    qint32 id = 0;
    // The braces follow the field order of MainMenuRow: descrit, obs, className, ordem, tipo. The
    // apostrophe in the name must come back unchanged, and the surrounding spaces must go.
    QVERIFY(SaveMainMenu(c, &id, {QStringLiteral("  D'Ouro  "), QStringLiteral("   "), QString(), 0, qv::Null()}, &err));
    QCOMPARE(id, 1);
    // Zero asks for an insert; the highest key is 1 by now, so the new one is 2.
    qint32 second = 0;
    QVERIFY(SaveMainMenu(c, &second, {QStringLiteral("Dois"), QString(), QStringLiteral("Mod.Classe"), 7, 2}, &err));
    QCOMPARE(second, 2);
    QVariantMap row;
    bool found = false;
    QVERIFY(ReadMainMenu(c, 1, &row, &found, &err) && found);
    QCOMPARE(row.value("descrit").toString(), QStringLiteral("D'Ouro"));
    QCOMPARE(row.value("obs"), QVariant(QString("")));
    QCOMPARE(row.value("class"), QVariant(QString("")));
    QVERIFY(qv::IsNull(row.value("tipo")));
    QVERIFY(qv::IsNull(row.value("users_groups")));
    // an update changes the row and leaves its access alone
    QVERIFY(exec(c, QStringLiteral("UPDATE tbMenu_Main SET users_groups = 'ALL' WHERE menu_id = 2")));
    // The key is 2 and no longer 0, so this call updates; obs and class are emptied, while
    // users_groups must keep 'ALL'.
    QVERIFY(SaveMainMenu(c, &second, {QStringLiteral("Novo"), QString(), QString(), 3, 1}, &err));
    QCOMPARE(second, 2);
    QVERIFY(ReadMainMenu(c, 2, &row, &found, &err) && found);
    QCOMPARE(row.value("descrit").toString(), QStringLiteral("Novo"));
    QCOMPARE(row.value("users_groups").toString(), QStringLiteral("ALL"));
    // sub-menus likewise
    qint32 sub = 0;
    // The braces follow SubMenuRow: menuId, descrit, ordem. Sub-menus have a key sequence of their
    // own, so this one gets 1 although menus 1 and 2 exist.
    QVERIFY(SaveSubMenu(c, &sub, {2, QStringLiteral(" Mensais "), 1}, &err));
    QCOMPARE(sub, 1);
    QCOMPARE(scalar(c, QStringLiteral("SELECT descrit FROM tbMenu_Main_Sub WHERE sub_id = 1")).toString(), QStringLiteral("Mensais"));
    QCOMPARE(scalar(c, QStringLiteral("SELECT menu_id FROM tbMenu_Main_Sub WHERE sub_id = 1")).toInt(), 2);
    // the pickers' statements: the menus in order, the sub-menus of the menu bound
    auto menus = c.OpenRecordset(PickerSql::MainMenus());
    QVERIFY(menus && !menus->EOF_());
    QCOMPARE(menus->Value(QStringLiteral("menu_id")).toInt(), 1); // ordem 0 before ordem 3
    auto subs = c.OpenRecordset(PickerSql::SubMenus(), {2});
    QVERIFY(subs && !subs->EOF_());
    QCOMPARE(subs->Value(QStringLiteral("descrit")).toString(), QStringLiteral("Mensais"));
    // Menu 1 has no sub-menus, so the bound id must leave the recordset at its end from the start.
    QVERIFY(c.OpenRecordset(PickerSql::SubMenus(), {1})->EOF_());
    // These two are checked for running on the backend alone; OPEN_DB clears the menu tables but
    // not the search tables, so their contents are not assumed.
    QVERIFY(c.OpenRecordset(PickerSql::Searches()));
    QVERIFY(c.OpenRecordset(PickerSql::SearchTables(), {1}));
}

// Saves an item with its two lists, reads it back, then forces a failure in the second save and
// checks that the first state is intact.
void TstMenuAdmin::itemSave()
{
    QFETCH(QString, backend);
    OPEN_DB(db, backend);
    modErrors::RtError err;
    ItemRow item;
    const QStringList flags{"novo", "abrir", "apagar", "imprimir", "pesquisa", "startup", "has_security"};
    // Filling the map from ItemColumns() gives every written column a value before a few are
    // overridden below, and keeps the test in step when the column list changes.
    for (const QString& col : ItemColumns())
        item.values.insert(col, flags.contains(col) ? QVariant(0) : qv::Null());
    item.values.insert("menu_id", 1);
    item.values.insert("descrit", QStringLiteral("Lista"));
    item.values.insert("ordem", 4);
    item.values.insert("novo", 1);
    // The three entries get ids 0, 1 and 2. The blank one is kept in the table as a Null at id 1
    // but skipped on reading, so the list comes back as nome, chave.
    item.fields = {QStringLiteral(" nome "), QStringLiteral("   "), QStringLiteral("chave")};
    item.order = {QStringLiteral("nome")};
    // the first item of an empty table gets 1 and its fields ids from 0; blank entries are Null
    qint32 id = 0;
    QVERIFY(SaveItem(c, &id, item, &err));
    QCOMPARE(id, 1);
    ItemRow back;
    bool found = false;
    QVERIFY(ReadItem(c, 1, &back, &found, &err) && found);
    QCOMPARE(back.fields, (QStringList{"nome", "chave"}));
    QCOMPARE(back.order, QStringList{"nome"});
    // Looks at the table directly, since ReadItem hides the Null row that holds position 1.
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields WHERE list_id = 1 AND id = 1 AND descrit IS NULL")), 1);
    QCOMPARE(back.values.value("novo").toInt(), 1);
    QVERIFY(qv::IsNull(back.values.value("users_groups")));
    // a save that fails half-way (a field row the table refuses) leaves row and lists as they were
    QVERIFY(exec(c, QStringLiteral("UPDATE tbMenu_Main_Items SET users_groups = '$0001' WHERE list_id = 1")));
    // Replacing the order list means deleting its old row, which the trigger refuses. The item row
    // has been updated to "Mudada" by then, so finding "Lista" afterwards proves the rollback.
    QVERIFY(refuseDelete(c, QStringLiteral("tbMenu_Main_Items_Fields_Order"), QStringLiteral("list_id"), 1));
    item.values.insert("descrit", QStringLiteral("Mudada"));
    item.fields = {QStringLiteral("outra")};
    QVERIFY(!SaveItem(c, &id, item, &err));
    QCOMPARE(id, 1);
    QVERIFY(ReadItem(c, 1, &back, &found, &err) && found);
    QCOMPARE(back.values.value("descrit").toString(), QStringLiteral("Lista"));
    QCOMPARE(back.fields, (QStringList{"nome", "chave"}));
    QVERIFY(!c.InTransaction());
}

// The first column is the database that receives the copy, the second the one it is read from.
void TstMenuAdmin::copySearch_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("foreign");
    QTest::newRow("sqlite from sqlite") << "sqlite" << "sqlite";
    QTest::newRow("postgres from sqlite") << "postgres" << "sqlite";
    QTest::newRow("sqlite from postgres") << "sqlite" << "postgres";
}

void TstMenuAdmin::copySearch()
{
    QFETCH(QString, local);
    QFETCH(QString, foreign);
    // OPEN_DB handles one database, so the skip is written out here: it applies when either side
    // needs PostgreSQL.
    if ((local == QLatin1String("postgres") || foreign == QLatin1String("postgres")) && !qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL cluster");
    // Two separate databases even when both use the same backend; l receives and f supplies.
    qv::test::TestDatabase here(local), there(foreign);
    QVERIFY(here.ok() && there.ok());
    qv::db::Connection& l = here.connection();
    qv::db::Connection& f = there.connection();
    // The foreign definition 4 under the key " CONTACTOS01 ": texts to trim and to drop, numbers as text.
    QVERIFY(exec(f, QStringLiteral("DELETE FROM tbPesquisas WHERE pesquisa_id = 4")));
    for (const char* t : {"tbPesquisas_Fields", "tbPesquisas_List", "tbPesquisas_Conditions", "tbPesquisas_Tables"})
        QVERIFY(exec(f, QStringLiteral("DELETE FROM %1 WHERE pesquisa_id = 4").arg(QLatin1String(t))));
    // The title has spaces to trim, help_file is blank and should arrive as Null, and dsum1 is
    // Null already.
    QVERIFY(exec(f, QStringLiteral("INSERT INTO tbPesquisas (pesquisa_id, chave, title, primary_key, help_file, dsum1, opcoes) "
                                   "VALUES (4, 'CONTACTOS01', '  Contactos importados  ', 'contacto_id', '   ', NULL, 1)")));
    // Field 1 has a caption to trim and a width; field 2 has an empty caption and a Null width,
    // and both should arrive as Null.
    QVERIFY(exec(f, QStringLiteral("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, width, type) VALUES "
                                   "(4, 1, 'nome_union', ' Nome importado ', 2000, 'Text'), (4, 2, 'chave', '', NULL, 'Text')")));
    QVERIFY(exec(f, QStringLiteral("INSERT INTO tbPesquisas_Conditions (pesquisa_id, id, image_id, field, type, valor) VALUES "
                                   "(4, 1, 1, 'genero_id', 'Long', '1'), (4, 2, 2, 'genero_id', 'Long', '2')")));
    QVERIFY(exec(f, QStringLiteral("INSERT INTO tbPesquisas_Tables (pesquisa_id, id, name, sql_descrit) VALUES "
                                   "(4, 1, 'Contactos', 'SELECT * FROM tbContactos')")));
    // The key is found despite surrounding spaces and different case; an unknown key gives 0,
    // which therefore means no match.
    QCOMPARE(FindForeignSearch(f, QStringLiteral("  contactos01 ")), 4);
    QCOMPARE(FindForeignSearch(f, QStringLiteral("nenhuma")), 0);

    // Locally: definition 4 under another key, per-user rows and each user's own placement.
    QVERIFY(exec(l, QStringLiteral("DELETE FROM tbPesquisas WHERE pesquisa_id = 4")));
    // The local definition shares the id 4 but not the key, so the copy has to replace by id.
    QVERIFY(exec(l, QStringLiteral("INSERT INTO tbPesquisas (pesquisa_id, chave, title) VALUES (4, 'ANTIGA', 'Antiga')")));
    // The three per-user rows meet different ends: the list and field defaults refer to columns of
    // the old definition and must go, whereas the window position in tbPesquisas_UserDefaults must
    // stay.
    QVERIFY(exec(l, QStringLiteral("INSERT INTO tbPesquisas_List_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (4, 0, 'x', 'ana')")));
    QVERIFY(exec(l, QStringLiteral("INSERT INTO tbPesquisas_Fields_UserDefaults (pesquisa_id, user_descrit, name, width) VALUES (4, 'ana', 'x', 5)")));
    QVERIFY(exec(l, QStringLiteral("INSERT INTO tbPesquisas_UserDefaults (pesquisa_id, user_descrit, window_left) VALUES (4, 'ana', 10)")));
    // Taken after 'ANTIGA' was inserted, so a copy that replaces definition 4 leaves the count
    // unchanged.
    const qint64 before = count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas"));
    bool exists = false;
    QVERIFY(LocalSearchExists(l, 4, &exists, nullptr) && exists);

    // A foreign table lacking a listed column rolls everything back.
    QVERIFY(exec(f, QStringLiteral("DROP TABLE tbPesquisas_Print_Order")));
    QVERIFY(exec(f, QStringLiteral("CREATE TABLE tbPesquisas_Print_Order (pesquisa_id INTEGER, id INTEGER)")));
    modErrors::RtError err;
    QVERIFY(!CopySearch(l, f, 4, &err));
    QVERIFY(!l.InTransaction());
    // The old key and the per-user list row are both still there, so neither the replacement nor
    // the clean-up outlives the failed copy.
    QCOMPARE(scalar(l, QStringLiteral("SELECT chave FROM tbPesquisas WHERE pesquisa_id = 4")).toString(), QStringLiteral("ANTIGA"));
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_List_UserDefaults WHERE pesquisa_id = 4")), 1);

    // The same table again, now with descrit; it stays empty, so the copy has nothing to bring
    // over from it.
    QVERIFY(exec(f, QStringLiteral("DROP TABLE tbPesquisas_Print_Order")));
    QVERIFY(exec(f, QStringLiteral("CREATE TABLE tbPesquisas_Print_Order (pesquisa_id INTEGER, id INTEGER, descrit TEXT)")));
    // QVERIFY2 prints the error's description if the copy fails.
    QVERIFY2(CopySearch(l, f, 4, &err), qPrintable(err.description));
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas")), before);
    QCOMPARE(scalar(l, QStringLiteral("SELECT chave FROM tbPesquisas WHERE pesquisa_id = 4")).toString(), QStringLiteral("CONTACTOS01"));
    QCOMPARE(scalar(l, QStringLiteral("SELECT title FROM tbPesquisas WHERE pesquisa_id = 4")).toString(), QStringLiteral("Contactos importados"));
    // All conditions stand in one WHERE clause, so a single row has to meet them together, and IS
    // NULL lets the database tell Null from an empty text.
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas WHERE pesquisa_id = 4 AND help_file IS NULL AND dsum1 IS NULL AND opcoes = 1")), 1);
    QCOMPARE(scalar(l, QStringLiteral("SELECT caption FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND id = 1")).toString(), QStringLiteral("Nome importado"));
    QCOMPARE(scalar(l, QStringLiteral("SELECT width FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND id = 1")).toInt(), 2000);
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND id = 2 AND caption IS NULL AND width IS NULL")), 1);
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_Conditions WHERE pesquisa_id = 4")), 2);
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_List_UserDefaults WHERE pesquisa_id = 4")), 0);
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_Fields_UserDefaults WHERE pesquisa_id = 4")), 0);
    // The user's window position survives the replacement, while the two counts before it must be
    // 0.
    QCOMPARE(count(l, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_UserDefaults WHERE pesquisa_id = 4")), 1);
}

void TstMenuAdmin::foreignIsReadOnly()
{
    QFETCH(QString, backend);
    OPEN_DB(db, backend);
    qv::db::Connection other;
    // Opens the database that c already uses a second time, so the refusal below comes from the
    // way it was opened and not from a missing table.
    QVERIFY(OpenForeign(other, db->connectionString()));
    // Execute reports failure as a negative number. The SELECT after it shows that the connection
    // itself works and that just writing is refused.
    QVERIFY(other.Execute(QStringLiteral("DELETE FROM tbMenu")) < 0);
    QVERIFY(other.Execute(QStringLiteral("SELECT 1")) >= 0);
    // a mistyped file name opens nothing and creates nothing
    QTemporaryDir dir;
    // The path lies in a temporary directory that is deleted with dir, and nothing creates the
    // file beforehand.
    const QString missing = dir.filePath(QStringLiteral("nao_existe.qvdb"));
    // other is still open from the first call and is reused on purpose.
    QVERIFY(!OpenForeign(other, QStringLiteral("Data Source=sqlite:%1;Initial Catalog=X").arg(missing)));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(!OpenForeign(other, QStringLiteral("isto não é uma ligação")));
    // State 0 means closed: a failed OpenForeign does not leave the earlier connection open.
    QCOMPARE(other.State(), 0);
}

// Generates main() for the class. The moc output is included after it because a class with
// Q_OBJECT declared in a source file needs its generated code compiled in that same file.
QTEST_MAIN(TstMenuAdmin)
#include "tst_menuadmin.moc"
