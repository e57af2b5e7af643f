// Mailing batches on both backends: building (numbers, recipients, counter, refusals, two builders at
// once), publishing (the document's bytes, the addressee renewal, every refusal leaving an earlier
// document as it was) and the letter merge's amounts and bodies.
#include "capturereporter.h"
#include "currency.h"
#include "mailingbatch.h"
#include "mailingpublish.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "recordset.h"
#include "rtfreader.h"
#include "testsupport.h"
#include <QtTest>
#include <thread>

using namespace letters;

namespace {

// Fixture writes the "Templates" value under this key, and publishRefusals empties and restores it
// there.
const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
// Prolog, the addressee, a table whose row repeats per notice, the total; ends in CR LF.
const QByteArray kTemplate = "{\\rtf1 P\\pard <<nome>>/<<titulo_mailling>>/<<codigo>> <<localidade>>\\par X\\row R <<recibo_no>> "
                             "<<premio_total>> Y\\row Z <<sum_premio_total>>}\r\n";

// An unopenable file yields the text "<missing>", so a byte comparison cannot mistake an absent
// document for an empty one.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The parent folder may not exist yet: publishRefusals puts an earlier document into Reports
    // before anything has been published there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QVERIFY returns from this helper alone. The test is marked as failed, but its caller carries
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

/** A database with contacts, addresses, policies and four receipts of March 2030 of its own; the
 *  mailing types replaced by the fixture's; the Templates folder in the sandbox; "sa" holds both rights. */
struct Fixture {
    // The members are initialised in the order of their declaration, so the sandbox folders exist
    // before the database is opened. The rows, the template and the registry value are then added
    // one after the other, as later rows need the ids of earlier ones.
    explicit Fixture(const QString& backend) : db(backend)
    {
        // Without a database the ids stay 0 and nothing is written. The constructor cannot skip a
        // test, so tests check db.ok() before they use the fixture.
        if (!db.ok())
            return;
        qv::db::Connection& c = db.connection();
        // Starting 100 above the highest id keeps clear of contacts the database already holds. On
        // an empty table COALESCE gives 0, so the three ids are 100, 101 and 102.
        a = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(contacto_id), 0) + 100 FROM tbContactos")).toLongLong();
        b = a + 1;
        insurer = a + 2;
        const QString contact = QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, "
                                               "created_by, modified_by) VALUES (?, ?, ?, ?, ?, 'sa', 'sa')");
        c.Execute(contact, {a, u"Ana Çá"_qs, 1, "AC", "200"});
        c.Execute(contact, {b, u"Brás & Filhos"_qs, 2, "BF", "300"});
        c.Execute(contact, {insurer, u"Seguros Sul"_qs, 2, "SS", "400"});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, sexo_id) VALUES (?, 'Ana', 2)"), {a});
        c.Execute(QStringLiteral("INSERT INTO tbContactos_Moradas_Cpostais (codigo, localidade) VALUES ('4000-001', 'Porto')"));
        // The row just inserted has the highest id, as the ids rise.
        const QVariant porto = c.Scalar(QStringLiteral("SELECT MAX(cpostal_id) FROM tbContactos_Moradas_Cpostais"));
        const QString address = QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal_id, cpostal, localidade_descrit, "
                                               "morada_default) VALUES (?, ?, ?, ?, ?, ?)");
        // Ana's two addresses hold the postal code in the two possible ways: this one through
        // cpostal_id, the next as text in its own columns. The letters in publish() must print
        // "4000-001 Porto" and "1000-002 Lisboa" from them.
        c.Execute(address, {a, "Rua A1", porto, QVariant(), QVariant(), 1});
        a1 = lastMorada();
        c.Execute(address, {a, "Rua A2", QVariant(), "1000-002", "Lisboa", 0});
        a2 = lastMorada();
        // B's single address is not marked as default, yet T4 must go to it, so an address has to
        // be found without the mark.
        c.Execute(address, {b, "Rua B1", QVariant(), "2000-003", u"Évora"_qs, 0});
        b1 = lastMorada();
        c.Execute(address, {insurer, "Sede", QVariant(), "1100-004", "Lisboa", 1});
        policy = c.Scalar(QStringLiteral("SELECT COALESCE(MAX(apolice_id), 0) + 1 FROM tbClientes_Apolices")).toLongLong();
        const QString pol = QStringLiteral("INSERT INTO tbClientes_Apolices (apolice_id, contacto_id, apolice_no, seguradora_id, envio_contacto_id, "
                                           "envio_morada_id) VALUES (?, ?, ?, ?, ?, ?)");
        // With no mailing contact on the policy, its receipts T1 and T2 go to the receipt's own
        // contact and that contact's default address (a, a1).
        c.Execute(pol, {policy, a, "P1", insurer, QVariant(), QVariant()});
        c.Execute(pol, {policy + 1, b, "P2", insurer, a, a2}); // B's policy writes to Ana's second address
        // Zeros must count as no mailing contact, just as the NULLs of the first policy do: T4 is
        // expected at (b, b1).
        c.Execute(pol, {policy + 2, b, "P3", insurer, 0, 0});
        // T1..T4 in recibo_id order; the pairs they go to: (a, a1), (a, a1), (a, a2), (b, b1).
        receipt(policy, a, "T1", "2030-03-10 10:00:00", "1234.5");
        receipt(policy, a, "T2", "2030-03-11 10:00:00", "10");
        receipt(policy + 1, b, "T3", "2030-03-12 10:00:00", "20.25");
        // The last second of the range, which must still be included. T5 is one second later and
        // must stay out.
        receipt(policy + 2, b, "T4", "2030-03-31 23:59:59", "5");
        receipt(policy + 2, b, "T5", "2030-04-01 00:00:00", "7"); // the day after the range
        c.Execute(QStringLiteral("DELETE FROM tbMailling_Tipos"));
        c.Execute(QStringLiteral("INSERT INTO tbMailling_Tipos (tipo_id, descrit, doc, doc_negativo) VALUES (1, 'Recibos', 'aviso.doc', NULL)"));
        // There is no WHERE, so every counter row holds 41 and the first number a build gives out
        // is 42.
        c.Execute(QStringLiteral("UPDATE tbContadores SET mailling_no = 41"));
        templates = dirs.dataRoot() + QStringLiteral("/Templates");
        writeFile(templates + QStringLiteral("/aviso.doc"), kTemplate);
        modRegistry::DefinirValorString(kKey, QStringLiteral("Templates"), templates);
    }
    // Valid right after an insert into the table, when the highest morada_id is that of the new
    // row.
    qint64 lastMorada() { return db.connection().Scalar(QStringLiteral("SELECT MAX(morada_id) FROM tbContactos_Moradas")).toLongLong(); }
    // Adds a receipt of tipo_id 1 whose premium is also its whole debt. The premium must be text
    // that Currency::parse accepts, since its result is dereferenced at once.
    void receipt(qint64 apolice, qint64 contact, const char* no, const char* due, const char* premium)
    {
        db.connection().Execute(QStringLiteral("INSERT INTO tbClientes_Recibos (apolice_id, contacto_id, tipo_id, recibo_no, data_vencimento, "
                                               "premio_total, total_divida) VALUES (?, ?, 1, ?, ?, ?, ?)"),
                                {apolice, contact, no, QDateTime::fromString(QLatin1String(due), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                 QVariant::fromValue(*qv::Currency::parse(QLatin1String(premium))),
                                 QVariant::fromValue(*qv::Currency::parse(QLatin1String(premium)))});
    }
    // Selects T1 to T4: the condition keeps out receipts that were in the database before, and the
    // dates keep out T5, which meets the condition as well.
    BuildRequest request(bool grouped = true) const
    {
        BuildRequest r;
        r.type.key = QStringLiteral("#1");
        r.type.workingView = QStringLiteral("vwClientes_Recibos");
        r.type.strwhere = QStringLiteral("recibo_no LIKE 'T%'");
        r.type.data = QStringLiteral("data_vencimento");
        r.type.relatedId = QStringLiteral("recibo_id");
        r.from = QDate(2030, 3, 1);
        r.to = QDate(2030, 3, 31);
        r.grouped = grouped;
        r.user = QStringLiteral("sa");
        return r;
    }
    // Leaves relatedId and openOnFinish at their defaults, which here means the whole batch,
    // opened at the end. Tests change them on the returned copy.
    PublishRequest publish(qint64 lote, bool grouped = true) const
    {
        PublishRequest p;
        p.loteId = lote;
        p.grouped = grouped;
        p.user = QStringLiteral("sa");
        return p;
    }
    /** (recibo_no, mailling_no, contacto_id, morada_id) of a batch, by related_id. */
    QList<QVariantList> details(qint64 lote)
    {
        // Ordering by related_id gives the receipts in the order they were inserted, so index 0 is
        // T1 and index 3 is T4. The tests address rows by these positions.
        QList<QVariantList> out;
        const auto rs = db.connection().OpenRecordset(QStringLiteral("SELECT r.recibo_no, d.mailling_no, d.contacto_id, d.morada_id "
                                                                     "FROM tbMailling_Details d JOIN tbClientes_Recibos r ON r.recibo_id = d.related_id "
                                                                     "WHERE d.lote_id = ? ORDER BY d.related_id"),
                                                      {lote});
        // toLongLong turns a NULL contact or address into 0, so a test that must tell NULL from a
        // stored 0 has to query the column itself, as renewal() does.
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
            out << QVariantList{rs->Value(0).toString(), rs->Value(1).toLongLong(), rs->Value(2).toLongLong(), rs->Value(3).toLongLong()};
        return out;
    }
    // A table name cannot be bound as a parameter, so it is joined to the text. Pass literal names
    // here.
    qint64 count(const QString& table) { return db.connection().Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
    // The published document takes the template's file name, inside Reports on the sandbox
    // desktop.
    QString document() const { return dirs.desktop() + QStringLiteral("/Reports/aviso.doc"); }

    // Keep this first: members are built in this order and destroyed in reverse, so the sandbox
    // outlives the database and the recorders.
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db;
    qv::test::ScopedPrompter sp;
    qv::test::ProgressRecorder quietProgress; // the window a test does not look at
    qint64 a = 0, b = 0, insurer = 0, a1 = 0, a2 = 0, b1 = 0, policy = 0;
    QString templates;
};

// This has to be a macro: QSKIP and QVERIFY2 must return from the test function itself, and the
// fixture f must live in its scope. A test using it needs a _data slot that supplies the "backend"
// column.
#define NEED_BACKEND()                                                                                                         \
    QFETCH(QString, backend);                                                                                                  \
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                               \
        QSKIP("PostgreSQL not available");                                                                                     \
    Fixture f(backend);                                                                                                        \
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()))

} // namespace

