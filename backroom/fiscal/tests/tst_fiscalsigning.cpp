// The signer against openssl, signing at finalisation (eight clients at once, two on one document) and the
// re-signing of a series, on both backends.
#include "fiscaltestdata.h"
#include "fiscalsettings.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "quotaengine.h"
#include "saftexport.h"
#include "signer.h"
#include "signingchain.h"
#include "testsupport.h"
#include <QSemaphore>
#include <QStringEncoder>
#include <QThread>

using namespace qv::fiscal;
using namespace fiscaltest;

namespace {

QByteArray cp1252(const QString& s)
{
    QStringEncoder enc("windows-1252");
    return enc.encode(s);
}

QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class Finaliser : public qv::test::ConnectionThread {
public:
    QList<std::pair<int, qint64>> documents; ///< warehouse, id
    QString key;
    QStringList errors;
    QList<qint64> numbers; ///< of the documents it finalised
    void cannotOpen(const QString& why) override { errors << why; }
    void work(qv::db::Connection& c) override
    {
        for (const auto& [armazem, id] : documents) {
            const FinaliseResult r = FinaliseDocument(c, armazem, id, key);
            if (r.ok)
                numbers << r.numero;
            else
                errors << r.error;
        }
    }
};

/** Waits until another session of the database waits for a lock (PostgreSQL), or a moment (SQLite, whose
 *  busy wait shows nowhere). */
void waitForLockWaiter(const qv::db::ConnectionValues& values)
{
    if (values.backend() != qv::db::Backend::PostgreSQL) {
        QThread::msleep(300);
        return;
    }
    qv::db::Connection watch;
    QVERIFY(watch.Open(values));
    QTRY_VERIFY_WITH_TIMEOUT(watch.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                                         "AND wait_event_type = 'Lock'"))
                                     .toInt()
                                 > 0,
                             10000);
}

/** The dues engine writing months of a quota type billed on the tests' signed series, in warehouse 1. */
class DuesRun : public qv::test::ConnectionThread {
public:
    QList<qint32> members;
    int months = 0;
    QStringList errors;
    void cannotOpen(const QString& why) override { errors << why; }
    void work(qv::db::Connection& c) override
    {
        for (int i = 0; i < months; ++i) {
            qv::membership::modCode::QuotaRequest q;
            q.contactId = members.value(i % members.size());
            q.tipoId = kType;
            q.value = qv::Currency::fromUnits(10);
            q.ano = 2024;
            q.mes = i % 12 + 1;
            q.silent = true;
            q.forceCreation = true;
            const auto r = qv::membership::modCode::ProcessarQuotaOn(c, QStringLiteral("ana"), q);
            if (!r.outcome.done())
                errors << r.outcome.message;
        }
    }
};

/** Every finalised document of the tests' series in the warehouse checks with openssl, they are
 *  numbered 1..n, each hash_in is the message rebuilt from its row and the number before, and the
 *  series' row holds the next number and the last signature. */
void checkSeries(qv::db::Connection& c, const Key& key, qint64 expectedCount, int armazem = kWarehouse)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT documento_no, data, total, hash, hash_in FROM tbDocumentos "
                                             "WHERE tipo_doc_id = ? AND armazem_id = ? AND finalizado = 1"),
                              {kType, armazem});
    QVERIFY(rs);
    QMap<qint64, int> rowOf;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        rowOf.insert(rs->Value(0).toString().toLongLong(), rs->AbsolutePosition());
    QCOMPARE(qint64(rowOf.size()), expectedCount);
    QCOMPARE(rowOf.firstKey(), qint64(1));
    QCOMPARE(rowOf.lastKey(), expectedCount); // 1..N: no gap, no repeat
    QString previous;
    for (auto it = rowOf.cbegin(); it != rowOf.cend(); ++it) {
        rs->SetAbsolutePosition(it.value());
        const QString message = SigningMessage(rs->Value(1).toDateTime(), kDocName, armazem, it.key(),
                                               *qv::Currency::fromVariant(rs->Value(2)), previous);
        QCOMPARE(rs->Value(4).toString(), message);
        QVERIFY2(key.opensslVerifies(cp1252(message), rs->Value(3).toString()), qPrintable(message));
        previous = rs->Value(3).toString();
    }
    QCOMPARE(seriesState(c, kDocName, armazem).second, previous);
    const QString table = armazem == kCounterRowWarehouse ? QStringLiteral("tbContadores") : QStringLiteral("tbContadores_Series");
    QCOMPARE(c.Scalar(QStringLiteral("SELECT MAX(hash_inprogress) FROM %1 WHERE nome = ?").arg(table), {kDocName}).toInt(), 0);
    DocumentType t = ReadDocumentType(c, kType);
    const ChainCheck check = VerifySeries(c, armazem, t, key.text);
    QVERIFY2(check.ok, qPrintable(check.text()));
}

} // namespace

