// The desktop main window against a real database on each backend: menus and tree by the user's rights,
// module cells, notices, start-up through General.Show and the exit question.
#include "artwork.h"
#include "components.h"
#include "connection.h"
#include "dataenv.h"
#include "faultlog.h"
#include "desktoplist.h"
#include "frmloading.h"
#include "frmmain.h"
#include "frmmainmenus.h"
#include "general.h"
#include "layouteditors.h"
#include "modregistry.h"
#include "modrights.h"
#include "modsession.h"
#include "prompter.h"
#include "outside.h"
#include "outsideviews.h"
#include "testsupport.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace qv::workbench;

namespace {

// The registry key through which notices() talks to the main window. It writes the two intervals
// and LastKnownCom_ID here before the window is built, and reads LastKnownCom_ID back after the
// ticks to see how far the window got.
const QString NotificationsKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\Notifications");

// A module class as the menu tables name them: counts its logins and records the protocol calls.
struct ModuleLog {
    int logins = 0;
    // One line of text per call, in call order. The tests compare these strings whole, so a change
    // to the format built in StandInModule has to be made in the expected values too.
    QStringList calls;
};
// Global because the modules are created by class name inside the desktop and the tests hold no
// pointer to them. Instances of Test.Module and Test.Startup write to the same log, and init()
// empties it before each test row.
ModuleLog g_module;

// Registered under both Test.Module and Test.Startup. The methods are Q_INVOKABLE because the
// desktop reaches them by name; their names and parameter lists are therefore part of the protocol
// under test.
class StandInModule : public QObject {
    Q_OBJECT
public:
    // Counts one login per call, so g_module.logins also tells how many module instances were
    // brought up: reusing an idle cell must leave it unchanged. Returning true accepts the login
    // for whatever user is passed.
    Q_INVOKABLE bool Login(QString& user, QString& password)
    {
        Q_UNUSED(password);
        ++g_module.logins;
        g_module.calls << QStringLiteral("Login:") + user;
        return true;
    }
    // Records the caller by object name, so a click on a class entry reads "ObjectShow:FrmMain:0".
    // A null caller is allowed and leaves the name part blank.
    Q_INVOKABLE void ObjectShow(QObject* caller, qint32 flags)
    {
        g_module.calls << QStringLiteral("ObjectShow:%1:%2").arg(caller ? caller->objectName() : QString()).arg(flags);
    }
    // Records the key, then the class index, the instance and the list. "ObjectOpen:42:1:1:100" is
    // key 42 in cell (1, 1), the same pair Modules().Busy(1, 1) takes, opened from list 100.
    Q_INVOKABLE void ObjectOpen(QVariant& rs, QString& key, QVariant& a, QVariant& b, QObject* caller, qint32& index,
                                qint32& instance, qint32& listId)
    {
        Q_UNUSED(rs);
        Q_UNUSED(a);
        Q_UNUSED(b);
        Q_UNUSED(caller);
        g_module.calls << QStringLiteral("ObjectOpen:%1:%2:%3:%4").arg(key).arg(index).arg(instance).arg(listId);
    }
    // The table name stands in brackets so that a blank one can be seen: "Novo" passes a single
    // space, which gives "ObjectNew:[ ]:1:1:0".
    Q_INVOKABLE void ObjectNew(QString& table, QVariant& a, QVariant& b, QObject* caller, qint32& index,
                               qint32& instance, qint32& listId)
    {
        Q_UNUSED(a);
        Q_UNUSED(b);
        Q_UNUSED(caller);
        g_module.calls << QStringLiteral("ObjectNew:[%1]:%2:%3:%4").arg(table).arg(index).arg(instance).arg(listId);
    }
};

// A module without ObjectNew: the call fails.
class BrokenModule : public QObject {
    Q_OBJECT
public:
    // The login succeeds on purpose. The object thus gets into its cell, and the failure comes
    // only with the later ObjectNew or ObjectOpen call, which is the case moduleCells() wants to
    // see.
    Q_INVOKABLE bool Login(QString&, QString&) { return true; }
};

// The search library as the notices use it.
struct SearchLog {
    // The arguments of the latest OpenSearch call, by position: the tests read 0 (registry entry),
    // 2 (class) and 4 (condition). It is replaced and not appended to, so an earlier search leaves
    // nothing behind.
    QVariantList openSearch;
    int logins = 0;
};
SearchLog g_search;

class StandInFinder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool Login(QString&, QString&)
    {
        ++g_search.logins;
        return true;
    }
    // Takes its variants by value and reports nothing back; the empty result is enough for the
    // desktop's call. Changing the order of the parameters shifts the positions that moduleCells()
    // and notices() read from g_search.openSearch.
    Q_INVOKABLE QVariant OpenSearch(QVariant RegistryEntry, QVariant overRegisto, QVariant oClass, QVariant oTable,
                                    QVariant oStrWhere, QVariant oHideMenus, QVariant oExpandir, QObject* Caller,
                                    qint32 clCurrentIndex, qint32 clCurrentObject, qint32 clLast_Related_ID)
    {
        g_search.openSearch = {RegistryEntry, overRegisto, oClass, oTable, oStrWhere, oHideMenus, oExpandir,
                               QVariant::fromValue(Caller), clCurrentIndex, clCurrentObject, clLast_Related_ID};
        return QVariant();
    }
};

// The launcher's login form as the desktop's caller.
class CallerStandIn : public QObject {
    Q_OBJECT
public:
    int terminated = 0;
    // Called by name when the user confirms leaving. startAndLeave() expects no call after "No"
    // and exactly one after "Yes".
    Q_INVOKABLE void Terminar() { ++terminated; }
};

// Only a negative result counts as failure, so a DELETE that finds no rows is fine. The statement
// and the database's message are logged here, since the callers pass on just true or false.
bool exec(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    if (c.Execute(sql, params) < 0) {
        qWarning() << "SQL failed:" << sql << c.LastErrorText();
        return false;
    }
    return true;
}

// Users: ana (&0001 in $0001), rui (&0002 in $0002), eva (no group), ze (blank codes).
bool seedSecurity(qv::db::Connection& c)
{
    // Failures are gathered with &=, which does not short-circuit: the remaining statements still
    // run, and one test run logs each statement that failed instead of the first alone.
    bool ok = true;
    // The shipped menu rows have to go, because the tests compare whole menu and tree contents.
    // Tests that need the shipped rows, such as settledQuotaKeepsItsRow(), do not go through
    // open().
    ok &= exec(c, QStringLiteral("DELETE FROM tbMenu_Main"));
    ok &= exec(c, QStringLiteral("DELETE FROM tbMenu_Main_Sub"));
    ok &= exec(c, QStringLiteral("DELETE FROM tbMenu_Main_Items"));
    ok &= exec(c, QStringLiteral("DELETE FROM tbMenu"));
    // Account and group codes are unique: the fixture's accounts and groups replace the demonstration ones.
    ok &= exec(c, QStringLiteral("DELETE FROM tbGroups_Users_Links"));
    ok &= exec(c, QStringLiteral("DELETE FROM tbGroups"));
    ok &= exec(c, QStringLiteral("DELETE FROM tbUsers"));
    // Codes starting with & belong to users and those with $ to groups; the rights columns in
    // seedMenus() name either kind. The four accounts cover a right through the group (ana),
    // through the own code (rui), no group at all (eva) and blank codes (ze).
    const struct {
        int id;
        const char* code;
        const char* name;
    } users[] = {{901, "&0001", "ana"}, {902, "&0002", "rui"}, {903, "&0003", "eva"}, {904, "", "ze"}};
    for (const auto& u : users)
        ok &= exec(c, QStringLiteral("INSERT INTO tbUsers (user_id, code, descrit) VALUES (?, ?, ?)"),
                   {u.id, QString::fromLatin1(u.code), QString::fromLatin1(u.name)});
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (801, '$0001', 'Secretaria')"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (802, '$0002', 'Tesouraria')"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (803, '', 'Sem código')"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) VALUES (901, 801)"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) VALUES (902, 802)"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) VALUES (904, 803)"));
    // The policy row is replaced so that $0001 is its only holder. Of the four users only ana is
    // in that group, which is why menusFollowRights() expects the security entry for her alone.
    ok &= exec(c, QStringLiteral("DELETE FROM tbSecurityPolicies WHERE code = '#7500'"));
    ok &= exec(c, QStringLiteral("INSERT INTO tbSecurityPolicies (code, descrit, users_groups) VALUES ('#7500', 'Segurança', '$0001')"));
    return ok;
}

