// Lawyers, expense types, work types, relation types, titles and postal codes as a new administrator
// meets them in the console, offscreen on each backend: the pop-ups, the five editors and how each opens,
// the removals, and an editor saving while the console shows another node.
#include "backroomforms.h"
#include "capturereporter.h"
#include "components.h"
#include "console.h"
#include "contactconsole.h"
#include "contactforms.h"
#include "dataenv.h"
#include "frmadmin.h"
#include "backroomclasses.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using qv::backroom::frmAdmin;

namespace {

/** QvFinder.General in pick mode: records the calls and picks the contact it was told to. */
class FinderDouble : public QObject {
    Q_OBJECT
public:
    // The finder is created by the factory registered in initTestCase, so a test never holds the
    // instance. Its record and its answer are therefore static and shared by every instance.
    static QStringList& calls()
    {
        static QStringList c;
        return c;
    }
    // The id that OpenSearch will hand back, 0 standing for nothing picked. init() does not reset
    // it, so a test must set it before it triggers "Procurar".
    static qint64& pick()
    {
        static qint64 id = 0;
        return id;
    }
    // Accepts any password and records the user alone, for example "Login:ana" for the session
    // user that Road::start() sets.
    Q_INVOKABLE bool Login(const QString& user, const QString&)
    {
        calls() << QStringLiteral("Login:") + user;
        return true;
    }
    // The default arguments let moc register shorter forms of the call too, so it can be invoked
    // by name with fewer arguments. Only the key and the open flag are recorded, the flag as a
    // number: "OpenSearch:CCC01:0".
    Q_INVOKABLE QVariant OpenSearch(const QVariant& key, bool open, const QVariant& = {}, const QVariant& = {}, const QVariant& = {},
                                    const QVariant& = {}, const QVariant& = {}, QObject* = nullptr, const QVariant& = {},
                                    const QVariant& = {}, const QVariant& = {})
    {
        calls() << QStringLiteral("OpenSearch:%1:%2").arg(key.toString()).arg(open);
        return pick();
    }
};

/** A console that records the fillers its editors call back, showing whichever node the test sets. */
class ConsoleDouble : public QObject {
    Q_OBJECT
public:
    QString node;
    QStringList calls;
    // The answer decides whether an editor calls back: after saving, it runs its filler only if
    // this key is the editor's own node.
    Q_INVOKABLE QString SelectedTreeKey() const { return node; }
    // The fillers are reached by name through the meta-object, so they must stay invokable with
    // these exact names and parameter types. Each records itself as text with its argument, which
    // lets one string comparison check both.
    Q_INVOKABLE void Fill_Advogados() { calls << QStringLiteral("Fill_Advogados()"); }
    Q_INVOKABLE void Fill_Advogados_Precos(qint32 id) { calls << QStringLiteral("Fill_Advogados_Precos(%1)").arg(id); }
    Q_INVOKABLE void Fill_Trabalhos_Tipos() { calls << QStringLiteral("Fill_Trabalhos_Tipos()"); }
    Q_INVOKABLE void Fill_Relacoes(qint32 id) { calls << QStringLiteral("Fill_Relacoes(%1)").arg(id); }
};

// Hidden windows are passed over, so a closed editor that has not been deleted yet counts as gone.
// The tests use it both to find an editor that has opened and to wait until it has closed.
QWidget* window(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Gives null for a null window, an unknown name or a child of another type. The callers use the
// result directly, so they check the window with QVERIFY first.
template <class T>
T* field(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Holds what one test needs on one backend: the database, the scripted prompter sp and the console
// window. db is declared first and so destroyed last, after everything that uses its connection.
struct Road {
    qv::test::TestDatabase db;
    qv::test::ScopedPrompter sp;
    std::unique_ptr<frmAdmin> admin;

    explicit Road(const QString& backend) : db(backend) {}
    bool start()
    {
        if (!db.ok())
            return false;
        // The connection and the session user must be in place before frmAdmin is built and
        // loaded. The user "ana" set here is the one the search server later sees in its Login
        // call.
        Data::SetSqlServer(&db.connection());
        qv::console::BackroomSession::instance().CurrentUser = QStringLiteral("ana");
        qv::console::BackroomSession::instance().CurrentPassword = QStringLiteral("scrambled");
        admin = std::make_unique<frmAdmin>();
        admin->Load();
        admin->show();
        return QTest::qWaitForWindowExposed(admin.get());
    }
    // Runs also when a failed check returns early, so editors left open don't leak into the next
    // test, where window() could find them. Data's pointer is cleared while db still exists,
    // because it points at the connection inside it.
    ~Road()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != admin.get() && w->isVisible() && w->objectName().startsWith(QLatin1String("frm")))
                w->close();
        admin.reset();
        Data::SetSqlServer(nullptr);
    }
    qv::console::ConsoleListModel& list() { return admin->console().list(); }
    // Selecting the index that is already current changes nothing, so Fill_List is called
    // explicitly and a second call with the same key refills the list. The tests use that to show
    // rows they inserted by SQL.
    void node(const QString& key)
    {
        admin->TreeView1()->setCurrentIndex(admin->console().tree().IndexOf(key));
        admin->Fill_List(key);
    }
    /** Makes the row whose column col reads text current, as a click on it does. */
    bool pick(const QString& text, int col = 1)
    {
        // The text must match exactly and the first match wins. Column 0 holds the row's id and
        // column 1 the first of its subItems, which is why the default column finds a row by its
        // description.
        for (int r = 0; r < list().Count(); ++r) {
            if (list().Cell(r, col) == text) {
                list().SetCurrentRow(r);
                admin->ShowRow(r);
                return true;
            }
        }
        return false;
    }
    /** A right click on the current row (or beside the rows) choosing entry; the entries' states in *states. */
    QString popup(const QString& entry, bool onRow = true, QStringList* enabled = nullptr)
    {
        QString popped;
        // Stands in for showing the menu, which would block the test. The menu has its entries'
        // states set by then, so the enabled ones are collected before the choice is triggered; a
        // disabled entry is not triggered at all.
        admin->popupExec = [&](QMenu* m) {
            popped = m->objectName();
            if (enabled)
                for (QAction* a : m->actions())
                    if (!a->isSeparator() && a->isEnabled())
                        *enabled << a->objectName();
            // Triggering an entry that opens a modal editor returns only once that editor has
            // closed, so whatever drives the editor must be queued with whenShown() before popup()
            // is called.
            if (QAction* e = admin->Entry(entry); e && e->isEnabled())
                e->trigger();
        };
        // Tells the console that a row was hit before the button comes up. Leaving it out is what
        // makes the click one beside the rows.
        if (onRow)
            admin->console().ListItemClicked();
        admin->ListView1_MouseUp(Qt::RightButton);
        // The handler refers to locals of this call, so it must not outlive it. popped stays empty
        // if no menu came up.
        admin->popupExec = nullptr;
        return popped;
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        bool ok = false;
        const QVariant v = db.connection().Scalar(sql, params, &ok);
        // A failed query returns a text with the error instead of Null, so a check with isNull()
        // can't pass because the statement was broken.
        return ok ? v : QVariant(QStringLiteral("<falhou: %1>").arg(db.connection().LastErrorText()));
    }
    bool exec(const QString& sql, const QVariantList& params = {}) { return db.connection().Execute(sql, params) >= 0; }
    QStringList column(int col)
    {
        QStringList out;
        for (int r = 0; r < list().Count(); ++r)
            out << list().Cell(r, col);
        return out;
    }
    /** A new contact of the test's own, its id. */
    qint64 contact(const QString& name)
    {
        // Each new contact lands 1000 above the highest id so far, clear of the existing ones; the
        // first in an empty table gets 1000.
        const qint64 id = scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1000 FROM tbContactos")).toLongLong();
        exec(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, chave) VALUES (?, ?, ?)"), {id, name, name});
        return id;
    }
};

/** Runs f once the next modal or waited window has started. */
void whenShown(std::function<void()> f)
{
    // A zero timer fires as soon as an event loop runs. A modal dialog starts its own loop, so f
    // runs inside it while the popup() call that opened it is still waiting. Queue f first, then
    // open the dialog.
    QTimer::singleShot(0, qApp, std::move(f));
}

} // namespace

class TstContactCataloguesRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the classes once, before any test builds a console. FinderDouble goes in under the
    // name "QvFinder.General", so "Procurar" reaches the double when it asks for the search
    // server.
    void initTestCase()
    {
        CaptureReporter::install();
        qv::backroom::RegisterClasses();
        qv::Components::RegisterClass(QStringLiteral("QvFinder.General"), [] { return new FinderDouble; });
        qv::contactcat::RegisterContactCatalogues();
        qv::contactcat::RegisterContactCatalogueForms();
    }
    void init()
    {
        CaptureReporter::reports().clear();
        FinderDouble::calls().clear();
    }
    void lawyers_data() { qv::test::AddBackendRows(); }
    void lawyers();
    void editorsCallTheirConsoleByName_data() { qv::test::AddBackendRows(); }
    void editorsCallTheirConsoleByName();
    void lawyerSavedUnderAnotherNode_data() { qv::test::AddBackendRows(); }
    void lawyerSavedUnderAnotherNode();
    void expenseTypes_data() { qv::test::AddBackendRows(); }
    void expenseTypes();
    void workTypes_data() { qv::test::AddBackendRows(); }
    void workTypes();
    void relationTypes_data() { qv::test::AddBackendRows(); }
    void relationTypes();
    void titles_data() { qv::test::AddBackendRows(); }
    void titles();
    void postalCodes_data() { qv::test::AddBackendRows(); }
    void postalCodes();
};

