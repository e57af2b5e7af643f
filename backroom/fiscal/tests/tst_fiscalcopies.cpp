// Amounts in words, the signature mark, and batch copies of a type's documents through its template on
// both backends.
#include "amountwords.h"
#include "documentcopies.h"
#include "fiscalpickers.h"
#include "fiscalsettings.h"
#include "fiscaltestdata.h"
#include "progressrecorder.h"
#include "rtfreader.h"
#include "shell.h"
#include "testsupport.h"
#include <QLocale>

using namespace qv::fiscal;
using namespace fiscaltest;

namespace {

// The text must fit the pattern exactly: on a mismatch fromString raises no error but gives an
// invalid QDateTime, which would only show later as a wrong or absent date. The result is in local
// time.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The text before the first \pard is the prolog, written once; the rest repeats for each document.
// Each table has a heading row and then a pattern row: the one with <<descrit>> repeats per
// document line, the one with <<txiva>> per VAT rate. The spaces and bars around the tokens
// matter, because copies() searches for them together with the values.
const QByteArray kTemplate =
    "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\pard <<copia>> <<doc_no>> <<data_doc_hora>> <<data_limite>>\\par\r\n"
    "<<titulo_mailing>><<NOME>> | <<owner_nome>> <<owner_contribuinte>> | <<SIBSREF>> | <<extenso>> | <<assinatura>>\\par\r\n"
    "Obs: <<obs>>\\par\r\n"
    "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Produto\\cell Total\\cell\\row\r\n"
    "\\trowd\\cellx3000\\cellx6000\\pard\\intbl <<descrit>> <<quantidade>>\\cell <<preco_total>> <<iva>>\\cell\\row\r\n"
    "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Taxa\\cell Valor\\cell\\row\r\n"
    "\\trowd\\cellx3000\\cellx6000\\pard\\intbl <<txiva>>\\cell <<incidencia>> <<valoriva>>\\cell\\row\r\n"
    "Total: <<total>>\\par}\r\n";

} // namespace

// QtTest runs each slot once per row of its _data partner, and the database tests open their own
// TestDatabase for each row, so a test may spoil its data without repairing it for the next one.
class TstFiscalCopies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pins the process-wide default before the first test, so that whatever formats through a
    // default QLocale does not follow the machine's settings. The expected texts in copies() have
    // decimal commas.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    void words_data();
    void words();
    void mark();
    // The rows fill the "backend" column that copies() fetches; without them QFETCH would find no
    // data.
    void copies_data() { qv::test::AddBackendRows(); }
    void copies();
    void valuesAndTemporaryFolder_data() { qv::test::AddBackendRows(); }
    void valuesAndTemporaryFolder();
    void pickers_data() { qv::test::AddBackendRows(); }
    void pickers();
};

