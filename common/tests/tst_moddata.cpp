// SQL text helpers: literal kinds (exact T-SQL texts, and literals that both backends accept), quote
// escaping, display texts of fields, the server clock and the transaction state.
#include "dataenv.h"
#include "currency.h"
#include "moddata.h"
#include "qvvariant.h"
#include "testsupport.h"
#include <QTest>

using qv::db::Backend;

// Checks the helpers that turn values into SQL literals and recordset fields into display text,
// and those that ask the server for its clock and transaction state. Literals are first compared
// character by character as T-SQL, then run inside SELECT statements on the available backends to
// prove that the server reads them as meant. Kind numbers select the conversion, but SqlValue and
// ListField number their kinds separately. The clock and transaction helpers are tried with a
// connection passed in and with the one registered in Data.
class TestModData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanupTestCase() { m_sandbox.reset(); }

    void sqlValueTSql_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        const QVariant null = qv::Null();
        const QVariant blanks = QStringLiteral("   ");
        // Null and an all-blank text must give the same literal for each kind. Kind 4 stays a text
        // and gives '', and kind 6 gives '%%', a pattern that matches any text; the other four
        // give null.
        for (const auto& [name, v] : {std::pair{"null", null}, std::pair{"blanks", blanks}}) {
            QTest::addRow("%s kind 1", name) << v << 1 << "null";
            QTest::addRow("%s kind 2", name) << v << 2 << "null";
            QTest::addRow("%s kind 3", name) << v << 3 << "null";
            QTest::addRow("%s kind 4", name) << v << 4 << "''";
            QTest::addRow("%s kind 5", name) << v << 5 << "null";
            QTest::addRow("%s kind 6", name) << v << 6 << "'%%'";
        }
        // The comma becomes a point, but the outer blanks stay, which is harmless around a number
        // in SQL.
        QTest::newRow("number with blanks") << QVariant(QStringLiteral(" 12,50 ")) << 2 << " 12.50 ";
        QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 2 << "null";
        // Only the comma is exchanged and the thousands point is not removed. The outcome,
        // 1.234.5, is no number, so the literal is null.
        QTest::newRow("thousands left over") << QVariant(QStringLiteral("1.234,5")) << 2 << "null";
        QTest::newRow("double") << QVariant(1234.5) << 2 << "1234.5";
        // A raw currency value counts ten-thousandths: -12345000 / 10000 = -1234.5.
        QTest::newRow("currency") << QVariant::fromValue(qv::Currency::fromRaw(-12345000)) << 2 << "-1234.5";
        QTest::newRow("quoted text") << QVariant(QStringLiteral("  O'Neil  ")) << 3 << "'O' + CHAR(39) + 'Neil'";
        QTest::newRow("never null text") << QVariant(QStringLiteral("ab")) << 4 << "'ab'";
        // Each blank between words becomes a % of its own, so two blanks give two of them; the
        // pattern also starts and ends with one.
        QTest::newRow("pattern words") << QVariant(QStringLiteral("rua  nova")) << 6 << "'%rua%%nova%'";
        QTest::newRow("pattern quote") << QVariant(QStringLiteral("O'Neil Smith")) << 6 << "'%O' + CHAR(39) + 'Neil%Smith%'";
        QTest::newRow("date time") << QVariant(QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9))) << 1
                                   << "CONVERT(DATETIME,'2009-03-07 14:05:09',102)";
        QTest::newRow("day-first text") << QVariant(QStringLiteral("25-12-2009")) << 5 << "CONVERT(DATETIME,'2009-12-25 00:00:00',102)";
        // 1 January 1900 at midnight means "no date" and is written as null. With a time, as in
        // the next row, the same day is a real value and is kept.
        QTest::newRow("no date") << QVariant(QStringLiteral("01-01-1900")) << 1 << "null";
        QTest::newRow("no date with time") << QVariant(QDateTime(QDate(1900, 1, 1), QTime(8, 0))) << 1
                                           << "CONVERT(DATETIME,'1900-01-01 08:00:00',102)";
        QTest::newRow("dashes") << QVariant(QStringLiteral("- - -")) << 5 << "null";
        QTest::newRow("not a date") << QVariant(QStringLiteral("abc")) << 1 << "null";
        // Kinds outside 1 to 6 give an empty string, not null, so a statement built with one would
        // simply lack the value.
        QTest::newRow("kind 0") << QVariant(QStringLiteral("x")) << 0 << "";
        QTest::newRow("kind 7") << QVariant(QStringLiteral("x")) << 7 << "";
    }
    void sqlValueTSql()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCOMPARE(modData::SqlValue(value, kind, Backend::TSql), expected);
    }

    void trtf()
    {
        QString plain = QStringLiteral("sem aspas");
        QCOMPARE(modData::Trtf(plain, Backend::TSql), QStringLiteral("sem aspas"));
        QCOMPARE(plain, QStringLiteral("sem aspas"));
        QString two = QStringLiteral("''");
        // Each quote closes the literal, adds CHAR(39) and opens it again. The result is the
        // inside of a literal: the caller supplies the outer quotes.
        QCOMPARE(modData::Trtf(two, Backend::TSql), QStringLiteral("' + CHAR(39) + '' + CHAR(39) + '"));
        QCOMPARE(two, QStringLiteral("' + CHAR(39) + '' + CHAR(39) + '")); // written back
        QString quote = QStringLiteral("O'Neil");
        QCOMPARE(modData::Trtf(quote, Backend::SQLite), QStringLiteral("O''Neil"));
    }

    void replaceInValue()
    {
        // The search ignores case, so both X and x are replaced.
        QCOMPARE(modData::ReplaceInValue(QStringLiteral("aXbxc"), QStringLiteral("x"), QStringLiteral("-")), QStringLiteral("a-b-c"));
    }

    // The literals run on both backends and give back what was meant.
    void literalsRoundTrip_data() { qv::test::AddBackendRows(); }
    void literalsRoundTrip()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        qv::db::Connection& c = db.connection();
        const Backend b = c.backend();
        // The flag tells a failed query from a result that merely looks empty, so it is checked
        // after each group of calls.
        bool ok = false;
        QCOMPARE(c.Scalar(QStringLiteral("SELECT ") + modData::SqlValue(QStringLiteral(" O'Neil; DROP "), 3, b), {}, &ok).toString(),
                 QStringLiteral("O'Neil; DROP"));
        QVERIFY(ok);
        QCOMPARE(c.Scalar(QStringLiteral("SELECT ") + modData::SqlValue(QStringLiteral("12,5"), 2, b), {}, &ok).toDouble(), 12.5);
        QVERIFY(ok);
        const QString date = modData::SqlValue(QDateTime(QDate(2009, 3, 7), QTime(14, 5, 9)), 1, b);
        const QVariant back = c.Scalar(QStringLiteral("SELECT ") + date, {}, &ok);
        QVERIFY(ok);
        // Only the day is compared, so the check does not depend on how a backend's time part
        // comes back as text.
        QVERIFY(back.toString().startsWith(QStringLiteral("2009-03-07")));
        // The pattern is '%rua%nova%', so the words must appear in that order but may have others,
        // here "da", between them.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT CASE WHEN 'a rua  da nova' LIKE ") + modData::SqlValue(QStringLiteral("rua nova"), 6, b)
                              + QStringLiteral(" THEN 1 ELSE 0 END"), {}, &ok).toInt(), 1);
        QVERIFY(ok);
    }

    void listField_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        const QDateTime dt(QDate(2009, 3, 7), QTime(14, 5, 9));
        QTest::newRow("date") << QVariant(dt) << 1 << "07-03-2009";
        QTest::newRow("amount") << QVariant(1234.5) << 2 << "1.234,50";
        QTest::newRow("negative amount") << QVariant(-1234.5) << 2 << "- 1.234,50";
        QTest::newRow("raw") << QVariant(QStringLiteral("texto")) << 3 << "texto";
        QTest::newRow("euro") << QVariant(-3) << 4 << "€ -3,00";
        QTest::newRow("percent") << QVariant(0.125) << 5 << "12,50 %";
        // Halves go to the even neighbour: 1234.5 becomes 1.234 and 3.5 becomes 4.
        QTest::newRow("whole half even down") << QVariant(1234.5) << 6 << "1.234";
        QTest::newRow("whole half even up") << QVariant(3.5) << 6 << "4";
        QTest::newRow("date time") << QVariant(dt) << 7 << "07-03-2009 14:05:09";
        QTest::newRow("other kind") << QVariant(1) << 9 << "";
        // A null field is shown as one blank, while an unknown kind in the row above gives an
        // empty text.
        QTest::newRow("null") << qv::Null() << 2 << " ";
    }
    void listField()
    {
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // The column is named VALOR but looked up as valor, so the field lookup must ignore case.
        auto rs = qv::db::Recordset::FromRows({QStringLiteral("ID"), QStringLiteral("VALOR")}, {{1, value}});
        QCOMPARE(modData::ListField(rs, QStringLiteral("valor"), kind), expected);
    }

    // The two failures look different to the caller: a missing column gives one blank, like a
    // null, while 1e12, far above the 32-bit limit of 2147483647, gives an empty string.
    void listFieldMissingAndOverflow()
    {
        auto rs = qv::db::Recordset::FromRows({QStringLiteral("a")}, {{1e12}});
        QCOMPARE(modData::ListField(rs, QStringLiteral("nada"), 3), QStringLiteral(" "));
        QCOMPARE(modData::ListField(rs, QStringLiteral("a"), 6), QString()); // beyond 32 bits: reported
    }

    void serverDateAndTransaction_data() { qv::test::AddBackendRows(); }
    void serverDateAndTransaction()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // Never opened, so it shows the answers without a server: an empty value for the date and
        // "no transaction".
        qv::db::Connection closed;
        QVERIFY(qv::IsEmpty(modCode::GetServerDate(closed)));
        QVERIFY(!modCode::InTransaction(closed));

        // The calls without an argument use this registered connection. It is unregistered at the
        // end because db is destroyed when the function returns.
        Data::SetSqlServer(&db.connection());
        const QVariant now = modCode::GetServerDate();
        QCOMPARE(now.typeId(), int(QMetaType::QDateTime));
        // Server and test machine may have slightly different clocks, so up to two minutes either
        // way is accepted.
        QVERIFY(qAbs(now.toDateTime().secsTo(QDateTime::currentDateTime())) < 120);
        QVERIFY(!modCode::InTransaction());
        QVERIFY(db.connection().BeginTrans());
        QVERIFY(modCode::InTransaction());
        QVERIFY(db.connection().RollbackTrans());
        QVERIFY(!modCode::InTransaction());
        QCOMPARE(Data::Backend(), db.connection().backend());
        Data::SetSqlServer(nullptr);
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

QTEST_GUILESS_MAIN(TestModData)
#include "tst_moddata.moc"
