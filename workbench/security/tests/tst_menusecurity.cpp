// The menu administration's windows on the demo database of each backend, as the administrator and a user
// meet them: "Segurança" from the desktop, the tree and its pop-up, the editors, the access editor with a
// picker double, the next login's desktop, removal, the imports from a second database (also of the other
// backend) and two administrators saving new items at once.
#include "components.h"
#include "connection.h"
#include "definition.h"
#include "listquery.h"
#include "dataenv.h"
#include "faultlog.h"
#include "frmmain.h"
#include "frmmainmenus.h"
#include "frmsecurity.h"
#include "frmsecurityattributes.h"
#include "frmtb.h"
#include "frmtbmenumain.h"
#include "frmtbmenumainitems.h"
#include "frmtbmenumainsub.h"
#include "iusergrouppicker.h"
#include "menunodes.h"
#include "menurows.h"
#include "modsession.h"
#include "prompter.h"
#include "securityfixture.h"
#include "outside.h"
#include "testsupport.h"
#include "desktoplist.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

using namespace qv::workbench;
using namespace qv::menuadmin;
using namespace securitytest;

namespace {

// The user and group picker as the access editor creates it: answers what the test put here.
struct PickerScript {
    // Handed back unchanged by PickerDouble. Each entry is a kind letter followed by a code, as in
    // "U&0002" for a user or "G$0002" for a group.
    QStringList users, groups;
    int calls = 0;
    // Rewritten on each pick, so it tells only about the latest one: true when the editor passed a
    // live qv::db::Connection.
    bool connectionGiven = false;
};
// Global because the registered factory builds a PickerDouble without arguments and the tests
// never hold that instance. init() resets it, so answers do not leak from one test into the next.
PickerScript g_picker;

// Stands in for the real picker under its class id. Q_INVOKABLE puts both methods in the
// meta-object, so a caller that holds only a QObject can reach them by name.
class PickerDouble : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QStringList PickUsers(QObject* connection) { return pick(connection, g_picker.users); }
    Q_INVOKABLE QStringList PickGroups(QObject* connection) { return pick(connection, g_picker.groups); }

private:
    // qobject_cast gives null both for a null pointer and for an object of another class, so
    // connectionGiven is false in either case.
    static QStringList pick(QObject* connection, const QStringList& answer)
    {
        ++g_picker.calls;
        g_picker.connectionGiven = qobject_cast<qv::db::Connection*>(connection) != nullptr;
        return answer;
    }
};

// Answers the real picker's window once it shows: chooses the rows with these texts and confirms.
void answerPicker(const QStringList& texts)
{
    // Must be armed before the click that opens the picker: the timer then fires from the event
    // loop that runs while the dialog is up. It polls every 20 ms until the window appears.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, texts] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            // Hidden dialogs are passed over, so a picker that was already answered but not yet
            // deleted is not taken for the new one.
            if (!d || d->objectName() != QLatin1String("frmPickUsersGroups") || !d->isVisible())
                continue;
            // The timer is stopped before accept() so that it cannot fire again, and deleted later
            // because this lambda belongs to it and is still running.
            timer->stop();
            timer->deleteLater();
            auto* list = d->findChild<QListWidget*>(QStringLiteral("List1"));
            // Each row is set one way or the other, which also clears rows the dialog had selected
            // by itself. Row texts are trimmed before the comparison, so padding in the list does
            // not matter.
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setSelected(texts.contains(list->item(i)->text().trimmed()));
            d->accept();
            return;
        }
    });
    timer->start();
}

// Objects released with deleteLater() stay alive until a DeferredDelete event is delivered, and a
// test function does not return to the event loop by itself. The null receiver delivers those
// events for all objects.
void flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The windows of a kind that owner shows now.
template <class T> QList<T*> shown(QWidget* owner)
{
    // Without this, a window that was closed with a deferred delete could still be found among the
    // owner's children.
    flush();
    QList<T*> out;
    for (T* w : owner->findChildren<T*>())
        if (w->isVisible())
            out << w;
    return out;
}

// Finds a control by its object name, at any depth below w; the result is null when there is none
// of that name and type.
template <class T> T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

// The match is exact and case-sensitive. A text that is not in the list gives index -1, which
// leaves the box with no selection instead of raising an error here.
void choose(QComboBox* combo, const QString& text)
{
    combo->setCurrentIndex(combo->findText(text));
}

// A log that cannot be opened reads as an empty string, so a test that expects an entry fails on
// its contains() check.
QString faultLog()
{
    QFile log(qv::FaultLogPath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// Keys come out parent first, then its children, row by row. Callers rely on that order when they
// take the first key as the top node.
QStringList treeKeys(QTreeWidget* tree)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        keys << (*it)->data(0, Qt::UserRole).toString();
    return keys;
}

// The position in the result is also the index of the menu's control, so indexOf() on a text gives
// the argument that Item_Texto_Click expects.
QStringList menuTexts(FrmMain& f)
{
    QStringList texts;
    for (int i = 0; i < f.MenuCount(); ++i)
        texts << static_cast<QLabel*>(f.Control(QStringLiteral("Item_Texto"), i))->text();
    return texts;
}

// "ana" (&0002) in the new group "$0002"; "eva" (&0003) in no group, yet named by "#7500".
bool seedUsers(qv::db::Connection& c)
{
    // The links go first because they are found through the users' and groups' codes; once those
    // rows are deleted, the subqueries would match nothing. "ok &=" does not short-circuit, so the
    // later statements run even after a failure.
    bool ok = exec(c, QStringLiteral("DELETE FROM tbGroups_Users_Links WHERE user_id IN (SELECT user_id FROM tbUsers "
                                     "WHERE code IN ('&0002', '&0003')) OR group_id IN (SELECT group_id FROM tbGroups WHERE code = '$0002')"));
    // Also matched by name, so a user called "ana" or "eva" under another code cannot remain
    // beside the new one.
    ok &= exec(c, QStringLiteral("DELETE FROM tbUsers WHERE code IN ('&0002', '&0003') OR descrit IN ('ana', 'eva')"));
    ok &= exec(c, QStringLiteral("DELETE FROM tbGroups WHERE code = '$0002'"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0002', 'ana', 0)"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0003', 'eva', 0)"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0002', 'Relatórios')"));
    // The two tables are joined without a condition, but each code picks one row, so one link is
    // written with whatever ids the database gave them.
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, "
                                 "g.group_id, 1 FROM tbUsers u, tbGroups g WHERE u.code = '&0002' AND g.code = '$0002'"));
    // users_groups holds codes strung together without a separator, the first character telling
    // the kind: "$0001&0003" is group $0001 followed by user &0003.
    ok &= exec(c, QStringLiteral("UPDATE tbSecurityPolicies SET users_groups = '$0001&0003' WHERE code = '#7500'"));
    return ok;
}

// Counts rows with a description in the three menu tables, which is the number of nodes the
// administrator's tree is expected to show. With 4 menus, 3 sub-menus and 6 items it would be 13.
qint64 nodeCount(qv::db::Connection& c)
{
    return count(c, QStringLiteral("SELECT (SELECT COUNT(*) FROM tbMenu_Main WHERE descrit IS NOT NULL) + "
                                   "(SELECT COUNT(*) FROM tbMenu_Main_Sub WHERE descrit IS NOT NULL) + "
                                   "(SELECT COUNT(*) FROM tbMenu_Main_Items WHERE descrit IS NOT NULL)"));
}

