// The document payments import on both backends: payers found by tax number (blanks ignored) or member
// company number, exact, short and surplus payments on one new receipt, refused lines in the log, bad
// input that writes nothing, a picked receipt, and (PostgreSQL) two runs at once over the same documents.
#include "documentpayments.h"
#include "capturereporter.h"
#include "duestestdata.h"
#include "progressrecorder.h"
#include <QThread>

using namespace qv::dues;
using namespace documentpayments;
using duestest::Fixture;
using duestest::kWarehouse;
using duestest::money;

namespace {

// The document type that options() ticks. The fixture's INSERT and the query in paid() spell out
// 9801 themselves, so a change here has to be made there too.
constexpr int kType = 9801;

// Sets up five members whose documents cover each outcome of a payment line. The amounts, dates
// and insertion order are all relied on by the expected texts in the tests.
struct PaymentsFixture : Fixture {
    explicit PaymentsFixture(const QString& backend) : Fixture(backend)
    {
        if (!db.ok())
            return;
        exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo) VALUES (9801, 'Factura', 1, 0)");
        exec("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo) VALUES (9803, 'Outro', 1, 0)");
        // Ana's and Ivo's tax numbers are stored with blanks and written without them in kFile,
        // while Eva's is the other way round. Rui's company number has blanks around it and must
        // still be found as E12.
        ana = duestest::member(*this, QStringLiteral("Ana Pagadora"), QStringLiteral("71"), QString(), QStringLiteral("511 234 567"));
        rui = duestest::member(*this, QStringLiteral("Rui Pagador"), QStringLiteral("72"), QStringLiteral(" E12 "), QStringLiteral("502000000"));
        eva = duestest::member(*this, QStringLiteral("Eva Pagadora"), QStringLiteral("73"), QStringLiteral("E13"), QStringLiteral("503000000"));
        ze = duestest::member(*this, QStringLiteral("Zé Sem Dívidas"), QStringLiteral("74"), QStringLiteral("E14"), QStringLiteral("504000000"));
        ivo = duestest::member(*this, QStringLiteral("Ivo Zero"), QStringLiteral("75"), QStringLiteral("E15"), QStringLiteral("012 345 678"));
        // Ana owes 30 + 20 in the range, exactly the 50.00 of her payment. Her four documents
        // further down each fail one condition, so a payment landing on any of them shows which
        // filter is broken.
        document(ana, "30", "2024-03-02");
        document(ana, "20", "2024-03-03");
        // Rui's newer document is inserted first, so its id is the lower one. Paying by id instead
        // of by date would settle the 50 before the 30 and show up in paid().
        document(rui, "50", "2024-03-04");
        document(rui, "30", "2024-03-01");
        document(eva, "10", "2024-03-10");
        document(ivo, "5", "2024-03-06");
        document(ana, "99", "2023-12-31");          // before the range
        document(ana, "98", "2024-03-20");          // after the range's end
        document(ana, "97", "2024-03-05", 0);       // not blocked
        document(ana, "96", "2024-03-05", 1, 9803); // a type not ticked
        // Already paid in full, so Ze is a known payer with nothing open, which must be told apart
        // from an unknown payer.
        document(ze, "40", "2024-03-05", 1, kType, true);
    }
    // Writes a final document of warehouse 8 at 09:00 on the given day and returns its id. With
    // paid set it adds a payment of the full total on receipt 1, using the document's id as the
    // payment id too.
    qint64 document(qint64 contact, const char* total, const char* day, int blocked = 1, int type = kType, bool paid = false)
    {
        const qint64 id = nextDocument++;
        c().Execute(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, contacto_id, data, "
                                   "finalizado, bloqueado, total) VALUES (8, ?, ?, ?, ?, 1, ?, ?)"),
                    {id, type, contact, QDateTime(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(9, 0)),
                     blocked, QVariant::fromValue(duestest::money(total))});
        if (paid)
            c().Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, valor) "
                                       "VALUES (8, ?, ?, 1, ?)"),
                        {id, id, QVariant::fromValue(duestest::money(total))});
        return id;
    }
    // The range runs from 1 March 00:00 to 15 March 18:00, so the documents of 31 December and 20
    // March fall outside it. The transactions flag is left as the type sets it, and tests that
    // depend on the mode set it themselves.
    DocumentPaymentsOptions options() const
    {
        DocumentPaymentsOptions o;
        o.tipos = {kType};
        o.receiptLabel = QStringLiteral("Factura");
        o.dataInicio = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        o.dataFim = QDateTime(QDate(2024, 3, 15), QTime(18, 0));
        o.user = duestest::kUser;
        o.armazem = QStringLiteral("8");
        return o;
    }
    /** The valid payments of the contact's documents, "total:paid" in date order. */
    QString paid(qint64 contact)
    {
        // Only type 9801 is listed, so neither the 96 of type 9803 nor the advance documents of a
        // surplus appear. The sum is null for a document without payments, and that is shown as a
        // dash.
        auto rs = c().OpenRecordset(QStringLiteral("SELECT d.total, (SELECT SUM(p.valor) FROM tbDocumentos_Pagamentos p "
                                                   "WHERE p.armazem_id = d.armazem_id AND p.documento_main_id = d.documento_main_id) "
                                                   "FROM tbDocumentos d WHERE d.armazem_id = 8 AND d.contacto_id = ? "
                                                   "AND d.tipo_doc_id = 9801 ORDER BY d.data"),
                                    {contact});
        QStringList out;
        // If the query fails the result is an empty text, so the comparison in the test fails
        // instead of a null recordset being used.
        for (; rs && !rs->EOF_(); rs->MoveNext())
            out << qv::Currency::fromVariant(rs->Value(0)).value().rounded(2).toString().chopped(2) + QLatin1Char(':')
                       + (qv::IsEmptyOrNull(rs->Value(1)) ? QStringLiteral("-")
                                                          : qv::Currency::fromVariant(rs->Value(1)).value().rounded(2).toString().chopped(2));
        return out.join(QLatin1Char(' '));
    }

    qint64 ana = 0, rui = 0, eva = 0, ze = 0, ivo = 0;
    // Ids are handed out from here and not from the database counter, so adding documents leaves
    // the counters as they were.
    qint64 nextDocument = 80001;
    qv::test::ProgressRecorder progress;
    QTemporaryDir dir;
};

