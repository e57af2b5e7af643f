// The SAF-T (PT) file of a warehouse and period on both backends: valid against the tax authority's
// schema (xmllint), its signatures chain again from the file alone, the values of its elements, the same
// bytes as the plain per-document reading gives, the fresh demonstration, and the runs that must write no
// file.
#include "fiscaltestdata.h"
#include "saftreference.h"
#include "bankfiles.h"
#include "saftexport.h"
#include "saftwriter.h"
#include "signer.h"
#include "signingchain.h"
#include "testsupport.h"
#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace qv::fiscal;
using namespace fiscaltest;

namespace {

// Gives local time, and an invalid QDateTime rather than an error when the text does not fit the
// pattern.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Values stay the text found in the file, so comparisons catch formatting as well as amounts:
// "123" and "123.00" differ. An element that does not occur leaves its field empty.
struct Invoice {
    QString no, status, hash, date, entry, gross, type, customer;
    QStringList lines; ///< "ProductCode|Credit or Debit|amount"
    QString settlement, net;
};

/** The invoices and customers of a file, read back. */
QList<Invoice> readInvoices(const QByteArray& bytes, QStringList* customers)
{
    // Walks the XML once, keeping the names of the open elements in a stack. Each text is placed
    // by its own element, the last in the stack, and by the ancestors around it, because names
    // such as SettlementAmount can occur at more than one level. The caller's customers list is
    // appended to, not cleared, and must not be null.
    QList<Invoice> out;
    QXmlStreamReader r(bytes);
    QStringList path;
    QString line;
    // atEnd() is also true after a parse error, so a broken file gives the invoices read up to the
    // break. Well-formedness is left to the schema check.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            // The entry is made at the opening tag, so that all texts up to the next Invoice can
            // go to out.last().
            if (path.last() == QLatin1String("Invoice"))
                out.append(Invoice{});
            continue;
        }
        if (r.isEndElement()) {
            // The comma keeps both steps under the one condition: the finished line is stored,
            // then the buffer is emptied for the next. This has to come before the stack is
            // popped, since the test looks at the element that is closing.
            if (path.last() == QLatin1String("Line") && !out.isEmpty())
                out.last().lines << line, line.clear();
            path.removeLast();
            continue;
        }
        // The line breaks between elements arrive as text too and are dropped here.
        if (!r.isCharacters() || r.isWhitespace() || path.isEmpty())
            continue;
        const QString t = r.text().toString(), e = path.last();
        // contains() compares whole names, so CustomerID inside an invoice does not count as being
        // inside a Customer.
        if (path.contains(QLatin1String("Customer")) && e == QLatin1String("CompanyName"))
            customers->append(t);
        if (out.isEmpty() || !path.contains(QLatin1String("Invoice")))
            continue;
        Invoice& i = out.last();
        // The product code assigns and the amount appends, so the code must come first within a
        // line. Cutting the six letters of "Amount" from the element's name leaves the side: code
        // X with CreditAmount 100 becomes "X|Credit|100". The continue keeps a line's other
        // elements away from the invoice's fields.
        if (path.contains(QLatin1String("Line"))) {
            if (e == QLatin1String("ProductCode"))
                line = t;
            else if (e == QLatin1String("CreditAmount") || e == QLatin1String("DebitAmount"))
                line += QLatin1Char('|') + e.left(e.size() - 6) + QLatin1Char('|') + t;
            continue;
        }
        if (e == QLatin1String("InvoiceNo")) i.no = t;
        else if (e == QLatin1String("InvoiceStatus")) i.status = t;
        else if (e == QLatin1String("Hash")) i.hash = t;
        else if (e == QLatin1String("InvoiceDate")) i.date = t;
        else if (e == QLatin1String("SystemEntryDate")) i.entry = t;
        else if (e == QLatin1String("GrossTotal")) i.gross = t;
        else if (e == QLatin1String("InvoiceType")) i.type = t;
        else if (e == QLatin1String("CustomerID")) i.customer = t;
        else if (e == QLatin1String("NetTotal")) i.net = t;
        else if (e == QLatin1String("SettlementAmount") && path.contains(QLatin1String("DocumentTotals"))) i.settlement = t;
    }
    return out;
}

} // namespace

