// The batch quota run and the quota import on both backends, with the members library's dues class working on
// the run's connection: checks and refusals before any write, pricing, every log line, the file's vectors, and a
// failure in the middle of a run (protected: nothing stays, the engine's quotas included; unprotected: the rows
// before it).
#include "paymentsreads.h"
#include "components.h"
#include "connection.h"
#include "duesfixture.h"
#include "importreader.h"
#include "iquotas.h"
#include "membershiplibrary.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include <tuple>
#include "progressrecorder.h"
#include "quotabatch.h"
#include "quotaimport.h"
#include "advances.h"
#include "allocation.h"
#include "paymentsimport.h"
#include "quotasclass.h"
#include "settlement.h"
#include "statementlog.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QtTest>

using namespace qv::duesimports;
using qv::Currency;

namespace {

// init registers the dues class under this name and cleanup takes it off again. importRefusals
// swaps in another class under the same name, so the three places have to agree on it.
const QString kQuotasClass = QStringLiteral("QvMembership.Quotas");

// Reads an amount literal for the tests. The parse result is dereferenced without a check, so t
// has to be a number Currency::parse accepts, written with a point as in "12.5".
Currency money(const char* t) { return *Currency::parse(QLatin1String(t)); }

/** Types of the tests: 20 fixed (own quota first), 21 incomes, 22 modality 1, 23 fixed without value, 24 unique
 *  fixed (prices from no_diverso2). */
QStringList TypeRows()
{
    // One insert prefix shared by the five types, so the values of each row below have to keep
    // this column order. Each type is its own statement, which lets open() name the one that
    // failed.
    const QString t = QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, automatic, tipo_doc_id, unica, quota_fixa, "
                                     "quota_valor, taxa, campo_tipo, campo_intervalo) VALUES ");
    // The order matters. Members 505 and 506 are inserted before the update that builds auxiliar
    // from no_socio, so '5' becomes 'A5' and '6' becomes 'A6', the codes the import files use.
    // That update also deactivates the whole table, and the last one activates exactly 501, 504,
    // 505 and 506, which is why a batch over 'activo' counts four members.
    return {t + QStringLiteral("(20, 'Fixa lote', 1, 90, 0, 1, 8, NULL, 1, 'data_rescisao')"),
            t + QStringLiteral("(21, 'Rendimentos lote', 1, 90, 0, 0, NULL, 0.05, 2, 'activo')"),
            t + QStringLiteral("(22, 'Modalidade lote', 1, 90, 0, 1, 10, NULL, 3, 'evento_id')"),
            t + QStringLiteral("(23, 'Sem valor', 1, 90, 0, 1, NULL, NULL, 2, 'activo')"),
            t + QStringLiteral("(24, 'Unica', 1, 90, 1, 1, 5, NULL, 2, 'activo')"),
            QStringLiteral("UPDATE tbContactos_Eventos_Tipos SET tipo_quota_id = 22 WHERE evento_id = 2"),
            QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio, activo) VALUES (505, '5', 1), (506, '6', 1)"),
            QStringLiteral("UPDATE tbAssociados SET auxiliar = 'A' || no_socio, activo = 0"),
            QStringLiteral("UPDATE tbAssociados SET activo = 1 WHERE contacto_id IN (501, 504, 505, 506)")};
}

} // namespace

// Runs the quota batch, the quota import and the payments import against a fresh schema for each
// data row. A test that needs the database calls open() first and gives up through
// QV_REQUIRE_DATABASE when it returns false. After that it runs the code under test on c() and
// reads the tables back with count(), Scalar or OpenRecordset. The option builders payments(),
// batch() and quotaImport() take the login that open() stored, so they carry an empty user and
// password before it. batchChecks and paymentsChecks never call open(), because the checks they
// exercise come before any statement.
class TstDuesQuotas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
    // This one has its own columns, while most of the others take just the backend rows.
    void batchChecks_data();
    void batchChecks();
    void pickersAndMasterReceipt_data() { qv::test::AddBackendRows(); }
    void pickersAndMasterReceipt();
    void batchRun_data() { qv::test::AddBackendRows(); }
    void batchRun();
    void batchStops_data() { qv::test::AddBackendRows(); }
    void batchStops();
    void importRefusals_data() { qv::test::AddBackendRows(); }
    void importRefusals();
    void importVectors_data() { qv::test::AddBackendRows(); }
    void importVectors();
    void failureMidRun_data();
    void failureMidRun();
    void allocation_data() { qv::test::AddBackendRows(); }
    void allocation();
    void settlement_data() { qv::test::AddBackendRows(); }
    void settlement();
    // No data slot: these checks read the file, the options and the registry, so there is no
    // backend to vary.
    void paymentsChecks();
    void paymentsRun_data() { qv::test::AddBackendRows(); }
    void paymentsRun();
    void paymentsPasses_data() { qv::test::AddBackendRows(); }
    void paymentsPasses();
    void paymentsSameMember_data() { qv::test::AddBackendRows(); }
    void paymentsSameMember();

private:
    bool open(const QString& backend);
    // Valid only after open() has made m_db; the pointer is null at the start of each test.
    qv::db::Connection& c() { return m_db->connection(); }
    // Also used for counter values and MAX(), not just for COUNT(*). A null result converts to 0.
    qint64 count(const QString& sql, const QVariantList& p = {}) { return c().Scalar(sql, p).toLongLong(); }
    qv::db::RecordsetPtr file(const QByteArray& text);
    BatchOptions batch(qint32 tipo, const QString& text, bool protectedRun = true) const;
    /** Company 9 ("EMP1") with members 501 ("001") and 504 ("002"), 501 billed 30 of type 20 for March 2024. */
    void seedCompany();
    /** A payments run of March 2024 for company 9 into warehouse 1. */
    PaymentsImportOptions payments(const QList<std::pair<qint32, QString>>& tipos, bool autoUpdate, bool protectedRun) const;
    QuotaImportOptions quotaImport(qint32 tipo, bool protectedRun = true) const;
    // init builds these helpers and open() builds m_db. cleanup releases them explicitly, because
    // Qt Test uses one object for all the tests and the members would otherwise live on into the
    // next one.
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::ScopedPrompter> m_prompter;
    std::unique_ptr<qv::test::SchemaDatabase> m_db;
    std::unique_ptr<qv::test::ProgressRecorder> m_progress;
    QTemporaryDir m_files;
    // Filled by open(). m_password holds the text after EncriptSerial, the form in which the run
    // options and DuesEngine::Login are given it here, and not the plain password.
    QString m_user, m_password;
};

// Runs before each data row. The class is registered here and not once for the whole program,
// because importRefusals replaces the registration and the next test needs the real one back. The
// database is left to open(), since two of the tests do without one.
void TstDuesQuotas::init()
{
    m_dirs = std::make_unique<qv::test::SandboxDirs>();
    m_prompter = std::make_unique<qv::test::ScopedPrompter>();
    m_progress = std::make_unique<qv::test::ProgressRecorder>();
    qv::Components::RegisterClass(kQuotasClass, [] { return new qv::membership::dues::Quotas; });
}

// Runs after each row, a failed one included. The class registration and the members library are
// dropped while the database still exists, as the library's dues class works on that connection.
// The sandbox directories, made first, go last.
void TstDuesQuotas::cleanup()
{
    qv::Components::UnregisterClass(kQuotasClass);
    qv::membership::MembershipLibrary::Reset();
    m_progress.reset();
    m_db.reset();
    m_prompter.reset();
    m_dirs.reset();
}

