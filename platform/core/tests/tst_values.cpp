// Reading a value: text, the two truths, money, left-out and NULL defaults, month bounds.
#include "qvvariant.h"
#include "values.h"

#include <QtTest>

using qv::Currency;


// Checks the value readers against one shared table, then the two default rules and the month
// bounds. Each row of reads_data holds one value with the result expected from every reader, so
// the places where the readers disagree stand side by side. The month test asks its questions
// twice in a changing order, because the functions under test remember their last answer.
class TstValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_data();
    void reads();
    void defaults();
    void monthBounds_data();
    void monthBounds();
};

void TstValues::reads_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("minusOne");
    QTest::addColumn<bool>("nonZero");
    QTest::addColumn<qint64>("moneyRaw");

    // The typed parameters turn plain literals into the exact column types, such as 0 into qint64;
    // QTest refuses a streamed value whose type differs from its column.
    const auto row = [](const char* name, const QVariant& v, const char* text, bool minusOne, bool nonZero, qint64 raw) {
        QTest::newRow(name) << v << QString::fromUtf8(text) << minusOne << nonZero << raw;
    };
    row("empty", qv::Empty(), "", false, false, 0);
    row("null", qv::Null(), "", false, false, 0);
    row("typed null", QVariant(QMetaType::fromType<qlonglong>()), "", false, false, 0);
    row("null text", QVariant(QMetaType::fromType<QString>()), "", false, false, 0);
    row("empty text", QString(), "", false, false, 0);
    row("blank", QStringLiteral(" "), " ", false, false, 0);
    // Raw money counts ten-thousandths of a unit, so -1 is -10000 and 0.5 is 5000.
    row("-1", -1, "-1", true, true, -10000);
    row("1", 1, "1", false, true, 10000);
    row("0", 0, "0", false, false, 0);
    row("2", qlonglong(2), "2", false, true, 20000);
    row("-1 text", QStringLiteral("-1"), "-1", true, true, -10000);
    row("0 text", QStringLiteral("0"), "0", false, false, 0);
    row("half", 0.5, "0.5", false, true, 5000);
    row("half text", QStringLiteral("0.5"), "0.5", false, true, 5000);
    // The readers part here: the money reader takes the decimal comma and gives 1.5, while the
    // number conversion behind IsNonZero fails on it and the text is not "True", so the result is
    // false.
    row("comma text", QStringLiteral("1,5"), "1,5", false, false, 15000);
    // The word is true for both truth readers yet holds no money; a real Boolean true, further
    // down, reads as -1 unit.
    row("True", QStringLiteral("True"), "True", true, true, 0);
    row("TRUE", QStringLiteral("TRUE"), "TRUE", true, true, 0);
    row("False", QStringLiteral("False"), "False", false, false, 0);
    row("yes", QStringLiteral("sim"), "sim", false, false, 0);
    row("bool true", true, "true", true, true, -10000); // as VB: True is -1
    row("bool false", false, "false", false, false, 0);
    // Raw 12345 is 1.2345 units. The text column is left empty in the Currency rows, since reads()
    // skips that comparison for them.
    row("currency", QVariant::fromValue(Currency::fromRaw(12345)), "", false, true, 12345);
    row("currency -1", QVariant::fromValue(Currency::fromUnits(-1)), "", true, true, -10000);
    row("currency 0", QVariant::fromValue(Currency()), "", false, false, 0);
}

void TstValues::reads()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(bool, minusOne);
    QFETCH(bool, nonZero);
    QFETCH(qint64, moneyRaw);
    if (value.metaType() != QMetaType::fromType<Currency>()) // a Currency has no text form of its own here
        QCOMPARE(qv::TextOrEmpty(value), text);
    QCOMPARE(qv::IsTrueMinusOne(value), minusOne);
    QCOMPARE(qv::IsNonZero(value), nonZero);
    QCOMPARE(qv::MoneyOrZero(value).raw(), moneyRaw);
}

void TstValues::defaults()
{
    // left out: only Empty takes the default; a Null given stays a Null
    QCOMPARE(qv::LeftOutAs(qv::Empty(), true), QVariant(true));
    QVERIFY(qv::IsNull(qv::LeftOutAs(qv::Null(), true)));
    QCOMPARE(qv::LeftOutAs(false, true), QVariant(false));
    // A null QString is still a text that was given, not Empty, so the fallback 7 is not taken.
    QCOMPARE(qv::LeftOutAs(QString(), 7), QVariant(QString()));
    // a NULL column: Empty and Null both take the default, 0 and "" do not
    QCOMPARE(qv::NullAs(qv::Empty(), 7), QVariant(7));
    QCOMPARE(qv::NullAs(qv::Null(), 7), QVariant(7));
    // A typed null, here an int without a value, counts as Null just like qv::Null().
    QCOMPARE(qv::NullAs(QVariant(QMetaType::fromType<int>()), 7), QVariant(7));
    QCOMPARE(qv::NullAs(0, 7), QVariant(0));
    QCOMPARE(qv::NullAs(QString(), 7), QVariant(QString()));
}

void TstValues::monthBounds_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("last");
    QTest::newRow("january") << 2024 << 1 << QDate(2024, 1, 31);
    QTest::newRow("leap february") << 2024 << 2 << QDate(2024, 2, 29);
    QTest::newRow("february") << 2023 << 2 << QDate(2023, 2, 28);
    QTest::newRow("april") << 2023 << 4 << QDate(2023, 4, 30);
    QTest::newRow("december") << 2023 << 12 << QDate(2023, 12, 31);
    // 1900 divides by 100 but not by 400, so it is no leap year and February ends on the 28th.
    QTest::newRow("century february") << 1900 << 2 << QDate(1900, 2, 28);
}

void TstValues::monthBounds()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QDate, last);
    // twice over, with another month between: the kept month must follow the question
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(qv::MonthFirstMoment(year, month), QDateTime(QDate(year, month, 1), QTime(0, 0)));
        QCOMPARE(qv::MonthLastMoment(year, month), QDateTime(last, QTime(23, 59, 59)));
        // Same month, another year: an answer remembered by month alone would fail here. It also
        // leaves year + 1 remembered for the second pass.
        QCOMPARE(qv::MonthLastMoment(year + 1, month).date().year(), year + 1);
        // The expression gives the following month and wraps at the end of the year: 4 gives 5, 12
        // gives 1.
        QCOMPARE(qv::MonthFirstMoment(year, month % 12 + 1).date().month(), month % 12 + 1);
    }
    // Months outside 1 to 12 must give an invalid moment, not roll over into a neighbouring year.
    QVERIFY(!qv::MonthFirstMoment(year, 13).isValid());
    QVERIFY(!qv::MonthLastMoment(year, 0).isValid());
}

QTEST_GUILESS_MAIN(TstValues)
#include "tst_values.moc"
