// Each kind of statement failure, made for real on each backend, is told in Portuguese by its kind (the
// limit that was set where it has one), and the server's own words stay in the error's detail for the log.
#include "connection.h"
#include "faultlog.h"
#include "schema.h"
#include "testsupport.h"
#include "userselect.h"
#include <QTest>
#include <thread>

using namespace qv::db;

namespace {

/** Every error of the last failure, joined (descriptions or details). */
QString descriptions(const Connection& c)
{
    // Joined, so that a search finds its words in whichever error carries them and a failed check
    // prints the whole list.
    QStringList out;
    for (const Error& e : c.Errors())
        out << e.description;
    return out.join(QStringLiteral(" / "));
}
QString details(const Connection& c)
{
    QStringList out;
    for (const Error& e : c.Errors())
        out << e.detail;
    return out.join(QStringLiteral(" / "));
}

/** A second connection to the same database, as its superuser. */
std::unique_ptr<Connection> another(const qv::test::TestDatabase& db)
{
    // Gives null when the connection can't be opened, so a caller must check the pointer before
    // using it.
    auto c = std::make_unique<Connection>();
    if (!c->Open(db.values()))
        return nullptr;
    return c;
}

} // namespace

// Each slot makes its own database, so a table, a time-out setting or a broken link left by one
// can't reach the next. Only kinds() runs on SQLite too: the other slots need a second server
// session that cancels, locks or ends the first.
class TstFailureTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kinds_data();
    void kinds();
    void cancelledByAdministrator();
    void lockTimeoutWithItsLimit();
    void lostLinkToldOnce();
};

// Each row streams its values in the order of the columns added here, and kinds() fetches them by
// these names, so a column added, moved or renamed must change in all of these places.
void TstFailureTexts::kinds_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("params"); // how many Null parameters the failing text is run with
    QTest::addColumn<QString>("told");
    QTest::addColumn<QString>("words"); // of the server's, kept in the detail
    // One row is enough: (1, 'a', 1) makes id 2 with 'a' clash on k alone, and id 1 with 'b' clash
    // on the primary key alone, so each insert breaks a single rule.
    const QStringList tables{QStringLiteral("CREATE TABLE p (id INTEGER PRIMARY KEY, k VARCHAR(3) UNIQUE, n INTEGER NOT NULL)"),
                             QStringLiteral("CREATE TABLE ch (id INTEGER, p_id INTEGER REFERENCES p (id))"),
                             QStringLiteral("INSERT INTO p (id, k, n) VALUES (1, 'a', 1)")};
    // These are compared as beginnings of the message, so a text may stop before the part that
    // varies, as the foreign key and not-null ones do here without a closing full stop.
    const QString unique = QStringLiteral("Já existe um registo com este valor, que não se pode repetir.");
    const QString foreign = QStringLiteral("A alteração quebraria a ligação entre registos");
    const QString notNull = QStringLiteral("Falta um valor obrigatório");
    const QString noTable = QStringLiteral("Uma tabela de que o comando precisa não existe na base de dados.");
    const QString noColumn = QStringLiteral("Uma coluna de que o comando precisa não existe na base de dados.");
    const QString syntax = QStringLiteral("O comando SQL não está bem escrito.");
    const QString readOnly = QStringLiteral("O comando SQL só pode ler dados: não pode alterar a base de dados.");
    const QString several = QStringLiteral("O comando SQL tem mais do que uma instrução: só pode ter uma.");
    for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        const bool pg = backend == QLatin1String("postgres");
        // Returns a pointer because a lambda with a deduced return type drops the reference newRow
        // gives, and QTestData can't be copied. The rows then stream into *row(...).
        const auto row = [&](const char* name) { return &QTest::newRow(qPrintable(backend + u' ' + QLatin1String(name))); };
        *row("unique") << backend << tables << QStringLiteral("INSERT INTO p (id, k, n) VALUES (2, 'a', 2)") << 0 << unique
                       << QString::fromUtf8(pg ? "duplicate key" : "UNIQUE constraint failed");
        *row("primary key") << backend << tables << QStringLiteral("INSERT INTO p (id, k, n) VALUES (1, 'b', 2)") << 0
                            << unique << QString::fromUtf8(pg ? "duplicate key" : "constraint failed");
        *row("foreign key") << backend << tables << QStringLiteral("INSERT INTO ch (id, p_id) VALUES (1, 9)") << 0 << foreign
                            << QString::fromUtf8(pg ? "violates foreign key" : "FOREIGN KEY constraint failed");
        *row("not null") << backend << tables << QStringLiteral("INSERT INTO p (id, k, n) VALUES (3, 'c', ?)") << 1 << notNull
                         << QString::fromUtf8(pg ? "violates not-null" : "NOT NULL constraint failed");
        *row("missing table") << backend << tables << QStringLiteral("SELECT * FROM nada") << 0 << noTable
                              << QString::fromUtf8(pg ? "does not exist" : "no such table");
        *row("missing column") << backend << tables << QStringLiteral("SELECT nada FROM p") << 0 << noColumn
                               << QString::fromUtf8(pg ? "does not exist" : "no such column");
        *row("syntax") << backend << tables << QStringLiteral("SELEC 1") << 0 << syntax << QStringLiteral("syntax error");
        *row("read-only") << backend << (tables + QStringList{QString::fromUtf8(pg ? "START TRANSACTION READ ONLY" : "PRAGMA query_only = 1")})
                          << QStringLiteral("INSERT INTO p (id, k, n) VALUES (4, 'd', 4)") << 0 << readOnly
                          << QString::fromUtf8(pg ? "read-only transaction" : "readonly database");
        // Several statements where only one may go: a text prepared with its parameters inside a transaction
        // (PostgreSQL), a read (SQLite).
        *row("several statements") << backend << (pg ? tables + QStringList{QStringLiteral("BEGIN")} : tables)
                                   << QString::fromUtf8(pg ? "UPDATE p SET n = 5 WHERE id = ?; UPDATE p SET n = 6"
                                                        : "SELECT 1; SELECT 2")
                                   << (pg ? 1 : 0) << several
                                   << QString::fromUtf8(pg ? "multiple commands" : "multiple statements");
        // PostgreSQL only, as SQLite would accept both inserts: it doesn't enforce the 3 of
        // VARCHAR(3), and it keeps 'x' as text in an INTEGER column.
        if (pg) {
            *row("too long") << backend << tables << QStringLiteral("INSERT INTO p (id, k, n) VALUES (5, 'abcd', 5)") << 0
                             << QStringLiteral("Um valor é mais longo do que a sua coluna permite.") << QStringLiteral("too long");
            *row("not a number") << backend << tables << QStringLiteral("INSERT INTO p (id, k, n) VALUES (5, 'e', 'x')") << 0
                                 << QStringLiteral("Um valor não é válido para o tipo da sua coluna.")
                                 << QStringLiteral("invalid input syntax");
        }
    }
}

