/*
 * Builds a small law practice in a test database, with a fixed clock, three logins and a stored
 * connection profile, so that the counter's own login and data code can run against it. The
 * constructor goes through database, rows, users, logins and settings in turn and stops at the
 * first failure, keeping its text in m_error. The clock, the login state and the shared connection
 * belong to the whole process, so the destructor resets them and two fixtures must not live at
 * once.
 */
#include "counterfixture.h"
#include "dataenv.h"
#include "logins.h"
#include "modcode.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "registrystore.h"

namespace {

// Deletes run from the entries up and inserts from the contacts down, so that no row stands
// without the one it refers to. Work 3 has no lawyer and falls under the judicial rule (dossier 2
// is judicial, prazos is 0) with no dates set. Tasks 13 and 41 are hidden, 12 has a Null flag, 14
// is closed and 15 has a Null closed. Lawyer 502 has a Null activo, the unknown state.
const char* const kRows[] = {
    // The demonstration practice gives way to this one.
    "DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos",
    "DELETE FROM tbProcessos_Trabalhos_Tarefas",
    "DELETE FROM tbProcessos_Trabalhos",
    "DELETE FROM tbProcessos",
    "DELETE FROM tbAdvogados",
    "DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos",
    "DELETE FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases",
    "INSERT INTO tbContactos (contacto_id, nome_union) VALUES (501, 'Helena Vasconcelos')",
    "INSERT INTO tbContactos (contacto_id, nome_union) VALUES (502, 'Tiago Moreira')",
    "INSERT INTO tbContactos (contacto_id, nome_union) VALUES (511, 'Cliente Alfa')",
    "INSERT INTO tbContactos (contacto_id, nome_union) VALUES (512, 'Cliente Beta')",
    "INSERT INTO tbAdvogados (contacto_id, activo, preco) VALUES (501, 1, 0.75)",
    "INSERT INTO tbAdvogados (contacto_id, activo, preco) VALUES (502, NULL, 0.6)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (1, 'Tempo', 1)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Bases (base_id, descrit, counter) VALUES (2, 'Despesas', 0)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos (preco_id, descrit, preco, base_id, counter) VALUES (1, 'Honorários', 0.75, 1, 1)",
    "INSERT INTO tbProcessos (processo_id, processo_no_completo, Contacto_ID, judicial) VALUES (1, '2025/001', 511, 0)",
    "INSERT INTO tbProcessos (processo_id, processo_no_completo, Contacto_ID, judicial) VALUES (2, '2025/002', 512, 1)",
    "INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos) VALUES (1, 1, 'Trabalho A', 501, NULL)",
    "INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos) VALUES (2, 1, 'Trabalho B', 501, NULL)",
    "INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos) VALUES (3, 2, 'Trabalho C', NULL, 0)",
    "INSERT INTO tbProcessos_Trabalhos (trabalho_id, Processo_ID, descrit, advogado_id, prazos, data_escritorio) VALUES (4, 1, 'Trabalho D', 501, NULL, '2025-03-11 00:00:00')",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (11, 1, 'Tarefa a1', '2025-03-01 09:00:00', 0, 0)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (12, 1, 'Tarefa a2', '2025-03-02 09:00:00', 0, NULL)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (13, 1, 'Tarefa a3', '2025-03-03 09:00:00', 0, 1)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (21, 2, 'Tarefa b1', '2025-03-01 09:00:00', 0, 0)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (41, 4, 'Tarefa d1', '2025-03-01 09:00:00', 0, 1)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (31, 3, 'Tarefa c1', '2025-03-01 09:00:00', 0, 0)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (14, 1, 'Tarefa a4 terminada', '2025-03-01 09:00:00', 1, 0)",
    "INSERT INTO tbProcessos_Trabalhos_Tarefas (tarefa_id, trabalho_id, descrit, data, closed, escondida) VALUES (15, 1, 'Tarefa a5 sem estado', '2025-03-01 09:00:00', NULL, 0)",
};

} // namespace

// Keeps the text of the first failure only, and hands ok back so that calls can be chained in one
// condition.
bool CounterFixture::step(bool ok, const QString& what)
{
    if (!ok && m_error.isEmpty())
        m_error = what + QStringLiteral(": ") + (db ? db->connection().LastErrorText() : QString());
    return ok;
}