// The key and the derived schema are made once and shared, because they cost external programs;
// the databases are opened per test and row. Documents must be signed with the same m_key that
// options() passes to the export, or its chain check would refuse the file.
class TstFiscalSaft : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes QtTest skip all the other tests, so without a key nothing below
        // runs.
        QVERIFY2(m_key.ok(), "openssl genrsa failed");
        // The schema is derived with m_dir as its working folder, and m_dir lives as long as the
        // test object, so the path stays valid for all tests.
        m_schema = derivedSchema(QStringLiteral(QV_FISCAL_TEST_DATA), m_dir);
        QVERIFY(!m_schema.isEmpty());
    }
    void writer_data();
    void writer();
    void exportFile_data() { qv::test::AddBackendRows(); }
    void exportFile();
    void oneMoment();
    void refusals_data() { qv::test::AddBackendRows(); }
    void refusals();
    void roundings_data() { qv::test::AddBackendRows(); }
    void roundings();
    void dueDate_data() { qv::test::AddBackendRows(); }
    void dueDate();
    void demonstration_data() { qv::test::AddBackendRows(); }
    void demonstration();

private:
    // Returns false at the first step that fails; the tests wrap it in QVERIFY.
    bool fixture(qv::db::Connection& c);
    SaftOptions options(const QString& folder) const;
    Key m_key;
    QTemporaryDir m_dir;
    QString m_schema;
};

// The buffered writer gives each element line the bytes the line-by-line writer gave: "<" and ">" escaped,
// controls but the tab dropped, Windows-1252, "?" for what it lacks.
void TstFiscalSaft::writer_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("Rua das Flores, 12");
    QTest::newRow("markup") << QStringLiteral("A <b> & \"c\" > d");
    // Tab stays while CR, LF and 0x01 go. The last three, 0x7F, 0x81 and 0x80, lie above the
    // control range filtered by the writer and so reach the code page conversion.
    QTest::newRow("controls") << QStringLiteral("a\tb\r\nc") + QChar(0x01) + QChar(0x7F) + QChar(0x81) + QChar(0x80);
    QTest::newRow("accents and euro") << QStringLiteral("Conceição € “aspas” Œ ž ÿ");
    // The emoji is one character but two UTF-16 units, so this row also fixes how a surrogate pair
    // is converted.
    QTest::newRow("outside the code page") << QStringLiteral("Ł 中 ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" z");
    // Of these five units only 0xFFFE and 0xFFFF are dropped; the unpaired surrogates and 0xFFFD
    // go on to the conversion.
    QTest::newRow("lone surrogates and non-characters") << QString(QChar(0xD800)) + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xDC00) + QChar(0xFFFD);
}

void TstFiscalSaft::writer()
{
    QFETCH(QString, value);
    QString escaped;
    for (const QChar ch : value) {
        // The expected text is built slowly, one UTF-16 unit at a time, to check the faster writer
        // against a plain statement of the same rule. Surrogates pass through singly and meet
        // again in the string before Cp1252 converts it.
        const ushort u = ch.unicode();
        if (u == '<')
            escaped += QLatin1String("&lt;");
        else if (u == '>')
            escaped += QLatin1String("&gt;");
        else if (!((u < 0x20 && u != '\t') || u == 0xFFFE || u == 0xFFFF))
            escaped += ch;
    }
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    {
        // The writer collects its output, so it lives in a block of its own: out.data() is read
        // only after its destructor has run.
        XmlLines x(&out);
        x.Leaf("Description", value);
        // Ascii takes the length from the caller, here the four characters of "12.5", and its line
        // must follow the Leaf line in order.
        x.Ascii("Quantity", "12.5", 4);
    }
    QCOMPARE(out.data(), Cp1252(QStringLiteral("<Description>") + escaped + QStringLiteral("</Description>")) + "\r\n<Quantity>12.5</Quantity>\r\n");
}

