// The main road of the suite as a new user walks it, on each backend: first start on a fresh data root, the
// demonstration database built by the launcher's wizard, login as the demonstration administrator, the real
// desktop (QvWorkbench) with its menus and tree, the contacts list, quick finds that open a record or the real
// search window (QvFinder), the record reporting back, and leaving through the launcher.
#include "components.h"
#include "connection.h"
#include "frminstalldemo.h"
#include "frmlogin.h"
#include "general.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "prompter.h"
#include "testsupport.h"
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace launcher;

namespace {

const QString RecordClass = QStringLiteral("QvContacts.General");

// The contact record as the demonstration list names it: keeps what the desktop asked of it and, closing,
// reports back to the desktop as a record form does.
struct RecordLog {
    int logins = 0;
    QStringList calls;
    QPointer<QObject> caller;
    qint32 index = 0, instance = 0, listId = 0;
};
RecordLog g_record;

class ContactRecordStandIn : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool Login(QString& user, QString& password)
    {
        Q_UNUSED(password);
        ++g_record.logins;
        g_record.calls << QStringLiteral("Login:") + user;
        return true;
    }
    Q_INVOKABLE void ObjectOpen(QVariant& rs, QString& Registo, QVariant& a, QVariant& b, QObject* Caller,
                                qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID)
    {
        Q_UNUSED(rs);
        Q_UNUSED(a);
        Q_UNUSED(b);
        g_record.calls << QStringLiteral("ObjectOpen:") + Registo;
        g_record.caller = Caller;
        g_record.index = clCurrentIndex;
        g_record.instance = clCurrentObject;
        g_record.listId = clLast_Related_ID;
    }
    // Opening from the search window.
    Q_INVOKABLE void Registo(QVariant rs, QVariant Registo, QObject* oTable, QVariant strSQL, QObject* Caller)
    {
        Q_UNUSED(rs);
        Q_UNUSED(oTable);
        Q_UNUSED(strSQL);
        Q_UNUSED(Caller);
        g_record.calls << QStringLiteral("Registo:") + Registo.toString();
    }
    Q_INVOKABLE void ObjectNew(QString& table, QVariant& a, QVariant& b, QObject* Caller, qint32& clCurrentIndex,
                               qint32& clCurrentObject, qint32& clLast_Related_ID)
    {
        Q_UNUSED(table);
        Q_UNUSED(a);
        Q_UNUSED(b);
        Q_UNUSED(Caller);
        Q_UNUSED(clCurrentIndex);
        Q_UNUSED(clCurrentObject);
        Q_UNUSED(clLast_Related_ID);
        g_record.calls << QStringLiteral("ObjectNew");
    }
};

/** The record form closes after saving the contact: the desktop hears of it through RemoteActivate. */
bool CloseRecord(const QVariant& key)
{
    if (!g_record.caller)
        return false;
    QVariantList args{key, g_record.index, g_record.instance, g_record.listId, 0};
    return !qv::CallByName(g_record.caller, QStringLiteral("RemoteActivate"), args);
}

QWidget* VisibleWindow(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

template <class T>
T* Visible(const QString& name)
{
    return qobject_cast<T*>(VisibleWindow(name));
}

QWidget* SearchWindow()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("frmPesquisar") && w->isVisible())
            return w;
    return nullptr;
}

/** The text of column col for the row whose key (column 0, user role) is key; empty when absent. */
QString RowText(QAbstractItemView* view, const QString& key, int col)
{
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(Qt::UserRole).toString() == key)
            return m->index(r, col).data().toString();
    return QString();
}

QStringList Column(QAbstractItemView* view, int col)
{
    QStringList out;
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

void DropDemoDatabase()
{
    qv::db::Connection a;
    if (a.Open(qv::test::PostgresAdmin()))
        a.Execute(QStringLiteral("DROP DATABASE IF EXISTS contabilidade_qv_demo WITH (FORCE)"));
}

} // namespace

class TstMainRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        SetEndLauncherAction([this] { ++m_ended; });
        qv::Components::RegisterClass(RecordClass, [] { return new ContactRecordStandIn(); });
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    int m_ended = 0;
};

void TstMainRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();
    g_record = {};
    m_ended = 0;

    // First start on a fresh data root: the demonstration wizard builds the database.
    General launcherGeneral;
    launcherGeneral.Start();
    auto* wizard = Visible<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    QString user = QStringLiteral("sa");
    QString password = Deploy().demoPassword;
    if (pg) {
        const qv::db::ConnectionValues admin = qv::test::PostgresAdmin();
        user = admin.user;
        password = admin.password;
        wizard->FXServidor->setText(admin.dataSource);
        wizard->FXUtilizador->setText(user);
        wizard->FXPassword->setText(password);
    }
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QVERIFY2(sp.p.messages().contains(QStringLiteral("Base de dados criada com sucesso!")),
             qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    QTest::mouseClick(wizard->Command2, Qt::LeftButton);

    // The login form: the demonstration administrator logs in and the real desktop receives Show.
    FrmLogin* login = FrmLogin::Loaded();
    QVERIFY(login && login->isVisible());
    // Not a check: with QV_LOGIN_SHOT set, saves the login form a new user sees.
    const QByteArray shot = qgetenv("QV_LOGIN_SHOT");
    if (!shot.isEmpty() && !pg)
        login->grab().save(QString::fromLocal8Bit(shot));
    sp.p.clear();
    login->Text1->setText(user);
    login->Text2->setText(password);
    QTest::mouseClick(login->Command9, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindow(QStringLiteral("FrmMain")), 15000);
    QWidget* main = VisibleWindow(QStringLiteral("FrmMain"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    QVERIFY(!login->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Quorvel - Gestão"));

    // The demonstration menus, and the tree of the first one.
    QStringList menus;
    for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (!l->isHidden())
            menus << l->text();
    QCOMPARE(menus, (QStringList{"Contactos", "Associados", "Tesouraria", "Ferramentas Administrativas"}));
    auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree);
    QTreeWidgetItem* contacts = nullptr;
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        keys << (*it)->data(0, Qt::UserRole).toString();
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("#SQL1"))
            contacts = *it;
    }
    QVERIFY2(contacts, qPrintable(keys.join(QLatin1Char(' '))));
    QCOMPARE(contacts->text(0), QStringLiteral("Todos os contactos"));

    // The contacts node fills the list with the demonstration contacts.
    tree->scrollToItem(contacts);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(contacts).center());
    auto* list = main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    auto* counter = main->findChild<QLabel*>(QStringLiteral("FXCounter"));
    QVERIFY(list && counter);
    QCOMPARE(list->model()->rowCount(), 16);
    QCOMPARE(counter->text(), QStringLiteral("(16 Registos)"));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(Column(list, 1).first(), QStringLiteral("Almeida & Costa Advogados"));
    QCOMPARE(RowText(list, QStringLiteral("2"), 1), QStringLiteral("João Pedro D'Almeida"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    // Not a check: with QV_ROAD_SHOT set, saves the desktop showing the contacts.
    if (!qEnvironmentVariableIsEmpty("QV_ROAD_SHOT") && !pg)
        main->grab().save(QString::fromLocal8Bit(qgetenv("QV_ROAD_SHOT")));

    // A quick find for one name opens the record class with that key.
    auto* find = main->findChild<QLineEdit*>(QStringLiteral("FXFind"));
    QVERIFY(find);
    find->setText(QStringLiteral("D'Almeida"));
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(g_record.calls, (QStringList{QStringLiteral("Login:") + user, QStringLiteral("ObjectOpen:2")}));
    QCOMPARE(g_record.caller.data(), static_cast<QObject*>(main));
    QCOMPARE(g_record.listId, 1);
    QVERIFY(find->text().isEmpty());

    // A find with several hits opens the search window restricted to them.
    find->setText(QStringLiteral("Almeida"));
    QTest::keyClick(find, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(SearchWindow(), 10000);
    QWidget* search = SearchWindow();
    auto* found = search->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(found);
    QTRY_COMPARE(found->model()->rowCount(), 3);
    QStringList names = Column(found, 0);
    names.sort();
    QCOMPARE(names, (QStringList{"Almeida & Costa Advogados", "João Pedro D'Almeida", "Sofia Almeida Santos"}));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    // A double click on one of them opens it in the record class.
    int sofia = -1;
    for (int r = 0; r < found->model()->rowCount(); ++r)
        if (found->model()->index(r, 0).data().toString() == QLatin1String("Sofia Almeida Santos"))
            sofia = r;
    const QPoint at = found->visualRect(found->model()->index(sofia, 0)).center();
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(g_record.calls.last(), QStringLiteral("Registo:5"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    search->close();

    // The record form saves the contact and closes: the list row shows the new name, the rest stays.
    {
        qv::db::ConnectionValues v;
        v.dataSource = pg ? qv::test::PostgresAdmin().dataSource : QStringLiteral("(local)");
        v.initialCatalog = FrmInstallDemo::DemoCatalog();
        v.user = user;
        v.password = password;
        qv::db::Connection c;
        QVERIFY2(c.Open(v), qPrintable(c.LastErrorText()));
        QVERIFY(c.Execute(QStringLiteral("UPDATE tbContactos SET nome_union = ? WHERE contacto_id = 2"),
                          {QStringLiteral("João Pedro de Almeida")}) == 1);
    }
    QVERIFY(CloseRecord(QVariant(2)));
    QCOMPARE(RowText(list, QStringLiteral("2"), 1), QStringLiteral("João Pedro de Almeida"));
    QCOMPARE(list->model()->rowCount(), 16);
    QCOMPARE(counter->text(), QStringLiteral("(16 Registos)"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));

    // Leaving asks first; Yes ends the session through the launcher.
    QCOMPARE(m_ended, 0);
    sp.p.answer(qv::Mb::Yes);
    QPointer<QWidget> guard(main);
    main->close();
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Deseja mesmo sair da aplicação?")});
    QCOMPARE(m_ended, 1);
    QTRY_VERIFY(!guard || !guard->isVisible());

    DataSqlServer().Close();
    // The launcher's own windows go; the desktop and the search window belong to their libraries.
    for (const char* name : {"frmLogin", "frmInstallDemo", "frmStartUP"})
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                delete w;
    if (pg)
        DropDemoDatabase();
}

QTEST_MAIN(TstMainRoad)
#include "tst_mainroad.moc"
