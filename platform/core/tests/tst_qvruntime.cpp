// The VB runtime: format patterns, numeric and date text, rounding, twips, Currency, code page files.
#include "currency.h"
#include "qvvariant.h"
#include "textfile.h"
#include "vbruntime.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using qv::Currency;

// Checks the runtime functions against tables of expected results: a slot ending in _data fills
// named columns, and its partner runs once for each row and fetches them by name. Numbers and
// dates are read and written the Portuguese way, with a comma for decimals, a point for thousands
// and the day before the month. Two ways of rounding live side by side: Format sends ties away
// from zero, while RoundHalfEven, the twips functions and Currency send them to the even
// neighbour. The file tests write to a temporary folder that is removed with its object.
class TstQvRuntime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data();
    void format();
    void isNumeric_data();
    void isNumeric();
    void toDouble();
    void dates_data();
    void dates();
    void serials();
    void roundHalfEven_data();
    void roundHalfEven();
    void twips();
    void currencyParse_data();
    void currencyParse();
    void currencyArithmetic();
    void codePage();
    void textFiles();
    void lineEnds_data();
    void lineEnds();
};

// Builds the expected date-times; leaving out the time means midnight, which is also what a date
// without a time converts to.
static QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

void TstQvRuntime::format_data()
{
    // The column is a QVariant because the result depends on the value's type as well as on the
    // pattern.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // Two sections, for positive and for negative numbers. The second one brings its own minus, so
    // none is added: -1234.5 gives "- 1.234,50" with the blank from the pattern.
    const QString money = QStringLiteral("#,##0.00;- #,##0.00");
    const QString euro = QStringLiteral("€ #,##0.00;€ -#,##0.00");
    const QString three = QStringLiteral("#,##0.000;- #,##0.000");
    QTest::newRow("money") << QVariant(1234.5) << money << "1.234,50";
    QTest::newRow("money negative section") << QVariant(-1234.5) << money << "- 1.234,50";
    // With no third section, zero uses the first.
    QTest::newRow("money zero") << QVariant(0) << money << "0,00";
    QTest::newRow("money millions") << QVariant(1234567.891) << money << "1.234.567,89";
    QTest::newRow("euro") << QVariant(1234.5) << euro << "€ 1.234,50";
    QTest::newRow("euro negative") << QVariant(-1234.5) << euro << "€ -1.234,50";
    // An exact tie goes away from zero here, whereas RoundHalfEven gives 0.12 for the same number.
    QTest::newRow("half away from zero") << QVariant(0.125) << "0.00" << "0,13";
    QTest::newRow("negative half") << QVariant(-0.125) << "0.00" << "-0,13";
    // The double lies just below 2.675, but Format rounds the number as it reads to 15 digits, so
    // the tie is seen and goes up. RoundHalfEven, working on the stored value, gives 2.67.
    QTest::newRow("as shown to 15 digits") << QVariant(2.675) << "0.00" << "2,68";
    QTest::newRow("percent") << QVariant(0.256) << "0.00 %" << "25,60 %";
    QTest::newRow("grouping") << QVariant(1234567) << "#,##0" << "1.234.567";
    // Grouping has to follow rounding: 999.5 first becomes 1000, and only then needs its point.
    QTest::newRow("grouping carry") << QVariant(999.5) << "#,##0" << "1.000";
    QTest::newRow("grouping small") << QVariant(12) << "#,##0" << "12";
    QTest::newRow("three decimals") << QVariant(1234.5678) << three << "1.234,568";
    QTest::newRow("three decimals negative") << QVariant(-0.5) << three << "- 0,500";
    QTest::newRow("integer pattern") << QVariant(2.5) << "0" << "3";
    QTest::newRow("integer pattern negative") << QVariant(-2.5) << "0" << "-3";
    // The sign is decided after rounding, so no "-0,00" appears.
    QTest::newRow("negative rounding to zero") << QVariant(-0.001) << "0.00" << "0,00";
    QTest::newRow("fixed") << QVariant(7) << "0.00" << "7,00";
    QTest::newRow("zero section") << QVariant(0) << "0;(0);\"zero\"" << "zero";
    QTest::newRow("negative section brackets") << QVariant(-5) << "0;(0);\"zero\"" << "(5)";
    // A # prints nothing for a missing digit, so the zero before the comma is dropped; "0.##"
    // would have kept it.
    QTest::newRow("optional digits") << QVariant(0.5) << "#.##" << ",5";
    QTest::newRow("leading zeros") << QVariant(3) << "00000" << "00003";
    QTest::newRow("escaped literal") << QVariant(5) << "0\\h" << "5h";
    QTest::newRow("quoted literal") << QVariant(5) << "\"Total: \"0" << "Total: 5";
    // A comma after the last digit place divides by a thousand: 1234567 becomes 1234.567, rounds
    // to 1235 and is then grouped.
    QTest::newRow("thousands scaling") << QVariant(1234567) << "#,##0," << "1.235";
    // E+ writes the sign of the exponent even when it is positive; the two zeros ask for at least
    // two digits.
    QTest::newRow("scientific") << QVariant(1234.5) << "0.00E+00" << "1,23E+03";
    QTest::newRow("scientific small") << QVariant(0.000123) << "0.0E-0" << "1,2E-4";
    // 9.999 rounds to 10.00, so the mantissa goes back to 1,00 and the exponent rises by one.
    QTest::newRow("scientific carry") << QVariant(9.999) << "0.00E+00" << "1,00E+01";
    QTest::newRow("scientific negative") << QVariant(-0.5) << "0.0E+00" << "-5,0E-01";
    QTest::newRow("numeric text") << QVariant(QStringLiteral("1.234,5")) << "#,##0.00" << "1.234,50";
    // Text that is no number passes through unchanged instead of failing.
    QTest::newRow("text not numeric") << QVariant(QStringLiteral("abc")) << "#,##0.00" << "abc";
    // A Currency counts ten-thousandths, so raw 12345678 is 1234.5678.
    QTest::newRow("currency") << QVariant::fromValue(Currency::fromRaw(12345678)) << "#,##0.00" << "1.234,57";
    QTest::newRow("currency exact") << QVariant::fromValue(Currency::fromRaw(-50001)) << "0.0000" << "-5,0001";
    // This is 2^53 + 1, which a double cannot hold; going through one would end in 2, so integers
    // need a path of their own.
    QTest::newRow("big integer exact") << QVariant(qint64(9007199254740993LL)) << "0" << "9007199254740993";
    QTest::newRow("big double") << QVariant(123456789012345.0) << "#,##0" << "123.456.789.012.345";
    // An empty value and Null both give empty text, not a formatted zero.
    QTest::newRow("empty") << QVariant() << "0.00" << "";
    QTest::newRow("null") << qv::Null() << "0.00" << "";
    QTest::newRow("general double") << QVariant(1234.5) << "" << "1234,5";
    // The double sum is 0.30000000000000004; limiting it to 15 digits gives the 0,3 a user
    // expects.
    QTest::newRow("general sum") << QVariant(0.1 + 0.2) << "" << "0,3";
    QTest::newRow("general int") << QVariant(-42) << "" << "-42";
    QTest::newRow("general date") << QVariant(at(2024, 3, 5, 7, 8, 9)) << "" << "05-03-2024 07:08:09";

    const QVariant dt = at(2024, 3, 5, 7, 8, 9);
    QTest::newRow("dd-mm-yyyy") << dt << "dd-mm-yyyy" << "05-03-2024";
    QTest::newRow("date and time") << dt << "dd-mm-yyyy Hh:Nn:Ss" << "05-03-2024 07:08:09";
    QTest::newRow("hh:nn") << dt << "hh:nn" << "07:08";
    // The same mm means minutes after an hour and months elsewhere: here it gives 08, in the iso
    // row below 03.
    QTest::newRow("hh:mm is minutes") << dt << "hh:mm" << "07:08";
    QTest::newRow("iso") << dt << "yyyy-mm-dd Hh:Nn:Ss" << "2024-03-05 07:08:09";
    QTest::newRow("month name") << dt << "mmmm" << "março";
    QTest::newRow("short month") << dt << "dd-mmm-yyyy" << "05-mar-2024";
    QTest::newRow("day name") << dt << "dddd" << "terça-feira";
    QTest::newRow("short forms") << dt << "d/m/yy" << "5/3/24";
    QTest::newRow("quoted in date") << dt << "\"Dia\" d" << "Dia 5";
    QTest::newRow("am/pm") << QVariant(at(2024, 3, 5, 15, 4)) << "h:nn AM/PM" << "3:04 PM";
    // Text that reads as a date is converted before a date pattern is applied.
    QTest::newRow("date text") << QVariant(QStringLiteral("31-12-2024")) << "yyyy-mm-dd" << "2024-12-31";
    // With a date pattern a plain number is taken as days counted from 30-12-1899.
    QTest::newRow("serial") << QVariant(45000) << "dd-mm-yyyy" << "15-03-2023";
    QTest::newRow("date of QDate") << QVariant(QDate(2024, 1, 2)) << "dd-mm-yyyy Hh:Nn" << "02-01-2024 00:00";
    QTest::newRow("text with date pattern") << QVariant(QStringLiteral("xyz")) << "dd-mm-yyyy" << "xyz";
    QTest::newRow("named fixed") << QVariant(1234.567) << "Fixed" << "1234,57";
    QTest::newRow("named standard") << QVariant(1234.567) << "Standard" << "1.234,57";
    QTest::newRow("named percent") << QVariant(0.5) << "Percent" << "50,00%";
    QTest::newRow("named short date") << dt << "Short Date" << "05-03-2024";
    QTest::newRow("named yes/no") << QVariant(0) << "Yes/No" << "Não";
    QTest::newRow("general boolean") << QVariant(true) << "" << "Verdadeiro";
    QTest::newRow("upper text") << QVariant(QStringLiteral("abc")) << ">" << "ABC";
}