// Menus 1 to 4 have tipo 1 and open a tree; menu 5 has tipo 2 and names a class that a click
// starts. Their rights are the cases of menusFollowRights(), and the items below them are the
// cases of the tree, the module cells and the start-up.
bool seedMenus(qv::db::Connection& c)
{
    bool ok = true;
    const QString menu = QStringLiteral("INSERT INTO tbMenu_Main (menu_id, descrit, obs, ordem, tipo, class, users_groups) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    ok &= exec(c, menu, {1, QStringLiteral("Geral"), QStringLiteral("Para todos"), 1, 1, qv::Null(), QStringLiteral("ALL")});
    ok &= exec(c, menu, {2, QStringLiteral("Secretaria"), qv::Null(), 2, 1, qv::Null(), QStringLiteral("$0001")});
    // Several codes are simply written one after the other. Rui matches by his own &0002; no
    // seeded group has the code $0009, so it lets nobody else in.
    ok &= exec(c, menu, {3, QStringLiteral("Tesouraria"), qv::Null(), 3, 1, qv::Null(), QStringLiteral("&0002$0009")});
    // Null rights let nobody in: this entry is in none of the expected menu lists.
    ok &= exec(c, menu, {4, QStringLiteral("Ninguém"), qv::Null(), 4, 1, qv::Null(), qv::Null()});
    ok &= exec(c, menu, {5, QStringLiteral("Consola"), qv::Null(), 5, 2, QStringLiteral("Test.Module"), QStringLiteral("ALL")});
    const QString sub = QStringLiteral("INSERT INTO tbMenu_Main_Sub (sub_id, menu_id, descrit, ordem, users_groups) VALUES (?, ?, ?, ?, ?)");
    ok &= exec(c, sub, {10, 1, QStringLiteral("Contactos"), 1, QStringLiteral("ALL")});
    // Reserved to rui's group. Item 102 below it is open to ALL, yet ana must not see it: the
    // rights of the sub-menu decide first.
    ok &= exec(c, sub, {11, 1, QStringLiteral("Reservado"), 2, QStringLiteral("$0002")});
    // A sub-menu without caption and without items; no expected tree contains #SUB12.
    ok &= exec(c, sub, {12, 1, qv::Null(), 3, QStringLiteral("ALL")});
    const QString item = QStringLiteral(
        "INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, ordem, novo, abrir, pesquisa, class, "
        "startup, has_security, users_groups) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ok &= exec(c, item, {100, 1, 10, QStringLiteral("SQL"), QStringLiteral("Todos"), 1, 1, 1, 1, QStringLiteral("Test.Module"), 0, 0, QStringLiteral("ALL")});
    // For an LST item the caption column holds a statement, and each row it returns becomes a
    // node. Groups 801 and 802 give #LST101#801 and #LST101#802; the BETWEEN keeps group 803 and
    // its blank code out.
    ok &= exec(c, item, {101, 1, 10, QStringLiteral("LST"), QStringLiteral("SELECT group_id AS id, descrit FROM tbGroups WHERE group_id BETWEEN 801 AND 802 ORDER BY group_id"), 2, 0, 0, 0, QStringLiteral("Test.Module"), 0, 0, QStringLiteral("ALL")});
    ok &= exec(c, item, {102, 1, 11, QStringLiteral("SQL"), QStringLiteral("Reservado"), 1, 0, 0, 0, QStringLiteral("Test.Module"), 0, 0, QStringLiteral("ALL")});
    // An item without sub-menu gets no node in the tree, but as the first item of the menu it
    // decides which commands are enabled when the menu opens. That is why Last_List_ID_Sel()
    // starts at 103.
    ok &= exec(c, item, {103, 1, qv::Null(), QStringLiteral("SQL"), QStringLiteral("Sem sub-menu"), 1, 1, 1, 1, QStringLiteral("Test.Module"), 0, 0, QStringLiteral("ALL")});
    // A task other than SQL or LST: it yields no node although its rights are ALL.
    ok &= exec(c, item, {104, 1, 10, QStringLiteral("XYZ"), QStringLiteral("Outra tarefa"), 3, 0, 0, 0, qv::Null(), 0, 0, QStringLiteral("ALL")});
    ok &= exec(c, item, {105, 1, 10, QStringLiteral("SQL"), QStringLiteral("Só Tesouraria"), 4, 0, 0, 0, qv::Null(), 0, 0, QStringLiteral("$0002")});
    // Marked as start-up and open to ALL, while its menu belongs to $0001. startAndLeave() signs
    // in as rui, who does not see that menu, and still expects Test.Startup to be running.
    ok &= exec(c, item, {106, 2, qv::Null(), QStringLiteral("SQL"), QStringLiteral("Partida"), 1, 0, 0, 0, QStringLiteral("Test.Startup"), 1, 0, QStringLiteral("ALL")});
    // A start-up item without class. It must be passed over, so Test.Startup stays the only class
    // in the grid after the start.
    ok &= exec(c, item, {107, 3, qv::Null(), QStringLiteral("SQL"), QStringLiteral("Partida nula"), 1, 0, 0, 0, qv::Null(), 1, 0, QStringLiteral("ALL")});
    // Gives "Novo" a way to the module that lacks ObjectNew. The order 9 keeps it behind item 103,
    // which has to stay the first item of the menu.
    ok &= exec(c, item, {108, 1, qv::Null(), QStringLiteral("SQL"), QStringLiteral("Avaria"), 9, 1, 0, 0, QStringLiteral("Test.Broken"), 0, 0, QStringLiteral("ALL")});
    ok &= exec(c, QStringLiteral("INSERT INTO tbMenu (id, window_caption, caption, friendly_name) VALUES (7, 'Gestão de Teste', 'Teste', 'Casa')"));
    return ok;
}

// The texts of the entries this user sees, in the order shown. The control array may hold more
// labels than entries, so MenuCount() and not the array sets the end; the cast relies on
// Item_Texto being a label.
QStringList menuTexts(FrmMain& f)
{
    QStringList texts;
    for (int i = 0; i < f.MenuCount(); ++i)
        texts << static_cast<QLabel*>(f.Control(QStringLiteral("Item_Texto"), i))->text();
    return texts;
}

// The iterator goes depth first and does not skip collapsed nodes, so a sub-menu comes just before
// its own items whether it is open or not. The key sits in the user role of column 0.
QStringList treeKeys(FrmMain& f)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(f.TreeView1()); *it; ++it)
        keys << (*it)->data(0, Qt::UserRole).toString();
    return keys;
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each data
// row. A row therefore starts with a new database, a new prompter and empty logs, and no test may
// count on what another one left.
class TstDesktopShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menusFollowRights_data();
    void menusFollowRights();
    void treeAndButtons_data();
    void treeAndButtons();
    void moduleCells_data();
    void moduleCells();
    void notices_data();
    void notices();
    void startAndLeave_data();
    void startAndLeave();
    void layoutFollowsSize();
    void listRowOpensInModule_data();
    void listRowOpensInModule();
    // The backend is the only column these tests need, so they take their rows from
    // listRowOpensInModule_data(). Adding a column there gives it to them as well.
    void columnLayoutEditorAndReset_data() { listRowOpensInModule_data(); }
    void columnLayoutEditorAndReset();
    void treeByKeyboard_data() { listRowOpensInModule_data(); }
    void treeByKeyboard();
    void listWithoutColumns_data() { listRowOpensInModule_data(); }
    void listWithoutColumns();
    void settledQuotaKeepsItsRow_data() { listRowOpensInModule_data(); }
    void settledQuotaKeepsItsRow();
    void failureReportsItsDescription_data() { listRowOpensInModule_data(); }
    void failureReportsItsDescription();
    void pluginServesBothClasses();
    void demoScreenshot();

private:
    // Declared so that destruction in reverse order gives the same sequence as cleanup(): database
    // first, then the prompter, and the sandbox directories last.
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    bool open(const QString& backend, const QString& user);
};

