// The document import on both backends: a file's lines become final documents of a signed series whose
// chain verifies (fiscal verifier and openssl), skipped lines are logged with their reason, bad input
// writes nothing, and a failure at a line keeps nothing (protected) or the whole lines before it.
#include "documentimport.h"
#include "capturereporter.h"
#include "duestestdata.h"
#include "fiscaltestdata.h"
#include "progressrecorder.h"
#include "signer.h"
#include "signingchain.h"
#include "statementlog.h"

using namespace qv::dues;
using duestest::Fixture;
using duestest::kWarehouse;
using duestest::money;

namespace {

// Nine data lines, of which three become documents. 007 finds the member stored as 7, and an
// amount without a separator is read as cents, so 1250 and 12,50 both give 12.50. The amounts 0,
// -5, abc and the empty cell are skipped for want of an amount, 999 and the blank number for want
// of a member. Adding a line here changes the counts, the expected rows and the progress total in
// file().
const QByteArray kFile = "no_socio;valor_sem_iva;obs\r\n"
                         "007;1250;centimos\r\n"
                         "7;12,50;virgula\r\n"
                         "8;0;zero\r\n"
                         "7;-5;negativo\r\n"
                         "7;abc;texto\r\n"
                         "999;10,00;sem associado\r\n"
                         "8;123456.78;ponto\r\n"
                         ";5,00;sem numero\r\n"
                         "7;;vazio\r\n";

struct ImportFixture : Fixture {
    // The key and the other members are initialised before this body runs, so the key can be used
    // here. Without a database the body returns early, leaving both ids at 0 and keyStored false,
    // which is why each test checks f.db straight after building the fixture.
    explicit ImportFixture(const QString& backend) : Fixture(backend)
    {
        if (!db.ok())
            return;
        ana = duestest::member(*this, QStringLiteral("Ana Sócia"), QStringLiteral("7"), QString(), QStringLiteral("501000007"));
        rui = duestest::member(*this, QStringLiteral("Rui Sócio"), QStringLiteral("8"), QString(), QStringLiteral("501000008"));
        fiscaltest::addSeries(c());
        // False if either the key could not be made or storing it failed. file() requires it
        // before the run, so a key problem shows up as itself and not as a broken chain later.
        keyStored = key.ok() && qv::fiscal::StoreSigningKey(key.text, nullptr);
    }
    // Runs the import with the fixture's fixed answers. The date goes down to the second because
    // file() compares it exactly with the stored one, and warehouse 8 is the one that the queries
    // here filter on.
    DocumentImportResult run(qv::db::Recordset& rs, bool transactions, const QVariant& type = fiscaltest::kType)
    {
        DocumentImportOptions o;
        o.tipoDocId = type;
        o.data = QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15));
        o.transactions = transactions;
        o.user = duestest::kUser;
        o.armazem = QStringLiteral("8");
        return RunDocumentImport(c(), rs, o);
    }
    // Counts whatever is in warehouse 8, including a row that a test has put there itself, as
    // failureAtALine() does.
    qint64 documents() { return count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE armazem_id = 8")); }

    qint64 ana = 0, rui = 0;
    fiscaltest::Key key;
    bool keyStored = false;
    qv::test::ProgressRecorder progress;
    QTemporaryDir dir;
};

} // namespace

// Qt Test calls the private slots in the order declared, and runs each test once per row of the
// _data slot that bears its name.
class TstDuesDocumentImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed once, before the first test, so that the check for an empty report list at the end
    // of file() covers whatever was reported up to then.
    void initTestCase() { CaptureReporter::install(); }
    void typeLists_data() { qv::test::AddBackendRows(); }
    void typeLists();
    void file_data();
    void file();
    void refusals_data();
    void refusals();
    void failureAtALine_data();
    void failureAtALine();
};

// Two backends by two modes. No line of kFile makes the run fail, so both modes must end in the
// same state and file() needs no branch on the mode.
void TstDuesDocumentImport::file_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("transactions");
    for (const char* b : {"sqlite", "postgres"}) {
        QTest::addRow("%s protected", b) << QString::fromLatin1(b) << true;
        QTest::addRow("%s line by line", b) << QString::fromLatin1(b) << false;
    }
}

