// Two deliverables in one process: the desktop (QvWorkbench) and the search library (QvFinder) both build in
// the common library and the search engine. Loaded with their symbols global (the case where one library's
// copy could answer another's calls), each logs in as its own user on its own database and must keep its
// connections and login values through the other's work.
#include "components.h"
#include "connection.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "shell.h"
#include "testsupport.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>

namespace {

const QString kFnd = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Shared\\FND");
const QString kSection = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
const QString kDesktopNode = QStringLiteral("Contactos da secretária");
const QString kSearchRow = QStringLiteral("Só na pesquisa");

// A module the desktop loads: keeps the user it was logged in with.
QStringList g_moduleLogins;

class ModuleStandIn : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool Login(QString& user, QString& password)
    {
        Q_UNUSED(password);
        g_moduleLogins << user;
        return true;
    }
};

// The launcher's login form as the desktop's caller.
class CallerStandIn : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void Terminar() {}
};

/** Text of the menu-tree node with that key, "" when absent. */
QString NodeText(QObject* main, const QString& key)
{
    auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    if (!tree)
        return QString();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return (*it)->text(0);
    return QString();
}

QWidget* VisibleSearchWindow()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmPesquisar") && w->isVisible())
            return w;
    return nullptr;
}

/** Double-clicks the row showing text in the search window as soon as it is listed. */
void PickWhenListed(const QString& text, bool* picked)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, picked] {
        QWidget* w = VisibleSearchWindow();
        auto* list = w ? w->findChild<QAbstractItemView*>(QStringLiteral("ListView1")) : nullptr;
        if (!list)
            return;
        const QAbstractItemModel* m = list->model();
        for (int r = 0; m && r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString() == text) {
                    timer->deleteLater();
                    const QModelIndex at = m->index(r, 0);
                    list->setCurrentIndex(at);
                    const QPoint p = list->visualRect(at).center();
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, p);
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, p);
                    *picked = true;
                    return;
                }
    });
    timer->start();
}

} // namespace

class TstDeliverablesApart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eachKeepsItsOwn_data() { qv::test::AddBackendRows(); }
    void eachKeepsItsOwn();
};

void TstDeliverablesApart::initTestCase()
{
    qv::Components::RegisterClass(QStringLiteral("QvTestModule.General"), [] { return new ModuleStandIn; });
    // Global symbols: a library loaded later would bind to these copies if they were exported.
    for (const char* name : {"QvWorkbench", "QvFinder"}) {
        QLibrary lib(qv::PluginDir() + QStringLiteral("/lib%1.so").arg(QLatin1String(name)));
        lib.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    }
}