// Registration happens once for the whole run, before any window is built. The factories return a
// new object on each call, so two busy cells of one class hold two separate modules with a login
// each.
void TstDesktopShell::initTestCase()
{
    qv::outside::RegisterOutsideComponents();
    qv::Components::RegisterClass(QStringLiteral("Test.Module"), [] { return new StandInModule; });
    qv::Components::RegisterClass(QStringLiteral("Test.Startup"), [] { return new StandInModule; });
    qv::Components::RegisterClass(QStringLiteral("Test.Broken"), [] { return new BrokenModule; });
    qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new StandInFinder; });
}

// The sandbox and the prompter must be in place before a test builds its first window, since the
// window may already write files or ask something while it fills.
void TstDesktopShell::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    g_module = {};
    g_search = {};
}

void TstDesktopShell::cleanup()
{
    // The fault log is printed only for a failed test, and here at the top, while the sandbox
    // directories still exist; m_dirs.reset() below ends them.
    if (QTest::currentTestFailed()) {
        QFile log(qv::FaultLogPath());
        if (log.open(QIODevice::ReadOnly))
            qWarning().noquote() << "fault log:" << log.readAll();
    }
    // Windows made on a test's stack are gone by now. This catches those the desktop made itself,
    // such as the main window General.Show opens or a notice still on screen, also when a failed
    // check left the test early. They go before the connection they were filled from.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<FrmMain*>(w) || w->objectName() == QLatin1String("frmLoading")
            || w->objectName() == QLatin1String("frmNotify") || w->objectName() == QLatin1String("frmComunicacao"))
            delete w;
    // The session keeps a plain pointer to the connection inside m_db, so the pointer is cleared
    // before m_db is reset. The other way round it would dangle.
    Data::SetSqlServer(nullptr);
    modSession::Caller() = nullptr;
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

// Builds the database, seeds it and fills the session globals. It has to be done before a FrmMain
// is constructed, because the constructor already loads the menus for modSession::CUser(). False
// means no usable database or a failed seed, with the reason logged where there is one.
bool TstDesktopShell::open(const QString& backend, const QString& user)
{
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        return false;
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    if (!m_db->ok()) {
        qWarning() << m_db->error();
        return false;
    }
    auto& c = m_db->connection();
    if (!seedSecurity(c) || !seedMenus(c))
        return false;
    Data::SetSqlServer(&c);
    modSession::CUser() = user;
    modSession::CPassword() = QStringLiteral("scrambled");
    modSession::strREGKEY() = QStringLiteral("CONTABILIDADE");
    return true;
}

// A macro because QFETCH, QSKIP and QVERIFY must act in the test function itself: the last two
// leave it by return. It declares the local variable backend, so a test using it must not fetch
// that column again. A missing PostgreSQL skips the test, while a failed seed fails it.
#define OPEN_OR_SKIP(user)                                                                                             \
    QFETCH(QString, backend);                                                                                          \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                        \
        QSKIP("no PostgreSQL cluster");                                                                                \
    QVERIFY(open(backend, user))

void TstDesktopShell::menusFollowRights_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("menus");
    const QStringList backends{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    // Two backends by four users give eight rows. Rui's list has "Tesouraria" through his own code
    // in "&0002$0009"; ze, with the blank codes, must get just what eva gets without a group.
    for (const QString& b : backends) {
        QTest::newRow(qPrintable(b + "/ana, group $0001"))
            << b << "ana" << QStringList{"Geral", "Secretaria", "Consola"};
        QTest::newRow(qPrintable(b + "/rui, own code"))
            << b << "rui" << QStringList{"Geral", "Tesouraria", "Consola"};
        QTest::newRow(qPrintable(b + "/eva, no group")) << b << "eva" << QStringList{"Geral", "Consola"};
        QTest::newRow(qPrintable(b + "/ze, blank codes")) << b << "ze" << QStringList{"Geral", "Consola"};
    }
}

void TstDesktopShell::menusFollowRights()
{
    QFETCH(QString, user);
    QFETCH(QStringList, menus);
    OPEN_OR_SKIP(user);
    FrmMain f;
    // This comes first for a reason: once the shown entries equal the expected list, a position in
    // that list is also a valid index into the Item_ control arrays used below.
    QCOMPARE(menuTexts(f), menus);
    QCOMPARE(f.windowTitle(), QStringLiteral("Gestão de Teste"));
    QCOMPARE(static_cast<QLabel*>(f.Control(QStringLiteral("FXUser")))->text(), QStringLiteral("Utilizador: ") + user);
    QCOMPARE(static_cast<QLabel*>(f.Control(QStringLiteral("FXVersao")))->text(), QStringLiteral("Versão: 7.0.x"));
    QCOMPARE(static_cast<QLabel*>(f.Control(QStringLiteral("FXFriendlyName")))->text(), QStringLiteral("Casa"));
    // the class entry has no arrows; the tree menus do
    const int consola = menus.indexOf(QStringLiteral("Consola"));
    QCOMPARE(f.Control(QStringLiteral("Item_Down"), consola)->property("Tag").toString(), QStringLiteral("OFF"));
    QCOMPARE(f.Control(QStringLiteral("Item_Down"), 0)->property("Tag").toString(), QString());
    // entries stack with a 15-twip overlap, those after the open menu below its tree frame, which fills the
    // room they leave it (never a box of its design height with a scroll bar above an empty column)
    const QRect frame = f.Twips(f.Control(QStringLiteral("TreeView1_Border")));
    QVERIFY(frame.height() >= 2280);
    // The first entry starts at 1290 and is 405 high. With the tree open, entry 1 follows the
    // frame: for the least frame height of 2280 that is 1290 + 2280 + 405 - 15 = 3960. The later
    // ones follow at steps of 390.
    QCOMPARE(f.Twips(f.Control(QStringLiteral("Item_Texto"), 1)).top(), 1290 + frame.height() + 405 - 15);
    for (int i = 2; i < f.MenuCount(); ++i)
        QCOMPARE(f.Twips(f.Control(QStringLiteral("Item_Texto"), i)).top(),
                 f.Twips(f.Control(QStringLiteral("Item_Texto"), i - 1)).top() + 405 - 15);
    f.ResetToolbar();
    // ResetToolbar closes the open menu, so the frame's height drops out of the sum and entry 1
    // moves up to 1290 + 405 - 15 = 1680.
    QCOMPARE(f.Twips(f.Control(QStringLiteral("Item_Texto"), 1)).top(), 1290 + 405 - 15);
    // only a user granted "#7500" has the security entry and its separator
    const bool granted = user == QLatin1String("ana");
    QCOMPARE(f.Menus()->Entry(QStringLiteral("mnSeguranca"))->isVisible(), granted);
    QCOMPARE(f.Menus()->Entry(QStringLiteral("mnbar6"))->isVisible(), granted);
    // a class entry creates, logs in and shows its module
    f.Item_Texto_Click(consola);
    // Comparing the whole list checks the order as well, the login before ObjectShow, and that
    // building the window had not yet called any module.
    QCOMPARE(g_module.calls, QStringList({QStringLiteral("Login:") + user, QStringLiteral("ObjectShow:FrmMain:0")}));
}

void TstDesktopShell::treeAndButtons_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("keys");
    // Rui gets three nodes more than ana: item 105 through his group, and sub-menu 11 with its
    // item 102. Items 103, 104 and 108 appear for neither of them.
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::newRow(qPrintable(b + "/ana")) << b << "ana"
                                              << QStringList{"#SUB10", "#SQL100", "#LST101#801", "#LST101#802"};
        QTest::newRow(qPrintable(b + "/rui")) << b << "rui"
                                              << QStringList{"#SUB10", "#SQL100", "#LST101#801", "#LST101#802",
                                                             "#SQL105", "#SUB11", "#SQL102"};
    }
}