// Like a plain QFETCH it must stand in the slot itself, since it declares backend and r there and
// leaves by return. r then lives to the end of the slot, and its destructor closes the windows
// even after a failed check.
#define ROAD                                                                                                                 \
    QFETCH(QString, backend);                                                                                                \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                             \
        QSKIP("PostgreSQL not available");                                                                                   \
    Road r(backend);                                                                                                         \
    QVERIFY2(r.start(), qPrintable(r.db.error()))

void TstContactCataloguesRoad::lawyers()
{
    ROAD;
    // An empty table lets the checks below name the complete list and count the rows exactly.
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbAdvogados")));
    r.node(QStringLiteral("t_advogados_listar"));
    QCOMPARE(r.list().Count(), 0);
    QCOMPARE(r.list().Columns().at(1).caption, QStringLiteral("Advogado"));

    // A right click beside the rows offers only "Novo"; it opens the editor owned by the console.
    QStringList enabled;
    QCOMPARE(r.popup(QStringLiteral("mnAdvogadosNovo"), false, &enabled), QStringLiteral("mnAdvogados"));
    QCOMPARE(enabled, QStringList{QStringLiteral("mnAdvogadosNovo")});
    QWidget* e = window(QStringLiteral("frmAdvogado"));
    QVERIFY(e);
    // The editor belongs to the console but does not disable it. Being modeless, it lets popup()
    // return while it is still open, so the test can fill it in without whenShown().
    QCOMPARE(e->parentWidget(), r.admin.get());
    QVERIFY(r.admin->isEnabled());
    QCOMPARE(field<QLineEdit>(e, "FXPreco")->text(), QStringLiteral("€ 0,00"));

    // OK without a contact is refused; "Procurar" logs the search server in and picks in "CCC01".
    field<QPushButton>(e, "Command2")->click();
    QCOMPARE(r.sp.p.messages().last(), QStringLiteral("Não é possível gravar o registo sem indicar o advogado."));
    const qint64 contact = r.contact(QStringLiteral("Rita Sá"));
    FinderDouble::pick() = contact;
    e->findChild<QAction*>(QStringLiteral("Procurar"))->trigger();
    // The whole record is compared: one login with the session's user, then one search. A login
    // after the search or a second login would fail here.
    QCOMPARE(FinderDouble::calls(), (QStringList{"Login:ana", "OpenSearch:CCC01:0"}));
    QCOMPARE(field<QLineEdit>(e, "FXContacto_ID")->text(), QStringLiteral("Rita Sá"));
    FinderDouble::pick() = 0; // nothing picked keeps the contact
    e->findChild<QAction*>(QStringLiteral("Procurar"))->trigger();
    QCOMPARE(field<QLineEdit>(e, "FXContacto_ID")->text(), QStringLiteral("Rita Sá"));

    QLineEdit* price = field<QLineEdit>(e, "FXPreco");
    price->clear();
    // Real key events pass through the field's own input handling, which setText() would bypass.
    // The decimal comma is understood: "1,5" is stored as 1.5 and shown again as "€ 1,50".
    QTest::keyClicks(price, QStringLiteral("1,5"));
    field<QCheckBox>(e, "FXActivo")->setChecked(true);
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmAdvogado")));
    QCOMPARE(r.column(1), QStringList{QStringLiteral("Rita Sá")});
    // Column 0 carries the lawyer's id, which the SQL checks below use to look at the saved row.
    const qint64 id = r.list().Row(0).text.toLongLong();
    QCOMPARE(r.scalar(QStringLiteral("SELECT preco FROM tbAdvogados WHERE advogado_id = ?"), {id}).toDouble(), 1.5);
    QCOMPARE(r.scalar(QStringLiteral("SELECT activo FROM tbAdvogados WHERE advogado_id = ?"), {id}).toInt(), 1);

    // "Abrir": loaded; the price emptied is stored Null, the flag cleared 0.
    QVERIFY(r.pick(QStringLiteral("Rita Sá")));
    r.popup(QStringLiteral("mnAdvogadosAbrir"));
    e = window(QStringLiteral("frmAdvogado"));
    QVERIFY(e);
    QCOMPARE(field<QLineEdit>(e, "FXPreco")->text(), QStringLiteral("€ 1,50"));
    QVERIFY(field<QCheckBox>(e, "FXActivo")->isChecked());
    field<QLineEdit>(e, "FXPreco")->clear();
    field<QCheckBox>(e, "FXActivo")->setChecked(false);
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmAdvogado")));
    QVERIFY(r.scalar(QStringLiteral("SELECT preco FROM tbAdvogados WHERE advogado_id = ?"), {id}).isNull());
    QCOMPARE(r.scalar(QStringLiteral("SELECT activo FROM tbAdvogados WHERE advogado_id = ?"), {id}).toInt(), 0);
    // Still one row, so saving an opened lawyer updated it and did not add a second one.
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbAdvogados")).toInt(), 1);

    // "Remover": refused with the count of entries naming the lawyer's contact; allowed once they are gone.
    for (int i = 0; i < 2; ++i)
        QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (advogado_id, unidades, inprogress) VALUES (?, 1, 0)"),
                       {contact}));
    // Three entries exist now but the refusal must say 2: advogado_id in this table holds the
    // contact's id, so only the two rows with the contact are counted.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (advogado_id, unidades, inprogress) VALUES (?, 1, 0)"),
                   {id})); // an entry naming the lawyer's own key does not count
    r.sp.p.clear();
    QVERIFY(r.pick(QStringLiteral("Rita Sá")));
    r.popup(QStringLiteral("mnAdvogadosRemover"));
    // The question comes before the check for dependent entries, so both texts appear, in this
    // order. The row must still be listed after the refusal.
    QCOMPARE(r.sp.p.messages(), (QStringList{QStringLiteral("Deseja remover o advogado Rita Sá?"),
                                             QStringLiteral("Não é possível remover este advogado porque existem 2 lancamentos dependentes deste.")}));
    QCOMPARE(r.list().Count(), 1);
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE advogado_id = ?"), {contact}));
    // The entry holding the lawyer's own key is still in the table and must not block the removal.
    r.popup(QStringLiteral("mnAdvogadosRemover"));
    QCOMPARE(r.list().Count(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbAdvogados")).toInt(), 0);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// Each editor saved on an existing row calls its console back by name with its filler, and only while
// the console shows the editor's own node.
void TstContactCataloguesRoad::editorsCallTheirConsoleByName()
{
    ROAD;
    const qint64 contact = r.contact(QStringLiteral("Lia Paz"));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbAdvogados (contacto_id, activo, preco) VALUES (?, 1, 2)"), {contact}));
    // The new base takes the highest id, so the MAX(base_id) in the next insert finds it and the
    // price is tied to an existing base.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) "
                                  "SELECT COALESCE(MAX(base_id), 0) + 1, 'Base de teste', 0 FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases")));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (descrit, base_id) "
                                  "SELECT 'Teste', MAX(base_id) FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases")));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tipos (descrit) VALUES ('Teste')")));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbContactos_Links_Tipos (descrit, relate_singulares) VALUES ('Teste', 1)")));
    // Must be called after the inserts above, because it takes the highest key of the table to be
    // that of the row just added.
    const auto last = [&r](const char* key, const char* table) {
        return r.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(key), QLatin1String(table))).toInt();
    };
    // Each line says how one editor is wired: the property that takes its console ("MainForm" for
    // frmRelacoes, "Main" for the others), the property for the id, its own node and the call
    // expected. Two fillers get the saved id; the other two take no argument.
    const struct {
        const char* form;
        const char* main;
        const char* idProperty;
        qint32 id;
        const char* node;
        QString call;
    } editors[] = {
        {"frmAdvogado", "Main", "ID", last("advogado_id", "tbAdvogados"), "t_advogados_listar", QStringLiteral("Fill_Advogados()")},
        {"frmAdvogadosDespesas", "Main", "Preco_ID", last("preco_id", "tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos"), "t_advogados_precos",
         QStringLiteral("Fill_Advogados_Precos(%1)").arg(last("preco_id", "tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos"))},
        {"frmProcessosTrabalhos", "Main", "Tipo_ID", last("tipo_id", "tbProcessos_Trabalhos_Tipos"), "t_advogados_trabalhos",
         QStringLiteral("Fill_Trabalhos_Tipos()")},
        {"frmRelacoes", "MainForm", "Tipo_ID", last("tipo_id", "tbContactos_Links_Tipos"), "t_relacoes",
         QStringLiteral("Fill_Relacoes(%1)").arg(last("tipo_id", "tbContactos_Links_Tipos"))},
    };
    for (const auto& e : editors) {
        // Each editor is saved twice, first with the console on "t_profissoes", where no call may
        // arrive, then on its own node, where exactly one must.
        for (const bool own : {false, true}) {
            // Declared before the editor, so it is destroyed after it and the pointer put into the
            // editor's property stays valid for the editor's whole life.
            ConsoleDouble console;
            console.node = own ? QLatin1String(e.node) : QStringLiteral("t_profissoes");
            std::unique_ptr<QWidget> w(qv::backroom::BackroomForms::Create(QLatin1String(e.form)));
            QVERIFY(w);
            w->setProperty(e.main, QVariant::fromValue<QObject*>(&console));
            // The id is what makes this the save of an existing row. Console and id are both set
            // before the editor is shown.
            w->setProperty(e.idProperty, e.id);
            w->show();
            // The OK handler is Command1_Click in frmRelacoes and Command2_Click in the other
            // three. It is invoked directly, and the editor must be hidden by the time it returns.
            QVERIFY(QMetaObject::invokeMethod(w.get(), qstrcmp(e.form, "frmRelacoes") == 0 ? "Command1_Click" : "Command2_Click"));
            QVERIFY2(!w->isVisible(), e.form);
            QCOMPARE(console.calls, own ? QStringList{e.call} : QStringList());
        }
    }
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// The editor saved while the console shows "Profissões": the professions stay listed under their own
// menu, and the generic "&Remover" then removes the profession it shows, not a row keyed by the lawyer.
void TstContactCataloguesRoad::lawyerSavedUnderAnotherNode()
{
    ROAD;
    r.node(QStringLiteral("t_advogados_listar"));
    r.popup(QStringLiteral("mnAdvogadosNovo"), false);
    QWidget* e = window(QStringLiteral("frmAdvogado"));
    QVERIFY(e);
    FinderDouble::pick() = r.contact(QStringLiteral("Vasco Luz"));
    e->findChild<QAction*>(QStringLiteral("Procurar"))->trigger();
    // The console moves to another node while the lawyer's editor stays open, which is possible
    // because the editor is modeless.
    r.node(QStringLiteral("t_profissoes"));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProfissoes (descrit) VALUES ('Solicitador')")));
    // The profession was inserted after the node had been filled, so the node is filled again
    // before the list is remembered.
    r.node(QStringLiteral("t_profissoes"));
    const QStringList professions = r.column(1);
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmAdvogado")));
    // A refill with lawyers would bring their column and rows. The caption and the unchanged rows
    // together show that the save left the displayed list alone.
    QCOMPARE(r.list().Columns().at(1).caption, QStringLiteral("Profissão"));
    QCOMPARE(r.column(1), professions);
    // Counted after the save, so the new lawyer is included. The removal below must take the
    // profession and leave this number as it is.
    const int lawyers = r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbAdvogados")).toInt();
    QVERIFY(r.pick(QStringLiteral("Solicitador")));
    r.popup(QStringLiteral("mnOpcoesApagar"));
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbProfissoes WHERE descrit = 'Solicitador'")).toInt(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbAdvogados")).toInt(), lawyers);
    // The lawyer was saved although nothing in the console was refreshed.
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM vwAdvogados WHERE advogado_descrit = 'Vasco Luz'")).toInt(), 1);
}

