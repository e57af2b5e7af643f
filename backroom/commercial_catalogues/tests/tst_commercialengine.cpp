// The commercial catalogues' engine on the demonstration database, on both backends: the MAX + 1 key,
// the counter edits and the document-counter guard, warehouses with their procedures, bank accounts under
// the policy, price types and cost types; and on PostgreSQL the races the locks exist for.
#include "bankaccounts.h"
#include "capturereporter.h"
#include "connection.h"
#include "costtypes.h"
#include "counteredit.h"
#include "counters.h"
#include "procedures.h"
#include "productcatalogues.h"
#include "tablekeys.h"
#include "tablerows.h"
#include "testsupport.h"
#include "vbruntime.h"
#include "warehouses.h"
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QtTest>

using namespace qv::catalogs;
using qv::Outcome;

namespace {

/** Calls of the stock procedures, by name and id (a registry double in place of the empty bodies). */
QList<QPair<QString, qint64>>& procedureCalls()
{
    // One list for the whole process: the doubles append to it, the tests read it, and init()
    // empties it. A function-local static is built on first use, so no initialisation order has to
    // be kept.
    static QList<QPair<QString, qint64>> calls;
    return calls;
}

// Registers a double under each of the four names. One run is enough, because init() clears the
// recorded calls and leaves the registrations alone.
void registerProcedureDoubles()
{
    for (const char* name : {"ADD_ARMAZEM", "DELETE_ARMAZEM", "ADD_TIPO_PRECO", "DELETE_TIPO_PRECO"}) {
        const QString n = QLatin1String(name);
        // The lambda holds its own copy of the name, since it is called long after the loop
        // variable is gone. Success is reported through ok; the null recordset returned is not an
        // error.
        qv::db::Procedures::Register(n, [n](qv::db::Connection& c, const QVariantList& args, bool* ok) {
            *ok = c.InTransaction(); // they run inside the caller's transaction
            // The call is recorded even when ok was just set to false, so the list shows attempts,
            // not successes. value(0) on an empty argument list gives an invalid variant and
            // therefore id 0, not a crash.
            procedureCalls().append({n, args.value(0).toLongLong()});
            return qv::db::RecordsetPtr();
        });
    }
}

// One test database for one run of a test function, and the short forms the tests use on it. The
// constructor cannot report a failed opening, so db.ok() has to be checked before anything else,
// as FIXTURE() does.
struct Fixture {
    qv::test::TestDatabase db;
    explicit Fixture(const QString& backend) : db(backend) {}
    qv::db::Connection& c() { return db.connection(); }
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        // A failed query comes back as a text holding the database error, so a comparison of
        // strings prints the cause. That text is not Null either, so an isNull() check fails on a
        // broken query instead of passing.
        bool ok = false;
        const QVariant v = c().Scalar(sql, params, &ok);
        return ok ? v : QVariant(QStringLiteral("<falhou: %1>").arg(c().LastErrorText()));
    }
    // Negative means failure. Zero still counts as success, so true says that the statement ran,
    // not that it touched a row.
    bool exec(const QString& sql, const QVariantList& params = {}) { return c().Execute(sql, params) >= 0; }
    /** A document type numbered by counter, its counter at next, and documents numbered 1..last. */
    bool series(int type, const QString& counter, int next, int last)
    {
        // The type's doc_name and the counter's nome get the same text; that shared name is what
        // ties a series to its counter. With last at 0 the series exists but has no documents.
        if (!exec(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (?, ?, 1, ?)"),
                  {type, counter, counter})
            || !exec(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, ?)"), {counter, next}))
            return false;
        // Document ids are built from the type so that two series do not collide: type 50 with
        // last 10 gives ids 50001 to 50010, numbered "1" to "10", all in warehouse 1. This holds
        // while last stays below 1000.
        for (int n = 1; n <= last; ++n)
            if (!exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES "
                                     "(1, ?, ?, ?)"),
                      {type * 1000 + n, type, QString::number(n)}))
                return false;
        return true;
    }
    /** A user of the administrators' group ($0001) or of none. */
    bool user(const QString& code, const QString& login, bool admin)
    {
        if (!exec(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES (?, ?)"), {code, login}))
            return false;
        // A plain user is complete after the first insert. For an administrator the link is
        // selected by the two codes, so the generated user_id need not be known here.
        return !admin
            || exec(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) SELECT u.user_id, g.group_id "
                                   "FROM tbUsers u, tbGroups g WHERE u.code = ? AND g.code = '$0001'"),
                    {code});
    }
};

// A macro and not a function, because QSKIP and QVERIFY2 return from the function they stand in,
// and because f must live in the test's own scope. The skip comes before the Fixture is built, so
// no PostgreSQL database is attempted without a server. The test needs a _data slot that supplies
// the "backend" column.
#define FIXTURE()                                                                                                            \
    QFETCH(QString, backend);                                                                                                \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                             \
        QSKIP("PostgreSQL not available");                                                                                   \
    Fixture f(backend);                                                                                                      \
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()))

} // namespace