// Builds the schema, the library's settings, the dues fixture and the types of TypeRows() for one
// backend. It returns false only when the database itself is not available, which the callers hand
// to QV_REQUIRE_DATABASE. A setup step that fails on a working database ends the program through
// qFatal, because no result after it would mean anything.
bool TstDuesQuotas::open(const QString& backend)
{
    m_db = std::make_unique<qv::test::SchemaDatabase>(backend);
    if (!m_db->ok())
        return false;
    QString plain;
    // Returns an error text, empty when it worked, and hands back the user and the plain password
    // through the pointers.
    const QString settings = memberfixture::LibrarySettings(*m_db, &m_user, &plain);
    if (!settings.isEmpty())
        qFatal("%s", qPrintable(settings));
    // The plain password is needed only here. batchStops builds its wrong password through the
    // same function, so that the login is refused for the password and not for its form.
    m_password = modEncriptSerial::EncriptSerial(plain);
    QString e = duesfixture::Apply(c(), m_user);
    // Once e holds a text the remaining statements are skipped, so the message names the first
    // failure and not one that follows from it.
    for (const QString& s : TypeRows())
        if (e.isEmpty() && c().Execute(s) < 0)
            e = s + QStringLiteral(": ") + c().LastErrorText();
    if (!e.isEmpty())
        qFatal("%s", qPrintable(e));
    // Gives the library a warehouse number. paymentsChecks skips open(), which is why it can still
    // meet a registry without one.
    modRegistry::DefinirValorString(qv::membership::MainKey(), QStringLiteral("Armazem"), QStringLiteral("1"));
    return true;
}

// Writes text to in.csv and reads it through the same reader the import windows use. The name is
// the same on each call and the file is truncated, so a second call replaces the first file. It is
// opened without the Text flag, so the line ends reach the reader as written; failureMidRun needs
// that for its "\r\n" inside a quoted cell.
qv::db::RecordsetPtr TstDuesQuotas::file(const QByteArray& text)
{
    const QString path = m_files.filePath(QStringLiteral("in.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    return qv::imports::ReadImportFile(path).records;
}

// A QVERIFY or QCOMPARE that fails in here returns from this function alone, not from the test.
// Callers therefore look at QTest::currentTestFailed() right after it and leave, as going on would
// only add failures that follow from the first.
void TstDuesQuotas::seedCompany()
{
    for (const char* sql : {"INSERT INTO tbAssociados_Empresas (empresa_id, descrit, auxiliar) VALUES (9, 'Empresa Nove', 'EMP1')",
                            "UPDATE tbAssociados SET empresa_id = 9, no_empresa = '001' WHERE contacto_id = 501",
                            "UPDATE tbAssociados SET empresa_id = 9, no_empresa = '002' WHERE contacto_id = 504"})
        QVERIFY2(c().Execute(QLatin1String(sql)) == 1, sql);
    // The quota is billed through the engine rather than with an INSERT, so that its document
    // exists as well and a payment has something to settle. Login has to succeed before
    // ProcessarQuota is called.
    DuesEngine engine(c());
    QVERIFY(engine.Login(m_user, m_password));
    QString fault;
    qint32 id = 0;
    // ProcessarQuota answers with an empty text when it worked, hence the comparison with
    // QString().
    QCOMPARE(engine.ProcessarQuota(501, id, 20, money("30"), 2024, 3, Currency::fromUnits(1), money("30"), {}, false, &fault), QString());
}

// The year and the month are texts, as the user types them in the window. Flags not set here, such
// as rendimento, keep the defaults of the struct, and a test that needs passStarts sets it on the
// result.
PaymentsImportOptions TstDuesQuotas::payments(const QList<std::pair<qint32, QString>>& tipos, bool autoUpdate, bool protectedRun) const
{
    PaymentsImportOptions o;
    o.ano = QStringLiteral("2024");
    o.mes = QStringLiteral("3");
    o.empresaId = 9;
    o.tipos = tipos;
    o.autoUpdate = autoUpdate;
    o.transactions = protectedRun;
    o.user = m_user;
    o.password = m_password;
    o.armazem = 1;
    return o;
}

// March 2024 is fixed here, and the income rows of batchRun are dated around the edges of that
// month. Changing it changes which incomes count. The type's text goes into the progress titles
// and the messages, so it has to match what the tests expect.
BatchOptions TstDuesQuotas::batch(qint32 tipo, const QString& text, bool protectedRun) const
{
    BatchOptions o;
    o.tipoId = tipo;
    o.tipoText = text;
    o.ano = QStringLiteral("2024");
    o.mes = QStringLiteral("3");
    o.transactions = protectedRun;
    o.user = m_user;
    o.password = m_password;
    return o;
}

// Has no year or month, because this import takes them from the columns of each row of the file.
QuotaImportOptions TstDuesQuotas::quotaImport(qint32 tipo, bool protectedRun) const
{
    QuotaImportOptions o;
    o.tipoId = tipo;
    o.transactions = protectedRun;
    o.user = m_user;
    o.password = m_password;
    return o;
}

// The rows fix both the limits and the order of the checks. "1999" with month "x" gets the month's
// message, so both texts are parsed before the year's range is looked at. The years 2000 and 2100
// get past the year check and fail later on, which shows that the range includes them, while 1999
// and 2101 are refused. The last row has month 12 accepted and stops at the missing type.
void TstDuesQuotas::batchChecks_data()
{
    QTest::addColumn<QString>("ano");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<bool>("tipo");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("year not a number first") << "x" << "x" << true << BatchText::AnoInvalido() << "FXAno";
    QTest::newRow("month not a number") << "2024" << "x" << true << BatchText::MesInvalido() << "FXMes";
    QTest::newRow("month text before year range") << "1999" << "x" << true << BatchText::MesInvalido() << "FXMes";
    QTest::newRow("1999") << "1999" << "3" << true << BatchText::AnoInvalido() << "FXAno";
    QTest::newRow("2101") << "2101" << "3" << true << BatchText::AnoInvalido() << "FXAno";
    QTest::newRow("month 0") << "2000" << "0" << true << BatchText::MesFora() << "FXMes";
    QTest::newRow("month 13") << "2100" << "13" << true << BatchText::MesFora() << "FXMes";
    QTest::newRow("no type") << "2100" << "12" << false << BatchText::SemTipo() << "FXTipo_ID";
}

void TstDuesQuotas::batchChecks()
{
    QFETCH(QString, ano);
    QFETCH(QString, mes);
    QFETCH(bool, tipo);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    qv::db::Connection closed; // the checks come before any statement
    BatchOptions o = batch(20, QStringLiteral("Fixa lote"));
    o.ano = ano;
    o.mes = mes;
    // A null variant is how the options say that no type was picked; the data row's false is
    // turned into it here.
    if (!tipo)
        o.tipoId = QVariant();
    const RunOutcome r = RunQuotaBatch(closed, o);
    // A refusal without stopped means that the run never began. batchStops shows the other kind,
    // refused and stopped, when the log header has already been written.
    QVERIFY(r.refused() && !r.stopped);
    QCOMPARE(r.message, message);
    QCOMPARE(r.focus, focus);
    // No progress window may have opened either, as the checks come before it.
    QVERIFY(m_progress->runs().isEmpty());
}

// The windows' lists and the master receipt's read, through the engine.
void TstDuesQuotas::pickersAndMasterReceipt()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // Clears the flag on every type first and then sets it on exactly one, so the two type lists
    // must give different counts: the full number against 1. A picker that ignored the flag would
    // show up.
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Quotas_Tipos SET automatic = 0")) >= 0);
    const qint64 all = count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas_Tipos"));
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Quotas_Tipos SET automatic = 1 WHERE tipo_id = "
                                       "(SELECT MIN(tipo_id) FROM tbAssociados_Quotas_Tipos)")) == 1);
    // Gives -1 when the statement does not open, a number no count can equal, so a broken picker
    // statement fails the comparison instead of passing for an empty list.
    auto rows = [this](DuesPick p) {
        auto rs = c().OpenRecordset(PickerSql(p));
        return rs ? rs->RecordCount() : -1;
    };
    QCOMPARE(qint64(rows(DuesPick::QuotaTypes)), all);
    QCOMPARE(rows(DuesPick::AutomaticQuotaTypes), 1);
    QCOMPARE(qint64(rows(DuesPick::Companies)), count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Empresas")));
    // No receipt has the number -5. The read still has to give a recordset, standing at its end; a
    // null one would mean that the statement itself failed on this backend.
    auto none = OpenMasterReceipt(c(), -5);
    QVERIFY2(none && none->EOF_(), qPrintable(c().LastErrorText()));
}

