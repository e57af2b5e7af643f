// Many calls of the quota engine at once (ProcessarQuotasOn, the batch run's road) on both backends: a group
// writes what the same calls one by one write, refusals and signatures included; a fault at one member leaves
// those before it written and fails the rest; the round trips of a group do not grow with its members.
#include "connection.h"
#include "counters.h"
#include "duesfixture.h"
#include "modregistry.h"
#include "membershiplibrary.h"
#include "quotaengine.h"
#include "roundtrips.h"
#include "schemadatabase.h"
#include "signer.h"
#include "testsupport.h"
#include <QProcess>
#include <QtTest>

using namespace qv::membership;
using qv::Currency;

namespace {

Currency money(const char* text)
{
    return *Currency::parse(QLatin1String(text));
}

modCode::QuotaRequest request(qint32 contacto, qint32 tipo, const char* valor)
{
    modCode::QuotaRequest r;
    r.contactId = contacto;
    r.tipoId = tipo;
    r.value = money(valor);
    r.ano = 2024;
    r.mes = 6;
    r.silent = true;
    return r;
}

/** An answer as one text: the outcome, the message, and whether a quota came with it. */
QString answer(const modCode::QuotaResult& r)
{
    return QStringLiteral("%1|%2|%3|%4").arg(int(r.outcome.kind)).arg(r.text).arg(r.quotaId > 0 ? QStringLiteral("quota") : QStringLiteral("none")).arg(r.value.toString());
}

} // namespace

class TstQuotaGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void groupAsOneByOne_data() { qv::test::AddBackendRows(); }
    void groupAsOneByOne();
    void faultInGroup_data();
    void faultInGroup();
    void roundTrips();

private:
    bool fresh(const QString& backend);
    /** What the engine writes, row by row (keys the server draws left out, their order kept). */
    QStringList snapshot();
    qv::test::SandboxDirs m_dirs;
    std::map<QString, std::unique_ptr<qv::test::SchemaDatabase>> m_dbs;
    qv::test::ScopedPrompter m_prompter;
    qv::db::Connection* m_c = nullptr;
};

void TstQuotaGroups::initTestCase()
{
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
            continue;
        auto d = std::make_unique<qv::test::SchemaDatabase>(b);
        QVERIFY2(d->ok(), qPrintable(d->error()));
        m_dbs[b] = std::move(d);
    }
}

void TstQuotaGroups::cleanupTestCase()
{
    m_dbs.clear();
}

bool TstQuotaGroups::fresh(const QString& backend)
{
    auto it = m_dbs.find(backend);
    if (it == m_dbs.end())
        return false;
    m_c = &it->second->connection();
    if (m_c->InTransaction())
        m_c->RollbackTrans();
    const QString e = duesfixture::Apply(*m_c, QStringLiteral("ana"));
    if (!e.isEmpty())
        qWarning("%s", qPrintable(e));
    modRegistry::DefinirValorString(MainKey(), QStringLiteral("Armazem"), QStringLiteral("1"));
    return true;
}

QStringList TstQuotaGroups::snapshot()
{
    QStringList rows;
    const auto take = [&](const QString& sql) {
        auto rs = m_c->OpenRecordset(sql);
        if (!rs) {
            rows << QStringLiteral("failed: ") + sql;
            return;
        }
        for (; !rs->EOF_(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->FieldCount(); ++i)
                cells << rs->Value(i).toString();
            rows << cells.join(u'|');
        }
    };
    take(QStringLiteral("SELECT armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, finalizado, imprimido, "
                        "anulado, utilizador_id, cond_pag_id, created_by, nome, genero_id, morada, cod_postal, localidade, contribuinte, "
                        "valor, iva, desconto, desconto_perc, total, centro_id, hash, hash_in FROM tbDocumentos ORDER BY documento_main_id"));
    take(QStringLiteral("SELECT armazem_id, documento_main_id, documento_item_id, produto_id, codigo, nome, preco, taxa_iva, iva_id, "
                        "desconto, quantidade, tipo_detail_id, centro_id FROM tbDocumentos_Details ORDER BY documento_item_id"));
    take(QStringLiteral("SELECT contacto_id, data, ano, mes, tipo_id, rend1, rend2, taxa, valor, documento_main_id, armazem_id, "
                        "inprogress FROM tbAssociados_Quotas ORDER BY quota_id"));
    take(QStringLiteral("SELECT contacto_id, data, rend1, rend2, inprogress FROM tbAssociados_Rendimentos ORDER BY rend_id"));
    take(QStringLiteral("SELECT contacto_id, rend1, rend2 FROM tbAssociados ORDER BY contacto_id"));
    take(QStringLiteral("SELECT nome, contador, hash, hash_inprogress FROM tbContadores ORDER BY nome"));
    return rows;
}