// Qt Test runs the private slots as tests and feeds each X from its X_data, here one row for each
// backend. The two concurrent tests have no data slot: they open PostgreSQL themselves or skip.
class TstCommercialEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        CaptureReporter::install();
        registerProcedureDoubles();
    }
    void init()
    {
        // Runs before every data row as well, so the second backend does not see the calls
        // recorded for the first. Checks such as procedureCalls().isEmpty() in warehouses() depend
        // on it.
        CaptureReporter::reports().clear();
        procedureCalls().clear();
    }
    void nextKey_data() { qv::test::AddBackendRows(); }
    void nextKey();
    void registrationCounter_data() { qv::test::AddBackendRows(); }
    void registrationCounter();
    void documentCounter_data() { qv::test::AddBackendRows(); }
    void documentCounter();
    void warehouses_data() { qv::test::AddBackendRows(); }
    void warehouses();
    void bankAccounts_data() { qv::test::AddBackendRows(); }
    void bankAccounts();
    void priceTypes_data() { qv::test::AddBackendRows(); }
    void priceTypes();
    void costTypes_data() { qv::test::AddBackendRows(); }
    void costTypes();
    void colours_data() { qv::test::AddBackendRows(); }
    void colours();
    void concurrentWarehouses();
    void catalogueReads_data() { qv::test::AddBackendRows(); }
    void catalogueReads();
    void concurrentNumbering();
};

// What the editors show comes through the engine: a row by its key, a picker's rows in order.
void TstCommercialEngine::catalogueReads()
{
    FIXTURE();
    // Zulu has the lower key and is inserted first, so rows returned by key or by insertion would
    // come out in the wrong order and fail the name check below.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbArmazens (armazem_id, descrit) VALUES (901, 'Zulu'), (902, 'Alfa')")));
    qv::db::RecordsetPtr row = ReadRow(f.c(), QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), 902);
    QVERIFY(row && !row->EOF_());
    QCOMPARE(row->Value(QStringLiteral("descrit")).toString(), QStringLiteral("Alfa"));
    // A key that does not exist gives an open recordset already at its end. A null pointer is kept
    // for a refused name, as the next check shows.
    QVERIFY(ReadRow(f.c(), QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), 903)->EOF_());
    // Names that are not plain identifiers never reach a statement.
    QVERIFY(!ReadRow(f.c(), QStringLiteral("tbArmazens; DROP TABLE tbArmazens"), QStringLiteral("armazem_id"), 1));
    // The order must be one bare column name; even a harmless DESC is refused, and the refusal is
    // an empty statement.
    QVERIFY(OrderedRowsSql(QStringLiteral("tbArmazens"), QStringLiteral("descrit DESC")).isEmpty());
    QStringList names;
    auto rs = f.c().OpenRecordset(OrderedRowsSql(QStringLiteral("tbArmazens"), QStringLiteral("descrit")));
    QVERIFY(rs);
    for (; !rs->EOF_(); rs->MoveNext())
        names << rs->Value(QStringLiteral("descrit")).toString();
    // Only the relative position is compared, because the demonstration warehouses are in the same
    // list.
    QVERIFY2(names.indexOf(QStringLiteral("Alfa")) < names.indexOf(QStringLiteral("Zulu")), qPrintable(names.join(',')));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave) VALUES (9901, 'Bia', 1, 'B')")));
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&9901', 'bia', 9901)")));
    // The statement is run once for each order column, and either way the row must carry both the
    // name and the chave of the linked contact 9901.
    for (const char* order : {"chave", "nome_union"}) {
        auto users = f.c().OpenRecordset(UsersWithContactSql(QString::fromLatin1(order)));
        QVERIFY2(users, qPrintable(f.c().LastErrorText()));
        // Collected over all rows with |=, so users that come after the match do not reset it.
        bool seen = false;
        for (; !users->EOF_(); users->MoveNext())
            seen |= users->Value(QStringLiteral("nome_union")).toString() == QLatin1String("Bia")
                    && users->Value(QStringLiteral("chave")).toString() == QLatin1String("B");
        QVERIFY(seen);
    }
}

void TstCommercialEngine::nextKey()
{
    FIXTURE();
    qv::db::Connection& c = f.c();
    // Outside a transaction the lock would end with the statement: refused.
    QVERIFY(!NextKey(c, QStringLiteral("tbArmazens"), QStringLiteral("armazem_id")));
    {
        // The block ends this transaction object's life before the DELETE below and before the
        // second transaction is opened on the same connection.
        qv::db::Transaction t(c);
        // The key is the highest plus one, 7 + 1 = 8; the gap from 3 to 6 is not filled.
        QCOMPARE(*NextKey(c, QStringLiteral("tbArmazens"), QStringLiteral("armazem_id")), qint64(8)); // demo {1, 2, 7}
        // Asked inside the transaction on purpose: here the name alone can be the reason for the
        // refusal.
        QVERIFY(!NextKey(c, QStringLiteral("tbArmazens; DROP TABLE x"), QStringLiteral("armazem_id")));
    }
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbArmazens")));
    qv::db::Transaction t(c);
    // An empty table has no highest key, and numbering then starts at 1.
    QCOMPARE(*NextKey(c, QStringLiteral("tbArmazens"), QStringLiteral("armazem_id")), qint64(1));
}