class TstFiscalSigning : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_key.ok(), "openssl genrsa failed");
        m_schema = derivedSchema(QStringLiteral(QV_FISCAL_TEST_DATA), m_dir);
        QVERIFY(!m_schema.isEmpty());
    }
    void message_data();
    void message();
    void signer();
    void keyFile();
    void finalise_data() { qv::test::AddBackendRows(); }
    void finalise();
    void concurrentFinalise_data() { qv::test::AddBackendRows(); }
    void concurrentFinalise();
    void sameDocumentTwice_data();
    void sameDocumentTwice();
    void warehouses_data() { qv::test::AddBackendRows(); }
    void warehouses();
    void upgrade_data() { qv::test::AddBackendRows(); }
    void upgrade();
    void strictChain_data() { qv::test::AddBackendRows(); }
    void strictChain();
    void concurrentWarehouses_data() { qv::test::AddBackendRows(); }
    void concurrentWarehouses();
    void rebuild_data() { qv::test::AddBackendRows(); }
    void rebuild();
    void rebuildRefusals_data() { qv::test::AddBackendRows(); }
    void rebuildRefusals();
    void rebuildLeadingFillers_data() { qv::test::AddBackendRows(); }
    void rebuildLeadingFillers();
    void rebuildKeepsOtherWarehouses_data();
    void rebuildKeepsOtherWarehouses();

private:
    Key m_key;
    QTemporaryDir m_dir;
    QString m_schema;
};

void TstFiscalSigning::message_data()
{
    QTest::addColumn<QDateTime>("data");
    QTest::addColumn<QString>("docName");
    QTest::addColumn<int>("armazem");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first invoice") << at("2008-03-10 15:58:00") << "FT" << 1 << 1 << "28.07"
                                   << "2008-03-10;2008-03-10T15:58:00;FT 1/1;28.07;";
    QTest::newRow("morning") << at("2010-01-02 09:05:03") << "10123_no" << 12 << 7 << "0"
                             << "2010-01-02;2010-01-02T09:05:03;10123_no 12/7;0.00;";
    QTest::newRow("no separator") << at("2010-01-02 23:00:00") << "FT" << 1 << 2 << "1234.5"
                                  << "2010-01-02;2010-01-02T23:00:00;FT 1/2;1234.50;";
    QTest::newRow("negative") << at("2010-01-02 23:00:00") << "FT" << 1 << 2 << "-12.5"
                              << "2010-01-02;2010-01-02T23:00:00;FT 1/2;-12.50;";
    QTest::newRow("half away") << at("2010-01-02 23:00:00") << "FT" << 1 << 2 << "0.125"
                               << "2010-01-02;2010-01-02T23:00:00;FT 1/2;0.13;";
    QTest::newRow("negative half away") << at("2010-01-02 23:00:00") << "FT" << 1 << 2 << "-0.125"
                                        << "2010-01-02;2010-01-02T23:00:00;FT 1/2;-0.13;";
    QTest::newRow("large") << at("2010-01-02 23:00:00") << "FT" << 1 << 2 << "150000.01"
                           << "2010-01-02;2010-01-02T23:00:00;FT 1/2;150000.01;";
}

void TstFiscalSigning::message()
{
    QFETCH(QDateTime, data);
    QFETCH(QString, docName);
    QFETCH(int, armazem);
    QFETCH(int, numero);
    QFETCH(QString, total);
    QFETCH(QString, expected);
    QCOMPARE(SigningMessage(data, docName, armazem, numero, *qv::Currency::parse(total), QString()), expected);
}

void TstFiscalSigning::signer()
{
    const QString message = QStringLiteral("2008-03-10;2008-03-10T15:58:00;FT 1/1;28.07;");
    const QString sig = AssinarMensagem(message, m_key.text);
    QCOMPARE(sig.size(), 172);
    QVERIFY(sig.endsWith(QLatin1Char('=')));
    QCOMPARE(sig, m_key.opensslSignature(cp1252(message)));
    QCOMPARE(AssinarMensagem(message, m_key.text), sig); // deterministic
    QVERIFY(m_key.opensslVerifies(cp1252(message), sig));
    QVERIFY(VerificarAssinatura(message, sig, m_key.text));
    QVERIFY(!VerificarAssinatura(message + QLatin1Char('x'), sig, m_key.text));

    // Accented text is signed as its Windows-1252 bytes.
    const QString accented = QStringLiteral("2008-03-10;2008-03-10T15:58:00;Fact_ção 1/1;1.00;") + sig;
    QCOMPARE(AssinarMensagem(accented, m_key.text), m_key.opensslSignature(cp1252(accented)));

    // The one-line form: markers and body joined without line breaks (872 characters for most keys; the
    // body's length follows the key's encoded size).
    QString oneLine = m_key.text;
    oneLine.remove(QLatin1Char('\n'));
    QVERIFY(oneLine.startsWith(QLatin1String("-----BEGIN RSA PRIVATE KEY-----MII")) && !oneLine.contains(QLatin1Char('\r')));
    QCOMPARE(AssinarMensagem(message, oneLine), sig);

    const QString bad[] = {QString(), QStringLiteral("   "), QStringLiteral("-----BEGIN RSA PRIVATE KEY-----abc-----END RSA PRIVATE KEY-----"),
                           m_key.text.left(200)};
    for (const QString& k : bad)
        QCOMPARE(AssinarMensagem(message, k), kKeyError);
}

