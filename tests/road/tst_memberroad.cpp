// The member road as a new user walks it, on each backend: the demonstration database, login, the desktop's
// "Associados activos" list, "Novo" in the real member record (QvMembership): a person with a company and a
// telephone saved with her member number, client row, permissions and site credentials; a note, a modality
// and a group entry on the other tabs; the archive tab's control; the list refreshed on close; reopened, next and back; removed with
// "Não" so that only her member part goes. Then two contacts made in the contact record (QvContacts), one put
// in a group of "Outros Contactos" with its "..." button, and a member with each one's tax number: the first is
// refused (the other contact is in a file), the second saved with a number of the company "Trabalhador
// independente".
#include "components.h"
#include "roadsupport.h"
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

using namespace launcher;
using namespace qv::test;
using namespace roadtest;

namespace {

/** The list row whose key is key; -1 when absent. */
int RowOf(QAbstractItemView* view, const QString& key)
{
    const QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(Qt::UserRole).toString() == key)
            return r;
    return -1;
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

/** Clicks the desktop's menu of that caption and its node. */
void Open(QWidget* main, const QString& menu, const QString& node)
{
    for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == menu)
            QTest::mouseClick(l, Qt::LeftButton);
    auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree && ClickNode(tree, node));
}

/** "Novo" on the desktop's list for a person in the contact record: saved with a tax number, in the group of
 *  "Outros Contactos" given (none when empty) through the kind box's button. */
void NewContact(QWidget* main, const QString& name, const QString& taxNumber, const QString& group)
{
    ChoosePerson();
    QTest::mouseClick(main->findChild<QWidget*>(QStringLiteral("FXNovo")), Qt::LeftButton);
    QWidget* record = VisibleWindow(QStringLiteral("frmContacto"));
    QVERIFY(record);
    QPointer<QWidget> guard(record);
    const QString person = QStringLiteral("ucQvPersonBox1");
    Type(record, person, "FXNome", name);
    Type(record, person, "FXApelido", QStringLiteral("Antunes"));
    Type(record, person, "FXChave", name + QStringLiteral(" A"));
    Type(record, person, "FXNo_Contribuinte", taxNumber);
    if (!group.isEmpty()) {
        QWidget* kind = record->findChild<QWidget*>(QStringLiteral("ucQvKindBox1"));
        QVERIFY(kind);
        QTest::mouseClick(kind->findChild<QToolButton*>(QStringLiteral("FXTipo")), Qt::LeftButton);
        auto* menu = kind->findChild<QMenu*>(QStringLiteral("mnTipos"));
        QTRY_VERIFY(menu && menu->isVisible());
        QAction* choice = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == group)
                choice = a;
        QVERIFY2(choice, qPrintable(group));
        choice->trigger();
        menu->hide();
    }
    Toolbar(record, "btGravar");
    Toolbar(record, "btSair");
    QTRY_VERIFY(!guard);
}

} // namespace

class TstMemberRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        InitLauncherRuntime();
        SetEndLauncherAction([] {});
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();
};

void TstMemberRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg)
        DropDemoDatabase();

    // The demonstration database and the login, as the main road.
    General launcherGeneral;
    RoadSession session;
    StartAndLogIn(launcherGeneral, sp, pg, &session);
    if (QTest::currentTestFailed())
        return;
    QWidget* main = session.main;
    qv::db::Connection c;
    QVERIFY2(c.Open(DemoValues(pg, session)), qPrintable(c.LastErrorText()));

    // "Associados" -> "Associados activos": the demonstration members
    QLabel* members = nullptr;
    for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Associados"))
            members = l;
    QVERIFY(members);
    QTest::mouseClick(members, Qt::LeftButton);
    auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree && ClickNode(tree, QStringLiteral("#SQL4")));
    auto* list = main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(list);
    const int active = int(Count(c, QStringLiteral("SELECT COUNT(*) FROM vwAssociados_Completos_Activos")));
    QVERIFY(active > 0);
    QCOMPARE(list->model()->rowCount(), active);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));

    // "Novo": a person with a company and a telephone
    const qint64 id = c.Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toLongLong();
    const qint64 number = Count(c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_qvd_no'"));
    QWidget* novo = main->findChild<QWidget*>(QStringLiteral("FXNovo"));
    QVERIFY(novo);
    QTest::mouseClick(novo, Qt::LeftButton);
    QWidget* record = VisibleWindow(QStringLiteral("frmInicial"));
    QVERIFY(record);
    QPointer<QWidget> guard(record);
    const QString person = QStringLiteral("ucQvPersonBox1");
    Type(record, person, "FXNome", QStringLiteral("Helena"));
    Type(record, person, "FXApelido", QStringLiteral("Vasconcelos"));
    Type(record, person, "FXChave", QStringLiteral("Helena V"));
    Type(record, person, "FXNo_Contribuinte", QStringLiteral("123 987 654"));
    auto* company = record->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
    QVERIFY(company);
    company->setCurrentIndex(company->findText(QStringLiteral("Quorvel Demonstração, Lda.")));
    Type(record, QString(), "FXNo_Empresa", QStringLiteral("E-90"));
    Type(record, QStringLiteral("ucQvPhoneBox1"), "FXTelefone", QStringLiteral("961234567"));
    Click(record, QStringLiteral("ucQvPhoneBox1"), "btAdicionar");
    QCOMPARE(record->windowTitle(), QStringLiteral(" Vasconcelos, Helena (Associado)"));
    Toolbar(record, "btGravar");
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE contacto_id = ? AND nome_union = 'Helena Vasconcelos'"), {id}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id IN (10, 100)"), {id}), 2);
    auto row = c.OpenRecordset(QStringLiteral("SELECT no_socio, site_username, site_password, activo FROM tbAssociados WHERE contacto_id = ?"), {id});
    QVERIFY(row && !row->EOF_());
    QCOMPARE(row->Value(0).toString(), QString::number(number));
    QCOMPARE(row->Value(1).toString(), QStringLiteral("E-90"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{5}$")).match(row->Value(2).toString()).hasMatch());
    QCOMPARE(row->Value(3).toInt(), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_qvd_no'")), number + 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbClientes WHERE contacto_id = ?"), {id}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Permitions WHERE contacto_id = ? AND group_code = '$00011111'"), {id}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbClientes_Permitions WHERE contacto_id = ?"), {id}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone = '961234567'"), {id}), 1);

    // tab 2: a note and a modality; tab 3: a group entry
    auto* tabs = record->findChild<QTabBar*>(QStringLiteral("TabStrip1_Tabs"));
    QVERIFY(tabs);
    tabs->setCurrentIndex(1);
    auto* modalities = record->findChild<QTreeWidget*>(QStringLiteral("ListView2"));
    QVERIFY(modalities && modalities->topLevelItemCount() > 0);
    // the tick asks the start date in the date prompt: the user takes the date shown
    QTimer prompt;
    prompt.setInterval(20);
    QObject::connect(&prompt, &QTimer::timeout, [&prompt] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMainData") && w->isVisible()) {
                w->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
                prompt.stop();
            }
    });
    prompt.start();
    modalities->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QVERIFY(!prompt.isActive());
    QWidget* notes = record->findChild<QWidget*>(QStringLiteral("ucQvNotesBox1"));
    notes->findChild<QPlainTextEdit*>(QStringLiteral("FXObs"))->setPlainText(QStringLiteral("Inscrita na assembleia de Março."));
    notes->findChild<QPushButton*>(QStringLiteral("btAdicionar"))->click();
    Toolbar(record, "btGravar");
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos WHERE contacto_id = ?"), {id}),
             Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos_Tipos WHERE descrit IS NOT NULL")));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos WHERE contacto_id = ? AND activado = 1"), {id}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Obs WHERE contacto_id = ?"), {id}), 1);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0090', 'Tesouraria da associação')")) == 1);
    tabs->setCurrentIndex(2);
    sp.p.answer(QStringLiteral("Tesouraria da associação"));
    record->findChild<QPushButton*>(QStringLiteral("Command12"))->click();
    Toolbar(record, "btGravar");
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    QVERIFY(c.Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = ?"), {id})
                .toString().contains(QLatin1String("$0090")));

    // closing refreshes the desktop's list
    Toolbar(record, "btSair");
    QTRY_VERIFY(!guard);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    QCOMPARE(list->model()->rowCount(), active + 1);
    const int r = RowOf(list, QString::number(id));
    QVERIFY(r >= 0);

    // reopened from the list: next and back, each member's right checked
    const QPoint at = list->visualRect(list->model()->index(r, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    record = VisibleWindow(QStringLiteral("frmInicial"));
    QVERIFY(record);
    guard = record;
    QCOMPARE(record->property("Contacto_ID").toLongLong(), id);
    const bool last = r == list->model()->rowCount() - 1;
    Toolbar(record, last ? "btAnterior" : "btSeguinte");
    QVERIFY(record->property("Contacto_ID").toLongLong() != id);
    Toolbar(record, last ? "btSeguinte" : "btAnterior");
    QCOMPARE(record->property("Contacto_ID").toLongLong(), id);
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));

    // the archive tab holds the real archive control, given the record's connection and user
    tabs = record->findChild<QTabBar*>(QStringLiteral("TabStrip1_Tabs"));
    QVERIFY(tabs);
    tabs->setCurrentIndex(3);
    QObject* cabinet = record->findChild<QWidget*>(QStringLiteral("ucQvFileCabinet1"));
    QVERIFY(cabinet);
    QCOMPARE(QString::fromLatin1(cabinet->metaObject()->className()), QStringLiteral("qv::archive::ucQvFileCabinet"));
    QVariantList none;
    QVariant value;
    QVERIFY(!qv::CallByName(cabinet, QStringLiteral("DataServer"), none, &value));
    QVERIFY(value.value<QObject*>() != nullptr);
    QVERIFY(!qv::CallByName(cabinet, QStringLiteral("Username"), none, &value));
    QVERIFY(!value.toString().isEmpty());
    QVERIFY(!qv::CallByName(cabinet, QStringLiteral("FND_KEY"), none, &value));
    QCOMPARE(value.toString(), QStringLiteral("Contabilidade"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    tabs->setCurrentIndex(0);

    // "Remover", then "Não" with two files: her member part goes, the contact and its client link stay
    sp.p.answer(qv::Mb::Yes);
    sp.p.answer(qv::Mb::No);
    Toolbar(record, "btApagar");
    QTRY_VERIFY(!guard);
    QCOMPARE(sp.p.messages().value(0), QStringLiteral("Deseja apagar o contacto  Vasconcelos, Helena?"));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = ?"), {id}), 0);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = 100"), {id}), 0);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = 10"), {id}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE contacto_id = ?"), {id}), 1);
    QCOMPARE(list->model()->rowCount(), active);

    // Two contacts of the contact record; the first put in a group of "Outros Contactos".
    sp.p.clear();
    Open(main, QStringLiteral("Contactos"), QStringLiteral("#SQL1"));
    if (QTest::currentTestFailed())
        return;
    NewContact(main, QStringLiteral("Rita"), QStringLiteral("287 654 310"), QStringLiteral("Contactos de demonstração"));
    NewContact(main, QStringLiteral("Sofia"), QStringLiteral("287 654 311"), QString());
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    const qint64 rita = Count(c, QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '287 654 310'"));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos o JOIN tbOutros_Contactos_Tipos t ON t.tipo_id = o.tipo_id "
                                     "WHERE o.contacto_id = ? AND t.descrit = 'Contactos de demonstração'"), {rita}), 1);
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ?"), {rita}), 1);

    // A member with Rita's tax number: refused, since she is in a file; with Sofia's (in none): saved, a second
    // contact with that number, and a number of her company's counter.
    Open(main, QStringLiteral("Associados"), QStringLiteral("#SQL4"));
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(novo, Qt::LeftButton);
    record = VisibleWindow(QStringLiteral("frmInicial"));
    QVERIFY(record);
    guard = record;
    Type(record, person, "FXNome", QStringLiteral("Teresa"));
    Type(record, person, "FXApelido", QStringLiteral("Antunes"));
    Type(record, person, "FXChave", QStringLiteral("Teresa A"));
    Type(record, person, "FXNo_Contribuinte", QStringLiteral("287654310"));
    company = record->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
    company->setCurrentIndex(company->findText(QStringLiteral("Trabalhador independente")));
    QVERIFY(company->currentIndex() >= 0);
    sp.p.clear();
    Toolbar(record, "btGravar");
    const QString lf = QStringLiteral("\n\r");
    QCOMPARE(sp.p.messages(), QStringList{QStringLiteral("Não é possivel gravar este contacto porque já existe na base de dados "
                                                         "no(s) seguinte(s) ficheiro(s):") + lf + lf + QStringLiteral("Outros Contactos") + lf});
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE REPLACE(no_contribuinte, ' ', '') = '287654310'")), 1);
    const qint64 independent = Count(c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_ind_no'"));
    QVERIFY(independent > 0);
    Type(record, person, "FXNo_Contribuinte", QStringLiteral("287654311"));
    sp.p.clear();
    Toolbar(record, "btGravar");
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
    QCOMPARE(Count(c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE REPLACE(no_contribuinte, ' ', '') = '287654311'")), 2);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT a.no_socio FROM tbAssociados a JOIN tbContactos k ON k.contacto_id = a.contacto_id "
                                     "WHERE k.nome_union = 'Teresa Antunes'")).toString(),
             QString::number(independent));
    QCOMPARE(Count(c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_ind_no'")), independent + 1);
    Toolbar(record, "btSair");
    QTRY_VERIFY(!guard);
    c.Close();

    sp.p.clear();
    sp.p.answer(qv::Mb::Yes);
    QPointer<QWidget> mainGuard(main);
    main->close();
    QTRY_VERIFY(!mainGuard || !mainGuard->isVisible());
    CloseLauncherWindows(pg);
}

QTEST_MAIN(TstMemberRoad)
#include "tst_memberroad.moc"
