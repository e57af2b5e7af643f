// One rule for where Nulls sort (below every value) and for the time the suite stamps (whole seconds), on
// both backends: the text PostgreSQL is given, the rows each backend returns, the plans that keep an index's
// order, and stamps at the last second of a day.
#include "connection.h"
#include "internal.h"
#include "nullorder.h"
#include "rowstream.h"
#include "stamps.h"
#include "testsupport.h"
#include <QTest>

using namespace qv::db;

namespace {

/** tbc(id NOT NULL, nome, code NOT NULL), tbm(id NOT NULL, ordem, descrit), the view vw(id, nome). */
detail::RelationShape shapeOf(const QString& relation)
{
    // A relation that isn't listed, such as pg_class, gets the default shape with no columns. The
    // view lists id as nullable although the table's id is NOT NULL, so its ordering must be
    // spelled out.
    detail::RelationShape s;
    if (relation == QLatin1String("tbc"))
        s = {true, true, {{QStringLiteral("id"), true}, {QStringLiteral("nome"), false}, {QStringLiteral("code"), true}}};
    else if (relation == QLatin1String("tbm"))
        s = {true, true, {{QStringLiteral("id"), true}, {QStringLiteral("ordem"), false}, {QStringLiteral("descrit"), false}}};
    else if (relation == QLatin1String("vw"))
        s = {true, false, {{QStringLiteral("id"), false}, {QStringLiteral("nome"), false}}};
    return s;
}

// Reads from the current row on without going back to the first, so it takes a recordset just
// opened. A null recordset gives an empty list.
QStringList ids(const RecordsetPtr& rs)
{
    QStringList out;
    for (; rs && !rs->EOF_(); rs->MoveNext())
        out << rs->Value(0).toString();
    return out;
}

} // namespace