void TstQvRuntime::format()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(qv::Format(value, pattern), expected);
}

void TstQvRuntime::isNumeric_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("thousands and comma") << QVariant(QStringLiteral("1.234,5")) << true;
    QTest::newRow("negative") << QVariant(QStringLiteral("-3")) << true;
    QTest::newRow("blanks") << QVariant(QStringLiteral(" 12 ")) << true;
    QTest::newRow("exponent") << QVariant(QStringLiteral("1e3")) << true;
    QTest::newRow("comma only") << QVariant(QStringLiteral(",5")) << true;
    // A sign may follow the number, but there can be only one, and it needs digits beside it.
    QTest::newRow("trailing sign") << QVariant(QStringLiteral("4-")) << true;
    QTest::newRow("hex") << QVariant(QStringLiteral("&H1F")) << true;
    QTest::newRow("empty text") << QVariant(QString()) << false;
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << false;
    QTest::newRow("two commas") << QVariant(QStringLiteral("1,2,3")) << false;
    // The comma is the decimal mark, so a point after it cannot separate thousands.
    QTest::newRow("thousands after comma") << QVariant(QStringLiteral("1,234.5")) << false;
    QTest::newRow("trailing letter") << QVariant(QStringLiteral("12a")) << false;
    QTest::newRow("sign only") << QVariant(QStringLiteral("-")) << false;
    QTest::newRow("two signs") << QVariant(QStringLiteral("--4")) << false;
    QTest::newRow("inner blank") << QVariant(QStringLiteral("1 2")) << false;
    QTest::newRow("int") << QVariant(5) << true;
    QTest::newRow("currency") << QVariant::fromValue(Currency()) << true;
    QTest::newRow("empty") << QVariant() << false;
    QTest::newRow("null") << qv::Null() << false;
}