// Qt Test runs the private slots in order and calls a test once per row of the _data slot of the
// same name. Tests on both backends get their rows from AddBackendRows; each run then builds a
// Fixture of its own.
class TstMailings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    // Runs before each data row too, so the number of reports a test expects counts from zero on
    // each backend.
    void init() { CaptureReporter::reports().clear(); }
    void numbering_data();
    void numbering();
    void restriction();
    void eventTypes_data() { qv::test::AddBackendRows(); }
    void eventTypes();
    void listingMatchesBatch_data() { qv::test::AddBackendRows(); }
    void listingMatchesBatch();
    void build_data() { qv::test::AddBackendRows(); }
    void build();
    void buildRefusals_data() { qv::test::AddBackendRows(); }
    void buildRefusals();
    void concurrentBuilds();
    void publish_data() { qv::test::AddBackendRows(); }
    void publish();
    void renewal_data() { qv::test::AddBackendRows(); }
    void renewal();
    void publishRefusals_data() { qv::test::AddBackendRows(); }
    void publishRefusals();
    void valuesNotSearchedAndUnopened_data() { qv::test::AddBackendRows(); }
    void valuesNotSearchedAndUnopened();
    void amounts_data();
    void amounts();
};

// Each row is traced over the four pairs in numbering(). Grouped after 41, the two equal pairs
// share 42, the same contact at another address takes 43 and the next contact 44.
void TstMailings::numbering_data()
{
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::newRow("grouped after 41") << true << qint64(41) << QList<qint64>{42, 42, 43, 44};
    QTest::newRow("separate after 41") << false << qint64(41) << QList<qint64>{42, 43, 44, 45};
    QTest::newRow("grouped from an empty counter") << true << qint64(0) << QList<qint64>{1, 1, 2, 3};
}