void TstFiscalSigning::keyFile()
{
    qv::test::SandboxDirs dirs;
    QString error;
    QVERIFY(!StoreSigningKey(QStringLiteral("not a key"), &error));
    QCOMPARE(error, kKeyError);
    QVERIFY(SigningKeyText().isEmpty());
    QCOMPARE(AssinarDocumento(QStringLiteral("x")), kKeyError);
    QVERIFY2(StoreSigningKey(m_key.text, &error), qPrintable(error));
    QFileInfo info(SigningKeyFile());
    QVERIFY(info.exists());
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(AssinarDocumento(QStringLiteral("x")), AssinarMensagem(QStringLiteral("x"), m_key.text));
}

void TstFiscalSigning::finalise()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    QVERIFY(addDocument(c, 90001, kType, QVariant(), at("2024-02-01 10:00:00"), QStringLiteral("28.07"), false));
    QVERIFY(addDocument(c, 90002, kType, QVariant(), at("2024-02-01 11:00:00"), QStringLiteral("-3.5"), false));
    FinaliseResult r = FinaliseDocument(c, kWarehouse, 90001, m_key.text);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.numero, qint64(1));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT hash_in FROM tbDocumentos WHERE documento_main_id = 90001")).toString(),
             QStringLiteral("2024-02-01;2024-02-01T10:00:00;tst901_no 7/1;28.07;"));
    QCOMPARE(FinaliseDocument(c, kWarehouse, 90001, m_key.text).error, QStringLiteral("O documento já está finalizado."));

    // A bad key stores nothing: the number is given back, the document stays open.
    r = FinaliseDocument(c, kWarehouse, 90002, QString());
    QCOMPARE(r.error, kKeyError);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT finalizado FROM tbDocumentos WHERE documento_main_id = 90002")).toInt(), 0);
    QVERIFY(c.Scalar(QStringLiteral("SELECT hash FROM tbDocumentos WHERE documento_main_id = 90002")).isNull());
    QCOMPARE(seriesState(c, kDocName, kWarehouse).first, qint64(2));

    r = FinaliseDocument(c, kWarehouse, 90002, m_key.text);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.numero, qint64(2));
    checkSeries(c, m_key, 2);
}

void TstFiscalSigning::concurrentFinalise()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    constexpr int clients = 8, each = 5;
    for (int i = 0; i < clients * each; ++i)
        QVERIFY(addDocument(c, 91000 + i, kType, QVariant(), at("2024-03-01 09:00:00").addSecs(i * 60),
                            QStringLiteral("%1.25").arg(i), false));
    QSemaphore go;
    std::vector<std::unique_ptr<Finaliser>> threads;
    for (int t = 0; t < clients; ++t) {
        auto f = std::make_unique<Finaliser>();
        f->values = db.values();
        f->go = &go;
        f->key = m_key.text;
        for (int i = 0; i < each; ++i)
            f->documents.append({kWarehouse, 91000 + t * each + i});
        f->start();
        threads.push_back(std::move(f));
    }
    go.release(clients);
    for (auto& f : threads) {
        QVERIFY(f->wait(300000));
        QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(QLatin1Char('\n'))));
    }
    checkSeries(c, m_key, clients * each);
}

void TstFiscalSigning::sameDocumentTwice_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("order");
    for (const char* backend : {"sqlite", "postgres"})
        for (const char* order : {"together", "while open, committed", "while open, rolled back"})
            QTest::addRow("%s, %s", backend, order) << backend << order;
}

// One open document finalised by two connections at once: exactly one numbers and signs it, the other is
// told it is finalised already and takes no number, so the series stays 1..n. Released together (20
// rounds), or the second arriving while the first's transaction is open, which then commits (the second
// is refused) or rolls back (the second finalises it as number 1).
void TstFiscalSigning::sameDocumentTwice()
{
    QFETCH(QString, backend);
    QFETCH(QString, order);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    const QStringList refused{QStringLiteral("O documento já está finalizado.")};
    auto start = [&](Finaliser& f, QSemaphore& go, qint64 id) {
        f.values = db.values();
        f.go = &go;
        f.key = m_key.text;
        f.documents = {{kWarehouse, id}};
        f.start();
    };
    if (order == QLatin1String("together")) {
        constexpr int rounds = 20;
        for (int round = 0; round < rounds; ++round) {
            const qint64 id = 95000 + round;
            QVERIFY(addDocument(c, id, kType, QVariant(), at("2024-07-01 09:00:00").addSecs(round * 60),
                                QStringLiteral("%1.10").arg(round), false));
            QSemaphore go;
            Finaliser both[2];
            for (Finaliser& f : both)
                start(f, go, id);
            go.release(2);
            for (Finaliser& f : both)
                QVERIFY(f.wait(120000));
            QCOMPARE(both[0].errors + both[1].errors, refused);
            QCOMPARE(both[0].numbers + both[1].numbers, QList<qint64>{round + 1});
        }
        checkSeries(c, m_key, rounds);
        QCOMPARE(seriesState(c, kDocName, kWarehouse).first, qint64(rounds + 1));
        return;
    }
    const bool commit = order.endsWith(QLatin1String("committed"));
    QVERIFY(addDocument(c, 95100, kType, QVariant(), at("2024-07-02 09:00:00"), QStringLiteral("7.5"), false));
    qv::db::Connection first;
    QVERIFY(first.Open(db.values()));
    QVERIFY(first.BeginTrans());
    const FinaliseResult r = FinaliseDocument(first, kWarehouse, 95100, m_key.text);
    QVERIFY2(r.ok, qPrintable(r.error));
    QSemaphore go;
    Finaliser late;
    start(late, go, 95100);
    go.release(1);
    waitForLockWaiter(db.values());
    bool ended = true;
    if (commit)
        ended = first.CommitTrans();
    else
        first.RollbackTrans();
    QVERIFY(late.wait(120000));
    QVERIFY(ended);
    QCOMPARE(late.errors, commit ? refused : QStringList());
    QCOMPARE(late.numbers, commit ? QList<qint64>() : QList<qint64>{1});
    checkSeries(c, m_key, 1);
    QCOMPARE(seriesState(c, kDocName, kWarehouse).first, qint64(2));
}

