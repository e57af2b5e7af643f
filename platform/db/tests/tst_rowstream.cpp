// The data layer's forward-only reader and prepared statements, on both backends: rows in order across
// batches with bound values of each kind, two streams at once, and failures that reach the caller (at the
// start and part way) in Portuguese.
#include "connection.h"
#include "rowstream.h"
#include "testsupport.h"
#include <QTest>
#include <functional>

using namespace qv::db;

class TestRowStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsForward_data() { qv::test::AddBackendRows(); }
    void readsForward();
    void failuresReachTheCaller_data() { qv::test::AddBackendRows(); }
    void failuresReachTheCaller();
    void readAlone_data() { qv::test::AddBackendRows(); }
    void readAlone();
};

void TestRowStream::readsForward()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend, false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE s (id INTEGER, nome VARCHAR(20), dia DATE)")) >= 0);
    std::optional<PreparedStatement> insert = c.Prepare(QStringLiteral("INSERT INTO s (id, nome, dia) VALUES (?, ?, ?)"));
    QVERIFY2(insert, qPrintable(c.LastErrorText()));
    QVariantList ids, names, days;
    for (int i = 0; i < 25; ++i) {
        ids << i;
        names << (i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("n%1?'").arg(i)));
        days << QDate(2024, 1, 1).addDays(i);
    }
    QVERIFY2(insert->RunBatch({ids, names, days}), qPrintable(c.LastErrorText()));
    insert->Bind(0, 99);
    insert->Bind(1, QStringLiteral("último"));
    insert->Bind(2, QDate(2025, 6, 1));
    QCOMPARE(insert->Run(), qint64(1));

    // batches of 4: the rows in order, a "?" inside quotes left alone, bound text, number and date
    const QString sql = QStringLiteral("SELECT id, nome, '?' AS q FROM s WHERE id >= ? AND (nome <> ? OR nome IS NULL) AND dia < ? ORDER BY id");
    RowStream rows(c, sql, {3, QStringLiteral("n7?'"), QDate(2024, 1, 21)}, 4);
    QVERIFY2(!rows.Failed(), qPrintable(rows.Error()));
    QCOMPARE(rows.FieldCount(), 3);
    QCOMPARE(rows.FieldIndex(QStringLiteral("NOME")), 1);
    QCOMPARE(rows.FieldIndex(QStringLiteral("outro")), -1);
    // a second stream open at once on the same connection
    RowStream other(c, QStringLiteral("SELECT COUNT(*) FROM s WHERE nome IS NULL"));
    QVERIFY(other.Next());
    QCOMPARE(other.Value(0).toInt(), 5);
    QList<int> seen;
    while (rows.Next()) {
        seen << rows.Value(0).toInt();
        QCOMPARE(rows.Value(2).toString(), QStringLiteral("?"));
        QCOMPARE(rows.Value(1).isNull(), seen.last() % 5 == 0);
    }
    QVERIFY2(!rows.Failed(), qPrintable(rows.Error()));
    QList<int> expected;
    for (int i = 3; i < 20; ++i)
        if (i != 7)
            expected << i;
    QCOMPARE(seen, expected);
    QVERIFY(!rows.Next());
    QVERIFY(!other.Next());
}

void TestRowStream::failuresReachTheCaller()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend, false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY, v VARCHAR(10))")) >= 0);

    // a statement that cannot run: told at once, in the connection's errors too
    RowStream missing(c, QStringLiteral("SELECT x FROM nao_existe WHERE id = ?"), {1});
    QVERIFY(missing.Failed());
    QVERIFY(!missing.Next());
    QVERIFY2(missing.Error().startsWith(QStringLiteral("Erro na base de dados")), qPrintable(missing.Error()));
    QCOMPARE(c.LastErrorText(), missing.Error());
    QVERIFY(!c.InTransaction());

    // a failure part way (a division by zero at the third row) ends the read as a failure, not as its end,
    // read in batches or alone
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO f (id, v) VALUES (1, '1'), (2, '1'), (3, '0'), (4, '1')")) == 4);
    for (const int batch : {1, RowStream::Alone}) {
        RowStream rows(c, QStringLiteral("SELECT id, 10 / CAST(v AS INTEGER) FROM f ORDER BY id"), {}, batch);
        int read = 0;
        while (rows.Next())
            ++read;
        if (backend == QLatin1String("postgres")) { // SQLite gives Null for a division by zero
            QVERIFY(rows.Failed());
            QVERIFY(read <= 2);
            QVERIFY2(rows.Error().startsWith(QStringLiteral("Erro na base de dados")), qPrintable(rows.Error()));
        } else {
            QVERIFY2(!rows.Failed(), qPrintable(rows.Error()));
            QCOMPARE(read, 4);
        }
    }

    // a prepared statement's failed run: -1 or false, and the reason in the connection's errors
    c.ClearErrors();
    std::optional<PreparedStatement> insert = c.Prepare(QStringLiteral("INSERT INTO f (id, v) VALUES (?, ?)"));
    QVERIFY(insert);
    insert->Bind(0, 1);
    insert->Bind(1, QStringLiteral("repetido"));
    QCOMPARE(insert->Run(), qint64(-1));
    QVERIFY2(c.LastErrorText().startsWith(QStringLiteral("Erro na base de dados")), qPrintable(c.LastErrorText()));
    c.ClearErrors();
    QVERIFY(!insert->RunBatch({{5, 6, 5}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}));
    QVERIFY(!c.LastErrorText().isEmpty());
    QVERIFY(!c.Prepare(QStringLiteral("INSERT INTO nao_existe VALUES (?)")) || backend == QLatin1String("postgres"));
}