void TstMailings::numbering()
{
    QFETCH(bool, grouped);
    QFETCH(qint64, last);
    QFETCH(QList<qint64>, numbers);
    // Contact and address of each notice, with equal pairs next to each other. The third pair
    // differs from the second in its address alone, which must be enough for a new letter.
    const QList<QPair<qint64, qint64>> pairs{{5, 9}, {5, 9}, {5, 12}, {8, 3}};
    QCOMPARE(NumberLetters(pairs, last, grouped), numbers);
}

// Checks the text of the restriction without a database: the type's condition in parentheses, then
// the two date limits in the form each dialect needs.
void TstMailings::restriction()
{
    MailingType t;
    t.strwhere = QStringLiteral("activado <> 0");
    t.workingView = QStringLiteral("vwX");
    t.data = QStringLiteral("data_doc");
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    // T-SQL closes the range with an inclusive 23:59:59 on the last day. The comparison is exact,
    // down to the blank after the opening quote of each date.
    QCOMPARE(SummaryRestriction(qv::db::Dialect(qv::db::Backend::TSql), t, from, to),
             QStringLiteral("(activado <> 0) AND vwX.data_doc >= CONVERT(DATETIME,' 2024-03-01 0:00:00',102) AND "
                            "vwX.data_doc <= CONVERT(DATETIME,' 2024-03-31 23:59:59',102)"));
    // The range ends before midnight of the following day instead, so 31 March is covered up to
    // its last fraction of a second.
    QCOMPARE(SummaryRestriction(qv::db::Dialect(qv::db::Backend::SQLite), t, from, to),
             QStringLiteral("(activado <> 0) AND vwX.data_doc >= '2024-03-01 00:00:00' AND vwX.data_doc < '2024-04-01 00:00:00'"));
    t.strwhere.clear(); // no dangling " AND"
    QVERIFY(SummaryRestriction(qv::db::Dialect(qv::db::Backend::PostgreSQL), t, from, to).startsWith(QStringLiteral("vwX.data_doc >= ")));
}

// A condition with OR: the listing holds the batch's rows and no receipt outside the dates.
void TstMailings::listingMatchesBatch()
{
    NEED_BACKEND();
    qv::db::Connection& c = f.db.connection();
    BuildRequest r = f.request();
    // T5 stands first on purpose. AND binds tighter than OR, so without parentheses the dates
    // would limit T1 alone and T5 of 1 April would be listed too, giving two rows instead of one.
    r.type.strwhere = QStringLiteral("recibo_no = 'T5' OR recibo_no = 'T1'");
    const QString where = SummaryRestriction(c.dialect(), r.type, r.from, r.to);
    const auto listed = c.OpenRecordset(QStringLiteral("SELECT recibo_no FROM vwClientes_Recibos WHERE ") + where);
    QVERIFY2(listed, qPrintable(c.LastErrorText()));
    QCOMPARE(listed->RecordCount(), 1);
    QCOMPARE(listed->Value(0).toString(), QStringLiteral("T1"));
    const BuildResult built = BuildBatch(c, r);
    QVERIFY(built.done());
    QCOMPARE(built.details, listed->RecordCount());
}