void TstFiscalSigning::rebuild()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    // Numbers 1, 2, 5: fillers 3 and 4 take the date of number 2.
    QVERIFY(addDocument(c, 92001, kType, QStringLiteral("1"), at("2024-01-05 09:05:03"), QStringLiteral("0")));
    QVERIFY(addDocument(c, 92002, kType, QStringLiteral("2"), at("2024-01-06 15:58:00"), QStringLiteral("0")));
    QVERIFY(addDocument(c, 92005, kType, QStringLiteral("5"), at("2024-02-07 10:00:00"), QStringLiteral("0")));
    // Lines adding up to 10.1249 give valor 10.13; VAT 2.00 less a quarter and a discount of 1.00.
    QVERIFY(addLine(c, 92001, 1, QStringLiteral("10.1249"), QStringLiteral("1"), QStringLiteral("0")));
    QVERIFY(addLine(c, 92002, 1, QStringLiteral("10.13"), QStringLiteral("1"), QStringLiteral("0")));
    QVERIFY(addLine(c, 92002, 2, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, "
                                   "codigo, nome, preco, quantidade, taxa_iva) VALUES (7, 92005, 1, 'A', 'A', 1, 1, 0.25)")));
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET desconto_perc = 0.25, desconto = 1 WHERE documento_main_id = 92002")));
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET desconto_perc = 0.5 WHERE documento_main_id = 92005")));
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos_Details SET taxa_iva = 0.19743337 WHERE documento_main_id = 92002 "
                                   "AND documento_item_id = 1")));
    // Another warehouse's document of the type: neither recomputed nor signed.
    QVERIFY(addDocument(c, 92100, kType, QStringLiteral("1"), at("2024-01-05 09:00:00"), QStringLiteral("0"), true, 8));
    QVERIFY(addLine(c, 92100, 1, QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("0.23"), QStringLiteral("0"), 8));

    qv::test::ProgressRecorder progress;
    RebuildResult r = RebuildSeries(c, kWarehouse, kType, m_key.text);
    QVERIFY2(r.done(), qPrintable(r.message));
    QCOMPARE(r.message, rebuild::kDone);
    QCOMPARE(r.fillers, 2);
    QCOMPARE(r.signedCount, 5);
    QCOMPARE(progress.runs().size(), 1);
    QCOMPARE(progress.runs()[0].starts, 2);
    QCOMPARE(progress.runs()[0].title, rebuild::kTitle);

    auto money = [&](const char* column, int id) {
        return qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT %1 FROM tbDocumentos WHERE documento_main_id = ?")
                                                      .arg(QLatin1String(column)),
                                                  {id}))
            ->toString();
    };
    QCOMPARE(money("valor", 92001), QStringLiteral("10.1300"));
    QCOMPARE(money("total", 92001), QStringLiteral("10.1300"));
    // 10.13 × 0.19743337 = 2.0000 VAT; × 0.75 = 1.50; 10.13 + 1.50 − 1.00.
    QCOMPARE(money("iva", 92002), QStringLiteral("1.5000"));
    QCOMPARE(money("total", 92002), QStringLiteral("10.6300"));
    // VAT 0.25 halved: 0.125 goes to the even 0.12.
    QCOMPARE(money("iva", 92005), QStringLiteral("0.1200"));
    QCOMPARE(money("total", 92100), QStringLiteral("0.0000"));
    QVERIFY(c.Scalar(QStringLiteral("SELECT hash FROM tbDocumentos WHERE documento_main_id = 92100")).isNull());

    auto fillers = c.OpenRecordset(QStringLiteral("SELECT documento_no, data, anulado, finalizado, total, hash_in FROM tbDocumentos "
                                                  "WHERE tipo_doc_id = ? AND armazem_id = ? AND documento_main_id NOT IN (92001, 92002, 92005) "
                                                  "ORDER BY documento_no"),
                                   {kType, kWarehouse});
    QVERIFY(fillers);
    QCOMPARE(fillers->RecordCount(), 2);
    QCOMPARE(fillers->Value(0).toString(), QStringLiteral("3"));
    QCOMPARE(fillers->Value(1).toDateTime(), at("2024-01-06 15:58:00"));
    QCOMPARE(fillers->Value(2).toInt(), 1);
    QVERIFY(fillers->Value(5).toString().startsWith(QStringLiteral("2024-01-06;2024-01-06T15:58:00;tst901_no 7/3;0.00;")));
    checkSeries(c, m_key, 5);

    // A second run gives the same signatures and adds no filler.
    const QString tip = seriesState(c, kDocName, kWarehouse).second;
    r = RebuildSeries(c, kWarehouse, kType, m_key.text);
    QVERIFY(r.done());
    QCOMPARE(r.fillers, 0);
    QCOMPARE(seriesState(c, kDocName, kWarehouse).second, tip);

    // A total changed after signing breaks the chain check at that document.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET total = 11 WHERE documento_main_id = 92002")));
    const ChainCheck check = VerifySeries(c, kWarehouse, ReadDocumentType(c, kType), m_key.text);
    QVERIFY(!check.ok);
    QCOMPARE(check.invoiceNo, QStringLiteral("tst901_no 7/2"));
}

