// The main road of the suite as a new user walks it, on each backend: first start on a fresh data root, the
// demonstration database built by the launcher's wizard, login as the demonstration administrator, the real
// desktop (QvWorkbench) with its menus and tree, the contacts list, a new contact made in the real contact
// record (QvContacts) and found again by quick find, a relation picked in the real search window (QvFinder),
// the contact removed, the client and supplier lists, and leaving through the launcher.
#include "components.h"
#include "roadsupport.h"
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace launcher;

namespace {

using namespace qv::test;
using namespace roadtest;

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

/** Answers the next "Novo Registo" question with a person. */
void ChoosePerson()
{
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmNovo") && w->isVisible()) {
                w->findChild<QRadioButton*>(QStringLiteral("Option1"))->setChecked(true);
                w->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
                return;
            }
    });
}

/** Picks, in the search window of a pick, the row whose first column is name (double click). */
void PickInSearch(const QString& name, bool* picked)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, name, picked] {
        QWidget* search = SearchWindow();
        auto* found = search ? search->findChild<QAbstractItemView*>(QStringLiteral("ListView1")) : nullptr;
        if (!found || !found->isVisible())
            return;
        for (int r = 0; r < found->model()->rowCount(); ++r)
            if (found->model()->index(r, 0).data().toString() == name) {
                timer->stop();
                timer->deleteLater();
                *picked = true;
                const QPoint at = found->visualRect(found->model()->index(r, 0)).center();
                QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, at);
                return;
            }
    });
    timer->start();
}

/** What the steps of the road share. */
struct Desk {
    QWidget* main = nullptr;
    QTreeWidget* tree = nullptr;
    QAbstractItemView* list = nullptr;
    QLabel* counter = nullptr;
    QLineEdit* find = nullptr;
    qv::db::Connection* c = nullptr;
    qv::test::ScopedPrompter* sp = nullptr;
    QString user;
    int contacts = 0;
    qint64 nextId = 0;
};

// "Novo" on the desktop: a person saved in the contact record, listed, its rows checked.
void NewContact(Desk& d)
{
    QWidget* main = d.main;
    QAbstractItemView* list = d.list;
    QLabel* counter = d.counter;
    qv::db::Connection& c = *d.c;
    qv::test::ScopedPrompter& sp = *d.sp;
    const QString& user = d.user;
    const int contacts = d.contacts;
    // "Novo": a person with names, key, tax number, a catalogued address, a mobile number and an e-mail.
    d.nextId = c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toLongLong();
    const qint64 nextId = d.nextId;
    QVERIFY(nextId > 0);
    QWidget* novo = main->findChild<QWidget*>(QStringLiteral("FXNovo"));
    QVERIFY(novo);
    ChoosePerson();
    QTest::mouseClick(novo, Qt::LeftButton);
    QWidget* record = VisibleWindow(QStringLiteral("frmContacto"));
    QVERIFY(record);
    QPointer<QWidget> recordGuard(record);
    const QString person = QStringLiteral("ucQvPersonBox1");
    Type(record, person, "FXNome", QStringLiteral("Helena"));
    Type(record, person, "FXApelido", QStringLiteral("Vasconcelos"));
    Type(record, person, "FXChave", QStringLiteral("Helena V"));
    Type(record, person, "FXNo_Contribuinte", QStringLiteral("123 987 654"));
    QCOMPARE(record->windowTitle(), QStringLiteral(" Vasconcelos, Helena (Contacto)"));
    Type(record, QStringLiteral("ucQvAddressBox1"), "FXMorada", QStringLiteral("Rua dos Fanqueiros, 40"));
    Type(record, QStringLiteral("ucQvAddressBox1"), "FXCPostal", QStringLiteral("1100-053"));
    Click(record, QStringLiteral("ucQvAddressBox1"), "btAdicionar");
    Type(record, QStringLiteral("ucQvPhoneBox1"), "FXTelefone", QStringLiteral("961234567"));
    Click(record, QStringLiteral("ucQvPhoneBox1"), "btAdicionar");
    Type(record, QStringLiteral("ucQvPostBox1"), "FXEmail", QStringLiteral("helena@example.pt"));
    Click(record, QStringLiteral("ucQvPostBox1"), "btAdicionar");
    Toolbar(record, "btGravar");
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    Toolbar(record, "btSair");
    QTRY_VERIFY(!recordGuard);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));

    // Listed, the counter grown by one, the rows, their defaults and their author.
    const QString id = QString::number(nextId);
    QCOMPARE(list->model()->rowCount(), contacts + 1);
    QCOMPARE(RowText(list, id, 1), QStringLiteral("Helena Vasconcelos"));
    QCOMPARE(counter->text(), QStringLiteral("(%1 Registos)").arg(contacts + 1));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toLongLong(), nextId + 1);
    auto row = c.OpenRecordset(QStringLiteral("SELECT nome_union, chave, no_contribuinte, genero_id, created_by, modified_by "
                                              "FROM tbContactos WHERE contacto_id = ?"),
                               {nextId});
    QVERIFY(row && !row->EOF_());
    QCOMPARE(row->Value(0).toString(), QStringLiteral("Helena Vasconcelos"));
    QCOMPARE(row->Value(1).toString(), QStringLiteral("Helena V"));
    QCOMPARE(row->Value(2).toString(), QStringLiteral("123 987 654"));
    QCOMPARE(row->Value(3).toInt(), 1);
    QCOMPARE(row->Value(4).toString(), user);
    QCOMPARE(row->Value(5).toString(), user);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Singulares WHERE contacto_id = ? AND nome = 'Helena' "
                                     "AND apelido = 'Vasconcelos'"), {nextId}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas m JOIN tbContactos_Moradas_Cpostais p "
                                     "ON p.cpostal_id = m.cpostal_id WHERE m.contacto_id = ? AND p.codigo = '1100-053' "
                                     "AND m.cpostal IS NULL AND m.localidade_descrit IS NULL AND m.morada_default = 1 "
                                     "AND m.pais_id = 173"), {nextId}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone = '961234567' "
                                     "AND telefone_tipo_id = 3 AND telefone_default = 1"), {nextId}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Emails WHERE contacto_id = ? AND email_default = 1"),
                   {nextId}), 1);

}