// Builds the documents that most tests export and then signs both series of kWarehouse. The steps
// form one chain of conditions, so a failed insert stops the rest. Lines, discounts and
// cancellations must all be in place before the signing, since a total altered afterwards is found
// by the export, as refusals() shows.
bool TstFiscalSaft::fixture(qv::db::Connection& c)
{
    // The dates ascend with the document numbers within each series, and all of them fall in the
    // year that options() asks for.
    const QDateTime jan = at("2024-01-10 09:05:03"), feb = at("2024-02-20 16:30:00");
    bool ok = addSeries(c) && exec(c, QStringLiteral("DELETE FROM tbArmazens WHERE armazem_id = 7"))
              && exec(c, QStringLiteral("INSERT INTO tbArmazens (armazem_id, descrit, morada, localidade, cod_postal) "
                                        "VALUES (7, 'Loja', 'Rua do Armazém, 7', 'Porto', '4000-007')"))
              && exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte) "
                                        "VALUES (97001, 'A & B <Lda>', 2, '123 456 789')"))
              && exec(c, QStringLiteral("INSERT INTO tbClientes (contacto_id) VALUES (97001)"))
              && exec(c, QStringLiteral("INSERT INTO tbProdutos (produto_id, codigo, descrit, tipo_id) VALUES "
                                        "(97001, 'CODIGO-DE-PRODUTO-MUITO-LONGO-0123456789', 'Longo', 2)"))
              // Invoices 1, 2 and 5 (fillers 3 and 4 by the re-signing), a credit note, another warehouse.
              && addDocument(c, 94001, kType, QStringLiteral("1"), jan, QStringLiteral("0"))
              && addDocument(c, 94002, kType, QStringLiteral("2"), jan.addSecs(3600), QStringLiteral("0"))
              && addDocument(c, 94005, kType, QStringLiteral("5"), feb, QStringLiteral("0"))
              && addDocument(c, 94101, kCreditType, QStringLiteral("1"), feb, QStringLiteral("0"))
              && addDocument(c, 94201, kType, QStringLiteral("1"), feb, QStringLiteral("0"), true, 8)
              && exec(c, QStringLiteral("UPDATE tbDocumentos SET contacto_id = 97001, morada = 'Rua & Filhos', cond_pag_id = 2 "
                                        "WHERE documento_main_id = 94001"))
              && exec(c, QStringLiteral("UPDATE tbDocumentos SET desconto_perc = 0.1, desconto = 2.5 WHERE documento_main_id = 94002"))
              && exec(c, QStringLiteral("UPDATE tbDocumentos SET anulado = 1 WHERE documento_main_id = 94005"))
              && addLine(c, 94001, 1, QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("0.23"))
              && exec(c, QStringLiteral("UPDATE tbDocumentos_Details SET produto_id = 97001, codigo = "
                                        "'CODIGO-DE-PRODUTO-MUITO-LONGO-0123456789', iva_id = 3 WHERE documento_main_id = 94001"))
              && addLine(c, 94002, 1, QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("0.06"))
              && addLine(c, 94002, 2, QStringLiteral("-5"), QStringLiteral("1"), QStringLiteral("0"))
              && addLine(c, 94101, 1, QStringLiteral("20"), QStringLiteral("2"), QStringLiteral("0.23"))
              // A code sharing its first 30 characters with the other: one product, its smallest whole code.
              && exec(c, QStringLiteral("INSERT INTO tbProdutos (produto_id, codigo, descrit, tipo_id) VALUES "
                                        "(97002, 'CODIGO-DE-PRODUTO-MUITO-LONGO-0000000000', 'Longo 2', 2)"))
              && exec(c, QStringLiteral("INSERT INTO tbTaxas_Iva (iva_id, tx, codigo, descrit, predef) VALUES (97, 0, 'ISE', "
                                        "'Isento artigo 9.º do CIVA, prestações de serviços de natureza cultural', 0)"))
              && addLine(c, 94005, 1, QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("0"))
              && exec(c, QStringLiteral("UPDATE tbDocumentos_Details SET produto_id = 97002, codigo = "
                                        "'CODIGO-DE-PRODUTO-MUITO-LONGO-0000000000', iva_id = 97 WHERE documento_main_id = 94005"));
    if (!ok)
        return false;
    // Only kWarehouse is signed. The document in warehouse 8 stays outside these chains and must
    // stay outside the file as well.
    for (int type : {kType, kCreditType}) {
        const RebuildResult r = RebuildSeries(c, kWarehouse, type, m_key.text);
        if (!r.done()) {
            // The caller sees only true or false, so the reason goes to the test log here.
            qWarning() << r.message;
            return false;
        }
    }
    return true;
}