void TstDesktopShell::treeAndButtons()
{
    QFETCH(QString, user);
    QFETCH(QStringList, keys);
    OPEN_OR_SKIP(user);
    FrmMain f;
    // Fill opened entry 0: its tree, from the database, for this user's rights
    QCOMPARE(treeKeys(f), keys);
    QCOMPARE(f.Control(QStringLiteral("FXCurrent_Label"))->property("Tag").toString(), QStringLiteral("0"));
    QCOMPARE(static_cast<QLabel*>(f.Control(QStringLiteral("FXCurrent_Label")))->text(), QStringLiteral("Geral"));
    QVERIFY(f.CheckTreeItem(QStringLiteral("#SQL100")));
    // Node keys are case-sensitive, unlike the class names that moduleCells() passes to
    // OpenRecord.
    QVERIFY(!f.CheckTreeItem(QStringLiteral("#sql100")));
    // pictures: a sub-menu its arrow (also selected), a list node the folder, selected with the magnifying glass
    for (QTreeWidgetItemIterator it(f.TreeView1()); *it; ++it) {
        const bool sub = (*it)->data(0, Qt::UserRole).toString().startsWith(QLatin1String("#SUB"));
        const QIcon icon = (*it)->icon(0);
        // The pictures are compared as images because QImage compares by content and QPixmap has
        // no such comparison. The Selected mode is asked for separately, since a list node changes
        // its picture there.
        QCOMPARE(icon.pixmap(16, QIcon::Normal).toImage(), TreePicture(sub ? 3 : 2).toImage());
        QCOMPARE(icon.pixmap(16, QIcon::Selected).toImage(), TreePicture(sub ? 3 : 1).toImage());
    }
    // the first item of the menu (one without a sub-menu comes first) marks the commands
    auto* menus = f.Menus();
    QCOMPARE(f.Last_List_ID_Sel(), 103);
    QVERIFY(menus->Entry(QStringLiteral("mnNovo"))->isEnabled());
    QCOMPARE(menus->Entry(QStringLiteral("mnNovo"))->property("Tag").toString(), QString());
    // The window is never shown in this test, so isVisible() would be false for everything.
    // isVisibleTo(&f) tells whether the control would show if the window did.
    QVERIFY(!f.Control(QStringLiteral("FXNovo_Disabled"))->isVisibleTo(&f));
    QVERIFY(f.Control(QStringLiteral("FXApagar_Disabled"))->isVisibleTo(&f));
    QCOMPARE(menus->Entry(QStringLiteral("mnApagar"))->property("Tag").toString(), QStringLiteral("OFF"));
    // tree height before fitting: up to 8 nodes natural height
    QCOMPARE(f.Twips(f.TreeView1()).top(), 1170 + 405 + 90);
    // a sub-menu node marks the commands from its own first item and forgets the list shown
    f.NodeClick(QStringLiteral("#SUB10"), 0);
    // The first item of sub-menu 10 by order is list 100, which now replaces 103 as the list the
    // commands refer to.
    QCOMPARE(f.Last_List_ID_Sel(), 100);
    // unknown keys empty the list area: commands disabled, covers shown
    f.NodeClick(QStringLiteral("#LST12#x"), 0);
    QVERIFY(!menus->Entry(QStringLiteral("mnNovo"))->isEnabled());
    QVERIFY(f.Control(QStringLiteral("FXNovo_Disabled"))->isVisibleTo(&f));
}

void TstDesktopShell::moduleCells_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

void TstDesktopShell::moduleCells()
{
    // The module grid is addressed by class number and instance, both from 1, and Busy() tells
    // whether a window is open in that cell. The test walks one class through open, close and
    // reuse, and then a class whose calls fail.
    OPEN_OR_SKIP(QStringLiteral("ana"));
    FrmMain f;
    QVERIFY(f.Menus()->Entry(QStringLiteral("mnNovo"))->isEnabled());
    // "Novo" twice while the first window is open: instances 1 and 2, one login each
    f.mnNovo_Click();
    QCOMPARE(g_module.logins, 1);
    QCOMPARE(f.Modules().Busy(1, 1), 1);
    f.mnNovo_Click();
    QCOMPARE(g_module.logins, 2);
    // Cell (1, 1) was still busy, so the second "Novo" had to create instance 2 with a login of
    // its own. clCurrentObject() names the instance used last.
    QCOMPARE(f.clCurrentObject(), 2);
    QCOMPARE(g_module.calls.filter(QStringLiteral("ObjectNew")),
             QStringList({QStringLiteral("ObjectNew:[ ]:1:1:0"), QStringLiteral("ObjectNew:[ ]:1:2:0")}));
    // the first window closes and reports back by name: its cell is idle again
    QVariantList back{QVariant(5), 1, 1, 0, 0};
    // CallByName gives a result that tests true on failure, hence the negation. The arguments name
    // the record key 5 and the cell (1, 1), and only that cell may fall idle: instance 2 stays
    // busy.
    QVERIFY(!qv::CallByName(&f, QStringLiteral("RemoteActivate"), back));
    QCOMPARE(f.Modules().Busy(1, 1), 0);
    QCOMPARE(f.Modules().Busy(1, 2), 1);
    // reopening uses the idle cell without a second login (the refill re-armed the commands)
    f.Menus()->Entry(QStringLiteral("mnNovo"))->setEnabled(true);
    // The commands work on the list set here. Item 103 names Test.Module, so "Novo" looks for a
    // cell of class 1 and finds instance 1 idle.
    f.ListArea()->SetLast_List_ID_Sel(103);
    f.mnNovo_Click();
    QCOMPARE(f.clCurrentObject(), 1);
    QCOMPARE(g_module.logins, 2);
    // opening a row through the grid (the quick find's single hit)
    QVariantList search{QVariant(0), 1, 1, 0, 9000};
    // The arguments name cell (1, 1) again, but the last one is 9000 and not 0, which makes it the
    // report of a search window. Busy(1, 1) must still be 1 afterwards; without that distinction
    // closing a search would free a module that is still open.
    qv::CallByName(&f, QStringLiteral("RemoteActivate"), search); // a search window: module cells untouched
    QCOMPARE(f.Modules().Busy(1, 1), 1);
    QVariantList free1{QVariant(5), 1, 1, 0, 0};
    // This time the last argument is 0, so cell (1, 1) does become idle and OpenRecord below can
    // take it. Instance 2 is busy throughout.
    qv::CallByName(&f, QStringLiteral("RemoteActivate"), free1);
    // The class is written in capitals on purpose. It must be found as the existing "Test.Module"
    // and not start a second class row, as the ClassNames() check below confirms.
    f.OpenRecord(QStringLiteral("TEST.MODULE"), QVariant(), QStringLiteral("42"), 100);
    QCOMPARE(g_module.calls.last(), QStringLiteral("ObjectOpen:42:1:1:100"));
    QCOMPARE(f.Modules().Busy(1, 1), 1);
    QCOMPARE(f.Modules().ClassNames(), QStringList({QStringLiteral("Test.Module")}));

    // a module whose ObjectNew fails leaves its cell free
    f.Menus()->Entry(QStringLiteral("mnNovo"))->setEnabled(true);
    f.ListArea()->SetLast_List_ID_Sel(108);
    f.mnNovo_Click();
    // indexOf counts from 0 and the grid from 1. A class that was not found would give -1 + 1 = 0,
    // which the next line rejects.
    const int broken = f.Modules().ClassNames().indexOf(QStringLiteral("Test.Broken")) + 1;
    QCOMPARE(broken, 2);
    // The object stays in its cell, since it was created and logged in; only the busy mark is
    // taken back, so the cell can be used again.
    QVERIFY(f.Modules().Object(broken, 1));
    QCOMPARE(f.Modules().Busy(broken, 1), 0);
    // so does a failing ObjectOpen, which the quick find is told of (its box keeps the typed text)
    QVERIFY(!f.OpenRecord(QStringLiteral("Test.Broken"), QVariant(), QStringLiteral("42"), 100));
    QCOMPARE(f.Modules().Busy(broken, 1), 0);

    // the advanced search goes through the search grid with the search library's class
    f.ListArea()->SetLast_List_ID_Sel(100);
    f.Menus()->Entry(QStringLiteral("mnPesquisaAvancada"))->setEnabled(true);
    f.mnPesquisaAvancada_Click();
    // The search library is created and logged in on first use. Searches() is a grid apart from
    // Modules(), so its cell (1, 1) does not collide with the module in cell (1, 1).
    QCOMPARE(g_search.logins, 1);
    QCOMPARE(g_search.openSearch.value(2).toString(), QStringLiteral("Test.Module"));
    QVERIFY(qv::IsEmpty(g_search.openSearch.value(4))); // no record rights on this list
    QCOMPARE(f.Searches().Busy(1, 1), 1);
}