void TstQvRuntime::isNumeric()
{
    QFETCH(QVariant, value);
    QFETCH(bool, numeric);
    QCOMPARE(qv::IsNumeric(value), numeric);
}

void TstQvRuntime::toDouble()
{
    bool ok = false;
    QCOMPARE(qv::ToDouble(QStringLiteral("1.234,5"), &ok), 1234.5);
    QVERIFY(ok);
    // Parentheses mark a negative amount, as in bookkeeping.
    QCOMPARE(qv::ToDouble(QStringLiteral("(5)"), &ok), -5.0);
    QCOMPARE(qv::ToDouble(QStringLiteral("1e3")), 1000.0);
    // Failure is reported through ok, as the returned number alone could not be told from a real
    // one.
    qv::ToDouble(QStringLiteral("1,2,3"), &ok);
    QVERIFY(!ok);
    qv::ToDouble(qv::Null(), &ok);
    QVERIFY(!ok);

    // 1234.56 in ten-thousandths is 12345600. Thousands points are accepted here, while
    // Currency::parse refuses them.
    QCOMPARE(qv::ToCurrency(QStringLiteral("1.234,56"))->raw(), 12345600);
    QCOMPARE(qv::ToCurrency(QStringLiteral("-0,00005"))->raw(), 0); // half to even at the 4th decimal
    QVERIFY(!qv::ToCurrency(QStringLiteral("abc")));
    QVERIFY(!qv::ToCurrency(qv::Null()));
}

