// The public class QvFinder.General driven offscreen with a small window over the engine: pick mode, the
// credential check of every Login, per-window statements, late binding, and the registry-era restore.
#include "components.h"
#include "finderdata.h"
#include "general.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"
#include "registrystore.h"
#include "testsupport.h"
#include "testwindow.h"
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qv::finder;

// Qt Test runs the private slots in order and wraps each test in init and cleanup, so each one
// starts with a new sandbox, a new SQLite database holding three users, and rewritten settings.
// The window factory and the retry answer are installed once for the whole run. Tests that wait
// for a pick arm a timer first, because the search call does not return until the window is dealt
// with.
class TestFinderGeneral : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void notLoggedIn();
    void pickMode();
    void closedWithoutPick();
    void newLoginProvesAgain();
    void statementBelongsToItsWindow();
    void lateBinding();
    void restoreRegistryDefaults();
    void pluginCreatesTheClass();
    void recordsetPick();
    void appShowAndAppLoad_data();
    void appShowAndAppLoad();

private:
    // Not a slot, so Qt Test does not run it as a test. It reads the file name from m_db, so init
    // calls it only after the database exists.
    void writeSettings();
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::TestDatabase> m_db;
    // The database assigns user_id, so init reads the value back as text for pickMode to compare
    // with.
    QString m_firstUserId;
};

namespace {
const QString kFnd = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND";

/** Picks row `row` of the newest window as soon as it is shown and listed. */
void pickWhenShown(int row)
{
    // Arm this before the search call: the timer has to fire from the event loop that runs while
    // that call is waiting. It has no parent and frees itself after its one action.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, row] {
        auto windows = SearchWindows();
        std::reverse(windows.begin(), windows.end()); // the newest window first
        for (auto* w : windows) {
            auto* tw = static_cast<TestSearchWindow*>(w);
            if (tw->isVisible() && tw->s.Working) {
                // A negative row closes the window without picking, which is how the tests play a
                // user who gives up.
                if (row < 0)
                    tw->Unload();
                else
                    tw->pickRow(row);
                // The lambda runs inside this timer's own signal, so deletion is left to the event
                // loop.
                timer->deleteLater();
                return;
            }
        }
    });
    timer->start();
}
} // namespace

void TestFinderGeneral::initTestCase()
{
    // Each search window is created through this factory, which is what makes the static_casts to
    // TestSearchWindow in the tests valid.
    RegisterSearchWindowFactory([] { return new TestSearchWindow; });
    // Answers no to each retry question, so a refused connection ends the search instead of
    // waiting for a user.
    FinderData::instance().SetRetryPrompt([] { return false; });
}

void TestFinderGeneral::writeSettings()
{
    // The value names the key that holds the connection settings: it must match the last part of k
    // below.
    modRegistry::DefinirValorString(kFnd, "DataServer", "Contabilidade");
    const QString k = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade";
    modRegistry::DefinirValorString(k, "dtSecurityInfo", "True");
    modRegistry::DefinirValorString(k, "dtUser", "svc");
    // The password is stored in its EncriptSerial form, the same form in which the tests hand
    // passwords to Login.
    modRegistry::DefinirValorString(k, "dtPassword", modEncriptSerial::EncriptSerial("servico"));
    modRegistry::DefinirValorString(k, "dtInitialCatalog", "QVTEST");
    modRegistry::DefinirValorString(k, "dtDataSource", "sqlite:" + m_db->values().sqliteFile());
}

void TestFinderGeneral::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_db = std::make_unique<qv::test::TestDatabase>("sqlite");
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    auto& c = m_db->connection();
    // Two separate logins: svc is the one written in the settings, ana is the user the tests pass
    // to Login.
    QVERIFY(qv::db::Logins::Create(c, "svc", "servico"));
    QVERIFY(qv::db::Logins::Create(c, "ana", "segredo"));
    // Clears the rows the database came with, so the list holds exactly the three users below.
    // Ordered by descrit they are ANA, RUI and ZE, that is rows 0, 1 and 2 for pickWhenShown.
    c.Execute("DELETE FROM tbUsers");
    for (const char* code : {"ana", "rui", "ze"})
        c.Execute("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, 0)", {code, QString(code).toUpper()});
    m_firstUserId = c.Scalar("SELECT user_id FROM tbUsers WHERE code = 'ana'").toString();
    writeSettings();
}