void TstFiscalCopies::words_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    // The joining "e" after the thousands depends on what follows: it stands before a round
    // hundred or a small rest (1200 "mil e duzentos", 1001 "mil e um") but not before a compound
    // one (1150 "mil cento e cinquenta"). One thousand is "mil" without "um", and exactly 100 is
    // "cem" while 101 is "cento e um". The sign is dropped, cents stay plural even for one, and a
    // half cent rounds up: 0.125 gives thirteen. 999999.995 therefore rounds to a million, which
    // is past the range and gives an empty text.
    const char* rows[][2] = {{"0", "zero euros"}, {"0.07", "zero euros e sete cêntimos"}, {"0.5", "zero euros e cinquenta cêntimos"},
                             {"1", "um euro"}, {"1.01", "um euro e um cêntimos"}, {"2.5", "dois euros e cinquenta cêntimos"},
                             {"10", "dez euros"}, {"12.34", "doze euros e trinta e quatro cêntimos"},
                             {"19.9", "dezanove euros e noventa cêntimos"}, {"21", "vinte e um euros"},
                             {"45.6", "quarenta e cinco euros e sessenta cêntimos"}, {"100", "cem euros"},
                             {"100.5", "cem euros e cinquenta cêntimos"}, {"101", "cento e um euros"},
                             {"115.25", "cento e quinze euros e vinte e cinco cêntimos"}, {"600", "seiscentos euros"},
                             {"601", "seiscentos e um euros"}, {"1000", "mil euros"}, {"1001", "mil e um euros"},
                             {"1100.5", "mil e cem euros e cinquenta cêntimos"}, {"1150", "mil cento e cinquenta euros"},
                             {"1200", "mil e duzentos euros"}, {"2300", "dois mil e trezentos euros"},
                             {"12345.67", "doze mil trezentos e quarenta e cinco euros e sessenta e sete cêntimos"},
                             {"21000", "vinte e um mil euros"}, {"21500", "vinte e um mil e quinhentos euros"},
                             {"100000", "cem mil euros"}, {"100500.25", "cem mil e quinhentos euros e vinte e cinco cêntimos"},
                             {"101000", "cento e um mil euros"}, {"120000", "cento e vinte mil euros"},
                             {"200550", "duzentos mil quinhentos e cinquenta euros"}, {"600600", "seiscentos mil e seiscentos euros"},
                             {"999999.99", "novecentos e noventa e nove mil novecentos e noventa e nove euros e noventa e nove cêntimos"},
                             {"-12.5", "doze euros e cinquenta cêntimos"}, {"0.125", "zero euros e treze cêntimos"},
                             {"999999.995", ""}};
    // The amount doubles as the row's name in the test log. The expected words carry accents, so
    // they are decoded as UTF-8 while the plain digits need only Latin-1.
    for (const auto& r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromUtf8(r[1]);
}

void TstFiscalCopies::words()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    // The parse result is dereferenced unchecked, so each amount in the table has to be a valid
    // number. The rows with three decimals also rely on Currency keeping the third one until
    // GetExtenso rounds.
    QCOMPARE(GetExtenso(*qv::Currency::parse(amount)), expected);
}

void TstFiscalCopies::mark()
{
    // The mark takes the characters at positions 1, 11, 21 and 31 of the signature. The digits
    // between them and the tail "123" are there to show that nothing else is picked.
    QCOMPARE(SignatureMark(QStringLiteral("a123456789b123456789c123456789d123")), QStringLiteral("abcd-Processado por computador /DGCI"));
    QCOMPARE(SignatureMark(QString(QLatin1String(""))), QStringLiteral("-Processado por computador /DGCI"));
    // A null value takes another wording: no letters, no hyphen and a capital C in "Computador".
    // That capital lets copies() tell unsigned documents from signed ones.
    QCOMPARE(SignatureMark(QVariant()), QStringLiteral("Processado por Computador"));
}