// Eight data lines, four placed and four refused. 5000 has no separator and is read as cents, so
// it is 50.00. Rui's 60 pays his 30 of 1 March in full and then 30 of the 50. Eva's line is placed
// by its tax number although no member has the company number E99.
const QByteArray kFile = "contribuinte;no_empresa;valor\r\n"
                         "511234567;;5000\r\n"     // exact, found without the blanks
                         "012345678;;5,00\r\n"    // a tax number that keeps its leading zero
                         ";E12;60,00\r\n"          // short: the older document first
                         "503 000 000;E99;25.00\r\n" // surplus: an advance of 15
                         "999999999;E98;10,00\r\n" // nobody
                         ";E14;40,00\r\n"          // nothing open
                         "511234567;;0\r\n"        // no amount
                         "511234567;;\r\n";        // an empty cell: no amount either

} // namespace

// advanceFails() borrows the rows of file_data(), so a change to those rows changes both tests.
// twoRunsAtOnce() has no rows because it picks PostgreSQL itself.
class TstDuesDocumentPayments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { CaptureReporter::install(); }
    void file_data();
    void file();
    void refusals_data();
    void refusals();
    void advanceFails_data() { file_data(); }
    void advanceFails();
    void pickedReceipt_data() { qv::test::AddBackendRows(); }
    void pickedReceipt();
    void twoRunsAtOnce();
};

// Both modes run on both backends. Nothing in kFile makes a run fail, so file() expects the same
// result from each of them.
void TstDuesDocumentPayments::file_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("transactions");
    for (const char* b : {"sqlite", "postgres"}) {
        QTest::addRow("%s line by line", b) << QString::fromLatin1(b) << false;
        QTest::addRow("%s protected", b) << QString::fromLatin1(b) << true;
    }
}