void TstFailureTexts::kinds()
{
    QFETCH(QString, backend);
    QFETCH(QStringList, setup);
    QFETCH(QString, failing);
    QFETCH(int, params);
    QFETCH(QString, told);
    QFETCH(QString, words);
    qv::test::TestDatabase db(backend, false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    // "BEGIN" goes through BeginTrans rather than as plain text, so the connection itself starts
    // the transaction that the several statements row needs. The other setup texts run through
    // Execute, which answers -1 on failure, hence the >= 0; a CREATE that touches no row still
    // passes.
    for (const QString& s : std::as_const(setup))
        QVERIFY2(s == QLatin1String("BEGIN") ? c.BeginTrans() : c.Execute(s) >= 0, qPrintable(s + u' ' + c.LastErrorText()));
    // One Null for each ?: the not null row binds it to n, while the PostgreSQL several statements
    // row binds it to id only to have the text sent with parameters.
    QVariantList values;
    for (int i = 0; i < params; ++i)
        values << QVariant();
    // A read fails with a null recordset, any other statement with -1. The test is on the exact
    // prefix, so "SELEC 1" goes through Execute although it resembles a read.
    if (failing.startsWith(QLatin1String("SELECT")))
        QVERIFY(!c.OpenRecordset(failing, values));
    else
        QCOMPARE(c.Execute(failing, values), qint64(-1));
    const QString text = c.LastErrorText();
    // Checks both the general opening and the sentence for this kind; whatever follows, such as a
    // name or a limit, is left free.
    QVERIFY2(text.startsWith(QStringLiteral("Erro na base de dados: ") + told), qPrintable(text));
    // Looks at every error of the failure and not just the last, since a server word in any of
    // them would reach the user.
    QVERIFY2(qv::test::ServerWordsIn(descriptions(c)).isEmpty(), qPrintable(descriptions(c)));
    // The other half of the rule: the words kept out of the descriptions must still be found in
    // the details. Case is ignored.
    QVERIFY2(details(c).contains(words, Qt::CaseInsensitive), qPrintable(details(c)));
    // What the log keeps of a report of it: the server's words beside the Portuguese.
    QCOMPARE(qv::FailureDetailFor(QStringLiteral("Error Number = 1 | Description = ") + text), c.Errors().last().detail);
}

// pg_cancel_backend from another session: told as an administrator's cancel, not as a time-out of 0 seconds.
void TstFailureTexts::cancelledByAdministrator()
{
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    // Asked for before the long statement starts, because this connection can't answer anything
    // else while it sleeps.
    const int pid = c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const qv::db::ConnectionValues values = db.values();
    // The thread takes copies of the values and the pid and opens a connection of its own, so c is
    // used by the main thread alone.
    std::thread admin([values, pid] {
        Connection a;
        if (!a.Open(values))
            return;
        // 100 tries with 50 ms between them wait at least 5 seconds for the sleep to show up. If
        // it never does, the thread ends without cancelling, pg_sleep(20) runs to its end and the
        // check on ok fails rather than hanging.
        for (int i = 0; i < 100; ++i) {
            QThread::msleep(50);
            // A cancel sent before the sleep has started would find nothing to stop, so the thread
            // waits until the server shows that text for this pid. The pid condition also keeps
            // out sleeps run by other sessions.
            if (a.Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND query LIKE 'SELECT pg_sleep%'"),
                         {pid}).toInt() > 0) {
                a.Scalar(QStringLiteral("SELECT pg_cancel_backend(?)"), {pid});
                return;
            }
        }
    });
    bool ok = true;
    c.Scalar(QStringLiteral("SELECT pg_sleep(20)"), {}, &ok);
    // Joined before the first check: a failing QVERIFY returns at once, and destroying a
    // std::thread that is still joinable ends the whole program.
    admin.join();
    QVERIFY(!ok);
    // PostgreSQL reports an administrator's cancel and a statement time-out under the same code,
    // so the number shows that the two were told apart.
    QCOMPARE(c.Errors().last().number, int(ErrCommand));
    QCOMPARE(c.LastErrorText(), QStringLiteral("Erro na base de dados: A operação na base de dados foi cancelada por um "
                                               "administrador da base de dados."));
    QVERIFY2(details(c).contains(QLatin1String("user request")), qPrintable(details(c)));
    // A cancel ends the statement and not the session, so the connection stays open and serves the
    // second half of the test.
    QCOMPARE(c.State(), 1);
    // A time-out that was set is told with its limit.
    c.SetCommandTimeout(1);
    // The 5 second sleep is well past the limit of 1 second, so the time-out must come first.
    QVERIFY(!c.OpenRecordset(QStringLiteral("SELECT pg_sleep(5)")));
    QCOMPARE(c.Errors().last().number, int(ErrTimeout));
    QCOMPARE(c.LastErrorText(), QStringLiteral("A operação na base de dados excedeu o tempo limite de 1 segundos e foi cancelada."));
}