void TstFiscalSigning::rebuildRefusals()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (903, 'Sem tipo', 1, 'tst903_no')")));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, invoice_type_id) VALUES (904, 'Sem contador', 1, 1)")));
    QVERIFY(addDocument(c, 93001, kType, QStringLiteral("1"), at("2024-01-05 09:00:00"), QStringLiteral("1")));
    QVERIFY(addDocument(c, 93002, kType, QStringLiteral("2"), at("2024-01-05 10:00:00"), QStringLiteral("1")));
    QVERIFY(addDocument(c, 93003, kType, QVariant(), at("2024-01-05 11:00:00"), QStringLiteral("1"), false));
    // An open document in another warehouse does not block.
    QVERIFY(addDocument(c, 93100, kCreditType, QVariant(), at("2024-01-05 11:00:00"), QStringLiteral("1"), false, 8));
    QVERIFY(addDocument(c, 93101, kCreditType, QStringLiteral("1"), at("2024-01-05 11:00:00"), QStringLiteral("1")));

    auto unchanged = [&] {
        return c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id IN (901, 902) AND (hash IS NOT NULL OR valor IS NOT NULL)")).toInt() == 0
               && c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = ?"), {kType}).toInt() == 3;
    };
    struct Case {
        int type;
        QString key;
        QString message;
    };
    const Case cases[] = {{kType, m_key.text, rebuild::kOpenDocuments},
                          {903, m_key.text, rebuild::kNoInvoiceType},
                          {904, m_key.text, rebuild::kNoDocName},
                          {0, m_key.text, rebuild::kNoDocName},
                          {kCreditType, QString(), kKeyError}};
    for (const Case& k : cases) {
        const RebuildResult r = RebuildSeries(c, kWarehouse, k.type, k.key);
        QVERIFY(!r.done());
        QCOMPARE(r.message, k.message);
        QVERIFY(unchanged());
    }
    // Duplicate and non-whole numbers are refused before any write, named.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET finalizado = 1, documento_no = '2' WHERE documento_main_id = 93003")));
    RebuildResult r = RebuildSeries(c, kWarehouse, kType, m_key.text);
    QVERIFY(!r.done());
    QVERIFY2(r.message.contains(QStringLiteral("números repetidos: 2.")), qPrintable(r.message));
    QVERIFY(unchanged());
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET documento_no = '3a' WHERE documento_main_id = 93003")));
    r = RebuildSeries(c, kWarehouse, kType, m_key.text);
    QVERIFY(!r.done());
    QVERIFY2(r.message.contains(QStringLiteral("\"3a\"")), qPrintable(r.message));
    QVERIFY(unchanged());
    // A signed number without a date: refused, named, before any write.
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET documento_no = '3', data = NULL WHERE documento_main_id = 93003")));
    r = RebuildSeries(c, kWarehouse, kType, m_key.text);
    QVERIFY(!r.done());
    QVERIFY2(r.message.contains(QStringLiteral("93003")), qPrintable(r.message));
    QVERIFY(unchanged());
    QVERIFY(exec(c, QStringLiteral("UPDATE tbDocumentos SET data = ? WHERE documento_main_id = 93003"), {at("2024-01-05 11:00:00")}));
    QVERIFY(RebuildSeries(c, kWarehouse, kType, m_key.text).done());
}

