// The member's rows on both backends: the checks before a save, the member number drawn from the company's
// counter (also by two connections at once), spADD_CONTACTO_TO_GROUP, the labour history, the site password,
// the modalities, the permission entry, writes that find no row, and the definitions and header texts.
#include "addtogroup.h"
#include "capturereporter.h"
#include "connection.h"
#include "memberdefs.h"
#include "memberfixture.h"
#include "memberstore.h"
#include "parentlocks.h"
#include "prompter.h"
#include "qvvariant.h"
#include "testsupport.h"
#include <QtTest>
#include <atomic>
#include <thread>

using namespace qv::membership;

// Exercises the member storage functions against real databases, and the functions that build
// definitions and header texts with plain values. Most database tests get their connection through
// FRESH, which calls fresh() to apply the fixture again, so what one test writes does not reach
// the next. The databases are made once in initTestCase and kept in m_dbs, where a backend that
// cannot be reached has no entry and its rows are skipped. Slots ending in _data fill the rows
// that Qt feeds to the slot of the same name. The contacts 501 to 506 and the company counters
// come from the fixture, and the expected numbers depend on them.
class TstMemberStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void saveChecks_data();
    void saveChecks();
    // Qt looks for a slot named after the test plus _data, so each test that only varies by
    // backend needs its own forwarder to backends().
    void saveCheckFails_data() { backends(); }
    void saveCheckFails();
    void memberNumber_data() { backends(); }
    void memberNumber();
    void memberNumberRace();
    void takenNumbers_data();
    void takenNumbers();
    void demoCounters_data() { backends(); }
    void demoCounters();
    void addToGroup_data() { backends(); }
    void addToGroup();
    void labourHistory_data();
    void labourHistory();
    void sitePassword();
    void modalities_data() { backends(); }
    void modalities();
    void writesWithoutRow_data() { backends(); }
    void writesWithoutRow();
    void staleCategory_data() { backends(); }
    void staleCategory();
    void definitions_data();
    void definitions();
    void headerTexts_data();
    void headerTexts();

private:
    void backends();
    /** The backend's database with the fixture applied afresh; nullptr (skipped) without PostgreSQL. */
    qv::db::Connection* fresh(const QString& backend);
    qv::test::SandboxDirs m_dirs; // the error reporter writes under the data root
    // Keyed by backend name. "postgres" is missing when no server is available, and both fresh()
    // and memberNumberRace() read that absence as the reason to skip.
    std::map<QString, std::unique_ptr<qv::test::TestDatabase>> m_dbs;
    // Records the messages shown during a test. fresh() empties it, so a test can assert that
    // nothing was shown.
    qv::test::ScopedPrompter m_prompter;
};

// Opens one database per backend and keeps it for the whole run. A failed check here makes Qt skip
// the test functions, so they need not test for a half-opened database.
void TstMemberStore::initTestCase()
{
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Leaving PostgreSQL out of the map is not a failure: the sqlite rows still run.
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        auto d = std::make_unique<qv::test::TestDatabase>(b);
        QVERIFY2(d->ok(), qPrintable(d->error()));
        // Stored only after ok() has held, so an entry in the map is a database that opened.
        m_dbs[b] = std::move(d);
    }
}

void TstMemberStore::cleanupTestCase()
{
    // Closes the databases here rather than in the destructor, while the sandbox directories and
    // the prompter still exist.
    m_dbs.clear();
}

void TstMemberStore::backends()
{
    qv::test::AddBackendRows();
}

qv::db::Connection* TstMemberStore::fresh(const QString& backend)
{
    // A lookup with find, because operator[] would insert an empty pointer under the missing name
    // and the later count() in memberNumberRace() would then see a backend that is not there.
    auto it = m_dbs.find(backend);
    if (it == m_dbs.end())
        return nullptr;
    // Apply answers with an error text, and an empty text means the fixture is in place.
    const QString e = memberfixture::Apply(it->second->connection(), QStringLiteral("ana"));
    if (!e.isEmpty())
        qWarning("%s", qPrintable(e));
    // Cleared after the fixture, so messages left by an earlier test or by the fixture itself are
    // not counted against the next one.
    m_prompter.p.clear();
    return e.isEmpty() ? &it->second->connection() : nullptr;
}

// A macro and not a function, because QSKIP and QFAIL return from the function they stand in,
// which has to be the test itself. It declares the connection in the caller's scope. fresh() gives
// nullptr both for a missing server and for a failed fixture, so availability is asked again here
// to tell a skip from a failure.
#define FRESH(c, backend)                                                                                                      \
    qv::db::Connection* c = fresh(backend);                                                                                  \
    if (!c) {                                                                                                                  \
        if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())                                          \
            QSKIP("PostgreSQL not available");                                                                               \
        QFAIL("fixture");                                                                                                     \
    }

