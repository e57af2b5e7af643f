/*
 * Builds a throwaway database on SQLite or PostgreSQL, adds users to it, writes the login settings
 * the program reads and opens its console through the back office component. The constructor must
 * succeed first, since the other database steps use the connection it opens. Failures are kept as
 * text in m_error, while the methods return false, an empty string or null.
 */
#include "roadfixture.h"
#include "components.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "schema.h"
#include "testsupport.h"
#include <QCoreApplication>

namespace qv::test {

const QString RoadDatabase::MainKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");

RoadDatabase::RoadDatabase(const QString& backend, const QString& dataRoot, const QString& name)
    : m_pg(backend == QLatin1String("postgres"))
{
    if (m_pg) {
        if (!PostgresAvailable()) {
            m_error = QStringLiteral("O servidor PostgreSQL de testes não está disponível.");
            return;
        }
        m_app = PostgresAdmin();
        // The unique name keeps test runs that share one cluster from meeting in the same
        // database.
        m_app.initialCatalog = UniqueName(QStringLiteral("qv") + name);
    } else {
        m_app.dataSource = QStringLiteral("sqlite:") + dataRoot + QLatin1Char('/') + name + QStringLiteral(".qvdb");
        m_app.initialCatalog = name;
        m_app.user = QStringLiteral("qvapp");
        m_app.password = QStringLiteral("app-secret");
        m_app.securityInfo = QStringLiteral("True");
    }
    const qv::db::SchemaResult built = qv::db::SchemaRunner::CreateDatabase(m_app, m_pg ? PostgresAdmin() : m_app);
    if (built.failed()) {
        m_error = QStringLiteral("%1 (lote %2): %3").arg(built.script).arg(built.batch).arg(built.message);
        if (m_pg)
            m_app.initialCatalog.clear();
        return;
    }
    if (!m_c.Open(m_app))
        m_error = m_c.LastErrorText();
}

// The order matters. The back office goes first, then the logins are dropped while m_c is still
// open, and m_c closes before the database is dropped, because PostgreSQL refuses to drop the
// database a session is connected to. A second connection with the admin settings does that, and
// FORCE ends sessions still left there. On SQLite the file stays in dataRoot.
RoadDatabase::~RoadDatabase()
{
    m_backroom.reset();
    if (m_pg)
        for (const QString& login : std::as_const(m_logins))
            qv::db::Logins::Drop(m_c, login);
    m_c.Close();
    if (m_pg && !m_app.initialCatalog.isEmpty()) {
        qv::db::Connection admin;
        if (admin.Open(PostgresAdmin()))
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_app.initialCatalog));
    }
}

QString RoadDatabase::AddUser(const QString& name, const QString& code, const QString& password, bool admin)
{
    // PostgreSQL roles belong to the whole cluster, not to one database, so the name is made
    // unique there. Callers must log in with the returned name, not the one they passed.
    const QString login = m_pg ? UniqueName(name) : name;
    if (!qv::db::Logins::Create(m_c, login, password)) {
        m_error = m_c.LastErrorText();
        return QString();
    }
    // Noted before the inserts, so the destructor drops the login even when one of them fails.
    m_logins << login;
    if (m_c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES (?, ?)"), {code, login}) < 0
        || (admin
            && m_c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                                          "FROM tbUsers u, tbGroups g WHERE u.code = ? AND g.code = '$0001'"),
                           {code})
                   < 0)) {
        m_error = m_c.LastErrorText();
        return QString();
    }
    return login;
}

// Stores the fixture's own connection account, not a user made by AddUser. It stops at the first
// value that cannot be written; those before it stay.
bool RoadDatabase::WriteLoginValues()
{
    const struct {
        const char* name;
        QString value;
    } values[] = {{"dtSecurityInfo", QStringLiteral("True")},
                  {"dtUser", m_app.user},
                  {"dtPassword", modEncriptSerial::EncriptSerial(m_app.password)},
                  {"dtInitialCatalog", m_app.initialCatalog},
                  {"dtDataSource", m_app.dataSource}};
    for (const auto& v : values)
        if (!modRegistry::DefinirValorString(MainKey, QLatin1String(v.name), v.value)) {
            m_error = QStringLiteral("Não foi possível gravar %1.").arg(QLatin1String(v.name));
            return false;
        }
    return true;
}

QString RoadDatabase::SignUp(const QString& name, const QString& code, const QString& password)
{
    const QString login = AddUser(name, code, password);
    // If the settings cannot be written the result is empty, though the user already exists in the
    // database.
    return !login.isEmpty() && WriteLoginValues() ? login : QString();
}

bool RoadDatabase::WriteSetting(const QString& name, const QString& value)
{
    return modRegistry::DefinirValorString(MainKey, name, value);
}

QString RoadDatabase::ProgramFolder(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

QWidget* RoadDatabase::OpenConsole(const QString& user, const QString& password)
{
    qv::ComponentError err;
    // Kept in a member, so the back office outlives this call; opening a console again replaces
    // it.
    m_backroom.reset(qv::Components::CreateObject(QStringLiteral("QvBackroom.General"), &err));
    if (!m_backroom) {
        m_error = err.description;
        return nullptr;
    }
    // A back office still logged in on an earlier row's database answers the login without connecting here;
    // on PostgreSQL its session must be found on this database.
    const QString since = m_pg ? m_c.Scalar(QStringLiteral("SELECT CAST(clock_timestamp() AS TEXT)")).toString() : QString();
    QVariantList login{user, modEncriptSerial::EncriptSerial(password)};
    QVariant ok;
    // A true result from CallByName means the call itself failed; ok holds the answer of Login.
    if (qv::CallByName(m_backroom.get(), QStringLiteral("Login"), login, &ok) || !ok.toBool()) {
        m_error = QStringLiteral("O início de sessão de %1 foi recusado.").arg(user);
        return nullptr;
    }
    // The start time comes from the server's clock, the same one that stamps backend_start, so the
    // two compare exactly. The fixture's own session is left out by its pid, and at least one
    // other session begun since then must exist.
    if (m_pg
        && m_c.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND pid <> pg_backend_pid() AND backend_start >= CAST(? AS TIMESTAMPTZ)"),
                      {since})
                   .toLongLong()
               < 1) {
        m_error = QStringLiteral("O back office não abriu ligação a esta base de dados.");
        return nullptr;
    }
    QVariantList none;
    if (qv::CallByName(m_backroom.get(), QStringLiteral("Show"), none)) {
        m_error = QStringLiteral("Show falhou.");
        return nullptr;
    }
    if (QWidget* console = VisibleWindow(QStringLiteral("frmAdmin")))
        return console;
    m_error = QStringLiteral("A consola não ficou visível.");
    return nullptr;
}

} // namespace qv::test