// The desktop tree key of the demo list that only the administrators' group sees.
QString demoAdminItem(qv::db::Connection& c)
{
    // count() returns the number the query selects, so here it reads an id and not a number of
    // rows. The query is meant to match the one demo item whose access is exactly "$0001".
    return QStringLiteral("#SQL%1").arg(count(c, QStringLiteral("SELECT list_id FROM tbMenu_Main_Items WHERE users_groups = '$0001'")));
}

// Opens the editor the way the menu command does and returns the first visible one, or null. This
// identifies the new editor only while no other access editor of sec is open; popupAndDoubleClick
// has two and searches for itself.
FrmSecurityAttributes* editAccess(FrmSecurity* sec, const QString& key)
{
    sec->SelectNode(key);
    sec->mnSecurity_Click();
    return shown<FrmSecurityAttributes>(sec).value(0);
}

// Undoes refuseDelete. An SQLite trigger is dropped by name alone, while a PostgreSQL trigger
// belongs to a table and calls a function. There the trigger has to go first, because the function
// cannot be dropped while the trigger depends on it.
bool dropRefusal(qv::db::Connection& c, const QString& table)
{
    if (c.backend() == qv::db::Backend::SQLite)
        return exec(c, QStringLiteral("DROP TRIGGER tr_refuse"));
    return exec(c, QStringLiteral("DROP TRIGGER tr_refuse ON %1").arg(table)) && exec(c, QStringLiteral("DROP FUNCTION fn_refuse()"));
}

} // namespace

// Drives the real windows through their handlers and checks both what they show and what the
// tables hold. Each test gets fresh sandbox directories, a scripted prompter and an empty picker
// script from init(), then a seeded database from open(). Prompt answers are queued before the
// call that asks for them. cleanup() takes all of it down again, windows first.
class TstMenuSecurity : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    // Qt Test runs a slot once for each row its _data function adds; OPEN_OR_SKIP fetches the
    // "backend" column of that row.
    void administratorRoad_data() { qv::test::AddBackendRows(); }
    void administratorRoad();
    void ungroupedUserHasNoSecurity_data() { qv::test::AddBackendRows(); }
    void ungroupedUserHasNoSecurity();
    void popupAndDoubleClick_data() { qv::test::AddBackendRows(); }
    void popupAndDoubleClick();
    void itemImports_data() { qv::test::AddBackendRows(); }
    void itemImports();
    void failedLoadRefusesSave_data() { qv::test::AddBackendRows(); }
    void failedLoadRefusesSave();
    void itemEditorForm_data() { qv::test::AddBackendRows(); }
    void itemEditorForm();
    void searchImport_data();
    void searchImport();
    // Has no _data function because it depends on two PostgreSQL sessions writing at the same
    // time; it opens that backend itself.
    void newItemsAtOnce();
    void realPicker_data() { qv::test::AddBackendRows(); }
    void realPicker();

private:
    // What addThroughEditors created and the later steps look up. nextMenu and menuKey name the
    // same menu, as an id and as a tree key. The field order matters: the struct is filled by a
    // braced list and unpacked by structured bindings.
    struct Road {
        qint64 nextMenu = 0;
        QString menuKey;
        qint64 subId = 0, itemId = 0;
    };
    // the administrator's road, step by step
    void addThroughEditors(FrmSecurity* sec, qv::db::Connection& c, Road* r);
    void setAccess(FrmSecurity* sec, qv::db::Connection& c, const Road& r);
    void anaSees(const Road& r);
    // Declared, and so created, in the order directories, prompter, database; cleanup() resets
    // them in the reverse order.
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    bool open(const QString& backend, const QString& user);
    // Valid only between init() and cleanup(), while m_prompter is set.
    qv::ScriptedPrompter& p() { return m_prompter->p; }
};

void TstMenuSecurity::initTestCase()
{
    // Runs once, before the first test. The factory returns a new double for each object created;
    // they all answer from g_picker, so it does not matter which instance an editor gets.
    qv::outside::RegisterOutsideComponents();
    qv::Components::RegisterClass(qv::UserGroupPickerClassId, [] { return new PickerDouble; });
}

void TstMenuSecurity::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    g_picker = {};
}