void TstQvRuntime::dates_data()
{
    QTest::addColumn<QString>("text");
    // Serves both checks: a valid date means IsDate must say yes, an invalid one means that it
    // says no and ToDate returns an invalid value.
    QTest::addColumn<QDateTime>("expected"); // invalid: not a date
    QTest::newRow("dashes") << "31-12-2024" << at(2024, 12, 31);
    QTest::newRow("slashes") << "31/12/2024" << at(2024, 12, 31);
    QTest::newRow("year first") << "2024-12-31" << at(2024, 12, 31);
    QTest::newRow("with time") << "31-12-2024 10:05" << at(2024, 12, 31, 10, 5);
    // The fraction of a second is dropped, not rounded.
    QTest::newRow("database text") << "2024-12-31 10:05:00.123" << at(2024, 12, 31, 10, 5);
    QTest::newRow("iso T") << "2024-12-31T08:00:01" << at(2024, 12, 31, 8, 0, 1);
    // The century depends on the two digits: 24 falls in the 2000s, 35 in the next row in the
    // 1900s.
    QTest::newRow("two-digit year 2000s") << "1-2-24" << at(2024, 2, 1);
    QTest::newRow("two-digit year 1900s") << "1-2-35" << at(1935, 2, 1);
    QTest::newRow("month name") << "31 de dezembro de 2024" << at(2024, 12, 31);
    // A time alone falls on day zero of the serial count, 30-12-1899.
    QTest::newRow("time only") << "10:05" << at(1899, 12, 30, 10, 5);
    QTest::newRow("no such day") << "31-02-2024" << QDateTime();
    // Day and month are not swapped to rescue a date: 31 is no month, so the text is refused.
    QTest::newRow("month first") << "12-31-2024" << QDateTime();
    QTest::newRow("letters") << "abc" << QDateTime();
    QTest::newRow("number") << "5" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TstQvRuntime::dates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(qv::IsDate(text), expected.isValid());
    QCOMPARE(qv::ToDate(text), expected);
}

void TstQvRuntime::serials()
{
    QCOMPARE(qv::DateToSerial(at(1899, 12, 30)), 0.0);
    // The whole part counts days and the fraction is the time of day, so noon adds 0.5.
    QCOMPARE(qv::DateToSerial(at(2023, 3, 15, 12)), 45000.5);
    QCOMPARE(qv::SerialToDate(45000.25), at(2023, 3, 15, 6));
    // Below zero the whole part counts days backwards, but the fraction still runs forward from
    // midnight: -1 is 29-12-1899 and .25 is 06:00.
    QCOMPARE(qv::SerialToDate(-1.25), at(1899, 12, 29, 6));
    // Simply adding day and time would give -1 + 0.25 = -0.75, so the way back must follow the
    // same rule.
    QCOMPARE(qv::DateToSerial(qv::SerialToDate(-1.25)), -1.25);
    QVERIFY(qv::IsNoDate(qv::NoDate()));
    // 1 January 1900 stands for "no date", as does Null; the day after it is already a real date.
    QVERIFY(qv::IsNoDate(QStringLiteral("01-01-1900")));
    QVERIFY(qv::IsNoDate(qv::Null()));
    QVERIFY(!qv::IsNoDate(QStringLiteral("02-01-1900")));
}

// Ties go to the even digit, judged on the exact value of the double. 0.125 and 0.375 are stored
// exactly and are true ties, 12.5 to 12 and 37.5 to 38; 2.675 only looks like one.
void TstQvRuntime::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    QTest::newRow("2.5") << 2.5 << 0 << 2.0;
    QTest::newRow("3.5") << 3.5 << 0 << 4.0;
    QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
    QTest::newRow("0.125 exact tie") << 0.125 << 2 << 0.12;
    QTest::newRow("0.375 exact tie") << 0.375 << 2 << 0.38;
    QTest::newRow("2.675 stored below") << 2.675 << 2 << 2.67;
    QTest::newRow("2.665 stored above") << 2.665 << 2 << 2.67;
    QTest::newRow("1.005 stored below") << 1.005 << 2 << 1.0;
    QTest::newRow("carry") << 9.995 << 2 << 9.99; // stored below the tie
    QTest::newRow("carry up") << 0.9999 << 2 << 1.0;
}

void TstQvRuntime::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(qv::RoundHalfEven(value, decimals), expected);
}

