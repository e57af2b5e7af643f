/*
 * Prepares a test database and the settings needed to log in to it. Statements builds an ordered
 * list of SQL texts that empties the member tables and fills them again; Apply runs the list and
 * stops at the first failure. LibrarySettings writes the connection values to the registry and
 * hands back the user name, which is the login that Apply expects. The order of the list matters,
 * since later statements look up rows that earlier ones removed or inserted.
 */
#pragma once
// A small set of members, the same on every backend, in place of the demonstration rows: the tests' outcomes
// depend on these rows alone. login is the user the test logs in as (primary group $0001, which may create
// members and clients); rui belongs to $0002 only, zed to no group, eva to $0003 (not primary).
#include "connection.h"
#include "logins.h"
#include "membershiplibrary.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "testsupport.h"
#include <QStringList>

namespace memberfixture {

// Only builds text and touches no database. login decides whether a user row is added and which
// user is linked to group $0001.
inline QStringList Statements(const QString& login)
{
    QStringList s;
    // Emptied without a condition, so earlier rows cannot influence a test and the fixture can be
    // applied repeatedly. Rows that refer to a lookup table go before it, for instance
    // tbContactos_Eventos before tbContactos_Eventos_Tipos.
    for (const char* t : {"tbContactos_Links", "tbContactos_Tipos_Links", "tbClientes", "tbClientes_Permitions",
                          "tbFornecedores", "tbOutros_Contactos", "tbContactos_Moradas", "tbContactos_Telefones",
                          "tbContactos_Emails", "tbContactos_Obs", "tbContactos_Singulares", "tbContactos_Institucionais",
                          "tbContactos_Comunicacoes", "tbContactos_Eventos", "tbContactos_Eventos_Tipos", "tbContactos",
                          "tbAssociados", "tbAssociados_Permitions", "tbAssociados_Permitions_Inactivos",
                          "tbAssociados_Permitions_Criar_Groups", "tbAssociados_Permitions_Criar_Users",
                          "tbClientes_Permitions_Criar_Groups", "tbAssociados_Defs", "tbAssociados_Empresas",
                          "tbAssociados_Situacoes_Laborais", "tbAssociados_Situacoes_Laborais_Historico",
                          "tbContactos_Institucionais_Areas_Negocio"})
        s << QStringLiteral("DELETE FROM %1").arg(QLatin1String(t));
    // These tables are only partly cleared: user &0001, group $0001 and the counters whose names
    // do not match socio_% survive. The links go before the users because their subquery finds
    // them through tbUsers; with the users already deleted it would match nothing and the links
    // would remain.
    s << QStringLiteral("DELETE FROM tbContadores WHERE nome LIKE 'socio_%'")
      << QStringLiteral("DELETE FROM tbGroups_Users_Links WHERE user_id IN (SELECT user_id FROM tbUsers WHERE code <> '&0001')")
      << QStringLiteral("DELETE FROM tbUsers WHERE code <> '&0001'")
      << QStringLiteral("DELETE FROM tbGroups WHERE code <> '$0001'")
      << QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0002', 'Secretaria')")
      << QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0003', 'Direcção')");
    // For "sa" no row is added, so the link made below relies on a user of that name already being
    // in tbUsers.
    if (login != QLatin1String("sa"))
        s << QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0011', '%1', 0)").arg(login);
    s << QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0012', 'rui', 0)")
      << QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0013', 'zed', 0)")
      << QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0014', 'eva', 0)");
    // Looks up both ids by user name and group code, so the fixture needs no knowledge of
    // generated ids. If either is missing, the SELECT yields no row and the statement inserts
    // nothing without failing. %3 fills predef: 1 for the login and rui, 0 for eva.
    const QString link = QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, %3 "
                                        "FROM tbUsers u, tbGroups g WHERE u.descrit = '%1' AND g.code = '%2'");
    s << link.arg(login, QStringLiteral("$0001"), QStringLiteral("1")) << link.arg(QStringLiteral("rui"), QStringLiteral("$0002"), QStringLiteral("1"))
      << link.arg(QStringLiteral("eva"), QStringLiteral("$0003"), QStringLiteral("0"));