void TstMenuSecurity::cleanup()
{
    // Printed before anything is torn down, while the sandbox directories of this test still
    // exist.
    if (QTest::currentTestFailed())
        qWarning().noquote() << "fault log:" << faultLog();
    // Windows go before the database, since the editors were built on a reference to its
    // connection and must not outlive it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<FrmMain*>(w) || w->objectName().startsWith(QLatin1String("frm")))
            delete w;
    flush();
    // Clears the shared pointer before m_db is destroyed, so that it never points to a dead
    // connection.
    Data::SetSqlServer(nullptr);
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

// Builds the database, seeds it and sets the session as a login would have left it. It has to run
// before the first FrmMain is constructed, because the desktop takes the user and the connection
// from this shared state. On false the session is left as it was.
bool TstMenuSecurity::open(const QString& backend, const QString& user)
{
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    if (!m_db->ok()) {
        qWarning() << m_db->error();
        return false;
    }
    if (!seedUsers(m_db->connection()))
        return false;
    Data::SetSqlServer(&m_db->connection());
    modSession::CUser() = user;
    modSession::CPassword() = QStringLiteral("scrambled");
    modSession::strREGKEY() = QStringLiteral("CONTABILIDADE");
    return true;
}

// A macro and not a function because QSKIP and QVERIFY work by returning from the function they
// are written in; inside a helper they would leave the helper and the test would go on. It also
// leaves "backend" and "c" declared in the test's own scope.
#define OPEN_OR_SKIP(user)                                                                                             \
    QFETCH(QString, backend);                                                                                          \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                        \
        QSKIP("no PostgreSQL cluster");                                                                                \
    QVERIFY(open(backend, user));                                                                                      \
    qv::db::Connection& c = m_db->connection()

// Adds a main menu, a sub-menu below it and an item below that, each through the chooser and its
// editor. r is written only at the very end, so it keeps its defaults when a check fails earlier;
// the caller must test for failure before using it.
void TstMenuSecurity::addThroughEditors(FrmSecurity* sec, qv::db::Connection& c, Road* r)
{
    // a main menu: the next menu_id, its node selected
    const qint64 nextMenu = count(c, QStringLiteral("SELECT MAX(menu_id) + 1 FROM tbMenu_Main"));
    // nextMenu was read before the editor opens, so the checks below compare the saved row with a
    // key worked out independently: with a highest menu_id of 5, the new menu must be 6.
    sec->mnAdicionar_Click();
    FrmTb* chooser = shown<FrmTb>(sec).value(0);
    // The chooser starts on option 1, the main menu. Option 2 leads to the sub-menu editor and
    // option 3 to the item editor.
    QVERIFY(chooser && chooser->Option(1)->isChecked());
    chooser->Command1_Click();
    FrmTbMenuMain* mainEditor = shown<FrmTbMenuMain>(sec).value(0);
    QVERIFY(mainEditor && shown<FrmTb>(sec).isEmpty());
    // The blanks around the text are deliberate: the stored description is compared with
    // "Relatórios" without them, so the editor has to trim.
    child<QLineEdit>(mainEditor, "FXDescrit")->setText(QStringLiteral(" Relatórios "));
    child<QLineEdit>(mainEditor, "FXOrdem")->setText(QStringLiteral("9"));
    choose(child<QComboBox>(mainEditor, "FXTipo"), QStringLiteral("Lista de Opções"));
    mainEditor->Command1_Click();
    QVERIFY(shown<FrmTbMenuMain>(sec).isEmpty());
    const QString menuKey = NodeKeyText(NodeKind::Main, nextMenu);
    QCOMPARE(FrmSecurity::KeyOf(sec->TreeView1()->currentItem()), menuKey);
    QCOMPARE(scalar(c, QStringLiteral("SELECT descrit FROM tbMenu_Main WHERE menu_id = ?"), {nextMenu}).toString(),
             QStringLiteral("Relatórios"));

    // a sub-menu: refused without a main menu, then saved under "Relatórios"
    sec->mnAdicionar_Click();
    chooser = shown<FrmTb>(sec).value(0);
    chooser->Option(2)->setChecked(true);
    chooser->Command1_Click();
    FrmTbMenuMainSub* subEditor = shown<FrmTbMenuMainSub>(sec).value(0);
    QVERIFY(subEditor);
    child<QLineEdit>(subEditor, "FXDescrit")->setText(QStringLiteral("Mensais"));
    // Taken after the editor is open and before the refused save, so an equal count afterwards
    // shows that the refusal wrote no row.
    const qint64 subsBefore = count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Sub"));
    subEditor->Command1_Click();
    QCOMPARE(p().messages().last(), QStringLiteral("Tem de indicar o Menu Principal"));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Sub")), subsBefore);
    // The editor stays open after the refusal and keeps the typed description, so the same window
    // only needs its main menu before it is saved again.
    QVERIFY(subEditor->isVisible());
    choose(child<QComboBox>(subEditor, "FXMenu_ID"), QStringLiteral("Relatórios"));
    subEditor->Command1_Click();
    const qint64 subId = count(c, QStringLiteral("SELECT sub_id FROM tbMenu_Main_Sub WHERE descrit = 'Mensais'"));
    QCOMPARE(FrmSecurity::KeyOf(sec->TreeView1()->currentItem()), NodeKeyText(NodeKind::Sub, subId));
    // The right key alone would not show where the node hangs; the parent has to be the menu that
    // was just created.
    QCOMPARE(FrmSecurity::KeyOf(sec->TreeView1()->currentItem()->parent()), menuKey);

    // an item over the users search, columns and order typed in; "x1" as order is refused
    sec->mnAdicionar_Click();
    chooser = shown<FrmTb>(sec).value(0);
    chooser->Option(3)->setChecked(true);
    chooser->Command1_Click();
    FrmTbMenuMainItems* item = shown<FrmTbMenuMainItems>(sec).value(0);
    QVERIFY(item);
    // The main menu is chosen first because that choice fills the sub-menu box. "Relatórios" is
    // new and has only "Mensais", hence the count of 1 below.
    choose(child<QComboBox>(item, "FXMenu_ID"), QStringLiteral("Relatórios"));
    QCOMPARE(child<QComboBox>(item, "FXSub_ID")->count(), 1);
    choose(child<QComboBox>(item, "FXSub_ID"), QStringLiteral("Mensais"));
    choose(child<QComboBox>(item, "FXTask"), QStringLiteral("SQL"));
    child<QLineEdit>(item, "FXDescrit")->setText(QStringLiteral("Utilizadores por nome"));
    child<QLineEdit>(item, "FXSQL_Command")->setText(QStringLiteral("SELECT user_id, code, descrit, disabled FROM tbUsers"));
    // The search is chosen before the table, since FXTabela takes its entries from the chosen
    // search.
    choose(child<QComboBox>(item, "FXPesquisa_ID"), QStringLiteral("USERS01"));
    QVERIFY(child<QComboBox>(item, "FXTabela")->count() >= 1);
    choose(child<QComboBox>(item, "FXTabela"), QStringLiteral("Utilizadores"));
    child<QCheckBox>(item, "FXAbrir")->setChecked(true);
    for (const char* typed : {"descrit", "code"}) {
        // Queued ahead of ListAdicionar, which asks for the value and adds the answer before it
        // returns. List 1 holds the columns and list 2 the sort order.
        p().answer(QString::fromLatin1(typed));
        item->ListAdicionar(1);
    }
    p().answer(QStringLiteral("descrit"));
    item->ListAdicionar(2);
    QCOMPARE(p().shown.last().text, QStringLiteral("Digite valor:"));
    QCOMPARE(item->Entries(1), (QStringList{"descrit", "code"}));
    const qint64 itemsBefore = count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items"));
    // The item is saved twice from one window: "x1" is refused with the message for "Ordem" and no
    // new row, then "1" goes through.
    child<QLineEdit>(item, "FXOrdem")->setText(QStringLiteral("x1"));
    item->Command1_Click();
    QCOMPARE(p().messages().last(), OrdemMessage());
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items")), itemsBefore);
    child<QLineEdit>(item, "FXOrdem")->setText(QStringLiteral("1"));
    item->Command1_Click();
    QVERIFY(shown<FrmTbMenuMainItems>(sec).isEmpty());
    const qint64 itemId = count(c, QStringLiteral("SELECT list_id FROM tbMenu_Main_Items WHERE descrit = 'Utilizadores por nome'"));
    // The new item must have taken the highest list_id, so no existing row was reused.
    QCOMPARE(itemId, count(c, QStringLiteral("SELECT MAX(list_id) FROM tbMenu_Main_Items")));
    QCOMPARE(FrmSecurity::KeyOf(sec->TreeView1()->currentItem()), NodeKeyText(NodeKind::Item, itemId));
    // An item saved without touching its access has Null in users_groups. setAccess later turns
    // this same column into "ALL".
    QVERIFY(qv::IsNull(scalar(c, QStringLiteral("SELECT users_groups FROM tbMenu_Main_Items WHERE list_id = ?"), {itemId})));

    *r = {nextMenu, menuKey, subId, itemId};
}

void TstMenuSecurity::setAccess(FrmSecurity* sec, qv::db::Connection& c, const Road& r)
{
    // The names bind in the order of Road's fields, so reordering the struct would silently swap
    // the ids here.
    const auto& [nextMenu, menuKey, subId, itemId] = r;
    // access: the menu for "$0002", the sub-menu for "&0002" (both through the picker), the item for all
    FrmSecurityAttributes* access = editAccess(sec, menuKey);
    QVERIFY(access);
    QCOMPARE(access->windowTitle(), QStringLiteral("Relatórios"));
    // Option2 stands for a list of users and groups and Option1 for everybody. A new menu opens on
    // the list, which is still empty.
    QVERIFY(access->Option2()->isChecked());
    QCOMPARE(access->ListView1()->topLevelItemCount(), 0);
    // Two groups are picked, but the expected list holds only "$0002": the kind letter is removed,
    // and "$0077", which has no group behind it in this test, is not added.
    g_picker.groups = {QStringLiteral("G$0002"), QStringLiteral("G$0077")};
    access->Toolbar2_ButtonClick(QStringLiteral("AdicionarGrupo"));
    access->Toolbar2_ButtonClick(QStringLiteral("AdicionarGrupo")); // a second pick adds nothing twice
    QVERIFY(g_picker.connectionGiven);
    QCOMPARE(access->Codes(), QStringList{"$0002"});
    access->Command1_Click();
    QCOMPARE(scalar(c, QStringLiteral("SELECT users_groups FROM tbMenu_Main WHERE menu_id = ?"), {nextMenu}).toString(),
             QStringLiteral("$0002"));
    access = editAccess(sec, NodeKeyText(NodeKind::Sub, subId));
    g_picker.users = {QStringLiteral("U&0002")};
    access->Toolbar2_ButtonClick(QStringLiteral("AdicionarUser"));
    QCOMPARE(access->ListView1()->topLevelItem(0)->text(0), QStringLiteral("ana "));
    access->Command1_Click();
    access = editAccess(sec, NodeKeyText(NodeKind::Item, itemId));
    // click() and not setChecked(), because only click() emits clicked() as a user's mouse would.
    access->Option1()->click();
    QVERIFY(!access->ListView1()->isEnabled());
    access->Command1_Click();
    // Access for everybody is stored as the word "ALL", not as a list of codes.
    QCOMPARE(scalar(c, QStringLiteral("SELECT users_groups FROM tbMenu_Main_Items WHERE list_id = ?"), {itemId}).toString(),
             QStringLiteral("ALL"));
}

void TstMenuSecurity::anaSees(const Road& r)
{
    // nextMenu and menuKey are unpacked only because a structured binding must name each field;
    // the Q_UNUSED lines keep the compiler quiet about them.
    const auto& [nextMenu, menuKey, subId, itemId] = r;
    Q_UNUSED(nextMenu);
    Q_UNUSED(menuKey);
    // ana's next login: the menu, its tree and the list with the typed columns in the typed order
    modSession::CUser() = QStringLiteral("ana");
    {
        // A new FrmMain plays the part of a new login: it is built after CUser changed, so its
        // menus are those of ana.
        FrmMain desk;
        const QStringList menus = menuTexts(desk);
        QVERIFY2(menus.contains(QStringLiteral("Relatórios")), qPrintable(menus.join(',')));
        // the demo list only the administrators see is not in her "Contactos"
        desk.Item_Texto_Click(int(menus.indexOf(QStringLiteral("Contactos"))));
        // The administrator's counterpart of this check is in administratorRoad, where the same
        // key is found in the same menu. Together they show that the access list hides the item
        // and that it is not simply absent.
        QVERIFY(!desk.CheckTreeItem(demoAdminItem(m_db->connection())));
        desk.Item_Texto_Click(int(menus.indexOf(QStringLiteral("Relatórios"))));
        QStringList keys;
        for (QTreeWidgetItemIterator it(desk.TreeView1()); *it; ++it)
            keys << (*it)->data(0, Qt::UserRole).toString();
        // Exactly these two nodes, sub-menu first. Ana gets here by all three kinds of access: the
        // menu through her group "$0002", the sub-menu through her own code "&0002" and the item
        // through "ALL".
        QCOMPARE(keys, (QStringList{QStringLiteral("#SUB%1").arg(subId), QStringLiteral("#SQL%1").arg(itemId)}));
        desk.NodeClick(QStringLiteral("#SQL%1").arg(itemId), 0);
        DesktopList* list = desk.ListArea();
        // The item was given the column names "descrit" and "code"; the headers must show the
        // captions "Nome" and "Código" in that same typed order.
        QCOMPARE(list->ListView1()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nome"));
        QCOMPARE(list->ListView1()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
        // With fewer than two rows the loop below would compare nothing and the order would go
        // unchecked.
        QVERIFY(list->RowCount() >= 2);
        for (int row = 1; row < list->RowCount(); ++row)
            QVERIFY(QString::localeAwareCompare(list->CellText(row - 1, 0).toLower(), list->CellText(row, 0).toLower()) <= 0);
        // no "Segurança" for her, and the command refuses
        QVERIFY(!desk.Menus()->Entry(QStringLiteral("mnSeguranca"))->isVisible());
        // Calls the handler directly, past the hidden entry, to show that the command checks the
        // permission itself and does not depend on the entry being invisible.
        desk.mnSeguranca_Click();
        QVERIFY(p().messages().last().startsWith(QStringLiteral("Não tem permissões para alterar")));
        QVERIFY(shown<FrmSecurity>(&desk).isEmpty());
    }
}

// One long story on one database: the administrator builds a menu, grants access, ana logs in,
// access is taken away and the sub-menu is removed. The order of the steps matters, since each
// works on rows and windows that the earlier ones left behind.
void TstMenuSecurity::administratorRoad()
{
    OPEN_OR_SKIP(QStringLiteral("sa"));
    auto main = std::make_unique<FrmMain>();
    QVERIFY(main->Menus()->Entry(QStringLiteral("mnSeguranca"))->isVisible());
    main->Menus()->Entry(QStringLiteral("mnSeguranca"))->trigger(); // "Opções" > "Segurança"
    // Second use, this time through the handler, so the count below also shows that an open window
    // is not reused.
    main->mnSeguranca_Click();
    QCOMPARE(shown<FrmSecurity>(main.get()).size(), 2); // one more window per use
    FrmSecurity* sec = shown<FrmSecurity>(main.get()).first();
    QCOMPARE(sec->windowTitle(), QStringLiteral("Segurança no Ambiente de Trabalho"));
    // every node whatever its access (the demo item only administrators see included), all expanded
    QCOMPARE(qint64(treeKeys(sec->TreeView1()).size()), nodeCount(c));
    // Guards the comparison above against passing as 0 equal to 0 on an empty tree.
    QVERIFY(treeKeys(sec->TreeView1()).size() > 0);
    for (QTreeWidgetItemIterator it(sec->TreeView1()); *it; ++it)
        QVERIFY((*it)->childCount() == 0 || (*it)->isExpanded());
    for (const char* name : {"mnBar1", "mnAdicionar", "mnAlterar", "mnRemover"})
        QVERIFY2(sec->Entry(QLatin1String(name))->isVisible(), name);

    main->Item_Texto_Click(int(menuTexts(*main).indexOf(QStringLiteral("Contactos"))));
    QVERIFY(main->CheckTreeItem(demoAdminItem(c)));
    Road r;
    addThroughEditors(sec, c, &r);
    // A failed check inside a helper returns only from that helper. Without this test the road
    // would go on with a Road still at its defaults.
    if (QTest::currentTestFailed())
        return;
    setAccess(sec, c, r);
    if (QTest::currentTestFailed())
        return;
    anaSees(r);
    if (QTest::currentTestFailed())
        return;
    const auto& [nextMenu, menuKey, subId, itemId] = r;

    // "$0002" taken off the menu: her next login no longer shows it
    FrmSecurityAttributes* access = editAccess(sec, menuKey);
    QVERIFY(access);
    QCOMPARE(access->Codes(), QStringList{"$0002"});
    // "Remover" acts on the current row, so the row has to be made current first.
    access->ListView1()->setCurrentItem(access->ListView1()->topLevelItem(0));
    access->Toolbar2_ButtonClick(QStringLiteral("Remover"));
    access->Command1_Click();
    // A null and an empty QString compare equal, so this accepts either form of an emptied access
    // list.
    QCOMPARE(scalar(c, QStringLiteral("SELECT users_groups FROM tbMenu_Main WHERE menu_id = ?"), {nextMenu}).toString(), QString());
    {
        // CUser is still "ana" here, because anaSees leaves it that way; it goes back to "sa" just
        // below, before the editing continues.
        FrmMain desk;
        QVERIFY(!menuTexts(desk).contains(QStringLiteral("Relatórios")));
    }
    modSession::CUser() = QStringLiteral("sa");

    // "Remover" of the sub-menu: refused by one row, nothing goes; then it goes with its item's rows
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_UserDefaults (id, list_id, descrit, user_descrit) "
                                   "VALUES (0, ?, 'code', 'ana')"), {itemId}));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_Order_UserDefaults (id, list_id, descrit, user_descrit) "
                                   "VALUES (0, ?, 'code', 'ana')"), {itemId}));
    // The id is put into the text in place of "?1" and not bound as a parameter, so the five uses
    // of one value need no numbered parameters from either backend.
    const QString rowsOfItem = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM tbMenu_Main_Items WHERE list_id = ?1) + (SELECT COUNT(*) FROM tbMenu_Main_Items_Fields WHERE list_id = ?1) + "
        "(SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_Order WHERE list_id = ?1) + "
        "(SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_UserDefaults WHERE list_id = ?1) + "
        "(SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_Order_UserDefaults WHERE list_id = ?1)").replace(QStringLiteral("?1"), QString::number(itemId));
    // 1 item + 2 columns ("descrit", "code") + 1 order entry + the 2 user default rows inserted
    // above = 6.
    QCOMPARE(count(c, rowsOfItem), 6);
    // Makes the database refuse to delete this one sub-menu row, which forces the removal to fail
    // partway.
    QVERIFY(refuseDelete(c, QStringLiteral("tbMenu_Main_Sub"), QStringLiteral("sub_id"), int(subId)));
    const QString subKey = NodeKeyText(NodeKind::Sub, subId);
    sec->SelectNode(subKey);
    p().answer(qv::Mb::Yes);
    sec->mnRemover_Click();
    QCOMPARE(p().shown.last().text, QStringLiteral("Deseja remover o item selecionado?"));
    QVERIFY(faultLog().contains(QLatin1String("recusado")));
    QVERIFY(treeKeys(sec->TreeView1()).contains(subKey));
    // All six rows are still there, so whatever the removal had deleted before the refusal was
    // taken back with it.
    QCOMPARE(count(c, rowsOfItem), 6);
    QVERIFY(dropRefusal(c, QStringLiteral("tbMenu_Main_Sub")));
    // The refusal is already gone at this point, so only the answer "No" can be what keeps the
    // sub-menu.
    p().answer(qv::Mb::No);
    sec->mnRemover_Click();
    QVERIFY(treeKeys(sec->TreeView1()).contains(subKey));
    p().answer(qv::Mb::Yes);
    sec->mnRemover_Click();
    QVERIFY(!treeKeys(sec->TreeView1()).contains(subKey));
    QVERIFY(!treeKeys(sec->TreeView1()).contains(NodeKeyText(NodeKind::Item, itemId)));
    // Removal goes down the tree and not up: the sub-menu and its item disappear while the main
    // menu above them stays.
    QVERIFY(treeKeys(sec->TreeView1()).contains(menuKey));
    QCOMPARE(count(c, rowsOfItem), 0);

    // the windows it opened close with it, writing nothing
    sec->SelectNode(menuKey);
    sec->mnAlterar_Click();
    FrmTbMenuMain* open = shown<FrmTbMenuMain>(sec).value(0);
    QVERIFY(open);
    child<QLineEdit>(open, "FXDescrit")->setText(QStringLiteral("Nunca gravado"));
    // A QPointer becomes null when its object is destroyed, which a plain pointer could not show.
    QPointer<FrmTbMenuMain> watch(open);
    sec->close();
    // Closing only schedules the deletion; the editor is really gone after the deferred deletes
    // have been delivered.
    flush();
    QVERIFY(watch.isNull());
    QCOMPARE(scalar(c, QStringLiteral("SELECT descrit FROM tbMenu_Main WHERE menu_id = ?"), {nextMenu}).toString(),
             QStringLiteral("Relatórios"));
}