void TstContactCataloguesRoad::expenseTypes()
{
    ROAD;
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos")));
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases")));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (1, 'Tempo', 1)")));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (2, 'Despesas', 0)")));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (descrit, preco, base_id, counter) VALUES ('Minutos', 0.75, 1, 1)")));
    // Forty rows named "Despesa 00" to "Despesa 39" make the list long, so that the later check
    // for a visible row means something. The two-digit padding keeps the text order equal to the
    // number order.
    for (int i = 0; i < 40; ++i)
        QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (descrit, preco, base_id) VALUES (?, 1, 2)"),
                       {QStringLiteral("Despesa %1").arg(i, 2, 10, QLatin1Char('0'))}));
    r.node(QStringLiteral("t_advogados_precos"));
    QCOMPARE(r.list().Count(), 40); // the timed price is never listed
    QVERIFY(!r.column(1).contains(QStringLiteral("Minutos")));

    r.popup(QStringLiteral("mnAdvogadosPrecosNovo"), false);
    QWidget* e = window(QStringLiteral("frmAdvogadosDespesas"));
    QVERIFY(e);
    QCOMPARE(e->parentWidget(), r.admin.get());
    // The description is filled in before the first OK, so the missing base is the only thing left
    // to refuse. The outer blanks must be gone when the row is listed as "Peritagem".
    field<QLineEdit>(e, "FXDescrit")->setText(QStringLiteral("  Peritagem "));
    r.sp.p.clear();
    field<QPushButton>(e, "Command2")->click();
    QCOMPARE(r.sp.p.messages(), QStringList{QStringLiteral("Tem de indicar a base de cálculo.")});
    QVERIFY(window(QStringLiteral("frmAdvogadosDespesas")));
    QComboBox* base = field<QComboBox>(e, "FXBase_ID");
    // The base is chosen by its text, as a user would; a text not in the box would give -1 and
    // leave it without a choice.
    base->setCurrentIndex(base->findText(QStringLiteral("Despesas")));
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmAdvogadosDespesas")));
    // The save must leave the new row current. The checks below also want it current in the view,
    // and at least partly inside the visible area, so the list has to scroll to it.
    const int row = r.list().CurrentRow();
    QVERIFY(row >= 0);
    QCOMPARE(r.list().Cell(row, 1), QStringLiteral("Peritagem"));
    QCOMPARE(r.list().Cell(row, 2), QStringLiteral("€ 0,00"));
    QCOMPARE(r.admin->ListView1()->currentIndex().row(), row);
    QVERIFY(r.admin->ListView1()->visualRect(r.admin->ListView1()->currentIndex()).intersects(r.admin->ListView1()->viewport()->rect()));
    // The price field was never touched: its preset zero is stored as 0, whereas an emptied price
    // on a lawyer is stored as Null.
    QCOMPARE(r.scalar(QStringLiteral("SELECT preco FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos WHERE descrit = 'Peritagem'")).toDouble(), 0.0);

    // "&Remover": refused while entries use it, then gone without a refill.
    const qint64 id = r.list().Row(row).text.toLongLong();
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (preco_id, unidades, inprogress) VALUES (?, 1, 0)"), {id}));
    r.sp.p.clear();
    r.popup(QStringLiteral("mnAdvogadosPrecosRemover"));
    QCOMPARE(r.sp.p.messages().last(), QStringLiteral("Não é possível remover este registo porque existem 1 lancamentos dependentes deste."));
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos WHERE preco_id = ?"), {id}));
    // No new pick is needed, because the refused removal left the row current. With it gone, 41
    // rows are 40 again.
    r.popup(QStringLiteral("mnAdvogadosPrecosRemover"));
    QCOMPARE(r.list().Count(), 40);
    QCOMPARE(r.list().FindKey(QStringLiteral("#%1").arg(id)), -1);
}