void TstCommercialEngine::registrationCounter()
{
    FIXTURE();
    struct Case {
        const char* typed;
        QVariant stored; ///< invalid: refused, nothing written
    };
    // The comma is the decimal sign and halves go to the even neighbour: "2,5" gives 2 and "3,5"
    // gives 4. A negative value is accepted here, unlike 4294967296, which is 2^32 and does not
    // fit 32 bits.
    const Case cases[] = {{"-5", -5}, {"2,5", 2}, {"3,5", 4}, {"1000", 1000}, {"abc", {}}, {"4294967296", {}}, {"", {}}};
    for (const Case& k : cases) {
        // Set back to 7 before each case, so that a refused value is proved by the 7 still
        // standing and not by what the case before it left.
        QVERIFY(f.exec(QStringLiteral("UPDATE tbContadores SET contador = 7 WHERE nome = 'no_registo'")));
        // A call that yields no outcome at all is turned into a refusal without text, so both
        // kinds of "not stored" can be checked through done().
        const Outcome o = SetRegistrationCounter(f.c(), QStringLiteral("no_registo"), QLatin1String(k.typed))
                              .value_or(Outcome::Refuse(QString()));
        QCOMPARE(o.done(), k.stored.isValid());
        QCOMPARE(f.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'no_registo'")).toInt(),
                 k.stored.isValid() ? k.stored.toInt() : 7);
        // The message is required of "abc" and 4294967296. Empty input must leave the counter
        // alone too, but its text is not checked.
        if (!k.stored.isValid() && *k.typed)
            QCOMPARE(o.message, QStringLiteral("Não foi possível actualizar o contador porque o valor que digitou não é um número válido!"));
    }
    // A row removed meanwhile.
    const Outcome gone = *SetRegistrationCounter(f.c(), QStringLiteral("no_such_counter"), QStringLiteral("3"));
    QCOMPARE(gone.message, RemovedMeanwhile());
}