// Found again by quick find: a second address and a relation picked in the search window.
void ReopenAndRelate(Desk& d)
{
    QLineEdit* find = d.find;
    qv::db::Connection& c = *d.c;
    qv::test::ScopedPrompter& sp = *d.sp;
    const qint64 nextId = d.nextId;
    find->setText(QStringLiteral("Vasconcelos"));
    QTest::keyClick(find, Qt::Key_Return);
    QWidget* record = VisibleWindow(QStringLiteral("frmContacto"));
    QVERIFY(record);
    QPointer<QWidget> recordGuard(record);
    QVERIFY(find->text().isEmpty());
    Type(record, QStringLiteral("ucQvAddressBox1"), "FXDescrit", QStringLiteral("Casa de férias"));
    Type(record, QStringLiteral("ucQvAddressBox1"), "FXMorada", QStringLiteral("Lugar da Ponte"));
    Type(record, QStringLiteral("ucQvAddressBox1"), "FXCPostal", QStringLiteral("4990-000"));
    Type(record, QStringLiteral("ucQvAddressBox1"), "FXLocalidade", QStringLiteral("Ponte de Lima"));
    Click(record, QStringLiteral("ucQvAddressBox1"), "btAdicionar");
    auto* type = record->findChild<QWidget*>(QStringLiteral("ucQvLinksBox1"))->findChild<QComboBox*>(QStringLiteral("FXTipo_ID"));
    QVERIFY(type);
    type->setCurrentIndex(type->findText(QStringLiteral("Conhecido")));
    bool picked = false;
    PickInSearch(QStringLiteral("Octávio Gonçalves"), &picked);
    Click(record, QStringLiteral("ucQvLinksBox1"), "btAdicionarRelacao");
    QVERIFY(picked);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    if (QWidget* search = SearchWindow())
        search->close();
    Toolbar(record, "btGravar");
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    Toolbar(record, "btSair");
    QTRY_VERIFY(!recordGuard);

    // The views show it: the default address from the catalogue, the default number and e-mail, the relation.
    auto view = c.OpenRecordset(QStringLiteral("SELECT morada, cod_postal, localidade, pais, telefone, email, genero_descrit "
                                               "FROM vwContactos_Empresariais_Completos WHERE contacto_id = ?"),
                                {nextId});
    QVERIFY(view && !view->EOF_());
    QCOMPARE(view->Value(0).toString(), QStringLiteral("Rua dos Fanqueiros, 40"));
    QCOMPARE(view->Value(1).toString(), QStringLiteral("1100-053"));
    QCOMPARE(view->Value(2).toString(), QStringLiteral("Lisboa"));
    QCOMPARE(view->Value(3).toString(), QStringLiteral("Portugal"));
    QCOMPARE(view->Value(4).toString(), QStringLiteral("961234567"));
    QCOMPARE(view->Value(5).toString(), QStringLiteral("helena@example.pt"));
    QCOMPARE(view->Value(6).toString(), QStringLiteral("Singular"));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas WHERE contacto_id = ? AND cpostal = '4990-000' "
                                     "AND morada_default = 0"), {nextId}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM vwContactos_Completos_Full WHERE contacto_id = ?"), {nextId}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Links l JOIN tbContactos o ON o.contacto_id = l.Contacto_Link_ID "
                                     "WHERE l.contacto_id = ? AND o.nome_union = 'Octávio Gonçalves'"), {nextId}), 1);

}