// The common request: one warehouse, the whole of 2024 and a fixed creation date, so that nothing
// in the file depends on the day of the run. Tests change single fields of the returned copy.
SaftOptions TstFiscalSaft::options(const QString& folder) const
{
    SaftOptions o;
    o.armazem = kWarehouse;
    o.inicio = QDate(2024, 1, 1);
    o.fim = QDate(2024, 12, 31);
    o.folder = folder;
    o.keyText = m_key.text;
    o.producer = {QStringLiteral("509999999"), QStringLiteral("210000000"), QString(), QStringLiteral("apoio@quorvel.pt")};
    o.created = QDate(2025, 1, 2);
    return o;
}

// The export calls o.section as it reaches each section, and the test uses that call to change
// data from a second connection in mid-run. The first file must not show the change and the second
// must.
void TstFiscalSaft::oneMoment()
{
    // PostgreSQL: the checks and the file read one moment; a commit by another connection between the
    // chain check and the documents' section does not reach the file.
    qv::test::TestDatabase db(QStringLiteral("postgres"));
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(fixture(c));
    qv::db::Connection other;
    QVERIFY2(other.Open(db.connectionString()), qPrintable(other.LastErrorText()));
    QTemporaryDir out;
    SaftOptions o = options(out.path());
    // -1 means the update has not run yet. Once it holds the row count the hook does nothing more,
    // so the second export only reads.
    qint64 changed = -1;
    // The lambda captures locals by reference, which holds because both exports run inside this
    // function. Execute on the other connection takes effect at once, with no transaction opened
    // around it.
    o.section = [&](const QString& label, int) {
        if (changed < 0 && label.contains(QLatin1String("<Invoice>")))
            changed = other.Execute(QStringLiteral("UPDATE tbDocumentos_Details SET nome = 'Mudado depois' WHERE armazem_id = ?"),
                                    {kWarehouse});
    };
    // A failure comes back as text in place of the file, so the check for "<?xml" below fails with
    // the reason printed.
    const auto exported = [&]() -> QByteArray {
        const SaftResult r = ExportSaft(c, o);
        if (r.kind != SaftResult::Kind::Done)
            return "failed: " + r.message.toUtf8();
        QFile f(r.file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("unreadable");
    };
    const QByteArray first = exported();
    QVERIFY2(first.startsWith("<?xml"), first.constData());
    // Without this the next check would prove nothing: an update that failed or matched no row
    // would leave the text out of the file as well.
    QVERIFY2(changed > 0, qPrintable(other.LastErrorText()));
    QVERIFY(!first.contains("Mudado depois"));
    // The export must close its transaction on the way out; left open, it could keep showing this
    // connection the old data in the second run.
    QVERIFY(!c.InTransaction());
    // the next export reads the change
    QVERIFY(exported().contains("<ProductDescription>Mudado depois</ProductDescription>"));
}

// The file is checked in layers: first the schema, then exact bytes for encoding and cut values,
// then the whole documents section against a slower reading, then single values parsed back, and
// last the signature chain.
void TstFiscalSaft::exportFile()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(fixture(c));
    QTemporaryDir out;
    QStringList sections;
    SaftOptions o = options(out.path());
    o.section = [&](const QString& label, int) { sections << label; };
    const SaftResult r = ExportSaft(c, o);
    QVERIFY2(r.kind == SaftResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.file, out.filePath(QStringLiteral("Zelt_Saft_pt.xml")));
    // oneMoment() waits for "<Invoice>" in this label, so a change of wording would have to reach
    // both tests.
    QVERIFY(sections.contains(QStringLiteral("Evolução da Exportação: <Invoice>")));
    // xmllint() gives an empty text for a valid file, and comparing with that prints its messages
    // when there are any.
    QCOMPARE(xmllint(m_schema, r.file), QString());

    QFile f(r.file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file is Windows-1252 with CRLF line ends, so the searches below are on bytes and spell
    // accents as single codes such as \xe7 for ç.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<AuditFile "));
    QVERIFY(bytes.contains("<ProductCompanyTaxID>509999999</ProductCompanyTaxID>\r\n"));
    QVERIFY(!bytes.contains("<Fax>")); // an empty setting leaves its element out
    QVERIFY(!bytes.contains("<Region>"));
    QVERIFY(bytes.contains("<ProductID>QVSoftware/Zelt</ProductID>\r\n<ProductVersion>2010.01.05</ProductVersion>"));
    QVERIFY(bytes.contains("<ProductDescription>Servi\xe7os diversos n\xe3o discriminados</ProductDescription>"));
    QVERIFY(bytes.contains("<ProductCode>CODIGO-DE-PRODUTO-MUITO-LONGO-</ProductCode>"));
    // Both long codes are 40 characters and equal in the first 30, so once cut they are the same
    // product. The count is its one entry in the product list plus the lines of invoices 1 and 5.
    QCOMPARE(bytes.count("<ProductCode>CODIGO-DE-PRODUTO-MUITO-LONGO-</ProductCode>"), 3); // one product, two lines
    // The whole code survives in this element; of the two, the one ending in zeros sorts first and
    // is chosen.
    QVERIFY(bytes.contains("<ProductNumberCode>CODIGO-DE-PRODUTO-MUITO-LONGO-0000000000</ProductNumberCode>"));
    // Every rate's description, whatever the rate, cut to 60.
    QVERIFY(bytes.contains("<TaxExemptionReason>Taxa normal</TaxExemptionReason>"));
    // The literal is split after \xf5 because the next letter, e, is also a hexadecimal digit and
    // would be read as part of the escape. The description stops at "naturez", its 60th character.
    QVERIFY(bytes.contains("<TaxExemptionReason>Isento artigo 9.\xba do CIVA, presta\xe7\xf5" "es de servi\xe7os de naturez</TaxExemptionReason>"));
    // The streamed section gives the bytes the plain per-document reading gives.
    QCOMPARE(sourceDocuments(bytes), ReferenceSection(c, o).write());

    QStringList customers;
    const QList<Invoice> invoices = readInvoices(bytes, &customers);
    // The ampersand has become E before the writer sees the name, while the angle brackets are
    // escaped and come back here as themselves.
    QVERIFY(customers.contains(QStringLiteral("A E B <Lda>")));
    QVERIFY(bytes.contains("<CompanyName>A E B &lt;Lda&gt;</CompanyName>"));
    QStringList numbers;
    for (const Invoice& i : invoices)
        numbers << i.no;
    // By number, the two series mixed; the other warehouse left out.
    QCOMPARE(numbers, (QStringList{QStringLiteral("tst901_no 7/1"), QStringLiteral("tst902_no 7/1"), QStringLiteral("tst901_no 7/2"),
                                   QStringLiteral("tst901_no 7/3"), QStringLiteral("tst901_no 7/4"), QStringLiteral("tst901_no 7/5")}));
    // References into the list by position are sound only because the comparison of numbers above
    // has fixed both its length and its order.
    const Invoice& first = invoices[0];
    QCOMPARE(first.customer, QStringLiteral("97001"));
    QCOMPARE(first.entry, QStringLiteral("2024-01-10T09:05:03"));
    QCOMPARE(first.type, QStringLiteral("FT"));
    QCOMPARE(first.lines, QStringList{QStringLiteral("CODIGO-DE-PRODUTO-MUITO-LONGO-|Credit|100")});
    // One line of 100 at 23 percent: 100 + 23 = 123, written without decimals.
    QCOMPARE(first.gross, QStringLiteral("123"));
    const Invoice& credit = invoices[1];
    QCOMPARE(credit.type, QStringLiteral("NC"));
    // A credit note books on the other side, so 2 times 20 is a debit of 40.
    QCOMPARE(credit.lines, QStringList{QStringLiteral("DIVERSOSAFT1.01_01|Debit|40")});
    const Invoice& discounted = invoices[2];
    // The 10 percent discount is taken from each line: 100 becomes 90 and -5 becomes -4.5. The
    // negative line moves to the debit side and keeps its sign.
    QCOMPARE(discounted.lines, (QStringList{QStringLiteral("DIVERSOSAFT1.01_01|Credit|90"), QStringLiteral("DIVERSOSAFT1.01_01|Debit|-4.5")}));
    QCOMPARE(discounted.settlement, QStringLiteral("2.5"));
    QCOMPARE(discounted.net, QStringLiteral("92.5"));
    // Number 3 was never entered; the signing filled the gap with a cancelled document for
    // customer 0 and a single line of zero, which keeps the numbering unbroken.
    QCOMPARE(invoices[3].status, QStringLiteral("A")); // a filler
    QCOMPARE(invoices[3].customer, QStringLiteral("0"));
    QCOMPARE(invoices[3].lines, QStringList{QStringLiteral("DIVERSOSAFT1.01_01|Credit|0")});
    QCOMPARE(invoices[5].status, QStringLiteral("A")); // cancelled
    // A cancelled invoice keeps its real line in the file, unlike a filler, but its 7 does not
    // enter the totals.
    QCOMPARE(invoices[5].lines, QStringList{QStringLiteral("CODIGO-DE-PRODUTO-MUITO-LONGO-|Credit|7")});
    // All six documents are counted, the fillers and the cancelled one included, but the sums take
    // only the valid ones: 40 from the credit note, and 100 + 92.5 = 192.5 from invoices 1 and 2.
    QVERIFY(bytes.contains("<NumberOfEntries>6</NumberOfEntries>\r\n<TotalDebit>40</TotalDebit>\r\n<TotalCredit>192.5</TotalCredit>"));

    // The chains verify again from the file alone.
    QCOMPARE(fileChainFault(m_key, fileInvoices(bytes)), QString());
}

// Each step breaks one thing, checks the outcome and the earlier file, and repairs the damage
// before the next step. The company is deleted last because it is not put back.
void TstFiscalSaft::refusals()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(fixture(c));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("Zelt_Saft_pt.xml"));
    // An older export of the same name is placed first, so a run that truncates its target before
    // it has checked everything would be noticed.
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    // Tests two things: the old content is intact, and the folder holds no other file, so a partly
    // written temporary file would fail it too.
    auto untouched = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "earlier" && QDir(out.path()).entryList(QDir::Files).size() == 1;
    };

    SaftOptions o = options(out.path());
    o.producer.taxId.clear();
    SaftResult r = ExportSaft(c, o);
    QCOMPARE(int(r.kind), int(SaftResult::Kind::Refused));
    QCOMPARE(r.message, saft::kNoProducer);
    QVERIFY(untouched());

    // A total changed after signing: refused, naming the document.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET total = 999 WHERE documento_main_id = 94002")));
    // Document 94002 is number 2 of the first series, and the message must name it so that the
    // user can find it.
    r = ExportSaft(c, options(out.path()));
    QCOMPARE(int(r.kind), int(SaftResult::Kind::Refused));
    QVERIFY2(r.message.contains(QStringLiteral("tst901_no 7/2")), qPrintable(r.message));
    QVERIFY(untouched());
    // Signs the series again over the present data. Without it the following runs would stop at
    // this same document and never reach their own case.
    QVERIFY(RebuildSeries(c, kWarehouse, kType, m_key.text).done());

    // A number that is no whole number stops the run.
    QVERIFY(addDocument(c, 94009, kCreditType, QStringLiteral("2x"), at("2024-03-01 10:00:00"), QStringLiteral("1")));
    // The number is stored as text, so "2x" can be entered. The outcome is Failed and not Refused:
    // the run breaks off on data it cannot read instead of ending on one of its own checks.
    r = ExportSaft(c, options(out.path()));
    QCOMPARE(int(r.kind), int(SaftResult::Kind::Failed));
    QVERIFY(untouched());
    // Removing the document leaves the credit series as the fixture signed it, so the next refusal
    // has only the company as its cause.
    QVERIFY(exec(c, QStringLiteral("DELETE FROM tbDocumentos WHERE documento_main_id = 94009")));

    // No company: the warning, and no file.
    QVERIFY(exec(c, QStringLiteral("DELETE FROM tbEmpresas")));
    r = ExportSaft(c, options(out.path()));
    QCOMPARE(int(r.kind), int(SaftResult::Kind::Refused));
    QCOMPARE(r.message, saft::kNoCompany);
    QVERIFY(untouched());
}