// rewrite() checks the text alone and needs no database; the other tests run that rule, and the
// one for stamps, against real servers and files.
class TestNullOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rewrite_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const char* sql, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
        };
        // PostgreSQL sorts Nulls as if above every value, so an ascending key needs NULLS FIRST to
        // put them below.
        row("nullable ascending", "SELECT * FROM tbc ORDER BY nome", "SELECT * FROM tbc ORDER BY nome NULLS FIRST");
        // A column that can't hold Null sorts the same either way, and left as written it still
        // matches its primary key's index.
        row("NOT NULL left for its index", "SELECT * FROM tbc ORDER BY id", "SELECT * FROM tbc ORDER BY id");
        // Descending turns the rule round: Nulls are lowest, so they come last. Each key is judged
        // by itself, which leaves id DESC as it was.
        row("descending", "SELECT * FROM tbc ORDER BY nome DESC, id DESC", "SELECT * FROM tbc ORDER BY nome DESC NULLS LAST, id DESC");
        // What the statement says already is kept, even where it goes against the rule.
        row("said already", "SELECT * FROM tbc ORDER BY nome NULLS LAST, code DESC NULLS FIRST",
            "SELECT * FROM tbc ORDER BY nome NULLS LAST, code DESC NULLS FIRST");
        // tbm.id is NOT NULL in its table, but a left join fills it with Null for a row without a
        // match, so here it counts as nullable. c.id is on the side that is kept and stays bare.
        row("outer side of a left join", "SELECT c.id FROM tbc c LEFT JOIN tbm m ON m.id = c.id ORDER BY m.id, c.id",
            "SELECT c.id FROM tbc c LEFT JOIN tbm m ON m.id = c.id ORDER BY m.id NULLS FIRST, c.id");
        // The same case mirrored: a right join can leave the left table's columns Null, so c.id
        // gets the words and m.id doesn't.
        row("right join", "SELECT * FROM tbc AS c RIGHT JOIN tbm m ON m.id = c.id ORDER BY c.id, m.id",
            "SELECT * FROM tbc AS c RIGHT JOIN tbm m ON m.id = c.id ORDER BY c.id NULLS FIRST, m.id");
        // Without a prefix each name is looked for in both tables: code is found in tbc as NOT
        // NULL, ordem in tbm as nullable.
        row("unqualified in a join", "SELECT * FROM tbc c JOIN tbm m ON m.id = c.id ORDER BY code, ordem",
            "SELECT * FROM tbc c JOIN tbm m ON m.id = c.id ORDER BY code, ordem NULLS FIRST");
        row("a view's column", "SELECT * FROM vw ORDER BY id", "SELECT * FROM vw ORDER BY id NULLS FIRST");
        row("unknown relation", "SELECT * FROM pg_class ORDER BY relname", "SELECT * FROM pg_class ORDER BY relname NULLS FIRST");
        // ORDER BY takes an output name before a table's column, so id here means nome, which may
        // be Null.
        row("output name over a column", "SELECT nome AS id FROM tbc ORDER BY id", "SELECT nome AS id FROM tbc ORDER BY id NULLS FIRST");
        row("output name of a NOT NULL column", "SELECT id n FROM tbc ORDER BY n", "SELECT id n FROM tbc ORDER BY n");
        // The key belongs to the result of the UNION and not to one table, so it gets the words
        // although both id columns are NOT NULL.
        row("compound", "SELECT id FROM tbc UNION SELECT id FROM tbm ORDER BY id",
            "SELECT id FROM tbc UNION SELECT id FROM tbm ORDER BY id NULLS FIRST");
        row("subquery in FROM", "SELECT * FROM (SELECT id FROM tbc) s ORDER BY id", "SELECT * FROM (SELECT id FROM tbc) s ORDER BY id NULLS FIRST");
        // The inner and outer orderings are handled separately. The words go right after the key,
        // before LIMIT; the outer key, code, is NOT NULL and needs none.
        row("nested with LIMIT", "SELECT * FROM tbc WHERE id IN (SELECT id FROM tbm ORDER BY ordem LIMIT 3) ORDER BY code FOR UPDATE",
            "SELECT * FROM tbc WHERE id IN (SELECT id FROM tbm ORDER BY ordem NULLS FIRST LIMIT 3) ORDER BY code FOR UPDATE");
        row("common table", "WITH t AS (SELECT id FROM tbc ORDER BY nome) SELECT * FROM t ORDER BY id",
            "WITH t AS (SELECT id FROM tbc ORDER BY nome NULLS FIRST) SELECT * FROM t ORDER BY id NULLS FIRST");
        // The words must follow COLLATE and DESC to be valid SQL. An expression or a position
        // isn't traced to a column, so COALESCE(nome, '') and 1 get them even though the first
        // can't be Null.
        row("collation, expressions, positions",
            "SELECT nome FROM tbc ORDER BY nome COLLATE \"pt-PT-x-icu\" DESC, COALESCE(nome, ''), 1, id",
            "SELECT nome FROM tbc ORDER BY nome COLLATE \"pt-PT-x-icu\" DESC NULLS LAST, COALESCE(nome, '') NULLS FIRST, 1 NULLS FIRST, id");
        // The ordering inside an aggregate or a window follows the same rule, and it ends at the
        // closing bracket or at the frame that starts with ROWS.
        row("window and aggregate",
            "SELECT string_agg(nome, ',' ORDER BY nome), row_number() OVER (PARTITION BY code ORDER BY id DESC ROWS UNBOUNDED PRECEDING), "
            "rank() OVER (ORDER BY nome DESC) FROM tbc GROUP BY code, id, nome",
            "SELECT string_agg(nome, ',' ORDER BY nome NULLS FIRST), row_number() OVER (PARTITION BY code ORDER BY id DESC ROWS UNBOUNDED "
            "PRECEDING), rank() OVER (ORDER BY nome DESC NULLS LAST) FROM tbc GROUP BY code, id, nome");
        // Only the last ORDER BY is real. In E'\' the backslash escapes the quote, so that string
        // runs on over "order by nome"; the others sit in a plain string, a dollar-quoted one, a
        // quoted name and two kinds of comment.
        row("quotes and comments", "SELECT 'x ORDER BY nome', E'\\' order by nome', $q$ORDER BY id$q$ AS \"ORDER BY\" -- ORDER BY nome\n"
            "FROM tbc /* ORDER BY nome */ ORDER BY nome",
            "SELECT 'x ORDER BY nome', E'\\' order by nome', $q$ORDER BY id$q$ AS \"ORDER BY\" -- ORDER BY nome\n"
            "FROM tbc /* ORDER BY nome */ ORDER BY nome NULLS FIRST");
        // With no closing quote the rest of the text is all string, so it must come back untouched
        // for the server to report.
        row("a quote left open", "SELECT 'x FROM tbc ORDER BY nome", "SELECT 'x FROM tbc ORDER BY nome");
        row("cursor", "DECLARE c NO SCROLL CURSOR FOR SELECT nome FROM tbc ORDER BY nome",
            "DECLARE c NO SCROLL CURSOR FOR SELECT nome FROM tbc ORDER BY nome NULLS FIRST");
        // An index must sort Nulls the way the rewritten queries do, or it couldn't serve their
        // order. The expression gets the words after its DESC, while id stays bare to match its
        // bare key in queries.
        row("index", "CREATE INDEX ix ON tbc (nome, id, (lower(nome)) DESC, code NULLS LAST)",
            "CREATE INDEX ix ON tbc (nome NULLS FIRST, id, (lower(nome)) DESC NULLS LAST, code NULLS LAST)");
        // Only the key list is an ordering; the method before it and the WHERE after it must stay
        // as they are.
        row("unique index with a method", "CREATE UNIQUE INDEX ux ON public.tbm USING btree (descrit) WHERE ordem > 0",
            "CREATE UNIQUE INDEX ux ON public.tbm USING btree (descrit NULLS FIRST) WHERE ordem > 0");
        row("no ordering", "UPDATE tbc SET nome = 'order' WHERE id = ?", "UPDATE tbc SET nome = 'order' WHERE id = ?");
    }
    void rewrite()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Compared as exact text, so a change in spacing, comments or letter case outside the
        // added words fails too.
        QCOMPARE(detail::NullsLow(sql, shapeOf), expected);
    }

    // The rows each backend gives for orderings over Nulls: SQLite's, which puts Null lowest.
    void order_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        for (const char* b : {"sqlite", "postgres"}) {
            const auto row = [b](const char* name, const char* sql, const char* expected) {
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(b), QLatin1String(name))))
                    << QString::fromLatin1(b) << QString::fromLatin1(sql) << QString::fromLatin1(expected);
            };
            // With the rows that order() inserts, nome is Null for 2 and 4, 'a' for 3 and 'b' for
            // 1. Ties go by id, which gives 2 4 3 1.
            row("text ascending", "SELECT id FROM t ORDER BY nome, id", "2 4 3 1");
            row("text descending", "SELECT id FROM t ORDER BY nome DESC, id", "1 3 2 4");
            row("number", "SELECT id FROM t ORDER BY n", "2 3 1 4");
            // With Nulls first, as PostgreSQL sorts a descending key by default, LIMIT 1 would
            // give row 2 and not row 4, so the rule decides which row is read and not just its
            // place.
            row("number descending, first row", "SELECT id FROM t ORDER BY n DESC LIMIT 1", "4");
            // t.n looks up u.id: row 1 finds 2, row 3 finds 1 and row 4 finds 3, while row 2 has
            // no n and gets a Null u.id. Sorted from the Null up this is 2 3 1 4.
            row("outer side of a join", "SELECT t.id FROM t LEFT JOIN t AS u ON u.id = t.n ORDER BY u.id, t.id", "2 3 1 4");
            row("window", "SELECT id FROM (SELECT id, row_number() OVER (ORDER BY n DESC) AS r FROM t) x ORDER BY r", "4 1 3 2");
            // After 'b' and 'a' the two Null names tie and n decides: row 2 has a Null n and comes
            // before row 4 with 3.
            row("a list's read", "SELECT id FROM t ORDER BY nome DESC, n", "1 3 2 4");
        }
    }
    void order()
    {
        QFETCH(QString, backend);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(20), n INTEGER)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE INDEX ix_t_nome ON t (nome)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO t (id, nome, n) VALUES (1, 'b', 2), (2, NULL, NULL), (3, 'a', 1), (4, NULL, 3)")) == 4);
        const RecordsetPtr rs = c.OpenRecordset(sql);
        QVERIFY2(rs, qPrintable(c.LastErrorText()));
        QCOMPARE(ids(rs).join(u' '), expected);
        // the same through the forward reader, with a cursor and alone
        for (int batch : {2, RowStream::Alone}) {
            // A batch of 2 makes the four rows take more than one fetch, so the order must also
            // hold from one batch to the next.
            RowStream stream(c, sql, {}, batch);
            QStringList streamed;
            while (stream.Next())
                streamed << stream.Value(0).toString();
            // Next() also stops on an error, so this check comes before the comparison and shows
            // the reason rather than a short list.
            QVERIFY2(!stream.Failed(), qPrintable(stream.Error()));
            QCOMPARE(streamed.join(u' '), expected);
        }
    }

    // PostgreSQL: an index still gives a first-rows read its order, for a column that may hold Null (the
    // index sorts Nulls first) and for a primary key (left as it stands).
    void indexServesOrder_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("nullable ascending") << QStringLiteral("SELECT id FROM t ORDER BY nome LIMIT 5");
        QTest::newRow("nullable descending") << QStringLiteral("SELECT id FROM t ORDER BY nome DESC LIMIT 5");
        QTest::newRow("primary key") << QStringLiteral("SELECT id FROM t ORDER BY id DESC LIMIT 5");
    }
    void indexServesOrder()
    {
        QFETCH(QString, sql);
        qv::test::TestDatabase db(QStringLiteral("postgres"), false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(20))")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("CREATE INDEX ix_t_nome ON t (nome)")) >= 0);
        // Every seventh row has a Null nome, 2857 of the 20000, so the index really holds Nulls;
        // the others get varied text from md5.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO t SELECT g, CASE WHEN g % 7 = 0 THEN NULL ELSE left(md5(g::text), 12) END "
                                         "FROM generate_series(1, 20000) g")) == 20000);
        // Gives the planner current statistics, so the plan doesn't rest on guesses about a table
        // that was just filled.
        QVERIFY(c.Execute(QStringLiteral("ANALYZE t")) >= 0);
        // This doesn't forbid a sort but makes the planner avoid one wherever it can. A Sort in
        // the plan then means that no index could give the order asked for.
        QVERIFY(c.Execute(QStringLiteral("SET enable_sort = off")) >= 0);
        // the plan of the text the server is given
        const RecordsetPtr plan = c.OpenRecordset(QStringLiteral("EXPLAIN ") + sql);
        QVERIFY(plan);
        QStringList lines;
        for (; !plan->EOF_(); plan->MoveNext())
            lines << plan->Value(0).toString();
        // Each row of EXPLAIN is one line of the plan. "Sort" would also match an incremental
        // sort, which shows that an index gives just part of the order.
        QVERIFY2(!lines.join(u'\n').contains(QLatin1String("Sort")), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.join(u'\n').contains(QLatin1String("Index")), qPrintable(lines.join(u'\n')));
    }

    // Now() and a stamp taken at 23:59:59.6 on the last day of a period: whole seconds, in the day, inside
    // the period's bound of 23:59:59 on both backends.
    void wholeSeconds_data() { qv::test::AddBackendRows(); }
    void wholeSeconds()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        bool ok = false;
        const QDateTime now = c.Scalar(QStringLiteral("SELECT ") + c.dialect().Now(), {}, &ok).toDateTime();
        QVERIFY2(ok && now.isValid(), qPrintable(c.LastErrorText()));
        // The server's clock carries fractions of a second, so a zero here comes from the SQL that
        // Now() gives.
        QCOMPARE(now.time().msec(), 0);
        // 600 ms is past the half second: rounding would move this to 00:00:00 on 1 January 2025,
        // while cutting keeps it at 23:59:59 on 31 December.
        const QDateTime late(QDate(2024, 12, 31), QTime(23, 59, 59, 600));
        const QDateTime kept = c.Scalar(QStringLiteral("SELECT ") + TruncateToSecond(c.backend(), c.dialect().DateLiteral(late)), {}, &ok)
                                   .toDateTime();
        QVERIFY2(ok, qPrintable(c.LastErrorText()));
        QCOMPARE(kept, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        // The cut made in C++ must give the same moment as the one made in SQL, since either may
        // stamp a row.
        QCOMPARE(WholeSeconds(late), kept);

        // TIMESTAMP(3) keeps milliseconds, so the column itself wouldn't hide a fraction that was
        // left in.
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE d (id INTEGER NOT NULL PRIMARY KEY, data %1)")
                              .arg(backend == QLatin1String("sqlite") ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP(3)")))
                >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO d (id, data) VALUES (1, ?)"), {WholeSeconds(late)}) == 1);
        // 100 ms earlier is 23:59:59.500, exactly the half second where rounding would go up. This
        // row is cut by the server, the first one before it is bound.
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO d (id, data) VALUES (2, %1)")
                              .arg(TruncateToSecond(c.backend(), c.dialect().DateLiteral(late.addMSecs(-100))))) == 1);
        // The upper bound is 23:59:59 with no fraction, so a stamp kept as 23:59:59.6 would fall
        // outside December and the count would be less than 2.
        const QVariant inPeriod = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM d WHERE data >= ? AND data <= ?"),
                                           {QDateTime(QDate(2024, 12, 1), QTime(0, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))});
        QCOMPARE(inPeriod.toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestNullOrder)
#include "tst_nullorder.moc"
