// The catalogue engine on both backends: saves of rows another user removed, the work type's one
// transaction and its definitions' order, titles compared trimmed, the relation list's in-place refresh.
#include "capturereporter.h"
#include "consolelistmodel.h"
#include "currency.h"
#include "lawcatalogues.h"
#include "listfillers.h"
#include "settingstree.h"
#include "testsupport.h"
#include <QtTest>
#include <functional>

using namespace qv::contactcat;

namespace {

// Each test builds its own Db through the DB macro. The engine calls get c(), the same connection
// that scalar() and exec() use, so the checks read the session in which the save ran.
struct Db {
    qv::test::TestDatabase db;
    explicit Db(const QString& backend) : db(backend) {}
    qv::db::Connection& c() { return db.connection(); }
    QVariant scalar(const QString& sql, const QVariantList& p = {}) { return c().Scalar(sql, p); }
    // A result of zero counts as success, so a DELETE on an already empty table still passes; a
    // negative result alone makes this false.
    bool exec(const QString& sql, const QVariantList& p = {}) { return c().Execute(sql, p) >= 0; }
};

} // namespace

// Write it as the first statement of a test slot: QFETCH declares backend and the macro declares d
// in the slot's own scope. QSKIP and QVERIFY2 leave by a plain return, so it works directly in a
// void function and not in a helper that returns a value.
#define DB                                                                                                                   \
    QFETCH(QString, backend);                                                                                                \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                             \
        QSKIP("PostgreSQL not available");                                                                                   \
    Db d(backend);                                                                                                           \
    QVERIFY2(d.db.ok(), qPrintable(d.db.error()))

class TstContactCatalogues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    // Runs before each data row, so a test ending with a check for no reports judges its own run
    // alone, whatever the row before it reported.
    void init() { CaptureReporter::reports().clear(); }
    // Qt pairs a _data slot with the test of the same name and runs the test once for each row;
    // the rows fill the backend column that DB fetches.
    void removedMeanwhile_data() { qv::test::AddBackendRows(); }
    void removedMeanwhile();
    void workTypeFailureChangesNothing_data() { qv::test::AddBackendRows(); }
    void workTypeFailureChangesNothing();
    void workTypeDefinitionsKeepOrder_data() { qv::test::AddBackendRows(); }
    void workTypeDefinitionsKeepOrder();
    void titlesComparedTrimmed_data() { qv::test::AddBackendRows(); }
    void titlesComparedTrimmed();
    void relationRefreshInPlace_data() { qv::test::AddBackendRows(); }
    void relationRefreshInPlace();
    void lawyerList_data() { qv::test::AddBackendRows(); }
    void lawyerList();
    void expenseList_data() { qv::test::AddBackendRows(); }
    void expenseList();
};

// Every editor's save of a row that another user removed is refused and writes nothing (a plain update
// would change no row and the editor would close as saved).
void TstContactCatalogues::removedMeanwhile()
{
    DB;
    const qv::Currency one = qv::Currency::fromUnits(1);
    // The five saves take different arguments, so each is wrapped to need the connection alone.
    // The id 9999 must not exist in any of these tables; name becomes the failure text and table
    // is the one whose rows are counted.
    const struct {
        const char* name;
        std::function<Outcome(qv::db::Connection&)> save;
        const char* table;
    } saves[] = {
        {"lawyer", [&](qv::db::Connection& c) { return SaveLawyer(c, 9999, 5, true, QVariant::fromValue(one)); }, "tbAdvogados"},
        {"expense", [&](qv::db::Connection& c) { return SaveExpenseType(c, 9999, QStringLiteral("x"), QVariant(), 2); },
         "tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos"},
        {"relation", [](qv::db::Connection& c) { return SaveRelationType(c, 9999, {QStringLiteral("x"), true, false, false}); },
         "tbContactos_Links_Tipos"},
        {"work type", [](qv::db::Connection& c) { return SaveWorkType(c, 9999, QStringLiteral("x"), {QStringLiteral("a")}); },
         "tbProcessos_Trabalhos_Tipos"},
        {"title", [](qv::db::Connection& c) { return UpdateTitle(c, 9999, QStringLiteral("x"), QString()); }, "tbTitulos"},
    };
    // The equal counts catch a save that inserts when its update finds nothing. Comparing the
    // message shows that the refusal came from the missing row and not from a check of the values
    // passed in.
    for (const auto& s : saves) {
        const int before = d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(s.table))).toInt();
        const Outcome o = s.save(d.c());
        QVERIFY2(!o.done(), s.name);
        QCOMPARE(o.message, qv::catalogs::RemovedMeanwhile());
        QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(s.table))).toInt(), before);
    }
    // The work type writes to a second table, which the loop's counts don't cover: definitions
    // written before the missing type was noticed would show up here. A refused save must also
    // have ended its transaction, or the connection's next statements would run inside it.
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tipos_Defs WHERE tipo_id = 9999")).toInt(), 0);
    QVERIFY(!d.c().InTransaction());
}