// A series that begins at number 3: fillers 1 and 2 take the earliest date of its finalised documents,
// one numbered 0 (passed over, not signed) included.
void TstFiscalSigning::rebuildLeadingFillers()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    QVERIFY(addDocument(c, 95003, kType, QStringLiteral("3"), at("2024-03-03 12:00:00"), QStringLiteral("0")));
    QVERIFY(addDocument(c, 95000, kType, QStringLiteral("0"), at("2024-01-02 08:07:06"), QStringLiteral("0")));
    const RebuildResult r = RebuildSeries(c, kWarehouse, kType, m_key.text);
    QVERIFY2(r.done(), qPrintable(r.message));
    QCOMPARE(r.fillers, 2);
    auto fillers = c.OpenRecordset(QStringLiteral("SELECT documento_no, data, hash_in FROM tbDocumentos WHERE tipo_doc_id = ? "
                                                  "AND armazem_id = ? AND documento_main_id NOT IN (95000, 95003) ORDER BY documento_no"),
                                   {kType, kWarehouse});
    QVERIFY(fillers);
    QCOMPARE(fillers->RecordCount(), 2);
    for (const char* n : {"1", "2"}) {
        QCOMPARE(fillers->Value(0).toString(), QString::fromLatin1(n));
        QCOMPARE(fillers->Value(1).toDateTime(), at("2024-01-02 08:07:06"));
        QVERIFY(fillers->Value(2).toString().startsWith(QStringLiteral("2024-01-02;2024-01-02T08:07:06;tst901_no 7/") + QLatin1String(n)));
        fillers->MoveNext();
    }
    QVERIFY(c.Scalar(QStringLiteral("SELECT hash FROM tbDocumentos WHERE documento_main_id = 95000")).isNull());
    const ChainCheck check = VerifySeries(c, kWarehouse, ReadDocumentType(c, kType), m_key.text);
    QVERIFY2(check.ok, qPrintable(check.text()));
}

void TstFiscalSigning::rebuildKeepsOtherWarehouses_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QString>("total");
    for (const char* backend : {"sqlite", "postgres"}) {
        // A line that rounds up, and a stored total its lines do not give.
        QTest::addRow("%s, 1 x 10.0049", backend) << backend << "10.0049" << "10.00";
        QTest::addRow("%s, total 7 over 5", backend) << backend << "5" << "7";
    }
}

// Re-signing warehouse 7 leaves the totals that warehouse 1 signed, so its chain still checks.
void TstFiscalSigning::rebuildKeepsOtherWarehouses()
{
    QFETCH(QString, backend);
    QFETCH(QString, preco);
    QFETCH(QString, total);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    const int other = kCounterRowWarehouse;
    QVERIFY(addDocument(c, 94001, kType, QVariant(), at("2024-05-02 10:00:00"), total, false, other));
    QVERIFY(addLine(c, 94001, 1, preco, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), other));
    QVERIFY(addDocument(c, 94002, kType, QVariant(), at("2024-05-02 11:00:00"), total, false));
    QVERIFY(addLine(c, 94002, 1, preco, QStringLiteral("1"), QStringLiteral("0")));
    for (const auto& [armazem, id] : {std::pair{other, 94001}, std::pair{kWarehouse, 94002}}) {
        const FinaliseResult f = FinaliseDocument(c, armazem, id, m_key.text);
        QVERIFY2(f.ok, qPrintable(f.error));
    }
    const QString tip = seriesState(c, kDocName, other).second;
    const RebuildResult r = RebuildSeries(c, kWarehouse, kType, m_key.text);
    QVERIFY2(r.done(), qPrintable(r.message));
    QCOMPARE(qv::Currency::fromVariant(c.Scalar(QStringLiteral("SELECT total FROM tbDocumentos WHERE documento_main_id = 94001")))
                 ->toString(),
             qv::Currency::parse(total)->toString());
    QCOMPARE(seriesState(c, kDocName, other).second, tip);
    const ChainCheck check = VerifySeries(c, other, ReadDocumentType(c, kType), m_key.text);
    QVERIFY2(check.ok, qPrintable(check.text()));
    checkSeries(c, m_key, 1, kWarehouse);
}

// Finalising in warehouse 1, then 7, then 1 gives each warehouse its own numbers and chain: 1 and 2 in
// warehouse 1 (on the type's counter row), 1 in warehouse 7 (on its own series row).
void TstFiscalSigning::warehouses()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    const int one = kCounterRowWarehouse;
    const struct {
        int armazem;
        qint64 id, numero;
    } steps[] = {{one, 97001, 1}, {kWarehouse, 97002, 1}, {one, 97003, 2}, {kWarehouse, 97004, 2}, {kWarehouse, 97005, 3}};
    for (const auto& st : steps) {
        QVERIFY(addDocument(c, st.id, kType, QVariant(), at("2024-04-01 10:00:00").addSecs(st.id - 97000), QStringLiteral("5"),
                            false, st.armazem));
        const FinaliseResult r = FinaliseDocument(c, st.armazem, st.id, m_key.text);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.numero, st.numero);
    }
    checkSeries(c, m_key, 2, one);
    checkSeries(c, m_key, 3, kWarehouse);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?"), {kDocName}).toInt(), 3);
    QCOMPARE(seriesState(c, kDocName, kWarehouse).first, qint64(4));
    // The rebuild of one warehouse leaves the other's chain as it was.
    const QString otherTip = seriesState(c, kDocName, one).second;
    QVERIFY(RebuildSeries(c, kWarehouse, kType, m_key.text).done());
    QCOMPARE(seriesState(c, kDocName, one).second, otherTip);
    checkSeries(c, m_key, 3, kWarehouse);
    // Without the type's counter row no warehouse numbers.
    QVERIFY(exec(c, QStringLiteral("DELETE FROM tbContadores WHERE nome = ?"), {kDocName}));
    QVERIFY(addDocument(c, 97006, kType, QVariant(), at("2024-04-02 10:00:00"), QStringLiteral("5"), false));
    QCOMPARE(FinaliseDocument(c, kWarehouse, 97006, m_key.text).error, QStringLiteral("Não existe o contador \"tst901_no\"."));
}