void TstMenuSecurity::ungroupedUserHasNoSecurity()
{
    // eva's own code is in "#7500", but a user code counts only for a user in a group
    OPEN_OR_SKIP(QStringLiteral("eva"));
    FrmMain desk;
    QVERIFY(!desk.Menus()->Entry(QStringLiteral("mnSeguranca"))->isVisible());
    desk.mnSeguranca_Click();
    QCOMPARE(p().shown.last().title, QStringLiteral("Sistema de Segurança"));
    QVERIFY(shown<FrmSecurity>(&desk).isEmpty());
    // with a group of her own she passes
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, "
                                   "g.group_id, 1 FROM tbUsers u, tbGroups g WHERE u.code = '&0003' AND g.code = '$0002'")));
    // The same desktop as before, with no new login: the group link added a moment ago already
    // counts, so the permission is read from the database when the command runs.
    desk.mnSeguranca_Click();
    QCOMPARE(shown<FrmSecurity>(&desk).size(), 1);
    // not "sa": no editing commands whatever tbMenu says
    QVERIFY(!shown<FrmSecurity>(&desk).first()->Entry(QStringLiteral("mnAdicionar"))->isVisible());
}

void TstMenuSecurity::popupAndDoubleClick()
{
    // Written in capitals on purpose. The editing commands must still be visible, so the
    // administrator's name is compared without regard to case.
    OPEN_OR_SKIP(QStringLiteral("SA"));
    QWidget owner;
    // Declared after its owner and therefore destroyed first. The other way round, the owner would
    // try to delete a child that lives on the stack.
    FrmSecurity sec(&owner, c, modSession::CUser());
    sec.show();
    QVERIFY(sec.Entry(QStringLiteral("mnRemover"))->isVisible());
    QTreeWidget* tree = sec.TreeView1();
    QWidget* viewport = tree->viewport();
    QTreeWidgetItem* first = tree->topLevelItem(0);
    QVERIFY(first);
    const QPoint onNode = tree->visualItemRect(first).center();
    // A point 3 pixels above the lower edge of the viewport; the check that follows makes sure
    // that the demo tree is short enough to leave it free.
    const QPoint empty(viewport->width() / 2, viewport->height() - 3);
    QVERIFY(!tree->itemAt(empty));
    // a right press on a node selects it and enables all four commands
    QTest::mousePress(viewport, Qt::RightButton, {}, onNode);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, onNode);
    QCOMPARE(tree->currentItem(), first);
    for (const char* name : {"mnSecurity", "mnAdicionar", "mnAlterar", "mnRemover"})
        QVERIFY2(sec.Entry(QLatin1String(name))->isEnabled(), name);
    // Closes the pop-up before the next press, which an open menu would otherwise take for itself.
    sec.mnMenu()->hide();
    // on empty space only "Adicionar"
    QTest::mousePress(viewport, Qt::RightButton, {}, empty);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, empty);
    QVERIFY(sec.Entry(QStringLiteral("mnAdicionar"))->isEnabled());
    for (const char* name : {"mnSecurity", "mnAlterar", "mnRemover"})
        QVERIFY2(!sec.Entry(QLatin1String(name))->isEnabled(), name);
    sec.mnMenu()->hide();
    // a double-click on empty space opens the access editor of the selected node
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
    const auto editors = shown<FrmSecurityAttributes>(&sec);
    // The right press on empty space left the first node current, so the editor's title is
    // expected to be that node's text.
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors.first()->windowTitle(), first->text(0));
    // the demo item only the administrators see: listed with its group, which cannot be removed
    QVERIFY(sec.SelectNode(NodeKeyText(NodeKind::Item, int(count(c, QStringLiteral(
        "SELECT list_id FROM tbMenu_Main_Items WHERE users_groups = '$0001'"))))));
    sec.mnSecurity_Click();
    FrmSecurityAttributes* admins = nullptr;
    // Two access editors are visible now, so the new one is found by leaving out the one opened by
    // the double-click.
    for (auto* e : shown<FrmSecurityAttributes>(&sec))
        if (e != editors.first())
            admins = e;
    QVERIFY(admins);
    QCOMPARE(admins->Codes(), QStringList{"$0001"});
    QCOMPARE(admins->ListView1()->topLevelItem(0)->text(0), QStringLiteral("Administradores"));
    admins->ListView1()->setCurrentItem(admins->ListView1()->topLevelItem(0));
    admins->Toolbar2_ButtonClick(QStringLiteral("Remover"));
    QCOMPARE(p().messages().last(), QStringLiteral("Não pode remover o Grupo de Administradores desta politica de Segurança."));
    // The message alone would not prove the refusal; the group also has to be still in the list.
    QCOMPARE(admins->Codes(), QStringList{"$0001"});
    // "&Cancelar" writes nothing
    admins->Command2_Click();
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items WHERE users_groups = '$0001'")), 1);
}