// Rights, company and member number, in that order (M1 to M4 as the window shows them).
void TstMemberStore::saveChecks_data()
{
    // The values streamed into each row must follow the order in which these columns are added.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("company");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // The texts are compared whole, including the order of the line-break characters in M4, so any
    // change of wording in CheckMemberSave has to be made here too.
    const QString m1 = QStringLiteral("Não tem permissões para criar este registo, contacte o administrador do sistema para que "
                                      "este lhe estabeleça as permissões necessárias.");
    const QString m2 = QStringLiteral("Não tem permissões para alterar (ou gravar) este registo, contacte o administrador do "
                                      "sistema para que este lhe estabeleça as permissões necessárias.");
    const QString m3 = QStringLiteral("Tem de indicar a empresa deste associado!");
    const QString m4 = QStringLiteral("Não é possível gravar esta ficha.\n\r\n\rJá existe na base de dados um associado com o mesmo número.");
    const QString security = QStringLiteral("Sistema de Segurança");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // Puts the backend in front of the row's name, as in "sqlite: M3: no company", so the
        // names stay unique when the loop adds the same cases twice.
        auto row = [&](const char* n) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(n))); };
        row("M1: a new member without the create right") << b << "rui" << true << 0 << true << "" << m1 << security;
        // This row breaks all three rules at once: no right to change, no company, and number 7,
        // which belongs to 501. Getting M2 shows that the rights are looked at first.
        row("M2: a member the user may not change") << b << "ana" << false << 504 << false << "7" << m2 << security;
        // Number 7 is the member's own, so only the company is wrong. The title expected is the
        // caption that saveChecks() puts in the request.
        row("M3: no company") << b << "ana" << false << 501 << false << "7" << m3 << "Associado";
        row("M4: another member's number") << b << "ana" << false << 501 << true << "8" << m4 << "Gravar";
        // The number is compared without its surrounding blanks, so " 8 " collides with 8.
        row("M4: blanks around the number") << b << "ana" << false << 501 << true << " 8 " << m4 << "Gravar";
        // A new member has id 0 and therefore no row of its own to leave out of the search, so any
        // holder of 9 counts as another member.
        row("M4: a new member with a number in use") << b << "ana" << true << 0 << true << "9" << m4 << "Gravar";
        row("the member's own number") << b << "ana" << false << 501 << true << "7" << "" << "";
        // An empty number is not looked up, so several members may be saved without one. Empty
        // message and title stand for "the save may go on".
        row("a new member with no number") << b << "ana" << true << 0 << true << "" << "" << "";
    }
}

// Builds one request from the row and compares the message and title of the answer, so a row
// passes only if the first broken rule is the one it names.
void TstMemberStore::saveChecks()
{
    QFETCH(QString, backend);
    QFETCH(QString, user);
    QFETCH(bool, isNew);
    QFETCH(int, id);
    QFETCH(bool, company);
    QFETCH(QString, number);
    QFETCH(QString, message);
    QFETCH(QString, title);
    FRESH(c, backend);
    SaveCheck s;
    s.user = user;
    s.isNew = isNew;
    s.contactId = id;
    s.companyChosen = company;
    s.memberNumber = number;
    s.caption = QStringLiteral("Associado");
    const std::optional<qv::Outcome> r = CheckMemberSave(*c, s);
    // No outcome is mapped to an empty string, which lets the accepted rows share the two
    // comparisons with the refused ones.
    QCOMPARE(r ? r->message : QString(), message);
    QCOMPARE(r ? r->title : QString(), title);
}

// The member number's check cannot read the members: a failure for the save's error path, not a refusal.
void TstMemberStore::saveCheckFails()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    SaveCheck s;
    s.user = QStringLiteral("ana");
    s.contactId = 501;
    s.companyChosen = true;
    s.memberNumber = QStringLiteral("8");
    std::optional<qv::Outcome> r;
    {
        // Both backends can roll back a table rename, so the transaction brings tbAssociados back
        // even if a check inside the block returns early.
        qv::db::Transaction t(*c);
        QVERIFY(c->Execute(QStringLiteral("ALTER TABLE tbAssociados RENAME TO tbAssociados_fora")) >= 0);
        r = CheckMemberSave(*c, s);
        // Rolled back before the answer is examined, because the last check needs the table again
        // with the same request.
        t.rollback();
    }
    // failed() and refused() are separate answers: the first for a check that could not be made,
    // the second for a rule that was broken.
    QVERIFY(r && r->failed());
    QVERIFY(!r->message.isEmpty());
    QVERIFY(CheckMemberSave(*c, s)->refused()); // the table back: member 8 is another's
}

// A company's counter: a missing row is made (its first number is 1), each draw takes the next; a company
// without a counter name gives no number and no error; a counter holding Null is an error.
void TstMemberStore::memberNumber()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    // Each draw commits by itself, so the next one starts from the stored counter. Company 0 is
    // turned into a Null company, the case of a member without one.
    auto draw = [&](int company, bool* noCounter, QString* error) {
        qv::db::Transaction t(*c);
        const auto n = DrawMemberNumber(*c, company == 0 ? QVariant() : QVariant(company), noCounter, error);
        t.commit();
        return n;
    };
    bool none = false;
    QString error;
    // Company 2 starts without a counter row. The draws give 1 and 2 and leave 3 in the row, since
    // the column holds the next number to give and not the last one given.
    QCOMPARE(draw(2, &none, &error).value_or(-1), 1);
    QCOMPARE(draw(2, &none, &error).value_or(-1), 2);
    QCOMPARE(c->Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_dois_no'")).toInt(), 3);
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContadores WHERE nome = 'socio_dois_no'")).toInt(), 1);
    // Company 1 gives 10 here, so its counter stands at 11 for the rollback case at the end.
    QCOMPARE(draw(1, &none, &error).value_or(-1), 10);
    QVERIFY(!none);
    // An empty result alone is ambiguous. The flag tells "this company does not number its
    // members" from an error.
    QVERIFY(!draw(3, &none, &error) && none);
    QVERIFY(!draw(0, &none, &error) && none);
    // Emptied so that the text examined below can only come from the draw for company 4.
    error.clear();
    // The flag is still true from the two draws before, so this also shows that DrawMemberNumber
    // sets it back to false itself.
    QVERIFY(!draw(4, &none, &error) && !none);
    QVERIFY2(error.contains(QLatin1String("socio_nulo_no")), qPrintable(error));
    // a rolled-back writer gives the number back
    {
        // Left without a commit on purpose: the end of the block rolls back, and the draw after it
        // must give 11 a second time.
        qv::db::Transaction t(*c);
        QCOMPARE(DrawMemberNumber(*c, 1, &none, &error).value_or(-1), 11);
    }
    QCOMPARE(draw(1, &none, &error).value_or(-1), 11);
}