void TstQvRuntime::twips()
{
    QCOMPARE(qv::ToLongHalfEven(2.5), 2);
    QCOMPARE(qv::ToLongHalfEven(3.5), 4);
    QCOMPARE(qv::ToLongHalfEven(-3.5), -4);
    // One pixel is 15 twips at scale 1; halves go to the even pixel.
    QCOMPARE(qv::TwipsToPixels(15), 1);
    QCOMPARE(qv::TwipsToPixels(22.5), 2);  // 1.5 -> 2
    QCOMPARE(qv::TwipsToPixels(37.5), 2);  // 2.5 -> 2
    QCOMPARE(qv::TwipsToPixels(7.5), 0);   // 0.5 -> 0
    QCOMPARE(qv::TwipsToPixels(1440), 96);
    // The scale multiplies the pixels: 1440 / 15 = 96, times 1.25 = 120. PixelsToTwips divides by
    // it again.
    QCOMPARE(qv::TwipsToPixels(1440, 1.25), 120);
    QCOMPARE(qv::PixelsToTwips(96), 1440);
    QCOMPARE(qv::PixelsToTwips(120, 1.25), 1440);
}

void TstQvRuntime::currencyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // The amount in ten-thousandths; rows that must fail leave it at 0, and it is not compared.
    QTest::addColumn<qint64>("raw");
    QTest::newRow("point") << "1234.5678" << true << qint64(12345678);
    QTest::newRow("comma") << "-12,5" << true << qint64(-125000);
    QTest::newRow("extra decimals up") << "1.23456" << true << qint64(12346);
    // 1.23455 is 12345.5 ten-thousandths, a tie that goes up to the even 12346; 1.23445 in the
    // next row goes down to 12344.
    QTest::newRow("tie to even up") << "1.23455" << true << qint64(12346);
    QTest::newRow("tie to even down") << "1.23445" << true << qint64(12344);
    QTest::newRow("blanks") << " 7 " << true << qint64(70000);
    // Point and comma are both taken as the decimal mark, so text with the two of them is
    // ambiguous and refused.
    QTest::newRow("thousands refused") << "1.234,5" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    // Too large for the 64-bit raw amount; it is refused and must not wrap round.
    QTest::newRow("too big") << "9999999999999999999" << false << qint64(0);
}

void TstQvRuntime::currencyParse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, raw);
    const auto c = Currency::parse(text);
    QCOMPARE(c.has_value(), ok);
    // A failed parse holds no Currency, so raw() may only be read when one is expected.
    if (ok)
        QCOMPARE(c->raw(), raw);
}

void TstQvRuntime::currencyArithmetic()
{
    const Currency a = *Currency::parse(QStringLiteral("0.1"));
    const Currency b = *Currency::parse(QStringLiteral("0.2"));
    // Exact, unlike the sum of two doubles, because tenths are whole numbers of ten-thousandths.
    QCOMPARE((a + b).toString(), QStringLiteral("0.3000"));
    QCOMPARE((*Currency::parse(QStringLiteral("1.5")) * *Currency::parse(QStringLiteral("2.3333"))).toString(),
             QStringLiteral("3.5000")); // 3.49995, tie to even
    bool ok = false;
    QCOMPARE(Currency::fromUnits(10).divided(Currency::fromUnits(3), &ok).toString(), QStringLiteral("3.3333"));
    QVERIFY(ok);
    QCOMPARE(Currency::fromUnits(2).divided(Currency::fromUnits(-3)).toString(), QStringLiteral("-0.6667"));
    // Division by zero gives a zero amount and clears ok, so callers that need to notice it must
    // pass the flag.
    QCOMPARE(Currency::fromUnits(1).divided(Currency(), &ok), Currency());
    QVERIFY(!ok);
    // 1.2350 to two places is a tie, 123.5 to the even 124; 1.2250 in the next line goes down to
    // 122.
    QCOMPARE(Currency::fromRaw(12350).rounded(2).raw(), 12400);
    QCOMPARE(Currency::fromRaw(12250).rounded(2).raw(), 12200);
    QCOMPARE(Currency::fromRaw(-12350).rounded(0).raw(), -10000);
    QCOMPARE(Currency::fromRaw(-12345000).toString(), QStringLiteral("-1234.5000"));
    QCOMPARE(Currency::fromDouble(0.1 + 0.2).raw(), 3000);
    QCOMPARE(Currency::fromDouble(-2.00005).raw(), -20000); // 2.00005 is stored just below the tie
    // Amounts of any size read from a double (PostgreSQL numerics): the long exact expansion does not overflow.
    QCOMPARE(Currency::fromDouble(2000.0).raw(), 20000000);
    QCOMPARE(Currency::fromDouble(-1234567.89).raw(), -12345678900);
    QCOMPARE(Currency::fromVariant(QVariant(98765432.1))->raw(), 987654321000);
    QCOMPARE(Currency::fromVariant(QVariant(QStringLiteral("12.5")))->raw(), 125000);
    QCOMPARE(Currency::fromVariant(QVariant(3))->raw(), 30000);
    QVERIFY(!Currency::fromVariant(QVariant()));
    QVERIFY(Currency::fromUnits(1) < Currency::fromUnits(2));
}

