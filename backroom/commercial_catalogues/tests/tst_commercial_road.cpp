// The commercial catalogues as a new administrator meets them in the console, offscreen on the
// demonstration database of each backend: the counters, the document-counter guard, warehouses through
// their editor, bank accounts under the policy, price types and cost types.
#include "capturereporter.h"
#include "commercialconsole.h"
#include "commercialforms.h"
#include "console.h"
#include "dataenv.h"
#include "frmadmin.h"
#include "procedures.h"
#include "backroomclasses.h"
#include "testsupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

using qv::backroom::frmAdmin;

namespace {

// Shared log of the stock and price procedures, one entry per call such as "ADD_ARMAZEM 8". The
// handlers registered in initTestCase() append to it and init() empties it, so a test sees just
// its own calls.
QStringList& procedureCalls()
{
    static QStringList calls;
    return calls;
}

// Finds an open form by its object name. Hidden windows are passed over, so a closed form gives
// nullptr even while its object still exists; the tests use that to wait for a close.
QWidget* window(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// What one test row works with: the database, the prompts and the console window, plus helpers
// that act as a user would. start() must have returned true before list(), node(), pick() or
// popup() are used, since they go through admin, which is null until then.
struct Road {
    qv::test::TestDatabase db;
    qv::test::ScopedPrompter sp;
    std::unique_ptr<frmAdmin> admin;

    explicit Road(const QString& backend) : db(backend) {}
    bool start(const QString& user)
    {
        if (!db.ok())
            return false;
        // The connection is set globally, so one Road at a time can be alive; the destructor takes
        // it back.
        Data::SetSqlServer(&db.connection());
        // Set before the window loads; a test may change it later to go on as another user.
        qv::console::BackroomSession::instance().CurrentUser = user;
        admin = std::make_unique<frmAdmin>();
        admin->Load();
        admin->show();
        // False when the window is not exposed in time, which makes the whole start fail.
        return QTest::qWaitForWindowExposed(admin.get());
    }
    // A failed check returns from the test at once and may leave an editor open. Such forms are
    // closed first, while the console and the connection still exist; then the console goes, and
    // the global connection is cleared last, before the members it points into are destroyed.
    ~Road()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != admin.get() && w->isVisible() && w->objectName().startsWith(QLatin1String("frm")))
                w->close();
        admin.reset();
        Data::SetSqlServer(nullptr);
    }
    qv::console::ConsoleListModel& list() { return admin->console().list(); }
    // Moves the tree to the node and fills the list by a direct call; the tests read the rows
    // straight after.
    void node(const QString& key)
    {
        admin->TreeView1()->setCurrentIndex(admin->console().tree().IndexOf(key));
        admin->Fill_List(key);
    }
    /** Makes the row whose text is text current, as a click on it does. */
    bool pick(const QString& text)
    {
        // The text is the first column's: the id "8" for a warehouse, the name for a counter. An
        // unknown text gives false and leaves the current row as it was.
        const int r = list().FindText(text);
        if (r < 0)
            return false;
        list().SetCurrentRow(r);
        admin->ShowRow(r);
        return true;
    }
    /** A right click on the current row (or beside the rows) choosing entry from the pop-up. */
    QString popup(const QString& entry, bool onRow = true)
    {
        // Stays empty when no menu is opened, so comparing the returned name also proves that the
        // pop-up appeared.
        QString popped;
        // Stands in for showing the menu, which would wait for a user. A missing or disabled entry
        // is passed over silently, so a test has to check the effect and not just the returned
        // name.
        admin->popupExec = [&](QMenu* m) {
            popped = m->objectName();
            if (QAction* e = admin->Entry(entry); e && e->isEnabled())
                e->trigger();
        };
        // The "Novo" entries are chosen with onRow false, as a click beside the rows.
        if (onRow)
            admin->console().ListItemClicked();
        admin->ListView1_MouseUp(Qt::RightButton);
        // The handler refers to popped and entry, which end with this call, so it must not stay
        // installed.
        admin->popupExec = nullptr;
        return popped;
    }
    // A failed query gives a text with the error instead of a Null, so an isNull() check fails on
    // it and a text comparison prints the reason.
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        bool ok = false;
        const QVariant v = db.connection().Scalar(sql, params, &ok);
        return ok ? v : QVariant(QStringLiteral("<falhou: %1>").arg(db.connection().LastErrorText()));
    }
    // A statement that touches no rows still counts as done; just a negative result is a failure.
    bool exec(const QString& sql, const QVariantList& params = {}) { return db.connection().Execute(sql, params) >= 0; }
};

