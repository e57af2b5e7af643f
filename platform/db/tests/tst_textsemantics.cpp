// Text semantics and dialect rendering on both backends: case-insensitive, accent-sensitive
// Portuguese comparison, ordering and LIKE with SQL Server character classes.
#include "connection.h"
#include "schema.h"
#include "testsupport.h"
#include <QTest>

using namespace qv::db;

// Checks that SQL built through Dialect gives the same text comparison, ordering, pattern and
// literal results on SQLite and PostgreSQL, and that T-SQL is rendered as expected strings. Qt
// Test calls a slot whose name ends in _data first, then runs its partner once per row, so data
// flows from the row through QFETCH into a table made for that run. The database tests build their
// own TestDatabase and create their tables inside it, so no rows carry over between them. Expected
// counts are mostly 0 or 1 because the tables hold very few rows. The T-SQL checks need no
// connection and compare rendered text alone.
class TestTextSemantics : public QObject {
    Q_OBJECT
private:
    // Returns the database object even when opening failed, so callers must check ok() before they
    // use connection().
    std::unique_ptr<qv::test::TestDatabase> open(const QString& backend)
    {
        auto db = std::make_unique<qv::test::TestDatabase>(backend, false);
        // a database without the scripts: the text type's extension comes from the runner otherwise
        if (db->ok() && backend == QLatin1String("postgres"))
            db->connection().Execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        return db;
    }
    // Deliberately unsorted, and with "avila" and "Avila" as a pair that differs in case alone, so
    // that a sort has real work to do and one tie.
    static QStringList names() { return {QStringLiteral("Zé"), QStringLiteral("Óscar"), QStringLiteral("avila"), QStringLiteral("Ávila"),
                                         QStringLiteral("Octávio"), QStringLiteral("Ana"), QStringLiteral("Avila")}; }
    // Stops at the first failure and reports it as false; the table may then be left partly
    // filled.
    static bool fill(Connection& c)
    {
        // A CREATE TABLE affects no rows, so success is 0 and a negative result is the failure to
        // test for.
        if (c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE p (id INTEGER, nome {{TEXT}})"), c.backend())) < 0)
            return false;
        // Incremented before use, so the seven names get ids 1 to 7 in list order.
        int id = 0;
        for (const QString& n : names())
            if (c.Execute(QStringLiteral("INSERT INTO p (id, nome) VALUES (?, ?)"), {++id, n}) != 1)
                return false;
        return true;
    }

private Q_SLOTS:
    void equality_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        // Without a reachable PostgreSQL server its rows are not added at all, so the run covers
        // SQLite alone instead of failing.
        const QStringList backends = qv::test::PostgresAvailable() ? QStringList{"sqlite", "postgres"} : QStringList{"sqlite"};
        for (const QString& be : backends) {
            auto row = [&](const char* name, const char* a, const char* b, bool eq) {
                // The backend leads the row name because the same cases repeat for both backends
                // and would otherwise share a name. The literals are UTF-8 bytes, hence fromUtf8
                // for the accented ones.
                QTest::addRow("%s %s", qPrintable(be), name) << be << QString::fromUtf8(a) << QString::fromUtf8(b) << eq;
            };
            row("case", "ana", "ANA", true);
            // Folding must reach beyond ASCII: SQLite's built-in NOCASE would treat ç and Ç as
            // different and fail this row.
            row("cedilla case", "ção", "ÇÃO", true);
            row("accent", "Ávila", "Avila", false);
            row("accent case", "AVILA", "Avila", true);
            row("different", "Ana", "Anas", false);
        }
    }
    // Stores a, then looks for b in three ways: as a bound value, as a rendered literal and as a
    // LIKE pattern. With a single row in the table the count is exactly 1 on a match and 0
    // otherwise, so the three paths must agree.
    void equality()
    {
        QFETCH(QString, backend);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        auto db = open(backend);
        QVERIFY2(db->ok(), qPrintable(db->error()));
        Connection& c = db->connection();
        QVERIFY(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE e (nome {{TEXT}})"), c.backend())) >= 0);
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO e (nome) VALUES (?)"), {a}), qint64(1));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM e WHERE nome = ?"), {b}).toInt(), equal ? 1 : 0);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM e WHERE nome = %1").arg(c.dialect().TextLiteral(b))).toInt(), equal ? 1 : 0);
        // plain LIKE without classes follows the same rule
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM e WHERE ") + c.dialect().Like(QStringLiteral("nome"), b)).toInt(), equal ? 1 : 0);
    }

    void orderBy_data() { qv::test::AddBackendRows(); }
    void orderBy()
    {
        QFETCH(QString, backend);
        auto db = open(backend);
        QVERIFY2(db->ok(), qPrintable(db->error()));
        Connection& c = db->connection();
        QVERIFY(fill(c));
        // The collation suffix is glued straight onto the column name, so it has to bring its own
        // leading space whenever it is not empty.
        RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT nome FROM p ORDER BY nome") + c.dialect().OrderCollation());
        QVERIFY(rs);
        QStringList got;
        for (; !rs->EOF_(); rs->MoveNext())
            got << rs->Value(0).toString();
        // "Avila" and "avila" are equal: either order
        QCOMPARE(got.size(), 7);
        QCOMPARE(got.at(0), QStringLiteral("Ana"));
        // Lower-casing both before the comparison makes the check independent of which of the two
        // tied names came first.
        QCOMPARE(QStringList({got.at(1), got.at(2)}).join(QLatin1Char(',')).toLower(), QStringLiteral("avila,avila"));
        // Base letters decide first and accents only break ties: "Octávio" precedes "Óscar"
        // because c sorts before s, and "Ávila" follows "Avila". Plain code point order would put
        // "Ávila" and "Óscar" after "Zé".
        QCOMPARE(got.mid(3), QStringList({QStringLiteral("Ávila"), QStringLiteral("Octávio"), QStringLiteral("Óscar"), QStringLiteral("Zé")}));
        // the same without the suffix on a {{TEXT}} column: the column carries the collation
        rs = c.OpenRecordset(QStringLiteral("SELECT nome FROM p ORDER BY nome DESC"));
        // The descending checks look at the first two rows and the last one, which are untied, so
        // the order of "Avila" and "avila" does not matter.
        QCOMPARE(rs->Value(0).toString(), QStringLiteral("Zé"));
        rs->MoveNext();
        QCOMPARE(rs->Value(0).toString(), QStringLiteral("Óscar"));
        rs->MoveLast();
        QCOMPARE(rs->Value(0).toString(), QStringLiteral("Ana"));
        // and so do comparisons of order
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM p WHERE nome > ?"), {QStringLiteral("AVILA")}).toInt(), 4);
    }

    void like_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        const QStringList backends = qv::test::PostgresAvailable() ? QStringList{"sqlite", "postgres"} : QStringList{"sqlite"};
        for (const QString& be : backends) {
            auto row = [&](const char* text, const char* pattern, bool m) {
                // The line break in one of the texts is replaced by a space for the row name only;
                // the data column keeps it.
                QTest::addRow("%s %s ~ %s", qPrintable(be), qPrintable(QString::fromUtf8(text).replace(QLatin1Char('\n'), QLatin1Char(' '))), pattern) << be << QString::fromUtf8(text) << QString::fromUtf8(pattern) << m;
            };
            row("ção", "%ÇÃO%", true);
            row("Ávila", "Avila", false);
            row("Ávila", "ávila", true);
            // The underscore stands for one character, not one byte: Á takes two bytes in UTF-8
            // and must still match.
            row("Ávila", "_vila", true);
            row("1-Ana", "[012]%", true);
            row("3-Ana", "[012]%", false);
            row("b12", "[a-c]__", true);
            // Ranges ignore case as well, so B falls within a-c.
            row("B12", "[a-c]__", true);
            row("d12", "[a-c]__", false);
            row("abc", "[^a]%", false);
            row("xbc", "[^a]%", true);
            // Case folding applies inside a negated class too: X counts as x and is therefore
            // excluded.
            row("Xbc", "[^x]%", false);
            // A percent sign in brackets is an ordinary character, so this needs a real % in the
            // text; the next row has none and must not match.
            row("50% off", "%[%]%", true);
            row("50 off", "%[%]%", false);
            row("a_b", "a[_]b", true);
            row("axb", "a[_]b", false);
            row("a.b", "a.b", true);
            // The dot is literal in LIKE. A translation to a regular expression that left it
            // unescaped would match here.
            row("axb", "a.b", false);
            // The backslash is an ordinary character in these patterns, whereas PostgreSQL's LIKE
            // takes it as the escape by default.
            row("a\\b", "a\\b", true);
            row("(x)+y", "(x)+y", true);
            // A bracket that is never closed stands for itself.
            row("[x", "[x", true);
            // The percent sign must run across line breaks, which a regular expression's dot does
            // not do in every engine or mode.
            row("linha1\nlinha2", "%linha2", true);
            row("", "%", true);
            // The pattern has to cover the whole text, not just its start.
            row("ab", "a", false);
            // A reversed range holds no characters, so the class matches nothing; it must not
            // raise an error, as it commonly does in regular expressions.
            row("m", "[z-a]", false);
            row("a", "[z-a]%", false);
            // The reversed range z-a adds nothing, but the b after it still belongs to the class.
            row("b1", "[z-ab]1", true);
            // Negating an empty class excludes nothing, so any one character matches.
            row("m", "[^z-a]", true);
            row("a-b", "a[-]b", true);
        }
    }
    void like()
    {
        QFETCH(QString, backend);
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        auto db = open(backend);
        QVERIFY2(db->ok(), qPrintable(db->error()));
        Connection& c = db->connection();
        QVERIFY(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE l (nome {{TEXT}}, livre VARCHAR(50))"), c.backend())) >= 0);
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO l (nome, livre) VALUES (?, ?)"), {text, text}), qint64(1));
        const Dialect& d = c.dialect();
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM l WHERE ") + d.Like(QStringLiteral("nome"), pattern)).toInt(), match ? 1 : 0);
        // A plain VARCHAR column has no case-insensitive type to lean on, so on PostgreSQL the
        // rendered condition itself must ignore case.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM l WHERE ") + d.Like(QStringLiteral("livre"), pattern)).toInt(), match ? 1 : 0);
        // The third argument negates the condition, so the expected count flips.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM l WHERE ") + d.Like(QStringLiteral("nome"), pattern, true)).toInt(), match ? 0 : 1);
        // numbers take LIKE as the server did
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM l WHERE ") + d.Like(QStringLiteral("12345"), QStringLiteral("[01]2%"))).toInt(), 1);
    }

    // many rows against one pattern, and a pattern that changes per row (SQLite caches a constant one)
    void likeOverRows()
    {
        qv::test::TestDatabase db(QStringLiteral("sqlite"), false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE m (v TEXT, pat TEXT)")) >= 0);
        // One transaction around the 200 inserts spares SQLite a commit per row.
        QVERIFY(c.BeginTrans());
        for (int i = 0; i < 200; ++i)
            c.Execute(QStringLiteral("INSERT INTO m VALUES (?, ?)"), {QStringLiteral("%1-Ação").arg(i), i % 2 ? QStringLiteral("[13579]%") : QStringLiteral("%ÇÃO")});
        QVERIFY(c.CommitTrans());
        // Counts leading digits 0 to 4 in 0..199: 5 one-digit numbers, 40 from 10 to 49 and 100
        // from 100 to 199, together 145.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM m WHERE v LIKE '[0-4]%'")).toInt(), 145);
        // The 100 even rows match because their text ends in "Ação". Odd rows need an odd first
        // digit: 5 one-digit numbers, 25 two-digit ones and 50 from 101 to 199, so 80 more.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM m WHERE v LIKE pat")).toInt(), 180);
        // SQLite sends LIKE with ESCAPE to a three-argument function, separate from the
        // two-argument one. No pattern contains the escape character, so the count must stay the
        // same.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM m WHERE v LIKE pat ESCAPE '!'")).toInt(), 180);
    }

    void literals_data() { qv::test::AddBackendRows(); }
    void literals()
    {
        QFETCH(QString, backend);
        auto db = open(backend);
        QVERIFY2(db->ok(), qPrintable(db->error()));
        Connection& c = db->connection();
        const Dialect& d = c.dialect();
        // Quotes, backslashes before a quote, comment marks and placeholder signs must all come
        // back unchanged. No values are bound, so a ? or $1 read as a parameter would break the
        // query.
        const QStringList texts = {QStringLiteral("O'Neil"), QStringLiteral("''"), QStringLiteral("ação çÇ € ß"), QStringLiteral("a\\b\\'"),
                                   QStringLiteral("; DROP TABLE x; --"), QStringLiteral("$1 ? %s")};
        for (const QString& t : texts)
            QCOMPARE(c.Scalar(QStringLiteral("SELECT ") + d.TextLiteral(t)).toString(), t);
        // A null QString becomes the bare keyword, without quotes.
        QCOMPARE(d.TextLiteral(QString()), QStringLiteral("null"));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT ") + d.NumberLiteral(1234.5) + QStringLiteral(" * 2")).toDouble(), 2469.0);
        // Text with a decimal comma is accepted and rendered with a point; text that is not wholly
        // a number becomes null, as the next check shows.
        QCOMPARE(d.NumberLiteral(QStringLiteral("12,5")), QStringLiteral("12.5"));
        QCOMPARE(d.NumberLiteral(QStringLiteral("1; DROP")), QStringLiteral("null"));
        QCOMPARE(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE dd (id INTEGER, d {{DATETIME}})"), c.backend())), qint64(0));
        const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
        c.Execute(QStringLiteral("INSERT INTO dd VALUES (1, %1)").arg(d.DateLiteral(when)));
        c.Execute(QStringLiteral("INSERT INTO dd VALUES (2, %1)").arg(d.DateLiteral(QDateTime())));
        c.Execute(QStringLiteral("INSERT INTO dd VALUES (3, %1)").arg(d.Now()));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT d FROM dd WHERE id = 1")).toDateTime(), when);
        // An invalid QDateTime is stored as the start of 1900, not as NULL.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT d FROM dd WHERE id = 2")).toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        const QDateTime now = c.Scalar(QStringLiteral("SELECT d FROM dd WHERE id = 3")).toDateTime();
        // The minute of tolerance absorbs slow runs but not a time zone offset, so Now() must
        // agree with local time.
        QVERIFY2(qAbs(now.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(now.toString()));
        // a whole day's bounds as day literals; bound dates compare with literal ones
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM dd WHERE d >= %1 AND d < %2")
                              .arg(d.DayLiteral(when.date()), d.DayLiteral(when.date().addDays(1))))
                     .toInt(),
                 1);
        // The upper bound is 23:59:59, one second after the stored value, so row 1 falls inside;
        // the 1900 row and the current time fall outside.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM dd WHERE d >= ? AND d < ?"), {when.date(), when.addSecs(1)}).toInt(), 1);
    }

    void helpers_data() { qv::test::AddBackendRows(); }
    void helpers()
    {
        QFETCH(QString, backend);
        auto db = open(backend);
        QVERIFY2(db->ok(), qPrintable(db->error()));
        Connection& c = db->connection();
        const Dialect& d = c.dialect();
        QVERIFY(c.Execute(SchemaRunner::Expand(QStringLiteral("CREATE TABLE tbIdent (id {{IDENTITY}}, nome {{TEXT}})"), c.backend())) >= 0);
        c.Execute(QStringLiteral("INSERT INTO tbIdent (nome) VALUES ('a')"));
        c.Execute(QStringLiteral("INSERT INTO tbIdent (nome) VALUES ('b')"));
        QCOMPARE(c.Scalar(d.LastIdentitySql(QStringLiteral("tbIdent"), QStringLiteral("id"))).toInt(), 2);
        // the old code's idioms, sent as they are
        QCOMPARE(c.OpenRecordset(QStringLiteral("SELECT @@Identity as last"))->Value("last").toInt(), 2);
        QVERIFY(c.BeginTrans());
        QCOMPARE(c.OpenRecordset(QStringLiteral("SELECT @@TRANCOUNT as flTrans"))->Value("flTrans").toInt(), 1);
        QVERIFY(c.CommitTrans());
        // TopPrefix goes before the column list and TopSuffix after ORDER BY, so callers must
        // place both with the same number, whichever one the backend uses.
        QCOMPARE(c.OpenRecordset(QStringLiteral("SELECT %1nome FROM tbIdent ORDER BY id%2").arg(d.TopPrefix(1), d.TopSuffix(1)))->RecordCount(), 1);
        // Existence shows as a returned row: Scalar gives a valid value when the name is found, in
        // whatever case, and an invalid one otherwise.
        QVERIFY(c.Scalar(d.TableExistsSql(), {QStringLiteral("TBIDENT")}).isValid());
        QVERIFY(!c.Scalar(d.TableExistsSql(), {QStringLiteral("tbNada")}).isValid());
        // The name is bound, so the whole text is compared as one table name and finds none.
        QVERIFY(!c.Scalar(d.TableExistsSql(), {QStringLiteral("x' OR '1'='1")}).isValid());
        QVERIFY(c.Scalar(d.ColumnExistsSql(), {QStringLiteral("TBIDENT"), QStringLiteral("Nome")}).isValid());
        QVERIFY(!c.Scalar(d.ColumnExistsSql(), {QStringLiteral("tbIdent"), QStringLiteral("apelido")}).isValid());
        QVERIFY(!c.Scalar(d.ColumnExistsSql(), {QStringLiteral("tbNada"), QStringLiteral("nome")}).isValid());
    }

    void tsqlRendering()
    {
        const Dialect t(Backend::TSql);
        QCOMPARE(t.TextLiteral(QStringLiteral("O'Neil")), QStringLiteral("'O' + CHAR(39) + 'Neil'"));
        // Each quote splits the text: two quotes leave three empty pieces joined by two CHAR(39).
        QCOMPARE(t.TextLiteral(QStringLiteral("''")), QStringLiteral("'' + CHAR(39) + '' + CHAR(39) + ''"));
        QCOMPARE(t.DateLiteral(QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9))), QStringLiteral("CONVERT(DATETIME,'2009-03-07 14:05:09',102)"));
        QCOMPARE(t.DateLiteral(QDateTime()), QStringLiteral("CONVERT(DATETIME,'1900-01-01 00:00:00',102)"));
        QCOMPARE(t.Like(QStringLiteral("nome"), QStringLiteral("%D'Almeida%")), QStringLiteral("nome LIKE '%D' + CHAR(39) + 'Almeida%'"));
        // The other backends keep their own rendering.
        QCOMPARE(Dialect(Backend::SQLite).TextLiteral(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
        QCOMPARE(Dialect(Backend::PostgreSQL).TextLiteral(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
        QCOMPARE(t.Now(), QStringLiteral("GETDATE()"));
        QCOMPARE(t.LastIdentitySql(QStringLiteral("tbX"), QStringLiteral("id")), QStringLiteral("SELECT @@Identity AS last"));
        QCOMPARE(t.TopPrefix(5), QStringLiteral("TOP 5 "));
        QCOMPARE(t.TopSuffix(5), QString());
        // Character classes pass through unchanged, since T-SQL's LIKE understands them natively.
        QCOMPARE(t.Like(QStringLiteral("nome"), QStringLiteral("[012]%")), QStringLiteral("nome LIKE '[012]%'"));
        // Piece by piece: a stays, [^b-d] is kept, _ becomes a dot, % becomes .* and the final dot
        // is escaped, with ^ and $ anchoring the whole.
        QCOMPARE(Dialect::LikeToRegex(QStringLiteral("a[^b-d]_%.")), QStringLiteral("^a[^b-d]..*\\.$"));
    }
};

// Runs under QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTextSemantics)
#include "tst_textsemantics.moc"