void TstDuesQuotas::batchRun()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // incomes: 501 has a row of 800 and no second income in March, 504 none and no incomes (1000 substitute),
    // 505 two rows (the earlier counts), 506 500 and -500 (the substitute again)
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES "
                                       "(501, '2024-03-05 00:00:00', 800, NULL), (505, '2024-03-20 00:00:00', 9, 9), "
                                       "(505, '2024-03-01 00:00:00', 300, 100), (506, '2024-03-31 23:59:59', 500, -500), "
                                       "(504, '2024-04-01 00:00:00', 7000, 0)")) > 0);
    // Type 21 has a rate of 0.05 on the incomes and this run is protected. The fixed type further
    // down runs unprotected, so both ways of running end in Done here.
    RunOutcome r = RunQuotaBatch(c(), batch(21, QStringLiteral("Rendimentos lote")));
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.message, BatchText::Sucesso());
    QCOMPARE(r.processed, 4);
    // Reads one column of the member's type 21 quota. A missing row or a null value becomes -99,
    // which no expected amount equals, so it cannot be taken for a real 0.
    const auto quota = [&](qint32 member, const char* column) {
        return Currency::fromVariant(c().Scalar(QStringLiteral("SELECT %1 FROM tbAssociados_Quotas WHERE contacto_id = ? AND tipo_id = 21")
                                                    .arg(QLatin1String(column)), {member}))
            .value_or(Currency::fromUnits(-99));
    };
    // The rate is 0.05. 501: 800 gives 40. 504: its only income is dated 1 April, outside the
    // month, so 1000 stands in and gives 50; the 7000 would have given 350. 505: the row of 1
    // March counts, 300 + 100 = 400, giving 20. 506: 500 - 500 = 0, so 1000 stands in again and
    // gives 50.
    QCOMPARE(quota(501, "valor"), money("40"));
    QCOMPARE(quota(504, "valor"), money("50"));
    // Although 504 was priced on 1000, the quota records an income of 0. The substitute serves the
    // calculation and is not stored as if the member had declared it.
    QCOMPARE(quota(504, "rend1"), Currency());
    QCOMPARE(quota(505, "valor"), money("20"));
    QCOMPARE(quota(506, "valor"), money("50"));
    // the substitute income is not recorded: 504 keeps no March row, 506 its own
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Rendimentos WHERE contacto_id = 504 AND data < '2024-04-01 00:00:00'")), 0);
    // The row of 506 lies in the last second of March and keeps its own 500; no row of 1000 was
    // put beside it.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Rendimentos WHERE contacto_id = 506 AND rend1 = 1000")), 0);
    // the log: one header of kind 100 with its end, one line per member with the new quota
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados WHERE import_id = ? AND tipo_id = 100 AND data_fim IS NOT NULL "
                                  "AND created_by = ?"), {r.importId, m_user}), 1);
    // The join lets a log line count only if its related_id is a quota that exists, so this checks
    // the link as well as the number of lines.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details d JOIN tbAssociados_Quotas q ON q.quota_id = d.related_id "
                                  "WHERE d.import_id = ? AND d.operacao_id = 2 AND d.tipo_id = 100 AND d.obs IS NULL"), {r.importId}), 4);
    QCOMPARE(m_progress->runs().size(), 1);
    // The first argument is the number of members selected, known before the first one is
    // processed, and the advances below have to reach that same number.
    QCOMPARE(m_progress->runs().at(0).calls.first(),
             QStringLiteral("Start(4, \"Processamento de Quotas (Rendimentos lote)\", \"Quotizações - Rendimentos lote\", 0)"));
    QCOMPARE(m_progress->runs().at(0).advances, 4);
    QVERIFY(m_progress->runs().at(0).closed);

    // fixed: own quota first, else the type's; modality: the subscription's fee, a null fee is refused unasked
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET quota = 12.5 WHERE contacto_id = 501")) == 1);
    r = RunQuotaBatch(c(), batch(20, QStringLiteral("Fixa lote"), false));
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    // 501 has just been given its own quota of 12.5, which wins over the 8 of the type. 504 has
    // none and pays the 8.
    QCOMPARE(Currency::fromVariant(c().Scalar(QStringLiteral("SELECT valor FROM tbAssociados_Quotas WHERE contacto_id = 501 AND tipo_id = 20"))),
             money("12.5"));
    QCOMPARE(Currency::fromVariant(c().Scalar(QStringLiteral("SELECT valor FROM tbAssociados_Quotas WHERE contacto_id = 504 AND tipo_id = 20"))),
             money("8"));
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado, taxa) VALUES "
                                       "(504, 2, 1, 7.5), (505, 2, 1, NULL), (506, 2, 0, 3)")) > 0);
    r = RunQuotaBatch(c(), batch(22, QStringLiteral("Modalidade lote")));
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    // Type 22 follows the subscriptions of event 2. 504 is active with a fee of 7.5 and is
    // processed. 505 is active with a null fee and is rejected. 506 is not active, so it is in
    // neither count.
    QCOMPARE(r.processed, 1);
    QCOMPARE(r.rejected, 1);
    // A rejected member has no quota to point at, so related_id is 0 and descrit carries the
    // member's number instead, '5' for 505.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 3 AND related_id = 0 "
                                  "AND obs = ? AND descrit = '5'"), {r.importId, BatchText::ValorNulo()}), 1);
}

void TstDuesQuotas::batchStops()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // Taken before the first attempt, so that the one comparison after the four early stops covers
    // them together.
    const qint64 runs = count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    // a type whose column is missing, whose modality is missing, which selects nobody: nothing written
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Quotas_Tipos SET campo_intervalo = NULL WHERE tipo_id = 1")) == 1);
    RunOutcome r = RunQuotaBatch(c(), batch(1, QStringLiteral("Fixa")));
    QCOMPARE(r.message, qv::QuotaText::SemIntervalo());
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbContactos_Eventos_Tipos SET tipo_quota_id = NULL")) >= 0);
    r = RunQuotaBatch(c(), batch(22, QStringLiteral("Modalidade lote")));
    QCOMPARE(r.message, BatchText::SemModalidade());
    // With nobody active, type 21 selects no member. The message has the type's text joined to its
    // end, so it is compared as a whole.
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET activo = 0")) > 0);
    r = RunQuotaBatch(c(), batch(21, QStringLiteral("Rendimentos lote")));
    QCOMPARE(r.message, BatchText::SemAssociados() + QStringLiteral("Rendimentos lote"));
    QVERIFY(r.refused() && !r.stopped);
    // a rule column that is not a column of the table stops before writing
    r = RunQuotaBatch(c(), batch(9, QStringLiteral("Coluna errada")));
    // A statement the database rejects ends as Failed and not as a refusal, and the message has to
    // name the column so that the user can correct the type.
    QCOMPARE(int(r.kind), int(qv::Outcome::Kind::Failed));
    QVERIFY(r.message.contains(QStringLiteral("nao_existe")));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), runs);

    // the engine refuses the login: its message, no member processed, no end written
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET activo = 1")) > 0);
    // The run is unprotected so that its log header stays behind: an import row with data_fim
    // still null is the trace of a run that did not finish.
    BatchOptions o = batch(21, QStringLiteral("Rendimentos lote"), false);
    o.password = modEncriptSerial::EncriptSerial(QStringLiteral("errada"));
    r = RunQuotaBatch(c(), o);
    QVERIFY(r.refused() && r.stopped);
    QCOMPARE(r.message, EngineLoginText());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados WHERE import_id = ? AND data_fim IS NULL"), {r.importId}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 0);
}