void TstDesktopShell::notices_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

void TstDesktopShell::notices()
{
    OPEN_OR_SKIP(QStringLiteral("ana"));
    auto& c = m_db->connection();
    // The two backends write date literals differently, so the dialect supplies them. They go into
    // the text of the statement by arg(), while the subject and the codes are bound to the
    // question marks.
    const QString past = c.dialect().DateLiteral(QDateTime::currentDateTime().addDays(-1));
    const QString future = c.dialect().DateLiteral(QDateTime::currentDateTime().addDays(2));
    const QString row = QStringLiteral("INSERT INTO tbContactos_Comunicacoes (estado_id, datahora, assunto, user_code, group_code) VALUES (%1, %2, ?, ?, ?)");
    // rows the demonstration data holds come before this test's own
    const qint64 before = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(comunicacao_id), 0) FROM tbContactos_Comunicacoes")).toLongLong();
    // six pending rows for ana (her own code or her group with "1"), then rows she must not see
    for (int i = 1; i <= 6; ++i)
        QVERIFY(exec(c, row.arg(1).arg(past), {QStringLiteral("Assunto %1 ").arg(i) + QString(80, QLatin1Char('x')),
                                                i % 2 ? QStringLiteral("&00011") : QStringLiteral(""), i % 2 ? QStringLiteral("") : QStringLiteral("$00011")}));
    // The digit after a code is the right: 1 lets the holder see the row and 2 denies it. Here
    // ana's own 2 stands against her group's 1, and the denial must win.
    QVERIFY(exec(c, row.arg(1).arg(past), {QStringLiteral("Negado"), QStringLiteral("&00012"), QStringLiteral("$00011")}));
    QVERIFY(exec(c, row.arg(1).arg(past), {QStringLiteral("De outro"), QStringLiteral("&00021"), QStringLiteral("")}));
    // This row and the next carry the right code but fail on another condition: the date lies
    // ahead, or the state 5 is beyond the limit of 1 that the window's own search condition shows.
    // With them the pending count must still be 6.
    QVERIFY(exec(c, row.arg(1).arg(future), {QStringLiteral("Futuro"), QStringLiteral("&00011"), QStringLiteral("")}));
    QVERIFY(exec(c, row.arg(5).arg(past), {QStringLiteral("Fechado"), QStringLiteral("&00011"), QStringLiteral("")}));
    // The id of the first row inserted here. The checks below count on from it, firstId + 3 being
    // the fourth row, so the inserts must get consecutive ids and nothing may be inserted between
    // them.
    const qint64 firstId = c.Scalar(QStringLiteral("SELECT MIN(comunicacao_id) FROM tbContactos_Comunicacoes WHERE comunicacao_id > ?"), {before}).toLongLong();

    QVERIFY(modRegistry::DefinirValorString(NotificationsKey, QStringLiteral("CountPendentesSeconds"), QStringLiteral("2")));
    QVERIFY(modRegistry::DefinirValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID_Interval"), QStringLiteral("1")));
    // One below the first own row: the demonstration rows count as known and the six new ones do
    // not.
    QVERIFY(modRegistry::DefinirValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID"), QString::number(firstId - 1)));

    FrmMain f;
    // The timers are stopped so that ticks come only from the direct calls below. A tick fired by
    // the event loop would upset the counting.
    f.Timer(3)->stop();
    f.Timer(4)->stop();
    f.Timer(5)->stop();
    // Timer3: the first tick reads the interval, the next one counts
    f.Timer3_Timer();
    QVERIFY(!f.NoticePopup());
    f.Timer3_Timer();
    auto* popup = qobject_cast<qv::outside::NotifyPopup*>(f.NoticePopup());
    QVERIFY(popup);
    QCOMPARE(popup->title(), QStringLiteral("Assuntos Pendentes"));
    QCOMPARE(popup->text(), QStringLiteral("Tem 6 assuntos pendentes. Clique aqui para ver todos os seus assuntos pendentes."));
    QCOMPARE(popup->code(), QStringLiteral("AssuntosPendentes"));
    popup->Click();
    // The click on the summary notice ends in StandInFinder::OpenSearch. Its condition limits the
    // state and the date, the same two limits the "Futuro" and "Fechado" rows probe.
    QCOMPARE(g_search.openSearch.value(0).toString(), QStringLiteral("COM01"));
    QCOMPARE(g_search.openSearch.value(2).toString(), QStringLiteral("QvLinkline.General"));
    QVERIFY(g_search.openSearch.value(4).toString().startsWith(QLatin1String("estado_id <=1 AND datahora <= ")));

    // Timer4: four of the six new rows, then the other two
    QStringList codes;
    f.Timer4_Timer(); // reads the interval
    f.Timer4_Timer();
    const QVariant last = modRegistry::ObterValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID"));
    // A tick reports four rows at most and stores the last id it reported: from firstId - 1 it
    // goes to firstId + 3, and the next tick takes it to firstId + 5. The four later rows, which
    // she must not be told of, do not move it further.
    QCOMPARE(last.toString(), QString::number(firstId + 3));
    popup = qobject_cast<qv::outside::NotifyPopup*>(f.NoticePopup());
    QCOMPARE(popup->title(), QStringLiteral("Novo Pendente:"));
    QCOMPARE(popup->code(), QStringLiteral("AbrirPendente#%1").arg(firstId + 3));
    // The subject is 10 + 80 = 90 characters long. The notice keeps the first 80, that is "Assunto
    // 4 " and 70 times x, and adds three dots.
    QCOMPARE(popup->text(), (QStringLiteral("Assunto 4 ") + QString(80, QLatin1Char('x'))).left(80) + QStringLiteral("..."));
    f.Timer4_Timer();
    QCOMPARE(modRegistry::ObterValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID")).toString(),
             QString::number(firstId + 5));
    // a click on a communication notice opens that communication in the record class
    popup = qobject_cast<qv::outside::NotifyPopup*>(f.NoticePopup());
    popup->Click();
    auto* record = qobject_cast<qv::outside::RecordViewer*>(f.CommRecord());
    // The click creates the record object and shows its window; the key is the number after "#" in
    // the notice's code, here the sixth row.
    QVERIFY(record && record->window() && record->window()->isVisible());
    QCOMPARE(record->key(), QString::number(firstId + 5));
    QVERIFY(record->value(QStringLiteral("assunto")).startsWith(QLatin1String("Assunto 6")));
    // codes that are not a communication open nothing
    f.RetornoQVNotify(0, QStringLiteral("AbrirPendente#"));
    f.RetornoQVNotify(0, QStringLiteral("AbrirPendente#abc"));
    // Differs from the pending notice's code only in its capitals and must not be taken for it.
    // The same record object afterwards shows that none of the three calls opened another.
    f.RetornoQVNotify(0, QStringLiteral("assuntospendentes"));
    QCOMPARE(f.CommRecord(), record);

    // a user without group link gets no notice
    modSession::CUser() = QStringLiteral("eva");
    // The row is addressed to eva's own code with right 1, so it is the missing group link, not a
    // lack of rows, that keeps the notice away. The user was changed before g is built, because
    // the window takes its user from the session.
    QVERIFY(exec(c, row.arg(1).arg(past), {QStringLiteral("Para a Eva"), QStringLiteral("&00031"), QStringLiteral("")}));
    FrmMain g;
    // As with the first window, one tick to read the interval and one to count.
    g.Timer(3)->stop();
    g.Timer3_Timer();
    g.Timer3_Timer();
    QVERIFY(!g.NoticePopup());
}

void TstDesktopShell::startAndLeave_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

void TstDesktopShell::startAndLeave()
{
    OPEN_OR_SKIP(QStringLiteral("rui"));
    // The database was seeded through the test's connection, which is now taken out of the
    // session. If Show failed to open its own from the connection string, the window would find no
    // data.
    Data::SetSqlServer(nullptr); // Show opens the desktop's own connection
    CallerStandIn caller;
    General general;
    QVariantList args{m_db->connectionString(), QStringLiteral("QVTESTE"), QStringLiteral("rui"),
                      QStringLiteral("scrambled"), QVariant::fromValue<QObject*>(&caller), QStringLiteral("CONTABILIDADE")};
    QVERIFY(!qv::CallByName(&general, QStringLiteral("Show"), args));
    // Show returns while the loading window is still up; the main window is built later from the
    // event loop. That is why GetForm() is still null below and the main window has to be waited
    // for.
    QVERIFY(general.Loading());
    QVERIFY(general.Loading()->isVisible());
    OwnerForm owner;
    QCOMPARE(owner.GetForm(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(modSession::MainWindow() && modSession::MainWindow()->isVisible(), 10000);
    FrmMain* f = modSession::MainWindow();
    QCOMPARE(owner.GetForm(), f);
    QTRY_VERIFY(!general.Loading());
    // the start-up class was created and logged in before the window showed
    QCOMPARE(f->Modules().ClassNames(), QStringList({QStringLiteral("Test.Startup")}));
    // One login only: item 106 started its class, and item 107, without a class, started nothing.
    QCOMPARE(g_module.logins, 1);
    QCOMPARE(menuTexts(*f), QStringList({"Geral", "Tesouraria", "Consola"}));

    const QByteArray shot = qgetenv("QV_DESKTOP_SHOT");
    if (!shot.isEmpty())
        f->grab().save(QString::fromLocal8Bit(shot));

    // leaving: No keeps everything; Yes ends the session through the caller
    m_prompter->p.answer(qv::Mb::No);
    // The question comes up inside close(), so the answer has to be queued before it. A refused
    // close returns false and leaves both the window and the caller's session as they were.
    QVERIFY(!f->close());
    QVERIFY(f->isVisible());
    QCOMPARE(caller.terminated, 0);
    QCOMPARE(m_prompter->p.messages(), QStringList({QStringLiteral("Deseja mesmo sair da aplicação?")}));
    QCOMPARE(m_prompter->p.shown.last().style, int(qv::Mb::YesNo) | int(qv::Mb::Question));
    QCOMPARE(m_prompter->p.shown.last().title, f->windowTitle());
    // The menu entries reach the window's members: "Sair da aplicação" asks the same.
    m_prompter->p.answer(qv::Mb::No);
    f->Menus()->Entry(QStringLiteral("mnSair2"))->trigger();
    QCOMPARE(m_prompter->p.messages().size(), 2);
    QVERIFY(f->isVisible());
    m_prompter->p.answer(qv::Mb::Yes);
    // After "Yes" the window deletes itself, and f must not be used any more. The guard turns null
    // when that happens, which takes a turn of the event loop.
    QPointer<FrmMain> guard(f);
    f->mnSair_Click();
    QCOMPARE(caller.terminated, 1);
    QTRY_VERIFY(!guard);
    QCOMPARE(owner.GetForm(), nullptr);
    // This is the connection Show opened, not the one in m_db, so cleanup() does not close it. It
    // is closed here, before the database it points to goes.
    modSession::SqlServer().Close();
}

void TstDesktopShell::layoutFollowsSize()
{
    QVERIFY(open(QStringLiteral("sqlite"), QStringLiteral("ana")));
    FrmMain f;
    f.resize(qv::TwipsToPixels(17460), qv::TwipsToPixels(12270));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Sized again once exposed, because the window system may have changed the first size on
    // showing. LastWidth() is the width the layout was last done for; when it equals the real
    // width the controls are in place and can be measured.
    f.resize(qv::TwipsToPixels(17460), qv::TwipsToPixels(12270));
    QTRY_COMPARE(f.LastWidth(), f.TwWidth());
    const QRect close0 = f.Twips(f.Control(QStringLiteral("ButtonClose")));
    const QRect bottom0 = f.Twips(f.Control(QStringLiteral("ImageBottom")));
    const QRect user0 = f.Twips(f.Control(QStringLiteral("FXUser")));
    const int w0 = f.TwWidth(), h0 = f.TwHeight();
    f.resize(f.width() + 40, f.height() + 20);
    // A pixel is 15 twips here: 40 more pixels in width are 600 twips, and 20 in height are 300.
    // The close button moves with the right edge, the bottom picture moves down and widens, and
    // the user label only moves down.
    QTRY_COMPARE(f.LastWidth(), w0 + 600);
    QCOMPARE(f.LastHeight(), h0 + 300);
    QCOMPARE(f.Twips(f.Control(QStringLiteral("ButtonClose"))), close0.translated(600, 0));
    QCOMPARE(f.Twips(f.Control(QStringLiteral("ImageBottom"))),
             QRect(bottom0.left(), bottom0.top() + 300, bottom0.width() + 600, bottom0.height()));
    QCOMPARE(f.Twips(f.Control(QStringLiteral("FXUser"))), user0.translated(0, 300));
    // the open menu's tree grows with the window: the entries after it keep their place above the bottom lines
    const QRect tree0 = f.Twips(f.Control(QStringLiteral("TreeView1_Border")));
    const QRect last0 = f.Twips(f.Control(QStringLiteral("Item_Texto"), f.MenuCount() - 1));
    f.resize(f.width(), f.height() + 40);
    // Another 40 pixels in height make 600 twips, 900 with the 300 from before. The tree frame
    // takes up all 600, which pushes the last entry down by the same amount.
    QTRY_COMPARE(f.LastHeight(), h0 + 900);
    QCOMPARE(f.Twips(f.Control(QStringLiteral("TreeView1_Border"))).height(), tree0.height() + 600);
    QCOMPARE(f.Twips(f.Control(QStringLiteral("Item_Texto"), f.MenuCount() - 1)), last0.translated(0, 600));
    // too small: set back to the minimum
    f.resize(100, 100);
    QVERIFY(f.MinimumTwips().width() >= 9000);
    QCOMPARE(f.MinimumTwips().height(), 7000);
    // Window sizes are whole pixels, and 7000 / 15 = 466.67 is none. Converting to pixels and back
    // gives the size in twips that the window can really have.
    const int minW = qv::PixelsToTwips(qv::TwipsToPixels(f.MinimumTwips().width()));
    const int minH = qv::PixelsToTwips(qv::TwipsToPixels(7000));
    // The window is set back only after the resize event has been handled, so the checks wait for
    // it. By the last one the close button has moved left by w0 - minW.
    QTRY_COMPARE(f.TwWidth(), minW);
    QTRY_COMPARE(f.TwHeight(), minH);
    QTRY_COMPARE(f.LastWidth(), minW);
    QCOMPARE(f.Twips(f.Control(QStringLiteral("ButtonClose"))), close0.translated(minW - w0, 0));
    // hover: one element at a time
    f.GroundZero(QStringLiteral("FXNovo_Over"));
    QVERIFY(f.Control(QStringLiteral("FXNovo_Over"))->isVisible());
    f.GroundZero(QStringLiteral("Image_Close_Over"));
    QVERIFY(!f.Control(QStringLiteral("FXNovo_Over"))->isVisible());
    QVERIFY(f.Control(QStringLiteral("Image_Close_Over"))->isVisible());
    // The number at the end is the index in a control array: this lights element 1 of
    // Item_Fundo_Over. Naming an element puts out the one lit before, and the null name further
    // down puts out the last.
    f.GroundZero(QStringLiteral("Item_Fundo_Over_1"));
    QVERIFY(f.Control(QStringLiteral("Item_Fundo_Over"), 1)->isVisible());
    QVERIFY(!f.Control(QStringLiteral("Image_Close_Over"))->isVisible());
    f.GroundZero(QString());
    QVERIFY(!f.Control(QStringLiteral("Item_Fundo_Over"), 1)->isVisible());
    f.hide();
}

void TstDesktopShell::listRowOpensInModule_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgres") << QStringLiteral("postgres");
}

/** List 100 over the contacts from 9071 on, by the search 70 of two fields (Nº, Chave). */
static bool seedContactList(qv::db::Connection& c)
{
    // Stops at the first failure, since the later rows build on the earlier ones. The UPDATE needs
    // item 100, so seedMenus() must have run. The text is converted from UTF-8 because of the "º"
    // in the caption.
    for (const char* sql :
         {"INSERT INTO tbPesquisas (pesquisa_id, chave, primary_key) VALUES (70, 'CONTACTOS', 'contacto_id')",
          "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, align, width, type) VALUES (70, 0, 'contacto_id', 'Nº', 1, 600, 'Number')",
          "INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, align, width, type) VALUES (70, 1, 'chave', 'Chave', 0, 2000, 'Text')",
          "UPDATE tbMenu_Main_Items SET sql_command = 'SELECT contacto_id, chave FROM tbContactos', sql_where = 'contacto_id >= 9071', pesquisa_id = 70 WHERE list_id = 100",
          "INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (100, 0, 'contacto_id')",
          "INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (100, 1, 'chave')"})
        if (!exec(c, QString::fromUtf8(sql)))
            return false;
    return true;
}

void TstDesktopShell::listRowOpensInModule()
{
    OPEN_OR_SKIP(QStringLiteral("ana"));
    auto& c = m_db->connection();
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, chave) VALUES (9071, 'Ana Silva')")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, chave) VALUES (9072, 'Rui Costa')")));
    QVERIFY(seedContactList(c));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (100, 0, 'contacto_id')")));
    FrmMain f;
    // a node of the tree fills the hosted list area
    f.NodeClick(QStringLiteral("#SQL100"), 0);
    // Two rows and not more: the list's condition starts at 9071, so the contacts the
    // demonstration data holds below that stay out.
    QCOMPARE(f.ListArea()->Last_List_ID(), 100);
    QCOMPARE(f.ListArea()->RowCount(), 2);
    QVERIFY(f.ListArea()->SelectKey(QStringLiteral("9072")));
    f.Menus()->Entry(QStringLiteral("mnAbrir"))->setEnabled(true);
    f.mnAbrir_Click();
    QCOMPARE(g_module.calls.last(), QStringLiteral("ObjectOpen:9072:1:1:100"));
    QCOMPARE(f.Modules().Busy(1, 1), 1);
    // the record form closes and reports back: the cell is idle and the row is still selected
    QVariantList back{QVariant(9072), 1, 1, 0, 0};
    // The report names the record's key as well as its cell. The row is found again by that key,
    // so the selection survives the refresh.
    QVERIFY(!qv::CallByName(&f, QStringLiteral("RemoteActivate"), back));
    QCOMPARE(f.Modules().Busy(1, 1), 0);
    QCOMPARE(f.ListArea()->SelectedKey(), QStringLiteral("9072"));
}