    // Fixed ids let tests name a contact directly. 501 to 504 become members below, 505 is only a
    // client and 506 is neither. The audit columns vary on purpose of coverage: 501 was modified
    // by another user at a time with single-digit parts, 502 has no modification at all, and 504
    // has a modifier but no date. The tax number of 505 contains spaces, unlike the others.
    const QString c = QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, "
                                     "created_by, created_date, modified_by, modified_date, user_delete) VALUES ");
    s << c + QStringLiteral("(501, 'Ana Sócia', 1, 'Ana S', '501501501', 'ana', '2024-01-02 10:00:00', 'rui', '2010-03-05 09:07:02', 0)")
      << c + QStringLiteral("(502, 'Bruno Inactivo', 1, 'Bruno I', '502502502', 'ana', '2024-01-02 10:00:00', NULL, NULL, 0)")
      << c + QStringLiteral("(503, 'Clube Exemplo, Lda.', 2, 'Clube', '503503503', 'ana', '2024-01-02 10:00:00', 'ana', '2024-01-02 10:00:00', 0)")
      << c + QStringLiteral("(504, 'Carla Restrita', 1, 'Carla R', '504504504', 'ana', '2024-01-02 10:00:00', 'ana', NULL, 0)")
      << c + QStringLiteral("(505, 'Duarte Cliente', 1, 'Duarte C', '505 505 505', 'ana', '2024-01-02 10:00:00', 'ana', '2024-01-02 10:00:00', 0)")
      << c + QStringLiteral("(506, 'Eva Livre', 1, 'Eva L', '506506506', 'ana', '2024-01-02 10:00:00', 'ana', '2024-01-02 10:00:00', 0)");
    const QString p = QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, titulo, profissao) VALUES ");
    // The five contacts with genero_id 1 get a row here; 503, with genero_id 2, gets an
    // institutional row instead, after the business area it points to.
    s << p + QStringLiteral("(501, 'Ana', 'Sócia', 'Dra.', 'Engenheira')") << p + QStringLiteral("(502, 'Bruno', 'Inactivo', NULL, NULL)")
      << p + QStringLiteral("(504, 'Carla', 'Restrita', NULL, NULL)") << p + QStringLiteral("(505, 'Duarte', 'Cliente', NULL, NULL)")
      << p + QStringLiteral("(506, 'Eva', 'Livre', NULL, NULL)")
      << QStringLiteral("INSERT INTO tbContactos_Institucionais_Areas_Negocio (area_negocio_id, descrit) VALUES (1, 'Desporto')")
      << QStringLiteral("INSERT INTO tbContactos_Institucionais (contacto_id, area_negocio_id) VALUES (503, 1)");
    // The companies cover four counter cases: company 1 names a counter standing at 10, company 2
    // names one that has no row in tbContadores, company 3 names none, and company 4 names one
    // whose value is NULL. The labour situations differ in need_causa, 0 for the first and 1 for
    // the second. Contact 501 gets one event with a start date and a fee of 15, and one with
    // neither, whose type has no description either.
    s << QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, contador) VALUES (1, 'Empresa Um', 'socio_um_no')")
      << QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, contador) VALUES (2, 'Empresa Dois', 'socio_dois_no')")
      << QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, contador) VALUES (3, 'Sem Contador', NULL)")
      << QStringLiteral("INSERT INTO tbAssociados_Empresas (empresa_id, descrit, contador) VALUES (4, 'Contador Nulo', 'socio_nulo_no')")
      << QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('socio_um_no', 10)")
      << QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('socio_nulo_no', NULL)")
      << QStringLiteral("INSERT INTO tbAssociados_Situacoes_Laborais (situacao_laboral_id, descrit, need_causa) VALUES (1, 'No activo', 0)")
      << QStringLiteral("INSERT INTO tbAssociados_Situacoes_Laborais (situacao_laboral_id, descrit, need_causa) VALUES (2, 'Baixa', 1)")
      << QStringLiteral("INSERT INTO tbAssociados_Defs (no_diverso1, no_diverso2, no_diverso2_format, no_diverso2_default, "
                        "situacao_laboral_id, data_situacao_laboral, data_empresa, mutualidade, situacao_laboral) "
                        "VALUES ('Nº Mutualista:', 'Valor da Quota:', 4, '12', 'Situação Laboral:', 'Data Laboral:', 1, 1, 1)")
      << QStringLiteral("INSERT INTO tbContactos_Eventos_Tipos (evento_id, descrit) VALUES (1, 'Natação')")
      << QStringLiteral("INSERT INTO tbContactos_Eventos_Tipos (evento_id, descrit) VALUES (2, 'Ginásio')")
      << QStringLiteral("INSERT INTO tbContactos_Eventos_Tipos (evento_id, descrit) VALUES (3, NULL)")
      << QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado, data_inicio, data_fim, taxa) "
                        "VALUES (501, 1, 1, '2024-01-15 00:00:00', NULL, 15)")
      << QStringLiteral("INSERT INTO tbContactos_Eventos (contacto_id, evento_id, activado, data_inicio, data_fim, taxa) "
                        "VALUES (501, 3, 1, NULL, NULL, NULL)");
    // Each row must give fourteen values in this column order. 501 has nearly every field filled,
    // 502 is inactive with a termination date, and 503 and 504 leave most fields NULL. 503 is the
    // one member of company 2, whose counter row is absent.
    const QString a = QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio, data_socio, activo, data_rescisao, "
                                     "no_empresa, empresa_id, situacao_laboral_id, data_situacao_laboral, situacao_laboral_causa_id, "
                                     "situacao_laboral_obs, site_username, site_password, no_diverso2) VALUES ");
    s << a + QStringLiteral("(501, '7', '2020-01-10 00:00:00', 1, NULL, 'E-1', 1, 1, '2021-02-01 00:00:00', 1, 'Nota', 'ana7', 'abcde', '€ 12,00')")
      << a + QStringLiteral("(502, '8', '2019-01-10 00:00:00', 0, '2023-05-31 00:00:00', 'E-2', 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")
      << a + QStringLiteral("(503, '9', NULL, 1, NULL, NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")
      << a + QStringLiteral("(504, '4', NULL, 1, NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    // In these rows group_code is the five-character group code followed by four more digits:
    // '$00011111' is $0001 plus 1111.
    const QString perm = QStringLiteral("INSERT INTO tbAssociados_Permitions (contacto_id, group_code, user_code) VALUES ");
    // The login's group $0001 is listed for 501, 502 and 503, but 504 is listed for $0002 only, so
    // rui's group has a row there and the login's has none. The inactive member 502 has a second
    // row, in the table for inactive members. The last two rows concern creation and are keyed by
    // group rather than by contact.
    s << perm + QStringLiteral("(501, '$00011111', '')") << perm + QStringLiteral("(502, '$00011111', '')")
      << perm + QStringLiteral("(503, '$00011111', '')") << perm + QStringLiteral("(504, '$00021111', '')")
      << QStringLiteral("INSERT INTO tbAssociados_Permitions_Inactivos (contacto_id, group_code, user_code) VALUES (502, '$00011111', '')")
      << QStringLiteral("INSERT INTO tbAssociados_Permitions_Criar_Groups (code, group_code, user_code) VALUES ('$0001', '$00011111', '')")
      << QStringLiteral("INSERT INTO tbClientes_Permitions_Criar_Groups (code, group_code, user_code) VALUES ('$0001', '$00011111', '')");
    // Contact type 100 goes to exactly the contacts that have a tbAssociados row.
    for (int id : {501, 502, 503, 504})
        s << QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (%1, 100)").arg(id);
    // Type 10 goes together with a tbClientes row. 501 thus carries both types, while 505 has type
    // 10 alone.
    s << QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (501, 10)")
      << QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (505, 10)")
      << QStringLiteral("INSERT INTO tbClientes (contacto_id, tipo_id) VALUES (501, 1)")
      << QStringLiteral("INSERT INTO tbClientes (contacto_id, tipo_id) VALUES (505, 1)");
    // Three communications for 501, told apart by subject: Pendente 0, Pendente 1 and Pendente 2.
    for (int i = 0; i < 3; ++i)
        s << QStringLiteral("INSERT INTO tbContactos_Comunicacoes (contacto_id, estado_id, datahora, assunto) "
                            "VALUES (501, 1, '2024-03-01 09:00:00', 'Pendente %1')").arg(i);
    // One communication for 503, against three for 501. The counter update then moves the contact
    // counter to 600, above the highest fixture id 506, so contacts numbered from it do not
    // collide with these rows. Counter rows with a NULL contacto_id are left as they are.
    s << QStringLiteral("INSERT INTO tbContactos_Comunicacoes (contacto_id, estado_id, datahora, assunto) "
                        "VALUES (503, 1, '2024-03-01 09:00:00', 'Pendente')")
      << QStringLiteral("UPDATE tbContadores SET contacto_id = 600 WHERE contacto_id IS NOT NULL");
    return s;
}