// One good batch is checked in detail, then the same request is run again with one thing broken at
// a time. The order counts: each failure is undone before the next, except the removed tax number,
// which would stop any later run that has a document type.
void TstFiscalCopies::copies()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    QTemporaryDir dir;
    const QString templates = dir.filePath(QStringLiteral("Templates"));
    QVERIFY(QDir().mkpath(templates + QStringLiteral("/sub")));
    // The second copy, in the subfolder, makes "sub/Copia.doc" a file that really exists, so its
    // refusal further down comes from the name and not from an absent file. Each QFile closes at
    // the end of its turn, which puts the bytes on disk before ConstructDoc reads them.
    for (const QString& path : {templates + QStringLiteral("/Copia.doc"), templates + QStringLiteral("/sub/Copia.doc")}) {
        QFile t(path);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(kTemplate);
    }
    // This file lies one level above the templates folder, exactly where "../segredo.doc" leads,
    // so that a name followed blindly would find a readable template.
    QFile secret(dir.filePath(QStringLiteral("segredo.doc")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write(QByteArray(kTemplate).replace("<<copia>>", "SEGREDO"));
    secret.close();
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos_Tipos SET filename = 'Copia.doc' WHERE tipo_doc_id = ?"), {kType}));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id) VALUES (9912, 'Cliente', 1)")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbClientes (contacto_id) VALUES (9912)")));
    // The numbers and dates are chosen for the checks below: 345 and 346 give payment references,
    // 123456 is one digit too long for one, and 96003 belongs to warehouse 8, which the request
    // does not filter out.
    QVERIFY(addDocument(c, 96001, kType, QStringLiteral("345"), at("2024-05-02 09:30:00"), QStringLiteral("12345.67")));
    QVERIFY(addDocument(c, 96002, kType, QStringLiteral("346"), at("2024-05-03 10:00:00"), QStringLiteral("1")));
    QVERIFY(addDocument(c, 96003, kType, QStringLiteral("1"), at("2024-05-04 11:00:00"), QStringLiteral("2"), true, 8));
    // Midnight of 5 May is the first moment after the range. Together with 96005, at noon on 4
    // May, it shows that the last day counts whole and the next one not at all.
    QVERIFY(addDocument(c, 96004, kType, QStringLiteral("347"), at("2024-05-05 00:00:00"), QStringLiteral("3")));
    QVERIFY(addDocument(c, 96005, kType, QStringLiteral("123456"), at("2024-05-04 12:00:00"), QStringLiteral("4")));
    // The name has braces, which RTF needs escaped, and an ampersand, which it does not. The
    // signature is just long enough to have a 31st character, and the note is itself RTF, whose
    // markup must not reach the copy.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET contacto_id = 9912, nome = 'A & B {Lda}', hash = 'a123456789b123456789c123456789d', "
                                   "obs = '{\\rtf1\\ansi Nota \\b importante\\b0}' WHERE documento_main_id = 96001")));
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET anulado = 1 WHERE documento_main_id = 96002")));
    // Condition 2 allows 30 days, so 2 May becomes 1 June in the due date checked below.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET cond_pag_id = 2 WHERE documento_main_id = 96001")));
    // The amounts multiply to 200, -5 and 15. The negative line tests the parentheses, and the two
    // rates, 23 and 6 percent, must give two rows in the VAT table for three lines.
    QVERIFY(addLine(c, 96001, 1, QStringLiteral("100"), QStringLiteral("2"), QStringLiteral("0.23")));
    QVERIFY(addLine(c, 96001, 2, QStringLiteral("-5"), QStringLiteral("1"), QStringLiteral("0.23")));
    QVERIFY(addLine(c, 96001, 3, QStringLiteral("10"), QStringLiteral("1.5"), QStringLiteral("0.06")));

    CopiesRequest r;
    r.tipoDocId = kType;
    r.inicio = QDate(2024, 5, 1);
    r.fim = QDate(2024, 5, 4);
    r.copia = QStringLiteral("Triplicado");
    r.user = QStringLiteral("sa");
    r.templates = templates;
    r.outputPath = dir.filePath(QStringLiteral("saida.doc"));
    qv::test::ScopedPrompter prompter;
    qv::test::ProgressRecorder progress;
    CopiesResult out = ConstructDoc(c, r);
    QVERIFY2(out.kind == CopiesResult::Kind::Done, qPrintable(out.message));
    QCOMPARE(out.documents, 4); // every warehouse and the cancelled one; 96004 is past the range
    // One progress run covers the whole batch, not one per document. The size is checked first
    // because the next line reads element 0.
    QCOMPARE(progress.runs().size(), 1);
    QCOMPARE(progress.runs()[0].message, copies::kProgressMessage);
    QFile f(out.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the file can be searched byte for byte; the ê in
    // "cêntimos" is then the single character 0xEA.
    const QString text = QString::fromLatin1(f.readAll());
    // The prolog ends at the first "\\par", which "\\pard" begins.
    QVERIFY2(text.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\r\n\\pard Triplicado ")), qPrintable(text.left(120)));
    // Page breaks stand between documents and not after the last one: four documents, three
    // breaks.
    QCOMPARE(text.count(QStringLiteral(" \\page \r\n")), 3);
    QVERIFY(text.endsWith(QStringLiteral("\r\n}\r\n")));
    QCOMPARE(text.count(QStringLiteral("Triplicado")), 4);
    // A reference has nine digits in groups of three: four for the customer and five for the
    // document number. 96002 has no customer, so 346 gives 0000 and 00346; customer 9912 with 345
    // gives 991 200 345. The six digits of 123456 do not fit in five, and the field then prints a
    // single blank between the template's own two spaces.
    QCOMPARE(text.count(QStringLiteral("| 000 000 346 |")), 1);
    QCOMPARE(text.count(QStringLiteral("|   |")), 1); // number 123456 would be cut: no reference
    QVERIFY(text.contains(QStringLiteral("02-05-2024 09:30 01-06-2024"))); // payment due 30 days on
    QVERIFY(text.contains(QStringLiteral("03-05-2024 10:00 03-05-2024"))); // no condition: its own date
    QVERIFY(text.contains(QStringLiteral("Exmo.(a) Senhor(a) A & B \\{Lda\\}")));
    QVERIFY(text.contains(QStringLiteral("| 991 200 345 |")));
    // GetExtenso starts in lower case, as words() shows; on the copy the first letter is raised.
    QVERIFY(text.contains(QStringLiteral("Doze mil trezentos e quarenta e cinco euros e sessenta e sete c\xeantimos")));
    QVERIFY(text.contains(QStringLiteral("abcd-Processado por computador /DGCI")));
    QVERIFY(text.contains(QStringLiteral("Processado por Computador")));
    QVERIFY(text.contains(QStringLiteral("Obs: Nota importante")));
    // Three lines, two VAT rates; a document without lines keeps one blank row.
    QCOMPARE(text.count(QStringLiteral("Servi\\'e7o")), 3);
    // A negative amount prints in parentheses. The same rate has two forms: two decimals and a
    // space in the lines table, one decimal and no space in the VAT table.
    QVERIFY(text.contains(QStringLiteral("(5,00) 23,00 %")));
    QVERIFY(text.contains(QStringLiteral("23,0%")));
    QVERIFY(text.contains(QStringLiteral("6,0%")));

    // A template name that leaves the templates folder is a missing template: nothing read, nothing written.
    for (const char* name : {"../segredo.doc", "..\\segredo.doc", "sub/Copia.doc", "Copia..doc", "/tmp/segredo.doc"}) {
        // Only "../segredo.doc" and "sub/Copia.doc" surely lead to files this test wrote, so these
        // two prove that the name itself is refused. The others add the backslash, the double dot
        // inside a plain name and the absolute path.
        QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos_Tipos SET filename = ? WHERE tipo_doc_id = ?"), {QString::fromLatin1(name), kType}));
        CopiesRequest bad = r;
        // An output name of its own is needed here: saida.doc already exists from the good run and
        // could not show that nothing was written.
        bad.outputPath = dir.filePath(QStringLiteral("fora.doc"));
        const CopiesResult refused = ConstructDoc(c, bad);
        QCOMPARE(int(refused.kind), int(CopiesResult::Kind::Failed));
        QCOMPARE(refused.message, QStringLiteral("Ficheiro não encontrado"));
        QVERIFY2(!QFile::exists(bad.outputPath), name);
    }
    // The good name is put back so that the refusals below come from their own cause and not from
    // the template.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos_Tipos SET filename = 'Copia.doc' WHERE tipo_doc_id = ?"), {kType}));

    // The output cannot be replaced: the notice, nothing opened.
    r.outputPath = dir.path();
    out = ConstructDoc(c, r);
    QVERIFY(out.refused());
    QCOMPARE(out.message, copies::kBusy);
    QCOMPARE(out.title, copies::kBusyTitle);
    QVERIFY(out.path.isEmpty());

    // No tax number for the licensee company: the message and the stop.
    r.outputPath = dir.filePath(QStringLiteral("saida2.doc"));
    QVERIFY(exec(c, QStringLiteral("UPDATE tbContactos SET no_contribuinte = NULL WHERE contacto_id IN (SELECT contacto_id FROM tbEmpresas)")));
    out = ConstructDoc(c, r);
    QVERIFY(out.refused());
    QCOMPARE(out.message, copies::kNoTaxNumber);
    QCOMPARE(out.title, kAppTitle); // no title of its own: the application's
    QVERIFY(out.path.isEmpty());
    // Without a document type the run ends as done with no file, even though the tax number is
    // still gone, so this case is settled before that check.
    r.tipoDocId = QVariant();
    out = ConstructDoc(c, r);
    QVERIFY(out.done() && out.path.isEmpty());
}

// A value holding another field's token prints as it is; without a chosen output the copies go to the
// user's private temporary folder.
void TstFiscalCopies::valuesAndTemporaryFolder()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    QTemporaryDir dir;
    QFile t(dir.filePath(QStringLiteral("Valores.doc")));
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("{\\rtf1\\ansi\\ansicpg1252\\pard <<nome>>|<<morada>>\\par}\r\n");
    // Here the file object outlives the call to ConstructDoc, so it has to be closed by hand or
    // the template could still sit in its buffer.
    t.close();
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos_Tipos SET filename = 'Valores.doc' WHERE tipo_doc_id = ?"), {kType}));
    QVERIFY(addDocument(c, 96101, kType, QStringLiteral("5"), at("2024-05-02 09:30:00"), QStringLiteral("1")));
    // The name holds the token of the field that follows it. Filling fields one after another over
    // the whole text would turn it into "Rua X" twice; the expected line needs values to go in
    // without being scanned again.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET nome = '<<morada>> }{', morada = 'Rua X' WHERE documento_main_id = 96101")));
    CopiesRequest r;
    r.tipoDocId = kType;
    r.inicio = QDate(2024, 5, 1);
    r.fim = QDate(2024, 5, 4);
    r.copia = QStringLiteral("Original");
    r.templates = dir.path();
    qv::test::ScopedPrompter prompter;
    qv::test::ProgressRecorder progress;
    const CopiesResult out = ConstructDoc(c, r);
    QVERIFY2(out.kind == CopiesResult::Kind::Done, qPrintable(out.message));
    // No output path was set in the request. PrivateTempFolder() ends with a slash, while
    // QFileInfo::path() does not, hence the one added here.
    QCOMPARE(QFileInfo(out.path).path() + u'/', qv::PrivateTempFolder());
    QCOMPARE(QFileInfo(out.path).fileName(), QStringLiteral("Valores.doc"));
    // Masking leaves just the read bits of group and others, and both must be clear on the folder
    // that holds the customer's data.
    QCOMPARE(QFileInfo(QFileInfo(out.path).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QFile f(out.path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(text.contains("\\pard <<morada>> \\}\\{|Rua X\\par"), text.constData());
}

// Every fiscal picker's list runs on the backend, its id column first and its text second.
void TstFiscalCopies::pickers()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    // A picker is covered as soon as FiscalPicks() lists it; its SQL must then run unchanged on
    // both backends.
    for (FiscalPick pick : FiscalPicks()) {
        auto rs = db.connection().OpenRecordset(PickerSql(pick));
        QVERIFY2(rs, qPrintable(db.connection().LastErrorText()));
        QCOMPARE(rs->FieldCount(), 2);
        // Columns count from 0, so this is the second one. Lower case evens out the backends,
        // since PostgreSQL folds unquoted names to lower case.
        QCOMPARE(rs->FieldName(1).toLower(), QStringLiteral("descrit"));
    }
}

// This main creates only a QCoreApplication, so no test here may need a widget. The moc include
// below it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstFiscalCopies)
#include "tst_fiscalcopies.moc"
