// The import field functions: tables of cases for each, on a record set as the reader hands it over.
#include "capturereporter.h"
#include "currency.h"
#include "contactimport.h"
#include "importfields.h"
#include "qvvariant.h"
#include <QtTest>

using namespace qv::imports;

namespace {
// Builds the smallest input the field functions accept: a record set of one column and one row.
// The column name can be chosen so that name lookup can be tested on its own.
qv::db::RecordsetPtr oneCell(const QVariant& value, const QString& column = QStringLiteral("Campo"))
{
    qv::db::RecordsetBuilder b({column});
    b.Append(value);
    b.EndRow();
    qv::db::RecordsetPtr rs = b.Finish();
    // The functions under test read the current row, so the set is handed over standing on its
    // only one.
    rs->MoveFirst();
    return rs;
}
// Turns a result into text so that one expected column can serve dates, numbers and strings. An
// invalid variant becomes "<empty>", which keeps it apart from an empty string and from 0.
QString show(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("<empty>");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("dd-MM-yyyy"));
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble());
    return v.toString();
}
} // namespace

// QtTest runs each slot once per row of the table built by the slot of the same name ending in
// _data. checkField has no table and runs once.
class TstImportFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Has to run before the first case, because getField reads the reports that the capture
    // collects.
    void initTestCase() { CaptureReporter::install(); }
    void getField_data();
    void getField();
    void writeSql_data();
    void writeSql();
    void checkField();
    void checkGenero_data();
    void checkGenero();
    void transString_data();
    void transString();
    void splitName_data();
    void splitName();
};

void TstImportFields::getField_data()
{
    // The cell is a QVariant so that a row can carry text, a whole number or Null. In the kind
    // column 1 asks for a date, 2 for a number and 3 for text.
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reported");
    QTest::newRow("date yyyymmdd") << QVariant(u"20051231"_qs) << 1 << "31-12-2005" << false;
    QTest::newRow("date ddmmyyyy") << QVariant(u"31122005"_qs) << 1 << "31-12-2005" << false;
    QTest::newRow("date ddmmyy") << QVariant(u"311205"_qs) << 1 << "31-12-2005" << false;
    QTest::newRow("date day first") << QVariant(u"31-12-2005"_qs) << 1 << "31-12-2005" << false;
    // Seven digits fit neither the six nor the eight digit form. The result is 0 with no report,
    // the same as for a blank cell.
    QTest::newRow("date seven digits") << QVariant(u"3112205"_qs) << 1 << "0" << false;
    QTest::newRow("date blank") << QVariant(u"  "_qs) << 1 << "0" << false;
    // Read year first this is month 13 of 2005. A date of the right length that does not exist
    // gives an empty result and a report, unlike the quiet 0 above.
    QTest::newRow("date month 13") << QVariant(u"20051331"_qs) << 1 << "<empty>" << true;
    // Read year first, 01011900 is year 0101, month 19, day 00, so it fails although day first it
    // would be a real date.
    QTest::newRow("date 1 Jan 1900 read year first") << QVariant(u"01011900"_qs) << 1 << "<empty>" << true;
    // Digits without a separator count as cents: 1250 / 100 = 12.5. With a comma or point, as in
    // 12,50, the value is taken as written.
    QTest::newRow("number cents text") << QVariant(u"1250"_qs) << 2 << "12.5" << false;
    QTest::newRow("number cents whole") << QVariant(1250) << 2 << "12.5" << false;
    QTest::newRow("number comma") << QVariant(u"12,50"_qs) << 2 << "12.5" << false;
    QTest::newRow("number point") << QVariant(u"12.50"_qs) << 2 << "12.5" << false;
    QTest::newRow("number negative cents") << QVariant(u"-300"_qs) << 2 << "-3" << false;
    // A point and a comma together are not understood as thousands and decimals; the result is 0
    // and nothing is reported.
    QTest::newRow("number thousands and comma") << QVariant(u"1.250,00"_qs) << 2 << "0" << false;
    QTest::newRow("number letters") << QVariant(u"abc"_qs) << 2 << "0" << false;
    // Null is not treated like unreadable text: it gives an empty result and a report, where "abc"
    // gives 0 quietly.
    QTest::newRow("number null") << qv::Null() << 2 << "<empty>" << true;
    QTest::newRow("text trimmed") << QVariant(u"  Lisboa "_qs) << 3 << "Lisboa" << false;
    // Text that looks like a number passes through a number on its way, so 007 loses its zeros and
    // 12,50 in the next row loses its last one.
    QTest::newRow("text number") << QVariant(u"007"_qs) << 3 << "7" << false;
    QTest::newRow("text decimal") << QVariant(u"12,50"_qs) << 3 << "12,5" << false;
    QTest::newRow("text null") << qv::Null() << 3 << "<empty>" << true;
}