void TstContactCataloguesRoad::workTypes()
{
    ROAD;
    r.node(QStringLiteral("t_advogados_trabalhos"));
    r.popup(QStringLiteral("mnTrabalhosNovo"), false);
    QWidget* e = window(QStringLiteral("frmProcessosTrabalhos"));
    QVERIFY(e);
    QCOMPARE(e->parentWidget(), r.admin.get());
    field<QLineEdit>(e, "FXDescrit")->setText(QStringLiteral("Penhora"));
    // The answers are queued and each click on "+" takes one from the queue, so there must be as
    // many answers as clicks. The empty fourth answer adds nothing, which leaves three entries.
    for (const char* typed : {"Citação", "Penhora de bens", "Citação", ""})
        r.sp.p.answer(QString::fromUtf8(typed));
    for (int i = 0; i < 4; ++i)
        field<QPushButton>(e, "List1_Adicionar")->click();
    QListWidget* list = field<QListWidget>(e, "List1");
    QCOMPARE(list->count(), 3);
    list->setCurrentRow(2); // the second "Citação": "-" takes the first
    field<QPushButton>(e, "List1_Remover")->click();
    // Removal goes by text: taking out the selected row 2 would have left "Citação" in first
    // place. What remains is "Penhora de bens", "Citação", the order expected when the type is
    // opened again.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Penhora de bens"));
    QCOMPARE(r.sp.p.shown.last().text, QStringLiteral("Digite valor:"));
    QCOMPARE(r.sp.p.shown.last().title, QStringLiteral("Inserir valor"));
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmProcessosTrabalhos")));
    QVERIFY(r.pick(QStringLiteral("Penhora")));

    r.popup(QStringLiteral("mnTrabalhosAbrir"));
    e = window(QStringLiteral("frmProcessosTrabalhos"));
    QVERIFY(e);
    list = field<QListWidget>(e, "List1");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Penhora de bens"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Citação"));
    // In this editor Command1 closes and Command2 saves; in frmRelacoes and frmTitulos it is
    // Command1 that saves.
    field<QPushButton>(e, "Command1")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmProcessosTrabalhos")));

    // "Remover" refused while works exist; then the type and its definitions go.
    const qint64 id = r.list().Row(r.list().CurrentRow()).text.toLongLong();
    // A single work of this type is enough to block the removal, and the refusal must give the
    // count 1 after the question has been shown.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos (descrit, tipo_id) VALUES ('Penhora do salário', ?)"), {id}));
    r.sp.p.clear();
    r.popup(QStringLiteral("mnTrabalhosRemover"));
    QCOMPARE(r.sp.p.messages(), (QStringList{QStringLiteral("Deseja remover o trabalho Penhora?"),
                                             QStringLiteral("Não é possível remover este trabalho porque existem 1 registos dependentes deste tipo de trabalho.")}));
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbProcessos_Trabalhos WHERE tipo_id = ?"), {id}));
    r.popup(QStringLiteral("mnTrabalhosRemover"));
    QCOMPARE(r.list().FindKey(QStringLiteral("#%1").arg(id)), -1);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tipos WHERE tipo_id = ?"), {id}).toInt(), 0);
    // The definitions have to go with their type, otherwise rows would stay behind that point to a
    // type no longer there.
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tipos_Defs WHERE tipo_id = ?"), {id}).toInt(), 0);
}

