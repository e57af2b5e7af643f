/*
 * Builds a list of SQL statements that empties the contact tables and fills them with four
 * contacts, and runs it on a connection. Apply executes the list in order and stops at the first
 * failure; Database does the same on a test database it opens itself. The order matters: old rows
 * go before new ones come, and each contact is inserted before the rows that carry its
 * contacto_id. Two birth dates are computed from today's date, so the ages that follow from them
 * do not change with the day of the run.
 */
#pragma once
// A small set of contacts, the same on every backend, for the view and box tests: it replaces the
// demonstration contacts so that what a view gives depends on these rows alone.
#include "connection.h"
#include "testsupport.h"
#include <QDate>
#include <QStringList>

namespace fixture {

/** Persons 101 (two default addresses, numbers, e-mails; a client) and 103 (no satellite row), institution 102
 *  (a supplier, address not default). Birth dates: 101 turns 30 tomorrow, 104 turns 40 today. */
inline QDate BirthTomorrow30() { return QDate::currentDate().addYears(-30).addDays(1); }
inline QDate BirthToday40() { return QDate::currentDate().addYears(-40); }

// Gives a quoted literal at midnight, such as '2024-03-08 00:00:00', ready to be put into a
// statement through arg.
inline QString sqlDate(const QDate& d) { return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'"); }

inline QStringList Statements()
{
    QStringList s;
    // tbContactos comes last, after the tables that carry its contacto_id, so the order also works
    // where foreign keys are enforced.
    for (const char* t : {"tbContactos_Links", "tbContactos_Tipos_Links", "tbClientes", "tbFornecedores", "tbOutros_Contactos",
                          "tbContactos_Moradas", "tbContactos_Telefones", "tbContactos_Emails", "tbContactos_Obs",
                          "tbContactos_Singulares", "tbContactos_Institucionais", "tbContactos_Comunicacoes", "tbContactos"})
        s << QStringLiteral("DELETE FROM %1").arg(QLatin1String(t));
    const QString c = QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, no_contribuinte, "
                                     "created_by, created_date, modified_by, modified_date, user_delete) VALUES ");
    s << c + QStringLiteral("(101, 'Ana Teste', 1, 'Ana T', '111 222 333', 'ana', '2024-01-02 10:00:00', 'rui', '2024-02-03 11:30:00', 0)")
      << c + QStringLiteral("(102, 'Empresa Teste, Lda.', 2, 'Empresa T', '500100200', 'ana', '2024-01-02 10:00:00', 'ana', '2024-01-02 10:00:00', 0)")
      << c + QStringLiteral("(103, 'Sem Detalhes', 1, 'Sem D', NULL, 'ana', '2024-01-02 10:00:00', 'ana', '2024-01-02 10:00:00', 1)")
      << c + QStringLiteral("(104, 'Rui Quarenta', 1, 'Rui Q', '400400400', 'ana', '2024-01-02 10:00:00', 'ana', '2024-01-02 10:00:00', 0)");
    // 102 and 103 get no row in this table and so have no birth date. In the first statement %1
    // stands twice, and one arg fills both dnascimento and daniversario. The title of 104 is one
    // for which the view test expects a null titulo_mailling.
    s << QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, titulo, sexo_id, nac_id, dnascimento, "
                        "daniversario, empresa) VALUES (101, 'Ana', 'Teste', 'Dra.', 2, 173, %1, %1, 'Empresa Teste, Lda.')")
             .arg(sqlDate(BirthTomorrow30()))
      << QStringLiteral("INSERT INTO tbContactos_Singulares (contacto_id, nome, apelido, titulo, sexo_id, dnascimento) "
                        "VALUES (104, 'Rui', 'Quarenta', 'Título sem catálogo', 1, %1)")
             .arg(sqlDate(BirthToday40()))
      << QStringLiteral("INSERT INTO tbContactos_Institucionais (contacto_id, cae, no_empregados, capital, area_negocio_id) "
                        "VALUES (102, '62010', 12, 1000.5, NULL)");
    const QString m = QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, descrit, morada, cpostal_id, cpostal, "
                                     "localidade_descrit, pais_id, morada_default) VALUES ");
    // 101 has two rows with morada_default 1, which a plain join would turn into two result rows.
    // The first uses cpostal_id and leaves the typed code and locality NULL; the second, like the
    // one of 104, does the reverse. The only address of 102 has default 0, so the view test
    // expects none for it.
    s << m + QStringLiteral("(101, 'Casa', 'Rua A, 1', 1, NULL, NULL, 173, 1)")
      << m + QStringLiteral("(101, 'Segunda', 'Rua B, 2', NULL, '9999-999', 'Aldeia', 57, 1)")
      << m + QStringLiteral("(101, 'Outra', 'Rua C, 3', NULL, '8888-888', 'Vila', 173, 0)")
      << m + QStringLiteral("(102, 'Sede', 'Av. X', NULL, '7777-777', 'Cidade', 173, 0)")
      << m + QStringLiteral("(104, NULL, 'Rua D, 4', NULL, '6666-666', 'Monte', NULL, 1)");
    const QString t = QStringLiteral("INSERT INTO tbContactos_Telefones (contacto_id, telefone, telefone_tipo_id, telefone_default) VALUES ");
    // 101 has two default numbers as well; the view test expects the one inserted first,
    // 210000001.
    s << t + QStringLiteral("(101, '210000001', 1, 1)") << t + QStringLiteral("(101, '910000001', 3, 1)")
      << t + QStringLiteral("(102, '220000002', 1, 0)");
    const QString e = QStringLiteral("INSERT INTO tbContactos_Emails (contacto_id, email, email_default) VALUES ");
    // The address marked 2 goes in first, so a view that took the first non-zero mark would return
    // it and not the first one marked 1.
    s << e + QStringLiteral("(101, 'naoenvio@teste.pt', 2)") << e + QStringLiteral("(101, 'ana@teste.pt', 1)")
      << e + QStringLiteral("(101, 'ana2@teste.pt', 1)") << e + QStringLiteral("(102, 'geral@empresa.pt', 1)");
    // 101 becomes the one client and 102 the one supplier. The rows for tbOutros_Contactos_Tipos
    // and tbUsers have no DELETE before them, so a second run on the same database would add them
    // again or be refused. The last statement sets the counter to 200, above the ids 101 to 104.
    s << QStringLiteral("INSERT INTO tbClientes (contacto_id, tipo_id) VALUES (101, 1)")
      << QStringLiteral("INSERT INTO tbFornecedores (contacto_id, tipo_id) VALUES (102, 1)")
      << QStringLiteral("INSERT INTO tbOutros_Contactos (contacto_id, tipo_id) VALUES (101, 1)")
      << QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (101, 10)")
      << QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (101, 1)")
      << QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) VALUES (102, 20)")
      << QStringLiteral("INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) "
                        "VALUES (101, 102, 3, 1, 'Directora')")
      << QStringLiteral("INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) "
                        "VALUES (104, 101, 1, 0, NULL)")
      << QStringLiteral("INSERT INTO tbContactos_Obs (contacto_id, obs) VALUES (101, 'Primeira nota')")
      << QStringLiteral("INSERT INTO tbContactos_Comunicacoes (contacto_id, estado_id, datahora, assunto) "
                        "VALUES (101, 10, '2024-03-01 09:00:00', 'Antiga')")
      << QStringLiteral("INSERT INTO tbOutros_Contactos_Tipos (tipo_id, descrit) VALUES (2, 'Grupo B')")
      << QStringLiteral("INSERT INTO tbUsers (code, descrit, disabled) VALUES ('&0002', 'rui', 0)")
      << QStringLiteral("DELETE FROM tbGroups WHERE code = '$0002'") // group codes are unique: the fixture's replaces the demonstration one
      << QStringLiteral("INSERT INTO tbGroups (code, descrit) VALUES ('$0002', 'Secretaria')")
      << QStringLiteral("UPDATE tbContadores SET contacto_id = 200 WHERE contacto_id IS NOT NULL");
    return s;
}

/** Applies the fixture; "" on success, else the failing statement and error. */
inline QString Apply(qv::db::Connection& c)
{
    // A negative result from Execute means failure. No transaction is opened here, so this
    // function does not undo the statements before the failing one.
    for (const QString& st : Statements())
        if (c.Execute(st) < 0)
            return st + QStringLiteral(": ") + c.LastErrorText();
    return QString();
}

/** A test database of the backend with the fixture applied; error says why when either failed. */
struct Database {
    qv::test::TestDatabase db;
    QString error;
    // Apply runs only on a database that opened; otherwise the database's own error is kept. An
    // empty error is what ok() reads as success.
    explicit Database(const QString& backend) : db(backend) { error = db.ok() ? Apply(db.connection()) : db.error(); }
    bool ok() const { return error.isEmpty(); }
    qv::db::Connection& connection() { return db.connection(); }
};

} // namespace fixture