void TstDuesDocumentPayments::file()
{
    QFETCH(QString, backend);
    QFETCH(bool, transactions);
    PaymentsFixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // The counter holds the next id, so this is the id the run's new receipt must get, and the
    // counter must move by exactly one however many payments are made.
    const qint64 recibo = f.counter(QStringLiteral("recibo_id"));
    auto rs = duestest::readCsv(kFile, f.dir);
    QVERIFY(rs);
    DocumentPaymentsOptions o = f.options();
    o.transactions = transactions;
    const DocumentPaymentsResult r = RunDocumentPayments(f.c(), *rs, o);
    QVERIFY2(r.kind == DocumentPaymentsResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.recibo, recibo);
    QCOMPARE(f.counter(QStringLiteral("recibo_id")), recibo + 1);
    // The name is made of the year and month, here March 2024 at both ends of the range, followed
    // by the label from the options.
    QCOMPARE(f.value(QStringLiteral("SELECT nome FROM tbDocumentos_Recibos WHERE armazem_id = 8 AND recibo_id = ?"), {recibo}).toString(),
             QStringLiteral("2024 03 Factura"));
    // Placed are the lines of Ana, Ivo, Rui and Eva. Eva's counts as placed and also as the one
    // advance.
    QCOMPARE(r.placed, 4);
    QCOMPARE(r.rejected, 4);
    QCOMPARE(r.advances, 1);
    // In date order: the 99 of December, the 30 and 20 that were paid, the unblocked 97 and the
    // late 98. The 96 is missing because paid() lists one type only.
    QCOMPARE(f.paid(f.ana), QStringLiteral("99.00:- 30.00:30.00 20.00:20.00 97.00:- 98.00:-"));
    QCOMPARE(f.paid(f.rui), QStringLiteral("30.00:30.00 50.00:30.00"));
    QCOMPARE(f.paid(f.eva), QStringLiteral("10.00:10.00"));
    QCOMPARE(f.paid(f.ivo), QStringLiteral("5.00:5.00"));
    // every payment of the run carries one date
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(DISTINCT data) FROM tbDocumentos_Pagamentos WHERE armazem_id = 8 AND recibo_id = ?"), {recibo}),
             1);
    // the surplus: an advance pair for Eva, the debit one paid 15 on the run's receipt
    QCOMPARE(f.money(QStringLiteral("SELECT SUM(p.valor) FROM tbDocumentos_Pagamentos p JOIN tbDocumentos d ON d.armazem_id = p.armazem_id "
                                    "AND d.documento_main_id = p.documento_main_id WHERE p.recibo_id = ? AND p.armazem_id = 8 "
                                    "AND d.contacto_id = ? AND d.tipo_doc_id = 10123"),
                     {recibo, f.eva}),
             money("15"));
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE armazem_id = 8 AND contacto_id = ? AND tipo_doc_id = 10124"),
                     {f.eva}),
             1);
    // refused lines with their reasons; placed lines leave no line
    auto log = f.c().OpenRecordset(QStringLiteral("SELECT tipo_id, related_id, descrit, obs FROM tbImportacao_Dados_Details "
                                                  "WHERE import_id = ? AND operacao_id = 3 ORDER BY detail_id"),
                                   {r.importId});
    QVERIFY(log);
    // Each text is tipo_id, related_id, description and reason. The description gives company
    // number, tax number and amount: 10,00 is shown as 10, a zero as 0 and an empty cell as
    // nothing. An unknown payer has related_id 0, while Ana's id is logged even on the lines
    // without an amount.
    const QStringList expected{QStringLiteral("102|0|E98 - 999999999: 10|") + kNoContact,
                               QStringLiteral("102|%1|E14 - : 40|").arg(f.ze) + kNoDocuments,
                               QStringLiteral("102|%1| - 511234567: 0|").arg(f.ana) + kNoAmount,
                               QStringLiteral("102|%1| - 511234567: |").arg(f.ana) + kNoAmount};
    QStringList lines;
    for (; !log->EOF_(); log->MoveNext())
        lines << QStringLiteral("%1|%2|%3|%4").arg(log->Value(0).toString(), log->Value(1).toString(), log->Value(2).toString(),
                                                     log->Value(3).toString());
    QCOMPARE(lines, expected);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados WHERE import_id = ? AND tipo_id = 10 AND data_fim IS NOT NULL"),
                     {r.importId}),
             1);
    QCOMPARE(f.progress.runs().first().calls.first(),
             QStringLiteral("Start(8, \"Importação de dados em curso ...\", \"Importação de Documentos (Pagamentos)\", 0)"));
    // Progress moves once per data line, refused lines included, and so reaches the 8 announced at
    // the start.
    QCOMPARE(f.progress.runs().first().advances, 8);
    // empty cells are no value, never an error report
    QVERIFY2(CaptureReporter::reports().isEmpty(), qPrintable(CaptureReporter::reports().value(0).join(u'|')));
}

// Each row spoils one thing and leaves the rest valid, so the message can only come from that one.
// The second file has its payer column in capitals, and the refusal must still be about the amount
// column.
void TstDuesDocumentPayments::refusals_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("types");
    QTest::addColumn<QString>("armazem");
    QTest::addColumn<QString>("deleteCounter");
    QTest::addColumn<QString>("message");
    for (const char* b : {"sqlite", "postgres"}) {
        const QString backend = QString::fromLatin1(b);
        QTest::addRow("%s no payer column", b) << backend << QByteArray("nome;valor\r\nx;10\r\n") << true << "8" << "" << kNoPayer + kStop;
        QTest::addRow("%s no amount column", b) << backend << QByteArray("NO_EMPRESA;pagamento\r\nE12;10\r\n") << true << "8" << ""
                                                << kNoAmountColumn + kStop;
        QTest::addRow("%s no type", b) << backend << kFile << false << "8" << "" << kNoType + kStop;
        QTest::addRow("%s warehouse 0", b) << backend << kFile << true << "0" << "" << kNoWarehouse;
        // These two need a valid file and valid options, because the counter is the only thing
        // that may be wrong.
        QTest::addRow("%s no pag_id counter", b) << backend << kFile << true << "8" << "pag_id"
                                                 << QStringLiteral("Não existe o contador \"pag_id\".");
        QTest::addRow("%s no recibo_id counter", b) << backend << kFile << true << "8" << "recibo_id"
                                                    << QStringLiteral("Não existe o contador \"recibo_id\".");
    }
}