// A save failing midway (the definitions cannot be written) leaves neither a new type nor a changed one.
void TstContactCatalogues::workTypeFailureChangesNothing()
{
    DB;
    const Outcome made = SaveWorkType(d.c(), 0, QStringLiteral(" Penhora "), {QStringLiteral("Citação")});
    QVERIFY(made.done());
    // With the definitions table renamed, the types table still accepts writes but the definitions
    // can't be stored, which makes the save fail halfway. Without one transaction around both,
    // 'Arresto' would stay behind as a type with no definitions.
    QVERIFY(d.exec(QStringLiteral("ALTER TABLE tbProcessos_Trabalhos_Tipos_Defs RENAME TO tbDefs_Away")));
    const Outcome added = SaveWorkType(d.c(), 0, QStringLiteral("Arresto"), {QStringLiteral("a")});
    QVERIFY(!added.done() && added.failed());
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tipos WHERE descrit = 'Arresto'")).toInt(), 0);
    // An empty list must fail too, because the old definitions have to be deleted from the table
    // that is away. The new description 'Outro' must then be undone with it.
    const Outcome changed = SaveWorkType(d.c(), qint32(made.id), QStringLiteral("Outro"), {});
    QVERIFY(!changed.done() && changed.failed());
    // Checked before the rename back: PostgreSQL refuses further statements in a transaction that
    // has failed, so one left open would break the ALTER below. The table needs its name again
    // before LoadWorkType can read the definitions.
    QVERIFY(!d.c().InTransaction());
    QVERIFY(d.exec(QStringLiteral("ALTER TABLE tbDefs_Away RENAME TO tbProcessos_Trabalhos_Tipos_Defs")));
    const std::optional<WorkType> w = LoadWorkType(d.c(), qint32(made.id));
    QVERIFY(w);
    QCOMPARE(w->descrit, QStringLiteral("Penhora"));
    QCOMPARE(w->definitions, QStringList{QStringLiteral("Citação")});
}

// Definitions come back in list order (not in whatever order the server keeps rows of one type); blanks
// are stored Null and not shown again; the same text may repeat.
void TstContactCatalogues::workTypeDefinitionsKeepOrder()
{
    DB;
    // Five entries cover the cases: a text to trim, a blank, and "zeta" twice. Reversed they are
    // zeta, meio, blank, alfa, zeta, so five rows are stored and four are shown.
    const QStringList typed{QStringLiteral("zeta"), QStringLiteral(" alfa "), QStringLiteral("   "), QStringLiteral("meio"), QStringLiteral("zeta")};
    const Outcome o = SaveWorkType(d.c(), 0, QStringLiteral("   "), typed);
    QVERIFY(o.done());
    QVERIFY(d.scalar(QStringLiteral("SELECT descrit FROM tbProcessos_Trabalhos_Tipos WHERE tipo_id = ?"), {o.id}).isNull());
    // Rewrite in the opposite order: the rows are deleted and inserted again.
    QStringList reversed{typed.crbegin(), typed.crend()};
    QVERIFY(SaveWorkType(d.c(), qint32(o.id), QString(), reversed).done());
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM tbProcessos_Trabalhos_Tipos_Defs WHERE tipo_id = ?"), {o.id}).toInt(), 5);
    QCOMPARE(LoadWorkType(d.c(), qint32(o.id))->definitions,
             (QStringList{QStringLiteral("zeta"), QStringLiteral("meio"), QStringLiteral("alfa"), QStringLiteral("zeta")}));
    // Saving an empty list removes the stored definitions; it does not mean "leave them as they
    // are".
    QVERIFY(SaveWorkType(d.c(), qint32(o.id), QString(), {}).done());
    QCOMPARE(LoadWorkType(d.c(), qint32(o.id))->definitions, QStringList());
}