// A database from before the per-warehouse series: one counter over every warehouse, its tip the last
// signature of whichever warehouse signed last. Its first use gives each warehouse its highest number + 1
// and its last document's signature; a name without documents keeps its value.
void TstFiscalSigning::upgrade()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    {
        qv::db::Connection& c = db.connection();
        QVERIFY(addSeries(c));
        QVERIFY(exec(c, QStringLiteral("DROP TABLE tbContadores_Series")));
        const int one = kCounterRowWarehouse;
        const struct {
            int armazem;
            qint64 id;
            const char* numero;
        } docs[] = {{one, 98001, "1"}, {kWarehouse, 98002, "2"}, {one, 98003, "3"}, {kWarehouse, 98004, "4"}, {one, 98005, "5"},
                    {kWarehouse, 98006, "6"}};
        for (const auto& d : docs)
            QVERIFY(addDocument(c, d.id, kType, QString::fromLatin1(d.numero), at("2024-05-01 10:00:00"), QStringLiteral("1"), true, d.armazem)
                    && exec(c, QStringLiteral("UPDATE tbDocumentos SET hash = ? WHERE documento_main_id = ?"),
                            {QStringLiteral("assinatura-%1").arg(d.id), d.id}));
        QVERIFY(exec(c, QStringLiteral("UPDATE tbContadores SET contador = 7, hash = 'assinatura-98006' WHERE nome = ?"), {kDocName}));
        QVERIFY(exec(c, QStringLiteral("UPDATE tbContadores SET contador = 9 WHERE nome = ?"), {kCreditDocName}));
    }
    qv::db::Connection c;
    QVERIFY(c.Open(db.values()));
    QString error;
    QVERIFY2(EnsureSeriesStore(c, &error), qPrintable(error));
    QCOMPARE(seriesState(c, kDocName, kCounterRowWarehouse), std::make_pair(qint64(6), QStringLiteral("assinatura-98005")));
    QCOMPARE(seriesState(c, kDocName, kWarehouse), std::make_pair(qint64(7), QStringLiteral("assinatura-98006")));
    QCOMPARE(seriesState(c, kCreditDocName, kCounterRowWarehouse).first, qint64(9));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContadores_Series WHERE nome = ?"), {kCreditDocName}).toInt(), 0);
    // Once done, a second connection finds the store and changes nothing.
    qv::db::Connection again;
    QVERIFY(again.Open(db.values()));
    QVERIFY(exec(again, QStringLiteral("UPDATE tbContadores_Series SET contador = 50 WHERE nome = ?"), {kDocName}));
    QVERIFY(EnsureSeriesStore(again));
    QCOMPARE(seriesState(again, kDocName, kWarehouse).first, qint64(50));
}

// The chain check is strict: a finalised document without signature, a gap, a repeated number, a changed
// total or a stored tip that is not the last signature fails, naming the document and the rebuild.
void TstFiscalSigning::strictChain()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    for (qint64 id : {99001, 99002, 99003}) {
        QVERIFY(addDocument(c, id, kType, QVariant(), at("2024-06-01 10:00:00").addSecs(id), QStringLiteral("12.5"), false));
        QVERIFY(FinaliseDocument(c, kWarehouse, id, m_key.text).ok);
    }
    const DocumentType type = ReadDocumentType(c, kType);
    QVERIFY(VerifySeries(c, kWarehouse, type, m_key.text).ok);
    struct Case {
        const char* name;
        QString sql;
        QString number, reason;
    };
    const Case cases[] = {
        {"last unsigned and changed", QStringLiteral("UPDATE tbDocumentos SET total = 99, hash = NULL, hash_in = NULL WHERE documento_main_id = 99003"),
         QStringLiteral("3"), QStringLiteral("o documento não está assinado")},
        {"empty signature", QStringLiteral("UPDATE tbDocumentos SET hash = '' WHERE documento_main_id = 99002"), QStringLiteral("2"),
         QStringLiteral("o documento não está assinado")},
        {"gap", QStringLiteral("DELETE FROM tbDocumentos WHERE documento_main_id = 99002"), QStringLiteral("3"),
         QStringLiteral("falta o documento número 2")},
        {"repeat", QStringLiteral("UPDATE tbDocumentos SET documento_no = '1' WHERE documento_main_id = 99002"), QStringLiteral("1"),
         QStringLiteral("o número está repetido")},
        {"total", QStringLiteral("UPDATE tbDocumentos SET total = 12.51 WHERE documento_main_id = 99002"), QStringLiteral("2"),
         QStringLiteral("a mensagem assinada não corresponde ao documento")},
        {"tip", QStringLiteral("UPDATE tbContadores_Series SET hash = 'outra' WHERE armazem_id = 7"), QStringLiteral("3"),
         QStringLiteral("o contador da série não guarda a assinatura do último documento")},
        {"unsigned before the period", QStringLiteral("UPDATE tbDocumentos SET hash = NULL, data = '2001-01-01 00:00:00' WHERE documento_main_id = 99001"),
         QStringLiteral("1"), QStringLiteral("o documento não está assinado")},
    };
    for (const Case& k : cases) {
        QVERIFY(c.BeginTrans());
        QVERIFY2(exec(c, k.sql), k.name);
        const ChainCheck check = VerifySeries(c, kWarehouse, type, m_key.text);
        c.RollbackTrans();
        QVERIFY2(!check.ok && !check.failed, k.name);
        QCOMPARE(check.invoiceNo, QStringLiteral("tst901_no 7/") + k.number);
        QCOMPARE(check.reason, k.reason);
        QVERIFY(check.text().contains(QStringLiteral("\"Reconstuir Assinaturas Digitais (Hash)\"")));
    }
    QVERIFY(VerifySeries(c, kWarehouse, type, m_key.text).ok);
}