// Builds the same four receipts from different states of the counter and checks numbers,
// recipients, messages and the counter left behind.
void TstMailings::build()
{
    NEED_BACKEND();
    qv::db::Connection& c = f.db.connection();
    struct Case {
        const char* name;
        const char* counter; // statement that sets the counter up
        bool grouped;
        QList<qint64> numbers;
        QVariant stored; // the counter afterwards (invalid: no row)
    };
    // A NULL counter behaves as 1, so the first letter is number 2. A missing row behaves as 0, so
    // numbering starts at 1, and the build does not create the row. In the other cases the counter
    // ends at the last number given.
    const Case cases[] = {
        {"grouped after 41", "UPDATE tbContadores SET mailling_no = 41", true, {42, 42, 43, 44}, 44},
        {"separate after 41", "UPDATE tbContadores SET mailling_no = 41", false, {42, 43, 44, 45}, 45},
        {"Null counter", "UPDATE tbContadores SET mailling_no = NULL", true, {2, 2, 3, 4}, 4},
        {"no counter row", "DELETE FROM tbContadores", true, {1, 1, 2, 3}, QVariant()},
    };
    for (const Case& k : cases) {
        QVERIFY(c.Execute(QLatin1String(k.counter)) >= 0);
        // A new recorder for each case, so that exactly one run is expected each time. It takes
        // over from the fixture's quiet one while it lives.
        qv::test::ProgressRecorder progress;
        f.sp.p.clear();
        const BuildResult r = BuildBatch(c, f.request(k.grouped));
        QVERIFY2(r.done(), k.name);
        QCOMPARE(r.details, 4);
        QCOMPARE(f.sp.p.messages(), QStringList{QStringLiteral("Lote construído com sucesso.")});
        QCOMPARE(c.InTransaction(), false); // committed before the message
        QCOMPARE(progress.runs().size(), 1);
        QCOMPARE(progress.runs()[0].calls.first(), QStringLiteral("Start(4, \"Construindo registos de Maillings ...\", \"Maillings\", 0)"));
        QCOMPARE(progress.runs()[0].advances, 4);
        QVERIFY(progress.runs()[0].closed);
        // Batches of earlier cases stay in the table, so the details are read for this batch
        // alone.
        const QList<QVariantList> d = f.details(r.loteId);
        QCOMPARE(d.size(), 4);
        // The recipients are the same in all cases: neither grouping nor the counter may change
        // who gets a notice. T3 goes to Ana's second address because B's policy says so.
        const QList<QPair<qint64, qint64>> to{{f.a, f.a1}, {f.a, f.a1}, {f.a, f.a2}, {f.b, f.b1}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(d[i][1].toLongLong(), k.numbers[i]);
            QCOMPARE(qMakePair(d[i][2].toLongLong(), d[i][3].toLongLong()), to[i]);
        }
        // DISTINCT must give a single value: if there are several counter rows, all of them have
        // to be updated together.
        const auto counter = c.OpenRecordset(QStringLiteral("SELECT DISTINCT mailling_no FROM tbContadores"));
        if (k.stored.isValid()) {
            QCOMPARE(counter->RecordCount(), 1);
            QCOMPARE(counter->Value(0).toLongLong(), k.stored.toLongLong());
        } else {
            QCOMPARE(counter->RecordCount(), 0);
            // Puts a row back after the DELETE, so a case added below would find one for its
            // UPDATE to change.
            QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('reposto', 0)")) == 1);
        }
        QCOMPARE(c.Scalar(QStringLiteral("SELECT created_by FROM tbMailling WHERE lote_id = ?"), {r.loteId}).toString(), QStringLiteral("sa"));
    }
}