void TstDesktopShell::columnLayoutEditorAndReset()
{
    OPEN_OR_SKIP(QStringLiteral("ana"));
    auto& c = m_db->connection();
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, chave) VALUES (9071, 'Ana Silva')")));
    QVERIFY(seedContactList(c));
    FrmMain f;
    // Reads the captions from the list's model at each call, so it can be used after each refill
    // to see the order of the columns.
    auto headers = [&f] {
        QStringList out;
        const QAbstractItemModel* m = f.ListArea()->ListView1()->model();
        for (int i = 0; i < m->columnCount(); ++i)
            out << m->headerData(i, Qt::Horizontal).toString();
        return out;
    };
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // "Opções" offers "Editar layout das colunas" only while the drawn header bar shows a list's columns.
    auto layoutOffered = [&f] {
        // A real click, because the state of the entry is read after the menu has opened. The menu
        // is then hidden so that it does not stay open over the window for the next step.
        QTest::mouseClick(f.Control(QStringLiteral("FXOpcoes")), Qt::LeftButton, {}, QPoint(3, 3));
        f.Menus()->mnOpcoes()->hide();
        return f.Menus()->Entry(QStringLiteral("mnEditarLayout"))->isEnabled();
    };
    QVERIFY(!layoutOffered());
    f.NodeClick(QStringLiteral("#SQL100"), 0);
    QCOMPARE(headers(), QStringList({"Nº", "Chave"}));
    QCOMPARE(f.ListArea()->findChildren<QWidget*>(QStringLiteral("ListView1_Texto")).size(), 2);
    QVERIFY(layoutOffered());
    // "Editar layout das colunas": the desktop's editor on the list shown; "&OK" stores the user's columns.
    f.Menus()->Entry(QStringLiteral("mnEditarLayout"))->trigger();
    // The editor is a child of the main window and deletes itself when "&OK" has stored the
    // columns. The QPointer lets the test wait for that without touching a dead object.
    QPointer<qv::finder::editors::frmEditarLista> e = f.findChild<qv::finder::editors::frmEditarLista*>();
    QVERIFY(e && e->isVisible());
    QCOMPARE(e->layoutId(), 100);
    QCOMPARE(e->FXList->text(), f.ListArea()->FXCurrent_Label_Selected()->text());
    // Row 0 of the chosen columns is "Nº". It is taken out and dropped in again, and lands behind
    // "Chave", which is the order expected after the refill.
    e->List2()->setCurrentRow(0);
    e->frame()->Command2_Click();
    e->frame()->List1_OLEStartDrag();
    e->frame()->List2_OLEDragDrop();
    e->Command3_Click();
    QTRY_VERIFY(!e);
    f.NodeClick(QStringLiteral("#SQL100"), 0);
    QCOMPARE(headers(), QStringList({"Chave", "Nº"}));
    // "Repor layout original" brings the definition's columns back.
    f.mnRepor_Click();
    // The list is clicked again because the restored definition is looked at after a fresh fill,
    // as it was after the editor.
    f.NodeClick(QStringLiteral("#SQL100"), 0);
    QCOMPARE(headers(), QStringList({"Nº", "Chave"}));
}