void TstImportFields::getField()
{
    QFETCH(QVariant, cell);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QFETCH(bool, reported);
    // Reports pile up across rows, so the list is emptied first; otherwise one failing row would
    // make the next seem reported.
    CaptureReporter::reports().clear();
    const qv::db::RecordsetPtr rs = oneCell(cell);
    // The column is called Campo and is asked for as CAMPO, so every row also checks that case is
    // ignored in the lookup.
    QCOMPARE(show(GetField(QStringLiteral("CAMPO"), *rs, kind)), expected);
    // Compared in both directions: a missing report fails the row, and so does an unexpected one.
    QCOMPARE(!CaptureReporter::reports().isEmpty(), reported);
    if (reported)
        QCOMPARE(CaptureReporter::reports().constFirst().at(3), QStringLiteral("GetField"));
}

void TstImportFields::writeSql_data()
{
    // Each row gives the same cell in two forms: the SQL literal from WriteSQL and the bound value
    // from FieldParam. The two must stay in step.
    QTest::addColumn<QVariant>("cell");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("param");
    QTest::newRow("null text") << qv::Null() << 3 << "null" << "<null>";
    QTest::newRow("blank text") << QVariant(u"   "_qs) << 3 << "null" << "<null>";
    QTest::newRow("proper case") << QVariant(u"JOÃO DA SILVA"_qs) << 3 << "'João da Silva'" << "João da Silva";
    // The apostrophe is written as CHAR(39) joined between two literals, so the quoted text never
    // contains one. The bound value needs no such step and keeps it.
    QTest::newRow("apostrophe") << QVariant(u"D'OLIVEIRA"_qs) << 3 << "'D' + CHAR(39) + 'oliveira'" << "D'oliveira";
    // Here 1250 stays 1250, whereas GetField divides the same text by 100.
    QTest::newRow("number no cents") << QVariant(u"1250"_qs) << 2 << "1250" << "1250";
    QTest::newRow("number comma") << QVariant(u"12,5"_qs) << 2 << "12.5" << "12.5";
    QTest::newRow("number not one") << QVariant(u"12a"_qs) << 2 << "null" << "<null>";
    // 01-01-1900 stands for no date, the value GetField gives when a date column is absent, so it
    // is written as null.
    QTest::newRow("no date") << QVariant(u"01-01-1900"_qs) << 1 << "null" << "<null>";
    // GetField reads these eight digits as a date, but WriteSQL and FieldParam want separators and
    // give null.
    QTest::newRow("date digits are no date here") << QVariant(u"20051231"_qs) << 1 << "null" << "<null>";
    QTest::newRow("date") << QVariant(u"31-12-2005"_qs) << 1 << "CONVERT(DATETIME,'2005-12-31 00:00:00',102)" << "31-12-2005";
}

void TstImportFields::writeSql()
{
    QFETCH(QVariant, cell);
    QFETCH(int, kind);
    QFETCH(QString, sql);
    QFETCH(QString, param);
    const qv::db::RecordsetPtr rs = oneCell(cell);
    QCOMPARE(WriteSQL(QStringLiteral("campo"), *rs, kind), sql);
    const QVariant p = FieldParam(QStringLiteral("campo"), *rs, kind);
    // Null is asked first, then dates, which need a fixed format. Currency is left for the last
    // branch, so that it is printed by its own toString and not through a conversion to text.
    const QString shown = qv::IsNull(p) ? QStringLiteral("<null>")
                          : p.typeId() == QMetaType::QDateTime ? p.toDateTime().toString(QStringLiteral("dd-MM-yyyy"))
                          : p.canConvert<QString>() && p.typeId() != qMetaTypeId<qv::Currency>() ? p.toString()
                                                                                                   : p.value<qv::Currency>().toString();
    // An amount printed with four decimals, 12.5000, loses its last three characters and matches
    // 12.5. Other texts are compared unchanged.
    QCOMPARE(shown.endsWith(QLatin1String(".5000")) ? shown.chopped(3) : shown, param);
    // A column the file does not have gives null in both forms, whatever the kind.
    QCOMPARE(WriteSQL(QStringLiteral("outro"), *rs, kind), QStringLiteral("null"));
    QVERIFY(qv::IsNull(FieldParam(QStringLiteral("outro"), *rs, kind)));
}