// Separates two outcomes: refused() tells the user with a message and reports nothing, while
// failed() goes to the error reporter and shows no message. Neither may leave rows behind or move
// the counter.
void TstMailings::buildRefusals()
{
    NEED_BACKEND();
    qv::db::Connection& c = f.db.connection();
    qv::test::ProgressRecorder progress;
    // The baseline for the later comparisons, since the database may already hold batches.
    const qint64 batches = f.count(QStringLiteral("tbMailling"));

    // No row in range (also a start after the end): the message, nothing written, no progress window.
    for (const auto& [from, to] : {std::pair{QDate(2029, 1, 1), QDate(2029, 1, 31)}, std::pair{QDate(2030, 3, 31), QDate(2030, 3, 1)}}) {
        f.sp.p.clear();
        BuildRequest r = f.request();
        r.from = from;
        r.to = to;
        QVERIFY(BuildBatch(c, r).refused());
        QCOMPARE(f.sp.p.messages(),
                 QStringList{QStringLiteral("Não é possível processar o lote porque não existem registos para as restrições indicadas.")});
    }
    QCOMPARE(progress.runs().size(), 0);

    // A condition the source refuses: everything rolled back, the counter kept, the report.
    BuildRequest bad = f.request();
    bad.type.strwhere = QStringLiteral("coluna_que_nao_existe = 1");
    // Cleared once for both failures below; the last check of this part then proves that neither
    // showed a message.
    f.sp.p.clear();
    QVERIFY(BuildBatch(c, bad).failed());
    QCOMPARE(CaptureReporter::reports().size(), 1);
    // Entry 3 of a captured report is compared with the name of the procedure it was reported
    // under.
    QCOMPARE(CaptureReporter::reports()[0][3], QStringLiteral("Command9_Click"));
    // A source name that is not a plain identifier is refused before any SQL.
    bad = f.request();
    bad.type.workingView = QStringLiteral("vwClientes_Recibos; DROP TABLE tbMailling");
    QVERIFY(BuildBatch(c, bad).failed());
    QCOMPARE(CaptureReporter::reports().size(), 2);
    QCOMPARE(f.count(QStringLiteral("tbMailling")), batches);
    QCOMPARE(f.count(QStringLiteral("tbMailling_Details")), qint64(0));
    // Still the fixture's 41: a failed build must not use up numbers.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT MAX(mailling_no) FROM tbContadores")).toLongLong(), qint64(41));
    QVERIFY(!c.InTransaction());
    QVERIFY(f.sp.p.messages().isEmpty());

    // A caller's open transaction is joined, never ended.
    QVERIFY(c.BeginTrans());
    // The build succeeds inside the caller's transaction and leaves it open, so the rollback below
    // takes the new batch away again. A commit inside BuildBatch would show up in the final count.
    QVERIFY(BuildBatch(c, f.request()).done());
    QVERIFY(c.InTransaction());
    QVERIFY(c.RollbackTrans());
    QCOMPARE(f.count(QStringLiteral("tbMailling")), batches);
}