void TstContactCataloguesRoad::relationTypes()
{
    ROAD;
    r.node(QStringLiteral("t_relacoes"));
    const int before = r.list().Count();
    // "&Novo" is modal without owner: OK with no box refused (focus on the first box); one box and no text.
    bool checked = false;
    // Runs inside the popup() call below, while the dialog is open, so the locals it refers to are
    // still alive. A failing QVERIFY in here returns from this lambda only; checked, set as the
    // last step, tells the test that it got to the end.
    whenShown([&] {
        QWidget* e = window(QStringLiteral("frmRelacoes"));
        QVERIFY(e);
        QVERIFY(!e->parentWidget());
        QVERIFY(QApplication::activeModalWidget() == e);
        field<QPushButton>(e, "Command1")->click();
        QCOMPARE(r.sp.p.messages().last(), QStringLiteral("Tem de selecionar pelos menos um tipo de relacionamento."));
        QCOMPARE(r.sp.p.shown.last().title, QStringLiteral("Tipo de Relação entre Contactos"));
        QCOMPARE(e->focusWidget(), field<QCheckBox>(e, "FXCheck1"));
        // The second box fills the second mark: with no text, the row reads two blanks, "...",
        // "(Sim)", "...".
        field<QCheckBox>(e, "FXCheck2")->setChecked(true);
        field<QPushButton>(e, "Command1")->click();
        checked = true;
    });
    r.popup(QStringLiteral("mnRelacoesNovo"), false);
    QVERIFY(checked);
    QCOMPARE(r.list().Count(), before + 1);
    const int row = r.list().CurrentRow();
    QCOMPARE(r.list().Row(row).subItems, (QStringList{"  ", "...", "(Sim)", "..."}));
    const qint64 id = r.list().Row(row).text.toLongLong();
    QVERIFY(r.scalar(QStringLiteral("SELECT descrit FROM tbContactos_Links_Tipos WHERE tipo_id = ?"), {id}).isNull());

    // "&Abrir" rewrites only its item, where it stands.
    QList<QStringList> others;
    // Remembers each row with its key in front, by position. Comparing position by position
    // afterwards proves that the texts and the order of the other rows are unchanged.
    for (int i = 0; i < r.list().Count(); ++i)
        others << (QStringList{r.list().Row(i).key} + r.list().Row(i).subItems);
    whenShown([&] {
        QWidget* e = window(QStringLiteral("frmRelacoes"));
        QVERIFY(e);
        // The apostrophes show that the text reaches the database as a value and not as part of
        // the statement. The outer blanks are trimmed and the apostrophes kept.
        field<QLineEdit>(e, "Text1")->setText(QStringLiteral(" 'Sócios' "));
        field<QPushButton>(e, "Command1")->click();
    });
    r.popup(QStringLiteral("mnRelacoesAlterar"));
    others[row] = QStringList{QStringLiteral("#%1").arg(id), QStringLiteral("'Sócios'"), "...", "(Sim)", "..."};
    for (int i = 0; i < r.list().Count(); ++i)
        QCOMPARE(QStringList{r.list().Row(i).key} + r.list().Row(i).subItems, others.at(i));

    // A type in use is refused with the fixed text.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id) VALUES (1, 2, ?)"), {id}));
    r.sp.p.clear();
    r.popup(QStringLiteral("mnRelacoesRemover"));
    // The doubled apostrophes are right: the question puts the name between apostrophes, and this
    // name brings its own.
    QCOMPARE(r.sp.p.messages(), (QStringList{QStringLiteral("Deseja remover o item ''Sócios''?"),
                                             QStringLiteral("Não é possivel remover o registo porque existem dados relacionados na tabela 'tbContactos_Links'.")}));
    QCOMPARE(r.sp.p.shown.last().title, QStringLiteral("Remover"));
    QCOMPARE(r.list().Count(), before + 1);
}