// "Apagar" in the contact record.
void RemoveContact(Desk& d)
{
    QTreeWidget* tree = d.tree;
    QAbstractItemView* list = d.list;
    QLineEdit* find = d.find;
    qv::db::Connection& c = *d.c;
    qv::test::ScopedPrompter& sp = *d.sp;
    const int contacts = d.contacts;
    const qint64 nextId = d.nextId;
    const QString id = QString::number(nextId);
    QVERIFY(ClickNode(tree, QStringLiteral("#SQL1")));
    find->setText(QStringLiteral("Vasconcelos"));
    QTest::keyClick(find, Qt::Key_Return);
    QWidget* record = VisibleWindow(QStringLiteral("frmContacto"));
    QVERIFY(record);
    QPointer<QWidget> recordGuard(record);
    sp.p.answer(qv::Mb::Yes);
    Toolbar(record, "btApagar");
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Deseja apagar o contacto Helena Vasconcelos?")});
    QTRY_VERIFY(!recordGuard);
    sp.p.clear();
    QCOMPARE(list->model()->rowCount(), contacts);
    QVERIFY(RowText(list, id, 1).isEmpty());
    for (const char* t : {"tbContactos", "tbContactos_Singulares", "tbContactos_Moradas", "tbContactos_Telefones",
                          "tbContactos_Emails", "tbContactos_Tipos_Links"})
        QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE contacto_id = ?").arg(QLatin1String(t)), {nextId}), 0);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Links WHERE contacto_id = ? OR Contacto_Link_ID = ?"),
                   {nextId, nextId}), 0);
    // the id is never given again
    QCOMPARE(c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toLongLong(), nextId + 1);

}

// The search window opens contacts; the client and supplier lists fill.
void SearchAndFileLists(Desk& d)
{
    QTreeWidget* tree = d.tree;
    QAbstractItemView* list = d.list;
    QLineEdit* find = d.find;
    qv::db::Connection& c = *d.c;
    qv::test::ScopedPrompter& sp = *d.sp;
    // A find with several hits opens the search window; a double click there opens the contact.
    find->setText(QStringLiteral("Almeida"));
    QTest::keyClick(find, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(SearchWindow(), 10000);
    QWidget* search = SearchWindow();
    auto* found = search->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(found);
    const int almeidas = int(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union LIKE '%Almeida%' "
                                                     "OR chave LIKE '%Almeida%' OR no_contribuinte LIKE '%Almeida%'")));
    QTRY_COMPARE(found->model()->rowCount(), almeidas);
    int sofia = -1;
    for (int r = 0; r < found->model()->rowCount(); ++r)
        if (found->model()->index(r, 0).data().toString() == QLatin1String("Sofia Almeida Santos"))
            sofia = r;
    QVERIFY(sofia >= 0);
    const QPoint at = found->visualRect(found->model()->index(sofia, 0)).center();
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, at);
    QWidget* record = VisibleWindow(QStringLiteral("frmContacto"));
    QVERIFY(record);
    QCOMPARE(record->windowTitle(), QStringLiteral(" Almeida Santos, Sofia (Contacto)"));
    QPointer<QWidget> recordGuard(record);
    record->close();
    QTRY_VERIFY(!recordGuard);
    search->close();
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));

    // The client and supplier lists fill from their views.
    for (const auto& [key, fileView] : {std::pair{"#SQL2", "vwClientes_Completos"}, std::pair{"#SQL3", "vwFornecedores_Completos"}}) {
        QVERIFY(ClickNode(tree, QLatin1String(key)));
        const int rows = int(Count(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(fileView))));
        QVERIFY2(rows > 0, fileView);
        QCOMPARE(list->model()->rowCount(), rows);
    }
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
}

} // namespace

class TstMainRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        SetEndLauncherAction([this] { ++m_ended; });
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
    m_ended = 0;

    // First start on a fresh data root: the demonstration wizard builds the database; the demonstration
    // administrator logs in and the real desktop receives Show.
    General launcherGeneral;
    RoadSession session;
    StartAndLogIn(launcherGeneral, sp, pg, &session, [pg](FrmLogin* login) {
        // Not a check: with QV_LOGIN_SHOT set, saves the login form a new user sees.
        const QByteArray shot = qgetenv("QV_LOGIN_SHOT");
        if (!shot.isEmpty() && !pg)
            login->grab().save(QString::fromLocal8Bit(shot));
    });
    if (QTest::currentTestFailed())
        return;
    FrmLogin* login = session.login;
    QWidget* main = session.main;
    const QString user = session.user;
    QVERIFY(!login->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Quorvel - Gestão"));

    // The test's own look at the database, as the demonstration administrator.
    const qv::db::ConnectionValues v = DemoValues(pg, session);
    qv::db::Connection c;
    QVERIFY2(c.Open(v), qPrintable(c.LastErrorText()));

    // The demonstration menus, and the tree of the first one.
    QStringList menus;
    for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (!l->isHidden())
            menus << l->text();
    QCOMPARE(menus, (QStringList{"Contactos", "Associados", "Tesouraria", "Ferramentas Administrativas"}));
    auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree);

    // "Todos os contactos" lists every contact of the database.
    QVERIFY(ClickNode(tree, QStringLiteral("#SQL1")));
    auto* list = main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    auto* counter = main->findChild<QLabel*>(QStringLiteral("FXCounter"));
    QVERIFY(list && counter);
    const int contacts = int(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos")));
    QVERIFY(contacts > 0);
    QCOMPARE(list->model()->rowCount(), contacts);
    QCOMPARE(counter->text(), QStringLiteral("(%1 Registos)").arg(contacts));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    QCOMPARE(RowText(list, QStringLiteral("2"), 1), QStringLiteral("João Pedro D'Almeida"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(sp.p.messages().join(QStringLiteral(" / "))));
    // Not a check: with QV_ROAD_SHOT set, saves the desktop showing the contacts.
    if (!qEnvironmentVariableIsEmpty("QV_ROAD_SHOT") && !pg)
        main->grab().save(QString::fromLocal8Bit(qgetenv("QV_ROAD_SHOT")));

    Desk d{main, tree, list, counter, main->findChild<QLineEdit*>(QStringLiteral("FXFind")), &c, &sp, user, contacts};
    QVERIFY(d.find);
    for (void (*step)(Desk&) : {NewContact, ReopenAndRelate, RemoveContact, SearchAndFileLists}) {
        step(d);
        if (QTest::currentTestFailed())
            return;
    }
    c.Close();
    // Leaving asks first; Yes ends the session through the launcher.
    QCOMPARE(m_ended, 0);
    sp.p.answer(qv::Mb::Yes);
    QPointer<QWidget> guard(main);
    main->close();
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Deseja mesmo sair da aplicação?")});
    QCOMPARE(m_ended, 1);
    QTRY_VERIFY(!guard || !guard->isVisible());

    CloseLauncherWindows(pg);
}

QTEST_MAIN(TstMainRoad)
#include "tst_mainroad.moc"
