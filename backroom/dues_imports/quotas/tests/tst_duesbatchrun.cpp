// The batch quota run at the size of an association, the members library's dues class on the run's connection:
// a run of 2,000 members signs its documents in one gapless chain, refusals consuming no number; a run whose
// server connection is killed mid-way leaves nothing partial; a second run while one holds its transaction
// open cannot write before it ends, and after it writes only what the first did not.
#include "components.h"
#include "connection.h"
#include "duesfixture.h"
#include "membershiplibrary.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "progressrecorder.h"
#include "quotabatch.h"
#include "quotaengine.h"
#include "quotasclass.h"
#include "schemadatabase.h"
#include "signer.h"
#include "signingchain.h"
#include "testsupport.h"
#include <QProcess>
#include <QtTest>

using namespace qv::duesimports;

namespace {

const QString kQuotasClass = QStringLiteral("QvMembership.Quotas");
constexpr int kType = 30; // unique, fixed 8, for the active members
constexpr int kFirst = 10000;

} // namespace

class TstDuesBatchRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void signedRun_data();
    void signedRun();
    void killedMidRun_data();
    void killedMidRun();
    void secondRunWaits();

private:
    bool open(const QString& backend);
    qv::db::Connection& c() { return m_db->connection(); }
    /** n active members from kFirst on (every other member inactive); every ninth prices at -1 (refused). */
    void members(int n);
    BatchOptions batch(bool protectedRun = true) const;
    /** The series of the quotas' document type verifies from number 1 on c, and the document ids and series
     *  numbers taken are exactly the documents written. */
    void chainWhole(qv::db::Connection& on, qint64 documents);
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::SchemaDatabase> m_db;
    std::unique_ptr<qv::test::ProgressRecorder> m_progress;
    QString m_user, m_password, m_key;
};

void TstDuesBatchRun::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    m_progress = std::make_unique<qv::test::ProgressRecorder>();
    qv::Components::RegisterClass(kQuotasClass, [] { return new qv::membership::dues::Quotas; });
}

void TstDuesBatchRun::cleanup()
{
    qv::Components::UnregisterClass(kQuotasClass);
    qv::membership::MembershipLibrary::Reset();
    m_progress.reset();
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

bool TstDuesBatchRun::open(const QString& backend)
{
    m_db = std::make_unique<qv::test::SchemaDatabase>(backend);
    if (!m_db->ok())
        return false;
    QString plain;
    QString e = memberfixture::LibrarySettings(*m_db, &m_user, &plain);
    m_password = modEncriptSerial::EncriptSerial(plain);
    if (e.isEmpty())
        e = duesfixture::Apply(c(), m_user);
    // the quotas' type signs, its series from number 1
    for (const QString& s : {QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, automatic, tipo_doc_id, unica, "
                                            "quota_fixa, quota_valor, campo_tipo, campo_intervalo) VALUES (%1, 'Lote', 1, 90, 1, 1, 8, 2, "
                                            "'activo')").arg(kType),
                             QStringLiteral("UPDATE tbDocumentos_Tipos SET invoice_type_id = 1 WHERE tipo_doc_id = 90"),
                             QStringLiteral("UPDATE tbContadores SET contador = 1 WHERE nome = '90_no'"),
                             QStringLiteral("UPDATE tbAssociados SET activo = 0")})
        if (e.isEmpty() && c().Execute(s) < 0)
            e = s + QStringLiteral(": ") + c().LastErrorText();
    if (!e.isEmpty())
        qFatal("%s", qPrintable(e));
    modRegistry::DefinirValorString(qv::membership::MainKey(), QStringLiteral("Armazem"), QStringLiteral("1"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    if (!openssl.waitForFinished(30000))
        qFatal("openssl did not answer");
    m_key = QString::fromLatin1(openssl.readAllStandardOutput());
    if (!qv::fiscal::StoreSigningKey(m_key))
        qFatal("the signing key was not stored");
    return true;
}

void TstDuesBatchRun::members(int n)
{
    const QString numbers = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(2 * n - 1);
    QCOMPARE(c().Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id) ") + numbers
                         + QStringLiteral("SELECT %1 + i, 'Sócio ' || CAST(i AS TEXT), 1 FROM n").arg(kFirst)),
             qint64(2 * n));
    QCOMPARE(c().Execute(QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio, activo, quota) ") + numbers
                         + QStringLiteral("SELECT %1 + i, CAST(%1 + i AS TEXT), 1 - i % 2, CASE WHEN i % 18 = 0 THEN -1 ELSE NULL END FROM n")
                               .arg(kFirst)),
             qint64(2 * n));
}