// A drawn number that another member holds is passed over in the same transaction: the member gets the first
// free one and the counter ends past it. The fixture's members hold 4, 7, 8 and 9.
void TstMemberStore::takenNumbers_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("drawn");
    for (const char* b : {"sqlite", "postgres"}) {
        // Starting at 4, which is held, gives 5. Starting at 8 passes over 8 and 9 and gives 10.
        // Starting at 5 gives 5 at once.
        QTest::addRow("%s, on a taken number", b) << QString::fromLatin1(b) << 4 << 5;
        QTest::addRow("%s, two taken in a row", b) << QString::fromLatin1(b) << 8 << 10;
        QTest::addRow("%s, a free number", b) << QString::fromLatin1(b) << 5 << 5;
    }
}

void TstMemberStore::takenNumbers()
{
    QFETCH(QString, backend);
    QFETCH(int, start);
    QFETCH(int, drawn);
    FRESH(c, backend);
    // Sets the counter to the row's start. Exactly one changed row also proves that company 1's
    // counter exists, so the draw cannot be creating it.
    QVERIFY(c->Execute(QStringLiteral("UPDATE tbContadores SET contador = ? WHERE nome = 'socio_um_no'"), {start}) == 1);
    bool none = false;
    QString error;
    {
        qv::db::Transaction t(*c);
        QCOMPARE(DrawMemberNumber(*c, 1, &none, &error).value_or(-1), drawn);
        QVERIFY(t.commit());
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The counter ends one past the number given and not one past the start: a start of 8 draws 10
    // and leaves 11.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_um_no'")).toInt(), drawn + 1);
    // The number is bound as text. Drawing only reserves it, so no member row may hold it yet.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE no_socio = ?"), {QString::number(drawn)}).toInt(), 0);
}

// The fresh demonstration: every company's counter gives a number no stored member holds.
void TstMemberStore::demoCounters()
{
    QFETCH(QString, backend);
    // A database of its own without the member fixture, because the subject is the data a new
    // database comes with.
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    auto numbers = c.OpenRecordset(QStringLiteral("SELECT no_socio FROM tbAssociados WHERE no_socio IS NOT NULL"));
    QVERIFY(numbers);
    qint64 highest = 0;
    for (; !numbers->EOF_(); numbers->MoveNext()) {
        bool ok = false;
        // Member numbers are stored as free text. One that does not convert to an integer cannot
        // collide with a counter and is left out of the maximum.
        const qint64 n = numbers->Value(0).toString().trimmed().toLongLong(&ok);
        if (ok)
            highest = std::max(highest, n);
    }
    // Without a numbered member the comparisons below would hold for any positive counter and
    // prove nothing.
    QVERIFY(highest > 0);
    // The inner join drops companies whose counter name is empty or has no counter row. The count
    // at the end keeps an empty join from passing.
    auto counters = c.OpenRecordset(QStringLiteral("SELECT e.descrit, k.contador FROM tbAssociados_Empresas e "
                                                   "JOIN tbContadores k ON k.nome = e.contador"));
    QVERIFY(counters);
    int seen = 0;
    for (; !counters->EOF_(); counters->MoveNext(), ++seen)
        QVERIFY2(counters->Value(1).toLongLong() > highest,
                 qPrintable(counters->Value(0).toString() + QStringLiteral(": ") + counters->Value(1).toString()));
    QVERIFY(seen >= 3);
}

// Two PostgreSQL connections draw from one company counter whose row does not exist yet, each in its own
// transaction held open across the other's draw: distinct numbers, one counter row.
void TstMemberStore::memberNumberRace()
{
    if (!m_dbs.count(QStringLiteral("postgres")))
        QSKIP("PostgreSQL not available");
    QVERIFY(fresh(QStringLiteral("postgres")));
    // Only the connection values are shared. Each thread opens its own connection with them, since
    // two transactions cannot overlap on one.
    const qv::db::ConnectionValues v = m_dbs[QStringLiteral("postgres")]->values();
    // A meeting point: neither thread draws until both have counted themselves in.
    std::atomic<int> ready{0};
    // Each thread writes only its own element, and the elements are read after the joins, so no
    // lock is needed.
    qint64 got[2] = {-1, -1};
    QString errors[2];
    auto writer = [&](int i) {
        qv::db::Connection c;
        if (!c.Open(v)) {
            errors[i] = c.LastErrorText();
            // A writer that cannot connect still counts itself in, otherwise the other would wait
            // in its loop without end.
            ++ready;
            return;
        }
        // The transaction opens before the meeting point, so both are open when the first draw
        // happens.
        c.BeginTrans();
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        bool none = false;
        // Failures are kept as text and checked after the joins, because a QVERIFY in here would
        // only return from the lambda.
        got[i] = DrawMemberNumber(c, 2, &none, &errors[i]).value_or(-1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the other one waits on the row meanwhile
        if (!c.CommitTrans())
            errors[i] = c.LastErrorText();
        c.Close();
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
    // Compared as a set, since either thread may come first. Equal draws would collapse into one
    // element and fail.
    QCOMPARE(QSet<qint64>({got[0], got[1]}), QSet<qint64>({1, 2}));
    qv::db::Connection& c = m_dbs[QStringLiteral("postgres")]->connection();
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'socio_dois_no'")).toInt(), 3);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContadores WHERE nome = 'socio_dois_no'")).toInt(), 1);
}