// A stream read alone: the same rows as in batches; on PostgreSQL another command part way ends it with a
// failure, never with fewer rows and none, except inside a transaction that undoes one statement at a time,
// where it reads through a cursor and the other command is welcome.
void TestRowStream::readAlone()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend, false);
    QV_REQUIRE_DATABASE(db);
    Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("CREATE TABLE a (id INTEGER, nome VARCHAR(20))")) >= 0);
    std::optional<PreparedStatement> insert = c.Prepare(QStringLiteral("INSERT INTO a (id, nome) VALUES (?, ?)"));
    QVERIFY2(insert, qPrintable(c.LastErrorText()));
    QVariantList ids, names;
    for (int i = 0; i < 3000; ++i) {
        ids << i;
        names << (i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("n%1").arg(i)));
    }
    QVERIFY2(insert->RunBatch({ids, names}), qPrintable(c.LastErrorText()));
    const QString sql = QStringLiteral("SELECT id, nome FROM a WHERE id >= ? AND (nome <> ? OR nome IS NULL) ORDER BY id");
    const QVariantList params{10, QStringLiteral("n11")};
    const auto readAll = [&](int batch, const std::function<void(int)>& between) {
        RowStream rows(c, sql, params, batch);
        QList<QVariantList> out;
        while (rows.Next()) {
            out << QVariantList{rows.Value(0), rows.Value(1)};
            if (between)
                between(int(out.size()));
        }
        return std::make_pair(out, rows.Failed() ? rows.Error() : QString());
    };
    const auto batched = readAll(500, {});
    QVERIFY2(batched.second.isEmpty(), qPrintable(batched.second));
    QCOMPARE(batched.first.size(), 2989);
    const auto alone = readAll(RowStream::Alone, {});
    QVERIFY2(alone.second.isEmpty(), qPrintable(alone.second));
    QCOMPARE(alone.first, batched.first);
    QVERIFY(!c.InTransaction());

    const auto otherCommand = [&c](int row) {
        if (row == 100)
            QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM a")).toInt(), 3000);
    };
    if (backend == QLatin1String("postgres"))
        QTest::ignoreMessage(QtWarningMsg, "QPSQLDriver::getResult: Query results lost - probably discarded on executing another SQL query.");
    const auto interrupted = readAll(RowStream::Alone, otherCommand);
    if (backend == QLatin1String("postgres")) {
        QCOMPARE(interrupted.first.size(), 100);
        QVERIFY2(interrupted.second.startsWith(QStringLiteral("Erro na base de dados")), qPrintable(interrupted.second));
    } else { // SQLite steps its own statement: the other command takes nothing from it
        QVERIFY2(interrupted.second.isEmpty(), qPrintable(interrupted.second));
        QCOMPARE(interrupted.first, batched.first);
    }
    // the connection goes on
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM a WHERE nome IS NULL")).toInt(), 429);

    Transaction t(c);
    QVERIFY(t.began());
    const auto inTransaction = readAll(RowStream::Alone, otherCommand);
    QVERIFY2(inTransaction.second.isEmpty(), qPrintable(inTransaction.second));
    QCOMPARE(inTransaction.first, batched.first);
}

QTEST_GUILESS_MAIN(TestRowStream)
#include "tst_rowstream.moc"