BatchOptions TstDuesBatchRun::batch(bool protectedRun) const
{
    BatchOptions o;
    o.tipoId = kType;
    o.tipoText = QStringLiteral("Lote");
    o.ano = QStringLiteral("2024");
    o.mes = QStringLiteral("3");
    o.transactions = protectedRun;
    o.user = m_user;
    o.password = m_password;
    return o;
}

void TstDuesBatchRun::chainWhole(qv::db::Connection& on, qint64 documents)
{
    const auto count = [&](const char* sql) { return on.Scalar(QLatin1String(sql)).toLongLong(); };
    QCOMPARE(count("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = 90"), documents);
    QCOMPARE(count("SELECT COUNT(*) FROM tbDocumentos_Details"), documents);
    QCOMPARE(count("SELECT COUNT(*) FROM tbAssociados_Quotas q JOIN tbDocumentos d ON d.documento_main_id = q.documento_main_id "
                   "AND d.contacto_id = q.contacto_id AND d.total = q.valor"),
             documents);
    // ids and numbers: the fixture's counters raised by the documents written, no more
    QCOMPARE(count("SELECT contador FROM tbContadores WHERE nome = 'documento_main_id'"), 100 + documents);
    QCOMPARE(count("SELECT contador FROM tbContadores WHERE nome = 'documento_item_id'"), 500 + documents);
    QCOMPARE(count("SELECT contador FROM tbContadores WHERE nome = '90_no'"), 1 + documents);
    const qv::fiscal::ChainCheck check = qv::fiscal::VerifySeries(on, 1, qv::fiscal::ReadDocumentType(on, 90), m_key);
    QVERIFY2(check.ok && !check.failed, qPrintable(check.text()));
}

void TstDuesBatchRun::signedRun_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("protectedRun");
    QTest::newRow("sqlite protected") << "sqlite" << true;
    QTest::newRow("postgres protected") << "postgres" << true;
    QTest::newRow("postgres unprotected") << "postgres" << false;
}

// 2,000 members, of whom some have this month's quota already (written one by one before) and some price at
// -1: the run writes the others, in the series after the ones before, each document signed over the one before.
void TstDuesBatchRun::signedRun()
{
    QFETCH(QString, backend);
    QFETCH(bool, protectedRun);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    constexpr int n = 2000;
    members(n);
    int before = 0;
    for (int i = 2; i < 2 * n; i += 18 * 7) { // active, and priced at 8
        qv::membership::modCode::QuotaRequest r;
        r.contactId = kFirst + i;
        r.tipoId = kType;
        r.value = qv::Currency::fromUnits(8);
        r.ano = 2024;
        r.mes = 3;
        r.silent = true;
        QVERIFY(qv::membership::modCode::ProcessarQuotaOn(c(), m_user, r).outcome.done());
        ++before;
    }
    const int refused = (2 * n + 17) / 18;
    const RunOutcome r = RunQuotaBatch(c(), batch(protectedRun));
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.processed + r.rejected, n);
    QCOMPARE(r.rejected, refused);
    chainWhole(c(), n - refused);
    QCOMPARE(c().Scalar(QStringLiteral("SELECT COUNT(DISTINCT contacto_id) FROM tbAssociados_Quotas")).toInt(), n - refused);
    QCOMPARE(c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId}).toInt(), n);
    QVERIFY(before > 0);
}