// Every rounding of the file takes a half to the even neighbour: the discount in NetTotal and the sums of
// TotalDebit and TotalCredit (the signing message keeps its own rounding).
void TstFiscalSaft::roundings()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    // A net is valor less the rounded discount. 10.005 goes to 10.00 and gives 90, where rounding
    // halves upward would give 89.99; 10.015 goes to 10.02 and gives 89.98, where cutting would
    // give 89.99; -10.005 goes to -10.00 and gives 110. The credit note has no discount and keeps
    // its three decimals, so its rounding shows only in the debit sum.
    const struct {
        qint64 id;
        int type;
        const char* valor;
        const char* desconto;
        const char* net;
    } docs[] = {{96001, kType, "100", "10.005", "90"},
                {96002, kType, "100", "10.015", "89.98"},
                {96003, kType, "100", "-10.005", "110"},
                {96004, kCreditType, "0.125", "0", "0.125"}};
    for (const auto& d : docs) {
        // The documents go in without a number, which FinaliseDocument then gives them. Adding the
        // id as seconds puts them one second apart in ascending order, a little over a day after
        // the base date.
        QVERIFY(addDocument(c, d.id, d.type, QVariant(), at("2024-07-01 10:00:00").addSecs(d.id), QStringLiteral("1"), false));
        // The amounts are set after the insert but before the finalising, so that the signed
        // documents already hold them. The total stays 1 whatever the amounts are.
        QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET valor = ?, desconto = ? WHERE documento_main_id = ?"),
                     {QVariant::fromValue(*qv::Currency::parse(QString::fromLatin1(d.valor))),
                      QVariant::fromValue(*qv::Currency::parse(QString::fromLatin1(d.desconto))), d.id}));
        const FinaliseResult r = FinaliseDocument(c, kWarehouse, d.id, m_key.text);
        QVERIFY2(r.ok, qPrintable(r.error));
    }
    QTemporaryDir out;
    const SaftResult r = ExportSaft(c, options(out.path()));
    QVERIFY2(r.kind == SaftResult::Kind::Done, qPrintable(r.message));
    QFile f(r.file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QStringList customers;
    const QList<Invoice> invoices = readInvoices(bytes, &customers);
    QCOMPARE(invoices.size(), 4);
    for (const auto& d : docs) {
        // The numbers are not known beforehand, so a document is found by its net amount, which
        // differs in all four rows. The gross of 1 is the total given at the insert.
        const auto it = std::find_if(invoices.cbegin(), invoices.cend(), [&](const Invoice& i) { return i.gross == QLatin1String("1") && i.net == QLatin1String(d.net); });
        QVERIFY2(it != invoices.cend(), d.net);
    }
    // 89.995 + 89.985 + 110.005 = 289.985, a half cent: 289.98; 0.125: 0.12.
    QVERIFY2(bytes.contains("<TotalDebit>0.12</TotalDebit>\r\n<TotalCredit>289.98</TotalCredit>"), bytes.left(4000).constData());
}