void TstDuesQuotas::importRefusals()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    const qint64 runs = count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    const struct {
        const char* text;
        QString message;
    } missing[] = {
        {"ano;mes;valor\n2024;3;10\n", QuotaImportText::Coluna(QStringLiteral("de identificação do associado"))},
        {"AUXILIAR;Ano;valor\nA7;2024;10\n", QuotaImportText::Coluna(QStringLiteral("do campo 'MES'"))},
        {"mes;valor\n3;10\n", QuotaImportText::Coluna(QStringLiteral("de identificação do associado"))},
        {"auxiliar;ano;mes\nA7;2024;3\n", QuotaImportText::Coluna(QStringLiteral("do campo 'VALOR'"))},
    };
    for (const auto& m : missing) {
        auto rs = file(m.text);
        const RunOutcome r = RunQuotaImport(c(), rs.get(), quotaImport(20));
        QVERIFY(r.refused() && !r.stopped);
        QCOMPARE(r.message, m.message);
        QCOMPARE(r.title, QuotaImportText::Caption());
    }
    // The one import of this test that is meant to succeed. It accounts for the single log row
    // that the last comparison allows above the starting count.
    auto rs = file("auxiliar;ano;mes;valor\nA7;2024;3;10\n");
    RunOutcome r = RunQuotaImport(c(), rs.get(), quotaImport(20));
    QVERIFY(r.kind == qv::Outcome::Kind::Done);
    // Default options have no type, so the refusal points the focus at the type's box, even though
    // the file is good.
    r = RunQuotaImport(c(), rs.get(), QuotaImportOptions{});
    QCOMPARE(r.message, BatchText::SemTipo());
    QCOMPARE(r.focus, QStringLiteral("FXTipo_ID"));
    r = RunQuotaImport(c(), nullptr, quotaImport(20));
    QCOMPARE(r.message, QuotaImportText::SemDados());
    QCOMPARE(r.style, int(qv::Mb::Critical));
    // no dues class to work with: the run fails before its log is written, protected or not
    qv::Components::UnregisterClass(kQuotasClass);
    // A plain QObject can be created but has none of the dues methods, so the run finds a class it
    // cannot work with. The run is unprotected, which means that no rollback could hide a log
    // header written too early.
    qv::Components::RegisterClass(kQuotasClass, [] { return new QObject; });
    r = RunQuotaImport(c(), rs.get(), quotaImport(20, false));
    QCOMPARE(int(r.kind), int(qv::Outcome::Kind::Failed));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), runs + 1);
}

void TstDuesQuotas::importVectors()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // one row per vector: a 2500 in cents, 25,00 and 25.50, incomes giving a rate, both incomes 0, the refusals
    // of each field, a null code, a code nobody has, two refusals on one row
    auto rs = file("auxiliar;ano;mes;valor;rend1;rend2\n"
                   "a7;2024;1;2500;;\n"
                   "A7;2024;2;25,00;0;0\n"
                   "A7;1950;3;25.50;0;0\n"
                   "A7;2150;4;50,00;1000,00;0\n"
                   ";2024;5;10;0;0\n"
                   "ZZ;x;x;x;x;x\n"
                   "A7;x;1;10;0;0\n"
                   "A7;2024;x;10;0;0\n"
                   "A7;2024;1;x;0;0\n"
                   "A7;1949;1;10;0;0\n"
                   "A7;2024;13;10;0;0\n"
                   "A7;2024;1;0;0;0\n"
                   "A7;2024;6;10;-1;0\n"
                   "A7;2024;7;10;x;-1\n");
    QVERIFY(rs);
    // Type 20 is a fixed type, yet the amounts come from the file: the quotas below hold 25, 25.50
    // and 50 and not the type's own 8.
    const RunOutcome r = RunQuotaImport(c(), rs.get(), quotaImport(20));
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    QCOMPARE(r.message, QuotaImportText::Sucesso());
    // Selects by month alone, which works because each accepted row of the file has a month of its
    // own. It gives value, rate and the two incomes in one text, or an empty text when there is no
    // quota.
    const auto quota = [&](int mes) {
        auto q = c().OpenRecordset(QStringLiteral("SELECT valor, taxa, rend1, rend2 FROM tbAssociados_Quotas WHERE contacto_id = 501 AND mes = ?"),
                                   {mes});
        QStringList l;
        if (q && !q->EOF_())
            for (int i = 0; i < 4; ++i)
                l << Currency::fromVariant(q->Value(i)).value_or(Currency()).toString();
        return l.join(u' ');
    };
    // the first row has empty income cells: refused twice, no quota
    QCOMPARE(quota(1), QString());
    // With both incomes 0 the quota is stored as its own income at a rate of 1: 25 = 25 x 1. In
    // the row of month 4 the income is 1000, so the rate is worked out as 50 / 1000 = 0.05. The
    // years 1950 and 2150 of months 3 and 4 are accepted.
    QCOMPARE(quota(2), QStringLiteral("25.0000 1.0000 25.0000 0.0000"));
    QCOMPARE(quota(3), QStringLiteral("25.5000 1.0000 25.5000 0.0000"));
    QCOMPARE(quota(4), QStringLiteral("50.0000 0.0500 1000.0000 0.0000"));
    // Reads the refusals in the order they were written, which detail_id gives, so the list below
    // checks the order of the checks as well as their texts.
    const auto refusals = [&]() {
        auto d = c().OpenRecordset(QStringLiteral("SELECT related_id, descrit, obs FROM tbImportacao_Dados_Details WHERE import_id = ? "
                                                  "AND operacao_id = 3 ORDER BY detail_id"), {r.importId});
        QStringList l;
        for (; d && !d->EOF_(); d->MoveNext())
            l << QStringLiteral("%1|%2|%3").arg(d->Value(0).toLongLong()).arg(d->Value(1).toString(), d->Value(2).toString());
        return l;
    };
    // Thirteen refusals from eleven rows. The first row and the last give two each, since both
    // incomes are checked even when one has failed. A row whose member is not found stops there:
    // "ZZ" has "x" in all its other cells and still gives a single line. The code is logged as the
    // file has it, so "a7" stays in small letters though it finds the same member as "A7".
    const QStringList expected{
        QStringLiteral("501|a7|O campo REND1 não é um valor numérico válido."),
        QStringLiteral("501|a7|O campo REND2 não é um valor numérico válido."),
        QStringLiteral("0||Não foi possível determinar o associado."),
        QStringLiteral("0|ZZ|Não foi possível determinar o associado."),
        QStringLiteral("501|A7|O campo ANO não é valor numérico válido."),
        QStringLiteral("501|A7|O campo MES não é um valor numérico válido."),
        QStringLiteral("501|A7|O campo VALOR não é um valor numérico válido."),
        QStringLiteral("501|A7|O campo ANO não está num intervalo de valores válido."),
        QStringLiteral("501|A7|O campo MES não está num intervalo de valores válido."),
        QStringLiteral("501|A7|O campo VALOR tem de ser superior a ZERO."),
        QStringLiteral("501|A7|O campo REND1 tem de ser superior a ZERO."),
        QStringLiteral("501|A7|O campo REND1 não é um valor numérico válido."),
        QStringLiteral("501|A7|O campo REND2 tem de ser superior a ZERO."),
    };
    QCOMPARE(refusals(), expected);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND operacao_id = 2 AND related_id > 0"),
                   {r.importId}), 3);
    QCOMPARE(m_progress->runs().at(0).calls.first(),
             QStringLiteral("Start(14, \"Importação de dados em curso ...\", \"Importação de Quotizações\", 0)"));
    // Progress counts the rows read, not the quotas written: 14 rows advance it 14 times although
    // only 3 quotas come out.
    QCOMPARE(m_progress->runs().at(0).advances, 14);
}