// Needs two sessions on one database and a lock that makes the second wait. It runs on PostgreSQL
// alone and therefore has no _data slot.
void TstMailings::concurrentBuilds()
{
    if (!qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    Fixture f(QStringLiteral("postgres"));
    QVERIFY2(f.db.ok(), qPrintable(f.db.error()));
    qv::db::Connection& first = f.db.connection();
    // BuildBatch joins this transaction and does not commit, so the counter stays locked after the
    // first build has returned. This makes the overlap certain instead of a matter of timing.
    QVERIFY(first.BeginTrans());
    const BuildResult one = BuildBatch(first, f.request(false)); // holds the counter's lock until its commit
    QVERIFY(one.done());
    BuildResult two;
    // Atomic because the thread writes it while the test reads it. The result in two is a plain
    // variable and may be read only after join().
    std::atomic<bool> done = false;
    std::thread other([&] {
        // A connection of its own gives the thread a separate session. On the first connection
        // there would be no lock to wait for.
        qv::db::Connection second;
        if (second.Open(f.db.values()))
            two = BuildBatch(second, f.request(false));
        second.Close();
        done = true;
    });
    // Gives the second builder time to connect and reach the counter. Had it not been held up
    // there, done would be true by now.
    QTest::qWait(500);
    QVERIFY(!done); // waiting for the first builder's counter
    QVERIFY(first.CommitTrans());
    other.join();
    QVERIFY(two.done());
    // Four separate letters each: 42 to 45, then 46 to 49. Had the second builder read 41 before
    // the first one's commit, both would have given out 42 to 45.
    QCOMPARE(one.firstNumber, qint64(42));
    QCOMPARE(one.lastNumber, qint64(45));
    QCOMPARE(two.firstNumber, qint64(46));
    QCOMPARE(two.lastNumber, qint64(49));
}

// Publishes one batch three ways: grouped, one letter per notice, and a single letter. Each run
// replaces the document of the one before.
void TstMailings::publish()
{
    NEED_BACKEND();
    qv::db::Connection& c = f.db.connection();
    const BuildResult built = BuildBatch(c, f.request());
    QVERIFY(built.done());
    qv::test::ProgressRecorder progress;
    f.sp.p.clear();
    const PublishResult r = Abrir_Lote(c, f.publish(built.loteId));
    QVERIFY(r.done());
    QCOMPARE(r.document, f.document());
    // T1 and T2 go to the same contact and address and share a letter, whose total is 1234.50 +
    // 10.00 = 1244.50. T3 and T4 have one each.
    QCOMPARE(r.letters, 3);
    // Five pieces, each ending CR LF; the template's own CR LF and "}" dropped; amounts unescaped, euro as 0x80.
    const QByteArray expected = "{\\rtf1 P\r\n"
                                "\\pard Ana \\'c7\\'e1/Exmo(a) Senhor(a)/4000-001 Porto\\par X\\row R T1 \x80 1.234,50 Y\\row R T2 \x80 10,00 Y"
                                "\\row Z \x80 1.244,50\\page\r\n"
                                "\\pard Ana \\'c7\\'e1/Exmo(a) Senhor(a)/1000-002 Lisboa\\par X\\row R T3 \x80 20,25 Y\\row Z \x80 20,25\\page\r\n"
                                "\\pard Br\\'e1s & Filhos/Exmos Senhores/2000-003 \\'c9vora\\par X\\row R T4 \x80 5,00 Y\\row Z \x80 5,00\r\n"
                                "}\r\n";
    QCOMPARE(readAll(f.document()), expected);
    QCOMPARE(progress.runs().size(), 1);
    QCOMPARE(progress.runs()[0].calls.first(), QStringLiteral("Start(4, \"Publicando as cartas ...\", \"Maillings\", 0)"));
    // Progress counts notices, not letters: four steps for three letters.
    QCOMPARE(progress.runs()[0].advances, 4);
    QVERIFY(progress.runs()[0].closed);
    // Success shows no message; the single prompt recorded is the request to open the document.
    QCOMPARE(f.sp.p.shown.size(), 1);
    QCOMPARE(f.sp.p.shown[0].kind, QStringLiteral("Open"));
    QCOMPARE(f.sp.p.shown[0].text, f.document());

    // Separate, one letter per notice; Related_ID keeps only that notice's letter; nothing opened.
    PublishRequest p = f.publish(built.loteId, false);
    p.openOnFinish = false;
    f.sp.p.clear();
    // The batch was built grouped, with T1 and T2 under one number, yet publishing it separately
    // gives four letters. The grouping is decided by the publish request.
    QCOMPARE(Abrir_Lote(c, p).letters, 4);
    QVERIFY(f.sp.p.shown.isEmpty());
    // relatedId takes the mailling_id of a detail, not a receipt's id. The highest one in the
    // batch belongs to T4.
    p.relatedId = c.Scalar(QStringLiteral("SELECT MAX(mailling_id) FROM tbMailling_Details WHERE lote_id = ?"), {built.loteId}).toLongLong();
    const PublishResult one = Abrir_Lote(c, p);
    QCOMPARE(one.letters, 1);
    QVERIFY(qv::rtf::ToPlainText(QString::fromLatin1(readAll(f.document()))).contains(QStringLiteral("R T4")));
}

// A name holding another field's token prints as it is (the letter is merged in one pass); a letter that
// nothing on the desktop opens says where it was written.
void TstMailings::valuesNotSearchedAndUnopened()
{
    NEED_BACKEND();
    qv::db::Connection& c = f.db.connection();
    writeFile(f.templates + QStringLiteral("/aviso.doc"), "{\\rtf1 P\\pard <<nome>>|<<morada>>\\par X\\row R <<recibo_no>> Y\\row Z}\r\n");
    // The name also carries braces, which are RTF group marks. They must come out escaped, or they
    // would upset the groups of the document.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContactos SET nome_union = '<<morada>> }{' WHERE contacto_id = ?"), {f.a}) == 1);
    const BuildResult built = BuildBatch(c, f.request());
    QVERIFY(built.done());
    f.sp.p.clear();
    // Answers the request to open with false, as if nothing could open the file, and gives an
    // invalid QVariant for other prompts.
    f.sp.p.handler = [](const qv::PromptRecord& p) { return p.kind == QLatin1String("Open") ? QVariant(false) : QVariant(); };
    const PublishResult r = Abrir_Lote(c, f.publish(built.loteId));
    f.sp.p.handler = nullptr;
    QVERIFY(r.done());
    const QByteArray doc = readAll(f.document());
    // A second pass over the merged text would have turned the token in the name into "Rua A1".
    // That address may appear only where the template itself asks for it.
    QVERIFY2(doc.contains("\\pard <<morada>> \\}\\{|Rua A1\\par X\\row R T1 Y"), doc.constData());
    QCOMPARE(f.sp.p.notices(), QStringList{QStringLiteral("Não foi possível abrir o documento. Foi gravado em: ") + f.document()});
}

// Changes contacts between building and publishing: Abrir_Lote must look the addressees up again,
// store them in the details and print the letters with them.
void TstMailings::renewal()
{
    NEED_BACKEND();
    qv::db::Connection& c = f.db.connection();
    // Built with separate numbers, so that mailling_no identifies a single detail in the query
    // further down.
    const BuildResult built = BuildBatch(c, f.request(false));
    QVERIFY(built.done());
    // The mailing contact of B's policy changes to B itself (no address): T3 now goes to B's own address.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbClientes_Apolices SET envio_contacto_id = ?, envio_morada_id = NULL WHERE apolice_id = ?"),
                      {f.b, f.policy + 1}) == 1);
    // T2's detail lost its contact: it is taken again from the receipt. T4's receipt and detail have none:
    // no letter for it, and the end says so.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbMailling_Details SET contacto_id = NULL, morada_id = NULL WHERE lote_id = ? "
                                     "AND related_id IN (SELECT recibo_id FROM tbClientes_Recibos WHERE recibo_no IN ('T2', 'T4'))"),
                      {built.loteId}) == 2);
    // The policy is cleared as well as the contact, so that T4 cannot get an addressee from there
    // either.
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbClientes_Recibos SET contacto_id = NULL, apolice_id = NULL WHERE recibo_no = 'T4'")) >= 1);
    f.sp.p.clear();
    const PublishResult r = Abrir_Lote(c, f.publish(built.loteId, false));
    QVERIFY(r.done());
    QCOMPARE(r.letters, 3);
    QCOMPARE(r.withoutAddressee, 1);
    const QList<QVariantList> d = f.details(built.loteId);
    QCOMPARE(qMakePair(d[1][2].toLongLong(), d[1][3].toLongLong()), qMakePair(f.a, f.a1));
    // This detail pointed to Ana's second address (a, a2) when the batch was built.
    QCOMPARE(qMakePair(d[2][2].toLongLong(), d[2][3].toLongLong()), qMakePair(f.b, f.b1));
    QCOMPARE(d[3][2].toLongLong(), qint64(0)); // stored as NULL
    QVERIFY(c.Scalar(QStringLiteral("SELECT contacto_id FROM tbMailling_Details WHERE lote_id = ? AND mailling_no = ?"),
                     {built.loteId, d[3][1]}).isNull());
    QVERIFY(f.sp.p.messages().join(u'|').contains(QStringLiteral("1 aviso(s) do lote não tinham destinatário")));
    // Page breaks stand between letters, so three letters give three parts, and index 2 is T3's,
    // as T4 has none.
    const QStringList letters = QString::fromLatin1(readAll(f.document())).split(QStringLiteral("\\page"));
    QCOMPARE(letters.size(), 3);
    QVERIFY(qv::rtf::FragmentToPlainText(letters[2]).contains(u"Brás & Filhos/Exmos Senhores/2000-003 Évora"_qs));
}

