/*
 * Checks a recordset's cursor, its criteria search, its clones and its reload from a database. The
 * first tests run on six fixed rows built in memory, so they need no connection. The last one
 * opens its rows through a connection, once for each backend row that the test support adds. The
 * search test is driven by a table in which each case gives a criteria text, a start row, a
 * direction and the id expected.
 */
#include "connection.h"
#include "qvvariant.h"
#include "recordset.h"
#include "schema.h"
#include "testsupport.h"
#include <QTest>

using namespace qv::db;

class TestRecordset : public QObject {
    Q_OBJECT
private:
    // Each call builds a new set, so a test may edit or close its own. Ids equal the 1-based
    // positions, which lets a test read the id to learn where the cursor stands. The Null valor in
    // row 3, the Null data in row 4 and the pair Ávila and Avila are what the search cases rely
    // on: changing a row means tracing those cases again.
    static RecordsetPtr sample()
    {
        return Recordset::FromRows({QStringLiteral("id"), QStringLiteral("Nome"), QStringLiteral("valor"), QStringLiteral("data")},
                                   {{1, QStringLiteral("Zé"), 10.5, QDateTime(QDate(2024, 1, 10), QTime(0, 0))},
                                    {2, QStringLiteral("ana"), 3, QDateTime(QDate(2023, 5, 1), QTime(0, 0))},
                                    {3, QStringLiteral("Óscar"), qv::Null(), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                                    {4, QStringLiteral("Ávila"), 7, qv::Null()},
                                    {5, QStringLiteral("Avila"), 7, QDateTime(QDate(2022, 1, 1), QTime(0, 0))},
                                    {6, QStringLiteral("O'Neil"), 1, QDateTime(QDate(2021, 1, 1), QTime(0, 0))}});
    }

private Q_SLOTS:
    void moves()
    {
        RecordsetPtr rs = sample();
        QVERIFY(rs->IsOpen());
        QCOMPARE(rs->RecordCount(), 6);
        QVERIFY(!rs->BOF() && !rs->EOF_());
        QCOMPARE(rs->AbsolutePosition(), 1);
        QCOMPARE(rs->FieldIndex(QStringLiteral("NOME")), 1);
        QCOMPARE(rs->FieldName(1), QStringLiteral("Nome"));
        rs->MovePrevious();
        QVERIFY(rs->BOF());
        // Off the rows a read gives Empty, not Null; Null is kept for a field of a real row that
        // holds no value, as the one-row set further down shows.
        QVERIFY(qv::IsEmpty(rs->Value(0)));
        QCOMPARE(rs->AbsolutePosition(), -1);
        rs->MoveNext();
        QCOMPARE(rs->Value("id").toInt(), 1);
        rs->MoveLast();
        QCOMPARE(rs->Value("id").toInt(), 6);
        rs->MoveNext();
        QVERIFY(rs->EOF_());
        rs->MoveNext(); // stays at EOF
        QVERIFY(rs->EOF_());
        // EOF counts as one place past the last row: with six rows that is 7, and 7 - 3 lands on
        // row 4.
        rs->Move(-3);
        QCOMPARE(rs->Value("id").toInt(), 4);
        rs->SetAbsolutePosition(2);
        QCOMPARE(rs->Value("id").toInt(), 2);
        QVERIFY(qv::IsNull(Recordset::FromRows({"a"}, {{qv::Null()}})->Value(0)));
        RecordsetPtr empty = Recordset::FromRows({QStringLiteral("a")}, {});
        QVERIFY(empty->BOF() && empty->EOF_());
        QCOMPARE(empty->RecordCount(), 0);
        rs->Close();
        QVERIFY(!rs->IsOpen());
        QCOMPARE(rs->FieldCount(), 0);
    }

    void find_data()
    {
        QTest::addColumn<QString>("criteria");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        // Zero can stand for a miss because the sample ids start at 1.
        QTest::addColumn<int>("foundId"); // 0: not found
        QTest::newRow("number") << "id = 3" << 1 << true << 3;
        QTest::newRow("text any case") << "nome = 'ANA'" << 1 << true << 2;
        // Row 4, Ávila, comes first and must be passed over, though case is ignored in the case
        // above.
        QTest::newRow("accent matters") << "nome = 'Avila'" << 1 << true << 5;
        QTest::newRow("quote doubled") << "nome = 'O''Neil'" << 1 << true << 6;
        QTest::newRow("like star") << "nome LIKE 'Ó*'" << 1 << true << 3;
        QTest::newRow("like percent") << "nome LIKE '%vila'" << 1 << true << 4;
        QTest::newRow("inclusive start") << "valor = 7" << 4 << true << 4;
        QTest::newRow("from later row") << "valor = 7" << 5 << true << 5;
        // The search starts on row 6, whose valor is 1, and steps back to row 5 with 7.
        QTest::newRow("backward") << "valor >= 7" << 6 << false << 5;
        QTest::newRow("greater") << "valor > 7" << 1 << true << 1;
        QTest::newRow("not equal") << "id <> 1" << 1 << true << 2;
        // Rows 1 to 3 are later dates and row 4 is Null, which doesn't match, so row 5
        // (2022-01-01) is the first hit.
        QTest::newRow("date") << "data < #2022-06-01#" << 1 << true << 5;
        QTest::newRow("null") << "valor IS NULL" << 1 << true << 3;
        QTest::newRow("and, or, brackets") << "valor = 7 OR (id < 3 AND nome LIKE 'a*')" << 1 << true << 2;
        // From row 3 the bracketed part can no longer hold, as id < 3 fails; row 3 has a Null
        // valor, so row 4 matches through valor = 7.
        QTest::newRow("and, or, brackets, later") << "valor = 7 OR (id < 3 AND nome LIKE 'a*')" << 3 << true << 4;
        QTest::newRow("missing") << "id = 99" << 1 << true << 0;
        QTest::newRow("missing backward") << "id = 99" << 6 << false << 0;
    }
    void find()
    {
        QFETCH(QString, criteria);
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, foundId);
        RecordsetPtr rs = sample();
        rs->SetAbsolutePosition(start);
        // A miss also moves the cursor: it ends at EOF going forward and at BOF going backward.
        QCOMPARE(rs->Find(criteria, forward), foundId != 0);
        if (foundId)
            QCOMPARE(rs->Value("id").toInt(), foundId);
        else
            QVERIFY(forward ? rs->EOF_() : rs->BOF());
    }