void TstDuesQuotas::failureMidRun_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("protectedRun");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line"); // where the fourth record starts
    const QByteArray plain = "auxiliar;ano;mes;valor\nA7;2024;1;10\nA4;2024;1;10\nA5;2024;1;10\nA6;2024;1;10\nA7;2024;2;10\n";
    // a note over two lines and an empty line before the failing record
    const QByteArray spanning = "auxiliar;ano;mes;valor;nota\nA7;2024;1;10;\"duas\r\nlinhas\"\nA4;2024;1;10;\n\nA5;2024;1;10;\n"
                                "A6;2024;1;10;\nA7;2024;2;10;\n";
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::newRow(qPrintable(b + QStringLiteral(" protected"))) << b << true << plain << 5;
        QTest::newRow(qPrintable(b + QStringLiteral(" unprotected"))) << b << false << plain << 5;
        QTest::newRow(qPrintable(b + QStringLiteral(" protected, a record over two lines"))) << b << true << spanning << 7;
    }
}

void TstDuesQuotas::failureMidRun()
{
    QFETCH(QString, backend);
    QFETCH(bool, protectedRun);
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // the engine faults inside its own work for the fourth row's member (a unique fixed type reads the member's
    // own price from the installation's settings, which are missing)
    QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbAssociados_Defs")) >= 0);
    // Everyone gets a text that is no number and then 506 alone gets '12', so only the row of "A6"
    // leads the engine to the missing settings. The three rows before it go through.
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso2 = 'x'")) > 0);
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso2 = '12' WHERE contacto_id = 506")) == 1);
    // The document counter is read before the run because the engine draws numbers from it. In a
    // protected run it has to return to this value along with the rows.
    const qint64 counter = count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'documento_main_id'"));
    const qint64 runs = count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados"));
    auto rs = file(text);
    QVERIFY(rs);
    const QString aux = c().Scalar(QStringLiteral("SELECT auxiliar FROM tbAssociados WHERE contacto_id = 506")).toString();
    // Makes sure that the member prepared to fail is the one the file calls "A6"; otherwise the
    // line number below would be checked against the wrong record.
    QCOMPARE(aux, QStringLiteral("A6"));
    const RunOutcome r = RunQuotaImport(c(), rs.get(), quotaImport(24, protectedRun));
    QCOMPARE(int(r.kind), int(qv::Outcome::Kind::Failed));
    QVERIFY2(r.message.startsWith(QStringLiteral("A importação parou na linha %1 do ficheiro: ").arg(line)), qPrintable(r.message));
    // Holds for both kinds of run: whatever transaction was open when the engine failed has been
    // closed before the outcome comes back.
    QVERIFY(!c().InTransaction());
    if (protectedRun) {
        QVERIFY(r.message.endsWith(QStringLiteral("Nenhuma alteração ficou gravada.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados")), runs);
        QCOMPARE(count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'documento_main_id'")), counter);
    } else {
        // Each row stands or falls as a whole: three quotas, three log lines and three document
        // numbers used for the three rows before the failure. The header stays without an end
        // date, which marks the run as cut short.
        QVERIFY(r.message.endsWith(QStringLiteral("Ficaram gravadas as 3 linhas anteriores, completas; nada desta linha.")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId}), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados WHERE import_id = ? AND data_fim IS NULL"), {r.importId}), 1);
        QCOMPARE(count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'documento_main_id'")), counter + 3);
    }
}

// Drives AllocatePayment by itself, with payments on receipt 77 for December 2024 and document
// type 90. Each case starts with no documents or payments and compares four things: the payments
// written, the amount handed back, the advance asked for and the numbers drawn from the counter.
void TstDuesQuotas::allocation()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // documents of member 501, type 90 (weight 1): "owed@day" each, in date order; what a case pays, keeps and
    // asks as an advance
    const struct {
        const char* name;
        QStringList docs;
        const char* amount;
        int passes;
        QStringList paid;
        const char* remainder;
        const char* advance;
    } cases[] = {
        {"exact", {"30@5"}, "30", 1, {"30.0000"}, "0", "0"},
        {"short in order", {"10@5", "20@6"}, "15", 1, {"10.0000", "5.0000"}, "0", "0"},
        {"short, larger first", {"20@5", "10@6"}, "15", 1, {"15.0000"}, "0", "0"},
        {"excess, one pass", {"30@5"}, "50", 1, {"30.0000"}, "0", "20"},
        {"excess, two passes", {"30@5"}, "50", 2, {"30.0000"}, "20", "0"},
        {"nothing owed, one pass", {}, "40", 1, {}, "0", "40"},
        {"nothing owed, two passes", {}, "40", 2, {}, "40", "0"},
        {"nothing owed, negative", {}, "-5", 1, {}, "-5", "0"},
        {"owed, negative", {"30@5"}, "-5", 1, {}, "-5", "0"},
        {"settled, zero", {"0@5", "0@6"}, "0", 1, {"0.0000", "0.0000"}, "0", "0"},
        {"settled, positive", {"0@5"}, "7", 1, {}, "0", "7"},
        {"four decimals", {"10@5"}, "9.99999", 1, {"10.0000"}, "0", "0"},
        {"last moment of the month", {"10@31 23:59:59", "5@32"}, "10", 1, {"10.0000"}, "0", "0"},
    };
    // Runs on across the cases, so no document number is used twice even though the tables are
    // emptied each time.
    int n = 0;
    for (const auto& t : cases) {
        // Payments go first, because they point at the documents by warehouse and document number.
        QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbDocumentos_Pagamentos")) >= 0);
        QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbDocumentos")) >= 0);
        for (const QString& d : t.docs) {
            const QStringList parts = d.split(u'@');
            const QStringList when = parts.at(1).split(u' ');
            // The day is counted from 1 December, so "5" adds 4 days and "32" reaches the next
            // month. Without a time the document is set at 10:00; only the case about the month's
            // last second gives one.
            const QDateTime at = QDateTime(QDate(2024, 12, 1).addDays(when.at(0).toInt() - 1),
                                           when.size() > 1 ? QTime::fromString(when.at(1), QStringLiteral("hh:mm:ss")) : QTime(10, 0));
            QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, contacto_id, data, valor, "
                                               "total) VALUES (1, ?, 90, 501, ?, ?, ?)"),
                                {++n, at, QVariant::fromValue(money(qPrintable(parts.at(0)))), QVariant::fromValue(money(qPrintable(parts.at(0))))})
                    == 1);
        }
        QList<Currency> asked;
        AllocationInput in;
        in.armazem = 1;
        in.recibo = 77;
        in.amount = *Currency::parse(QLatin1String(t.amount));
        in.contacto = 501;
        in.ano = 2024;
        in.mes = 12;
        in.tipoDoc = 90;
        in.passes = t.passes;
        const qint64 pag = count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'pag_id'"));
        // The transaction belongs to the caller: AllocatePayment is run inside one that is opened
        // and closed here.
        QVERIFY(c().BeginTrans());
        // Stands in for the code that writes the advance. It notes the amount and answers with an
        // empty text, which means that it worked.
        const AllocationResult r = AllocatePayment(c(), in, [&asked](const Currency& a) {
            asked << a;
            return QString();
        });
        QVERIFY(c().CommitTrans());
        QVERIFY2(!r.failed(), t.name);
        QStringList paid;
        auto p = c().OpenRecordset(QStringLiteral("SELECT valor FROM tbDocumentos_Pagamentos WHERE recibo_id = 77 ORDER BY pag_id"));
        for (; p && !p->EOF_(); p->MoveNext())
            paid << Currency::fromVariant(p->Value(0))->toString();
        QVERIFY2(paid == t.paid, qPrintable(QLatin1String(t.name) + QStringLiteral(": ") + paid.join(u' ')));
        QVERIFY2(r.remainder == money(t.remainder), t.name);
        // The maker must be called exactly when the case expects an advance. One of 0 is written
        // in the table as "0" and has to show up as no call at all.
        QVERIFY2(asked.isEmpty() == (money(t.advance) == Currency()), t.name);
        if (!asked.isEmpty())
            QVERIFY2(asked.constFirst() == money(t.advance), t.name);
        // one number per payment written, none for a document the amount did not reach
        QVERIFY2(count(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'pag_id'")) == pag + paid.size(), t.name);
    }
    // a missing counter refuses the row, naming the counter
    QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbDocumentos_Pagamentos")) >= 0);
    QVERIFY(c().Execute(QStringLiteral("DELETE FROM tbContadores WHERE nome = 'pag_id'")) == 1);
    AllocationInput in;
    in.armazem = 1;
    in.recibo = 78;
    in.amount = money("10");
    in.contacto = 501;
    in.ano = 2024;
    in.mes = 12;
    in.tipoDoc = 90;
    QVERIFY(c().BeginTrans());
    // Nothing is billed differently here; only the counter row is gone. The allocation has to come
    // back as failed, with a message that names the counter, and the caller then rolls back.
    const AllocationResult r = AllocatePayment(c(), in, [](const Currency&) { return QString(); });
    c().RollbackTrans();
    QVERIFY(r.failed());
    QCOMPARE(r.message, MissingCounter(QStringLiteral("pag_id")));
}

