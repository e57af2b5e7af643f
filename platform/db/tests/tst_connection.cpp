/*
 * Exercises the database layer from connection text to SQL: parsing and building connection
 * strings, choosing SQLite or PostgreSQL from the data source, then running statements, bulk
 * inserts, transactions, time-outs, hooks and registered procedures against real databases. A
 * function ending in _data supplies the rows, and the test of the same name runs once for each
 * row, often one per backend. The class keeps no fields, so every test builds the values or the
 * connection it needs. Failures are read from the return value (false, -1 or a null record set)
 * and then from the connection's list of errors.
 */
#include "connection.h"
#include "currency.h"
#include "procedures.h"
#include "qvvariant.h"
#include "schema.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>

using namespace qv::db;

// Qt Test runs the private slots as tests; makeTable is not a slot, so it stays a plain helper. A
// failed QVERIFY or QCOMPARE returns from the slot at once, so later lines may rely on what was
// checked before them, and clean-up has to come from the destructors of local objects.
class TestConnection : public QObject {
    Q_OBJECT
private:
    // Expand replaces the {{...}} marks with what the connection's backend calls those types, so
    // one text creates the table on both. Execute reports failure as -1, and a CREATE TABLE
    // changes no rows, hence the comparison with 0. The table has no key; a test that needs one
    // adds its own index.
    static bool makeTable(Connection& c)
    {
        return c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE t (id INTEGER, nome {{TEXT}}, valor {{MONEY}}, "
                                                             "data {{DATETIME}}, flag {{BOOL}}, bin {{BLOB}})"),
                                              c.backend())) >= 0;
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("ado") << "Provider=SQLOLEDB.1;Password=abc;Persist Security Info=True;User ID=sa;Initial Catalog=QVDEMO;Data Source=SERVER;Connect Timeout=15"
                             << true << "SERVER" << "QVDEMO" << "sa" << "abc";
        // Keys match in any case, blanks around keys and values are dropped, and PWD is read as
        // the password.
        QTest::newRow("case and spaces") << "  data source = (local) ; INITIAL CATALOG=Demo;user id=ana;PWD=x " << true << "(local)" << "Demo" << "ana" << "x";
        // Between quotes of either kind, a semicolon or an equals sign is plain text. A doubled
        // quote stands for one, so 'o''neil' reads as o'neil.
        QTest::newRow("quoted semicolon") << "Password=\"a;b=c\";User ID='o''neil';Data Source=h" << true << "h" << "" << "o'neil" << "a;b=c";
        QTest::newRow("doubled quotes") << "Password=\"say \"\"hi\"\"\";Data Source=h" << true << "h" << "" << "" << "say \"hi\"";
        // Empty pieces between semicolons are skipped, and keys that are not given come back as
        // empty strings.
        QTest::newRow("trailing semicolon") << "Data Source=h;;" << true << "h" << "" << "" << "";
        // One bad piece fails the whole text, even after a good Data Source. The empty values in
        // the failing rows only fill the columns: parse returns before it compares them.
        QTest::newRow("no equals") << "Data Source=h;garbage" << false << "" << "" << "" << "";
        // The open quote swallows the rest of the text, Data Source included, so there is no
        // sensible partial result to give.
        QTest::newRow("unclosed quote") << "Password=\"abc;Data Source=h" << false << "" << "" << "" << "";
        QTest::newRow("empty key") << "=x;Data Source=h" << false << "" << "" << "" << "";
        QTest::newRow("empty") << "   " << false << "" << "" << "" << "";
        QTest::newRow("bad timeout") << "Data Source=h;Connect Timeout=abc" << false << "" << "" << "" << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QString error;
        const auto v = ParseConnectionString(text, &error);
        // Checked before anything reads through v: in the failing rows the optional is empty, and
        // the early return below keeps the -> operators away from it.
        QCOMPARE(v.has_value(), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QTEST(v->dataSource, "source");
        QTEST(v->initialCatalog, "catalog");
        QTEST(v->user, "user");
        QTEST(v->password, "password");
    }

    void buildRoundTrip()
    {
        // Each value would be misread if written bare: a semicolon, both kinds of quote, blanks at
        // the ends that trimming would remove, and in the password all the special characters
        // together.
        ConnectionValues v;
        v.dataSource = QStringLiteral("host;x");
        v.initialCatalog = QStringLiteral("Cat'a\"log");
        v.user = QStringLiteral(" spaced ");
        v.password = QStringLiteral("p;w='\"");
        v.securityInfo = QStringLiteral("True");
        const QString text = BuildConnectionString(v);
        // Only the start is fixed here. How the password is quoted is left open, as long as the
        // parser reads it back unchanged.
        QVERIFY(text.startsWith(QLatin1String("Provider=SQLOLEDB.1;Password=")));
        const auto back = ParseConnectionString(text);
        QVERIFY(back);
        QCOMPARE(back->dataSource, v.dataSource);
        QCOMPARE(back->initialCatalog, v.initialCatalog);
        QCOMPARE(back->user, v.user);
        QCOMPARE(back->password, v.password);
        // No time-out was set on v, so 15 is what a value left at its default reads back as.
        QCOMPARE(back->connectTimeout, 15);
    }

    void backendSelection_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("sqlite");
        QTest::newRow("(local)") << "(local)" << true;
        QTest::newRow(".") << "." << true;
        QTest::newRow("sqlite") << "SQLite" << true;
        // The sqlite: prefix is what marks a file. A path alone does not, as the socket row shows:
        // it begins with a slash and is still not SQLite.
        QTest::newRow("file") << "sqlite:/tmp/x.qvdb" << true;
        QTest::newRow("host") << "dbserver" << false;
        // A comma separates host and port here, while the socket row uses a colon.
        QTest::newRow("host,port") << "dbserver,5433" << false;
        QTest::newRow("socket") << "/run/postgresql:5499" << false;
    }
    void backendSelection()
    {
        QFETCH(QString, source);
        ConnectionValues v;
        v.dataSource = source;
        v.initialCatalog = QStringLiteral("QVDEMO");
        QTEST(v.backend() == Backend::SQLite, "sqlite");
    }

    void localFileUnderDataRoot()
    {
        qv::test::SandboxDirs dirs;
        ConnectionValues v;
        v.dataSource = QStringLiteral("(local)");
        v.initialCatalog = QStringLiteral("QVDEMO");
        // For a local source the catalog becomes the file's name below the data root, with .qvdb
        // added.
        QCOMPARE(v.sqliteFile(), dirs.dataRoot() + QStringLiteral("/Zelt Software/Data/QVDEMO.qvdb"));
        // Since the catalog becomes part of a path, one that climbs out with ../ is refused. The
        // refusal shows as an empty path, and Open must fail on it as well.
        v.initialCatalog = QStringLiteral("../../etc/x");
        QCOMPARE(v.sqliteFile(), QString());
        Connection c;
        QVERIFY(!c.Open(v));
        // This name is valid but has no file, so the failure is an ordinary ErrCannotConnect.
        v.initialCatalog = QStringLiteral("Missing");
        QVERIFY(!c.Open(v));
        QCOMPARE(c.Errors().last().number, int(ErrCannotConnect));
        QVERIFY(!QFileInfo::exists(v.sqliteFile())); // opening never creates a database
    }

    void badInput()
    {
        // The semicolon and quotes make this a password that needs quoting in a connection string,
        // so careless handling would be more likely to spill part of it into a message.
        const QString secret = QStringLiteral("S3cr3t;'\"");
        // Walks all the errors the connection holds, not just the last, and looks both for the
        // password itself and for the key that would show an echoed connection string.
        auto noSecret = [&](const Connection& c) {
            for (const Error& e : c.Errors())
                if (e.description.contains(secret) || e.description.contains(QLatin1String("Password=")))
                    return false;
            return true;
        };
        Connection c;
        // malformed text
        QVERIFY(!c.Open(QStringLiteral("Password=\"S3cr3t;Data Source=x")));
        // State is 0 for a closed connection and 1 for an open one; a failed Open has to leave 0.
        QCOMPARE(c.State(), 0);
        QCOMPARE(c.Errors().last().number, int(ErrBadConnectionString));
        QVERIFY(!c.LastErrorText().contains(QLatin1String("S3cr3t")));
        // closed connection
        QCOMPARE(c.Execute(QStringLiteral("SELECT 1")), -1);
        QCOMPARE(c.Errors().last().number, int(ErrClosed));
        // On a closed connection each call fails in its own way: Execute gives -1, OpenRecordset a
        // null pointer and Probe false.
        QVERIFY(!c.OpenRecordset(QStringLiteral("SELECT 1")));
        QVERIFY(!c.Probe());
        // a file that is not a database
        QTemporaryDir dir;
        QFile junk(dir.path() + QStringLiteral("/junk.qvdb"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 letters without the header that begins an SQLite file. The size is compared after
        // the failed open, to show that the file was neither emptied nor extended.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(!c.Open(QStringLiteral("Data Source=sqlite:") + junk.fileName()));
        QCOMPARE(c.State(), 0);
        QCOMPARE(junk.size(), qint64(4096));
        // unreachable server
        ConnectionValues v;
        // Port 1 of this machine, where no server is expected to listen. The time-out of 3 seconds
        // limits the wait if the refusal does not come at once.
        v.dataSource = QStringLiteral("127.0.0.1,1");
        v.initialCatalog = QStringLiteral("x");
        v.user = QStringLiteral("u");
        v.password = secret;
        v.connectTimeout = 3;
        QVERIFY(!c.Open(v));
        QCOMPARE(c.Errors().last().number, int(ErrCannotConnect));
        QVERIFY(noSecret(c));
        // With a real server at hand, two failures must be told apart: a wrong password gives
        // ErrLoginFailed, an unknown database ErrCannotConnect.
        if (qv::test::PostgresAvailable()) {
            v = qv::test::PostgresAdmin();
            v.password = secret;
            QVERIFY(!c.Open(v));
            QCOMPARE(c.Errors().last().number, int(ErrLoginFailed));
            QVERIFY(noSecret(c));
            // Takes fresh values to get the right password back, so that the database name is the
            // only thing wrong in this attempt.
            v = qv::test::PostgresAdmin();
            v.initialCatalog = QStringLiteral("qv_no_such_db");
            QVERIFY(!c.Open(v));
            QCOMPARE(c.Errors().last().number, int(ErrCannotConnect));
        }
    }

    // Inside a writer's transaction a statement with parameters takes another road on PostgreSQL (libpq's
    // pipeline with its savepoint): the same values either way.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("inTransaction");
        // Two backends, each with and without an open transaction, make four rows.
        for (const char* b : {"sqlite", "postgres"}) {
            QTest::addRow("%s", b) << QString::fromLatin1(b) << false;
            QTest::addRow("%s in a transaction", b) << QString::fromLatin1(b) << true;
        }
    }
    void valuesRoundTrip()
    {
        QFETCH(QString, backend);
        QFETCH(bool, inTransaction);
        qv::test::SchemaDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(makeTable(c));
        // The optional starts the transaction only in the rows that ask for it, yet keeps it to
        // the end of the test. Being declared after db it is destroyed first, so when a check
        // fails the rollback still has a connection to run on.
        std::optional<Transaction> writer;
        if (inTransaction)
            writer.emplace(c);
        // Holds what breaks hand-built SQL: a quote, a semicolon followed by a statement, a
        // comment mark, a backslash, letters outside ASCII and LIKE wildcards.
        const QString nasty = QStringLiteral("O'Neil; DROP TABLE t; -- \\ \" ção %_[x]");
        const QDateTime when(QDate(2024, 7, 15), QTime(13, 45, 10));
        // Currency counts in ten-thousandths, so raw 12345678 is 1234.5678. The byte array is
        // given its length because it starts with a zero byte, which would otherwise end it at
        // once.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO t (id, nome, valor, data, flag, bin) VALUES (?, ?, ?, ?, ?, ?)"),
                           {1, nasty, QVariant::fromValue(qv::Currency::fromRaw(12345678)), when, true, QByteArray("\x00\x01\xff", 3)}),
                 qint64(1));
        // The second row takes its values as literals in the text instead of parameters. Passing
        // both to one arg call fills the marks in a single pass, so a percent sign inside the
        // first value cannot be taken for the second mark.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO t (id, nome, valor, data) VALUES (2, %1, 0.1, %2)")
                               .arg(c.dialect().TextLiteral(nasty), c.dialect().DateLiteral(QDateTime()))),
                 qint64(1));
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO t (id, nome) VALUES (?, ?)"), {3, QVariant()}), qint64(1));
        // Null in row 3 and an empty string in row 4 must stay different when read back; both are
        // checked below.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO t (id, nome) VALUES (?, ?)"), {4, QString("")}), qint64(1));
        RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT id, nome, valor, data, flag, bin FROM t ORDER BY id"));
        QVERIFY(rs);
        QCOMPARE(rs->RecordCount(), 4);
        // The record set starts on its first row, so no MoveNext is needed here, and a field is
        // found whatever the case of its name.
        QCOMPARE(rs->Value("NOME").toString(), nasty);
        // Comparing the raw whole number shows the amount came back exactly, without a double in
        // the comparison.
        QCOMPARE(qv::Currency::fromVariant(rs->Value("valor"))->raw(), qint64(12345678));
        QCOMPARE(rs->Value("data").toDateTime(), when);
        QCOMPARE(rs->Value("flag").toInt(), 1);
        QCOMPARE(rs->Value("bin").toByteArray(), QByteArray("\x00\x01\xff", 3));
        rs->MoveNext();
        QCOMPARE(rs->Value("nome").toString(), nasty);
        QCOMPARE(rs->Value("valor").toDouble(), 0.1);
        // DateLiteral was given an invalid date above, and such a date is stored as midnight on 1
        // January 1900, not as Null.
        QCOMPARE(rs->Value("data").toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        rs->MoveNext();
        QVERIFY(qv::IsNull(rs->Value("nome")));
        rs->MoveNext();
        QVERIFY(!qv::IsNull(rs->Value("nome")));
        QCOMPARE(rs->Value("nome").toString(), QString());
        // An unknown field name reads as Empty, which is a different answer from the Null of a
        // field without a value.
        QVERIFY(qv::IsEmpty(rs->Value("nosuchfield")));
        // table still there, nothing else ran
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 4);
        // affected rows and Scalar
        QCOMPARE(c.Execute(QStringLiteral("UPDATE t SET flag = ? WHERE id > ?"), {false, 1}), qint64(3));
        // Scalar gives Empty when there is no row, so the value alone does not show whether the
        // query ran. Here ok is true: id 99 just matched nothing.
        bool ok = false;
        QVERIFY(qv::IsEmpty(c.Scalar(QStringLiteral("SELECT id FROM t WHERE id = ?"), {99}, &ok)));
        QVERIFY(ok);
        // a money column reads rounded to 4 decimals even when the stored double is not
        c.Execute(QStringLiteral("UPDATE t SET valor = 0.1 + 0.2 WHERE id = 2"));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT valor FROM t WHERE id = 2")).toDouble(), 0.3);
        // Rounding the amount does not change the type reported for the field, which stays Double.
        QCOMPARE(c.OpenRecordset(QStringLiteral("SELECT valor FROM t WHERE id = 2"))->FieldType(0), int(QMetaType::Double));
        // money sums stay exact to 4 decimals
        c.Execute(QStringLiteral("UPDATE t SET valor = 0.1 WHERE id > 1"));
        // The rows with id 2, 3 and 4 hold 0.1 each, so the sum is 0.3, or 3000 in
        // ten-thousandths.
        QCOMPARE(qv::Currency::fromVariant(c.Scalar(SchemaRunner::Expand(QStringLiteral("SELECT SUM(valor) AS s FROM t WHERE id > 1"), c.backend())))->raw(),
                 qint64(3000));
        // a number with decimals for a whole-number column: PostgreSQL rounds it half away from zero
        if (backend == QLatin1String("postgres")) {
            // 40.5 has to arrive as 41; rounding to even or cutting off the decimals would give
            // 40. SQLite is left out because an INTEGER column there can keep 40.5 as it is.
            QCOMPARE(c.Execute(QStringLiteral("UPDATE t SET id = ? WHERE id = ?"), {40.5, 4}), qint64(1));
            QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE id = 41")).toInt(), 1);
        }
        if (writer)
            QVERIFY(writer->commit());
    }

    void insertRows_data() { qv::test::AddBackendRows(); }
    void insertRows()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(makeTable(c));
        // makeTable sets no key, so this index is what makes the repeated id further down fail.
        QVERIFY(c.Execute(QStringLiteral("CREATE UNIQUE INDEX ux_t_id ON t (id)")) >= 0);
        // More rows than one statement carries, with quotes, Null, money and dates.
        const QString nasty = QStringLiteral("O'Neil; DROP TABLE t; -- ção");
        const QDateTime when(QDate(2024, 7, 15), QTime(13, 45, 10));
        QVector<QVariantList> rows;
        const QString controls = QStringLiteral("a\tb\nc\r\\N \\ fim");
        // The length is explicit because of the leading zero byte. Backslash, tab and newline are
        // bytes that a text format for bulk loading would have to escape.
        const QByteArray bytes("\x00\\\t\n\xff", 5);
        // Row 7 has a Null name, row 9 the control characters and the bytes, and the flag is true
        // for even ids. These rows and the last one are read back below.
        for (int i = 1; i <= 2503; ++i)
            rows.append({i, i == 7 ? QVariant() : i == 9 ? QVariant(controls) : QVariant(nasty + QString::number(i)),
                         QVariant::fromValue(qv::Currency::fromRaw(i * 12345)), when.addDays(i), i % 2 == 0,
                         i == 9 ? QVariant(bytes) : QVariant()});
        const QStringList columns{"id", "nome", "valor", "data", "flag", "bin"};
        QCOMPARE(c.InsertRows(QStringLiteral("t"), columns, rows), qint64(2503));
        // Called without a transaction, InsertRows must not leave one open behind it.
        QVERIFY(!c.InTransaction());
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2503);
        RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT id, nome, valor, data, flag, bin FROM t WHERE id IN (7, 9, 2503) ORDER BY id"));
        QVERIFY(rs && rs->RecordCount() == 3);
        QVERIFY(qv::IsNull(rs->Value("nome")));
        QVERIFY(qv::IsNull(rs->Value("bin")));
        rs->MoveNext();
        QCOMPARE(rs->Value("nome").toString(), controls);
        QCOMPARE(rs->Value("bin").toByteArray(), bytes);
        rs->MoveNext();
        QCOMPARE(rs->Value("nome").toString(), nasty + QStringLiteral("2503"));
        // Raw 2503 * 12345 is 30899535, an amount of 3089.9535. That the last row is right shows
        // that nothing shifted between blocks.
        QCOMPARE(qv::Currency::fromVariant(rs->Value("valor"))->raw(), qint64(2503) * 12345);
        QCOMPARE(rs->Value("data").toDateTime(), when.addDays(2503));
        QCOMPARE(rs->Value("flag").toInt(), 0);
        // A row that fails (a repeated key in the last block) leaves nothing of the call.
        QVector<QVariantList> more;
        // Ids 3000 to 4499 are 1500 good rows; the one appended after them repeats 3000. The
        // failure comes only at the end, when there is much to undo.
        for (int i = 3000; i < 4500; ++i)
            more.append({i, QStringLiteral("x"), 0, QVariant(), false, QVariant()});
        more.append({3000, QStringLiteral("repetido"), 0, QVariant(), false, QVariant()});
        QCOMPARE(c.InsertRows(QStringLiteral("t"), columns, more), qint64(-1));
        QVERIFY(!c.InTransaction());
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2503);
        // Inside the caller's transaction the caller decides.
        QVERIFY(c.BeginTrans());
        // One row on top of 2503 gives 2504, visible inside the transaction but not yet final.
        QCOMPARE(c.InsertRows(QStringLiteral("t"), columns, {{5000, QStringLiteral("y"), 0, QVariant(), true, QVariant()}}), qint64(1));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2504);
        // A failed call inside the caller's transaction undoes only itself.
        QCOMPARE(c.InsertRows(QStringLiteral("t"), columns, more), qint64(-1));
        // The caller's transaction survives the failed call and still holds row 5000, so the count
        // stays at 2504 until the rollback takes it back to 2503.
        QVERIFY(c.InTransaction());
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2504);
        QVERIFY(c.InTransaction());
        QVERIFY(c.RollbackTrans());
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2503);
        // Names that are not plain identifiers and rows of another width are refused before any SQL.
        QCOMPARE(c.InsertRows(QStringLiteral("t; DROP TABLE t"), columns, rows.mid(0, 1)), qint64(-1));
        // Two names and two values agree in number, so it is the text of the second name that gets
        // refused. The next call has good names but two values for six columns.
        QCOMPARE(c.InsertRows(QStringLiteral("t"), {"id", "nome) VALUES (1, 'x'); --"}, {{1, 2}}), qint64(-1));
        QCOMPARE(c.InsertRows(QStringLiteral("t"), columns, {{1, 2}}), qint64(-1));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2503);
    }

    void rowsAsRead_data() { qv::test::AddBackendRows(); }
    void rowsAsRead()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        // BIGINT is needed for the second half of the test, which stores the smallest 64-bit
        // number.
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE n (id INTEGER, v BIGINT)")) >= 0);
        QVector<QVariantList> rows;
        for (int i = 1; i <= 3000; ++i)
            rows.append({i, 1});
        QCOMPARE(c.InsertRows(QStringLiteral("n"), {"id", "v"}, rows), qint64(3000));
        // The reader is told of the first screen, then of more rows, on the record set it gets at the end.
        QList<int> told;
        RecordsetPtr seen;
        RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT id, v FROM n ORDER BY id"), {},
                                          [&](const RecordsetPtr& partial) {
                                              // Keeps the count at the moment of each call,
                                              // because the same record set goes on growing
                                              // afterwards.
                                              told << partial->RecordCount();
                                              seen = partial;
                                          });
        QVERIFY(rs);
        QCOMPARE(rs->RecordCount(), 3000);
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.first(), Recordset::FirstRowsTold);
        QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
        // Compares the pointers: what the reader saw while rows arrived is the very object that is
        // returned, not a copy.
        QCOMPARE(seen.get(), rs.get());
        // A statement that fails part way through its rows fails: no partial list passes for the whole.
        QVERIFY(c.Execute(QStringLiteral("UPDATE n SET v = -9223372036854775807 - 1 WHERE id = 2500")) == 1);
        // Row 2500 now holds the smallest 64-bit number, whose absolute value does not fit in 64
        // bits, so abs(v) fails there, well after the first rows. The result must be null even if
        // the reader was already told of some rows.
        told.clear();
        QVERIFY(!c.OpenRecordset(QStringLiteral("SELECT id, abs(v) AS a FROM n"), {},
                                 [&](const RecordsetPtr& partial) { told << partial->RecordCount(); }));
        QVERIFY(!c.LastErrorText().isEmpty());
        QVERIFY(!c.OpenRecordset(QStringLiteral("SELECT id, abs(v) AS a FROM n")));
    }

    void statementError_data() { qv::test::AddBackendRows(); }
    void statementError()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QCOMPARE(c.Execute(QStringLiteral("SELECT * FROM no_such_table")), qint64(-1));
        QCOMPARE(c.Errors().last().number, int(ErrCommand));
        QVERIFY(c.LastErrorText().startsWith(QLatin1String("Erro na base de dados")));
        // A statement that fails costs neither the link nor the next command: the state stays open
        // and Probe succeeds.
        QCOMPARE(c.State(), 1);
        QVERIFY(c.Probe());
        // several statements in one text run as a batch
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE a (x INTEGER); INSERT INTO a VALUES (1); INSERT INTO a VALUES (2)")) >= 0);
        // A count of 2 shows that the statements after the first one ran too.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM a")).toInt(), 2);
    }

    void commandTimeout_data() { qv::test::AddBackendRows(); }
    void commandTimeout()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(makeTable(c));
        // The limit is in seconds, as the message checked below says.
        c.SetCommandTimeout(1);
        QCOMPARE(c.CommandTimeout(), 1);
        // Counting without an end: the time-out cancels it.
        const QString endless = QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r) "
                                               "SELECT COUNT(*) FROM r");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!c.OpenRecordset(endless));
        // Ten seconds against a limit of one is generous on purpose: it shows that the query was
        // cancelled without failing on a slow machine.
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(c.Errors().last().number, int(ErrTimeout));
        QCOMPARE(c.LastErrorText(),
                 QStringLiteral("A operação na base de dados excedeu o tempo limite de 1 segundos e foi cancelada."));
        // The link stays, and a writer's transaction goes on.
        QCOMPARE(c.State(), 1);
        {
            Transaction t(c);
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)")), qint64(1));
            QCOMPARE(c.Execute(endless), qint64(-1));
            QCOMPARE(c.Errors().last().number, int(ErrTimeout));
            for (int run = 0; run < 2; ++run) { // a kept statement's later run as well
                // The condition is added to the outer SELECT, outside the recursion, so the count
                // is still endless; it is there to send the statement through the path with
                // parameters.
                QCOMPARE(c.Execute(endless + QStringLiteral(" WHERE i > ?"), {0}), qint64(-1));
                QCOMPARE(c.Errors().last().number, int(ErrTimeout));
            }
            // The transaction still accepts work after the time-outs, and the count of 2 after the
            // commit shows that the insert made before them was kept.
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)")), qint64(1));
            QVERIFY(t.commit());
        }
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
        // Kept across a new open; 0 lifts it.
        QVERIFY(c.Open(db.values()));
        QCOMPARE(c.CommandTimeout(), 1);
        QVERIFY(!c.OpenRecordset(endless));
        QCOMPARE(c.Errors().last().number, int(ErrTimeout));
        c.SetCommandTimeout(0);
        // This recursion does end: the last step starts from 999 and adds 1000, so there are 1000
        // rows.
        QCOMPARE(c.Scalar(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 1000) "
                                         "SELECT COUNT(*) FROM r")).toInt(), 1000);
    }

    // A writer that finds the SQLite file locked past its busy time-out is told so in Portuguese.
    void lockedSqliteFile()
    {
        qv::test::SchemaDatabase db(QStringLiteral("sqlite"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& holder = db.connection();
        QVERIFY(makeTable(holder));
        ConnectionValues v = db.values();
        // One second keeps each failed wait for the lock short, as several follow one another
        // here.
        v.connectTimeout = 1;
        Connection writer;
        QVERIFY(writer.Open(v));
        QVERIFY(holder.BeginTrans());
        QCOMPARE(holder.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)")), qint64(1));
        const QString locked = QStringLiteral("A base de dados está a ser alterada por outro utilizador ou programa e não "
                                              "ficou livre a tempo. Tente de novo dentro de momentos.");
        // BeginTrans itself fails, so the write lock is asked for at the start and not at the
        // first write; SQLite's plain deferred BEGIN would have succeeded here.
        QVERIFY(!writer.BeginTrans());
        QCOMPARE(writer.LastErrorText(), locked);
        QCOMPARE(writer.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)")), qint64(-1));
        QCOMPARE(writer.LastErrorText(), locked);
        // a kept statement's later run as well
        for (int run = 0; run < 2; ++run) {
            QCOMPARE(writer.Execute(QStringLiteral("INSERT INTO t (id) VALUES (?)"), {2}), qint64(-1));
            QCOMPARE(writer.LastErrorText(), locked);
        }
        QVERIFY(holder.CommitTrans());
        // Once the holder commits, the same insert works on the same connection, so the refusals
        // left nothing behind that blocks it.
        QCOMPARE(writer.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)")), qint64(1));

        // Another program holding the file's exclusive lock: the file is busy, not damaged.
        QVERIFY(holder.Execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")) >= 0);
        QCOMPARE(holder.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)")), qint64(1));
        Connection reader;
        QVERIFY(!reader.Open(v));
        QCOMPARE(reader.LastErrorText(), locked);
    }

    // The system's English ("database or disk is full") is told by a Portuguese sentence; the English stays in
    // the error's detail, for the log.
    void fullSqliteFileInPortuguese()
    {
        qv::test::SchemaDatabase db(QStringLiteral("sqlite"));
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE cheio (t TEXT)")) >= 0);
        const qint64 pages = c.Scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
        // Lets the file grow by two pages only, so the disk seems full after a few rows without
        // filling a real one.
        QVERIFY(c.Execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2)) >= 0);
        qint64 n = 0;
        // Stops at the first failure, which leaves -1 in n. The 50 rows of 4000 characters are
        // just an upper bound, far more than the pages allowed can hold.
        for (int i = 0; i < 50 && n >= 0; ++i)
            n = c.Execute(QStringLiteral("INSERT INTO cheio (t) VALUES (?)"), {QString(4000, QLatin1Char('x'))});
        QCOMPARE(n, qint64(-1));
        QVERIFY2(c.LastErrorText().startsWith(QStringLiteral("Erro na base de dados: O disco está cheio")), qPrintable(c.LastErrorText()));
        QVERIFY(!c.LastErrorText().contains(QLatin1String("database or disk is full")));
        QVERIFY2(c.Errors().last().detail.contains(QLatin1String("database or disk is full")), qPrintable(c.Errors().last().detail));
    }

    void nestedTransactions_data() { qv::test::AddBackendRows(); }
    void nestedTransactions()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(makeTable(c));
        // A commit without a transaction is an error with its own number, not a silent success.
        QVERIFY(!c.CommitTrans());
        QCOMPARE(c.Errors().last().number, int(ErrNoTransaction));
        {
            Transaction outer(c);
            QVERIFY(outer.began());
            c.Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
            {
                // a nested writer sees a transaction and leaves it to its owner
                Transaction inner(c);
                // The inner guard did not begin the transaction, so its commit reports success but
                // ends nothing, and the depth stays at 1.
                QVERIFY(!inner.began());
                c.Execute(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
                QVERIFY(inner.commit());
                QCOMPARE(c.TransactionDepth(), 1);
            }
            QVERIFY(c.BeginTrans()); // raw nesting only raises the depth
            QCOMPARE(c.TransactionDepth(), 2);
            // Takes the depth from 2 back to 1; only the commit that matches the first begin would
            // make the rows final.
            QVERIFY(c.CommitTrans());
            QVERIFY(c.InTransaction());
            // another connection does not see uncommitted rows
            Connection other;
            QVERIFY(other.Open(db.values()));
            if (backend == QLatin1String("postgres"))
                QCOMPARE(other.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
            // outer guard ends without commit: everything rolls back
        }
        QVERIFY(!c.InTransaction());
        // Rows 1 and 2 are both gone, although the inner guard had committed: only the owner's
        // commit counts.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
        {
            Transaction outer(c);
            c.Execute(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
            QVERIFY(c.BeginTrans());
            QVERIFY(c.RollbackTrans()); // a rollback ends everything
            QCOMPARE(c.TransactionDepth(), 0);
            // The transaction of outer is already gone, so its commit may report failure or
            // succeed with nothing left open; either passes.
            QVERIFY(outer.commit() == false || !c.InTransaction());
        }
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
        {
            Transaction outer(c);
            c.Execute(QStringLiteral("INSERT INTO t (id) VALUES (4)"));
            // a failed statement undoes itself only; the writer goes on
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO nada VALUES (1)")), qint64(-1));
            QVERIFY(!c.OpenRecordset(QStringLiteral("SELECT * FROM nada")));
            QVERIFY(c.Probe());
            // By itself PostgreSQL refuses every further command once one has failed in a
            // transaction, so this insert shows that each failure was undone on its own. Rows 4
            // and 5 make the final count of 2.
            QCOMPARE(c.Execute(QStringLiteral("INSERT INTO t (id) VALUES (5)")), qint64(1));
            QVERIFY(outer.commit());
        }
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
    }

    void beforeCommandHook_data() { qv::test::AddBackendRows(); }
    void beforeCommandHook()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        int calls = 0;
        // The hook issues commands on the connection that called it. If those ran the hook again
        // it would call itself without end; calls staying at 1 after the first Scalar shows that
        // they do not.
        c.SetBeforeCommand([&calls](Connection& cc) {
            ++calls;
            // the guard's own probe and commands do not run the hook again
            if (!cc.Probe()) {
                // Values still gives the connection's settings after Close, which is what lets the
                // hook open it again.
                cc.Open(cc.Values());
            }
            cc.Scalar(QStringLiteral("SELECT 1"));
        });
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 2")).toInt(), 2);
        QCOMPARE(calls, 1);
        c.Close();
        // the hook rebuilds the dropped connection before the command runs
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 3")).toInt(), 3);
        QCOMPARE(calls, 2);
        QCOMPARE(c.State(), 1);
        c.SetBeforeCommand(nullptr);
        // after each command, failed or not; errors are those of the last failing operation
        int after = 0;
        // This hook runs a command that succeeds, to check that its success does not wipe the
        // error of the command it follows.
        c.SetAfterCommand([&after](Connection& cc) { ++after; cc.Scalar(QStringLiteral("SELECT 1")); });
        QCOMPARE(c.Execute(QStringLiteral("SELECT * FROM nada")), qint64(-1));
        QCOMPARE(c.Errors().size(), 1);
        QCOMPARE(c.Execute(QStringLiteral("SELECT * FROM nada2")), qint64(-1));
        // Still 1 and not 2: a new failure replaces the earlier errors instead of adding to them.
        QCOMPARE(c.Errors().size(), 1);
        QVERIFY(c.OpenRecordset(QStringLiteral("SELECT 1")));
        // Two failed statements and one good query make three; the hook's own Scalar calls are not
        // counted.
        QCOMPARE(after, 3);
        // The hook holds a reference to the local counter, so it is removed before that variable
        // goes out of scope.
        c.SetAfterCommand(nullptr);
    }

    void procedures_data() { qv::test::AddBackendRows(); }
    void procedures()
    {
        QFETCH(QString, backend);
        qv::test::SchemaDatabase db(backend);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(makeTable(c));
        // Registered by name for the whole process, not for one connection. The procedure reports
        // success through ok and hands back its rows separately; args must match the two
        // placeholders in order.
        Procedures::Register(QStringLiteral("spInserir"), [](Connection& cc, const QVariantList& args, bool* ok) {
            *ok = cc.Execute(QStringLiteral("INSERT INTO t (id, nome) VALUES (?, ?)"), args) == 1;
            return cc.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM t"));
        });
        QVERIFY(Procedures::Exists(QStringLiteral("SPINSERIR")));
        QVERIFY(c.BeginTrans());
        bool ok = false;
        // Another spelling of the registered name: the call ignores case just as Exists does.
        RecordsetPtr rs = c.CallProcedure(QStringLiteral("spinserir"), {7, QStringLiteral("x")}, &ok);
        QVERIFY(ok);
        QVERIFY(rs);
        QCOMPARE(rs->Value("n").toInt(), 1);
        QVERIFY(c.RollbackTrans()); // ran inside the caller's transaction
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
        QVERIFY(!c.CallProcedure(QStringLiteral("spNaoExiste"), {}, &ok));
        // ok was true from the call before, so this shows that an unknown name sets it to false
        // and does not leave it as it was.
        QVERIFY(!ok);
        QCOMPARE(c.Errors().last().number, int(ErrNoProcedure));
    }
};

// Creates the main function with an application object that needs no display, so the tests can run
// on a machine without a screen.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