// The day a document's payment falls due: its date plus its condition's days, its own date without a
// condition or with a condition of no days (the copies print it as "<<data_limite>>").
void TstFiscalSaft::dueDate()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    // A condition whose days are NULL: adding them directly would make the whole date NULL in SQL,
    // and row 95003 expects the document's own date instead.
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbCondicoes_Pagamento (cond_pag_id, descrit, no_dias) VALUES (97, 'Sem dias', NULL)")));
    // Condition 2 moves 1 March by 30 days to 31 March and keeps the time of day. The other three
    // rows, with no condition, no days and condition 1, must all give back the document's date
    // unchanged.
    const struct {
        qint64 id;
        QVariant condition;
        const char* due;
    } rows[] = {{95001, 2, "2024-03-31 15:30:00"}, {95002, QVariant(), "2024-03-01 15:30:00"}, {95003, 97, "2024-03-01 15:30:00"},
                {95004, 1, "2024-03-01 15:30:00"}};
    for (const auto& r : rows) {
        // All four documents can carry number 1 because this test neither signs nor exports them.
        QVERIFY(addDocument(c, r.id, kType, QStringLiteral("1"), at("2024-03-01 15:30:00"), QStringLiteral("1")));
        QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET cond_pag_id = ? WHERE documento_main_id = ?"), {r.condition, r.id}));
        // The date is computed in the view, so the comparison covers the SQL of each backend and
        // not C++ code.
        auto v = c.OpenRecordset(QStringLiteral("SELECT data_limite_pagamento FROM vwDocumentos WHERE documento_main_id = ?"), {r.id});
        QVERIFY(v && !v->EOF_());
        QCOMPARE(v->Value(0).toDateTime(), at(r.due));
    }
}