void TstDuesDocumentPayments::refusals()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, file);
    QFETCH(bool, types);
    QFETCH(QString, armazem);
    QFETCH(QString, deleteCounter);
    QFETCH(QString, message);
    PaymentsFixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // Has to come before the run and after the fixture is built. Only the two counter rows give a
    // name to delete.
    f.exec("DELETE FROM tbContadores WHERE nome = ?", {deleteCounter});
    // Counted after the setup, since the fixture has itself written a payment for Ze. The run must
    // leave all three tables at these counts, so a missing counter may not leave a log row or an
    // empty receipt behind.
    const qint64 logs = f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    const qint64 payments = f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos"));
    const qint64 receipts = f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Recibos"));
    auto rs = duestest::readCsv(file, f.dir);
    QVERIFY(rs);
    DocumentPaymentsOptions o = f.options();
    if (!types)
        o.tipos.clear();
    o.armazem = armazem;
    const DocumentPaymentsResult r = RunDocumentPayments(f.c(), *rs, o);
    QVERIFY(r.kind == DocumentPaymentsResult::Kind::Refused);
    QCOMPARE(r.message, message);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), logs);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos")), payments);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Recibos")), receipts);
    QVERIFY(f.progress.calls().isEmpty());
}

// The surplus's advance cannot be made (no 'documento_item_id' row): line by line, that line alone goes
// back and is refused, the others stand; protected, the run goes back whole, naming the line.
void TstDuesDocumentPayments::advanceFails()
{
    QFETCH(QString, backend);
    QFETCH(bool, transactions);
    PaymentsFixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    f.exec("DELETE FROM tbContadores WHERE nome = 'documento_item_id'");
    const qint64 payments = f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos"));
    // Eva owes 10, so her 25,00 needs an advance of 15, which is the step that fails. Rui's 80,00
    // is exactly his 30 + 50 and needs no advance, so it can succeed after her line.
    auto rs = duestest::readCsv("contribuinte;no_empresa;valor\r\n503000000;;25,00\r\n;E12;80,00\r\n", f.dir);
    DocumentPaymentsOptions o = f.options();
    o.transactions = transactions;
    const DocumentPaymentsResult r = RunDocumentPayments(f.c(), *rs, o);
    if (transactions) {
        QVERIFY(r.kind == DocumentPaymentsResult::Kind::Failed);
        QVERIFY2(r.message.startsWith(QStringLiteral("A importação parou na linha 2 do ficheiro: Não existe o contador \"documento_item_id\".")),
                 qPrintable(r.message));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos")), payments);
        return;
    }
    QVERIFY2(r.kind == DocumentPaymentsResult::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.placed, 1);
    QCOMPARE(r.rejected, 1);
    // The 10 already put on Eva's document has to go back along with the failed advance. Otherwise
    // the log would call the line refused while part of its money was booked.
    QCOMPARE(f.paid(f.eva), QStringLiteral("10.00:-"));
    QCOMPARE(f.paid(f.rui), QStringLiteral("30.00:30.00 50.00:50.00"));
    // Still only the document from the fixture, so no half-made advance is left behind.
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE armazem_id = 8 AND contacto_id = ?"), {f.eva}), 1);
    QCOMPARE(f.value(QStringLiteral("SELECT obs FROM tbImportacao_Dados_Details WHERE import_id = ? AND related_id = ?"),
                     {r.importId, f.eva})
                 .toString(),
             kNotPlaced);
}

