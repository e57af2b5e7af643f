// QvDuesBench: one month of one fixed quota type for N members (default 50,000) through
// QvMembership.Quotas.ProcessarQuotas, 500 members a call as the batch run hands them, inside one transaction
// the caller holds, against writing the same headers, lines and quotas with one INSERT ... SELECT per table, on
// each backend. Each side runs until it has run a second (the rows of the run before removed between runs, not
// timed) and the medians are compared. Prints the ratio against the backend's limit (PostgreSQL 20x, SQLite
// 5x) and, on PostgreSQL, the round trips per member the run's connection made (counted from its protocol
// messages; at most 3); when the ratio is not reached, the share of the engine's time per step. Given a second
// size, it measures both and tells the growth: ratio(large) / ratio(small) < 1.5.
//   QvDuesBench [members [more members]]   PostgreSQL is measured when QV_TEST_PG_HOST is set; QV_BENCH_BACKEND
//                              names one backend (make bench runs both at 5,000 and 50,000 members).
#include "benchreport.h"
#include "dataenv.h"
#include "logins.h"
#include "membershiplibrary.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "quotaengine.h"
#include "quotasclass.h"
#include "roundtrips.h"
#include "testsupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace qv::membership;

namespace {

constexpr int FirstId = 100000;
constexpr double MostTripsPerMember = 3;

/** The ratio a backend's run may reach: on a server the run's statements are set-wise, so the round trip's
 *  time no longer counts per member, and the limit holds on a slower network too. */
double LimitOf(const QString& backend)
{
    return backend == QLatin1String("postgres") ? 20.0 : 5.0;
}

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

/** Removes the quotas, lines and headers a run wrote (not timed). */
bool clear(qv::db::Connection& c)
{
    return run(c, QStringLiteral("DELETE FROM tbAssociados_Quotas")) && run(c, QStringLiteral("DELETE FROM tbDocumentos_Details"))
        && run(c, QStringLiteral("DELETE FROM tbDocumentos"));
}

/** The same rows with one INSERT ... SELECT per table; milliseconds, -1 on a failure. */
double bulk(qv::db::Connection& c, int n)
{
    if (!clear(c))
        return -1;
    QElapsedTimer t;
    t.start();
    if (!c.BeginTrans())
        return -1;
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
    if (!ok) {
        c.RollbackTrans();
        return -1;
    }
    if (!c.CommitTrans())
        return -1;
    return t.nsecsElapsed() / 1e6;
}

/** Prints the verdict line of one backend; "failed" when nothing could be measured. */
void verdict(const QString& backend, int n, double bulkMs, double ratio, bool met)
{
    const QString size = qv::test::bench::Count(n) + QStringLiteral(" members");
    qv::test::bench::Verdict(QStringLiteral("monthly dues run"), backend, size, bulkMs > 0 ? qv::test::bench::Ms(bulkMs) : QStringLiteral("failed"),
                             ratio > 0 ? qv::test::bench::Times(ratio) : QStringLiteral("-"),
                             QStringLiteral("<= %1x").arg(LimitOf(backend)), met);
}

/** The ratio against the limit of one size, -1 when a run failed. */
double measure(const QString& backend, int n)
{
    qv::test::TestDatabase db(backend);
    if (!db.ok()) {
        std::printf("%s: %s\n", qPrintable(backend), qPrintable(db.error()));
        return verdict(backend, n, -1, 0, false), -1;
    }
    qv::db::Connection& c = db.connection();
    if (!prepare(c, n))
        return verdict(backend, n, -1, 0, false), -1;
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
        return verdict(backend, n, -1, 0, false), -1;
    }
    qv::db::Connection& lib = LibraryConnection();
    modCode::StepClock clock;
    modCode::SetStepClock(&clock);
    qv::test::RoundTripCounter trips(lib);
    qint64 tripsSum = 0, membersSum = 0;
    int refused = 0, runs = 0;
    // the members' tables analysed, as in a database in use (autovacuum's work, not the run's)
    if (!lib.FreshenStatistics()) {
        std::printf("%s: %s\n", qPrintable(backend), qPrintable(lib.LastErrorText()));
        return verdict(backend, n, -1, 0, false), -1;
    }
    const auto month = [&]() -> double {
        if (runs > 0 && !clear(lib))
            return -1;
        clock.nanos.clear();
        refused = 0;
        ++runs;
        trips.reset();
        QElapsedTimer t;
        t.start();
        // as the dues run begins: the planner's numbers, then its transaction
        if (!lib.FreshenStatistics())
            return -1;
        qv::db::Transaction run(lib, qv::db::TransactionMode::AllOrNothing);
        for (int from = 0; from < n; from += qv::kQuotaOrdersAtOnce) {
            QList<qv::QuotaOrder> orders;
            for (int i = from; i < n && i < from + qv::kQuotaOrdersAtOnce; ++i) {
                qv::QuotaOrder o;
                o.contactId = FirstId + i;
                o.tipoId = 990;
                o.ano = 2025;
                o.mes = 3;
                o.value = qv::Currency::fromRaw(125000);
                orders << o;
            }
            for (const qv::QuotaAnswer& a : quotas.ProcessarQuotas(orders))
                if (!a.text.isEmpty() || !a.fault.isEmpty() || a.quotaId == 0)
                    ++refused;
        }
        if (!run.commit())
            return -1;
        const double ms = t.nsecsElapsed() / 1e6;
        tripsSum += trips.count();
        membersSum += n;
        return ms;
    };
    const double engineMs = qv::test::bench::MedianMs(month);
    modCode::SetStepClock(nullptr);
    const qint64 written = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbAssociados_Quotas")).toLongLong();
    lib.Close();
    MembershipLibrary::Reset();
    const double bulkMs = qv::test::bench::MedianMs([&] { return bulk(c, n); });
    if (engineMs < 0 || bulkMs < 0) {
        std::printf("%s: a run failed: %s\n", qPrintable(backend), qPrintable(c.LastErrorText()));
        return verdict(backend, n, bulkMs, 0, false), -1;
    }
    const double ratio = engineMs / bulkMs;
    const double limit = LimitOf(backend);
    const bool whole = written == n && refused == 0;
    const double perMember = membersSum > 0 ? double(tripsSum) / double(membersSum) : 0;
    std::printf("%-8s members %d: engine %.0f ms (median of %d; %lld quotas, %d refused), INSERT ... SELECT %.0f ms (median), ratio %.1fx "
                "(limit %.0fx) %s; round trips per member %s\n",
                qPrintable(backend), n, engineMs, runs, written, refused, bulkMs, ratio, limit, ratio <= limit && whole ? "OK" : "ABOVE",
                trips.ok() ? qPrintable(QString::number(perMember, 'f', 3)) : "none (in process)");
    if (ratio > limit || qEnvironmentVariableIsSet("QV_BENCH_STEPS")) {
        qint64 total = 0;
        for (qint64 v : clock.nanos)
            total += v;
        for (auto it = clock.nanos.cbegin(); it != clock.nanos.cend(); ++it)
            std::printf("    %-34s %5.1f %%  %8.0f ms\n", qPrintable(it.key()), total ? 100.0 * it.value() / total : 0.0,
                        it.value() / 1e6);
    }
    std::fflush(stdout);
    verdict(backend, n, bulkMs, ratio, whole && ratio <= limit);
    if (trips.ok())
        qv::test::bench::Verdict(QStringLiteral("monthly dues run, round trips per member"), backend,
                                 qv::test::bench::Count(n) + QStringLiteral(" members"), QStringLiteral("%1 in all").arg(tripsSum),
                                 QString::number(perMember, 'f', 3), QStringLiteral("<= %1").arg(MostTripsPerMember),
                                 whole && perMember <= MostTripsPerMember);
    return whole ? ratio : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the class's windows need the application object
    qv::test::SandboxDirs dirs;
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int large = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    for (const QString& backend : qv::test::bench::Backends()) {
        const double small = measure(backend, n);
        if (large <= 0)
            continue;
        const double big = measure(backend, large);
        const double growth = small > 0 && big > 0 ? big / small : -1;
        qv::test::bench::Verdict(QStringLiteral("monthly dues run, growth"), backend,
                                 qv::test::bench::Count(n) + QStringLiteral(" to ") + qv::test::bench::Count(large) + QStringLiteral(" members"),
                                 QStringLiteral("ratio(%1)").arg(n), growth > 0 ? QString::number(growth, 'f', 2) : QStringLiteral("failed"),
                                 QStringLiteral("< 1.5"), growth > 0 && growth < 1.5);
    }
    return 0;
}