void TstCommercialEngine::documentCounter()
{
    FIXTURE();
    // Series A has documents 1 to 10 and its counter at 11, the next free number. Series B has its
    // counter at 5 and no documents, so it can be lowered without meeting one.
    QVERIFY(f.series(50, QStringLiteral("serie_a_no"), 11, 10));
    QVERIFY(f.series(51, QStringLiteral("serie_b_no"), 5, 0));
    // A document numbered with text besides the digits does not count as a number.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (2, 1, 50, 'A99')")));
    const QString lower = QStringLiteral("Não pode definir um valor inferior 1 unidade para o contador.");
    const QString held = QStringLiteral("Não pode definir este valor para o contador porque já existe um documento com o número 10.");
    struct Case {
        const char* counter;
        const char* typed;
        QString message;
        int stored;
    };
    // The cases run in order on the same counters. From 11, "9" is under 11 - 1 and is refused as
    // too low; "10" passes that limit but document 10 exists. "25" is stored, which is why "11",
    // now under 24, is too low. Series B goes from 5 to 4, and "1" is then under 3.
    const Case cases[] = {
        {"serie_a_no", "9", lower, 11},  {"serie_a_no", "10", held, 11}, {"serie_a_no", "letras", QString(), 11},
        {"serie_a_no", "25", QString(), 25}, {"serie_a_no", "11", lower, 25}, {"serie_b_no", "4", QString(), 4},
        {"serie_b_no", "1", lower, 4},
    };
    for (const Case& k : cases) {
        // Text that is no number ("letras") must change nothing and say nothing, hence the empty
        // message expected for it. An empty optional is read the same way.
        const Outcome o = SetDocumentCounter(f.c(), QLatin1String(k.counter), QLatin1String(k.typed)).value_or(Outcome::Refuse(QString()));
        QCOMPARE(o.message, k.message);
        // A refusal is an ordinary answer and must not count as a failure, even when it carries a
        // message.
        QVERIFY2(!o.failed(), qPrintable(o.message));
        QCOMPARE(f.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?"), {QLatin1String(k.counter)}).toInt(), k.stored);
    }
    // Refused and accepted edits alike must have closed their transaction.
    QVERIFY(!f.c().InTransaction());
    // A Null counter takes any number above the series' highest.
    QVERIFY(f.exec(QStringLiteral("UPDATE tbContadores SET contador = NULL WHERE nome = 'serie_a_no'")));
    // With no current value there is no "one less" limit to apply, so what remains is the highest
    // document: 10 is taken and 11 is free.
    QCOMPARE(SetDocumentCounter(f.c(), QStringLiteral("serie_a_no"), QStringLiteral("10"))->message, held);
    QVERIFY(SetDocumentCounter(f.c(), QStringLiteral("serie_a_no"), QStringLiteral("11"))->done());
    // Numbers below zero are numbers of the series too.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (1, 51903, 51, '-3')")));
    // The counter stands at 4, so -4 is under 3 and the lower limit answers before the documents
    // are considered.
    QCOMPARE(SetDocumentCounter(f.c(), QStringLiteral("serie_b_no"), QStringLiteral("-4"))->message, lower);
    // Brings the counter close enough for the other rule to answer: -3 is exactly -2 - 1, so it
    // passes the limit and then meets document -3.
    QVERIFY(f.exec(QStringLiteral("UPDATE tbContadores SET contador = -2 WHERE nome = 'serie_b_no'")));
    QCOMPARE(SetDocumentCounter(f.c(), QStringLiteral("serie_b_no"), QStringLiteral("-3"))->message,
             QStringLiteral("Não pode definir este valor para o contador porque já existe um documento com o número -3."));
    QCOMPARE(SetDocumentCounter(f.c(), QStringLiteral("gone_no"), QStringLiteral("3"))->message, RemovedMeanwhile());
    // The row is warehouse 1's series: another warehouse's numbers keep their own counter. A number beyond
    // 32 bits ends in the refusal, not in the server's range error.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (2, 50904, 50, '900')")));
    // Accepted although 900 exists, because that document belongs to warehouse 2. The counter is
    // now 30, so the 31 tried next passes the lower limit and is judged by the documents alone.
    QVERIFY(SetDocumentCounter(f.c(), QStringLiteral("serie_a_no"), QStringLiteral("30"))->done());
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (1, 50905, 50, '4294967296')")));
    const Outcome big = *SetDocumentCounter(f.c(), QStringLiteral("serie_a_no"), QStringLiteral("31"));
    QVERIFY2(!big.failed(), qPrintable(big.message));
    QCOMPARE(big.message, QStringLiteral("Não pode definir este valor para o contador porque já existe um documento com o número 4294967296."));
}

void TstCommercialEngine::warehouses()
{
    FIXTURE();
    qv::db::Connection& c = f.c();
    // New: id 8 over {1, 2, 7}; an unsaved one deleted gives 8 again.
    Outcome made = CreateWarehouse(c);
    QVERIFY2(made.done(), qPrintable(made.message));
    QCOMPARE(made.id, qint64(8));
    QCOMPARE(f.scalar(QStringLiteral("SELECT has_stocks FROM tbArmazens WHERE armazem_id = 8")).toInt(), 0);
    QVERIFY(DeleteWarehouseRow(c, 8).done());
    made = CreateWarehouse(c);
    QCOMPARE(made.id, qint64(8));
    // Creating a warehouse and deleting its unsaved row call no stock procedure. The new row
    // starts with has_stocks at 0, and the procedures follow a change of that flag on saving.
    QVERIFY(procedureCalls().isEmpty());

    // Saved with stocks: one ADD_ARMAZEM; the values as given, the password only when given.
    QVariantHash v{{QStringLiteral("descrit"), QStringLiteral("Armazém Sul")}, {QStringLiteral("has_stocks"), 1},
                   {QStringLiteral("host"), QStringLiteral("servidor")}, {QStringLiteral("host_password"), QStringLiteral("segredo")},
                   {QStringLiteral("contribuinte"), QStringLiteral("0123")}};
    int refills = 0;
    // The fourth argument is the stock state before the edit, compared with has_stocks in the
    // values: false to 1 calls ADD_ARMAZEM, true to 0 calls DELETE_ARMAZEM, and an unchanged state
    // calls neither. The callback must run exactly once, and its true lets the save stand.
    QVERIFY(SaveWarehouse(c, 8, v, false, [&] { ++refills; return true; }).done());
    QCOMPARE(refills, 1);
    QCOMPARE(procedureCalls(), (QList<QPair<QString, qint64>>{{"ADD_ARMAZEM", 8}}));
    // The leading zero has to survive: the value is kept as text, not as a number.
    QCOMPARE(f.scalar(QStringLiteral("SELECT contribuinte FROM tbArmazens WHERE armazem_id = 8")).toString(), QStringLiteral("0123"));
    // A missing key differs from an empty value: without host_password in the hash the column is
    // left out of the update, and the stored "segredo" must still be there afterwards.
    v.remove(QStringLiteral("host_password"));
    v[QStringLiteral("has_stocks")] = 0;
    QVERIFY(SaveWarehouse(c, 8, v, true).done());
    QCOMPARE(procedureCalls().last(), (QPair<QString, qint64>{"DELETE_ARMAZEM", 8}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT host_password FROM tbArmazens WHERE armazem_id = 8")).toString(), QStringLiteral("segredo"));
    QVERIFY(SaveWarehouse(c, 8, v, false).done());
    QCOMPARE(procedureCalls().size(), 2); // no change of stocks: no procedure

    // A refill that cannot find the row undoes the save.
    v[QStringLiteral("descrit")] = QStringLiteral("Outro nome");
    // The callback runs before the save is final, so its false can still roll the row back; the
    // old name read below proves it.
    QVERIFY(!SaveWarehouse(c, 8, v, false, [] { return false; }).message.isEmpty());
    QCOMPARE(f.scalar(QStringLiteral("SELECT descrit FROM tbArmazens WHERE armazem_id = 8")).toString(), QStringLiteral("Armazém Sul"));

    // Removal: 3 client documents refuse with 3; a free warehouse goes with DELETE_ARMAZEM.
    for (int n = 1; n <= 3; ++n)
        QVERIFY(f.exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) VALUES (7, ?, 1, ?)"),
                       {9000 + n, QString::number(n)}));
    // The refusal must come before any change: the message carries the count of the three
    // documents just added, and the row is still there.
    const Outcome refused = RemoveWarehouse(c, 7);
    QCOMPARE(refused.message, QStringLiteral("Não é possível remover este armazem porque existem 3 registos dependentes."));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbArmazens WHERE armazem_id = 7")).toInt(), 1);
    // Emptied so that the comparison below sees the removal alone.
    procedureCalls().clear();
    // The last successful save left has_stocks at 0, yet DELETE_ARMAZEM is still expected: removal
    // calls it whatever the flag says.
    QVERIFY(RemoveWarehouse(c, 8).done());
    QCOMPARE(procedureCalls(), (QList<QPair<QString, qint64>>{{"DELETE_ARMAZEM", 8}}));
    // A save of the row removed meanwhile says so and writes nothing.
    QCOMPARE(SaveWarehouse(c, 8, v, false).message, RemovedMeanwhile());
    QVERIFY(!c.InTransaction());
}

void TstCommercialEngine::bankAccounts()
{
    FIXTURE();
    qv::db::Connection& c = f.c();
    // Two users who differ only in the administrators' group, so a different answer to the same
    // request comes from the policy.
    QVERIFY(f.user(QStringLiteral("&0101"), QStringLiteral("ana"), true));
    QVERIFY(f.user(QStringLiteral("&0102"), QStringLiteral("rui"), false));
    // An invalid QVariant stands for "no warehouse" or "no user" and is stored as Null; the IS
    // NULL count further down relies on that.
    const auto account = [](const QVariant& warehouse, const QVariant& user) {
        return QVariantHash{{QStringLiteral("tipo_id"), 1}, {QStringLiteral("descrit"), QStringLiteral("Caixa da loja")},
                            {QStringLiteral("armazem_id"), warehouse}, {QStringLiteral("utilizador_id"), user},
                            {QStringLiteral("saldo"), QVariant::fromValue(qv::Currency::fromUnits(0))},
                            {QStringLiteral("protected"), 0}, {QStringLiteral("inactivo"), 0}};
    };
    // The database may already hold accounts, so the check that the refusals wrote nothing
    // compares with this count and not with zero.
    const int before = f.scalar(QStringLiteral("SELECT Count(*) FROM tbContas_Bancarias")).toInt();
    // Without "#2303": save and removal refused.
    Outcome o = SaveAccount(c, QStringLiteral("rui"), 0, account(2, QVariant()));
    QCOMPARE(o.title, QStringLiteral("Sistema de Segurança"));
    QCOMPARE(RemoveAccount(c, QStringLiteral("rui"), 3).title, QStringLiteral("Sistema de Segurança"));
    QVariantHash noType = account(QVariant(), QVariant());
    noType.remove(QStringLiteral("tipo_id"));
    QCOMPARE(SaveAccount(c, QStringLiteral("ana"), 0, noType).message,
             QStringLiteral("Não é possível gravar as informações sem indicar o tipo de conta."));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbContas_Bancarias")).toInt(), before);

    // The warehouse rules: a new account refuses any warehouse in use; an existing one W/U pairs.
    o = SaveAccount(c, QStringLiteral("ana"), 0, account(2, QVariant()));
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    const qint32 a = qint32(o.id);
    QCOMPARE(SaveAccount(c, QStringLiteral("ana"), 0, account(2, 5)).message,
             QStringLiteral("O Armazem que indicou já existe noutra conta. Só pode atribuir uma conta para cada armazem."));
    o = SaveAccount(c, QStringLiteral("ana"), 0, account(7, 5));
    QVERIFY(o.done());
    const qint32 b = qint32(o.id);
    QVERIFY(SaveAccount(c, QStringLiteral("ana"), b, account(2, 5)).done()); // W with U beside W without a user
    const QString pairTaken = QStringLiteral("O Armazem e Utilizador que indicou já existe noutra conta. Só pode atribuir uma conta para "
                                             "cada armazem/utilizador.");
    // No user counts as a value of its own in the pair: b without a user would equal a, and a with
    // user 5 would equal b. Both edits are refused, and one account without a user is left on
    // warehouse 2.
    QCOMPARE(SaveAccount(c, QStringLiteral("ana"), b, account(2, QVariant())).message, pairTaken);
    QCOMPARE(SaveAccount(c, QStringLiteral("ana"), a, account(2, 5)).message, pairTaken);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbContas_Bancarias WHERE armazem_id = 2 AND utilizador_id IS NULL")).toInt(), 1);

    // Removal: a client receipt refuses with its count; a free account goes.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, conta_id) VALUES (900, 1, ?)"), {a}));
    // The count is put into a fixed sentence, so a single receipt reads "existem 1 registos".
    QCOMPARE(RemoveAccount(c, QStringLiteral("ana"), a).message,
             QStringLiteral("Não é possível remover esta conta porque existem 1 registos dependentes nos recibos de clientes."));
    QVERIFY(RemoveAccount(c, QStringLiteral("ana"), b).done());
    // Saved without warehouse or user, so no rule on warehouses in use can answer in place of the
    // missing row.
    QCOMPARE(SaveAccount(c, QStringLiteral("ana"), b, account(QVariant(), QVariant())).message, RemovedMeanwhile());
    QVERIFY(!c.InTransaction());
}

void TstCommercialEngine::priceTypes()
{
    FIXTURE();
    qv::db::Connection& c = f.c();
    // New: the counter's number, ADD_TIPO_PRECO once, the name as typed.
    const int next = f.scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'preco_tipo_id'")).toInt();
    // The outer spaces show that the name is not trimmed, and the apostrophe would break a
    // statement that had the text pasted into it.
    Outcome o = NewPriceType(c, QStringLiteral(" Preço d'Armazém "));
    QVERIFY2(o.done(), qPrintable(o.message + o.message));
    QCOMPARE(o.id, qint64(next));
    QCOMPARE(procedureCalls(), (QList<QPair<QString, qint64>>{{"ADD_TIPO_PRECO", next}}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT descrit FROM tbProdutos_Precos_Tipos WHERE tipo_id = ?"), {next}).toString(),
             QStringLiteral(" Preço d'Armazém "));
    QVERIFY(RenamePriceType(c, qint32(o.id), QStringLiteral("Preço de Armazém")).done());

    // The sale default with the products: only products priced in that type change their default.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbProdutos_Precos (produto_id, tipo_id, preco, predef) VALUES (1, ?, 4, 0)"), {next}));
    // The last argument extends the change to the products. Product 1 moves its default to the new
    // type, product 2 stays on type 1, and product 3 still has exactly one default. Among the
    // types a single one may carry predef_venda, so the earlier one must have lost it.
    QVERIFY(SetPriceDefault(c, next, PriceDefault::Sale, true).done());
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Precos_Tipos WHERE predef_venda = 1")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT tipo_id FROM tbProdutos_Precos WHERE produto_id = 1 AND predef = 1")).toInt(), next);
    QCOMPARE(f.scalar(QStringLiteral("SELECT tipo_id FROM tbProdutos_Precos WHERE produto_id = 2 AND predef = 1")).toInt(), 1);
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Precos WHERE produto_id = 3 AND predef = 1")).toInt(), 1);
    QVERIFY(SetPriceDefault(c, 3, PriceDefault::Cost, false).done());
    QCOMPARE(f.scalar(QStringLiteral("SELECT tipo_id FROM tbProdutos_Precos_Tipos WHERE predef_custo = 1")).toInt(), 3);

    // Removal: DELETE_TIPO_PRECO then the row, in one transaction.
    procedureCalls().clear();
    // The double records the call and deletes nothing, so the checks here cover the call and the
    // type's own row, not its prices.
    QVERIFY(RemovePriceType(c, qint32(o.id)).done());
    QCOMPARE(procedureCalls(), (QList<QPair<QString, qint64>>{{"DELETE_TIPO_PRECO", next}}));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Precos_Tipos WHERE tipo_id = ?"), {next}).toInt(), 0);
    QCOMPARE(RenamePriceType(c, qint32(o.id), QStringLiteral("x")).message, RemovedMeanwhile());

    // Without the counter row: refused, naming it, nothing written.
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'preco_tipo_id'")));
    const int count = f.scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Precos_Tipos")).toInt();
    o = NewPriceType(c, QStringLiteral("Sem contador"));
    // The quoted counter name must appear in the message, so that the user learns which row is
    // absent.
    QVERIFY(o.message.contains(QStringLiteral("\"preco_tipo_id\"")));
    QCOMPARE(f.scalar(QStringLiteral("SELECT Count(*) FROM tbProdutos_Precos_Tipos")).toInt(), count);
    QVERIFY(!c.InTransaction());
}