void TstMenuSecurity::itemImports()
{
    OPEN_OR_SKIP(QStringLiteral("sa"));
    // A second database of the same backend, open together with the first; searchImport covers the
    // mixed pairs.
    qv::test::TestDatabase other(backend);
    QVERIFY(other.ok());
    QVERIFY(exec(other.connection(), QStringLiteral("UPDATE tbMenu_Main_Items SET descrit = 'Contactos de fora', "
                                                    "data_field = ' data ', task = 'LST', novo = 0 WHERE list_id = 1")));
    // a column the other database lacks leaves its box as it was
    QVERIFY(exec(other.connection(), QStringLiteral("ALTER TABLE tbMenu_Main_Items DROP COLUMN obs")));
    const QString foreign = other.connectionString();
    // Packs three counts into one number, so that a single comparison catches a change in the
    // tables: 7 items, 20 columns and 9 order entries would give 7029.
    const QString rows = QStringLiteral("SELECT (SELECT COUNT(*) FROM tbMenu_Main_Items) * 1000 + "
                                        "(SELECT COUNT(*) FROM tbMenu_Main_Items_Fields) + (SELECT COUNT(*) FROM tbMenu_Main_Items_Fields_Order)");
    const qint64 before = count(c, rows);
    QWidget owner;
    // Built without setting ID, so the editor starts as a new, empty item. The owner deletes it at
    // the end of the test.
    auto* item = new FrmTbMenuMainItems(&owner, c);
    item->show();
    QLineEdit* descrit = child<QLineEdit>(item, "FXDescrit");

    // bad input changes nothing: a string that does not open (no file made), Cancel, letters as LIST ID
    QTemporaryDir dir;
    // Opening an SQLite database normally creates a file that is not there. The check below makes
    // sure that a mistyped path does not leave an empty database behind.
    const QString missing = dir.filePath(QStringLiteral("engano.qvdb"));
    p().answer(qv::Mb::Yes);
    p().answer(QStringLiteral("Data Source=sqlite:%1;Initial Catalog=X").arg(missing));
    item->Command4_Click();
    QCOMPARE(p().messages().last(), QStringLiteral("Não foi possível connectar à base de dados pretendida."));
    QVERIFY(!QFileInfo::exists(missing));
    const int prompts = int(p().shown.size());
    // First round: "No" means the desktop's own database, then the LIST ID prompt is cancelled,
    // which makes 2 prompts. Second round: "Yes", the connection string and the letters make 3.
    // Together they are the 5 expected below.
    p().answer(qv::Mb::No);
    p().answer(QString());
    item->Command4_Click();
    p().answer(qv::Mb::Yes);
    p().answer(foreign);
    p().answer(QStringLiteral("abc"));
    item->Command3_Click();
    QCOMPARE(p().shown.size(), prompts + 5); // the questions and prompts only, no message
    QVERIFY(descrit->text().isEmpty());
    QCOMPARE(item->Entries(1), QStringList());

    // "Importar Defs" and "Importar Campos" from the second database fill the form only
    child<QLineEdit>(item, "FXObs")->setText(QStringLiteral("Mantido"));
    p().answer(qv::Mb::Yes);
    p().answer(foreign);
    p().answer(QStringLiteral("1"));
    item->Command4_Click();
    QCOMPARE(p().shown.last().title, QStringLiteral("tbMenu_Main_Items"));
    QCOMPARE(descrit->text(), QStringLiteral("Contactos de fora"));
    QCOMPARE(child<QLineEdit>(item, "FXObs")->text(), QStringLiteral("Mantido"));
    // The blanks around the value survive, so this import copies the text as it is stored and does
    // not trim it.
    QCOMPARE(child<QLineEdit>(item, "FXData_Field")->text(), QStringLiteral(" data "));
    QCOMPARE(child<QComboBox>(item, "FXTask")->currentText(), QStringLiteral("LST"));
    QCOMPARE(child<QComboBox>(item, "FXMenu_ID")->currentText(), QStringLiteral("Contactos"));
    QCOMPARE(child<QComboBox>(item, "FXSub_ID")->currentText(), QStringLiteral("Contactos"));
    QCOMPARE(child<QComboBox>(item, "FXPesquisa_ID")->currentText(), QStringLiteral("CONTACTOS01"));
    QVERIFY(child<QComboBox>(item, "FXTabela")->count() > 0);
    // The table list has been filled from the imported search, but no entry is chosen.
    QCOMPARE(child<QComboBox>(item, "FXTabela")->currentIndex(), -1);
    QVERIFY(child<QCheckBox>(item, "FXAbrir")->isChecked());
    QVERIFY(!child<QCheckBox>(item, "FXNovo")->isChecked());
    p().answer(qv::Mb::Yes);
    p().answer(foreign);
    p().answer(QStringLiteral("1"));
    item->Command3_Click();
    QCOMPARE(item->Entries(1), (QStringList{"contacto_id", "nome_union", "chave", "no_contribuinte"}));
    QCOMPARE(item->Entries(2), QStringList{"nome_union"});
    // Both imports touched only the form: the counts in the desktop's own database are unchanged
    // until the editor is saved.
    QCOMPARE(count(c, rows), before);
    // from the desktop's own database (No), the field list is appended again
    p().answer(qv::Mb::No);
    p().answer(QStringLiteral("1"));
    item->Command3_Click();
    // An import adds to the lists and does not replace them, so the same order entry now stands
    // there twice.
    QCOMPARE(item->Entries(2), (QStringList{"nome_union", "nome_union"}));
    item->Command2_Click();
    QCOMPARE(count(c, rows), before);
}

