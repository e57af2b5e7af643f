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
};

void TstConsoleRoad::road()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    if (pg && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");

    // The demonstration database, its application login and two users: ana (administrators) and rui.
    qv::test::Road road(backend, QStringLiteral("road"), false);
    auto& dirs = road.dirs;
    auto& sp = road.sp;
    QVERIFY2(road.ok(), qPrintable(road.error()));
    qv::db::Connection& c = road.connection();
    const qv::db::ConnectionValues app = road.app();
    auto exec = [&](const QString& sql, const QVariantList& p = {}) { return c.Execute(sql, p) >= 0; };
    const QString dropCascade = pg ? QStringLiteral(" CASCADE") : QString();
    const QString ana = road.AddUser(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
    const QString rui = road.AddUser(QStringLiteral("rui"), QStringLiteral("&0102"), QStringLiteral("rui-secret"), false);
    QVERIFY2(!ana.isEmpty() && !rui.isEmpty() && road.WriteLoginValues(), qPrintable(road.error()));
    // The module tables may come with the demonstration schema of other issues: this road starts without.
    for (const char* table : {"tbProcessos", "tbAssociados", "tbClientes_Advogados", "tbPlano_Saude_Movimentos"})
        QVERIFY(exec(QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(QLatin1String(table), dropCascade)));
    const auto scalar = [&](const QString& sql) { return c.Scalar(sql); };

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
    QWidget* main = qv::test::VisibleWindow(QStringLiteral("FrmMain"));
    QLabel* entry = nullptr;
    for (QLabel* l : main->findChildren<QLabel*>(QStringLiteral("Item_Texto")))
        if (l->text() == QLatin1String("Ferramentas Administrativas"))
            entry = l;
    QVERIFY(entry);
    CaptureReporter::reports().clear();
    sp.p.clear();

    // The desktop's class entry: a new QvBackroom.General, Login, ObjectShow(main, 0).
    QTest::mouseClick(entry, Qt::LeftButton);
    QTRY_VERIFY(console());
    frmAdmin* a = console();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    QVERIFY2(sp.p.shown.isEmpty(), qPrintable(sp.p.messages().join(QLatin1Char('/'))));
    QCOMPARE(a->windowTitle(), QStringLiteral("Ferramentas Administrativas"));
    QCOMPARE(a->frmParent()->window(), main);
    QCOMPARE(a->console().tree().Count(), 63);
    QVERIFY(!a->Menu(QStringLiteral("mnPlanoSaude"))->menuAction()->isVisible());
    QVERIFY(!a->Menu(QStringLiteral("mnQuotasMenu"))->menuAction()->isVisible());
    QVERIFY(!a->Entry(QStringLiteral("mnImportarDadosClientesAdvogados"))->isVisible());
    QCOMPARE(visibleBarMenus(a), (QStringList{"&Ficheiro", "&Ferramentas", "&Ajuda"}));

    // "IVA: Taxas": its columns, the default at icon 6, the generic menu between the two others.
    clickNode(a, QStringLiteral("t_iva"));
    const QAbstractItemModel* list = a->ListView1()->model();
    QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nº Série"));
    QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Taxa"));
    QCOMPARE(list->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    QCOMPARE(a->console().list().Row(a->console().list().FindText(QStringLiteral("3"))).icon, 6);
    QCOMPARE(visibleBarMenus(a), (QStringList{"&Ficheiro", "Opções", "&Ferramentas", "&Ajuda"}));
    // "Predefinir" on another rate leaves one predef 1.
    QCOMPARE(rightClick(a, QStringLiteral("1"), QStringLiteral("mnOpcoesPredef")), QStringLiteral("mnOpcoes"));
    QCOMPARE(a->Entry(QStringLiteral("mnOpcoesPredef"))->text(), QStringLiteral("Predefinir"));
    QCOMPARE(scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva WHERE predef = 1")).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("SELECT iva_id FROM tbTaxas_Iva WHERE predef = 1")).toInt(), 1);

    // "Familias", "&Novo" with the counter at 41: key 41, counter 42, its node; its sub-family list.
    QVERIFY(exec(QStringLiteral("UPDATE tbContadores SET contador = 41 WHERE nome = 'familia_id'")));
    clickNode(a, QStringLiteral("t_familias"));
    sp.p.answer(QStringLiteral("Mobiliário"));
    QCOMPARE(rightClick(a, QString(), QStringLiteral("mnOpcoesNovo")), QStringLiteral("mnOpcoes"));
    QVERIFY(!a->Entry(QStringLiteral("mnOpcoesAlterar"))->isEnabled()); // the click missed the rows
    QCOMPARE(scalar(QStringLiteral("SELECT descrit FROM tbProdutos_Familias WHERE familia_id = 41")).toString(), QStringLiteral("Mobiliário"));
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'familia_id'")).toInt(), 42);
    QVERIFY(a->console().tree().Exists(QStringLiteral("t_familias#41")));
    clickNode(a, QStringLiteral("t_familias#41"));
    sp.p.answer(QStringLiteral("Cadeiras"));
    rightClick(a, QString(), QStringLiteral("mnOpcoesNovo"));
    QCOMPARE(scalar(QStringLiteral("SELECT familia_id FROM tbProdutos_Subfamilias WHERE descrit = 'Cadeiras'")).toInt(), 41);

    // "&Remover" on a rate used by five document lines: the count, nothing deleted.
    QVERIFY(exec(QStringLiteral("DROP TABLE IF EXISTS tbDocumentos_Details") + dropCascade)); // the fixture's own
    QVERIFY(exec(QStringLiteral("CREATE TABLE tbDocumentos_Details (linha_id INTEGER, iva_id INTEGER)")));
    for (int i = 1; i <= 5; ++i)
        QVERIFY(exec(QStringLiteral("INSERT INTO tbDocumentos_Details (linha_id, iva_id) VALUES (?, 2)"), {i}));
    clickNode(a, QStringLiteral("t_iva"));
    sp.p.clear();
    rightClick(a, QStringLiteral("2"), QStringLiteral("mnOpcoesApagar"));
    QCOMPARE(sp.p.messages(), QStringList{"Não é possível apagar, porque existem 5 objectos na base de dados dependentes deste."});
    QCOMPARE(scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva")).toInt(), 4);
    // On a free row, after Yes, the row and its node go.
    clickNode(a, QStringLiteral("t_tipos_clientes"));
    QVERIFY(a->console().tree().Exists(QStringLiteral("t_tipos_clientes#3")));
    sp.p.clear();
    sp.p.answer(qv::Mb::Yes);
    rightClick(a, QStringLiteral("3"), QStringLiteral("mnOpcoesApagar"));
    QCOMPARE(sp.p.messages(), QStringList{"Tem a certeza que deseja apagar o valor 'Clientes Particulares'?"});
    QCOMPARE(a->console().list().FindText(QStringLiteral("3")), -1);
    QVERIFY(!a->console().tree().Exists(QStringLiteral("t_tipos_clientes#3")));

    // "Contadores (Documentos)" at 10: 8 refused, 25 stored.
    QVERIFY(exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('FT_no', 10)")));
    clickNode(a, QStringLiteral("t_contadores_docs"));
    sp.p.clear();
    sp.p.answer(QStringLiteral("8"));
    rightClick(a, QStringLiteral("FT_no"), QStringLiteral("mnOpcoesAlterar"));
    QCOMPARE(sp.p.messages(), QStringList{"Não pode definir um valor inferior 1 unidade para o contador."});
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'FT_no'")).toInt(), 10);
    sp.p.answer(QStringLiteral("25"));
    rightClick(a, QStringLiteral("FT_no"), QStringLiteral("mnOpcoesAlterar"));
    QCOMPARE(scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'FT_no'")).toInt(), 25);

    // An import entry: the reader asks the CSV file; a registered import window holds its record set.
    const QString csv = dirs.dataRoot() + QStringLiteral("/contactos.csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nome;localidade\r\nAna Sousa;Porto\r\nRui Reis;Faro\r\nEva Lima;Braga\r\n");
    file.close();
    sp.p.clear();
    sp.p.answer(csv);
    a->Entry(QStringLiteral("mnImportarDadosContactos"))->trigger();
    QVERIFY(ImportWindowDouble::last() && ImportWindowDouble::last()->isVisible());
    QCOMPARE(ImportWindowDouble::last()->m_ficheiro, QStringLiteral("tbOutros_Contactos"));
    const qv::db::RecordsetPtr rows = ImportWindowDouble::last()->m_rsf.value<qv::db::RecordsetPtr>();
    QVERIFY(rows);
    QCOMPARE(rows->RecordCount(), 3);
    QCOMPARE(rows->FieldName(1), QStringLiteral("localidade"));
    QCOMPARE(sp.p.shown.constFirst().kind, QStringLiteral("OpenFile"));
    ImportWindowDouble::last()->close();
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(QLatin1Char('|'))));

    // "Ficheiro", "&Sair": the console goes; its hidden parent goes at the next ObjectShow.
    QPointer<QWidget> parent = a->frmParent();
    a->Entry(QStringLiteral("mnSair"))->trigger();
    QTRY_VERIFY(!console());
    QCOMPARE(modParentsForm::PendingDeletions(), 1);
    QVERIFY(parent);
    // The module tables arrive: the next console shows 83 nodes and the module tools.
    for (const char* table : {"tbProcessos", "tbAssociados", "tbClientes_Advogados", "tbPlano_Saude_Movimentos"})
        QVERIFY(exec(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(QLatin1String(table))));
    QTest::mouseClick(entry, Qt::LeftButton);
    QTRY_VERIFY(console());
    a = console();
    QVERIFY(!parent);
    QCOMPARE(modParentsForm::PendingDeletions(), 0);
    QCOMPARE(a->console().tree().Count(), 83);
    QVERIFY(a->Menu(QStringLiteral("mnPlanoSaude"))->menuAction()->isVisible());
    QVERIFY(a->Entry(QStringLiteral("mnPlanoSaudeBar"))->isVisible());
    QVERIFY(a->Menu(QStringLiteral("mnQuotasMenu"))->menuAction()->isVisible());
    QVERIFY(a->Entry(QStringLiteral("mnImportarDadosClientesAdvogados"))->isVisible());
    a->Entry(QStringLiteral("mnSair"))->trigger();
    QTRY_VERIFY(!console());

    // A user without "#0003" sees only the refusal.
    Data::SqlServer().Close();
    sp.p.clear();
    {
        qv::backroom::General g;
        QString user = rui, password = modEncriptSerial::EncriptSerial(QStringLiteral("rui-secret"));
        QVERIFY(g.Login(user, password));
        g.ObjectShow(main, 0);
        QCOMPARE(sp.p.messages(), QStringList{"Não tem permissões para abrir as Ferramentas Administrativas, contacte o "
                                              "administrador do sistema para que este lhe estabeleça as permissões necessárias."});
        QCOMPARE(sp.p.shown.constFirst().title, QStringLiteral("Sistema de Segurança"));
        QVERIFY(!console());
    }

    // Leaving the desktop; the next backend starts afresh.
    sp.p.answer(qv::Mb::Yes);
    main->close();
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

QTEST_MAIN(TstConsoleRoad)
#include "tst_consoleroad.moc"