CounterFixture::CounterFixture(const QString& backend)
{
    const bool pg = backend == QLatin1String("postgres");
    // Work 4 has its office deadline on 11 March, so at this time, the day before, it already
    // counts for dark red; its one task is hidden.
    clock.server = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
    // This gives 09:59:23, so a result taken from the wrong one of the two clocks shows.
    clock.ws = clock.server.addSecs(-37);
    // The pointer goes to a member of this object, so the destructor has to withdraw it.
    timekeeper::SetClock(&clock);
    db = std::make_unique<qv::test::TestDatabase>(backend);
    if (!db->ok()) {
        m_error = db->error();
        return;
    }
    // Role names are shared by the whole PostgreSQL cluster.
    lawyerLogin = pg ? qv::test::UniqueName(QStringLiteral("helena")) : QStringLiteral("helena");
    otherLogin = pg ? qv::test::UniqueName(QStringLiteral("rui")) : QStringLiteral("rui");
    appLogin = pg ? qv::test::UniqueName(QStringLiteral("qvapp")) : QStringLiteral("qvapp");
    qv::db::Connection& c = db->connection();
    for (const char* sql : kRows)
        if (!step(c.Execute(QString::fromUtf8(sql)) >= 0, QString::fromUtf8(sql)))
            return;
    // Each step runs only while the earlier ones succeeded. The second user is linked to client
    // 511, who has no tbAdvogados row, so SetAdvogado refuses that login; the first gives lawyer
    // 501.
    if (!step(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0101', ?, 501)"), {lawyerLogin}) == 1,
              QStringLiteral("tbUsers"))
        || !step(c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id) VALUES ('&0102', ?, 511)"), {otherLogin}) == 1,
                 QStringLiteral("tbUsers"))
        || !step(qv::db::Logins::Create(c, appLogin, appPassword) && qv::db::Logins::GrantAll(c, appLogin), QStringLiteral("app login"))
        || !step(qv::db::Logins::Create(c, lawyerLogin, lawyerPassword), QStringLiteral("lawyer login"))
        || !step(qv::db::Logins::Create(c, otherLogin, otherPassword), QStringLiteral("other login")))
        return;
    // The profile as the launcher leaves it: in the shadow file.
    const QString section = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
    const qv::db::ConnectionValues v = db->values();
    // All six values are needed: DataServer names the section, and ProfileValues gives nothing if
    // one of the five in it is missing. It also unscrambles the password, hence EncriptSerial
    // below.
    bool stored = modRegistry::DefinirValorString(timekeeper::kSharedOutKey, QStringLiteral("DataServer"), QStringLiteral("Contabilidade"));
    stored = stored && modRegistry::DefinirValorString(section, QStringLiteral("dtSecurityInfo"), QStringLiteral("False"));
    stored = stored && modRegistry::DefinirValorString(section, QStringLiteral("dtUser"), appLogin);
    stored = stored && modRegistry::DefinirValorString(section, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(appPassword));
    stored = stored && modRegistry::DefinirValorString(section, QStringLiteral("dtInitialCatalog"), v.initialCatalog);
    stored = stored && modRegistry::DefinirValorString(section, QStringLiteral("dtDataSource"), v.dataSource);
    if (!step(stored, QStringLiteral("settings")))
        return;
    m_ok = true;
}

CounterFixture::~CounterFixture()
{
    timekeeper::SetClock(nullptr);
    // Login returns true at once on a logged-in state with an open connection, so both are cleared
    // here to make the next fixture log in afresh.
    timekeeper::State() = {};
    Data::SqlServer().Close();
    if (db && db->ok() && db->backend() == QLatin1String("postgres")) {
        qv::db::Connection& c = db->connection();
        // A constructor that stopped early may not have created every role, hence the look before
        // each drop.
        for (const QString& name : {appLogin, lawyerLogin, otherLogin})
            if (qv::db::Logins::Exists(c, name))
                qv::db::Logins::Drop(c, name);
    }
}

std::unique_ptr<qv::db::Connection> CounterFixture::openApplication() const
{
    // The result of the open is not passed on: the caller gets an object either way and has to
    // check its state.
    auto c = std::make_unique<qv::db::Connection>();
    timekeeper::OpenProfileConnection(*c);
    return c;
}

void CounterFixture::rememberLogin() const
{
    // The key has to exist first, since this DefinirValorString refuses a missing one. It writes
    // to the registry alone, unlike the modRegistry one used for the profile.
    timekeeper::CriarChave(timekeeper::kUserKey);
    timekeeper::DefinirValorString(timekeeper::kUserKey, QStringLiteral("Username"), lawyerLogin);
    timekeeper::DefinirValorString(timekeeper::kUserKey, QStringLiteral("Password"), modEncriptSerial::EncriptSerial(lawyerPassword));
    timekeeper::DefinirValorString(timekeeper::kUserKey, QStringLiteral("Remember"), QStringLiteral("1"));
}