void TstContactCatalogues::titlesComparedTrimmed()
{
    DB;
    // Titles already in the test database would upset the exact count of blank rows further down,
    // and could clash with "Dr.".
    QVERIFY(d.exec(QStringLiteral("DELETE FROM tbTitulos")));
    const Outcome dr = NewTitle(d.c(), QStringLiteral("Dr."), QStringLiteral("Exmo. Senhor Doutor"));
    QVERIFY(dr.done() && dr.id > 0);
    // A leading space, a trailing space and another case all match the stored "Dr.", so the
    // comparison ignores case as well as outer blanks. The mailing text passed is empty and
    // differs from the stored one, so the title alone decides what is a duplicate.
    for (const char* again : {" Dr.", "Dr. ", "DR."}) {
        const Outcome o = NewTitle(d.c(), QLatin1String(again), QString());
        QVERIFY2(!o.done(), again);
        QCOMPARE(o.message, QStringLiteral("O titulo indicado já existe na tabela."));
    }
    // Blank titles compare as Null and find nothing, so each is a new row.
    QVERIFY(NewTitle(d.c(), QStringLiteral("  "), QStringLiteral(" ")).done());
    QVERIFY(NewTitle(d.c(), QString(), QString()).done());
    // Spaces and a null string both end up as Null in both columns, which makes the two rows
    // alike.
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM tbTitulos WHERE descrit IS NULL AND mailling IS NULL")).toInt(), 2);
    // The update trims the title, and its empty mailing text replaces the stored "Exmo. Senhor
    // Doutor" with Null instead of keeping it.
    QVERIFY(UpdateTitle(d.c(), qint32(dr.id), QStringLiteral(" Dra. "), QString()).done());
    QCOMPARE(d.scalar(QStringLiteral("SELECT descrit FROM tbTitulos WHERE titulo_id = ?"), {dr.id}).toString(), QStringLiteral("Dra."));
    QVERIFY(d.scalar(QStringLiteral("SELECT mailling FROM tbTitulos WHERE titulo_id = ?"), {dr.id}).isNull());
}

// Fill_Relacoes(id) rewrites one item where it stands; a row gone meanwhile keeps its texts and is
// still selected; marks follow the flag (Null one blank).
void TstContactCatalogues::relationRefreshInPlace()
{
    DB;
    QVERIFY(d.exec(QStringLiteral("DELETE FROM tbContactos_Links_Tipos")));
    // The rows cover a plain flag, a Null flag, a Null description and a flag of 3. Any non-zero
    // flag shows "(Sim)", zero shows "...", and a Null description becomes two blanks where a Null
    // flag becomes one.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tbContactos_Links_Tipos (tipo_id, descrit, relate_singulares, relate_institucionais, "
                                  "relate_singulares_institucionais) VALUES (1, 'B', 1, 0, NULL), (2, NULL, 0, 3, 0), (3, 'A', 0, 0, 1)")));
    qv::console::ConsoleListModel list;
    qv::console::SettingsTreeModel tree;
    qv::console::FillContext ctx{d.c(), list, tree, nullptr, {}, {}};
    // Id 0 fills the whole list; the later calls pass a type's id and touch one item. They share
    // ctx and so the same list, which is why its sorting and selection carry over between them.
    FillRelacoes(ctx, 0);
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.Row(0).subItems, (QStringList{"B", "(Sim)", "...", " "}));
    QCOMPARE(list.Row(1).subItems, (QStringList{"  ", "...", "(Sim)", "..."}));
    QCOMPARE(list.Columns().at(2).align, Qt::Alignment(Qt::AlignHCenter));
    list.SetSortKey(1);
    list.SetSorted(true); // the user sorted by the description
    // Read after the sort is switched on, so the check below compares with the order the user
    // sees. Renaming type 3 from 'A' to 'Z' must not move the first row.
    const QString firstKey = list.Row(0).key;
    QVERIFY(SaveRelationType(d.c(), 3, {QStringLiteral("Z"), true, true, true}).done());
    FillRelacoes(ctx, 3);
    QCOMPARE(list.Row(0).key, firstKey);
    // The item is looked up by its key, "#" and the id, because its row number depends on the
    // sort.
    const int row = list.FindKey(QStringLiteral("#3"));
    QCOMPARE(list.Row(row).subItems, (QStringList{"Z", "(Sim)", "(Sim)", "(Sim)"}));
    QCOMPARE(list.CurrentRow(), row);
    QVERIFY(d.exec(QStringLiteral("DELETE FROM tbContactos_Links_Tipos WHERE tipo_id = 1")));
    // Clearing the selection first means that the current row found afterwards can only have been
    // set by the refresh.
    list.SetCurrentRow(-1);
    FillRelacoes(ctx, 1);
    QCOMPARE(list.Row(list.FindKey(QStringLiteral("#1"))).subItems.constFirst(), QStringLiteral("B"));
    QCOMPARE(list.CurrentRow(), list.FindKey(QStringLiteral("#1")));
    QVERIFY(CaptureReporter::reports().isEmpty());
}