// Calls SettleRow one row at a time on one SettlementRun, so the steps depend on each other: the
// first row creates the run's receipt and the later ones find it in run.recibo, along with the
// quota that the rows before them left.
void TstDuesQuotas::settlement()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, auxiliar) VALUES (9, 'Empresa Nove', 'EMP1')")) == 1);
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (501, '2024-03-01 00:00:00', 500, 0)")) == 1);
    DuesEngine engine(c());
    QVERIFY(engine.Login(m_user, m_password));
    // The run's window is March 2024. The texts of the year and month, the company's auxiliar and
    // the type's text make up the receipt's name, checked below as "2024 03 EMP1 Quota Mensal"
    // with the month in two digits.
    SettlementRun run;
    run.tipoId = 20;
    run.tipoText = QStringLiteral("Quota Mensal");
    run.tipoDoc = 90;
    run.windowAno = 2024;
    run.windowMes = 3;
    run.anoText = QStringLiteral("2024");
    run.mesText = QStringLiteral("3");
    run.empresaId = 9;
    run.armazem = 1;
    run.user = m_user;
    run.password = m_password;
    QList<Currency> advances;
    const AdvanceMaker advance = [&advances](const Currency& a) {
        advances << a;
        return QString();
    };
    // Settles one row in its own transaction. The amount is given without its sign and the sign
    // beside it, so a payment of -50 is written as "50" and -1.
    const auto settle = [&](qint32 member, int ano, int mes, const char* amount, int sign) {
        SettlementRow row;
        row.member = member;
        row.ano = ano;
        row.mes = mes;
        row.amount = money(amount);
        row.sign = sign;
        row.rend1 = money("500");
        c().BeginTrans();
        const SettlementResult r = SettleRow(c(), engine, run, row, advance);
        c().CommitTrans();
        return r;
    };
    const auto quota = [&](qint32 member, int mes) {
        return Currency::fromVariant(c().Scalar(QStringLiteral("SELECT valor FROM tbAssociados_Quotas WHERE contacto_id = ? AND ano = 2024 "
                                                               "AND mes = ? AND tipo_id = 20"), {member, mes}))
            .value_or(Currency::fromUnits(-99));
    };
    // an existing quota of 30 is rewritten with the payment; a second row of the pass adds to it, sign or not
    qint32 id = 0;
    QString fault;
    QCOMPARE(engine.ProcessarQuota(501, id, 20, money("30"), 2024, 3, Currency::fromUnits(1), money("30"), {}, false, &fault), QString());
    // Clears the mark that a quota belongs to a pass in progress, so the quota just billed looks
    // like one from before the run. The first payment then replaces its 30 with 25, and the rows
    // after it add: 25 + 10 = 35, then 35 + 5 = 40.
    QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados_Quotas SET inprogress = 0")) >= 0);
    SettlementResult r = settle(501, 2024, 3, "25", 1);
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    QCOMPARE(quota(501, 3), money("25"));
    // The receipt is made when the first row needs it, and its number is kept in the run for the
    // rows that follow.
    QVERIFY(run.recibo != 0);
    QCOMPARE(c().Scalar(QStringLiteral("SELECT nome FROM tbDocumentos_Recibos WHERE recibo_id = ?"), {run.recibo}).toString(),
             QStringLiteral("2024 03 EMP1 Quota Mensal"));
    r = settle(501, 2024, 3, "10", -1);
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    QCOMPARE(quota(501, 3), money("35"));
    // the first row paid the quota's document on the run's receipt; the negative one placed nothing
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE recibo_id = ?"), {run.recibo}), 1);

    // payments of the month on another receipt refuse the row (FXDividas); those on the run's own do not count
    r = settle(501, 2024, 3, "5", 1);
    QCOMPARE(int(r.kind), int(qv::Outcome::Kind::Done));
    QCOMPARE(quota(501, 3), money("40"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos WHERE recibo_id = ?"), {run.recibo}), 2);
    const qint32 own = run.recibo;
    // Forgetting the receipt makes the payments just written look like those of another one, so
    // the same row that passed a moment ago is now refused. The number is put back afterwards, as
    // the later steps still belong to this run.
    run.recibo = 0;
    r = settle(501, 2024, 3, "5", 1);
    // undo is false: the refusal came before the row wrote anything, so the caller has nothing to
    // take back.
    QVERIFY(r.refused() && !r.undo);
    QCOMPARE(r.message, SettlementText::Pagamentos(QStringLiteral("Quota Mensal")));
    QCOMPARE(r.related, 501);
    run.recibo = own;

    // no quota of the month and no automatic adjustment: refused, by whether the member subscribes the modality
    run.autoUpdate = false;
    // Member 504 has no quota for March, and with autoUpdate off the engine may not be asked to
    // make one. The flag is turned on again for the steps below.
    r = settle(504, 2024, 3, "5", 1);
    QCOMPARE(r.message, SettlementText::Modalidade(QStringLiteral("Quota Mensal")));
    run.autoUpdate = true;

    // another period: a quota of 40 updated downwards by a negative payment of 50 stops at 0
    QCOMPARE(engine.ProcessarQuota(504, id = 0, 20, money("40"), 2024, 1, Currency::fromUnits(1), money("40"), {}, false, &fault), QString());
    run.anterioresActualizar = true;
    r = settle(504, 2024, 1, "50", -1);
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    QCOMPARE(quota(504, 1), Currency());
    // another period without a quota: the engine writes one of 0, then the negative payment is refused
    r = settle(504, 2024, 2, "50", -1);
    QCOMPARE(r.message, SettlementText::Negativo());
    // A quota of 0 and a missing one differ here, because the lambda gives -99 for the latter. The
    // engine's quota was written and stays, even though the payment was refused.
    QCOMPARE(quota(504, 2), Currency());
    // Not one of the rows above asked for an advance, the refused and the negative ones included.
    QVERIFY(advances.isEmpty());
}

// Calls CheckPaymentsImport directly, without a database. Each step repairs what the step before
// complained about, so the message that comes next shows the order of the checks: file, columns,
// year, month, company, warehouse.
void TstDuesQuotas::paymentsChecks()
{
    // the checks before anything is written, in their order, with their texts
    QTemporaryDir dir;
    const QString stop = QStringLiteral("\n\r\n\rNão é possivel continuar a operação.");
    PaymentsImportOptions o;
    o.ano = QStringLiteral("2024");
    o.mes = QStringLiteral("3");
    o.empresaId = 9;
    // the company is locked once the checks have got past it
    bool companyPassed = false;
    // Takes o by reference, so each call sees the options as the test has changed them since.
    // companyPassed is only ever set by the check and not cleared here, so it may be compared with
    // false only up to the first pass beyond the company.
    const auto check = [&](const QByteArray& text) {
        auto rs = file(text);
        return CheckPaymentsImport(rs.get(), o, &companyPassed);
    };
    QCOMPARE(CheckPaymentsImport(nullptr, o).message, QStringLiteral("Erro: Existe um problema com os dados recebidos."));
    QCOMPARE(check("valor\n1\n").message,
             QStringLiteral("No ficheiro de origem tem de estar definino a coluna com os dados do campo 'NO_EMPRESA'.") + stop);
    QCOMPARE(check("No_Empresa\n1\n").message,
             QStringLiteral("No ficheiro de origem tem de estar definino a coluna com os dados do campo 'PAGAMENTO'.") + stop);
    // The column of incomes is asked for only with this option on. It is turned off again so that
    // the file called good, which has no such column, gets past the columns.
    o.rendimento = true;
    QCOMPARE(check("no_empresa;valor\n1;1\n").message,
             QStringLiteral("No ficheiro de origem tem de estar definino a coluna com os dados do campo 'RENDIMENTO'.\n\r\n\rNão é possivel "
                            "continuar a operação com esta opção selecionada."));
    o.rendimento = false;
    const QByteArray good = "no_empresa;valor\n1;1\n";
    // The years 2200 and 1950 get as far as the month's message, so the range includes both, while
    // 1949 and 2201 are refused.
    for (const auto& [ano, mes, message] : {std::tuple{"x", "3", "Tem de indicar um valor válido para o ANO."},
                                           std::tuple{"1949", "3", "O campo ANO não está num intervalo de valores válido."},
                                           std::tuple{"2201", "3", "O campo ANO não está num intervalo de valores válido."},
                                           std::tuple{"2200", "x", "Tem de indicar um valor válido para o MES."},
                                           std::tuple{"1950", "13", "O campo MES não está num intervalo de valores válido."}}) {
        o.ano = QLatin1String(ano);
        o.mes = QLatin1String(mes);
        QCOMPARE(check(good).message, QString::fromUtf8(message) + stop);
        QVERIFY(!companyPassed);
    }
    o.ano = QStringLiteral("2024");
    o.mes = QStringLiteral("3");
    o.empresaId = QVariant();
    QCOMPARE(check(good).message, PaymentsText::SemEmpresa());
    QVERIFY(!companyPassed);
    o.empresaId = 9;
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
    // The sandbox registry has no warehouse yet, since open() was not called. The company is
    // already accepted at this point, which is when the window locks it.
    QCOMPARE(check(good).message, PaymentsText::SemArmazem() + stop);
    QVERIFY(companyPassed);
    // A text that is no number and the number 0 get the same message, which differs from the one
    // for a missing value.
    for (const char* bad : {"x", "0"}) {
        modRegistry::DefinirValorString(key, QStringLiteral("Armazem"), QLatin1String(bad));
        QCOMPARE(check(good).message, PaymentsText::ArmazemInvalido() + stop);
    }
    modRegistry::DefinirValorString(key, QStringLiteral("Armazem"), QStringLiteral("3"));
    const RunOutcome r = check(good);
    QCOMPARE(int(r.kind), int(qv::Outcome::Kind::Done));
    // The accepted check hands the warehouse number back in id, so the caller need not read the
    // registry again.
    QCOMPARE(r.id, 3);
}

// Runs a protected payments import of five lines with the real advance documents behind it, then
// the same file again. The first run covers an exact, a short and an excess payment, an amount
// that is no number and an unknown number; the second has to leave payments and documents as they
// were.
void TstDuesQuotas::paymentsRun()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // company EMP1 with four members numbered in it (one stored with blanks around), their March quotas of 30
    QVERIFY(c().Execute(QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, auxiliar) VALUES (9, 'Empresa Nove', 'EMP1')")) == 1);
    // 501 is stored as " 001 " and the file says "001", so the lookup has to ignore the blanks
    // around the stored number.
    for (const auto& [member, number] : {std::pair{501, " 001 "}, std::pair{504, "002"}, std::pair{505, "003"}, std::pair{506, "004"}}) {
        QVERIFY(c().Execute(QStringLiteral("UPDATE tbAssociados SET empresa_id = 9, no_empresa = ? WHERE contacto_id = ?"),
                            {QLatin1String(number), member}) == 1);
        DuesEngine engine(c());
        QVERIFY(engine.Login(m_user, m_password));
        qint32 id = 0;
        QString fault;
        QCOMPARE(engine.ProcessarQuota(member, id, 20, money("30"), 2024, 3, Currency::fromUnits(1), money("30"), {}, false, &fault), QString());
    }
    const QByteArray sample = "no_empresa;nome;valor\n001;Ana;30,00\n002;Carla;20,00\n003;Duarte;50,00\n004;Eva;x\n999;Ninguém;10,00\n";
    const PaymentsImportOptions o = payments({{20, QStringLiteral("Quota Mensal")}}, false, true);
    const QString user = m_user;
    // Puts the library's own advance function behind the callback and reduces its result to what
    // the run expects: an empty text when done, the message otherwise. The user is captured by
    // copy, as the callback is kept and used for both runs.
    const AdvanceDocuments advances = [user](qv::db::Connection& conn, qint32 armazem, qint32 recibo, const Currency& amount, qint32 contacto) {
        int contact = contacto;
        const qv::dues::AdvanceResult r = qv::dues::AdjustPagamentoCriarDocumento(conn, armazem, recibo, amount, 1, contact, user);
        return r.done() ? QString() : r.message;
    };
    auto rs = file(sample);
    // PostgreSQL: one round trip per statement of the run (no savepoint, each text prepared once)
    std::optional<qv::test::StatementLog> sent;
    if (backend == QLatin1String("postgres"))
        sent.emplace(c());
    RunOutcome r = RunPaymentsImport(c(), *rs, o, advances);
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    if (sent) {
        QVERIFY2(sent->ok(), qPrintable(sent->error()));
        const QStringList run = sent->take();
        // An empty log would show no overhead either, so the comparison below says something only
        // if the run's statements were really recorded.
        QVERIFY(run.size() > 20);
        QCOMPARE(qv::test::StatementLog::overhead(run), QString());
        sent.reset();
    }
    // The newest receipt is the run's own, because the run makes one for its only type.
    const qint64 receipt = count(QStringLiteral("SELECT MAX(recibo_id) FROM tbDocumentos_Recibos"));
    QCOMPARE(c().Scalar(QStringLiteral("SELECT nome FROM tbDocumentos_Recibos WHERE recibo_id = ?"), {receipt}).toString(),
             QStringLiteral("2024 03 EMP1 Quota Mensal"));
    // Lists what a member paid on that receipt, in the order it was written. Documents are matched
    // by warehouse and number together, as the number alone does not identify one.
    const auto paid = [&](qint32 member) {
        auto p = c().OpenRecordset(QStringLiteral("SELECT p.valor FROM tbDocumentos_Pagamentos p JOIN tbDocumentos d ON d.armazem_id = "
                                                  "p.armazem_id AND d.documento_main_id = p.documento_main_id WHERE d.contacto_id = ? AND "
                                                  "p.recibo_id = ? ORDER BY p.pag_id"),
                                   {member, receipt});
        QStringList l;
        for (; p && !p->EOF_(); p->MoveNext())
            l << Currency::fromVariant(p->Value(0))->toString();
        return l.join(u' ');
    };
    QCOMPARE(paid(501), QStringLiteral("30.0000"));                // exact
    QCOMPARE(paid(504), QStringLiteral("20.0000"));                // short
    // 505 owed 30 and paid 50: 30 settles the quota and the other 20 is paid on an advance
    // document. The count below finds two documents of the advance types for this member.
    QCOMPARE(paid(505), QStringLiteral("30.0000 20.0000"));        // excess: the quota, then the paid advance
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id WHERE "
                                  "d.contacto_id = 505 AND (t.adiantamento <> 0 OR t.adiantamento_credito <> 0)")), 2);
    auto refusals = c().OpenRecordset(QStringLiteral("SELECT related_id, descrit, obs FROM tbImportacao_Dados_Details WHERE import_id = ? "
                                                     "ORDER BY detail_id"), {r.importId});
    QStringList log;
    for (; refusals && !refusals->EOF_(); refusals->MoveNext())
        log << QStringLiteral("%1|%2|%3").arg(refusals->Value(0).toLongLong()).arg(refusals->Value(1).toString(), refusals->Value(2).toString());
    // A refused amount is logged with the member found (506), the value as 0,00 and the file's own
    // text at the end. An unknown number has no member, so related_id is 0 and only the number and
    // name from the file identify the line.
    QCOMPARE(log, (QStringList{QStringLiteral("506|4 - Eva (valor: 0,00, 2024-3)|O campo VALOR não é um valor numérico válido: x"),
                               QStringLiteral("0|999 - Ninguém|Não foi possível determinar o associado pelo Nº de Empresa Indicado.")}));
    // The marks that let a second line add to a quota must be gone when the run ends, or the next
    // run would add to quotas it should replace.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE inprogress <> 0")), 0);
    QCOMPARE(m_progress->runs().size(), 1);
    QCOMPARE(m_progress->runs().at(0).calls.first(),
             QStringLiteral("Start(5, \"Importação de dados em curso (Quota Mensal)...\", \"Importação de Quotizações\", 0)"));
    QCOMPARE(m_progress->runs().at(0).advances, 5);

    // the same file again: every member's month has payments on another receipt, nothing is paid or advanced
    const qint64 payments = count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos"));
    const qint64 documents = count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos"));
    rs = file(sample);
    r = RunPaymentsImport(c(), *rs, o, advances);
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    const QString again = SettlementText::Pagamentos(QStringLiteral("Quota Mensal"));
    // Three and not five: 501, 504 and 505 are stopped by the payments of the first run, while the
    // lines of 506 and 999 are refused for their own reasons. 504 still owes 10 and is refused all
    // the same.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ? AND obs = ?"), {r.importId, again}), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos_Pagamentos")), payments);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos")), documents);
}

