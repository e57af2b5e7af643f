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

private:
    // the road's steps, in order, each from where the one before left the desktop
    void membersList();
    void newMember();
    void noteModalityAndGroup();
    void listRefreshedAndReopened();
    void archiveTab();
    void memberPartRemoved();
    void twoContacts();
    void taxNumberInAFile();

    static inline const QString person = QStringLiteral("ucQvPersonBox1");
    qv::test::ScopedPrompter* m_sp = nullptr;
    qv::db::Connection* m_c = nullptr;
    QWidget* m_main = nullptr;       // the desktop
    QWidget* m_novo = nullptr;       // its "Novo"
    QAbstractItemView* m_list = nullptr;
    int m_active = 0;                // active members before the road's own
    qint64 m_id = 0;                 // the new member
    QWidget* m_record = nullptr;     // the member record shown
    QPointer<QWidget> m_guard;       // the same, gone when it closes
};

void TstMemberRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    m_sp = &sp;
    if (pg)
        DropDemoDatabase();

    // The demonstration database and the login, as the main road.
    General launcherGeneral;
    RoadSession session;
    StartAndLogIn(launcherGeneral, sp, pg, &session);
    if (QTest::currentTestFailed())
        return;
    m_main = session.main;
    qv::db::Connection c;
    QVERIFY2(c.Open(DemoValues(pg, session)), qPrintable(c.LastErrorText()));
    m_c = &c;
    qv::test::RunSteps(this, {&TstMemberRoad::membersList, &TstMemberRoad::newMember, &TstMemberRoad::noteModalityAndGroup,
                              &TstMemberRoad::listRefreshedAndReopened, &TstMemberRoad::archiveTab,
                              &TstMemberRoad::memberPartRemoved, &TstMemberRoad::twoContacts,
                              &TstMemberRoad::taxNumberInAFile});
    if (QTest::currentTestFailed())
        return;
    c.Close();

    sp.p.clear();
    sp.p.answer(qv::Mb::Yes);
    QPointer<QWidget> mainGuard(m_main);
    m_main->close();
    QTRY_VERIFY(!mainGuard || !mainGuard->isVisible());
    CloseLauncherWindows(pg);
}

