// QvDuesBench: one month of one fixed quota type for N members (default 50,000) through
// QvMembership.Quotas.ProcessarQuota inside one transaction the caller holds, against writing the same headers,
// lines and quotas with one INSERT ... SELECT per table, on each backend. Prints the ratio against the limit
// (5x); when it is not reached, the share of the engine's time per step.
//   QvDuesBench [members]      PostgreSQL is measured when QV_TEST_PG_HOST is set.
#include "dataenv.h"
#include "logins.h"
#include "membershiplibrary.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "quotaengine.h"
#include "quotasclass.h"
#include "testsupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace qv::membership;

namespace {

constexpr double Limit = 5.0;
constexpr int FirstId = 100000;

bool run(qv::db::Connection& c, const QString& sql)
{
    if (c.Execute(sql) >= 0)
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(c.LastErrorText()));
    return false;
}

/** Members FirstId .. FirstId + n - 1 with contacts, a fixed single type, its document type and counters. */
bool prepare(qv::db::Connection& c, int n)
{
    const QString series = QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ").arg(n - 1);
    for (const char* t : {"tbAssociados_Quotas", "tbDocumentos_Details", "tbDocumentos", "tbDocumentos_Pagamentos"})
        if (!run(c, QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))))
            return false;
    return run(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, no_contribuinte) ") + series
                      + QStringLiteral("SELECT %1 + i, 'Sócio ' || CAST(i AS VARCHAR(10)), 1, '5' || CAST(i AS VARCHAR(10)) FROM s").arg(FirstId))
        && run(c, QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio, activo) ") + series
                      + QStringLiteral("SELECT %1 + i, CAST(i AS VARCHAR(10)), 1 FROM s").arg(FirstId))
        && run(c, QStringLiteral("DELETE FROM tbDocumentos_Tipos WHERE tipo_doc_id = 990"))
        && run(c, QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name) VALUES (990, 'Quota', 1, '990_no')"))
        && run(c, QStringLiteral("DELETE FROM tbAssociados_Quotas_Tipos WHERE tipo_id = 990"))
        && run(c, QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, tipo_doc_id, unica, quota_fixa, quota_valor, "
                                 "campo_tipo, campo_intervalo) VALUES (990, 'Quota mensal', 990, 1, 1, 12.5, 1, 'data_rescisao')"))
        && run(c, QStringLiteral("DELETE FROM tbContadores WHERE nome IN ('documento_main_id', 'documento_item_id', '990_no')"))
        && run(c, QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('documento_main_id', 1000000)"))
        && run(c, QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('documento_item_id', 1000000)"))
        && run(c, QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('990_no', 1)"));
}

/** The same rows with one INSERT ... SELECT per table; milliseconds. */
double bulk(qv::db::Connection& c, int n)
{
    QElapsedTimer t;
    t.start();
    c.BeginTrans();
    const QString members = QStringLiteral("FROM vwAssociados_Completos WHERE contacto_id >= %1 AND contacto_id < %2").arg(FirstId).arg(FirstId + n);
    const bool ok =
        run(c, QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, data, "
                              "finalizado, imprimido, anulado, cond_pag_id, data_created, data_modified, created_by, nome, genero_id, "
                              "morada, cod_postal, localidade, contribuinte, valor, iva, desconto, desconto_perc, total, centro_id) "
                              "SELECT 1, 2000000 + contacto_id, 990, CAST(contacto_id AS VARCHAR(12)), contacto_id, '2025-03-01 00:00:00', "
                              "1, 0, 0, 1, %1, %1, 'bench', nome_union, 1, morada, cod_postal, localidade, no_contribuinte, 12.5, 0, 0, "
                              "0, 12.5, 0 ").arg(c.dialect().Now()) + members)
        && run(c, QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, nome, preco, taxa_iva, "
                                 "iva_id, desconto, quantidade, tipo_detail_id, centro_id) SELECT 1, 2000000 + contacto_id, 2000000 + "
                                 "contacto_id, 'Quotização: Quota mensal, Ano 2025, Mês 03', 12.5, 0, 0, 0, 1, 2, 0 ") + members)
        && run(c, QStringLiteral("INSERT INTO tbAssociados_Quotas (contacto_id, data, ano, mes, tipo_id, valor, documento_main_id, "
                                 "armazem_id) SELECT contacto_id, '2025-03-01 00:00:00', 2025, 3, 990, 12.5, 2000000 + contacto_id, 1 ")
                      + members);
    c.CommitTrans();
    return ok ? t.nsecsElapsed() / 1e6 : -1;
}