void TestFinderGeneral::cleanup()
{
    // The shared connections are closed before the database they point to is destroyed, and the
    // directories go last.
    FinderData::instance().CloseAll();
    m_db.reset();
    m_dirs.reset();
}

void TestFinderGeneral::notLoggedIn()
{
    General g;
    QVariant key("USERS01"), over, cls, table, where, hide, expand(true);
    // Without a Login the search gives back Empty, and no window is even created.
    QVERIFY(qv::IsEmpty(g.OpenSearch(key, over, cls, table, where, hide, expand)));
    QVERIFY(!g.searchWindow());
}

void TestFinderGeneral::pickMode()
{
    General g;
    QVERIFY(g.Login("ana", modEncriptSerial::EncriptSerial("segredo")));
    // Leaving over unset selects pick mode, where the call waits for a choice. The empty table and
    // where are filled in by the call.
    QVariant key("USERS01"), over, cls, table, where, hide, expand(true);
    pickWhenShown(0); // the list is ordered by descrit: ANA first
    const QVariant picked = g.OpenSearch(key, over, cls, table, where, hide, expand);
    QCOMPARE(picked.toString(), m_firstUserId);
    // toString would also succeed on a number, so the type is checked separately: the key must
    // come back as text.
    QCOMPARE(picked.typeId(), QMetaType::QString);
    QCOMPARE(table.toString(), QString("Utilizadores"));
    QVERIFY2(where.toString().startsWith("SELECT user_id, code, descrit"), qPrintable(where.toString()));
    QVERIFY(where.toString().endsWith(" ORDER BY descrit"));
    auto* w = static_cast<TestSearchWindow*>(g.searchWindow());
    QVERIFY(w);
    QVERIFY(!w->isVisible()); // unloaded at the end
    // The window object outlives the search, so the picked key has to be cleared or a later search
    // could return the old choice.
    QVERIFY(qv::IsEmpty(w->s.PickedKey));
    QCOMPARE(FinderData::instance().SqlServer().State(), 1);
}

void TestFinderGeneral::closedWithoutPick()
{
    General g;
    g.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    // An over of false is pick mode as well. The where argument works both ways: it goes in as the
    // bare restriction "disabled = 0" and comes back as the full statement with that text in
    // parentheses.
    QVariant key("USERS01"), over(false), cls, table, where("disabled = 0"), hide, expand(true);
    pickWhenShown(-1);
    QVERIFY(qv::IsEmpty(g.OpenSearch(key, over, cls, table, where, hide, expand)));
    QVERIFY(where.toString().contains(" WHERE (disabled = 0)")); // the window's own last statement
    QCOMPARE(table.toString(), QString("Utilizadores"));
}