    void cloneSharesRows()
    {
        RecordsetPtr rs = sample();
        rs->MoveLast();
        RecordsetPtr c = rs->Clone();
        QCOMPARE(c->AbsolutePosition(), 1);
        QCOMPARE(rs->AbsolutePosition(), 6);
        // The clone stands on row 1 while the source stands on row 6, so the source must move to
        // the first row to see the edit.
        c->SetValue(QStringLiteral("nome"), QStringLiteral("mudado"));
        rs->MoveFirst();
        QCOMPARE(rs->Value("nome").toString(), QStringLiteral("mudado"));
        QVariant v = QVariant::fromValue(rs);
        QCOMPARE(v.value<RecordsetPtr>().get(), rs.get());
    }

    void fromDatabase_data() { qv::test::AddBackendRows(); }
    void fromDatabase()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        Connection& c = db.connection();
        QVERIFY(c.Execute(QStringLiteral("CREATE TABLE r (id INTEGER, nome VARCHAR(20))")) >= 0);
        c.Execute(QStringLiteral("INSERT INTO r VALUES (1, 'a')"));
        c.Execute(QStringLiteral("INSERT INTO r VALUES (2, NULL)"));
        RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT id AS Id, nome FROM r WHERE id > ? ORDER BY id"), {0});
        QVERIFY(rs);
        QCOMPARE(rs->RecordCount(), 2);
        // PostgreSQL folds an unquoted alias to lower case, so the name is compared without its
        // case.
        QCOMPARE(rs->FieldName(0).toLower(), QStringLiteral("id"));
        QCOMPARE(rs->Value("ID").toInt(), 1);
        rs->MoveNext();
        QVERIFY(qv::IsNull(rs->Value("nome")));
        RecordsetPtr clone = rs->Clone();
        c.Execute(QStringLiteral("INSERT INTO r VALUES (3, 'c')"));
        // Requery runs the query again with its bound 0, finds the third row and returns the
        // cursor from row 2 to row 1. The clone taken before it keeps the two old rows.
        QVERIFY(rs->Requery());
        QCOMPARE(rs->RecordCount(), 3);
        QCOMPARE(rs->AbsolutePosition(), 1);
        QCOMPARE(clone->RecordCount(), 2);
        RecordsetPtr none = c.OpenRecordset(QStringLiteral("SELECT id FROM r WHERE id > 100"));
        QVERIFY(none);
        QVERIFY(none->BOF() && none->EOF_());
        QCOMPARE(none->FieldCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