void TstContactCataloguesRoad::titles()
{
    ROAD;
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbTitulos")));
    r.node(QStringLiteral("t_titulos"));
    QCOMPARE(r.list().Count(), 0);
    // Queues the handling of the next title dialog and returns at once, so the texts are captured
    // by value. how is either "close" for the close box or the name of the button to click.
    const auto answerTitle = [&](const QString& title, const QString& mailing, const char* how) {
        whenShown([&r, title, mailing, how] {
            QWidget* e = window(QStringLiteral("frmTitulos"));
            QVERIFY(e);
            // The console is disabled while this dialog is up. Each way out, saved, refused or
            // closed, must enable it again, so the test checks that after every popup().
            QVERIFY(!r.admin->isEnabled());
            field<QLineEdit>(e, "FXTitulo")->setText(title);
            field<QLineEdit>(e, "FXTitulo_Mailing")->setText(mailing);
            if (qstrcmp(how, "close") == 0)
                e->close();
            else
                field<QPushButton>(e, how)->click();
        });
    };
    answerTitle(QStringLiteral("Dr."), QStringLiteral("Exmo. Senhor Doutor"), "Command1");
    r.popup(QStringLiteral("mnTitulosNovo"), false);
    QVERIFY(r.admin->isEnabled());
    QCOMPARE(r.list().Count(), 1);
    QCOMPARE(r.list().CurrentRow(), 0);
    QCOMPARE(r.list().Row(0).subItems, (QStringList{QStringLiteral("Dr."), QStringLiteral("Exmo. Senhor Doutor")}));

    r.sp.p.clear();
    // The leading blank is trimmed before comparing, so this counts as the existing "Dr." and is
    // refused. One row is left, and the later queries without a WHERE depend on that.
    answerTitle(QStringLiteral(" Dr."), QString(), "Command1");
    r.popup(QStringLiteral("mnTitulosNovo"), false);
    QCOMPARE(r.sp.p.messages(), QStringList{QStringLiteral("O titulo indicado já existe na tabela.")});
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbTitulos")).toInt(), 1);
    QVERIFY(r.admin->isEnabled());

    // The close box saves nothing; the dialog's limits are 15 and 50.
    answerTitle(QStringLiteral("Prof."), QStringLiteral("Exmo. Senhor Professor"), "close");
    // The entry works on the current row, so the title is picked before the dialog is opened to
    // change it.
    QVERIFY(r.pick(QStringLiteral("Dr.")));
    r.popup(QStringLiteral("mnTitulosModificar"));
    QVERIFY(r.admin->isEnabled());
    QCOMPARE(r.scalar(QStringLiteral("SELECT descrit FROM tbTitulos")).toString(), QStringLiteral("Dr."));
    {
        std::unique_ptr<QWidget> d(qv::backroom::BackroomForms::Create(QStringLiteral("frmTitulos")));
        QCOMPARE(field<QLineEdit>(d.get(), "FXTitulo")->maxLength(), 15);
        QCOMPARE(field<QLineEdit>(d.get(), "FXTitulo_Mailing")->maxLength(), 50);
    }

    const qint64 id = r.list().Row(0).text.toLongLong();
    r.sp.p.clear();
    r.popup(QStringLiteral("mnTitulosRemover"));
    // The question gives the title's id in brackets after its text, so the id is read from the row
    // before the removal.
    QCOMPARE(r.sp.p.messages(), QStringList{QStringLiteral("Deseja apagar o titulo Dr. (%1)?").arg(id)});
    QCOMPARE(r.sp.p.shown.last().title, QStringLiteral("Remover Titulo"));
    QCOMPARE(r.list().Count(), 0);
    QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbTitulos")).toInt(), 0);
}