void TestFinderGeneral::newLoginProvesAgain()
{
    General g;
    g.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    QVariant key("USERS01"), over(true), cls, table, where, hide, expand;
    QVERIFY(qv::IsEmpty(g.OpenSearch(key, over, cls, table, where, hide, expand))); // open-record mode returns
    QVERIFY(g.searchWindow() && g.searchWindow()->widget()->isVisible());
    g.searchWindow()->Unload();
    // Another user with a wrong password: the earlier check does not cover them.
    g.Login("ana", modEncriptSerial::EncriptSerial("errada"));
    over = true;
    static_cast<TestSearchWindow*>(g.searchWindow())->hide();
    // The load count is kept because a hidden window alone would not show that the refused search
    // left it untouched: it could have been loaded and unloaded again.
    const int loads = static_cast<TestSearchWindow*>(g.searchWindow())->loads;
    QVERIFY(qv::IsEmpty(g.OpenSearch(key, over, cls, table, where, hide, expand)));
    QCOMPARE(static_cast<TestSearchWindow*>(g.searchWindow())->loads, loads);
    QVERIFY(!g.searchWindow()->widget()->isVisible());
    // No login of this name exists, while the password is ana's valid one, so a correct password
    // under another name must not pass.
    g.Login("intruso", modEncriptSerial::EncriptSerial("segredo"));
    QVERIFY(qv::IsEmpty(g.OpenSearch(key, over, cls, table, where, hide, expand)));
    QVERIFY(!g.searchWindow()->widget()->isVisible());
    // The right credentials work again on the same object, so the two refusals before leave no
    // lasting block.
    g.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    g.OpenSearch(key, over, cls, table, where, hide, expand);
    QVERIFY(g.searchWindow()->widget()->isVisible());
    // Every search proves its user again: a password changed on the server since the last one is refused.
    g.searchWindow()->Unload();
    // The object still holds "segredo" from its last Login while the server now expects "outra".
    // No new Login is made, so the refusal has to come from the search itself.
    QVERIFY(qv::db::Logins::ChangePassword(m_db->connection(), "ana", "outra"));
    const int proved = static_cast<TestSearchWindow*>(g.searchWindow())->loads;
    QVERIFY(qv::IsEmpty(g.OpenSearch(key, over, cls, table, where, hide, expand)));
    QCOMPARE(static_cast<TestSearchWindow*>(g.searchWindow())->loads, proved);
    QVERIFY(!g.searchWindow()->widget()->isVisible());
    // ShutDown releases the window too, not just hides it.
    g.ShutDown();
    QVERIFY(!g.searchWindow());
}

void TestFinderGeneral::statementBelongsToItsWindow()
{
    General a, b;
    a.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    // No user has the code zz, so the text serves as a marker that can be recognised in any
    // statement it leaks into.
    QVariant key("USERS01"), over(true), cls, table, where("code = 'zz'"), hide, expand(true);
    a.OpenSearch(key, over, cls, table, where, hide, expand); // lists with its forced restriction, stays open
    QVERIFY(static_cast<TestSearchWindow*>(a.searchWindow())->s.LastSQL.contains("code = 'zz'"));
    b.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    // A separate set of arguments, so that nothing written by the first search can be mistaken for
    // output of the second.
    QVariant key2("USERS01"), over2, cls2, table2, where2, hide2, expand2(true);
    pickWhenShown(-1);
    b.OpenSearch(key2, over2, cls2, table2, where2, hide2, expand2);
    // Checked first, because an empty statement would pass the next check without proving
    // anything.
    QVERIFY(!where2.toString().isEmpty());
    QVERIFY(!where2.toString().contains("code = 'zz'"));
    // A window that listed nothing hands out nothing.
    General c2;
    c2.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    // With expand left unset the window opens without listing, so there is no statement or table
    // to report.
    QVariant key3("USERS01"), over3, cls3, table3, where3, hide3, expand3;
    pickWhenShown(-1);
    c2.OpenSearch(key3, over3, cls3, table3, where3, hide3, expand3);
    QCOMPARE(where3.toString(), QString());
    QCOMPARE(table3.toString(), QString());
}

void TestFinderGeneral::lateBinding()
{
    General g;
    QVariantList login{"ana", modEncriptSerial::EncriptSerial("segredo")};
    QVariant result;
    // CallByName returns an error object that tests false on success; the method's own return
    // value arrives in result.
    QVERIFY(!qv::CallByName(&g, "Login", login, &result));
    QCOMPARE(result.toBool(), true);
    // Positions follow OpenSearch: 0 key, 1 over, 2 cls, 3 table, 4 where, 5 hide, 6 expand.
    // Output arguments are written back into this list, so table and where are read from args
    // afterwards.
    QVariantList args{"USERS01", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), true};
    pickWhenShown(1);
    const auto err = qv::CallByName(&g, "OpenSearch", args, &result);
    QVERIFY2(!err, qPrintable(err.description));
    QVERIFY2(!result.toString().isEmpty(), qPrintable(args.value(4).toString()));
    QCOMPARE(args.value(3).toString(), QString("Utilizadores"));
    QVERIFY(args.value(4).toString().contains("FROM tbUsers"));
    // The same object is also reachable through the compiled interface, without any lookup by
    // name.
    qv::IFinderGeneral* early = &g;
    early->ShutDown();
}