void TstQvRuntime::codePage()
{
    // The euro sign is the single byte 0x80 in this code page, not its Unicode number.
    QCOMPARE(qv::ToCp1252(QStringLiteral("€ ção")), QByteArray("\x80\x20\xe7\xe3\x6f"));
    // A character the code page lacks becomes one question mark, so the text keeps its count of
    // characters.
    QCOMPARE(qv::ToCp1252(QStringLiteral("a日b")), QByteArray("a?b"));
    QCOMPARE(qv::ToCp1252(QStringLiteral("a😀b")), QByteArray("a?b")); // one character, two UTF-16 units
    QCOMPARE(qv::FromCp1252(QByteArray("\x80\x93\x94")), QStringLiteral("€“”"));
    // Every byte value has to survive the trip to text and back, including those Windows-1252
    // assigns no character to; otherwise reading and saving a file would change it.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    QCOMPARE(qv::ToCp1252(qv::FromCp1252(all)), all);
}

void TstQvRuntime::textFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("perfil.rom"));
    QString error;
    // The mode is octal: read and write for the owner alone, checked against the file's
    // permissions below.
    QVERIFY(qv::WriteCp1252Lines(path, {QStringLiteral("Nome=João"), QString(), QStringLiteral("€")}, 0600, &error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The raw bytes show that each line, the last one too, ends in CR LF, and that an empty line
    // is just that pair.
    QCOMPARE(f.readAll(), QByteArray("Nome=Jo\xe3o\r\n\r\n\x80\r\n"));
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    QVERIFY(f.permissions() & QFile::ReadOwner);
    f.close();

    QStringList lines;
    QVERIFY(qv::ReadCp1252Lines(path, &lines));
    // The final CR LF ends the third line and does not start an empty fourth.
    QCOMPARE(lines, QStringList({QStringLiteral("Nome=João"), QString(), QStringLiteral("€")}));

    QVERIFY(!qv::ReadCp1252Lines(dir.filePath(QStringLiteral("none.txt")), &lines));
    // Missing folders are not created: the write fails and says why in error.
    QVERIFY(!qv::WriteCp1252Lines(dir.filePath(QStringLiteral("no/such/folder/x.txt")), {QStringLiteral("x")}, 0, &error));
    QVERIFY(!error.isEmpty());
}

void TstQvRuntime::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList two{QStringLiteral("um"), QStringLiteral("dois")};
    QTest::newRow("CR LF") << QByteArray("um\r\ndois\r\n") << two;
    QTest::newRow("LF, last line without an end") << QByteArray("um\ndois") << two;
    QTest::newRow("CR alone") << QByteArray("um\rdois\r") << two;
    QTest::newRow("CR alone, no end") << QByteArray("um\rdois") << two;
    QTest::newRow("mixed") << QByteArray("um\rdois\ntr\xeas\r\n")
                           << QStringList{QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")};
    // The second CR ends an empty line, and so does the last LF, hence the empty entries in the
    // middle and at the end.
    QTest::newRow("empty lines kept") << QByteArray("um\r\rdois\n\n")
                                      << QStringList{QStringLiteral("um"), QString(), QStringLiteral("dois"), QString()};
    // Only CR followed by LF counts as one end; in the reverse order each ends a line, which
    // leaves an empty one between.
    QTest::newRow("LF CR is two ends") << QByteArray("um\n\rdois")
                                       << QStringList{QStringLiteral("um"), QString(), QStringLiteral("dois")};
}

void TstQvRuntime::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("linhas.txt")));
    // Opened without the Text flag, so the bytes reach the disk exactly as the row gives them, on
    // every platform.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QStringList read;
    QVERIFY(qv::ReadCp1252Lines(f.fileName(), &read));
    QCOMPARE(read, lines);
}

QTEST_GUILESS_MAIN(TstQvRuntime)
#include "tst_qvruntime.moc"