void TstImportFields::checkField()
{
    const qv::db::RecordsetPtr rs = oneCell(u"x"_qs, QStringLiteral("Nome"));
    QVERIFY(CheckField(QStringLiteral("NOME"), *rs));
    QVERIFY(CheckField(QStringLiteral("nome"), *rs));
    // Case is ignored but blanks are not: a trailing blank makes it another column.
    QVERIFY(!CheckField(QStringLiteral("nome "), *rs));
    // An absent column gives a default for its kind: 01-01-1900, 0 or empty text. A column that is
    // present but Null gives an empty result instead.
    QCOMPARE(show(GetField(QStringLiteral("falta"), *rs, 1)), QStringLiteral("01-01-1900"));
    QCOMPARE(show(GetField(QStringLiteral("falta"), *rs, 2)), QStringLiteral("0"));
    QCOMPARE(show(GetField(QStringLiteral("falta"), *rs, 3)), QString());
}

void TstImportFields::checkGenero_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("genero");
    // A name holding one of the company markers gives 2; any other name, the empty one included,
    // gives 1.
    QTest::newRow("lda") << u"Construções Silva, Lda"_qs << 2;
    QTest::newRow("SA needs a blank after") << u"XPTO SA"_qs << 1;
    QTest::newRow("cafe") << u"Cafe Central"_qs << 2;
    // Accents count when markers are compared, so é does not match e, although case is ignored, as
    // the holding row shows.
    QTest::newRow("café is not cafe") << u"Café Central"_qs << 1;
    QTest::newRow("person") << u"Maria Santos"_qs << 1;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("last marker, any case") << u"Grupo holding"_qs << 2;
}

void TstImportFields::checkGenero()
{
    QFETCH(QString, name);
    QFETCH(int, genero);
    QCOMPARE(CheckGenero(name), genero);
}

void TstImportFields::transString_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // The particles da and e stay in lower case between words, while dos in the next row is
    // capitalised like an ordinary word.
    QTest::newRow("particles and e") << u"MARIA DA SILVA E SOUSA"_qs << u"Maria da Silva e Sousa"_qs;
    QTest::newRow("dos is a word") << u"JOAO DOS SANTOS"_qs << u"Joao Dos Santos"_qs;
    QTest::newRow("particle first") << u"DE SOUSA"_qs << u"de Sousa"_qs;
    QTest::newRow("one letter first") << u"A CASA DO POVO"_qs << u"A Casa do Povo"_qs;
    // A single letter at the end is taken as an initial, not as the joining e, and keeps its
    // capital.
    QTest::newRow("one letter last") << u"PEDRO E"_qs << u"Pedro E"_qs;
    QTest::newRow("two blanks stay") << u"ANA  SILVA"_qs << u"Ana  Silva"_qs;
    QTest::newRow("one word") << u"SILVA"_qs << u"Silva"_qs;
    QTest::newRow("point without blank") << u"J.SILVA"_qs << u"J.silva"_qs;
    QTest::newRow("initials") << u"J.M. SILVA"_qs << u"J.M. Silva"_qs;
    // The point belongs to the word, so "DE." no longer equals the particle and gets a capital.
    QTest::newRow("particle with point") << u"DE. SOUSA"_qs << u"De. Sousa"_qs;
    QTest::newRow("hyphen") << u"SANTA-MARIA LOPES"_qs << u"Santa-maria Lopes"_qs;
    QTest::newRow("accent") << u"ÁLVARO"_qs << u"Álvaro"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TstImportFields::transString()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(TransString(in), out);
    // Only case may change: blanks are neither trimmed nor merged, so the length stays the same.
    QCOMPARE(TransString(in).size(), in.size());
}

void TstImportFields::splitName_data()
{
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("shortName");
    // The last word is the surname, all words before it are the given names, and the short name
    // joins the first and last words.
    QTest::newRow("four words") << u"w1 w2 w3 w4"_qs << QString() << u"w1 w2 w3"_qs << u"w4"_qs << u"w1 w4"_qs;
    // The name is cut at the comma before it is split, so w3 appears in no part.
    QTest::newRow("comma") << u"w1 w2, w3"_qs << QString() << u"w1"_qs << u"w2"_qs << u"w1 w2"_qs;
    // A single word serves as both given name and surname, which is why the short name repeats it.
    QTest::newRow("one word") << u"Silva"_qs << QString() << u"Silva"_qs << u"Silva"_qs << u"Silva Silva"_qs;
    // A key that is given replaces the built short name, after its outer blanks are trimmed; the
    // other two parts do not change.
    QTest::newRow("key given") << u"Ana Maria Silva"_qs << u" Aninhas "_qs << u"Ana Maria"_qs << u"Silva"_qs << u"Aninhas"_qs;
}

void TstImportFields::splitName()
{
    QFETCH(QString, full);
    QFETCH(QString, key);
    const NameParts p = SplitPersonName(full, key);
    QTEST(p.given, "given");
    QTEST(p.surname, "surname");
    QTEST(p.shortName, "shortName");
}

QTEST_GUILESS_MAIN(TstImportFields)
#include "tst_importfields.moc"