// Eight clients finalising in two warehouses at once, interleaved, while the dues engine bills months on
// the same series in warehouse 1: each warehouse is numbered 1..n without gap, every signature checks
// with openssl, and each warehouse's SAF-T file validates and chains again from the file alone.
void TstFiscalSigning::concurrentWarehouses()
{
    QFETCH(QString, backend);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("PostgreSQL not available");
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    qv::db::Connection& c = db.connection();
    QVERIFY(addSeries(c));
    QVERIFY(StoreSigningKey(m_key.text));
    modRegistry::DefinirValorString(kMainKey, QStringLiteral("Armazem"), QString::number(kCounterRowWarehouse));
    QVERIFY(exec(c, QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, predef, tipo_doc_id, unica, quota_fixa, "
                                   "quota_valor, taxa, campo_tipo, campo_intervalo) VALUES (?, 'Quota assinada', 0, ?, 0, 1, 10, NULL, 4, 'activo')"),
                 {kType, kType}));
    auto members = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM vwAssociados_Completos ORDER BY contacto_id"));
    QVERIFY(members && members->RecordCount() >= 2);
    constexpr int clients = 8, each = 6, months = 12;
    for (int i = 0; i < clients * each; ++i)
        QVERIFY(addDocument(c, 93000 + i, kType, QVariant(), at("2024-03-01 09:00:00").addSecs(i * 60), QStringLiteral("%1.5").arg(i),
                            false, i % 2 ? kWarehouse : kCounterRowWarehouse));
    QSemaphore go;
    std::vector<std::unique_ptr<QThread>> threads;
    QList<Finaliser*> finalisers;
    for (int t = 0; t < clients; ++t) {
        auto f = std::make_unique<Finaliser>();
        f->values = db.values();
        f->go = &go;
        f->key = m_key.text;
        for (int i = 0; i < each; ++i) {
            const int n = t * each + i;
            f->documents.append({n % 2 ? kWarehouse : kCounterRowWarehouse, 93000 + n});
        }
        finalisers << f.get();
        threads.push_back(std::move(f));
    }
    auto dues = std::make_unique<DuesRun>();
    dues->values = db.values();
    dues->go = &go;
    for (members->MoveFirst(); !members->EOF_() && dues->members.size() < 3; members->MoveNext())
        dues->members << members->Value(0).toInt();
    dues->months = months;
    DuesRun* duesRun = dues.get();
    threads.push_back(std::move(dues));
    for (auto& t : threads)
        t->start();
    go.release(clients + 1);
    for (auto& t : threads)
        QVERIFY(t->wait(600000));
    for (Finaliser* f : finalisers)
        QVERIFY2(f->errors.isEmpty(), qPrintable(f->errors.join(QLatin1Char('\n'))));
    QVERIFY2(duesRun->errors.isEmpty(), qPrintable(duesRun->errors.join(QLatin1Char('\n'))));
    const int half = clients * each / 2;
    checkSeries(c, m_key, half + months, kCounterRowWarehouse);
    checkSeries(c, m_key, half, kWarehouse);

    for (const auto& [armazem, count] : {std::pair{kCounterRowWarehouse, half + months}, std::pair{kWarehouse, half}}) {
        QTemporaryDir out;
        SaftOptions o;
        o.armazem = armazem;
        o.inicio = QDate(2024, 1, 1);
        o.fim = QDate(2024, 12, 31);
        o.folder = out.path();
        o.keyText = m_key.text;
        o.producer.taxId = QStringLiteral("509999999");
        o.created = QDate(2025, 1, 2);
        const SaftResult r = ExportSaft(c, o);
        QVERIFY2(r.kind == SaftResult::Kind::Done, qPrintable(r.message));
        QCOMPARE(xmllint(m_schema, r.file), QString());
        QFile f(r.file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<FileInvoice> invoices = fileInvoices(f.readAll());
        QCOMPARE(invoices.size(), count);
        QCOMPARE(fileChainFault(m_key, invoices), QString());
    }
}

QTEST_GUILESS_MAIN(TstFiscalSigning)
#include "tst_fiscalsigning.moc"