// Breaks one condition at a time, checks the answer and restores it before the next. All steps
// share one batch and one request, so a step left unrestored would change the results after it.
void TstMailings::publishRefusals()
{
    NEED_BACKEND();
    qv::db::Connection& c = f.db.connection();
    const BuildResult built = BuildBatch(c, f.request());
    QVERIFY(built.done());
    writeFile(f.document(), "anterior");
    // Returns "<escrito>" when the document was written, otherwise the messages joined by "|". An
    // empty string thus means the publishing failed without telling the user anything.
    const auto refusal = [&](const PublishRequest& p) {
        f.sp.p.clear();
        const PublishResult r = Abrir_Lote(c, p);
        return r.done() ? QStringLiteral("<escrito>") : f.sp.p.messages().join(u'|');
    };
    PublishRequest p = f.publish(built.loteId);

    PublishRequest noRight = p;
    noRight.user = QStringLiteral("sem_grupo");
    QVERIFY(refusal(noRight).startsWith(QStringLiteral("Não tem permissões para abrir lotes de mailings")));
    // Refers to the refusal just made: the lambda clears the recorded prompts before each call,
    // not after it.
    QCOMPARE(f.sp.p.shown[0].title, QStringLiteral("Sistema de Segurança"));
    QCOMPARE(refusal(f.publish(0)), QStringLiteral("Não foi possível abrir o lote especificado."));
    PublishRequest noLetter = p;
    // An id that no detail has leaves nothing to print, which is answered as an empty batch.
    noLetter.relatedId = 999999;
    QCOMPARE(refusal(noLetter), QStringLiteral("O lote que pretende abrir está vazio."));

    const QString missing = QStringLiteral("Não é possivel abrir o lote pretendido porque não foi possível encontrar o ficheiro de template "
                                           "especificado.");
    // Names with a folder part get the same answer as a file that is not there.
    for (const char* doc : {"falta.doc", "../aviso.doc", "sub/aviso.doc"}) {
        c.Execute(QStringLiteral("UPDATE tbMailling_Tipos SET doc = ? WHERE tipo_id = 1"), {QLatin1String(doc)});
        QCOMPARE(refusal(p), missing);
    }
    c.Execute(QStringLiteral("UPDATE tbMailling_Tipos SET doc = 'aviso.doc' WHERE tipo_id = 1"));
    // An empty value brings two messages in this order: first the missing setting, then the
    // template that cannot be found without it.
    modRegistry::DefinirValorString(kKey, QStringLiteral("Templates"), QString());
    QCOMPARE(refusal(p), QStringLiteral("Erro nas definições do Registry, não está definida a string de Templates.|") + missing);
    modRegistry::DefinirValorString(kKey, QStringLiteral("Templates"), f.templates);

    // The contacts listed in tbEmpresas must have a tax number before anything is printed. The
    // fixture's own contacts are not added to that table.
    c.Execute(QStringLiteral("UPDATE tbContactos SET no_contribuinte = NULL WHERE contacto_id IN (SELECT contacto_id FROM tbEmpresas)"));
    QVERIFY(refusal(p).startsWith(QStringLiteral("Não é possivel imprimir este documento porque não está definido o 'Nº de Contribuinte'")));
    c.Execute(QStringLiteral("UPDATE tbContactos SET no_contribuinte = '501234567' WHERE contacto_id IN (SELECT contacto_id FROM tbEmpresas)"));

    // Without the paragraph and row marks the template cannot be divided into its parts. This goes
    // to the error reporter, so the expected message is empty.
    writeFile(f.templates + QStringLiteral("/aviso.doc"), "{\\rtf1 sem paragrafos}");
    QCOMPARE(refusal(p), QString());
    // Exactly one report also proves that the refusals before it were answered by message alone.
    QCOMPARE(CaptureReporter::reports().size(), 1);
    QCOMPARE(CaptureReporter::reports()[0][3], QStringLiteral("Abrir_Lote"));
    QCOMPARE(readAll(f.document()), QByteArray("anterior")); // every refusal so far left it alone
    writeFile(f.templates + QStringLiteral("/aviso.doc"), kTemplate);

    // The output held: a folder at its path.
    QVERIFY(QFile::remove(f.document()));
    // A file cannot be opened for writing where a folder stands, which gives the same answer as a
    // document held open elsewhere.
    QVERIFY(QDir().mkpath(f.document()));
    QCOMPARE(refusal(p), QStringLiteral("Não é possivel abrir o lote de cartas pretendido porque este já se encontra aberto."));
    QVERIFY(QDir().rmdir(f.document()));
    // With everything restored the same request succeeds, which shows that each refusal came from
    // the condition changed for it.
    QCOMPARE(refusal(p), QStringLiteral("<escrito>"));
}

