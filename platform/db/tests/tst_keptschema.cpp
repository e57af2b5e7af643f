// Kept statements whose tables another program or connection changed between two of their runs: a column
// added, a view made again with other columns, a table made again with its columns in another order or with
// a column of another type. Each run reads the columns the table has now (names and types, whether its first
// run after the change reads rows or none) and writes each value to its own column, or fails with a clear
// error where a transaction is at stake; never a crash, never a row read or written through old columns.
#include "connection.h"
#include "testsupport.h"
#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <optional>

using namespace qv::db;

namespace {

enum class Change { AddColumn, ViewAgain, TableAgain, TypeAgain };

const char* changeText(Change change)
{
    switch (change) {
    case Change::AddColumn:
        return "ALTER TABLE t ADD COLUMN d INTEGER DEFAULT 7";
    case Change::ViewAgain:
        return "DROP VIEW v; CREATE VIEW v AS SELECT c, b, a, 'x' AS e FROM t";
    case Change::TableAgain:
        return "CREATE TABLE t2 (c INTEGER, d INTEGER DEFAULT 7, b VARCHAR(20), a INTEGER); "
               "INSERT INTO t2 (c, b, a) SELECT c, b, a FROM t; DROP TABLE t; ALTER TABLE t2 RENAME TO t";
    case Change::TypeAgain:
        return "CREATE TABLE t2 (a INTEGER, b VARCHAR(20), c REAL); "
               "INSERT INTO t2 (a, b, c) SELECT a, b, c FROM t; DROP TABLE t; ALTER TABLE t2 RENAME TO t";
    }
    return "";
}

/** Every row as "name=kind:value" in its columns' order. */
QStringList rowsOf(const RecordsetPtr& rs)
{
    QStringList out;
    if (!rs)
        return out;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i)
            cells << rs->FieldName(i).toLower() + u'=' + QString::fromLatin1(rs->Value(i).metaType().name()) + u':'
                         + rs->Value(i).toString();
        out << cells.join(u' ');
    }
    return out;
}

/** The columns as "name:type". */
QStringList columnsOf(const RecordsetPtr& rs)
{
    QStringList out;
    for (int i = 0; rs && i < rs->FieldCount(); ++i)
        out << rs->FieldName(i).toLower() + u':' + QString::number(rs->FieldType(i));
    return out;
}

} // namespace

class TestKeptSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changedBetweenRuns_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("mode"); // -1 no transaction, else the TransactionMode of the run after the change
        QTest::addColumn<bool>("noRowFirst"); // the first run after the change reads no row
        const struct {
            const char* name;
            Change change;
        } changes[] = {{"column added", Change::AddColumn},
                       {"view made again", Change::ViewAgain},
                       {"table made again", Change::TableAgain},
                       {"column of another type", Change::TypeAgain}};
        const struct {
            const char* name;
            int mode;
        } modes[] = {{"", -1},
                     {", in a transaction", int(TransactionMode::StatementUndo)},
                     {", all or nothing", int(TransactionMode::AllOrNothing)}};
        for (const char* b : {"sqlite", "postgres"})
            for (const auto& ch : changes)
                for (const auto& m : modes)
                    for (const bool noRow : {false, true})
                        QTest::addRow("%s, %s%s%s", b, ch.name, m.name, noRow ? ", no row first" : "")
                            << QString::fromLatin1(b) << int(ch.change) << m.mode << noRow;
    }
    void changedBetweenRuns()
    {
        QFETCH(QString, backend);
        QFETCH(int, change);
        QFETCH(int, mode);
        QFETCH(bool, noRowFirst);
        qv::test::TestDatabase db(backend, false);
        QV_REQUIRE_DATABASE(db);
        Connection& c = db.connection();
        const bool lite = backend == QLatin1String("sqlite");
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE t (a INTEGER, b VARCHAR(20), c INTEGER)")) >= 0);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO t (a, b, c) VALUES (1, 'um', 10)")) == 1);
        QVERIFY(c.Execute(QStringLiteral("INSERT INTO t (a, b, c) VALUES (2, 'dois', 20)")) == 1);
        const bool view = Change(change) == Change::ViewAgain;
        if (view)
            QVERIFY(c.Execute(QStringLiteral("CREATE VIEW v AS SELECT a, b FROM t")) >= 0);
        const QString select = QStringLiteral("SELECT * FROM %1 WHERE a >= ? ORDER BY a").arg(view ? QStringLiteral("v") : QStringLiteral("t"));
        const QString insert = QStringLiteral("INSERT INTO t (a, b, c) VALUES (?, ?, ?)");
        // both kept by a first run, a second run reads them back kept
        for (int run = 0; run < 2; ++run)
            QVERIFY2(rowsOf(c.OpenRecordset(select, {1})).size() == 2, qPrintable(c.LastErrorText()));
        QCOMPARE(c.Execute(insert, {3, QStringLiteral("três"), 30}), qint64(1));
        QCOMPARE(rowsOf(c.OpenRecordset(select, {1})).size(), 3);

        // the change, by another program (SQLite) or another connection (PostgreSQL)
        const QString sql = QString::fromLatin1(changeText(Change(change)));
        if (lite) {
            QProcess other;
            other.start(QCoreApplication::applicationDirPath() + QStringLiteral("/QvSqliteChange"), {db.values().sqliteFile(), sql});
            QVERIFY(other.waitForFinished(30000));
            QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0, other.readAllStandardError().constData());
        } else {
            Connection other;
            QVERIFY(other.Open(db.values()));
            for (const QString& one : sql.split(QStringLiteral("; ")))
                QVERIFY2(other.Execute(one) >= 0, qPrintable(other.LastErrorText()));
        }
        Connection fresh; // reads what the tables hold now, with nothing kept
        QVERIFY(fresh.Open(db.values()));

        std::optional<Transaction> writer;
        if (mode >= 0)
            writer.emplace(c, TransactionMode(mode));
        // where a stale plan would cost the transaction, a clear error is allowed; a wrong answer never is
        const bool mayRefuse = !lite && mode == int(TransactionMode::AllOrNothing);
        const RecordsetPtr after = c.OpenRecordset(select, {noRowFirst ? 99 : 1});
        if (!after) {
            QVERIFY2(mayRefuse, qPrintable(c.LastErrorText()));
            QVERIFY2(c.LastErrorText().startsWith(QLatin1String("Erro na base de dados: ")), qPrintable(c.LastErrorText()));
            return;
        }
        QCOMPARE(columnsOf(after), columnsOf(fresh.OpenRecordset(select, {noRowFirst ? 99 : 1})));
        const RecordsetPtr rows = noRowFirst ? c.OpenRecordset(select, {1}) : after;
        QVERIFY2(rows, qPrintable(c.LastErrorText()));
        const QStringList expected = rowsOf(fresh.OpenRecordset(select, {1}));
        QCOMPARE(expected.size(), 3);
        QCOMPARE(rowsOf(rows), expected);
        QCOMPARE(columnsOf(rows), columnsOf(fresh.OpenRecordset(select, {1})));
        // the kept insert puts each value in its own column, whatever their order now
        QCOMPARE(c.Execute(insert, {4, QStringLiteral("quatro"), 40}), qint64(1));
        QCOMPARE(rowsOf(c.OpenRecordset(select, {4})), rowsOf(c.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE a = 4").arg(view ? QStringLiteral("v") : QStringLiteral("t")))));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT b FROM t WHERE a = ? AND c = ?"), {4, 40}).toString(), QStringLiteral("quatro"));
        if (writer)
            QVERIFY(writer->commit());
        QCOMPARE(rowsOf(c.OpenRecordset(select, {1})), rowsOf(fresh.OpenRecordset(select, {1})));
    }
};

QTEST_GUILESS_MAIN(TestKeptSchema)
#include "tst_keptschema.moc"