// spADD_CONTACTO_TO_GROUP: the link, the file's row and its permission row, one of each after two calls, in
// the caller's transaction; an unknown file or contact is answered with a number; AddUserToGroup's messages.
void TstMemberStore::addToGroup()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    // Gives the procedure's error_number, or -1 when the call failed or returned no row. As -1 is
    // neither 0 nor positive, a broken call fails both kinds of check below.
    auto call = [&](qint32 id, const QString& file, const QString& groups) {
        bool ok = false;
        auto rs = c->CallProcedure(AddToGroupProcedure(), {id, file, groups, QStringLiteral("&00111000")}, &ok);
        return ok && rs && !rs->EOF_() ? rs->Value(QStringLiteral("error_number")).toInt() : -1;
    };
    auto count = [&](const QString& sql) { return c->Scalar(sql).toInt(); };
    QCOMPARE(call(506, QStringLiteral("Associados"), QStringLiteral("$00011000")), 0);
    // The second call repeats the first with another group code. The counts stay at one and the
    // code becomes the later one, so the permission row is updated and not added again.
    QCOMPARE(call(506, QStringLiteral("Associados"), QStringLiteral("$00011111")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 506 AND contacto_tipo_id = 100")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 506 AND activo = 1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Permitions WHERE contacto_id = 506")), 1);
    QCOMPARE(c->Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = 506")).toString(),
             QStringLiteral("$00011111"));
    // A contact can be in several files: this adds a link of type 10 beside the one of type 100,
    // and a permission row in the other file's own table.
    QCOMPARE(call(506, QStringLiteral("tbClientes"), QStringLiteral("$0001")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = 506 AND contacto_tipo_id = 10")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbClientes_Permitions WHERE contacto_id = 506")), 1);
    // Only the sign is checked, not the particular number.
    QVERIFY(call(506, QStringLiteral("Lua"), QStringLiteral("$0001")) > 0);
    QVERIFY(call(999, QStringLiteral("Associados"), QStringLiteral("$0001")) > 0);
    {
        // Contact 505 must be left without a member row, because the AddUserToGroup call further
        // down adds it for real.
        qv::db::Transaction t(*c);
        QCOMPARE(call(505, QStringLiteral("Associados"), QStringLiteral("$0001")), 0);
    } // rolled back with the caller
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados WHERE contacto_id = 505")), 0);

    QVERIFY(AddUserToGroup(*c, QStringLiteral("ana"), 505, QStringLiteral("Associados")));
    // The test passes no group code to AddUserToGroup, so this one is chosen by the function.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = 505")).toString(),
             QStringLiteral("$00011111"));
    QVERIFY(m_prompter.p.messages().isEmpty());
    QVERIFY(!AddUserToGroup(*c, QStringLiteral("rui"), 505, QStringLiteral("Associados"))); // no creation entries: no call
    QVERIFY(!AddUserToGroup(*c, QStringLiteral("ana"), 999, QStringLiteral("Associados")));
    // The last message is read, so it belongs to the call for contact 999. The function turns the
    // procedure's number into this text.
    QCOMPARE(m_prompter.p.shown.last().text, QStringLiteral("Não é possivel adicionar o registo porque o contacto não existe."));
    QCOMPARE(m_prompter.p.shown.last().title, QStringLiteral("Ficheiros"));

    // the procedure fails (the links' table unreadable): False and reported, not told as a missing answer
    m_prompter.p.clear();
    QVERIFY(c->Execute(QStringLiteral("ALTER TABLE tbContactos_Tipos_Links RENAME TO tbContactos_Tipos_Links_Fora")) >= 0);
    // Captures the reports only around the one failing call. They are copied before uninstall().
    CaptureReporter::install();
    const bool added = AddUserToGroup(*c, QStringLiteral("ana"), 506, QStringLiteral("Associados"));
    const QList<QStringList> reports = CaptureReporter::reports();
    CaptureReporter::uninstall();
    // The rename is not inside a transaction, so the table gets its name back before the results
    // are checked. A check failing earlier would return and leave the links unreadable for the
    // tests that follow.
    QVERIFY(c->Execute(QStringLiteral("ALTER TABLE tbContactos_Tipos_Links_Fora RENAME TO tbContactos_Tipos_Links")) >= 0);
    QVERIFY(!added);
    QVERIFY2(m_prompter.p.messages().isEmpty(), qPrintable(m_prompter.p.messages().join(QStringLiteral(" / "))));
    QCOMPARE(reports.size(), 1);
    // Only the third and fourth fields of the report, the module and the procedure, are fixed
    // here.
    QCOMPARE(reports.first().mid(2, 2), (QStringList{QStringLiteral("frmInicial"), QStringLiteral("AddUserToGroup")}));
}