void TstCommercialEngine::costTypes()
{
    FIXTURE();
    qv::db::Connection& c = f.c();
    // The 3 is stored as the new row's iva_id. The blank row starts without a start date and with
    // 1 January 2010 as its end, so it cannot be saved again until a start is filled in.
    Outcome o = CreateBlankCostType(c, 3);
    QVERIFY2(o.done(), qPrintable(o.message));
    const qint32 id = qint32(o.id);
    std::optional<CostType> t = LoadCostType(c, id);
    QVERIFY(t);
    QCOMPARE(t->iva_id.toInt(), 3);
    QVERIFY(qv::IsNoDate(t->validade_inicio));
    QCOMPARE(t->validade_fim.date(), QDate(2010, 1, 1));

    // The checks in order: description, percentage, start, end.
    const QString desc = QStringLiteral("Não é possível gravar as informações sem indicar um descrição para este tipo de custo.");
    const QString perc = QStringLiteral("Não é possível gravar as informações porque o campo da percentagem de Iva deditível não é válido.");
    const QString start = QStringLiteral("Não é possível gravar as informações porque o campo da data de inicio de validade não está preenchido.");
    struct Case {
        const char* descrit;
        const char* perc;
        bool startFilled;
        QString message;
    };
    // The first case has three faults and must report the description. The percentage is a share
    // from 0 to 1, both ends allowed: "1,0001" and "-0,01" fall just outside. Three spaces pass as
    // a description, since only an empty one is refused. Keep that case last: the stored values
    // read after the loop are the ones it leaves.
    const Case cases[] = {{"", "", false, desc},          {"Água", "", false, perc},      {"Água", "1,0001", true, perc},
                          {"Água", "-0,01", true, perc},  {"Água", "1", false, start},    {"Água", "0", true, QString()},
                          {"Água", "1", true, QString()}, {"   ", "0,5", true, QString()}};
    for (const Case& k : cases) {
        // Each case starts from the row as first loaded, so no field carries over from the case
        // before it.
        CostType x = *t;
        x.descrit = QString::fromUtf8(k.descrit);
        x.perc = QLatin1String(k.perc);
        x.validade_inicio = k.startFilled ? QDateTime(QDate(2024, 1, 1), QTime(0, 0)) : qv::NoDate();
        o = SaveCostType(c, id, x);
        QCOMPARE(o.message, k.message);
        QCOMPARE(o.done(), k.message.isEmpty());
    }
    // The last save: a blank description stored as Null, the share exact.
    QVERIFY(f.scalar(QStringLiteral("SELECT descrit FROM tbCustos_Tipos WHERE custo_tipo_id = ?"), {id}).isNull());
    // Compared as text with four decimals, which shows that "0,5" was stored exactly and not as a
    // rounded binary fraction.
    QCOMPARE(qv::Currency::fromVariant(f.scalar(QStringLiteral("SELECT perc_iva_dedutivel FROM tbCustos_Tipos WHERE custo_tipo_id = ?"), {id}))
                 ->toString(),
             QStringLiteral("0.5000"));

    // Removal: a type with one cost refused with 1; a free one goes.
    QVERIFY(f.exec(QStringLiteral("INSERT INTO tbCustos (custo_tipo_id, valor) VALUES (?, 10)"), {id}));
    QCOMPARE(RemoveCostType(c, id).message,
             QStringLiteral("Não é possível remover esta rúbrica porque existem 1 registos dependentes deste tipo de custo."));
    // With its only cost gone the same type can be removed, which shows that the dependent row was
    // the sole obstacle.
    QVERIFY(f.exec(QStringLiteral("DELETE FROM tbCustos WHERE custo_tipo_id = ?"), {id}));
    QVERIFY(RemoveCostType(c, id).done());
    // Filled with values that pass all the checks, because a description or date refusal would
    // otherwise hide the answer about the missing row.
    CostType x = *t;
    x.descrit = QStringLiteral("Água");
    x.perc = QStringLiteral("0");
    x.validade_inicio = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    QCOMPARE(SaveCostType(c, id, x).message, RemovedMeanwhile());
}