void measure(const QString& backend, int n)
{
    qv::test::TestDatabase db(backend);
    if (!db.ok()) {
        std::printf("%s: %s\n", qPrintable(backend), qPrintable(db.error()));
        return;
    }
    qv::db::Connection& c = db.connection();
    if (!prepare(c, n))
        return;
    // the library logs in as the test database's user
    qv::db::ConnectionValues app = db.values();
    QString user = app.user, plain = app.password;
    if (backend == QLatin1String("sqlite")) {
        qv::db::Logins::Create(c, QStringLiteral("svc"), QStringLiteral("servico"));
        qv::db::Logins::Create(c, QStringLiteral("bench"), QStringLiteral("bench"));
        app.user = QStringLiteral("svc");
        app.password = QStringLiteral("servico");
        user = QStringLiteral("bench");
        plain = QStringLiteral("bench");
    } else {
        app.initialCatalog = db.name();
    }
    const QString k = MainKey();
    modRegistry::DefinirValorString(k, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
    modRegistry::DefinirValorString(k, QStringLiteral("dtUser"), app.user);
    modRegistry::DefinirValorString(k, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(app.password));
    modRegistry::DefinirValorString(k, QStringLiteral("dtInitialCatalog"), app.initialCatalog);
    modRegistry::DefinirValorString(k, QStringLiteral("dtDataSource"), app.dataSource);
    modRegistry::DefinirValorString(k, QStringLiteral("Armazem"), QStringLiteral("1"));
    dues::Quotas quotas;
    QVariant u(user), p(modEncriptSerial::EncriptSerial(plain));
    if (!quotas.Login(u, p)) {
        std::printf("%s: login failed\n", qPrintable(backend));
        return;
    }
    qv::db::Connection& lib = LibraryConnection();
    modCode::StepClock clock;
    modCode::SetStepClock(&clock);
    QElapsedTimer t;
    t.start();
    lib.BeginTrans();
    int refused = 0;
    for (int i = 0; i < n; ++i) {
        qint32 contacto = FirstId + i, quota = 0, tipo = 990, ano = 2025, mes = 3, repetir = 0;
        qv::Currency valor = qv::Currency::fromRaw(125000), taxa, r1, r2;
        QDateTime until;
        bool silent = true, allowZero = false, override_ = false, ignore = false, force = false, importing = false;
        if (!quotas.ProcessarQuota(contacto, quota, tipo, valor, ano, mes, nullptr, taxa, r1, r2, repetir, until, silent, allowZero,
                                   override_, ignore, force, importing).isEmpty() || quota == 0)
            ++refused;
    }
    lib.CommitTrans();
    const double engineMs = t.nsecsElapsed() / 1e6;
    modCode::SetStepClock(nullptr);
    const qint64 written = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")).toLongLong();
    lib.Close();
    MembershipLibrary::Reset();
    if (!run(c, QStringLiteral("DELETE FROM tbAssociados_Quotas")) || !run(c, QStringLiteral("DELETE FROM tbDocumentos_Details"))
        || !run(c, QStringLiteral("DELETE FROM tbDocumentos")))
        return;
    const double bulkMs = bulk(c, n);
    const double ratio = bulkMs > 0 ? engineMs / bulkMs : 0;
    std::printf("%-8s members %d: engine %.0f ms (%lld quotas, %d refused), INSERT ... SELECT %.0f ms, ratio %.1fx (limit %.0fx) %s\n",
                qPrintable(backend), n, engineMs, written, refused, bulkMs, ratio, Limit, ratio <= Limit ? "OK" : "ABOVE");
    if (ratio > Limit) {
        qint64 total = 0;
        for (qint64 v : clock.nanos)
            total += v;
        for (auto it = clock.nanos.cbegin(); it != clock.nanos.cend(); ++it)
            std::printf("    %-34s %5.1f %%  %8.0f ms\n", qPrintable(it.key()), total ? 100.0 * it.value() / total : 0.0,
                        it.value() / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the class's windows need the application object
    qv::test::SandboxDirs dirs;
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    measure(QStringLiteral("sqlite"), n);
    if (qv::test::PostgresAvailable())
        measure(QStringLiteral("postgres"), n);
    return 0;
}