// The stored labour situation (member 501: situation 1 since 01-02-2021, cause 1, note "Nota") goes to the
// history when the one chosen and its date both differ, or when the stored one is Null.
void TstMemberStore::labourHistory_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("member");
    QTest::addColumn<QVariant>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("archived");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        auto row = [&](const char* n) -> QTestData& { return QTest::newRow(qPrintable(b + QStringLiteral(": ") + QLatin1String(n))); };
        row("situation and date both changed") << b << 501 << QVariant(2) << "01-06-2024" << true;
        // The shown date equals the stored 01-02-2021, so this counts as a correction of the
        // current situation and nothing is archived.
        row("only the situation changed") << b << 501 << QVariant(2) << "01-02-2021" << false;
        row("only the date changed") << b << 501 << QVariant(1) << "01-06-2024" << false;
        row("no situation chosen") << b << 501 << QVariant() << "01-06-2024" << false;
        // 01-01-1900 stands for "no date", so it does not count as a changed date although it
        // differs from the stored one.
        row("the empty date") << b << 501 << QVariant(2) << "01-01-1900" << false;
        row("a first situation") << b << 502 << QVariant(1) << "01-06-2024" << true;
        row("no member row") << b << 506 << QVariant(1) << "01-06-2024" << false;
        // the history copies what the member row holds, also a situation removed since
        row("the stored situation removed") << b << 501 << QVariant(2) << "01-06-2024" << true;
    }
}

// Archives once and then looks at both sides: the history row, and the note on the member's own
// row, which must move only when something was archived.
void TstMemberStore::labourHistory()
{
    QFETCH(QString, backend);
    QFETCH(int, member);
    QFETCH(QVariant, chosen);
    QFETCH(QString, shown);
    QFETCH(bool, archived);
    FRESH(c, backend);
    if (QByteArray(QTest::currentDataTag()).endsWith("removed"))
        QVERIFY(c->Execute(QStringLiteral("DELETE FROM tbAssociados_Situacoes_Laborais WHERE situacao_laboral_id = 1")) == 1);
    bool did = false;
    QString error;
    // True means "no error" and not "archived". Whether a history row was written is told through
    // the last argument.
    QVERIFY2(ArchiveLabourSituation(*c, member, chosen, shown, &error, &did), qPrintable(error));
    QCOMPARE(did, archived);
    auto h = c->OpenRecordset(QStringLiteral("SELECT situacao_laboral_id, situacao_laboral_causa_id, data, obs "
                                             "FROM tbAssociados_Situacoes_Laborais_Historico WHERE contacto_id = ?"),
                              {member});
    QVERIFY(h);
    QCOMPARE(h->RecordCount(), archived ? 1 : 0);
    if (archived && member == 501) {
        QCOMPARE(h->Value(0).toInt(), 1);
        QCOMPARE(h->Value(1).toInt(), 1);
        // Dates are day first: the stored 01-02-2021 is the first of February.
        QCOMPARE(h->Value(2).toDateTime().date(), QDate(2021, 2, 1));
        QCOMPARE(h->Value(3).toString(), QStringLiteral("Nota"));
        // The note belongs to the situation that ended, so it goes to the history and is cleared
        // on the member.
        QVERIFY(c->Scalar(QStringLiteral("SELECT situacao_laboral_obs FROM tbAssociados WHERE contacto_id = 501")).isNull());
    } else if (archived) {
        // Member 502 had no situation, yet a row is written: its situation and date are Null and
        // mark the time before the first one.
        QVERIFY(h->Value(0).isNull() && h->Value(2).isNull());
    } else if (member == 501) {
        QCOMPARE(c->Scalar(QStringLiteral("SELECT situacao_laboral_obs FROM tbAssociados WHERE contacto_id = 501")).toString(),
                 QStringLiteral("Nota"));
    }
}

// Five lower-case hexadecimal digits allow 1,048,576 values. A repeat among eight draws is
// tolerated, and only eight equal ones fail, which would mean the password does not vary.
void TstMemberStore::sitePassword()
{
    QSet<QString> seen;
    for (int i = 0; i < 8; ++i) {
        const QString p = NewSitePassword();
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{5}$")).match(p).hasMatch(), qPrintable(p));
        seen << p;
    }
    QVERIFY(seen.size() > 1);
}