void TstContactCataloguesRoad::postalCodes()
{
    ROAD;
    // The question is asked while the node is being filled, so its answer has to be queued first.
    r.sp.p.answer(int(qv::Mb::No));
    r.node(QStringLiteral("t_cod_postais"));
    QCOMPARE(r.sp.p.shown.last().title, QStringLiteral("Códigos Postais"));
    // After "No" not even the headings are set up: the list has no columns and no rows, where an
    // empty catalogue such as the titles still shows its node.
    QCOMPARE(r.list().Columns().size(), 0);
    QCOMPARE(r.list().Count(), 0);
    // This code should sort before the other postal codes, which puts it in row 0, and its Null
    // locality is what the last check looks at.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbContactos_Moradas_Cpostais (codigo, localidade) VALUES ('0000-001', NULL)")));
    r.sp.p.answer(int(qv::Mb::Yes));
    r.node(QStringLiteral("t_cod_postais"));
    QCOMPARE(r.list().Columns().size(), 5);
    QCOMPARE(r.list().Count(), r.scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Moradas_Cpostais")).toInt());
    QStringList codes;
    // The expected codes are sorted by the server itself, so the comparison covers both the
    // content and the order of the whole list on each backend.
    qv::db::RecordsetPtr rs = r.db.connection().OpenRecordset(QStringLiteral("SELECT codigo FROM tbContactos_Moradas_Cpostais ORDER BY codigo"));
    for (; !rs->EOF_(); rs->MoveNext())
        codes << rs->Value(0).toString();
    QCOMPARE(r.column(1), codes);
    // A Null locality is shown as two blanks, as a relation type without a description is.
    QCOMPARE(r.list().Row(0).subItems.at(1), QStringLiteral("  "));
}

// Creates a full QApplication, which the windows and dialogs here need.
QTEST_MAIN(TstContactCataloguesRoad)
#include "tst_contactcatalogues_road.moc"