// The document types the windows offer: all of them, or the crediting ones that are no receipt.
void TstDuesDocumentImport::typeLists()
{
    QFETCH(QString, backend);
    Fixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    auto all = f.c().OpenRecordset(DocumentTypesSql(false));
    auto crediting = f.c().OpenRecordset(DocumentTypesSql(true));
    QVERIFY(all && crediting);
    QCOMPARE(qint64(all->RecordCount()), f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Tipos")));
    // The count catches a wrong filter on either condition. The loop then checks the rows
    // themselves, since an equal count alone could hide a wrong set.
    QCOMPARE(qint64(crediting->RecordCount()),
             f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Tipos WHERE peso > 0 AND is_recibo = 0")));
    for (; !crediting->EOF_(); crediting->MoveNext())
        QVERIFY(crediting->Value(QStringLiteral("peso")).toInt() > 0);
}

void TstDuesDocumentImport::file()
{
    QFETCH(QString, backend);
    QFETCH(bool, transactions);
    ImportFixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    QVERIFY(f.keyStored);
    // Taken before the run. Each document gets one detail line, so the counter must move by
    // exactly 3, and a skipped line must not use up an id.
    const qint64 item = f.counter(QStringLiteral("documento_item_id"));
    auto rs = duestest::readCsv(kFile, f.dir);
    QVERIFY(rs);
    // PostgreSQL: one round trip per statement of the run (no savepoint, each text prepared once)
    std::optional<qv::test::StatementLog> sent;
    // The log starts only once the fixture and the file are ready and is dropped before the checks
    // below, so that the test's own queries do not count against the run. An empty overhead text
    // means that nothing superfluous was found.
    if (backend == QLatin1String("postgres"))
        sent.emplace(f.c());
    const DocumentImportResult r = f.run(*rs, transactions);
    QVERIFY2(r.kind == DocumentImportResult::Kind::Done, qPrintable(r.message));
    if (sent) {
        QVERIFY2(sent->ok(), qPrintable(sent->error()));
        QCOMPARE(qv::test::StatementLog::overhead(sent->take()), QString());
        sent.reset();
    }
    // The two add up to the nine data lines; the header is in neither.
    QCOMPARE(r.created, 3);
    QCOMPARE(r.skipped, 6);
    QCOMPARE(f.counter(QStringLiteral("documento_item_id")), item + 3);
    // The first value is the number the series gives next: 4 after documents 1 to 3.
    QCOMPARE(fiscaltest::seriesState(f.c(), fiscaltest::kDocName, kWarehouse).first, 4);

    // final, numbered in the file's order, with the member's name and the exact amount on header and line
    auto docs = f.c().OpenRecordset(
        QStringLiteral("SELECT d.documento_no, d.contacto_id, d.nome, d.total, d.finalizado, d.data, l.nome, l.preco, d.created_by "
                       "FROM tbDocumentos d JOIN tbDocumentos_Details l ON l.armazem_id = d.armazem_id "
                       "AND l.documento_main_id = d.documento_main_id WHERE d.armazem_id = 8 ORDER BY d.documento_main_id"));
    QVERIFY(docs);
    // Number, member and amount in file order. The skipped lines between the second and third
    // document leave no gap in the numbering.
    const QList<std::tuple<QString, qint64, QString>> expected{{QStringLiteral("1"), f.ana, QStringLiteral("12.50")},
                                                               {QStringLiteral("2"), f.ana, QStringLiteral("12.50")},
                                                               {QStringLiteral("3"), f.rui, QStringLiteral("123456.78")}};
    // The query joins each document with its detail lines, so a document with two lines would give
    // two rows and throw the sequence off. With the end-of-rows check after the loop, this shows
    // one line per document and no fourth document.
    for (const auto& [numero, contact, amount] : expected) {
        QVERIFY(!docs->EOF_());
        QCOMPARE(docs->Value(0).toString(), numero);
        QCOMPARE(docs->Value(1).toLongLong(), contact);
        QCOMPARE(docs->Value(2).toString(), contact == f.ana ? QStringLiteral("Ana Sócia") : QStringLiteral("Rui Sócio"));
        // Compared as Currency, so the check does not hang on how a backend formats the number or
        // on floating-point rounding. The line's price below must equal the header's total.
        QCOMPARE(qv::Currency::fromVariant(docs->Value(3)).value(), money(amount.toLatin1().constData()));
        QCOMPARE(docs->Value(4).toInt(), 1);
        QCOMPARE(docs->Value(5).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15)));
        QCOMPARE(docs->Value(6).toString(), documentimport::kLineName);
        QCOMPARE(qv::Currency::fromVariant(docs->Value(7)).value(), money(amount.toLatin1().constData()));
        QCOMPARE(docs->Value(8).toString(), duestest::kUser);
        docs->MoveNext();
    }
    QVERIFY(docs->EOF_());

    // the chain verifies from number 1, and openssl agrees with the last signature
    const qv::fiscal::DocumentType type = qv::fiscal::ReadDocumentType(f.c(), fiscaltest::kType);
    // Checks the stored rows with the test key's text, so it does not rely on what the run
    // reported about itself.
    const qv::fiscal::ChainCheck check = qv::fiscal::VerifySeries(f.c(), kWarehouse, type, f.key.text);
    QVERIFY2(check.ok, qPrintable(check.invoiceNo + QLatin1Char(' ') + check.reason));
    auto last = f.c().OpenRecordset(QStringLiteral("SELECT hash_in, hash FROM tbDocumentos WHERE armazem_id = 8 AND documento_no = '3'"));
    QVERIFY(last && !last->EOF_());
    // hash_in is the text that was signed and hash its signature, so openssl can confirm the pair
    // without the program's own verifier. The series row must hold this same signature, the one
    // the next document would be chained to.
    QVERIFY(f.key.opensslVerifies(last->Value(0).toString().toLatin1(), last->Value(1).toString()));
    QCOMPARE(fiscaltest::seriesState(f.c(), fiscaltest::kDocName, kWarehouse).second, last->Value(1).toString());

    // the run's log: kind 10, ended, one refused line per skipped line with its reason
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados WHERE import_id = ? AND tipo_id = 10 "
                                    "AND data_fim IS NOT NULL"),
                     {r.importId}),
             1);
    // The four are 0, -5, abc and the empty cell. The two under kNoMember are 999 and the line
    // with a blank number.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 3 "
                                    "AND obs = ?"),
                     {r.importId, documentimport::kNoAmount}),
             4);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 3 "
                                    "AND obs = ?"),
                     {r.importId, documentimport::kNoMember}),
             2);
    // The 9 is the number of data lines, skipped ones included.
    QCOMPARE(f.progress.calls().first(), QStringLiteral("Start(9, \"Importação de dados em curso ...\", \"Importação de Documentos\", 0)"));
    // empty cells are no value, never an error report
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'|')));
}