void TstDuesBatchRun::killedMidRun_data()
{
    QTest::addColumn<bool>("protectedRun");
    QTest::addColumn<int>("kept"); // the members' months that stay
    QTest::newRow("protected") << true << 0;
    QTest::newRow("unprotected") << false << 699;
}

// PostgreSQL: the server ends the run's session while it writes the 700th quota. Protected, nothing of the run
// stays; unprotected, the months committed before it stay whole and the one in flight leaves nothing.
void TstDuesBatchRun::killedMidRun()
{
    QFETCH(bool, protectedRun);
    QFETCH(int, kept);
    if (!open(QStringLiteral("postgres")))
        QV_REQUIRE_DATABASE(*m_db);
    members(1200);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET quota = NULL")) > 0);
    QVERIFY2(c().Execute(QStringLiteral("CREATE FUNCTION qv_kill_run() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF (SELECT COUNT(*) "
                                        "FROM tbAssociados_Quotas) >= 700 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
                                        "RETURN NULL; END $$"))
                 >= 0,
             qPrintable(c().LastErrorText()));
    QVERIFY(c().Execute(QStringLiteral("CREATE TRIGGER qv_kill AFTER INSERT ON tbAssociados_Quotas FOR EACH STATEMENT EXECUTE FUNCTION "
                                       "qv_kill_run()")) >= 0);
    const qint64 runs = c().Scalar(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")).toLongLong();
    const RunOutcome r = RunQuotaBatch(c(), batch(protectedRun));
    QCOMPARE(int(r.kind), int(qv::Outcome::Kind::Failed));
    qv::db::Connection after;
    QVERIFY(after.Open(m_db->values()));
    chainWhole(after, kept);
    QCOMPARE(after.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")).toLongLong(), runs + (protectedRun ? 0 : 1));
    QCOMPARE(after.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details")).toInt(), kept);
}

// PostgreSQL: while one run holds its transaction with the months of the first 300 members written, a second
// run on another connection reaches their locks and, bounded in its wait, fails whole; once the first commits,
// the second writes the other members only, numbered after the first's documents.
void TstDuesBatchRun::secondRunWaits()
{
    if (!open(QStringLiteral("postgres")))
        QV_REQUIRE_DATABASE(*m_db);
    members(700);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET quota = NULL")) > 0);
    QList<qv::membership::modCode::QuotaRequest> first;
    for (int i = 0; i < 600; i += 2) {
        qv::membership::modCode::QuotaRequest r;
        r.contactId = kFirst + i;
        r.tipoId = kType;
        r.value = qv::Currency::fromUnits(8);
        r.ano = 2024;
        r.mes = 3;
        r.silent = true;
        first << r;
    }
    QVERIFY(c().BeginTrans(qv::db::TransactionMode::AllOrNothing));
    for (const auto& r : qv::membership::modCode::ProcessarQuotasOn(c(), m_user, first))
        QVERIFY2(r.outcome.done() && r.quotaId > 0, qPrintable(r.outcome.message));
    qv::db::Connection other;
    QVERIFY(other.Open(m_db->values()));
    QVERIFY(other.Execute(QStringLiteral("SET lock_timeout = '300ms'")) >= 0);
    const RunOutcome waited = RunQuotaBatch(other, batch());
    QCOMPARE(int(waited.kind), int(qv::Outcome::Kind::Failed));
    QVERIFY(!other.InTransaction());
    QVERIFY(c().CommitTrans());
    QCOMPARE(other.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")).toInt(), 0);
    chainWhole(other, 300);
    const RunOutcome second = RunQuotaBatch(other, batch());
    QVERIFY2(second.kind == qv::Outcome::Kind::Done, qPrintable(second.message));
    chainWhole(other, 700);
    QCOMPARE(other.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas q JOIN tbDocumentos d ON d.documento_main_id = "
                                         "q.documento_main_id WHERE q.contacto_id >= ? AND CAST(d.documento_no AS INTEGER) <= 300"),
                          {kFirst + 600})
                 .toInt(),
             0);
}

QTEST_MAIN(TstDuesBatchRun)
#include "tst_duesbatchrun.moc"