// One run of requests, one by one and then as groups, each in a transaction of the caller's: the same rows, the
// same numbers and signatures in the same order, the same counters and the same answers. The requests mix a
// single type with the member's own price, its rule refusing, a member without contact data, an entry refusal,
// a duplicate within the group, a blocked value and a rounded one; a type of which a member takes two quotas; an
// income type with the month's row replaced and one made; a modality with and without the subscription; and a
// request of the first type again after the others.
void TstQuotaGroups::groupAsOneByOne()
{
    QFETCH(QString, backend);
    if (!fresh(backend))
        QSKIP("PostgreSQL is not available");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    QVERIFY(openssl.waitForFinished(30000));
    QVERIFY(qv::fiscal::StoreSigningKey(QString::fromLatin1(openssl.readAllStandardOutput())));
    for (const char* sql : {"UPDATE tbDocumentos_Tipos SET invoice_type_id = 1 WHERE tipo_doc_id = 90",
                            "UPDATE tbAssociados_Defs SET no_diverso2_base_for_quotas = 1",
                            "INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2) VALUES (501, '2024-06-03 00:00:00', 500, 50)"})
        QVERIFY2(m_c->Execute(QLatin1String(sql)) >= 0, sql);
    QList<modCode::QuotaRequest> requests;
    requests << request(501, duesfixture::Fixa, "25") << request(502, duesfixture::Fixa, "25") << request(503, duesfixture::Fixa, "30")
             << request(599, duesfixture::Fixa, "25") << request(504, duesfixture::Fixa, "0");
    requests << request(501, duesfixture::Fixa, "25");
    requests.last().silent = false;
    requests << request(504, duesfixture::Fixa, "-1");
    requests.last().allowZero = true;
    requests << request(504, duesfixture::Fixa, "12.125");
    requests << request(501, duesfixture::Livre, "8") << request(501, duesfixture::Livre, "8") << request(503, duesfixture::Livre, "8");
    for (const auto& [who, r1, r2] : {std::tuple{501, "1000", "200"}, std::tuple{504, "100", "-20"}}) {
        requests << request(who, duesfixture::Rendimentos, "60");
        requests.last().rend1 = money(r1);
        requests.last().rend2 = money(r2);
        requests.last().taxa = money("0.05");
    }
    requests << request(504, duesfixture::Modalidade, "10") << request(501, duesfixture::Modalidade, "10")
             << request(502, duesfixture::Fixa, "25");

    const QStringList before = snapshot();
    modCode::RunCache cache;
    QStringList oneByOne, grouped;
    QVERIFY(m_c->BeginTrans(qv::db::TransactionMode::AllOrNothing));
    for (const modCode::QuotaRequest& r : requests)
        oneByOne << answer(modCode::ProcessarQuotaOn(*m_c, QStringLiteral("ana"), r, &cache));
    const QStringList single = snapshot();
    QVERIFY(m_c->RollbackTrans());
    QCOMPARE(snapshot(), before);
    QVERIFY(m_c->BeginTrans(qv::db::TransactionMode::AllOrNothing));
    for (const modCode::QuotaResult& r : modCode::ProcessarQuotasOn(*m_c, QStringLiteral("ana"), requests, &cache))
        grouped << answer(r);
    QCOMPARE(grouped, oneByOne);
    QCOMPARE(snapshot(), single);
    QVERIFY(m_c->CommitTrans());
    // what the run wrote, as the calls one by one answered it
    QCOMPARE(oneByOne.at(0), QStringLiteral("0||quota|12.0000"));               // the member's own price
    QCOMPARE(oneByOne.at(4), QStringLiteral("1|%1|none|0.0000").arg(modCode::Msg::ValorZero()));
    QCOMPARE(oneByOne.at(5), QStringLiteral("1|%1|none|12.0000").arg(modCode::Msg::Existe(6, 2024)));
    QCOMPARE(oneByOne.at(6), QStringLiteral("1|%1|none|-1.0000").arg(modCode::Msg::Bloqueada()));
    QCOMPARE(oneByOne.at(13), QStringLiteral("1|%1|none|10.0000").arg(modCode::Msg::Modalidade()));
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")).toInt(), 9);
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT COUNT(DISTINCT hash) FROM tbDocumentos")).toInt(), 9);
}