void TstMenuSecurity::failedLoadRefusesSave()
{
    // the order list cannot be read: the editor shows what it read and refuses to save over the rest
    OPEN_OR_SKIP(QStringLiteral("sa"));
    QVERIFY(exec(c, QStringLiteral("DROP TABLE tbMenu_Main_Items_Fields_Order")));
    QWidget owner;
    auto* item = new FrmTbMenuMainItems(&owner, c);
    // Set before show(), because the item is read while the form loads. A value other than 0 means
    // an existing item.
    item->ID = 1;
    item->show();
    QVERIFY(faultLog().contains(QLatin1String("Form_Load")));
    QCOMPARE(child<QLineEdit>(item, "FXDescrit")->text(), QStringLiteral("Todos os contactos"));
    child<QLineEdit>(item, "FXDescrit")->setText(QStringLiteral("Mudado"));
    item->Command1_Click();
    // The refused save keeps the window open, and the database still has the old description.
    QVERIFY(item->isVisible());
    QCOMPARE(scalar(c, QStringLiteral("SELECT descrit FROM tbMenu_Main_Items WHERE list_id = 1")).toString(),
             QStringLiteral("Todos os contactos"));
    // A save that rewrote the columns from an incomplete load could have lost some; all four of
    // list 1 must still be there.
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields WHERE list_id = 1")), 4);
}