// Both the object name and the type must match. A null window gives nullptr, so a form that did
// not open can be passed in, but the result must not then be used.
template <class T>
T* field(QWidget* w, const char* name)
{
    return w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
}

/** The names of the controls Tab visits, from the one named first. */
QStringList tabOrder(QWidget* w, const char* first)
{
    QStringList names;
    QWidget* start = field<QWidget>(w, first);
    // Follows the focus chain, a ring, until it is back at the start. An unknown first name gives
    // an empty list, and the limit of 100 names ends a walk that never returns. Widgets without a
    // name or without Tab focus are stepped over.
    for (QWidget* x = start; x && names.size() < 100;) {
        if ((x->focusPolicy() & Qt::TabFocus) && !x->objectName().isEmpty())
            names << x->objectName();
        x = x->nextInFocusChain();
        if (x == start)
            break;
    }
    return names;
}

} // namespace

// Each test function runs once per backend row from its _data function and builds its own Road, so
// no test depends on what another left in the database. What is shared is the captured reports and
// the procedure log.
class TstCommercialRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Installed ahead of the registrations, so reports are captured from the start.
        CaptureReporter::install();
        qv::backroom::RegisterClasses();
        qv::catalogs::RegisterCommercialCatalogues();
        qv::catalogs::RegisterCommercialForms();
        // These procedures are replaced by recorders: the tests check that the right one is
        // called, with the right id and once, not what it does to the data.
        for (const char* name : {"ADD_ARMAZEM", "DELETE_ARMAZEM", "ADD_TIPO_PRECO", "DELETE_TIPO_PRECO"}) {
            const QString n = QLatin1String(name);
            // n is captured by value because the handler outlives the loop. *ok = true lets the
            // caller go on to its commit, and no recordset is returned.
            qv::db::Procedures::Register(n, [n](qv::db::Connection&, const QVariantList& args, bool* ok) {
                *ok = true;
                // args.value(0) gives an invalid variant when there are no arguments, so the entry
                // then ends in a blank instead of stopping the test.
                procedureCalls() << n + QLatin1Char(' ') + args.value(0).toString();
                return qv::db::RecordsetPtr();
            });
        }
    }
    // Qt calls this before every data row, not just every function, so exact counts such as one
    // ADD_ARMAZEM hold on each backend.
    void init()
    {
        CaptureReporter::reports().clear();
        procedureCalls().clear();
    }
    // The rows supply the backend column that ROAD fetches.
    void counters_data() { qv::test::AddBackendRows(); }
    void counters();
    void warehouses_data() { qv::test::AddBackendRows(); }
    void warehouses();
    void bankAccounts_data() { qv::test::AddBackendRows(); }
    void bankAccounts();
    void priceTypes_data() { qv::test::AddBackendRows(); }
    void priceTypes();
    void costTypes_data() { qv::test::AddBackendRows(); }
    void costTypes();
};

// A macro and not a function, since QFETCH, QSKIP and QVERIFY must return from the test itself and
// r has to live in its scope. It adds two users: ana, linked to the group $0001, and rui, linked
// to none. The last statement has no semicolon; the use supplies it.
#define ROAD(user)                                                                                                           \
    QFETCH(QString, backend);                                                                                                \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                             \
        QSKIP("PostgreSQL not available");                                                                                   \
    Road r(backend);                                                                                                         \
    QVERIFY2(r.start(QStringLiteral(user)), qPrintable(r.db.error()));                                                       \
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0101', 'ana')")));                           \
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES ('&0102', 'rui')")));                           \
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) SELECT u.user_id, g.group_id "       \
                                  "FROM tbUsers u, tbGroups g WHERE u.code = '&0101' AND g.code = '$0001'")))