// Pays two quota types from one file. Each type is a pass over the same rows, and what one pass
// leaves of a row's amount goes on to the next. A last pass turns what is still left into an
// advance.
void TstDuesQuotas::paymentsPasses()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    // two types billed on two document types: 30 and 10 for the month; one row pays 50
    for (const char* sql : {"INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (96, 'Outra quota', 1, '96_no')",
                            "INSERT INTO tbContadores (nome, contador) VALUES ('96_no', 1)",
                            "INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, tipo_doc_id, unica, quota_fixa, quota_valor, campo_tipo, "
                            "campo_intervalo) VALUES (25, 'Outra', 96, 0, 1, 10, 2, 'activo')"})
        QVERIFY2(c().Execute(QLatin1String(sql)) == 1, sql);
    seedCompany();
    if (QTest::currentTestFailed())
        return;
    {
        // seedCompany has billed 501 for type 20; this adds the 10 of type 25 for the same month,
        // so the member owes 40 on two documents.
        DuesEngine engine(c());
        QVERIFY(engine.Login(m_user, m_password));
        QString fault;
        qint32 id = 0;
        QCOMPARE(engine.ProcessarQuota(501, id, 25, money("10"), 2024, 3, Currency::fromUnits(1), money("10"), {}, false, &fault), QString());
    }
    PaymentsImportOptions o = payments({{20, QStringLiteral("Fixa lote")}, {25, QStringLiteral("Outra")}}, false, false);
    QList<int> passes; // told as each pass starts, in list order
    o.passStarts = [&passes](int pass) { passes << pass; };
    QList<Currency> advanced;
    // Notes the advances of 501 only and writes no document, which is why the payments table below
    // holds just the two quota payments.
    const AdvanceDocuments advances = [&advanced](qv::db::Connection&, qint32, qint32, const Currency& amount, qint32 contacto) {
        if (contacto == 501)
            advanced << amount;
        return QString();
    };
    auto rs = file("no_empresa;valor\n001;50,00\n002;0\n");
    // unprotected, each row its own transaction: still one round trip per statement on PostgreSQL
    std::optional<qv::test::StatementLog> sent;
    if (backend == QLatin1String("postgres"))
        sent.emplace(c());
    const RunOutcome r = RunPaymentsImport(c(), *rs, o, advances);
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    if (sent) {
        QVERIFY2(sent->ok(), qPrintable(sent->error()));
        QCOMPARE(qv::test::StatementLog::overhead(sent->take()), QString());
        sent.reset();
    }
    // the first type takes 30, the second 10 of the 20 left, the last 10 becomes the advance
    auto p = c().OpenRecordset(QStringLiteral("SELECT valor FROM tbDocumentos_Pagamentos ORDER BY pag_id"));
    QStringList paid;
    for (; p && !p->EOF_(); p->MoveNext())
        paid << Currency::fromVariant(p->Value(0))->toString();
    QCOMPARE(paid, (QStringList{QStringLiteral("30.0000"), QStringLiteral("10.0000")}));
    // 50 - 30 - 10 = 10, asked for once. An advance made at the end of the first pass would have
    // been 20 and left the second type unpaid.
    QCOMPARE(advanced, QList<Currency>{money("10")});
    QCOMPARE(passes, (QList<int>{0, 1}));
    // the file is read as it came: its cell keeps the amount; a zero amount with two types leaves no trace
    rs->MoveFirst();
    QCOMPARE(rs->Value(QStringLiteral("valor")).toString(), QStringLiteral("50,00"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId}), 0);
    // One progress run for each type and a third for the advances, though passStarts was told only
    // of passes 0 and 1.
    QCOMPARE(m_progress->runs().size(), 3);
    QCOMPARE(m_progress->runs().at(2).message, QStringLiteral("Importação de dados em curso (Verificar Adiantamentos)..."));
}