void TstMenuSecurity::itemEditorForm()
{
    OPEN_OR_SKIP(QStringLiteral("sa"));
    QWidget owner;
    auto* item = new FrmTbMenuMainItems(&owner, c);
    item->show();
    // Tab goes through the controls in the form's order, the five commands last
    QStringList tabbed;
    // The focus chain is a ring, so the walk ends when it is back at the first control or reaches
    // the form itself.
    QWidget* first = child<QComboBox>(item, "FXMenu_ID");
    QWidget* w = first;
    do {
        // Labels and other widgets that Tab skips are also part of the chain and are filtered out
        // here.
        if (w->focusPolicy() & Qt::TabFocus)
            tabbed << w->objectName();
        w = w->nextInFocusChain();
    } while (w != first && w != item);
    QCOMPARE(tabbed, (QStringList{"FXMenu_ID", "FXSub_ID", "FXTask", "FXDescrit", "FXObs", "FXOrdem", "FXSQL_Command",
                                  "FXSQL_Where", "FXSQL_Order", "FXPesquisa_ID", "FXData_Field", "FXData_Inicio",
                                  "FXData_Fim", "FXNovo", "FXAbrir", "FXApagar", "FXImprimir", "FXPesquisa", "FXClass",
                                  "FXStartup", "FXHas_Security", "FXFind_View", "FXTabela", "FXFind_Field",
                                  "FXFind_Field1", "FXFind_Field2", "FXFind_Field3", "List1", "List1_Adicionar",
                                  "List1_Remover", "List1_Abrir", "List2", "List2_Adicionar", "List2_Remover",
                                  "List2_Abrir", "Command1", "Command2", "Command3", "Command4", "Command5"}));

    // a blank "Ordem:" is stored as Null, like the item's other blank boxes
    choose(child<QComboBox>(item, "FXMenu_ID"), QStringLiteral("Contactos"));
    child<QLineEdit>(item, "FXDescrit")->setText(QStringLiteral("Sem ordem"));
    // Blanks only, not an empty box, so this also shows that the value is trimmed before it is
    // judged blank.
    child<QLineEdit>(item, "FXOrdem")->setText(QStringLiteral("   "));
    item->Command1_Click();
    const qint64 id = count(c, QStringLiteral("SELECT list_id FROM tbMenu_Main_Items WHERE descrit = 'Sem ordem'"));
    QVERIFY(id > 0);
    QVERIFY(qv::IsNull(scalar(c, QStringLiteral("SELECT ordem FROM tbMenu_Main_Items WHERE list_id = ?"), {id})));
}

void TstMenuSecurity::searchImport_data()
{
    // Named "backend" because OPEN_OR_SKIP fetches that column; the second column gives the
    // database the import reads from.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("foreignBackend");
    QTest::newRow("sqlite from postgres") << "sqlite" << "postgres";
    QTest::newRow("postgres from sqlite") << "postgres" << "sqlite";
}

void TstMenuSecurity::searchImport()
{
    QFETCH(QString, foreignBackend);
    // Tested before OPEN_OR_SKIP, which looks only at the desktop's own backend: in the row
    // "sqlite from postgres" it is the other database that needs the cluster.
    if (!qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL cluster");
    OPEN_OR_SKIP(QStringLiteral("sa"));
    qv::test::TestDatabase other(foreignBackend);
    QVERIFY(other.ok());
    qv::db::Connection& f = other.connection();
    QVERIFY(exec(f, QStringLiteral("UPDATE tbPesquisas_Fields SET caption = '  Nome importado ' WHERE pesquisa_id = 4 AND name = 'nome_union'")));
    QVERIFY(exec(f, QStringLiteral("UPDATE tbPesquisas SET title = 'Contactos de fora' WHERE pesquisa_id = 4")));
    // One row in each of two user default tables. The import is expected to clear the first table
    // for this search and to leave the second alone.
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbPesquisas_List_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (4, 0, 'chave', 'sa')")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbPesquisas_UserDefaults (pesquisa_id, user_descrit, window_left) VALUES (4, 'sa', 10)")));

    QWidget owner;
    auto* item = new FrmTbMenuMainItems(&owner, c);
    item->ID = 1; // the demo list of every contact, over the contacts search
    item->show();
    QComboBox* search = child<QComboBox>(item, "FXPesquisa_ID");
    QCOMPARE(search->currentText(), QStringLiteral("CONTACTOS01"));
    // Command5_Click asks in this order: the connection string, the key of the search, and whether
    // to overwrite the one that exists.
    p().answer(other.connectionString());
    p().answer(QStringLiteral("CONTACTOS01"));
    p().answer(qv::Mb::Yes);
    item->Command5_Click();
    // A reference to the live record, read from its end: the key prompt is third from last, the
    // overwrite question second from last and the success message last.
    const QList<qv::PromptRecord>& s = p().shown;
    QCOMPARE(s.at(s.size() - 3).detail, QStringLiteral("CONTACTOS01")); // the key proposed
    QCOMPARE(s.at(s.size() - 2).text, QStringLiteral("A pesquisa que pretende importar já existe, quer sobrepor a pesquisa importada?"));
    QCOMPARE(s.last().text, QStringLiteral("Importação efectuada com sucesso."));
    // The foreign caption was stored with blanks around it, so this also checks that the import
    // trims captions.
    QCOMPARE(scalar(c, QStringLiteral("SELECT caption FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND name = 'nome_union'")).toString(),
             QStringLiteral("Nome importado"));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_List_UserDefaults WHERE pesquisa_id = 4")), 0);
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_UserDefaults WHERE pesquisa_id = 4")), 1);
    QCOMPARE(search->currentText(), QStringLiteral("CONTACTOS01"));
    QVERIFY(child<QComboBox>(item, "FXTabela")->count() > 0);
    // the desktop's list shows the imported captions
    FrmMain desk;
    // Column 1 of list 1 is "nome_union", the field whose caption was changed in the other
    // database.
    desk.NodeClick(QStringLiteral("#SQL1"), 0);
    QCOMPARE(desk.ListArea()->ListView1()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome importado"));
    // and so does the search window's definition: its title and the search field's caption
    const qv::finder::LoadedDefinition def =
        qv::finder::LoadDefinition(c, QStringLiteral("CONTACTOS01"), QStringLiteral("sa"), 0, qv::finder::DatabasePolicyCheck(c));
    QVERIFY2(def.done() && def.found, qPrintable(def.message));
    QCOMPARE(def.title, QStringLiteral("Contactos de fora"));
    QCOMPARE(def.fields.value(0).caption, QStringLiteral("Nome importado"));

    // a foreign table without one of the copied columns rolls the whole import back
    QVERIFY(exec(f, QStringLiteral("UPDATE tbPesquisas_Fields SET caption = 'Nunca' WHERE pesquisa_id = 4")));
    QVERIFY(exec(f, QStringLiteral("ALTER TABLE tbPesquisas_Print_Order DROP COLUMN descrit")));
    // Puts back the row that a successful import deletes. That it is still counted after the
    // failure shows that deletions are rolled back too, not only the changed captions.
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbPesquisas_List_UserDefaults (pesquisa_id, id, descrit, user_descrit) VALUES (4, 0, 'chave', 'sa')")));
    p().answer(other.connectionString());
    p().answer(QStringLiteral("CONTACTOS01"));
    p().answer(qv::Mb::Yes);
    item->Command5_Click();
    QVERIFY(p().shown.last().text != QStringLiteral("Importação efectuada com sucesso."));
    QVERIFY2(faultLog().contains(QLatin1String("Command5_Click")), qPrintable(faultLog()));
    // A transaction left open would make later work on this connection part of the failed import.
    QVERIFY(!c.InTransaction());
    QCOMPARE(scalar(c, QStringLiteral("SELECT caption FROM tbPesquisas_Fields WHERE pesquisa_id = 4 AND name = 'nome_union'")).toString(),
             QStringLiteral("Nome importado"));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbPesquisas_List_UserDefaults WHERE pesquisa_id = 4")), 1);

    // Cancel at the first prompt does nothing; a key the other database lacks ends without a message
    const int prompts = int(p().shown.size());
    // The cancelled run shows 1 prompt and the run with the unknown key shows 2, which accounts
    // for the 3 below and leaves no room for a message.
    p().answer(QString());
    item->Command5_Click();
    p().answer(other.connectionString());
    p().answer(QStringLiteral("NENHUMA"));
    item->Command5_Click();
    QCOMPARE(p().shown.size(), prompts + 3);
}