// The fresh demonstration: its invoices were finalised through the one finalisation routine, so their
// series checks from number 1, the file validates and chains from the file alone, its section is the
// plain reading's, and the Multibanco header shows the demonstration's values whole.
void TstFiscalSaft::demonstration()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QString error;
    // The return value is the number of documents finalised, and the same five must appear in the
    // file below.
    QCOMPARE(FinaliseDemoDocuments(c, m_key.text, &error), 5);
    // Warehouse 1 and type 1 are the demonstration's own, not the test series, so the export's
    // warehouse is changed to 1 as well.
    const ChainCheck check = VerifySeries(c, 1, ReadDocumentType(c, 1), m_key.text);
    QVERIFY2(check.ok, qPrintable(check.text()));
    QTemporaryDir out;
    SaftOptions o = options(out.path());
    o.armazem = 1;
    // The fixed year of options() is replaced by a window around today, a year back and 30 days
    // ahead. A demonstration document dated outside it would lower the count of five.
    o.inicio = QDate::currentDate().addYears(-1);
    o.fim = QDate::currentDate().addDays(30);
    const SaftResult r = ExportSaft(c, o);
    QVERIFY2(r.kind == SaftResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(xmllint(m_schema, r.file), QString());
    QFile f(r.file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QList<FileInvoice> invoices = fileInvoices(bytes);
    QCOMPARE(invoices.size(), 5);
    // A number reads as series, warehouse and sequence. Starting at 1 means nothing was numbered
    // before the demonstration's first invoice.
    QCOMPARE(invoices.first().no, QStringLiteral("1_no 1/1"));
    QCOMPARE(fileChainFault(m_key, invoices), QString());
    QCOMPARE(sourceDocuments(bytes), ReferenceSection(c, o).write());

    AepsRequest a;
    a.tipoDocId = 1;
    // The bank request takes moments where the tax file takes dates, so the last day is extended
    // to 23:59:59 to be covered whole.
    a.inicio = QDateTime(o.inicio, QTime(0, 0));
    a.fim = QDateTime(o.fim, QTime(23, 59, 59));
    a.folder = out.path();
    // Unlike the period, this day is fixed, because it is printed in the header as 20250102 and
    // the line is compared as a whole.
    a.today = QDate(2025, 1, 2);
    const BankFileResult aeps = ExportAeps(c, a);
    QVERIFY2(aeps.kind == BankFileResult::Kind::Done, qPrintable(aeps.message));
    QFile header(aeps.file);
    QVERIFY(header.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so readLine() returns the CRLF too, and the
    // blanks before it belong to the fixed-width record.
    QCOMPARE(header.readLine(), QByteArray("012341234567800000001202501021         00001978   \r\n"));
}

// Runs under QCoreApplication, so the exports have to work with no display and no user interface.
QTEST_GUILESS_MAIN(TstFiscalSaft)
#include "tst_fiscalsaft.moc"