// The list as read (labels ordered, a Null label and its subscriptions left out, Null values), then rewritten
// in full: one row per modality, ticks as activado, "- - -" as Null, a grouped amount read back whole.
void TstMemberStore::modalities()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    QString error;
    auto rows = ReadModalities(*c, 501, &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->size(), 2);
    const Modality gym = rows->at(0), swim = rows->at(1);
    QCOMPARE(gym.descrit, QStringLiteral("Ginásio"));
    // A modality the member has no subscription for is listed too, so that it can be ticked in the
    // window.
    QVERIFY(!gym.subscribed && !gym.ticked);
    // Without a subscription the dates and the displayed amount show dashes, while the plain
    // amount in sub[6] is empty.
    QCOMPARE(QStringList({gym.sub[1], gym.sub[2], gym.sub[3], gym.sub[4], gym.sub[6]}),
             QStringList({"- - -", "- - -", "- - -", "", ""}));
    QCOMPARE(swim.descrit, QStringLiteral("Natação"));
    QVERIFY(swim.subscribed && swim.ticked);
    // The amount appears twice: sub[3] with the euro sign for display, and sub[6] without it,
    // which is the text the rewrite below saves as taxa.
    QCOMPARE(QStringList({swim.sub[1], swim.sub[2], swim.sub[3], swim.sub[4], swim.sub[5], swim.sub[6]}),
             QStringList({"15-01-2024", "- - -", "€ 15,00", "15-01-2024", " ", "15,00"}));

    // Changes go to a copy, so the list as read stays as it was.
    QVector<Modality> edit = *rows;
    edit[0].ticked = true;
    edit[0].sub[1] = QStringLiteral("02-03-2024");
    // Dot for thousands and comma for decimals: 1234.50, which is 12345000 in Currency's raw form
    // of ten-thousandths.
    edit[0].sub[6] = QStringLiteral("1.234,50");
    // Unticking does not remove the subscription. The row is kept with activado 0.
    edit[1].ticked = false;
    edit[1].sub[2] = QStringLiteral("30-06-2024");
    QVERIFY2(RewriteModalities(*c, 501, edit, &error), qPrintable(error));
    // Ordered by id, which is the reverse of the label order above: the first row is Natação (id
    // 1) and the second is Ginásio.
    auto rs = c->OpenRecordset(QStringLiteral("SELECT evento_id, activado, data_inicio, data_fim, taxa FROM tbContactos_Eventos "
                                              "WHERE contacto_id = 501 ORDER BY evento_id"));
    QVERIFY(rs);
    QCOMPARE(rs->RecordCount(), 2);
    QCOMPARE(rs->Value(0).toInt(), 1);
    QCOMPARE(rs->Value(1).toInt(), 0);
    QCOMPARE(rs->Value(3).toDateTime().date(), QDate(2024, 6, 30));
    rs->MoveNext();
    QCOMPARE(rs->Value(1).toInt(), 1);
    QCOMPARE(rs->Value(2).toDateTime().date(), QDate(2024, 3, 2));
    // The gym's end date was left as dashes, and these must be stored as Null and not as a date.
    QVERIFY(rs->Value(3).isNull());
    QCOMPARE(qv::Currency::fromVariant(rs->Value(4)).value_or(qv::Currency()), qv::Currency::fromRaw(12345000));
}

// Writes that find no row are failures, never silent successes; the inactive list's entry is its twin's.
void TstMemberStore::writesWithoutRow()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    QString error;
    MemberFields f;
    // Contact 506 exists but has no member row, so the update touches nothing and has to say so.
    QVERIFY(!WriteMemberRow(*c, 506, f, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!WritePermissions(*c, 506, false, QStringLiteral("$00011111"), QString(), &error));
    // The third argument chooses the table of inactive members. Member 501 has no entry there, so
    // the write fails although its ordinary entry exists.
    QVERIFY(!WritePermissions(*c, 501, true, QStringLiteral("$00011111"), QString(), &error));
    QVERIFY(WritePermissions(*c, 502, true, QStringLiteral("$00011000"), QStringLiteral("&00111111"), &error));
    QCOMPARE(c->Scalar(QStringLiteral("SELECT user_code FROM tbAssociados_Permitions_Inactivos WHERE contacto_id = 502")).toString(),
             QStringLiteral("&00111111"));
    // The entry in the ordinary table must stay as it was: the same contact can have a row in
    // both.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT user_code FROM tbAssociados_Permitions WHERE contacto_id = 502")).toString(), QString());
    QVERIFY(!WriteActive(*c, 506, true, &error));
    // an empty group entry is defaulted when read; a Null one stays Null
    QVERIFY(c->Execute(QStringLiteral("UPDATE tbAssociados_Permitions SET group_code = '' WHERE contacto_id = 501")) == 1);
    QVERIFY(c->Execute(QStringLiteral("UPDATE tbAssociados_Permitions SET group_code = NULL WHERE contacto_id = 503")) == 1);
    const auto e1 = ReadPermissions(*c, 501, false, &error);
    // Reading has a side effect here: the default is also written back, as the query below shows.
    QVERIFY(e1 && e1->found && e1->defaulted);
    QCOMPARE(c->Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = 501")).toString(),
             QStringLiteral("$00011111"));
    const auto e3 = ReadPermissions(*c, 503, false, &error);
    // Null is kept apart from empty text: it is returned as Null, not flagged as defaulted, and
    // the row is left alone.
    QVERIFY(e3 && e3->found && !e3->defaulted && e3->groupCode.isNull());
    QVERIFY(c->Scalar(QStringLiteral("SELECT group_code FROM tbAssociados_Permitions WHERE contacto_id = 503")).isNull());
}

// A window that loaded a category before another user removed it saves nothing: the removal's text.
void TstMemberStore::staleCategory()
{
    QFETCH(QString, backend);
    FRESH(c, backend);
    // Inserted and then deleted, so 901 is an id that was once valid, as a window opened earlier
    // would still hold it.
    QVERIFY(c->Execute(QStringLiteral("INSERT INTO tbAssociados_Categorias (categoria_id, descrit) VALUES (901, 'Categoria')")) == 1);
    const QVariant before = c->Scalar(QStringLiteral("SELECT categoria_id FROM tbAssociados WHERE contacto_id = 501"));
    QVERIFY(c->Execute(QStringLiteral("DELETE FROM tbAssociados_Categorias WHERE categoria_id = 901")) == 1);
    MemberFields f;
    f.categoriaId = 901;
    QString error;
    // Both ways of calling are covered. In the first round the transaction is committed at once,
    // so the write runs outside it. In the second it stays open and is rolled back at the end of
    // the round.
    for (const bool inTransaction : {false, true}) {
        qv::db::Transaction t(*c);
        if (!inTransaction)
            QVERIFY(t.commit());
        QVERIFY(!WriteMemberRow(*c, 501, f, &error));
        QVERIFY2(error.contains(qv::db::ParentLocks::RemovedText()), qPrintable(error));
    }
    // Compared with the value read before the attempts, so a category half written by either round
    // would show.
    QCOMPARE(c->Scalar(QStringLiteral("SELECT categoria_id FROM tbAssociados WHERE contacto_id = 501")), before);
}