void TstMenuSecurity::newItemsAtOnce()
{
    // Two administrators on PostgreSQL: the other one's new item holds the next key while this one saves;
    // this save fails whole and the second "&Ok" saves under a fresh key.
    if (!qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL cluster");
    QVERIFY(open(QStringLiteral("postgres"), QStringLiteral("sa")));
    qv::db::Connection& c = m_db->connection();
    const qint64 next = count(c, QStringLiteral("SELECT MAX(list_id) + 1 FROM tbMenu_Main_Items"));
    QWidget owner;
    auto* item = new FrmTbMenuMainItems(&owner, c);
    item->show();
    choose(child<QComboBox>(item, "FXMenu_ID"), QStringLiteral("Contactos"));
    child<QLineEdit>(item, "FXDescrit")->setText(QStringLiteral("Deste administrador"));
    // Gives the item one column, so the counts at the end can tell whether the column rows were
    // saved along with their item.
    p().answer(QStringLiteral("nome_union"));
    item->ListAdicionar(1);

    std::promise<void> inserted;
    // Copied before the thread starts, so the second administrator opens a connection of its own
    // and does not touch m_db.
    const qv::db::ConnectionValues values = m_db->values();
    std::thread otherAdmin([&] {
        qv::db::Connection b;
        if (!b.Open(values)) {
            // The promise is fulfilled on failure too; otherwise the wait in the main thread would
            // never end.
            inserted.set_value();
            return;
        }
        qv::db::Transaction t(b);
        b.Execute(QStringLiteral("INSERT INTO tbMenu_Main_Items (list_id, menu_id, descrit) VALUES (?, 1, 'Do outro')"), {next});
        inserted.set_value();
        // Holds the uncommitted row for 700 ms. Meanwhile the form's save cannot see it, works out
        // the same key and has to wait in PostgreSQL for this transaction; the commit then turns
        // that wait into a duplicate key error.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        t.commit();
        b.Close();
    });
    // The save must not start before the other insert has been executed, or it could get the key
    // first and nothing would collide.
    inserted.get_future().wait();
    item->Command1_Click();
    // Joined before any check: a failed check returns from the function, and destroying a
    // std::thread that is still joinable ends the whole program.
    otherAdmin.join();
    // ID must go back to 0 after the failure. The editor then still holds a new item, and the next
    // save works out a fresh key instead of overwriting the other administrator's row.
    QCOMPARE(item->ID, 0);
    QVERIFY(item->isVisible());
    QCOMPARE(scalar(c, QStringLiteral("SELECT descrit FROM tbMenu_Main_Items WHERE list_id = ?"), {next}).toString(),
             QStringLiteral("Do outro"));
    // The column list must not have been written under a key that now belongs to somebody else's
    // item.
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields WHERE list_id = ?"), {next}), 0);
    QVERIFY(!c.InTransaction());
    item->Command1_Click();
    // The other row is committed by now, so the highest key is next and the new item gets next +
    // 1.
    QCOMPARE(item->ID, int(next + 1));
    QCOMPARE(scalar(c, QStringLiteral("SELECT descrit FROM tbMenu_Main_Items WHERE list_id = ?"), {next + 1}).toString(),
             QStringLiteral("Deste administrador"));
    QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM tbMenu_Main_Items_Fields WHERE list_id = ?"), {next + 1}), 1);
}

void TstMenuSecurity::realPicker()
{
    OPEN_OR_SKIP(QStringLiteral("sa"));
    // The desktop's deliverable registers the one picker when it loads (once a process); the double steps
    // aside meanwhile.
    static std::function<QObject*()> real;
    // Removes the double first, so the registration that follows is the real picker's and the
    // checks below cannot be answered by PickerDouble.
    qv::Components::UnregisterClass(qv::UserGroupPickerClassId);
    qv::ComponentError ce;
    if (!real) {
        // The object itself is not needed; it is created only so that its library loads and
        // registers the picker. That happens once a process, so the factory is kept in the static
        // variable and simply registered again for the next backend row.
        delete qv::Components::CreateObject(QStringLiteral("QvWorkbench.OwnerForm"), &ce);
        QVERIFY2(!ce, qPrintable(ce.description));
        real = qv::Components::RegisteredFactory(qv::UserGroupPickerClassId);
    } else {
        qv::Components::RegisterClass(qv::UserGroupPickerClassId, real);
    }
    std::unique_ptr<QObject> probe(qv::Components::CreateObject(qv::UserGroupPickerClassId, &ce));
    QVERIFY2(probe && qobject_cast<qv::IUserGroupPicker*>(probe.get()), qPrintable(ce.description));
    // The picker must also be reachable by its class name and by this class id, not only under the
    // constant used by the access editor.
    for (const QString& name : {qv::UserGroupPickerClassName, QStringLiteral("{DC02166D-3535-465C-A218-5425ECCC27FE}")})
        QVERIFY2(std::unique_ptr<QObject>(qv::Components::CreateObject(name)), qPrintable(name));

    auto main = std::make_unique<FrmMain>();
    main->mnSeguranca_Click();
    FrmSecurity* sec = shown<FrmSecurity>(main.get()).value(0);
    QVERIFY(sec);
    const QString key = treeKeys(sec->TreeView1()).value(0);
    FrmSecurityAttributes* access = editAccess(sec, key);
    QVERIFY(access);
    // Makes the editor work on a list of users and groups, whatever access the first node had
    // before.
    access->Option2()->click();
    // Armed before the button, since the picker has to be answered while that call is still
    // running.
    answerPicker({QStringLiteral("ana")});
    access->Toolbar2_ButtonClick(QStringLiteral("AdicionarUser"));
    answerPicker({QStringLiteral("Relatórios")});
    access->Toolbar2_ButtonClick(QStringLiteral("AdicionarGrupo"));
    // The codes stay in the order in which they were picked: the user first, then the group.
    QCOMPARE(access->Codes(), (QStringList{"&0002", "$0002"}));
    access->Command1_Click();
    // The first node's key tells its kind and id, and TableOf gives the table and key column for
    // that kind, so the check does not assume what stands first in the tree.
    const NodeKey node = ParseNodeKey(key);
    const MenuTable t = TableOf(node.kind);
    // Table and column names cannot be bound as parameters, so they are put into the text; only
    // the id is bound.
    QCOMPARE(scalar(c, QStringLiteral("SELECT users_groups FROM %1 WHERE %2 = ?").arg(t.table, t.keyColumn), {node.id}).toString(),
             QStringLiteral("&0002$0002"));
    // Puts the double back, since initTestCase registers it only once and later tests count on it.
    qv::Components::RegisterClass(qv::UserGroupPickerClassId, [] { return new PickerDouble; });
}

// Creates the QApplication that the widgets need and runs the slots. The .moc file is included
// below because the classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TstMenuSecurity)
#include "tst_menusecurity.moc"