void TstCommercialEngine::colours()
{
    FIXTURE();
    qv::db::Connection& c = f.c();
    // Id 0 inserts. Unlike price type names, this name is trimmed, and a code made of blanks
    // becomes Null.
    Outcome o = SaveAttribute(c, Colours(), 0, QStringLiteral("  Verde "), QStringLiteral("  "));
    QVERIFY2(o.done(), qPrintable(o.message));
    QCOMPARE(f.scalar(QStringLiteral("SELECT descrit FROM tbProdutos_Cores WHERE cor_id = ?"), {o.id}).toString(), QStringLiteral("Verde"));
    QVERIFY(f.scalar(QStringLiteral("SELECT code FROM tbProdutos_Cores WHERE cor_id = ?"), {o.id}).isNull());
    // Sizes go through the same functions as colours; the first argument picks the catalogue. A
    // nonzero id updates the existing row.
    QVERIFY(SaveAttribute(c, Sizes(), 1, QStringLiteral("XS"), QStringLiteral("XS")).done());
    QVERIFY(RemoveAttribute(c, Colours(), qint32(o.id)).done());
    QCOMPARE(SaveAttribute(c, Colours(), qint32(o.id), QStringLiteral("Verde"), QString()).message, RemovedMeanwhile());
}

namespace {
/** Opens a new warehouse on a connection of its own, at the signal. */
class WarehouseOpener : public qv::test::ConnectionThread {
public:
    // Written in the thread and read by the test after wait(), so it needs no lock. A connection
    // that cannot open leaves a failure here, whose reason the test prints.
    Outcome result;
    void work(qv::db::Connection& c) override { result = CreateWarehouse(c); }
    void cannotOpen(const QString& why) override { result = Outcome::Fail(why); }
};

/** Numbers documents of a series as the billing writers do: take and documento_no in one transaction, in
 *  warehouse 1, whose series the counter row numbers. */
class Numberer : public qv::test::ConnectionThread {
public:
    // Keeps the clients' document ids apart: client 7 inserts 107000 to 107024. With count under
    // 1000 the ranges do not overlap, so a clash can come from documento_no alone.
    int index = 0;
    int count = 0;
    // Empty means that all the documents were written; the test reads it after wait().
    QString error;
    void cannotOpen(const QString& why) override { error = why; }
    void work(qv::db::Connection& c) override
    {
        for (int i = 0; i < count; ++i) {
            // One transaction for each document. The number taken and the document that uses it
            // become visible together, or neither does, and the other clients get their turn
            // between two documents.
            qv::db::Transaction t(c);
            const std::optional<qint64> n = qv::db::Counters::Take(c, QStringLiteral("corrida_no"));
            // The order of the conditions matters: the number is used once it is known to exist,
            // and the commit is tried once the insert has succeeded. The first failure ends this
            // client.
            if (!n || c.Execute(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no) "
                                               "VALUES (1, ?, 60, ?)"),
                                {100000 + 1000 * index + i, QString::number(*n)})
                    < 0
                || !t.commit()) {
                error = c.LastErrorText();
                return;
            }
        }
    }
};
} // namespace