// A missing type and an unknown one get the same message. Type 9701 exists only because refusals()
// inserts it, so its id must be the same in both places.
void TstDuesDocumentImport::refusals_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("armazem");
    QTest::addColumn<QString>("message");
    for (const char* b : {"sqlite", "postgres"}) {
        const QString backend = QString::fromLatin1(b);
        QTest::addRow("%s no type", b) << backend << QVariant(qv::Null()) << "8" << documentimport::kNoType;
        QTest::addRow("%s unknown type", b) << backend << QVariant(4242) << "8" << documentimport::kNoType;
        QTest::addRow("%s type without doc_name", b) << backend << QVariant(9701) << "8" << documentimport::kNoCounterName;
        QTest::addRow("%s warehouse 0", b) << backend << QVariant(fiscaltest::kType) << "0"
                                           << QStringLiteral("Não é possivel iniciar a importação. O campo de sistemas ARMAZEM_ID não está definido.");
    }
}

// Takes the log count and the document counter before the run and expects both unchanged after it.
// A refusal must therefore come before the log row, the first id and the progress window.
void TstDuesDocumentImport::refusals()
{
    QFETCH(QString, backend);
    QFETCH(QVariant, type);
    QFETCH(QString, armazem);
    QFETCH(QString, message);
    ImportFixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    f.exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (9701, 'Sem contador', 1, NULL)");
    const qint64 logs = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    const qint64 main = f.counter(QStringLiteral("documento_main_id"));
    auto rs = duestest::readCsv(kFile, f.dir);
    // Built by hand and not through f.run(), which fixes the warehouse at 8 while one row here
    // needs 0.
    DocumentImportOptions o;
    o.tipoDocId = type;
    o.transactions = false;
    o.user = duestest::kUser;
    o.armazem = armazem;
    const DocumentImportResult r = RunDocumentImport(f.c(), *rs, o);
    QVERIFY(r.kind == DocumentImportResult::Kind::Refused);
    QCOMPARE(r.message, message);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), logs);
    QCOMPARE(f.counter(QStringLiteral("documento_main_id")), main);
    QCOMPARE(f.documents(), 0);
    QVERIFY(f.progress.calls().isEmpty());
}