void TstMemberRoad::membersList()
{
    // "Associados" -> "Associados activos": the demonstration members
    QLabel* members = nullptr;
    for (QLabel* l : m_main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Associados"))
            members = l;
    QVERIFY(members);
    QTest::mouseClick(members, Qt::LeftButton);
    auto* tree = m_main->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
    QVERIFY(tree && ClickNode(tree, QStringLiteral("#SQL4")));
    m_list = m_main->findChild<QAbstractItemView*>(QStringLiteral("ListView1"));
    QVERIFY(m_list);
    m_active = int(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM vwAssociados_Completos_Activos")));
    QVERIFY(m_active > 0);
    QCOMPARE(m_list->model()->rowCount(), m_active);
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
}

void TstMemberRoad::newMember()
{
    // "Novo": a person with a company and a telephone
    m_id = m_c->Scalar(QStringLiteral("SELECT MAX(contacto_id) FROM tbContadores")).toLongLong();
    const qint64 number = Count(*m_c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_qvd_no'"));
    m_novo = m_main->findChild<QWidget*>(QStringLiteral("FXNovo"));
    QVERIFY(m_novo);
    QTest::mouseClick(m_novo, Qt::LeftButton);
    m_record = VisibleWindow(QStringLiteral("frmInicial"));
    QVERIFY(m_record);
    m_guard = m_record;
    Type(m_record, person, "FXNome", QStringLiteral("Helena"));
    Type(m_record, person, "FXApelido", QStringLiteral("Vasconcelos"));
    Type(m_record, person, "FXChave", QStringLiteral("Helena V"));
    Type(m_record, person, "FXNo_Contribuinte", QStringLiteral("123 987 654"));
    auto* company = m_record->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
    QVERIFY(company);
    company->setCurrentIndex(company->findText(QStringLiteral("Quorvel Demonstração, Lda.")));
    Type(m_record, QString(), "FXNo_Empresa", QStringLiteral("E-90"));
    Type(m_record, QStringLiteral("ucQvPhoneBox1"), "FXTelefone", QStringLiteral("961234567"));
    Click(m_record, QStringLiteral("ucQvPhoneBox1"), "btAdicionar");
    QCOMPARE(m_record->windowTitle(), QStringLiteral(" Vasconcelos, Helena (Associado)"));
    Toolbar(m_record, "btGravar");
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE contacto_id = ? AND nome_union = 'Helena Vasconcelos'"), {m_id}), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id IN (10, 100)"), {m_id}), 2);
    auto row = m_c->OpenRecordset(QStringLiteral("SELECT no_socio, site_username, site_password, activo FROM tbAssociados WHERE contacto_id = ?"), {m_id});
    QVERIFY(row && !row->EOF_());
    QCOMPARE(row->Value(0).toString(), QString::number(number));
    QCOMPARE(row->Value(1).toString(), QStringLiteral("E-90"));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{5}$")).match(row->Value(2).toString()).hasMatch());
    QCOMPARE(row->Value(3).toInt(), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_qvd_no'")), number + 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbClientes WHERE contacto_id = ?"), {m_id}), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Permitions WHERE contacto_id = ? AND group_code = '$00011111'"), {m_id}), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbClientes_Permitions WHERE contacto_id = ?"), {m_id}), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Telefones WHERE contacto_id = ? AND telefone = '961234567'"), {m_id}), 1);
}

void TstMemberRoad::noteModalityAndGroup()
{
    // tab 2: a note and a modality; tab 3: a group entry
    auto* tabs = m_record->findChild<QTabBar*>(QStringLiteral("TabStrip1_Tabs"));
    QVERIFY(tabs);
    tabs->setCurrentIndex(1);
    auto* modalities = m_record->findChild<QTreeWidget*>(QStringLiteral("ListView2"));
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
    QWidget* notes = m_record->findChild<QWidget*>(QStringLiteral("ucQvNotesBox1"));
    notes->findChild<QPlainTextEdit*>(QStringLiteral("FXObs"))->setPlainText(QStringLiteral("Inscrita na assembleia de Março."));
    notes->findChild<QPushButton*>(QStringLiteral("btAdicionar"))->click();
    Toolbar(m_record, "btGravar");
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos WHERE contacto_id = ?"), {m_id}),
             Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos_Tipos WHERE descrit IS NOT NULL")));
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Eventos WHERE contacto_id = ? AND activado = 1"), {m_id}), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Obs WHERE contacto_id = ?"), {m_id}), 1);
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0090', 'Tesouraria da associação')")) == 1);
    tabs->setCurrentIndex(2);
    m_sp->p.answer(QStringLiteral("Tesouraria da associação"));
    m_record->findChild<QPushButton*>(QStringLiteral("Command12"))->click();
    Toolbar(m_record, "btGravar");
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
    QVERIFY(m_c->Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = ?"), {m_id})
                .toString().contains(QLatin1String("$0090")));
}

void TstMemberRoad::listRefreshedAndReopened()
{
    // closing refreshes the desktop's list
    Toolbar(m_record, "btSair");
    QTRY_VERIFY(!m_guard);
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
    QCOMPARE(m_list->model()->rowCount(), m_active + 1);
    const int r = RowOf(m_list, QString::number(m_id));
    QVERIFY(r >= 0);

    // reopened from the list: next and back, each member's right checked
    const QPoint at = m_list->visualRect(m_list->model()->index(r, 0)).center();
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, at);
    m_record = VisibleWindow(QStringLiteral("frmInicial"));
    QVERIFY(m_record);
    m_guard = m_record;
    QCOMPARE(m_record->property("Contacto_ID").toLongLong(), m_id);
    const bool last = r == m_list->model()->rowCount() - 1;
    Toolbar(m_record, last ? "btAnterior" : "btSeguinte");
    QVERIFY(m_record->property("Contacto_ID").toLongLong() != m_id);
    Toolbar(m_record, last ? "btSeguinte" : "btAnterior");
    QCOMPARE(m_record->property("Contacto_ID").toLongLong(), m_id);
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
}

void TstMemberRoad::archiveTab()
{
    // the archive tab holds the real archive control, given the record's connection and user
    auto* tabs = m_record->findChild<QTabBar*>(QStringLiteral("TabStrip1_Tabs"));
    QVERIFY(tabs);
    tabs->setCurrentIndex(3);
    QObject* cabinet = m_record->findChild<QWidget*>(QStringLiteral("ucQvFileCabinet1"));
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
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
    tabs->setCurrentIndex(0);
}