void TstCommercialEngine::concurrentWarehouses()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // Declared before the threads, which hold a pointer to it, so it is destroyed after them.
    QSemaphore go;
    WarehouseOpener a, b;
    a.values = b.values = db.values();
    a.go = b.go = &go;
    a.start();
    b.start();
    // One permit for each thread, released after both were started, so that they reach
    // CreateWarehouse as close together as possible.
    go.release(2);
    QVERIFY(a.wait(60000) && b.wait(60000));
    QVERIFY2(a.result.done() && b.result.done(), qPrintable(a.result.message + b.result.message));
    // Either thread may win, so the ids are compared as a set. Over a highest key of 7 the first
    // gets 8, and the second, having waited, gets 9; if both had read 7, the set would hold 8
    // alone.
    QCOMPARE((QSet<qint64>{a.result.id, b.result.id}), (QSet<qint64>{8, 9}));
}

void TstCommercialEngine::concurrentNumbering()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    // SetDocumentCounter finds the documents of a series through the type's doc_name, so it has to
    // equal the counter's name.
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (60, 'Corrida', 1, 'corrida_no')")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('corrida_no', 1)")) >= 0);
    QList<Numberer*> clients;
    for (int i = 0; i < 8; ++i) {
        auto* n = new Numberer;
        n->values = db.values();
        n->index = i;
        n->count = 25;
        clients << n;
        n->start();
    }
    // Meanwhile the administrator keeps lowering the counter by one.
    bool running = true;
    // Goes round until every client has finished, and at least once. A number lowered between a
    // client's take and its commit would be handed out a second time; that is the race this loop
    // provokes.
    while (running) {
        const QString current = c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'corrida_no'")).toString();
        // The value was read without a lock and may be out of date by now. A refusal is therefore
        // expected and ignored; a database failure is not.
        const Outcome o = *SetDocumentCounter(c, QStringLiteral("corrida_no"), QString::number(current.toInt() - 1));
        QVERIFY2(!o.failed(), qPrintable(o.message));
        running = false;
        for (Numberer* n : clients)
            running = running || !n->isFinished();
    }
    // Waiting comes before reading error and before qDeleteAll: destroying a QThread that still
    // runs aborts the program.
    for (Numberer* n : clients) {
        QVERIFY(n->wait(60000));
        QVERIFY2(n->error.isEmpty(), qPrintable(n->error));
    }
    qDeleteAll(clients);
    // 8 clients with 25 documents each make 200. The first count shows that none was lost, the
    // second that no number was used twice.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(*) FROM tbDocumentos WHERE tipo_doc_id = 60")).toInt(), 200);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT Count(DISTINCT documento_no) FROM tbDocumentos WHERE tipo_doc_id = 60")).toInt(), 200);
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in a
// .cpp, and without it the slots would have no meta-object to be found through.
QTEST_MAIN(TstCommercialEngine)
#include "tst_commercialengine.moc"