void TestFinderGeneral::restoreRegistryDefaults()
{
    QTemporaryDir program;
    // Points the program directory at an empty temporary folder, so the only export the restore
    // can find is the one placed there below.
    qputenv("QV_PROGRAM_DIR", program.path().toUtf8());
    const QString k = kFnd + "\\ENT01";
    qv::RegistryStore::SetText(k + "\\FIELDS\\nome", "caption", "velho");
    qv::RegistryStore::SetText(k, "Status", "1");
    // The entry name becomes part of a file name, as in Registry/ENT01.reg, so a name with path
    // parts or a space is refused.
    QVERIFY(!ReporValoresIniciais("../ENT01"));
    QVERIFY(!ReporValoresIniciais("ENT 01"));
    // No export: nothing is deleted.
    QVERIFY(!ReporValoresIniciais("ENT01"));
    QVERIFY(qv::RegistryStore::KeyExists(k + "\\FIELDS\\nome"));
    // With the export: the old keys go, the export comes back in, Status becomes "0".
    const QString exportKey = kFnd + "\\ENT01X";
    qv::RegistryStore::SetText(exportKey + "\\TABLES\\t1", "name", "novo");
    // The temporary folder starts empty, so the subfolder must exist before the export is written
    // into it. The file is named after the entry ENT01, although the exported key is ENT01X.
    QDir(program.path()).mkpath("Registry");
    QVERIFY(qv::RegistryStore::ExportKey(exportKey, program.path() + "/Registry/ENT01.reg"));
    QVERIFY(ReporValoresIniciais("ENT01"));
    QVERIFY(!qv::RegistryStore::KeyExists(k + "\\FIELDS\\nome"));
    QVERIFY(qv::RegistryStore::KeyExists(exportKey + "\\TABLES\\t1"));
    QCOMPARE(modRegistry::ObterValorString(k, "Status").toString(), QString("0"));
    // The restore leaves the export in place, so it can be repeated.
    QVERIFY(QFile::exists(program.path() + "/Registry/ENT01.reg"));
    qunsetenv("QV_PROGRAM_DIR");
}

void TestFinderGeneral::pluginCreatesTheClass()
{
    qv::ComponentError e;
    // The object is created from its registered name alone and belongs to the caller, hence the
    // delete at the end.
    QObject* o = qv::Components::CreateObject("QvFinder.General", &e);
    QVERIFY2(o, qPrintable(e.description));
    QVERIFY(qv::HasMember(o, "OpenSearch"));
    QVERIFY(qobject_cast<qv::IFinderGeneral*>(o));
    // "x" is not ana's password, yet Login returns true: it only takes the credentials, and the
    // check comes with the search.
    QVariantList args{"ana", "x"};
    QVariant result;
    QVERIFY(!qv::CallByName(o, "Login", args, &result));
    QVERIFY(result.toBool());
    delete o;
}

void TestFinderGeneral::recordsetPick()
{
    // Collects the messages that would be shown to the user, so the restore failure can be
    // compared below.
    qv::test::ScopedPrompter sp;
    // These connection values go under the entry's own key, not under the DataServer key that
    // writeSettings fills.
    const QString k = kFnd + "\\USERS01";
    modRegistry::DefinirValorString(k, "dtSecurityInfo", "True");
    modRegistry::DefinirValorString(k, "dtUser", "svc");
    modRegistry::DefinirValorString(k, "dtPassword", modEncriptSerial::EncriptSerial("servico"));
    modRegistry::DefinirValorString(k, "dtInitialCatalog", "QVTEST");
    modRegistry::DefinirValorString(k, "dtDataSource", "sqlite:" + m_db->values().sqliteFile());
    modRegistry::DefinirValorString(k, "Status", "1"); // a restore is due, but there is no export
    qv::RegistryStore::SetDWord(k, "Use Defaults", 0);
    General g;
    g.Login("ana", modEncriptSerial::EncriptSerial("segredo"));
    QVariant key("USERS01"), table, where, hide, expand(1);
    pickWhenShown(2);
    const QVariant result = g.GetRecordset(key, table, where, hide, expand);
    // The failed restore is reported exactly once, and the search still goes on to list and return
    // data.
    QCOMPARE(sp.p.messages(), QStringList{"Ocorreu um erro enquanto tentava carregar as definições iniciais do Registo:USERS01"});
    QVERIFY(result.canConvert<qv::db::RecordsetPtr>());
    const auto rs = result.value<qv::db::RecordsetPtr>();
    QVERIFY(rs);
    // One row was picked, but the recordset holds the whole list of three.
    QCOMPARE(rs->RecordCount(), 3);
    QCOMPARE(table.toString(), QString("Utilizadores"));
    QVERIFY(where.toString().contains("FROM tbUsers"));
    // Closed without a pick: nothing.
    pickWhenShown(-1);
    // value() gives a null pointer both for an Empty result and for a null recordset, so either
    // one counts as nothing.
    QVERIFY(!g.GetRecordset(key, table, where, hide, expand).value<qv::db::RecordsetPtr>());
}