void TstDuesDocumentImport::failureAtALine_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("transactions");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line"); // where the failing record starts
    const QByteArray plain = "no_socio;valor_sem_iva\r\n7;10,00\r\n8;11,00\r\n999;1,00\r\n7;13,00\r\n8;14,00\r\n";
    // a note over two lines and an empty line before the failing record
    const QByteArray spanning = "no_socio;valor_sem_iva;nota\r\n7;10,00;\"duas\r\nlinhas\"\r\n8;11,00;\r\n\r\n999;1,00;\r\n"
                                "7;13,00;\r\n8;14,00;\r\n";
    for (const char* b : {"sqlite", "postgres"}) {
        QTest::addRow("%s protected", b) << QString::fromLatin1(b) << true << plain << 5;
        QTest::addRow("%s line by line", b) << QString::fromLatin1(b) << false << plain << 5;
        QTest::addRow("%s protected, a record over two lines", b) << QString::fromLatin1(b) << true << spanning << 7;
    }
}

// The third document's id is taken already: the run stops at that line (file line 5), naming it.
void TstDuesDocumentImport::failureAtALine()
{
    QFETCH(QString, backend);
    QFETCH(bool, transactions);
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    ImportFixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // The counter holds the next id to give. The first two documents take main and main + 1, so
    // the row inserted below with main + 2 collides with the third.
    const qint64 main = f.counter(QStringLiteral("documento_main_id"));
    const qint64 logs = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    f.exec("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, finalizado) VALUES (8, ?, 4, 1)", {main + 2});
    auto rs = duestest::readCsv(text, f.dir);
    QVERIFY(rs);
    const DocumentImportResult r = f.run(*rs, transactions);
    QVERIFY(r.kind == DocumentImportResult::Kind::Failed);
    // Only the start is compared, because the text after the colon gives the cause.
    QVERIFY2(r.message.startsWith(QStringLiteral("A importação parou na linha %1 do ficheiro: ").arg(line)), qPrintable(r.message));
    QCOMPARE(f.progress.calls().last(), QStringLiteral("Close()"));
    if (transactions) {
        // The one document left is the row inserted above. The counter, the series row and the
        // run's log have all gone back with the documents.
        QCOMPARE(f.documents(), 1);
        QCOMPARE(f.counter(QStringLiteral("documento_main_id")), main);
        QCOMPARE(fiscaltest::seriesState(f.c(), fiscaltest::kDocName, kWarehouse).first, -1); // its series' row went too
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), logs);
    } else {
        // the two whole documents before it, and the run's log without an end
        QCOMPARE(f.documents(), 3);
        QCOMPARE(f.counter(QStringLiteral("documento_main_id")), main + 2);
        // The next number is 3, so the failed document has not used one up and the series can go
        // on without a gap.
        QCOMPARE(fiscaltest::seriesState(f.c(), fiscaltest::kDocName, kWarehouse).first, 3);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados WHERE import_id = ? AND data_fim IS NULL"),
                         {r.importId}),
                 1);
        // The single detail is the skipped 999 line. Neither the documents made nor the line that
        // failed leave one.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId}), 1);
    }
}

// Runs under a QCoreApplication, so no display is needed. The moc include below belongs here
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstDuesDocumentImport)
#include "tst_duesdocumentimport.moc"