// tbAssociados_Defs: what a row (or none) turns on and off.
void TstMemberStore::definitions_data()
{
    QTest::addColumn<QVariantMap>("row"); // empty: no row
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QVariant>("expected");
    // A usual row with both captions, the mutual-fund button and the labour button. Columns not
    // named here reach DefsFromRow as Null.
    const QVariantMap base{{"no_diverso1", "Nº Mutualista:"}, {"no_diverso2", "Quota:"}, {"mutualidade", 1}, {"situacao_laboral", 1}};
    // Copies the base and replaces one column, so a case differs from the usual row in a single
    // value.
    auto with = [&](const char* k, const QVariant& v) {
        QVariantMap m = base;
        m.insert(QLatin1String(k), v);
        return m;
    };
    QTest::newRow("no row hides Nº Diverso 1") << QVariantMap() << "FXNo_Diverso1" << "visible" << QVariant(false);
    QTest::newRow("no row hides Diverso 1's label") << QVariantMap() << "FXDiverso1_Label" << "visible" << QVariant(false);
    QTest::newRow("no row: euro kind") << QVariantMap() << "" << "kind" << QVariant(4);
    QTest::newRow("no row: right-aligned") << QVariantMap() << "" << "right" << QVariant(true);
    // The expected value is an invalid QVariant, meaning no effect at all: the button keeps the
    // state the window gave it, which is different from being hidden.
    QTest::newRow("no row leaves the mutual-fund button") << QVariantMap() << "FXMutualidade" << "visible" << QVariant();
    QTest::newRow("a caption shows its field") << base << "FXNo_Diverso1" << "visible" << QVariant(true);
    QTest::newRow("a caption becomes the label") << base << "FXNo_Diverso1_Label" << "caption" << QVariant("Nº Mutualista:");
    QTest::newRow("an empty caption hides as Null does") << with("no_diverso1", "") << "FXNo_Diverso1" << "visible" << QVariant(false);
    QTest::newRow("mutualidade 0 hides the button") << with("mutualidade", 0) << "FXMutualidade" << "visible" << QVariant(false);
    // Any further meaning of the number is left to the button, which carries it as text in its
    // tag.
    QTest::newRow("mutualidade 2 is the button's tag") << with("mutualidade", 2) << "FXMutualidade" << "tag" << QVariant("2");
    QTest::newRow("format 2: amount kind") << with("no_diverso2_format", 2) << "" << "kind" << QVariant(2);
    QTest::newRow("format 2: left-aligned") << with("no_diverso2_format", 2) << "" << "right" << QVariant(false);
    QTest::newRow("format 4: euro kind") << with("no_diverso2_format", 4) << "" << "kind" << QVariant(4);
    // The default uses a decimal comma and is passed on as typed. The next row shows that text
    // which is not a number gives an empty default.
    QTest::newRow("a numeric default") << with("no_diverso2_default", "12,5") << "" << "default" << QVariant("12,5");
    QTest::newRow("a default that is not a number") << with("no_diverso2_default", "doze") << "" << "default" << QVariant("");
    // Null is used here and 0 in the next row, as both are ways of having no labour button.
    QTest::newRow("no labour button: the list widens") << with("situacao_laboral", QVariant()) << "" << "widen" << QVariant(true);
    QTest::newRow("labour button 0 hides it") << with("situacao_laboral", 0) << "FXSituacao_Laboral" << "visible" << QVariant(false);
    QTest::newRow("a labour button keeps the list") << base << "" << "widen" << QVariant(false);
    QTest::newRow("locked Nº Diverso 1") << with("no_diverso1_locked", 1) << "FXNo_Diverso1" << "readOnly" << QVariant(true);
    QTest::newRow("admission date off") << with("data_empresa", 0) << "FXData_Empresa_Label" << "visible" << QVariant(false);
    // The base row does not name show_rendimentos, so Null counts as off.
    QTest::newRow("incomes off hide the menu") << base << "mnTabelas" << "visible" << QVariant(false);
    QTest::newRow("incomes on") << with("show_rendimentos", 1) << "mnRendimentos" << "enabled" << QVariant(true);
    QTest::newRow("equipment shown") << with("equipamento_show", 1) << "FXEquipamento_ID_Frame" << "visible" << QVariant(true);
    // A missing tooltip gives an empty text that is set on the control. It would not equal the
    // invalid QVariant that stands for "no effect".
    QTest::newRow("an empty tooltip") << base << "FXEmpresa" << "toolTip" << QVariant("");
}