// The month's quotas are read for the whole pass at once: a member's second line reads its quota as the first
// line left it (the second payment adds to the quota), and a member without one gets it made.
void TstDuesQuotas::paymentsSameMember()
{
    QFETCH(QString, backend);
    if (!open(backend))
        QV_REQUIRE_DATABASE(*m_db);
    seedCompany();
    if (QTest::currentTestFailed())
        return;
    // Makes sure that 504 starts without a quota; otherwise the 15 below would not show that the
    // run made one.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas WHERE contacto_id = 504 AND ano = 2024 AND mes = 3")), 0);
    // autoUpdate is on, as the run may make the missing quota of 504 only with it; settlement()
    // shows the refusal without it.
    const PaymentsImportOptions o = payments({{20, QStringLiteral("Quota Mensal")}}, true, true);
    const AdvanceDocuments advances = [](qv::db::Connection&, qint32, qint32, const Currency&, qint32) { return QString(); };
    auto rs = file("no_empresa;valor\n001;30,00\n002;15,00\n001;20,00\n");
    const RunOutcome r = RunPaymentsImport(c(), *rs, o, advances);
    QVERIFY2(r.kind == qv::Outcome::Kind::Done, qPrintable(r.message));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {r.importId}), 0);
    // Joins the values of every quota found, so a second quota made by mistake for the same month
    // would show as two amounts instead of one.
    const auto quota = [&](qint32 member) {
        auto q = c().OpenRecordset(QStringLiteral("SELECT valor FROM tbAssociados_Quotas WHERE contacto_id = ? AND ano = 2024 AND mes = 3 "
                                                  "AND tipo_id = 20"),
                                   {member});
        QStringList l;
        for (; q && !q->EOF_(); q->MoveNext())
            l << Currency::fromVariant(q->Value(0))->toString();
        return l.join(u' ');
    };
    // The first line replaces the billed 30 with its own 30 and the third adds 20, giving 50. A
    // quota read before the first line and not refreshed would have ended at 20.
    QCOMPARE(quota(501), QStringLiteral("50.0000"));
    QCOMPARE(quota(504), QStringLiteral("15.0000"));
}

// Supplies main() and runs the slots above. The moc file is included after it because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_MAIN(TstDuesQuotas)
#include "tst_duesquotas.moc"