void TstDesktopShell::treeByKeyboard()
{
    OPEN_OR_SKIP(QStringLiteral("ana"));
    auto& c = m_db->connection();
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, chave) VALUES (9071, 'Ana Silva')")));
    QVERIFY(seedContactList(c));
    FrmMain f;
    f.show();
    QTreeWidget* tree = f.TreeView1();
    tree->show();
    // The arrow keys move only between visible nodes, so the sub-menus have to be open for Up and
    // Down to reach their neighbours.
    tree->expandAll();
    QTreeWidgetItem* contacts = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("#SQL100"))
            contacts = *it;
    QVERIFY(contacts);
    tree->setFocus();
    tree->setCurrentItem(contacts); // chosen by the program: nothing is loaded
    QCOMPARE(f.ListArea()->Last_List_ID(), 0);

    // Up to the sub-menu node, down to the list node, down to a node of the next list.
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("#SUB10"));
    // A sub-menu node loads no rows; it only sets the list the commands refer to, the first of its
    // items.
    QCOMPARE(f.Last_List_ID_Sel(), 100);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), contacts);
    QCOMPARE(f.ListArea()->Last_List_ID(), 100);
    QCOMPARE(f.ListArea()->RowCount(), 1);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem()->data(0, Qt::UserRole).toString(), QStringLiteral("#LST101#801"));
    QCOMPARE(f.ListArea()->RowCount(), 0); // its list (no statement) replaced the contacts
}