// Runs DefsFromRow on a recordset built in memory, so no database is needed, and picks out the one
// effect the row asks about.
void TstMemberStore::definitions()
{
    QFETCH(QVariantMap, row);
    QFETCH(QString, control);
    QFETCH(QString, what);
    QFETCH(QVariant, expected);
    // Only these columns are passed on. A key in the test data that is not listed here is ignored
    // without any error.
    static const QStringList columns{"defs_id", "no_diverso1", "no_diverso1_locked", "no_diverso2", "no_diverso2_format",
                                     "no_diverso2_default", "diverso1", "situacao_laboral_id", "data_situacao_laboral",
                                     "data_empresa", "show_rendimentos", "mutualidade", "mutualidade_tooltip", "empresa",
                                     "empresa_tooltip", "associado", "associado_tooltip", "situacao_laboral",
                                     "situacao_laboral_tooltip", "equipamento_show"};
    QVector<QVariant> values;
    for (const QString& col : columns)
        values << row.value(col, qv::Null());
    // An empty map becomes a recordset with the columns but no rows, the case of a table without
    // definitions.
    auto rs = qv::db::Recordset::FromRows(columns, row.isEmpty() ? QVector<QVector<QVariant>>{} : QVector<QVector<QVariant>>{values});
    const DefsEffects e = DefsFromRow(rs.get());
    QVariant got;
    // A control without effects gives an empty ControlEffect here, so its optional members are all
    // unset.
    const ControlEffect fx = e.controls.value(control);
    // The value stays invalid when the effect is not set, and that is what the "leaves the button"
    // row compares with. A misspelt word in the "what" column ends the same way.
    if (what == QLatin1String("visible") && fx.visible)
        got = *fx.visible;
    else if (what == QLatin1String("enabled") && fx.enabled)
        got = *fx.enabled;
    else if (what == QLatin1String("readOnly") && fx.readOnly)
        got = *fx.readOnly;
    else if (what == QLatin1String("caption") && fx.caption)
        got = *fx.caption;
    else if (what == QLatin1String("toolTip") && fx.toolTip)
        got = *fx.toolTip;
    else if (what == QLatin1String("tag") && fx.tag)
        got = *fx.tag;
    else if (what == QLatin1String("kind"))
        got = e.noDiverso2Kind;
    else if (what == QLatin1String("right"))
        got = e.noDiverso2RightAligned;
    else if (what == QLatin1String("default"))
        got = e.noDiverso2Default;
    else if (what == QLatin1String("widen"))
        got = e.widenLabourList;
    QCOMPARE(got, expected);
}

// The header's name line and the status line, cut where a value is missing.
void TstMemberStore::headerTexts_data()
{
    // The texts are computed while the rows are being added, so headerTexts() only has to compare
    // them.
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("expected");
    const QVariant none;
    // A single-digit hour with two-digit minutes and seconds: the status line writes it as
    // 9:07:02, without a leading zero for the hour.
    const QDateTime at(QDate(2010, 3, 5), QTime(9, 7, 2));
    QTest::newRow("title, surname and name") << PersonHeader("Ana", "Sócia", "Dra.") << "Dra. Sócia, Ana";
    QTest::newRow("no title: starts with the blank") << PersonHeader("Ana", "Sócia", "") << " Sócia, Ana";
    // The first name is dropped together with the surname, because the line is cut at the first
    // missing part after the title.
    QTest::newRow("no surname: the title alone") << PersonHeader("Ana", "", "Dra.") << "Dra.";
    // The creator is given and still does not appear: the line ends where the missing modifier
    // would stand.
    QTest::newRow("nobody modified it") << StatusLine(none, none, "ana", at) << "Modificado por ";
    QTest::newRow("no creator") << StatusLine("rui", at, none, at) << "Modificado por rui em 05-03-2010 9:07:02";
    QTest::newRow("both") << StatusLine("rui", at, "ana", QDateTime(QDate(2024, 1, 2), QTime(10, 0)))
                          << "Modificado por rui em 05-03-2010 9:07:02, Criado por ana em 02-01-2024 10:00:00";
    // A missing date does not cut the line, unlike a missing user. Its place stays empty.
    QTest::newRow("no creation date") << StatusLine("rui", none, "ana", none) << "Modificado por rui em , Criado por ana em ";
    QTest::newRow("one subject") << PendingNotice(1).first << "Assunto Pendente!";
    QTest::newRow("one subject's text") << PendingNotice(1).second
                                       << "Este associado tem 1 assunto pendente. Por favor verifique a situação.";
    // From two upwards the count would be part of the title; with one subject the title has no
    // number.
    QTest::newRow("three subjects") << PendingNotice(3).first << "3 Assuntos Pendentes!";
    // With a single file the question names that file, and the second argument, "X", does not
    // appear in it.
    QTest::newRow("removal, one file") << RemovalQuestion({QVariant("Associados")}, "X")
                                       << "Este contacto pertence ao ficheiro: \n\r\n\rAssociados\n\r\n\rDeseja eliminar este "
                                          "contacto? - Clique em 'Sim' para apagar definitivamente este contacto do ficheiro "
                                          "de Associados.";
    // With several files the second argument is used: it names the one file that the answer "Não"
    // would remove the contact from.
    QTest::newRow("removal, two files") << RemovalQuestion({QVariant("Clientes"), QVariant("Associados")}, "Ana (Associado)")
                                        << "Este contacto pertence a vários ficheiros, nomeadamente: \n\r\n\rClientes\n\r"
                                           "Associados\n\r\n\rDeseja eliminar este contacto em todos estes ficheiros? - Clique "
                                           "em 'Sim' para apagar definitivamente este contacto de todos os ficheiros, clique em "
                                           "'Não' para apenas apagar no ficheiro de Ana (Associado).";
}

void TstMemberStore::headerTexts()
{
    QFETCH(QString, got);
    QFETCH(QString, expected);
    QCOMPARE(got, expected);
}

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TstMemberStore)
#include "tst_memberstore.moc"