// A picked receipt brings its warehouse and date; no receipt is made.
void TstDuesDocumentPayments::pickedReceipt()
{
    QFETCH(QString, backend);
    PaymentsFixture f(backend);
    QV_REQUIRE_DATABASE(f.db);
    // The date lies outside the March range, so finding it on the payments proves that it was
    // taken from the receipt and not from the options.
    f.exec("UPDATE tbDocumentos_Recibos SET data = ? WHERE armazem_id = 8 AND recibo_id = 501", {QDateTime(QDate(2024, 4, 1), QTime(8, 0))});
    QString error;
    // The code is the warehouse times 10000000 plus the receipt id, so 80000501 is receipt 501 of
    // warehouse 8. Receipt 999 does not exist and must give an empty result.
    QVERIFY(!FindReceipt(f.c(), 8 * 10000000 + 999, &error));
    const std::optional<PickedReceipt> picked = FindReceipt(f.c(), 8 * 10000000 + 501, &error);
    QVERIFY2(picked, qPrintable(error));
    QCOMPARE(picked->armazem, kWarehouse);
    const qint64 recibo = f.counter(QStringLiteral("recibo_id"));
    auto rs = duestest::readCsv("no_empresa;valor\r\nE12;80,00\r\n", f.dir);
    DocumentPaymentsOptions o = f.options();
    o.picked = picked;
    // A run without a picked receipt is refused with this value, as refusals() shows, so success
    // here means that the receipt's warehouse was used.
    o.armazem = QStringLiteral("0"); // not read
    const DocumentPaymentsResult r = RunDocumentPayments(f.c(), *rs, o);
    QVERIFY2(r.kind == DocumentPaymentsResult::Kind::Done, qPrintable(r.message));
    // Unchanged, so not even an id was taken for a new receipt. The two payments counted next are
    // those for Rui's 30 and 50.
    QCOMPARE(f.counter(QStringLiteral("recibo_id")), recibo);
    QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE armazem_id = 8 AND recibo_id = 501 AND data = ?"),
                     {QDateTime(QDate(2024, 4, 1), QTime(8, 0))}),
             2);
    QCOMPARE(f.paid(f.rui), QStringLiteral("30.00:30.00 50.00:50.00"));
}

// Two runs over the same documents: the second waits for the first's locks, then finds nothing owed.
void TstDuesDocumentPayments::twoRunsAtOnce()
{
    // The 80,00 covers Rui's 30 + 50 completely, so whichever run comes second has nothing left to
    // pay.
    PaymentsFixture f(QStringLiteral("postgres"));
    QV_REQUIRE_DATABASE(f.db);
    const QByteArray file = "no_empresa;valor\r\nE12;80,00\r\n";
    auto first = duestest::readCsv(file, f.dir);
    qv::db::Connection other;
    QVERIFY(other.Open(f.db.values()));
    // the first run inside a transaction held open: its payments stay uncommitted and its locks held
    QVERIFY(other.BeginTrans());
    const DocumentPaymentsOptions o = f.options();
    const DocumentPaymentsResult a = RunDocumentPayments(other, *first, o);
    QVERIFY2(a.kind == DocumentPaymentsResult::Kind::Done, qPrintable(a.message));

    // the second on a picked receipt, so that no counter of the first holds it up before the documents
    DocumentPaymentsOptions o2 = o;
    QString error;
    o2.picked = FindReceipt(f.c(), 8 * 10000000 + 501, &error);
    QVERIFY(o2.picked);
    DocumentPaymentsResult b;
    auto second = duestest::readCsv(file, f.dir);
    const qv::db::ConnectionValues values = f.db.values();
    // The lambda captures by reference, so b, second, values and o2 must outlive the thread. The
    // thread opens a connection of its own, since the test needs two separate database sessions.
    QThread* t = QThread::create([&] {
        qv::db::Connection c;
        if (c.Open(values))
            b = RunDocumentPayments(c, *second, o2);
    });
    t->start();
    // wait() returns false when the time runs out, so the thread must still be busy after 1.5
    // seconds. A run that ignored the locks would normally be done by then.
    QVERIFY(!t->wait(1500)); // waiting on the first run's locks
    QVERIFY(other.CommitTrans());
    // Gives the second run up to 30 seconds once the commit has released the locks. b may be read
    // only after this has succeeded, and a QThread must not be deleted while it is still running.
    QVERIFY(t->wait(30000));
    delete t;
    QVERIFY2(b.kind == DocumentPaymentsResult::Kind::Done, qPrintable(b.message));
    // The line is refused and not turned into an advance of 80: a payer who owes nothing is no
    // surplus case. Rui's documents must show each total paid once, not twice.
    QCOMPARE(b.placed, 0);
    QCOMPARE(b.rejected, 1);
    QCOMPARE(f.paid(f.rui), QStringLiteral("30.00:30.00 50.00:50.00"));
}

// No display is needed here either, and the moc include has to stay for the slots of the class
// above to be found.
QTEST_GUILESS_MAIN(TstDuesDocumentPayments)
#include "tst_duesdocumentpayments.moc"