void TstDesktopShell::listWithoutColumns()
{
    OPEN_OR_SKIP(QStringLiteral("ana"));
    auto& c = m_db->connection();
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, chave) VALUES (9071, 'Ana Silva')")));
    QVERIFY(seedContactList(c));
    FrmMain f;
    // One model pointer is used for the whole test: the fills must change the columns and rows of
    // this model and not put another in its place.
    const QAbstractItemModel* m = f.ListArea()->ListView1()->model();
    f.NodeClick(QStringLiteral("#SQL100"), 0);
    QCOMPARE(m->columnCount(), 2);
    QCOMPARE(m->rowCount(), 1);
    // A list that names no search and no columns shows nothing of the list before it.
    f.NodeClick(QStringLiteral("#SQL102"), 0);
    // Item 102 has no statement and no search. Both counts must fall to 0; headings left over from
    // list 100 would stand over an empty list.
    QCOMPARE(m->columnCount(), 0);
    QCOMPARE(m->rowCount(), 0);
    // The list comes back whole.
    f.NodeClick(QStringLiteral("#SQL100"), 0);
    QCOMPARE(m->columnCount(), 2);
    QCOMPARE(m->rowCount(), 1);
}

// The shipped "Quotas por liquidar": the quota window closes after a settlement and calls back as it does
// (key, cell, no flags). The row is read again by its key: it shows its new debt and stays until the next fill.
void TstDesktopShell::settledQuotaKeepsItsRow()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL cluster");
    // The database is opened directly and not through open(), which would delete the shipped menu
    // rows this test is about. List 5 is one of them.
    m_db = std::make_unique<qv::test::TestDatabase>(backend);
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    auto& c = m_db->connection();
    Data::SetSqlServer(&c);
    modSession::CUser() = QStringLiteral("sa");
    FrmMain f;
    f.NodeClick(QStringLiteral("#SQL5"), 0);
    DesktopList* list = f.ListArea();
    const QAbstractItemModel* m = list->ListView1()->model();
    // The column is found by its caption and the row by its debt, so the test does not depend on
    // where the shipped layout puts them. The search ends at the first row showing "€ 12,50".
    int debt = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->headerData(i, Qt::Horizontal).toString() == QStringLiteral("Dívida"))
            debt = i;
    QVERIFY(debt >= 0);
    int row = -1;
    for (int r = 0; r < list->RowCount() && row < 0; ++r)
        if (list->CellText(r, debt) == QStringLiteral("€ 12,50"))
            row = r;
    QVERIFY(row >= 0);
    const int rows = list->RowCount();
    // The key is kept in the user role of the row's first cell. It is at once the quota's id for
    // the query below and the value the quota window calls back with.
    const QString key = m->index(row, 0).data(Qt::UserRole).toString();
    const QVariant document = c.Scalar(QStringLiteral("SELECT documento_main_id FROM tbAssociados_Quotas WHERE quota_id = ?"), {key.toLongLong()});
    // A payment of 12.5 on the quota's document settles a debt of 12.50 in full, so the reread row
    // has to show "€ 0,00".
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor) "
                                   "VALUES (1, 9090, ?, 9001, %1, 12.5)").arg(c.dialect().DateLiteral(QDateTime::currentDateTime())),
                 {document}));
    QVERIFY(list->SelectKey(key));
    // Four arguments, where the other tests pass five: the window's method must also accept the
    // call without the last one.
    QVariantList back{QVariant(key.toLongLong()), 1, 1, 5};
    QVERIFY(!qv::CallByName(&f, QStringLiteral("RemoteActivate"), back));
    QVERIFY2(m_prompter->p.messages().isEmpty(), qPrintable(m_prompter->p.messages().join(u'\n')));
    QCOMPARE(list->RowCount(), rows);
    // The same row number as before: the reread changes the row in place and neither moves nor
    // removes it.
    QCOMPARE(list->CellText(row, debt), QStringLiteral("€ 0,00"));
    QCOMPARE(list->SelectedKey(), key);
    // the next fill leaves the settled quota out
    f.NodeClick(QStringLiteral("#SQL5"), 0);
    // The list's own condition leaves out settled quotas, so a full fill has exactly one row less.
    QCOMPARE(list->RowCount(), rows - 1);
}

// The main window's failures are recorded with their description alone, and told once.
void TstDesktopShell::failureReportsItsDescription()
{
    OPEN_OR_SKIP(QStringLiteral("ana"));
    auto& c = m_db->connection();
    // Without tbMenu the window's Fill fails while the constructor runs, with a real database
    // error for the log.
    QVERIFY(exec(c, QStringLiteral("DROP TABLE tbMenu")));
    QFile log(qv::FaultLogPath());
    // Log and prompter may already hold something from opening the database. Their sizes are taken
    // first, so that only what the window adds is judged.
    const qint64 before = log.exists() ? log.size() : 0;
    const qsizetype shown = m_prompter->p.shown.size();
    {
        // The window lives only in this block. Its failure notices are flushed while it exists,
        // and it is gone before the log is read.
        FrmMain f;
        qv::FlushFailureNotices();
    }
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.seek(before));
    const QString record = QString::fromUtf8(log.readAll());
    QVERIFY2(record.contains(QLatin1String("Fill")) && record.contains(QLatin1String("Erro na base de dados")), qPrintable(record));
    QVERIFY2(!record.contains(QLatin1String("Error Number")), qPrintable(record));
    int notices = 0;
    // The comparison counts as 1 or 0, so this adds up the notices shown since the mark. The same
    // failure told twice would give 2.
    for (qsizetype i = shown; i < m_prompter->p.shown.size(); ++i)
        notices += m_prompter->p.shown.at(i).kind == QLatin1String("Notice");
    QCOMPARE(notices, 1);
}

void TstDesktopShell::pluginServesBothClasses()
{
    // the launcher reaches the desktop by class name through the registry
    qv::ComponentError e;
    // The caller owns what CreateObject returns, hence the unique_ptr. On failure it is null and
    // the description in e says why.
    std::unique_ptr<QObject> general(qv::Components::CreateObject(QStringLiteral("QvWorkbench.General"), &e));
    QVERIFY2(general, qPrintable(e.description));
    QVERIFY(qv::HasMember(general.get(), QStringLiteral("Show")));
    std::unique_ptr<QObject> owner(qv::Components::CreateObject(QStringLiteral("QvWorkbench.OwnerForm"), &e));
    QVERIFY2(owner, qPrintable(e.description));
    QVariantList none;
    QVariant form;
    // With no main window GetForm is still a valid call: it succeeds and returns a null object.
    QVERIFY(!qv::CallByName(owner.get(), QStringLiteral("GetForm"), none, &form));
    QCOMPARE(form.value<QObject*>(), nullptr);
}

// Not a check: with QV_DESKTOP_SHOT set, saves the main window after the demo login (shipped menu rows).
void TstDesktopShell::demoScreenshot()
{
    const QByteArray shot = qgetenv("QV_DESKTOP_SHOT");
    if (shot.isEmpty())
        QSKIP("QV_DESKTOP_SHOT not set");
    m_db = std::make_unique<qv::test::TestDatabase>(QStringLiteral("sqlite"));
    QVERIFY(m_db->ok());
    auto& c = m_db->connection();
    // Only a user is added; the shipped menu rows stay, as they are what the picture is to show.
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbUsers (user_id, code, descrit) VALUES (990, '&0990', 'demo')")));
    Data::SetSqlServer(&c);
    modSession::CUser() = QStringLiteral("demo");
    modSession::strREGKEY() = QStringLiteral("CONTABILIDADE");
    FrmMain f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.resize(qv::TwipsToPixels(17460), qv::TwipsToPixels(12270));
    QTRY_COMPARE(f.LastWidth(), f.TwWidth());
    // Opens the third entry and lights the hover background of the second, so that the picture
    // shows both states.
    f.Item_Texto_Click(2);
    f.GroundZero(QStringLiteral("Item_Fundo_Over_1"));
    QVERIFY(f.grab().save(QString::fromLocal8Bit(shot)));
    f.hide();
}

// Supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(TstDesktopShell)
#include "tst_desktopshell.moc"