// The expense list: the time counter's type never listed; a missing base and a Null price one blank;
// the price in euros; new types listed (counter defaults to 0).
void TstContactCatalogues::expenseList()
{
    DB;
    QVERIFY(d.exec(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos")));
    QVERIFY(d.exec(QStringLiteral("DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases")));
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (2, 'Despesas', 0)")));
    // Base 77 does not exist and the second row's counter is Null. That row must still be listed:
    // only a set counter, as on 'Minutos', hides a price.
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (preco_id, descrit, preco, base_id, counter) "
                                  "VALUES (1, 'Minutos', 0.75, 1, 1), (2, 'Órfã', NULL, 77, NULL)")));
    // The raw value has four implied decimals: -12345678 stands for -1234.5678, which the list
    // rounds and shows as "€ -1.234,57".
    const Outcome o = SaveExpenseType(d.c(), 0, QStringLiteral("  Cópias "), QVariant::fromValue(qv::Currency::fromRaw(-12345678)), 2);
    QVERIFY(o.done());
    qv::console::ConsoleListModel list;
    qv::console::SettingsTreeModel tree;
    qv::console::FillContext ctx{d.c(), list, tree, nullptr, {}, {}};
    FillAdvogadosPrecos(ctx, qint32(o.id));
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Row(0).subItems, (QStringList{QStringLiteral("Cópias"), QStringLiteral("€ -1.234,57"), QStringLiteral("Despesas")}));
    QCOMPARE(list.Row(1).subItems, (QStringList{QStringLiteral("Órfã"), QStringLiteral(" "), QStringLiteral(" ")}));
    QCOMPARE(list.CurrentRow(), 0);
    // Base and description are both missing here and the focus goes to the base, so the base is
    // checked first. With base 2 given, the blank description is what stops the next save.
    const Outcome noBase = SaveExpenseType(d.c(), 0, QString(), QVariant(), QVariant());
    QCOMPARE(noBase.focus, QStringLiteral("FXBase_ID"));
    QCOMPARE(SaveExpenseType(d.c(), 0, QStringLiteral("  "), QVariant(), 2).focus, QStringLiteral("FXDescrit"));
}

// One row per lawyer, named by the contact; a lawyer without a contact (no name) is left out, an inactive
// one is listed.
void TstContactCatalogues::lawyerList()
{
    DB;
    QVERIFY(d.exec(QStringLiteral("DELETE FROM tbAdvogados")));
    // An id 1000 above the highest one keeps clear of contacts already present; COALESCE gives
    // 1000 when the table is empty.
    const qint64 contact = d.scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 1000 FROM tbContactos")).toLongLong();
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, chave) VALUES (?, 'Zé Lima', 'Zé Lima')"), {contact}));
    const Outcome a = SaveLawyer(d.c(), 0, contact, false, QVariant());
    QVERIFY(a.done() && a.id > 0);
    QVERIFY(d.exec(QStringLiteral("INSERT INTO tbAdvogados (contacto_id, activo) VALUES (NULL, 1)")));
    qv::console::ConsoleListModel list;
    qv::console::SettingsTreeModel tree;
    qv::console::FillContext ctx{d.c(), list, tree, nullptr, {}, {}};
    FillAdvogados(ctx, 0);
    QCOMPARE(list.Count(), 1);
    // The key carries the lawyer's own id, not the contact's, although the text shown comes from
    // the contact.
    QCOMPARE(list.Row(0).key, QStringLiteral("#%1").arg(a.id));
    QCOMPARE(list.Row(0).subItems, QStringList{QStringLiteral("Zé Lima")});
    const std::optional<Lawyer> l = LoadLawyer(d.c(), qint32(a.id));
    QVERIFY(l && !l->active && l->price.isNull());
    QCOMPARE(l->contactId.toLongLong(), contact);
}

// Creates a QCoreApplication only, so nothing in this file may build a widget; the list and tree
// models do without one. The moc file is included below because the Q_OBJECT class is declared in
// this .cpp.
QTEST_GUILESS_MAIN(TstContactCatalogues)
#include "tst_contactcatalogues.moc"
