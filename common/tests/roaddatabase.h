#pragma once
// What a road test through the back office sets up first: the demonstration database on a backend, a new
// administrator (a login, a tbUsers row with its primary group $0001) and the back office's connection
// settings pointing at it, with the Templates folder beside the program. The PostgreSQL database is
// dropped at the end.
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "schema.h"
#include "testsupport.h"
#include <QCoreApplication>

class RoadDatabase {
public:
    /** name: the database (unique on PostgreSQL); user: the login (unique on PostgreSQL); code: its tbUsers code. */
    RoadDatabase(const QString& backend, const QString& dataRoot, const QString& name, const QString& user, const QString& code)
        : m_pg(backend == QLatin1String("postgres")), m_user(user)
    {
        if (m_pg) {
            m_app = qv::test::PostgresAdmin();
            m_app.initialCatalog = qv::test::UniqueName(QStringLiteral("qv") + name);
            m_user = qv::test::UniqueName(user);
        } else {
            m_app.dataSource = QStringLiteral("sqlite:") + dataRoot + u'/' + name + QStringLiteral(".qvdb");
            m_app.initialCatalog = name;
            m_app.user = QStringLiteral("qvapp");
            m_app.password = QStringLiteral("app-secret");
            m_app.securityInfo = QStringLiteral("True");
        }
        const qv::db::SchemaResult built = qv::db::SchemaRunner::CreateDatabase(m_app, m_pg ? qv::test::PostgresAdmin() : m_app);
        if (!built.ok) {
            m_error = built.error;
            return;
        }
        if (!m_c.Open(m_app) || !qv::db::Logins::Create(m_c, m_user, password())
            || m_c.Execute(QStringLiteral("INSERT INTO tbUsers (code, descrit) VALUES (?, ?)"), {code, m_user}) < 0
            || m_c.Execute(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                                          "FROM tbUsers u, tbGroups g WHERE u.code = ? AND g.code = '$0001'"),
                           {code}) < 0) {
            m_error = m_c.LastErrorText();
            return;
        }
        const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
        modRegistry::DefinirValorString(key, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
        modRegistry::DefinirValorString(key, QStringLiteral("dtUser"), m_app.user);
        modRegistry::DefinirValorString(key, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(m_app.password));
        modRegistry::DefinirValorString(key, QStringLiteral("dtInitialCatalog"), m_app.initialCatalog);
        modRegistry::DefinirValorString(key, QStringLiteral("dtDataSource"), m_app.dataSource);
        modRegistry::DefinirValorString(key, QStringLiteral("Templates"), QCoreApplication::applicationDirPath() + QStringLiteral("/Templates"));
        m_ok = true;
    }
    ~RoadDatabase()
    {
        m_c.Close();
        if (!m_pg)
            return;
        qv::db::Connection admin;
        if (admin.Open(qv::test::PostgresAdmin()))
            admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_app.initialCatalog));
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    qv::db::Connection& connection() { return m_c; }
    /** The administrator's login and its arguments for the back office's Login. */
    QString user() const { return m_user; }
    QString password() const { return m_user + QStringLiteral("-secret"); }
    QVariantList login() const { return {m_user, modEncriptSerial::EncriptSerial(password())}; }

private:
    bool m_pg;
    bool m_ok = false;
    QString m_user, m_error;
    qv::db::ConnectionValues m_app;
    qv::db::Connection m_c;
};