void TstMemberRoad::memberPartRemoved()
{
    // "Remover", then "Não" with two files: her member part goes, the contact and its client link stay
    m_sp->p.answer(qv::Mb::Yes);
    m_sp->p.answer(qv::Mb::No);
    Toolbar(m_record, "btApagar");
    QTRY_VERIFY(!m_guard);
    QCOMPARE(m_sp->p.messages().value(0), QStringLiteral("Deseja apagar o contacto  Vasconcelos, Helena?"));
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = ?"), {m_id}), 0);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = 100"), {m_id}), 0);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = 10"), {m_id}), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE contacto_id = ?"), {m_id}), 1);
    QCOMPARE(m_list->model()->rowCount(), m_active);
}

void TstMemberRoad::twoContacts()
{
    // Two contacts of the contact record; the first put in a group of "Outros Contactos".
    m_sp->p.clear();
    Open(m_main, QStringLiteral("Contactos"), QStringLiteral("#SQL1"));
    if (QTest::currentTestFailed())
        return;
    NewContact(m_main, QStringLiteral("Rita"), QStringLiteral("287 654 310"), QStringLiteral("Contactos de demonstração"));
    NewContact(m_main, QStringLiteral("Sofia"), QStringLiteral("287 654 311"), QString());
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
    const qint64 rita = Count(*m_c, QStringLiteral("SELECT contacto_id FROM tbContactos WHERE no_contribuinte = '287 654 310'"));
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbOutros_Contactos o JOIN tbOutros_Contactos_Tipos t ON t.tipo_id = o.tipo_id "
                                     "WHERE o.contacto_id = ? AND t.descrit = 'Contactos de demonstração'"), {rita}), 1);
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ?"), {rita}), 1);
}

void TstMemberRoad::taxNumberInAFile()
{
    // A member with Rita's tax number: refused, since she is in a file; with Sofia's (in none): saved, a second
    // contact with that number, and a number of her company's counter.
    Open(m_main, QStringLiteral("Associados"), QStringLiteral("#SQL4"));
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(m_novo, Qt::LeftButton);
    m_record = VisibleWindow(QStringLiteral("frmInicial"));
    QVERIFY(m_record);
    m_guard = m_record;
    Type(m_record, person, "FXNome", QStringLiteral("Teresa"));
    Type(m_record, person, "FXApelido", QStringLiteral("Antunes"));
    Type(m_record, person, "FXChave", QStringLiteral("Teresa A"));
    Type(m_record, person, "FXNo_Contribuinte", QStringLiteral("287654310"));
    auto* company = m_record->findChild<QComboBox*>(QStringLiteral("FXEmpresa_ID"));
    company->setCurrentIndex(company->findText(QStringLiteral("Trabalhador independente")));
    QVERIFY(company->currentIndex() >= 0);
    m_sp->p.clear();
    Toolbar(m_record, "btGravar");
    const QString lf = QStringLiteral("\n\r");
    QCOMPARE(m_sp->p.messages(), QStringList{QStringLiteral("Não é possivel gravar este contacto porque já existe na base de dados "
                                                         "no(s) seguinte(s) ficheiro(s):") + lf + lf + QStringLiteral("Outros Contactos") + lf});
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE REPLACE(no_contribuinte, ' ', '') = '287654310'")), 1);
    const qint64 independent = Count(*m_c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_ind_no'"));
    QVERIFY(independent > 0);
    Type(m_record, person, "FXNo_Contribuinte", QStringLiteral("287654311"));
    m_sp->p.clear();
    Toolbar(m_record, "btGravar");
    QVERIFY2(m_sp->p.messages().isEmpty(), qPrintable(Messages(*m_sp)));
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE REPLACE(no_contribuinte, ' ', '') = '287654311'")), 2);
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT a.no_socio FROM tbAssociados a JOIN tbContactos k ON k.contacto_id = a.contacto_id "
                                     "WHERE k.nome_union = 'Teresa Antunes'")).toString(),
             QString::number(independent));
    QCOMPARE(Count(*m_c, QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_ind_no'")), independent + 1);
    Toolbar(m_record, "btSair");
    QTRY_VERIFY(!m_guard);
}

QTEST_MAIN(TstMemberRoad)
#include "tst_memberroad.moc"
