// The SAF-T (PT) file of a warehouse and period on both backends: valid against the tax authority's
// schema (xmllint), its signatures chain again from the file alone, the values of its elements, and the
// runs that must write no file.
#include "fiscaltestdata.h"
#include "saftexport.h"
#include "saftwriter.h"
#include "signer.h"
#include "signingchain.h"
#include "testsupport.h"
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace qv::fiscal;
using namespace fiscaltest;

namespace {

QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/** The schema with its one "\/" written "/", which libxml2 needs. */
QString derivedSchema(const QTemporaryDir& dir)
{
    QFile in(QStringLiteral(QV_FISCAL_TEST_DATA "/SAFTPT1.01_01.xsd"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray xsd = in.readAll();
    xsd.replace("\\/", "/");
    const QString path = dir.filePath(QStringLiteral("SAFTPT1.01_01-libxml2.xsd"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(xsd);
    return path;
}

QString xmllint(const QString& schema, const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xmllint did not run: ") + p.errorString();
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

struct Invoice {
    QString no, status, hash, date, entry, gross, type, customer;
    QStringList lines; ///< "ProductCode|Credit or Debit|amount"
    QString settlement, net;
};

/** The invoices and customers of a file, read back. */
QList<Invoice> readInvoices(const QByteArray& bytes, QStringList* customers)
{
    QList<Invoice> out;
    QXmlStreamReader r(bytes);
    QStringList path;
    QString line;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            path << r.name().toString();
            if (path.last() == QLatin1String("Invoice"))
                out.append(Invoice{});
            continue;
        }
        if (r.isEndElement()) {
            if (path.last() == QLatin1String("Line") && !out.isEmpty())
                out.last().lines << line, line.clear();
            path.removeLast();
            continue;
        }
        if (!r.isCharacters() || r.isWhitespace() || path.isEmpty())
            continue;
        const QString t = r.text().toString(), e = path.last();
        if (path.contains(QLatin1String("Customer")) && e == QLatin1String("CompanyName"))
            customers->append(t);
        if (out.isEmpty() || !path.contains(QLatin1String("Invoice")))
            continue;
        Invoice& i = out.last();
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

class TstFiscalSaft : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_key.ok(), "openssl genrsa failed");
        m_schema = derivedSchema(m_dir);
        QVERIFY(!m_schema.isEmpty());
    }
    void exportFile_data() { qv::test::AddBackendRows(); }
    void exportFile();
    void refusals_data() { qv::test::AddBackendRows(); }
    void refusals();

private:
    bool fixture(qv::db::Connection& c);
    SaftOptions options(const QString& folder) const;
    Key m_key;
    QTemporaryDir m_dir;
    QString m_schema;
};

bool TstFiscalSaft::fixture(qv::db::Connection& c)
{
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
              && addLine(c, 94101, 1, QStringLiteral("20"), QStringLiteral("2"), QStringLiteral("0.23"));
    if (!ok)
        return false;
    for (int type : {kType, kCreditType}) {
        const RebuildResult r = RebuildSeries(c, kWarehouse, type, m_key.text);
        if (!r.ok) {
            qWarning() << r.message;
            return false;
        }
    }
    return true;
}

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

void TstFiscalSaft::exportFile()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    QVERIFY(fixture(c));
    QTemporaryDir out;
    QStringList sections;
    SaftOptions o = options(out.path());
    o.section = [&](const QString& label, int) { sections << label; };
    const SaftResult r = ExportSaft(c, o);
    QVERIFY2(r.kind == SaftResult::Done, qPrintable(r.message));
    QCOMPARE(r.file, out.filePath(QStringLiteral("Zelt_Saft_pt.xml")));
    QVERIFY(sections.contains(QStringLiteral("Evolução da Exportação: <Invoice>")));
    QCOMPARE(xmllint(m_schema, r.file), QString());

    QFile f(r.file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n<AuditFile "));
    QVERIFY(bytes.contains("<ProductCompanyTaxID>509999999</ProductCompanyTaxID>\r\n"));
    QVERIFY(!bytes.contains("<Fax>")); // an empty setting leaves its element out
    QVERIFY(!bytes.contains("<Region>"));
    QVERIFY(bytes.contains("<ProductID>QVSoftware/Zelt</ProductID>\r\n<ProductVersion>2010.01.05</ProductVersion>"));
    QVERIFY(bytes.contains("<ProductDescription>Servi\xe7os diversos n\xe3o discriminados</ProductDescription>"));
    QVERIFY(bytes.contains("<ProductCode>CODIGO-DE-PRODUTO-MUITO-LONGO-</ProductCode>"));

    QStringList customers;
    const QList<Invoice> invoices = readInvoices(bytes, &customers);
    QVERIFY(customers.contains(QStringLiteral("A E B <Lda>")));
    QVERIFY(bytes.contains("<CompanyName>A E B &lt;Lda&gt;</CompanyName>"));
    QStringList numbers;
    for (const Invoice& i : invoices)
        numbers << i.no;
    // By number, the two series mixed; the other warehouse left out.
    QCOMPARE(numbers, (QStringList{QStringLiteral("tst901_no 7/1"), QStringLiteral("tst902_no 7/1"), QStringLiteral("tst901_no 7/2"),
                                   QStringLiteral("tst901_no 7/3"), QStringLiteral("tst901_no 7/4"), QStringLiteral("tst901_no 7/5")}));
    const Invoice& first = invoices[0];
    QCOMPARE(first.customer, QStringLiteral("97001"));
    QCOMPARE(first.entry, QStringLiteral("2024-01-10T09:05:03"));
    QCOMPARE(first.type, QStringLiteral("FT"));
    QCOMPARE(first.lines, QStringList{QStringLiteral("CODIGO-DE-PRODUTO-MUITO-LONGO-|Credit|100")});
    QCOMPARE(first.gross, QStringLiteral("123"));
    const Invoice& credit = invoices[1];
    QCOMPARE(credit.type, QStringLiteral("NC"));
    QCOMPARE(credit.lines, QStringList{QStringLiteral("DIVERSOSAFT1.01_01|Debit|40")});
    const Invoice& discounted = invoices[2];
    QCOMPARE(discounted.lines, (QStringList{QStringLiteral("DIVERSOSAFT1.01_01|Credit|90"), QStringLiteral("DIVERSOSAFT1.01_01|Debit|-4.5")}));
    QCOMPARE(discounted.settlement, QStringLiteral("2.5"));
    QCOMPARE(discounted.net, QStringLiteral("92.5"));
    QCOMPARE(invoices[3].status, QStringLiteral("A")); // a filler
    QCOMPARE(invoices[3].customer, QStringLiteral("0"));
    QCOMPARE(invoices[3].lines, QStringList{QStringLiteral("DIVERSOSAFT1.01_01|Credit|0")});
    QCOMPARE(invoices[5].status, QStringLiteral("A")); // cancelled
    QVERIFY(bytes.contains("<NumberOfEntries>6</NumberOfEntries>\r\n<TotalDebit>40</TotalDebit>\r\n<TotalCredit>192.5</TotalCredit>"));

    // The chains verify again from the file alone.
    QMap<QString, QString> previous;
    for (const Invoice& i : invoices) {
        const QString series = i.no.section(QLatin1Char('/'), 0, 0);
        const QString message = i.date + QLatin1Char(';') + i.entry + QLatin1Char(';') + i.no + QLatin1Char(';')
                                + TotalText(*qv::Currency::parse(i.gross)) + QLatin1Char(';') + previous.value(series);
        QVERIFY2(m_key.opensslVerifies(Cp1252(message), i.hash), qPrintable(message));
        previous[series] = i.hash;
    }
}

void TstFiscalSaft::refusals()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    QVERIFY(fixture(c));
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("Zelt_Saft_pt.xml"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    auto untouched = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "earlier" && QDir(out.path()).entryList(QDir::Files).size() == 1;
    };

    SaftOptions o = options(out.path());
    o.producer.taxId.clear();
    SaftResult r = ExportSaft(c, o);
    QCOMPARE(int(r.kind), int(SaftResult::Refused));
    QCOMPARE(r.message, saft::kNoProducer);
    QVERIFY(untouched());

    // A total changed after signing: refused, naming the document.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET total = 999 WHERE documento_main_id = 94002")));
    r = ExportSaft(c, options(out.path()));
    QCOMPARE(int(r.kind), int(SaftResult::Refused));
    QVERIFY2(r.message.contains(QStringLiteral("tst901_no 7/2")), qPrintable(r.message));
    QVERIFY(untouched());
    QVERIFY(RebuildSeries(c, kWarehouse, kType, m_key.text).ok);

    // A number that is no whole number stops the run.
    QVERIFY(addDocument(c, 94009, kCreditType, QStringLiteral("2x"), at("2024-03-01 10:00:00"), QStringLiteral("1")));
    r = ExportSaft(c, options(out.path()));
    QCOMPARE(int(r.kind), int(SaftResult::Failed));
    QVERIFY(untouched());
    QVERIFY(exec(c, QStringLiteral("DELETE FROM tbDocumentos WHERE documento_main_id = 94009")));

    // No company: the warning, and no file.
    QVERIFY(exec(c, QStringLiteral("DELETE FROM tbEmpresas")));
    r = ExportSaft(c, options(out.path()));
    QCOMPARE(int(r.kind), int(SaftResult::Refused));
    QCOMPARE(r.message, saft::kNoCompany);
    QVERIFY(untouched());
}

QTEST_GUILESS_MAIN(TstFiscalSaft)
#include "tst_fiscalsaft.moc"
