// The console as a new user meets it, on each backend: the demonstration database, the real desktop
// (QvWorkbench) and its class entry "Ferramentas Administrativas", the back office's Login, the console
// window with its tree, lists, pop-ups and generic editor, an import through the file reader, "&Sair" and
// the hidden parent's unload, the tree with the module tables, and a user without the policy.
#include "backroomforms.h"
#include "roadfixture.h"
#include "capturereporter.h"
#include "components.h"
#include "dataenv.h"
#include "frmadmin.h"
#include "general.h"
#include "modencriptserial.h"
#include "modparentsform.h"
#include "backroomclasses.h"
#include "testsupport.h"
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>
#include <QtTest>

using qv::backroom::frmAdmin;

namespace {

/** An import window of a later issue, as the registry creates it. */
class ImportWindowDouble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Rsf MEMBER m_rsf)
    Q_PROPERTY(QString File_Defs MEMBER m_defs)
    Q_PROPERTY(QString Ficheiro MEMBER m_ficheiro)
public:
    static QPointer<ImportWindowDouble>& last()
    {
        static QPointer<ImportWindowDouble> w;
        return w;
    }
    ImportWindowDouble() { last() = this; }
    QVariant m_rsf;
    QString m_defs, m_ficheiro;
};

/** The launcher's login form as the desktop calls it at the end. */
class CallerForm : public QObject {
    Q_OBJECT
public:
    int ended = 0;
    Q_INVOKABLE void Terminar() { ++ended; }
};

frmAdmin* console() { return qobject_cast<frmAdmin*>(qv::test::VisibleWindow(QStringLiteral("frmAdmin"))); }

void clickNode(frmAdmin* a, const QString& key)
{
    QTreeView* t = a->TreeView1();
    const QModelIndex i = a->console().tree().IndexOf(key);
    QVERIFY2(i.isValid(), qPrintable(key));
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        t->expand(p);
    t->scrollTo(i);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(i).center());
    QCOMPARE(a->SelectedTreeKey(), key);
}

/** A right click on the row whose text is text ("" for the empty space below the rows), choosing entry
 *  from the pop-up that shows. Returns the pop-up's name. */
QString rightClick(frmAdmin* a, const QString& text, const QString& entry)
{
    QString popped;
    a->popupExec = [&](QMenu* m) {
        popped = m->objectName();
        if (QAction* e = a->Entry(entry); e && e->isEnabled() && e->isVisible())
            e->trigger();
    };
    QTreeView* l = a->ListView1();
    QPoint at(10, l->viewport()->height() - 4);
    if (!text.isEmpty()) {
        const int row = a->console().list().FindText(text);
        if (row < 0)
            return QStringLiteral("<no row %1>").arg(text);
        const QModelIndex i = a->console().list().index(row, 0);
        l->scrollTo(i);
        at = l->visualRect(i).center();
    }
    QTest::mouseClick(l->viewport(), Qt::RightButton, {}, at);
    a->popupExec = nullptr;
    return popped;
}

QStringList visibleBarMenus(frmAdmin* a)
{
    QStringList out;
    for (QAction* m : a->menuBar()->actions())
        if (m->isVisible())
            out << m->text();
    return out;
}

} // namespace

class TstConsoleRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        qv::backroom::RegisterClasses();
        qv::Components::RegisterClass(QStringLiteral("QvBackroom.General"), [] { return new qv::backroom::General; });
        qv::backroom::BackroomForms::Register(QStringLiteral("frmImportacaoContactos"), [] { return new ImportWindowDouble; });
    }
    void road_data() { qv::test::AddBackendRows(); }
    void road();

private:
    // the road's steps, in order, each from where the one before left the console
    void consoleFromTheDesktop();
    void vatRates();
    void familyCounter();
    void removals();
    void documentCounters();
    void importEntry();
    void moduleTablesArrive();
    void userWithoutThePolicy();

    bool exec(const QString& sql, const QVariantList& p = {}) { return m_road->connection().Execute(sql, p) >= 0; }
    QVariant scalar(const QString& sql) { return m_road->connection().Scalar(sql); }

    qv::test::Road* m_road = nullptr;
    QString m_dropCascade;        // what a DROP TABLE of a referenced table needs
    QString m_rui;                // the login outside the administrators
    QWidget* m_main = nullptr;    // the desktop
    QLabel* m_entry = nullptr;    // its "Ferramentas Administrativas"
    frmAdmin* m_admin = nullptr;  // the console shown
};

void TstConsoleRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");

    // The demonstration database, its application login and two users: ana (administrators) and rui.
    qv::test::Road road(backend, QStringLiteral("road"), false);
    m_road = &road;
    auto& sp = road.sp;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    const qv::db::ConnectionValues app = road.app();
    m_dropCascade = pg ? QStringLiteral(" CASCADE") : QString();
    const QString ana = road.AddUser(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    m_rui = road.AddUser(QStringLiteral("rui"), QStringLiteral("&0102"), QStringLiteral("rui-secret"), false);
    QVERIFY2(!ana.isEmpty() && !m_rui.isEmpty() && road.WriteLoginValues(), qPrintable(road.error()));
    // The module tables may come with the demonstration schema of other issues: this road starts without.
    for (const char* table : {"tbProcessos", "tbAssociados", "tbClientes_Advogados", "tbPlano_Saude_Movimentos"})
        QVERIFY(exec(QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(QLatin1String(table), m_dropCascade)));

    // A wrong password: False, and nothing shown or reported.
    {
        qv::backroom::General g;
        QString user = ana, password = modEncriptSerial::EncriptSerial(QStringLiteral("wrong"));
        QVERIFY(!g.Login(user, password));
        QVERIFY(sp.p.shown.isEmpty());
        QVERIFY(CaptureReporter::reports().isEmpty());
        QVERIFY(!qv::console::BackroomSession::instance().LoggedIn);
    }

    // The real desktop, as the launcher hands over to it.
    CallerForm caller;
    qv::ComponentError err;
    std::unique_ptr<QObject> desktop(qv::Components::CreateObject(QStringLiteral("QvWorkbench.General"), &err));
    QVERIFY2(desktop, qPrintable(err.description));
    QVariantList show{qv::db::BuildConnectionString(app), app.initialCatalog, ana,
                      modEncriptSerial::EncriptSerial(QStringLiteral("ana-secret")), QVariant::fromValue<QObject*>(&caller),
                      QStringLiteral("CONTABILIDADE")};
    QVERIFY(!qv::CallByName(desktop.get(), QStringLiteral("Show"), show));
    QTRY_VERIFY_WITH_TIMEOUT(qv::test::VisibleWindow(QStringLiteral("FrmMain")), 15000);
    m_main = qv::test::VisibleWindow(QStringLiteral("FrmMain"));
    m_entry = nullptr;
    for (QLabel* l : m_main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Ferramentas Administrativas"))
            m_entry = l;
    QVERIFY(m_entry);
    CaptureReporter::reports().clear();
    sp.p.clear();

    qv::test::RunSteps(this, {&TstConsoleRoad::consoleFromTheDesktop, &TstConsoleRoad::vatRates,
                              &TstConsoleRoad::familyCounter, &TstConsoleRoad::removals,
                              &TstConsoleRoad::documentCounters, &TstConsoleRoad::importEntry,
                              &TstConsoleRoad::moduleTablesArrive, &TstConsoleRoad::userWithoutThePolicy});
    if (QTest::currentTestFailed())
        return;

    // Leaving the desktop; the next backend starts afresh.
    sp.p.answer(qv::Mb::Yes);
    m_main->close();
    QCOMPARE(caller.ended, 1);
    Data::SqlServer().Close();
    qv::console::BackroomSession::instance() = qv::console::BackroomSession();
    QList<QPointer<QWidget>> left;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmAdmin"))
            left << w;
    for (const QPointer<QWidget>& w : left)
        delete w.data(); // one may take another with it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TstConsoleRoad::consoleFromTheDesktop()
{
    // The desktop's class entry: a new QvBackroom.General, Login, ObjectShow(m_main, 0).
    QTest::mouseClick(m_entry, Qt::LeftButton);
    QTRY_VERIFY(console());
    m_admin = console();
    QVERIFY(QTest::qWaitForWindowExposed(m_admin));
    QVERIFY2(m_road->sp.p.shown.isEmpty(), qPrintable(m_road->sp.p.messages().join(QLatin1Char('/'))));
    QCOMPARE(m_admin->windowTitle(), QStringLiteral("Ferramentas Administrativas"));
    QCOMPARE(m_admin->frmParent()->window(), m_main);
    QCOMPARE(m_admin->console().tree().Count(), 63);
    QVERIFY(!m_admin->Menu(QStringLiteral("mnPlanoSaude"))->menuAction()->isVisible());
    QVERIFY(!m_admin->Menu(QStringLiteral("mnQuotasMenu"))->menuAction()->isVisible());
    QVERIFY(!m_admin->Entry(QStringLiteral("mnImportarDadosClientesAdvogados"))->isVisible());
    QCOMPARE(visibleBarMenus(m_admin), (QStringList{"&Ficheiro", "&Ferramentas", "&Ajuda"}));
}

void TstConsoleRoad::vatRates()
{
    // "IVA: Taxas": its columns, the default at icon 6, the generic menu between the two others.
    clickNode(m_admin, QStringLiteral("t_iva"));
    const QAbstractItemModel* list = m_admin->ListView1()->model();
    QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nº Série"));
    QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Taxa"));
    QCOMPARE(list->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    QCOMPARE(m_admin->console().list().Row(m_admin->console().list().FindText(QStringLiteral("3"))).icon, 6);
    QCOMPARE(visibleBarMenus(m_admin), (QStringList{"&Ficheiro", "Opções", "&Ferramentas", "&Ajuda"}));
    // "Predefinir" on another rate leaves one predef 1.
    QCOMPARE(rightClick(m_admin, QStringLiteral("1"), QStringLiteral("mnOpcoesPredef")), QStringLiteral("mnOpcoes"));
    QCOMPARE(m_admin->Entry(QStringLiteral("mnOpcoesPredef"))->text(), QStringLiteral("Predefinir"));
    QCOMPARE(scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva WHERE predef = 1")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT iva_id FROM tbTaxas_Iva WHERE predef = 1")).toInt(), 1);
}

void TstConsoleRoad::familyCounter()
{
    // "Familias", "&Novo" with the counter at 41: key 41, counter 42, its node; its sub-family list.
    QVERIFY(exec(QStringLiteral("UPDATE tbContadores SET contador = 41 WHERE nome = 'familia_id'")));
    clickNode(m_admin, QStringLiteral("t_familias"));
    m_road->sp.p.answer(QStringLiteral("Mobiliário"));
    QCOMPARE(rightClick(m_admin, QString(), QStringLiteral("mnOpcoesNovo")), QStringLiteral("mnOpcoes"));
    QVERIFY(!m_admin->Entry(QStringLiteral("mnOpcoesAlterar"))->isEnabled()); // the click missed the rows
    QCOMPARE(scalar(QStringLiteral("SELECT descrit FROM tbProdutos_Familias WHERE familia_id = 41")).toString(), QStringLiteral("Mobiliário"));
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'familia_id'")).toInt(), 42);
    QVERIFY(m_admin->console().tree().Exists(QStringLiteral("t_familias#41")));
    clickNode(m_admin, QStringLiteral("t_familias#41"));
    m_road->sp.p.answer(QStringLiteral("Cadeiras"));
    rightClick(m_admin, QString(), QStringLiteral("mnOpcoesNovo"));
    QCOMPARE(scalar(QStringLiteral("SELECT familia_id FROM tbProdutos_Subfamilias WHERE descrit = 'Cadeiras'")).toInt(), 41);
}

void TstConsoleRoad::removals()
{
    // "&Remover" on a rate used by five document lines: the count, nothing deleted.
    QVERIFY(exec(QStringLiteral("DROP TABLE IF EXISTS tbDocumentos_Details") + m_dropCascade)); // the fixture's own
    QVERIFY(exec(QStringLiteral("CREATE TABLE tbDocumentos_Details (linha_id INTEGER, iva_id INTEGER)")));
    for (int i = 1; i <= 5; ++i)
        QVERIFY(exec(QStringLiteral("INSERT INTO tbDocumentos_Details (linha_id, iva_id) VALUES (?, 2)"), {i}));
    clickNode(m_admin, QStringLiteral("t_iva"));
    m_road->sp.p.clear();
    rightClick(m_admin, QStringLiteral("2"), QStringLiteral("mnOpcoesApagar"));
    QCOMPARE(m_road->sp.p.messages(), QStringList{"Não é possível apagar, porque existem 5 objectos na base de dados dependentes deste."});
    QCOMPARE(scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva")).toInt(), 4);
    // On a free row, after Yes, the row and its node go.
    clickNode(m_admin, QStringLiteral("t_tipos_clientes"));
    QVERIFY(m_admin->console().tree().Exists(QStringLiteral("t_tipos_clientes#3")));
    m_road->sp.p.clear();
    m_road->sp.p.answer(qv::Mb::Yes);
    rightClick(m_admin, QStringLiteral("3"), QStringLiteral("mnOpcoesApagar"));
    QCOMPARE(m_road->sp.p.messages(), QStringList{"Tem a certeza que deseja apagar o valor 'Clientes Particulares'?"});
    QCOMPARE(m_admin->console().list().FindText(QStringLiteral("3")), -1);
    QVERIFY(!m_admin->console().tree().Exists(QStringLiteral("t_tipos_clientes#3")));
}

void TstConsoleRoad::documentCounters()
{
    // "Contadores (Documentos)" at 10: 8 refused, 25 stored.
    QVERIFY(exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('FT_no', 10)")));
    clickNode(m_admin, QStringLiteral("t_contadores_docs"));
    m_road->sp.p.clear();
    m_road->sp.p.answer(QStringLiteral("8"));
    rightClick(m_admin, QStringLiteral("FT_no"), QStringLiteral("mnOpcoesAlterar"));
    QCOMPARE(m_road->sp.p.messages(), QStringList{"Não pode definir um valor inferior 1 unidade para o contador."});
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'FT_no'")).toInt(), 10);
    m_road->sp.p.answer(QStringLiteral("25"));
    rightClick(m_admin, QStringLiteral("FT_no"), QStringLiteral("mnOpcoesAlterar"));
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'FT_no'")).toInt(), 25);
}

void TstConsoleRoad::importEntry()
{
    // An import entry: the reader asks the CSV file; a registered import window holds its record set.
    const QString csv = m_road->dirs.dataRoot() + QStringLiteral("/contactos.csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nome;localidade\r\nAna Sousa;Porto\r\nRui Reis;Faro\r\nEva Lima;Braga\r\n");
    file.close();
    m_road->sp.p.clear();
    m_road->sp.p.answer(csv);
    m_admin->Entry(QStringLiteral("mnImportarDadosContactos"))->trigger();
    QVERIFY(ImportWindowDouble::last() && ImportWindowDouble::last()->isVisible());
    QCOMPARE(ImportWindowDouble::last()->m_ficheiro, QStringLiteral("tbOutros_Contactos"));
    const qv::db::RecordsetPtr rows = ImportWindowDouble::last()->m_rsf.value<qv::db::RecordsetPtr>();
    QVERIFY(rows);
    QCOMPARE(rows->RecordCount(), 3);
    QCOMPARE(rows->FieldName(1), QStringLiteral("localidade"));
    QCOMPARE(m_road->sp.p.shown.constFirst().kind, QStringLiteral("OpenFile"));
    ImportWindowDouble::last()->close();
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(QLatin1Char('|'))));
}

void TstConsoleRoad::moduleTablesArrive()
{
    // "Ficheiro", "&Sair": the console goes; its hidden parent goes at the next ObjectShow.
    QPointer<QWidget> parent = m_admin->frmParent();
    m_admin->Entry(QStringLiteral("mnSair"))->trigger();
    QTRY_VERIFY(!console());
    QCOMPARE(modParentsForm::PendingDeletions(), 1);
    QVERIFY(parent);
    // The module tables arrive: the next console shows 83 nodes and the module tools.
    for (const char* table : {"tbProcessos", "tbAssociados", "tbClientes_Advogados", "tbPlano_Saude_Movimentos"})
        QVERIFY(exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(QLatin1String(table))));
    QTest::mouseClick(m_entry, Qt::LeftButton);
    QTRY_VERIFY(console());
    m_admin = console();
    QVERIFY(!parent);
    QCOMPARE(modParentsForm::PendingDeletions(), 0);
    QCOMPARE(m_admin->console().tree().Count(), 83);
    QVERIFY(m_admin->Menu(QStringLiteral("mnPlanoSaude"))->menuAction()->isVisible());
    QVERIFY(m_admin->Entry(QStringLiteral("mnPlanoSaudeBar"))->isVisible());
    QVERIFY(m_admin->Menu(QStringLiteral("mnQuotasMenu"))->menuAction()->isVisible());
    QVERIFY(m_admin->Entry(QStringLiteral("mnImportarDadosClientesAdvogados"))->isVisible());
    m_admin->Entry(QStringLiteral("mnSair"))->trigger();
    QTRY_VERIFY(!console());
}

void TstConsoleRoad::userWithoutThePolicy()
{
    // A user without "#0003" sees only the refusal.
    Data::SqlServer().Close();
    m_road->sp.p.clear();
    {
        qv::backroom::General g;
        QString user = m_rui, password = modEncriptSerial::EncriptSerial(QStringLiteral("rui-secret"));
        QVERIFY(g.Login(user, password));
        g.ObjectShow(m_main, 0);
        QCOMPARE(m_road->sp.p.messages(), QStringList{"Não tem permissões para abrir as Ferramentas Administrativas, contacte o "
                                              "administrador do sistema para que este lhe estabeleça as permissões necessárias."});
        QCOMPARE(m_road->sp.p.shown.constFirst().title, QStringLiteral("Sistema de Segurança"));
        QVERIFY(!console());
    }
}

QTEST_MAIN(TstConsoleRoad)
#include "tst_consoleroad.moc"