/** Applies the fixture; "" on success, else the failing statement and error. */
inline QString Apply(qv::db::Connection& c, const QString& login)
{
    // Only a negative result counts as failure, so a statement returning 0 passes. Nothing is
    // rolled back here: when one fails, the statements before it have already been run.
    for (const QString& st : Statements(login))
        if (c.Execute(st) < 0)
            return st + QStringLiteral(": ") + c.LastErrorText();
    return QString();
}

/** The settings the library's Login reads for db, and the user a test logs in as (*user, its plain password
 *  *plain): on SQLite the application login "svc" and the user "ana", on PostgreSQL the test cluster's own.
 *  "" on success. */
inline QString LibrarySettings(qv::test::TestDatabase& db, QString* user, QString* plain)
{
    // A local copy: the changes below reach the registry but not the values held by db.
    qv::db::ConnectionValues app = db.values();
    if (db.backend() == QLatin1String("sqlite")) {
        // Both logins must exist before the settings are of use. If either creation fails, the
        // function returns before writing to the registry or setting *user and *plain.
        if (!qv::db::Logins::Create(db.connection(), QStringLiteral("svc"), QStringLiteral("servico"))
            || !qv::db::Logins::Create(db.connection(), QStringLiteral("ana"), QStringLiteral("segredo")))
            return QStringLiteral("logins: ") + db.connection().LastErrorText();
        // On SQLite the connection's own login differs from the user the test logs in as; in the
        // other branch the two are the same.
        app.user = QStringLiteral("svc");
        app.password = QStringLiteral("servico");
        *user = QStringLiteral("ana");
        *plain = QStringLiteral("segredo");
    } else {
        *user = app.user;
        *plain = app.password;
        // Points the settings at this test's database; on SQLite the catalog stays as db.values()
        // gave it.
        app.initialCatalog = db.name();
    }
    // All five values go under the library's main key and replace whatever an earlier test stored
    // there.
    const QString k = qv::membership::MainKey();
    modRegistry::DefinirValorString(k, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
    modRegistry::DefinirValorString(k, QStringLiteral("dtUser"), app.user);
    // Stored in encoded form, whereas *plain keeps the readable text that a test passes to Login.
    modRegistry::DefinirValorString(k, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(app.password));
    modRegistry::DefinirValorString(k, QStringLiteral("dtInitialCatalog"), app.initialCatalog);
    modRegistry::DefinirValorString(k, QStringLiteral("dtDataSource"), app.dataSource);
    return QString();
}

} // namespace memberfixture