// Each row gives one amount and the body, sign and total expected for its type. With a single
// notice the row's amount and the total are equal.
void TstMailings::amounts_data()
{
    QTest::addColumn<int>("batch");
    QTest::addColumn<int>("own");     // the detail's tipo_id
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // body, row's amount and total as the letter prints them
    // Rounded to cents before the body is chosen: -0.006 becomes -0.01 and takes the negative
    // body, while the -0.004 of the next row becomes 0.00 and keeps the positive one, though its
    // minus sign is still printed.
    QTest::newRow("payment rounding to a credit") << 2 << 2 << "pago" << "-0.006" << u"NEG \x20ac - 0,01 \x20ac - 0,01"_qs;
    QTest::newRow("payment rounding to zero") << 2 << 2 << "pago" << "-0.004" << u"POS \x20ac - 0,00 \x20ac - 0,00"_qs;
    QTest::newRow("charge in debt") << 1 << 1 << "total_divida" << "-1234.5" << u"NEG \x20ac - 1.234,50 \x20ac - 1.234,50"_qs;
    // In type 3 a positive premium counts as money returned: negative body and a minus sign. Type
    // 5 below also takes the negative body but prints the amount without a sign.
    QTest::newRow("return in a type 3 batch") << 3 << 3 << "premio_total" << "10" << u"NEG \x20ac - 10,00 \x20ac - 10,00"_qs;
    QTest::newRow("type 5 premium") << 5 << 5 << "premio_total" << "10" << u"NEG \x20ac 10,00 \x20ac 10,00"_qs;
    QTest::newRow("type 4 premium") << 4 << 4 << "premio_total" << "10" << u"POS \x20ac 10,00 \x20ac 10,00"_qs;
    QTest::newRow("debt of a claim") << 6 << 6 << "divida" << "7" << u"POS \x20ac 7,00 \x20ac 7,00"_qs;
}

// Merges one letter from a row made in memory, so no batch or receipt is needed and a single
// backend will do.
void TstMailings::amounts()
{
    QFETCH(int, batch);
    QFETCH(int, own);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    QVERIFY2(db.ok(), qPrintable(db.error()));
    // The row holds just the amount column under test. Tokens that find no value stay in the
    // letter and are removed before the comparison.
    const auto rows = qv::db::Recordset::FromRows(QStringList{"mailling_id", "mailling_no", "contacto_id", "tipo_id", "recibo_no", column},
                                                  {QVector<QVariant>{-1, 1, 5, own, "N1", QVariant::fromValue(*qv::Currency::parse(value))}});
    LetterMerge m;
    m.batchType = batch;
    m.body = QStringLiteral("POS \\row <<recibo_no>> <<premio_total>><<pago>><<divida>> \\row <<sum_premio_total>><<sum_pago>><<sum_divida>>");
    // mid(3) drops "POS", so the two bodies differ in their first word alone, and that word tells
    // which one was chosen.
    m.negativeBody = QStringLiteral("NEG") + m.body.mid(3);
    m.fixedDate = QStringLiteral("1 janeiro 2030");
    QString letter, error;
    int used = 0, advances = 0;
    bool hasContact = false;
    rows->MoveFirst();
    // merge starts at the current row and moves past the rows it uses. With one row the recordset
    // must then be at its end, after a single progress step.
    QVERIFY(m.merge(db.connection(), *rows, &letter, &used, &hasContact, [&] { ++advances; }, &error));
    QVERIFY(rows->EOF_());
    QCOMPARE(advances, 1);
    // Takes out the row marks, the receipt number and whatever tokens were not filled, leaving the
    // body's word and the two amounts. Removing text that is not there changes nothing.
    letter.remove(QStringLiteral("\\row")).remove(QStringLiteral("<<recibo_no>>")).remove(QStringLiteral("N1"));
    letter.remove(QStringLiteral("<<sum_pago>>")).remove(QStringLiteral("<<sum_divida>>")).remove(QStringLiteral("<<sum_premio_total>>"));
    letter.remove(QStringLiteral("<<premio_total>>")).remove(QStringLiteral("<<pago>>")).remove(QStringLiteral("<<divida>>"));
    QCOMPARE(letter.simplified(), expected);
}

// The recipients page's picker: every event type, by name.
void TstMailings::eventTypes()
{
    NEED_BACKEND();
    auto rs = f.db.connection().OpenRecordset(EventTypesSql());
    QVERIFY2(rs, qPrintable(f.db.connection().LastErrorText()));
    // Equal counts show that the query neither drops nor repeats a type.
    QCOMPARE(qint64(rs->RecordCount()), f.count(QStringLiteral("tbContactos_Eventos_Tipos")));
}

// Runs without a GUI application, so no display is needed; prompts and progress go to recorders.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstMailings)
#include "tst_mailings.moc"