void TstDeliverablesApart::eachKeepsItsOwn()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    g_moduleLogins.clear();

    // The desktop's database: its contacts node has a caption of its own.
    auto desk = std::make_unique<qv::test::TestDatabase>(backend);
    QVERIFY2(desk->ok(), qPrintable(desk->error()));
    QVERIFY(desk->connection().Execute(QStringLiteral("UPDATE tbMenu_Main_Items SET descrit = ? WHERE list_id = 1"),
                                       {kDesktopNode}) == 1);
    // The search library's database: a user row only it has, the service login and the searching user.
    auto find = std::make_unique<qv::test::TestDatabase>(backend);
    QVERIFY2(find->ok(), qPrintable(find->error()));
    qv::db::Connection& fc = find->connection();
    const QString svc = pg ? qv::test::UniqueName(QStringLiteral("svc")) : QStringLiteral("svc");
    const QString rui = pg ? qv::test::UniqueName(QStringLiteral("rui")) : QStringLiteral("rui");
    QVERIFY2(qv::db::Logins::Create(fc, svc, QStringLiteral("servico")), qPrintable(fc.LastErrorText()));
    QVERIFY2(qv::db::Logins::Create(fc, rui, QStringLiteral("segredo")), qPrintable(fc.LastErrorText()));
    if (pg)
        QVERIFY(qv::db::Logins::GrantAll(fc, svc));
    QVERIFY(fc.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0777', ?, 0)"),
                       {kSearchRow}) == 1);
    const qv::db::ConnectionValues fv = find->values();
    modRegistry::DefinirValorString(kFnd, QStringLiteral("DataServer"), QStringLiteral("Contabilidade"));
    modRegistry::DefinirValorString(kSection, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
    modRegistry::DefinirValorString(kSection, QStringLiteral("dtUser"), svc);
    modRegistry::DefinirValorString(kSection, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(QStringLiteral("servico")));
    modRegistry::DefinirValorString(kSection, QStringLiteral("dtInitialCatalog"), pg ? find->name() : QStringLiteral("QVTEST"));
    modRegistry::DefinirValorString(kSection, QStringLiteral("dtDataSource"),
                                    pg ? fv.dataSource : QStringLiteral("sqlite:") + fv.sqliteFile());

    // The desktop logs in as "sa" on its database.
    qv::ComponentError e;
    std::unique_ptr<QObject> desktop(qv::Components::CreateObject(QStringLiteral("QvWorkbench.General"), &e));
    QVERIFY2(desktop, qPrintable(e.description));
    std::unique_ptr<QObject> owner(qv::Components::CreateObject(QStringLiteral("QvWorkbench.OwnerForm"), &e));
    QVERIFY2(owner, qPrintable(e.description));
    CallerStandIn caller;
    QVariantList show{desk->connectionString(), QStringLiteral("QVTESTE"), QStringLiteral("sa"),
                      modEncriptSerial::EncriptSerial(QStringLiteral("sa")), QVariant::fromValue<QObject*>(&caller),
                      QStringLiteral("CONTABILIDADE")};
    QVERIFY(!qv::CallByName(desktop.get(), QStringLiteral("Show"), show));
    QObject* main = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((main = qv::CallByNameReported(owner.get(), QStringLiteral("GetForm"), {}, {}, {})
                                         .value<QObject*>()) != nullptr,
                             15000);
    QCOMPARE(NodeText(main, QStringLiteral("#SQL1")), kDesktopNode);

    // The search library logs in as rui on the other database; a row is picked in its window.
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &e));
    QVERIFY2(finder, qPrintable(e.description));
    QVariantList login{rui, modEncriptSerial::EncriptSerial(QStringLiteral("segredo"))};
    QVERIFY(!qv::CallByName(finder.get(), QStringLiteral("Login"), login));
    bool picked = false;
    PickWhenListed(kSearchRow, &picked);
    QVariantList pick{QStringLiteral("USERS01"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(true)};
    QVariant pickedKey;
    QVERIFY(!qv::CallByName(finder.get(), QStringLiteral("OpenSearch"), pick, &pickedKey));
    QVERIFY2(picked, qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    QCOMPARE(pickedKey.toString(), fc.Scalar(QStringLiteral("SELECT user_id FROM tbUsers WHERE code = '&0777'")).toString());
    // The search window kept its options under the search library's user.
    const QVariant who = fc.Scalar(QStringLiteral("SELECT user_descrit FROM tbPesquisas_UserDefaults WHERE pesquisa_id = 1"));
    QCOMPARE(who.toString(), rui);

    // The desktop still reads its own database and logs its modules in with its own user.
    QVariantList other{1}, first{0};
    QVERIFY(!qv::CallByName(main, QStringLiteral("Item_Texto_Click"), other));
    QVERIFY(!qv::CallByName(main, QStringLiteral("Item_Texto_Click"), first));
    QCOMPARE(NodeText(main, QStringLiteral("#SQL1")), kDesktopNode);
    QVariantList load{QStringLiteral("QvTestModule.General"), false};
    QVERIFY(!qv::CallByName(main, QStringLiteral("LoadClass"), load));
    QCOMPARE(g_moduleLogins, QStringList{QStringLiteral("sa")});
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));

    QVariantList none;
    qv::CallByName(finder.get(), QStringLiteral("ShutDown"), none);
    delete qobject_cast<QWidget*>(main);
    finder.reset();
    desk.reset();
    find.reset();
    if (pg) {
        qv::db::Connection admin;
        QVERIFY(admin.Open(qv::test::PostgresAdmin()));
        qv::db::Logins::Drop(admin, svc);
        qv::db::Logins::Drop(admin, rui);
    }
}

QTEST_MAIN(TstDeliverablesApart)
#include "tst_deliverablesapart.moc"