void TstQuotaGroups::faultInGroup_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("written"); // quotas the group leaves in the caller's transaction
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        // the third member's own price needs the installation's settings, which are missing
        QTest::addRow("%s own price", qPrintable(b)) << b << "price" << 2;
        // the block of document ids runs into a document of the month before
        QTest::addRow("%s document id taken", qPrintable(b)) << b << "document" << 0;
    }
}

// A fault at one member of a group: those before it are written whole when the fault is the member's own, and
// the whole group fails when a statement of the month fails; every answer from the failing one on is Failed
// with the fault, and after the caller's rollback nothing stays.
void TstQuotaGroups::faultInGroup()
{
    QFETCH(QString, backend);
    QFETCH(QString, fault);
    QFETCH(int, written);
    if (!fresh(backend))
        QSKIP("PostgreSQL is not available");
    if (fault == QLatin1String("price")) {
        QVERIFY(m_c->Execute(QStringLiteral("DELETE FROM tbAssociados_Defs")) >= 0);
        QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso2 = 'x'")) > 0);
        QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbAssociados SET no_diverso2 = '12' WHERE contacto_id = 504")) == 1);
    } else {
        modCode::QuotaRequest before = request(501, duesfixture::Fixa, "25");
        before.mes = 5;
        QVERIFY(modCode::ProcessarQuotaOn(*m_c, QStringLiteral("ana"), before).outcome.done());
        QVERIFY(m_c->Execute(QStringLiteral("UPDATE tbContadores SET contador = 100 WHERE nome = 'documento_main_id'")) == 1);
    }
    const QString state = snapshot().join(u'\n');
    QList<modCode::QuotaRequest> requests{request(501, duesfixture::Fixa, "25"), request(503, duesfixture::Fixa, "25"),
                                          request(504, duesfixture::Fixa, "25"), request(502, duesfixture::Livre, "8")};
    QVERIFY(m_c->BeginTrans(qv::db::TransactionMode::AllOrNothing));
    const QList<modCode::QuotaResult> out = modCode::ProcessarQuotasOn(*m_c, QStringLiteral("ana"), requests);
    QCOMPARE(out.size(), requests.size());
    for (int i = 0; i < out.size(); ++i)
        QCOMPARE(out.at(i).outcome.failed(), i >= written);
    if (fault == QLatin1String("price")) {
        QCOMPARE(out.at(2).outcome.message, QStringLiteral("A tabela tbAssociados_Defs não tem registos."));
        QCOMPARE(out.at(3).outcome.message, out.at(2).outcome.message); // not processed
        QCOMPARE(m_c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")).toInt(), written);
    }
    QVERIFY(m_c->RollbackTrans());
    QCOMPARE(snapshot().join(u'\n'), state);
}

// PostgreSQL: a group of forty members makes as many round trips as a group of ten, a few in all.
void TstQuotaGroups::roundTrips()
{
    if (!fresh(QStringLiteral("postgres")))
        QSKIP("PostgreSQL is not available");
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id) SELECT 1000 + i, 'Sócio ' || i, 1 "
                                        "FROM generate_series(0, 54) i")) == 55);
    QVERIFY(m_c->Execute(QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio) SELECT 1000 + i, CAST(1000 + i AS TEXT) "
                                        "FROM generate_series(0, 54) i")) == 55);
    const auto members = [](int first, int n) {
        QList<modCode::QuotaRequest> rs;
        for (int i = 0; i < n; ++i)
            rs << request(first + i, duesfixture::Fixa, "25");
        return rs;
    };
    modCode::RunCache cache;
    qv::test::RoundTripCounter trips(*m_c);
    QVERIFY(trips.ok());
    QVERIFY(m_c->BeginTrans(qv::db::TransactionMode::AllOrNothing));
    QList<qint64> made;
    for (const auto& [first, n] : {std::pair{1000, 5}, std::pair{1005, 10}, std::pair{1015, 40}}) {
        trips.reset();
        for (const modCode::QuotaResult& r : modCode::ProcessarQuotasOn(*m_c, QStringLiteral("ana"), members(first, n), &cache))
            QVERIFY2(r.outcome.done(), qPrintable(r.outcome.message));
        made << trips.count();
    }
    QVERIFY(m_c->CommitTrans());
    QCOMPARE(m_c->Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")).toInt(), 55);
    QCOMPARE(made.at(2), made.at(1));
    QVERIFY2(made.at(1) <= 20, qPrintable(QString::number(made.at(1))));
}

QTEST_GUILESS_MAIN(TstQuotaGroups)
#include "tst_quotagroups.moc"