// A row another session holds, past the server's lock time-out: told with the limit the server shows.
void TstFailureTexts::lockTimeoutWithItsLimit()
{
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, v INTEGER)")) >= 0);
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO r (id, v) VALUES (1, 0)")) >= 0);
    // A second session is needed because a session never waits for its own row locks.
    auto holder = another(db);
    QVERIFY(holder);
    // The transaction is what keeps the row locked: without it the UPDATE would commit at once and
    // leave nothing to wait for.
    QVERIFY(holder->BeginTrans());
    QCOMPARE(holder->Execute(QStringLiteral("UPDATE r SET v = 1 WHERE id = 1")), qint64(1));
    // Set for this session only, so the holder's own statements aren't limited by it.
    QVERIFY(c.Execute(QStringLiteral("SET lock_timeout = '200ms'")) >= 0);
    {
        // The block ends this transaction while the holder still has the row, so the wait can only
        // end by the time-out.
        Transaction t(c);
        QCOMPARE(c.Execute(QStringLiteral("UPDATE r SET v = 2 WHERE id = ?"), {1}), qint64(-1));
        QVERIFY2(c.LastErrorText().startsWith(QStringLiteral("Erro na base de dados: Um registo de que a operação precisa "
                                                             "está a ser alterado por outro utilizador")),
                 qPrintable(c.LastErrorText()));
        // The limit appears as the server writes the setting, unit included, not as a number of
        // seconds.
        QVERIFY2(c.LastErrorText().contains(QLatin1String("(200ms)")), qPrintable(c.LastErrorText()));
    }
    QVERIFY(holder->RollbackTrans());
}

// A session the administrator ends: the link's loss is told once, then the connection reads as closed (3709).
void TstFailureTexts::lostLinkToldOnce()
{
    qv::test::TestDatabase db(QStringLiteral("postgres"), false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    auto admin = another(db);
    QVERIFY(admin);
    const int pid = c.Scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    // True means that the signal was sent, not that the session has ended, which is why a short
    // wait follows.
    QVERIFY(admin->Scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
    QThread::msleep(100);
    // The first statement after the loss is the one that finds it, so it must give the connection
    // error.
    QVERIFY(!c.OpenRecordset(QStringLiteral("SELECT 1")));
    QCOMPARE(c.Errors().last().number, int(ErrCannotConnect));
    QCOMPARE(c.LastErrorText(), QStringLiteral("A ligação ao servidor de base de dados perdeu-se."));
    QVERIFY2(qv::test::ServerWordsIn(descriptions(c)).isEmpty(), qPrintable(descriptions(c)));
    // The same statement again must now get the closed error: the loss isn't reported a second
    // time.
    QVERIFY(!c.OpenRecordset(QStringLiteral("SELECT 1")));
    QCOMPARE(c.Errors().last().number, int(ErrClosed));
}

QTEST_MAIN(TstFailureTexts)
#include "tst_failuretexts.moc"