void TstCommercialRoad::counters()
{
    ROAD("ana");
    // "Contadores": the two registration counters, "&Propriedade" with -5, "2,5", "3,5" and letters.
    r.node(QStringLiteral("t_contadores"));
    QCOMPARE(r.list().Count(), 2);
    QVERIFY(r.pick(QStringLiteral("Documentos de Fornecedores")));
    // Halves go to the even neighbour: "2,5" stores 2 and "3,5" stores 4. Letters change nothing,
    // so the 4 expected for "abc" is the one left by the row before it; the order of the rows
    // matters.
    const struct {
        const char* typed;
        const char* stored;
    } typed[] = {{"-5", "-5"}, {"2,5", "2"}, {"3,5", "4"}, {"abc", "4"}};
    for (const auto& t : typed) {
        // The answer is given first, because the prompt is met inside popup() while the entry
        // runs.
        r.sp.p.answer(QLatin1String(t.typed));
        QCOMPARE(r.popup(QStringLiteral("mnOpcoesContadoresPropriedades")), QStringLiteral("mnOpcoesContadores"));
        QCOMPARE(r.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'no_registo'")).toString(), QLatin1String(t.stored));
        // The list must show the stored value without being filled again by the test.
        QCOMPARE(r.list().Cell(r.list().CurrentRow(), 1), QLatin1String(t.stored));
    }
    QCOMPARE(r.sp.p.messages().last(), QStringLiteral("Não foi possível actualizar o contador porque o valor que digitou não é um número válido!"));

    // "Contadores (Documentos)": a series at 11 with documents 1 to 10 in warehouse 1 (whose series the row
    // numbers), and one without documents at 5.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (70, 'Série', 1, 'serie_no')")));
    // The name equals the doc_name of type 70 above, which ties this counter to that series;
    // vazia_no has no such type.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('serie_no', 11)")));
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('vazia_no', 5)")));
    for (int n = 1; n <= 10; ++n)
        QVERIFY(r.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (1, ?, 70, ?)"),
                       {70500 + n, QString::number(n)}));
    r.node(QStringLiteral("t_contadores_docs"));
    // From 11, the value 9 is two below and is refused for the distance. 10 is one below, but
    // document 10 exists. 25 goes up and is taken. The series without documents may go from 5 to
    // 4, one step down with nothing in the way.
    const struct {
        const char* counter;
        const char* typed;
        int stored;
        const char* message;
    } docs[] = {{"serie_no", "9", 11, "Não pode definir um valor inferior 1 unidade para o contador."},
                {"serie_no", "10", 11, "Não pode definir este valor para o contador porque já existe um documento com o número 10."},
                {"serie_no", "25", 25, nullptr},
                {"vazia_no", "4", 4, nullptr}};
    for (const auto& d : docs) {
        // Done for each case, so the exact comparison of messages below covers that case alone,
        // and an accepted value must give none.
        r.sp.p.clear();
        QVERIFY(r.pick(QLatin1String(d.counter)));
        r.sp.p.answer(QLatin1String(d.typed));
        QCOMPARE(r.popup(QStringLiteral("mnOpcoesAlterar")), QStringLiteral("mnOpcoes"));
        QCOMPARE(r.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?"), {QLatin1String(d.counter)}).toInt(), d.stored);
        QCOMPARE(r.sp.p.messages(), d.message ? QStringList{QString::fromUtf8(d.message)} : QStringList());
        // The changed counter must still be the current row afterwards.
        QCOMPARE(r.list().Row(r.list().CurrentRow()).text, QLatin1String(d.counter));
    }
    // The refusals above must reach the user as messages and leave nothing in the error reports.
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstCommercialRoad::warehouses()
{
    ROAD("ana");
    r.node(QStringLiteral("t_armazens"));
    QCOMPARE(r.list().Columns().size(), 3);
    // "&Novo": the editor opens on id 8 and the console is disabled; a cancelled one leaves nothing.
    QCOMPARE(r.popup(QStringLiteral("mnArmazensNovo"), false), QStringLiteral("mnOpcoesArmazens"));
    QWidget* e = window(QStringLiteral("frmArmzem"));
    QVERIFY(e);
    QVERIFY(!e->parentWidget());
    // The id is MAX + 1, so the demonstration data ends at 7.
    QCOMPARE(field<QLineEdit>(e, "FXArmazem_ID")->text(), QStringLiteral("8"));
    // How the editor shows the empty date that CreateWarehouse stored.
    QCOMPARE(field<QLineEdit>(e, "FXLast_Update")->text(), QStringLiteral("01-01-1900"));
    QVERIFY(!r.admin->isEnabled());
    // Tab runs down the form to the buttons; the last-synchronisation box and "Poupar numeração" come last.
    QCOMPARE(tabOrder(e, "FXArmazem_ID"),
             (QStringList{"FXArmazem_ID", "FXContribuinte", "FXDescrit", "FXCan_Modify_Produts", "FXHas_Stocks", "FXSQL_Gateway",
                          "FXSincronize_Utilizadores", "FXSincronize_Modos_Pagamento", "FXHost", "FXhost_Username", "FXhost_Password",
                          "FXhost_Database", "FXNome", "FXMorada", "FXCod_Postal", "FXLocalidade", "FXDistrito", "Command1", "Command2",
                          "FXLast_Update", "FXSave_Numbers"}));
    field<QPushButton>(e, "Command2")->click();
    // The close may finish in a later turn of the event loop, so it is waited for.
    QTRY_VERIFY(!window(QStringLiteral("frmArmzem")));
    QVERIFY(r.admin->isEnabled());
    // Cancelling deletes the row made at the opening, which is why the next new warehouse gets 8
    // again.
    QCOMPARE(r.scalar(QStringLiteral("SELECT Count(*) FROM tbArmazens WHERE armazem_id = 8")).toInt(), 0);

    // Again 8; an empty description is refused and the editor stays; stocks ticked and OK: one ADD_ARMAZEM,
    // "#8" selected, the console enabled again.
    r.popup(QStringLiteral("mnArmazensNovo"), false);
    e = window(QStringLiteral("frmArmzem"));
    QVERIFY(e);
    QCOMPARE(field<QLineEdit>(e, "FXArmazem_ID")->text(), QStringLiteral("8"));
    field<QPushButton>(e, "Command1")->click();
    QVERIFY(window(QStringLiteral("frmArmzem")));
    // Counts from the start of the test, so opening and cancelling the first editor must not have
    // prompted either.
    QCOMPARE(r.sp.p.shown.size(), 1);
    field<QLineEdit>(e, "FXDescrit")->setText(QStringLiteral("Armazém de Faro"));
    // The blanks around the name are typed on purpose; the stored host is compared without them.
    field<QLineEdit>(e, "FXHost")->setText(QStringLiteral("  faro.local "));
    field<QLineEdit>(e, "FXhost_Password")->setText(QStringLiteral("segredo"));
    // setText() does not emit textEdited, which Qt keeps for typing, so the signal is sent by hand
    // to make the password count as newly typed.
    Q_EMIT field<QLineEdit>(e, "FXhost_Password")->textEdited(QStringLiteral("segredo"));
    field<QCheckBox>(e, "FXHas_Stocks")->setChecked(true);
    field<QPushButton>(e, "Command1")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmArmzem")));
    // The new row was created with has_stocks 0 and is saved with the box ticked, the change for
    // which SaveWarehouse picks ADD_ARMAZEM.
    QCOMPARE(procedureCalls(), QStringList{QStringLiteral("ADD_ARMAZEM 8")});
    QVERIFY(r.admin->isEnabled());
    QCOMPARE(r.list().Row(r.list().CurrentRow()).key, QStringLiteral("#8"));
    QCOMPARE(r.scalar(QStringLiteral("SELECT host FROM tbArmazens WHERE armazem_id = 8")).toString(), QStringLiteral("faro.local"));
    // The empty date is not written back as 01-01-1900: an untouched box is saved as Null.
    QVERIFY(r.scalar(QStringLiteral("SELECT last_update FROM tbArmazens WHERE armazem_id = 8")).isNull());

    // Reopened: the stored password is never shown; saving without typing one keeps it.
    QVERIFY(r.pick(QStringLiteral("8")));
    r.popup(QStringLiteral("mnArmazensPropriedades"));
    e = window(QStringLiteral("frmArmzem"));
    QVERIFY(e);
    QVERIFY(field<QLineEdit>(e, "FXhost_Password")->text().isEmpty());
    field<QLineEdit>(e, "FXLast_Update")->setText(QStringLiteral("02-03-2024"));
    field<QPushButton>(e, "Command1")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmArmzem")));
    // With nothing typed, host_password is not among the saved values, so the UPDATE does not name
    // the column.
    QCOMPARE(r.scalar(QStringLiteral("SELECT host_password FROM tbArmazens WHERE armazem_id = 8")).toString(), QStringLiteral("segredo"));
    // Stocks were held before and after this save, so no second procedure may run.
    QCOMPARE(procedureCalls().size(), 1);

    // A warehouse with 3 client documents: refused with 3; warehouse 8 goes with DELETE_ARMAZEM.
    for (int n = 1; n <= 3; ++n)
        QVERIFY(r.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (7, ?, 1, ?)"),
                       {800 + n, QString::number(n)}));
    r.sp.p.clear();
    QVERIFY(r.pick(QStringLiteral("7")));
    r.sp.p.answer(int(qv::Mb::Yes));
    r.popup(QStringLiteral("mnArmazensRemover"));
    // Message 0 is the question answered with Yes; the refusal follows it as message 1. The 3 is
    // the count from tbDocumentos, the first table looked at.
    QCOMPARE(r.sp.p.messages().value(1), QStringLiteral("Não é possível remover este armazem porque existem 3 registos dependentes."));
    // A refused removal must leave the row in the list.
    QVERIFY(r.list().FindText(QStringLiteral("7")) >= 0);
    QVERIFY(r.pick(QStringLiteral("8")));
    r.sp.p.answer(int(qv::Mb::Yes));
    r.popup(QStringLiteral("mnArmazensRemover"));
    QCOMPARE(r.list().FindText(QStringLiteral("8")), -1);
    QCOMPARE(procedureCalls().last(), QStringLiteral("DELETE_ARMAZEM 8"));
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// Begins as rui, who is in no group, and goes on as ana with the same editor still open, so one
// form is seen both refused and saved.
void TstCommercialRoad::bankAccounts()
{
    ROAD("rui");
    r.node(QStringLiteral("t_contas_bancarias"));
    const int rows = r.list().Count();
    // Account 3 is picked further down, so at least three must be there.
    QVERIFY(rows >= 3);
    // Without "#2303": the save and the removal are refused, the editor stays open.
    r.popup(QStringLiteral("mnContasNovo"), false);
    QWidget* e = window(QStringLiteral("frmContasBancarias"));
    QVERIFY(e);
    // Unlike the warehouse editor, this one leaves the console enabled, which lets the test use
    // the list while the form is open.
    QVERIFY(r.admin->isEnabled());
    QCOMPARE(field<QLineEdit>(e, "FXSaldo")->text(), QStringLiteral("€ 0,00"));
    field<QComboBox>(e, "FXTipo_ID")->setCurrentIndex(0);
    field<QLineEdit>(e, "FXDescrit")->setText(QStringLiteral("Conta da Loja"));
    // Command2 saves in this form and Command1 closes it, the reverse of the warehouse and cost
    // type editors.
    field<QPushButton>(e, "Command2")->click();
    QVERIFY(window(QStringLiteral("frmContasBancarias")));
    QCOMPARE(r.sp.p.shown.last().title, QStringLiteral("Sistema de Segurança"));
    QVERIFY(r.pick(QStringLiteral("3")));
    r.sp.p.answer(int(qv::Mb::Yes));
    r.popup(QStringLiteral("mnContasRemover"));
    QCOMPARE(r.sp.p.shown.last().title, QStringLiteral("Sistema de Segurança"));
    // The refused removal must not have changed the list.
    QCOMPARE(r.list().Count(), rows);

    // As an administrator: saved, listed and selected; a warehouse locks the bank fields.
    qv::console::BackroomSession::instance().CurrentUser = QStringLiteral("ana");
    auto* warehouse = field<QComboBox>(e, "FXArmazem_ID");
    warehouse->setCurrentIndex(warehouse->findText(QStringLiteral("Loja de Coimbra")));
    // Called by name through the meta-object, so Paint must stay invokable under that name; the
    // state of the bank box is read right after it.
    QMetaObject::invokeMethod(e, "Paint");
    QVERIFY(!field<QComboBox>(e, "FXBanco_ID")->isEnabled());
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmContasBancarias")));
    QCOMPARE(r.list().Count(), rows + 1);
    // The key is "#" and the account's id, so mid(1) turns "#9" into 9 for the queries.
    const QString key = r.list().Row(r.list().CurrentRow()).key;
    QCOMPARE(r.scalar(QStringLiteral("SELECT descrit FROM tbContas_Bancarias WHERE conta_id = ?"), {key.mid(1).toInt()}).toString(),
             QStringLiteral("Conta da Loja"));
    QCOMPARE(r.scalar(QStringLiteral("SELECT armazem_id FROM tbContas_Bancarias WHERE conta_id = ?"), {key.mid(1).toInt()}).toInt(), 7);

    // Saved without touching the balance: 0. Reopened with its balance emptied (the raw 0 still behind it): Null.
    QCOMPARE(r.scalar(QStringLiteral("SELECT saldo FROM tbContas_Bancarias WHERE conta_id = ?"), {key.mid(1).toInt()}).toDouble(), 0.0);
    QVERIFY(!r.scalar(QStringLiteral("SELECT saldo FROM tbContas_Bancarias WHERE conta_id = ?"), {key.mid(1).toInt()}).isNull());
    QVERIFY(r.pick(key.mid(1)));
    r.popup(QStringLiteral("mnContasAlterar"));
    e = window(QStringLiteral("frmContasBancarias"));
    QVERIFY(e);
    QCOMPARE(field<QLineEdit>(e, "FXSaldo")->text(), QStringLiteral("€ 0,00"));
    // Emptying the box is a change of its own: it must store Null and not fall back on the 0
    // loaded with the row.
    field<QLineEdit>(e, "FXSaldo")->clear();
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmContasBancarias")));
    QVERIFY(r.scalar(QStringLiteral("SELECT saldo FROM tbContas_Bancarias WHERE conta_id = ?"), {key.mid(1).toInt()}).isNull());

    // A second new account on the same warehouse is refused.
    r.popup(QStringLiteral("mnContasNovo"), false);
    e = window(QStringLiteral("frmContasBancarias"));
    field<QComboBox>(e, "FXTipo_ID")->setCurrentIndex(0);
    warehouse = field<QComboBox>(e, "FXArmazem_ID");
    warehouse->setCurrentIndex(warehouse->findText(QStringLiteral("Loja de Coimbra")));
    field<QPushButton>(e, "Command2")->click();
    QCOMPARE(r.sp.p.messages().last(),
             QStringLiteral("O Armazem que indicou já existe noutra conta. Só pode atribuir uma conta para cada armazem."));
    // The refused editor is still open and has to be closed without saving; the count after it
    // shows that no row was left behind.
    field<QPushButton>(e, "Command1")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmContasBancarias")));
    QCOMPARE(r.list().Count(), rows + 1);
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstCommercialRoad::priceTypes()
{
    ROAD("ana");
    r.node(QStringLiteral("t_tipos_precos"));
    // Three types at the start, so the new one is expected under id 4.
    QCOMPARE(r.list().Count(), 3);
    // New: the counter's id, "..." in the three flags, selected; ADD_TIPO_PRECO once.
    r.sp.p.answer(QStringLiteral("Preço de Saldo"));
    QCOMPARE(r.popup(QStringLiteral("mnTiposPrecoNovo"), false), QStringLiteral("mnTiposPreco"));
    QCOMPARE(r.list().Count(), 4);
    const int row = r.list().CurrentRow();
    QCOMPARE(r.list().Row(row).text, QStringLiteral("4"));
    // The name and the three flags, none of them set on a new type.
    QCOMPARE(r.list().Row(row).subItems, (QStringList{"Preço de Saldo", "...", "...", "..."}));
    QCOMPARE(procedureCalls(), QStringList{QStringLiteral("ADD_TIPO_PRECO 4")});
    // Rename.
    r.sp.p.answer(QStringLiteral("Preço de Promoção"));
    r.popup(QStringLiteral("mnTiposPrecoAbrir"));
    QCOMPARE(r.scalar(QStringLiteral("SELECT descrit FROM tbProdutos_Precos_Tipos WHERE tipo_id = 4")).toString(), QStringLiteral("Preço de Promoção"));
    // Sale default, Yes: products priced in the type take it; the others keep theirs.
    QVERIFY(r.exec(QStringLiteral("INSERT INTO tbProdutos_Precos (produto_id, tipo_id, preco, predef) VALUES (3, 4, 800, 0)")));
    // Yes answers the question whether products priced in the type should take it as their
    // default.
    r.sp.p.answer(int(qv::Mb::Yes));
    QVERIFY(r.pick(QStringLiteral("4")));
    r.popup(QStringLiteral("mnTiposPrecoPredefVenda"));
    // There is one sale default at a time: type 4 gains the mark and type 1 loses it.
    QCOMPARE(r.list().Cell(r.list().FindText(QStringLiteral("4")), 2), QStringLiteral("(Predefinido)"));
    QCOMPARE(r.list().Cell(r.list().FindText(QStringLiteral("1")), 2), QStringLiteral("..."));
    // Product 3 was given a price in type 4 above with predef 0, so its default moves there.
    // Product 1 keeps type 1.
    QCOMPARE(r.scalar(QStringLiteral("SELECT tipo_id FROM tbProdutos_Precos WHERE produto_id = 3 AND predef = 1")).toInt(), 4);
    QCOMPARE(r.scalar(QStringLiteral("SELECT tipo_id FROM tbProdutos_Precos WHERE produto_id = 1 AND predef = 1")).toInt(), 1);
    // The default entry is disabled on the default row now.
    r.popup(QString());
    QVERIFY(!r.admin->Entry(QStringLiteral("mnTiposPrecoPredefVenda"))->isEnabled());
    // Removal.
    r.sp.p.answer(int(qv::Mb::Yes));
    r.popup(QStringLiteral("mnTiposPrecoRemover"));
    // The question quotes the new name, so the rename must have reached the list as well as the
    // table.
    QCOMPARE(r.sp.p.shown.last().text, QStringLiteral("Tem a certeza que deseja apagar o registo 'Preço de Promoção'?"));
    QCOMPARE(r.list().FindText(QStringLiteral("4")), -1);
    QCOMPARE(procedureCalls().last(), QStringLiteral("DELETE_TIPO_PRECO 4"));
    QVERIFY(CaptureReporter::reports().isEmpty());
}

void TstCommercialRoad::costTypes()
{
    ROAD("ana");
    r.node(QStringLiteral("t_tipos_custos"));
    // The later counts are relative to this one, so the test does not depend on how many types the
    // data holds.
    const int types = r.list().Count();
    QCOMPARE(r.list().Cell(r.list().FindKey(QStringLiteral("#2")), 5), QStringLiteral("50,00%"));
    // New: a blank row at open, the default VAT rate chosen; Cancel deletes it.
    r.popup(QStringLiteral("mnCustosNovo"), false);
    QWidget* e = window(QStringLiteral("frmTipoCusto"));
    QVERIFY(e);
    QVERIFY(!r.admin->isEnabled());
    // The row is in the table while the editor is open, before anything is saved; Cancel must
    // bring the count back.
    QCOMPARE(r.scalar(QStringLiteral("SELECT Count(*) FROM tbCustos_Tipos")).toInt(), types + 1);
    QCOMPARE(field<QComboBox>(e, "FXIVA_ID")->currentText(), QStringLiteral("Taxa normal"));
    QCOMPARE(field<QLineEdit>(e, "FXPerc_IVA_Dedutivel")->text(), QStringLiteral("0,00 %"));
    field<QPushButton>(e, "Command2")->click();
    QTRY_VERIFY(!window(QStringLiteral("frmTipoCusto")));
    QVERIFY(r.admin->isEnabled());
    QCOMPARE(r.scalar(QStringLiteral("SELECT Count(*) FROM tbCustos_Tipos")).toInt(), types);

    // Checks in order, then saved: the list filled again with the new row selected.
    r.popup(QStringLiteral("mnCustosNovo"), false);
    e = window(QStringLiteral("frmTipoCusto"));
    // Cleared so that the exact list of messages compared below starts with the first click.
    r.sp.p.clear();
    // Three clicks on the save button: the first stops at the missing description, the second at
    // the missing start date, the third saves. Exactly two messages are expected, so the last
    // click must give none.
    field<QPushButton>(e, "Command1")->click();
    field<QLineEdit>(e, "FXDescrit")->setText(QStringLiteral("Água"));
    field<QPushButton>(e, "Command1")->click();
    field<QDateTimeEdit>(e, "FXValidade_Inicio")->setDate(QDate(2024, 1, 1));
    field<QPushButton>(e, "Command1")->click();
    QCOMPARE(r.sp.p.messages(),
             (QStringList{"Não é possível gravar as informações sem indicar um descrição para este tipo de custo.",
                          "Não é possível gravar as informações porque o campo da data de inicio de validade não está preenchido."}));
    QTRY_VERIFY(!window(QStringLiteral("frmTipoCusto")));
    QCOMPARE(r.list().Count(), types + 1);
    QCOMPARE(r.list().Cell(r.list().CurrentRow(), 2), QStringLiteral("Água"));
    QVERIFY(r.admin->isEnabled());

    // A type with one cost: refused with 1.
    QVERIFY(r.pick(r.list().Row(r.list().FindKey(QStringLiteral("#1"))).text));
    QVERIFY(r.exec(QStringLiteral("DELETE FROM tbCustos WHERE custo_tipo_id = 1 AND data IS NOT NULL AND custo_id > "
                                  "(SELECT MIN(custo_id) FROM tbCustos WHERE custo_tipo_id = 1)")));
    r.sp.p.clear();
    r.sp.p.answer(int(qv::Mb::Yes));
    r.popup(QStringLiteral("mnCustosRemover"));
    // Message 0 is again the question, message 1 the refusal with its count.
    QCOMPARE(r.sp.p.messages().value(1), QStringLiteral("Não é possível remover esta rúbrica porque existem 1 registos dependentes deste tipo de custo."));
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// The class with Q_OBJECT is declared in a .cpp, so the .moc include must follow it and keep this
// file's base name.
QTEST_MAIN(TstCommercialRoad)
#include "tst_commercial_road.moc"