void TestFinderGeneral::appShowAndAppLoad_data()
{
    qv::test::AddBackendRows();
}

// The two older entries on both backends: AppShow shows its own pick window with the menus it was
// asked for; AppLoad proves the login and only prepares a hidden window.
void TestFinderGeneral::appShowAndAppLoad()
{
    QFETCH(QString, backend);
    // A database of its own for the backend under test; the SQLite one made by init is not used
    // for the searches here.
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    const bool pg = backend == QLatin1String("postgres");
    // PostgreSQL logins belong to the server, not to one database, so they need unique names and
    // must be dropped afterwards. SQLite keeps the plain names.
    const QString svc = pg ? qv::test::UniqueName("svc") : QString("svc");
    const QString ana = pg ? qv::test::UniqueName("ana") : QString("ana");
    QVERIFY(qv::db::Logins::Create(c, svc, "servico") && qv::db::Logins::GrantAll(c, svc));
    QVERIFY(qv::db::Logins::Create(c, ana, "segredo"));
    // Declared after db, so it runs before db is destroyed and c is still usable when the logins
    // are dropped.
    const auto dropLogins = qScopeGuard([&] {
        if (pg)
            for (const QString& n : {svc, ana})
                qv::db::Logins::Drop(c, n);
    });
    c.Execute("DELETE FROM tbUsers");
    for (const QString& code : {ana, QString("rui"), QString("ze")})
        c.Execute("INSERT INTO tbUsers (code, descrit, disabled) VALUES (?, ?, 0)", {code, code.toUpper()});
    const QString firstId = c.Scalar("SELECT user_id FROM tbUsers WHERE code = ?", {ana}).toString();
    const QString k = kFnd + "\\USERS01";
    modRegistry::DefinirValorString(k, "dtSecurityInfo", "True");
    modRegistry::DefinirValorString(k, "dtUser", svc);
    modRegistry::DefinirValorString(k, "dtPassword", modEncriptSerial::EncriptSerial("servico"));
    modRegistry::DefinirValorString(k, "dtInitialCatalog", db.values().initialCatalog);
    modRegistry::DefinirValorString(k, "dtDataSource", pg ? db.values().dataSource : "sqlite:" + db.values().sqliteFile());

    {
        General g;
        QVERIFY(g.Login(ana, modEncriptSerial::EncriptSerial("segredo")));
        QVariant key("USERS01"), over, cls, table("Utilizadores"), where, hide(true), expand(true);
        pickWhenShown(0); // listed at once: a table is given and the list is expanded
        const QVariant picked = g.AppShow(key, over, cls, table, where, hide, expand);
        QCOMPARE(picked.toString(), firstId);
        QCOMPARE(table.toString(), QString("Utilizadores"));
        QVERIFY2(where.toString().contains("FROM tbUsers"), qPrintable(where.toString()));
        auto* w = static_cast<TestSearchWindow*>(g.searchWindow());
        QVERIFY(w);
        QVERIFY(!w->parentWidget()); // a window of its own
        QVERIFY(w->tableLocked);
        QCOMPARE(w->s.prpHideMenus, QVariant(true));
        QVERIFY(w->s.ListExpanded);
        QVERIFY(!w->isVisible());
        g.ShutDown();
    }
    {
        // Without a start table the definition's defaults give the opening list, as for OpenSearch.
        QVERIFY(c.Execute("UPDATE tbPesquisas SET use_defaults = 1, defaultwhere = 'disabled = 0' WHERE chave = 'USERS01'") == 1);
        General g;
        QVERIFY(g.Login(ana, modEncriptSerial::EncriptSerial("segredo")));
        QVariant key("USERS01"), over, cls, table, where, hide, expand;
        pickWhenShown(0);
        QCOMPARE(g.AppShow(key, over, cls, table, where, hide, expand).toString(), firstId);
        // The spacing matters: the default restriction appears as "( disabled = 0)", whereas a
        // forced one, as in closedWithoutPick, appears as "(disabled = 0)".
        QVERIFY2(where.toString().contains(" WHERE ( disabled = 0) "), qPrintable(where.toString()));
        // Takes the defaults out again, so they cannot affect the AppLoad block below.
        QVERIFY(c.Execute("UPDATE tbPesquisas SET use_defaults = 0, defaultwhere = NULL WHERE chave = 'USERS01'") == 1);
        g.ShutDown();
    }
    {
        General g;
        // AppLoad takes plain typed arguments where AppShow and OpenSearch take variants.
        QString entry = "USERS01", cls, table, where;
        qint32 over = 1, hide = 0;
        bool expand = true;
        // Not logged in: nothing.
        QVERIFY(qv::IsEmpty(g.AppLoad(entry, over, cls, table, where, hide, expand)));
        QVERIFY(!g.searchWindow());
        // A wrong password fails the trial connection: nothing is prepared.
        QVERIFY(g.Login(ana, modEncriptSerial::EncriptSerial("errada")));
        QVERIFY(qv::IsEmpty(g.AppLoad(entry, over, cls, table, where, hide, expand)));
        QVERIFY(!g.searchWindow());
        QVERIFY(g.Login(ana, modEncriptSerial::EncriptSerial("segredo")));
        where = "disabled = 0";
        table = "Utilizadores";
        // AppLoad returns Empty on success as well as on refusal, so only the state of the
        // prepared window tells the two apart.
        QVERIFY(qv::IsEmpty(g.AppLoad(entry, over, cls, table, where, hide, expand)));
        auto* w = static_cast<TestSearchWindow*>(g.searchWindow());
        QVERIFY(w);
        QCOMPARE(w->loads, 1);
        QVERIFY(!w->isVisible());
        // Loaded once but never listed: the window is ready with its settings and has run no
        // search.
        QCOMPARE(w->listings, 0);
        QCOMPARE(w->s.prpRegEntry, QString("USERS01"));
        QCOMPARE(w->s.OnClick_Action.toInt(), 1);
        QCOMPARE(w->s.PForcedWhere, QString("disabled = 0"));
        QCOMPARE(w->s.PInicialTable, QString("Utilizadores"));
        QCOMPARE(w->s.PViewType, -1);
        QCOMPARE(FinderData::instance().SqlServer().State(), 1);
        // An empty restriction clears the earlier one; a key without settings gives nothing.
        where.clear();
        QVERIFY(qv::IsEmpty(g.AppLoad(entry, over, cls, table, where, hide, expand)));
        QVERIFY(w->s.PForcedWhere.isEmpty());
        entry = "SEMVALORES";
        QVERIFY(qv::IsEmpty(g.AppLoad(entry, over, cls, table, where, hide, expand)));
        // The same window is reused. The call with the empty restriction raised the count from 1
        // to 2, and the key without settings added nothing.
        QCOMPARE(w->loads, 2);
        g.ShutDown();
    }
    // Must come before the function returns: the connections have to be closed before the guard
    // drops the logins and db is destroyed, and cleanup would run too late for that.
    FinderData::instance().CloseAll();
}

// Supplies main with the application object the windows need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFinderGeneral)
#include "tst_findergeneral.moc"
