/*
 * Fills a test database with a small fixed data set whose expected rows can be worked out by hand.
 * Seed is the entry point: it has EnsureTables create absent menu and search tables, empties the
 * tables it uses, then inserts contacts with their permission rows, users and a group, one search
 * with its fields, and eight list items. tbContactos, tbOutros_Contactos_Permitions and the user,
 * group and policy tables are not created here, so they must exist before Seed runs. Results are
 * gathered with &=, so later steps still run after a failure and the final result is false.
 */
#pragma once
/** @file The database of the list tests: the menu, search and security tables the list area reads, with a
 *  few list definitions and contacts. Tables that another part of the suite has not added to the schema
 *  yet are created here with the same columns. */
#include "connection.h"
#include "dialect.h"
#include "schema.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace listtest {

// Prints the statement with the database's text on failure, so a broken seed can be traced from
// the test output. Zero affected rows counts as success.
inline bool Exec(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    const bool ok = c.Execute(sql, params) >= 0;
    if (!ok)
        qWarning("%s\n  -> %s", qPrintable(sql), qPrintable(c.LastErrorText()));
    return ok;
}

// When neither query opens, the table counts as missing; Ensure then tries to create it, and the
// database's message shows up through Exec.
inline bool TableExists(qv::db::Connection& c, const QString& table)
{
    auto rs = c.OpenRecordset(c.dialect().TableExistsSql(), {table});
    if (!rs)
        rs = c.OpenRecordset(c.dialect().TableExistsSql(), {table.toLower()});
    return rs && rs->RecordCount() > 0;
}

// An existing table is accepted by name alone and its columns are not compared, so a definition
// elsewhere must already have the columns that Seed fills.
inline bool Ensure(qv::db::Connection& c, const QString& table, const QString& columns)
{
    if (TableExists(c, table))
        return true;
    // Expand turns marks such as {{TEXT}} into the column type of the backend, so one column list
    // serves them all.
    const QString ddl = qv::db::SchemaRunner::Expand(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns), c.backend());
    return Exec(c, ddl);
}

/** Creates what is missing. */
inline bool EnsureTables(qv::db::Connection& c)
{
    bool ok = true;
    ok &= Ensure(c, QStringLiteral("tbMenu_Main_Items"), QStringLiteral(
        "list_id INTEGER NOT NULL PRIMARY KEY, menu_id INTEGER, sub_id INTEGER, task {{TEXT}}, descrit {{TEXT}}, "
        "obs {{TEXT}}, ordem INTEGER, sql_command TEXT, sql_where TEXT, sql_order TEXT, pesquisa_id INTEGER, "
        "data_field {{TEXT}}, data_inicio TEXT, data_fim TEXT, novo INTEGER, abrir INTEGER, apagar INTEGER, "
        "imprimir INTEGER, pesquisa INTEGER, class {{TEXT}}, find_view {{TEXT}}, find_field {{TEXT}}, "
        "find_field1 {{TEXT}}, find_field2 {{TEXT}}, find_field3 {{TEXT}}, startup INTEGER, has_security INTEGER, "
        "tabela {{TEXT}}, users_groups {{TEXT}}"));
    for (const char* t : {"tbMenu_Main_Items_Fields", "tbMenu_Main_Items_Fields_Order"})
        ok &= Ensure(c, QString::fromLatin1(t), QStringLiteral("list_id INTEGER NOT NULL, id INTEGER NOT NULL, descrit {{TEXT}}"));
    // The two tables hold a user's own choices. Seed leaves them empty, so ReadSortKeys falls back
    // to the definition's keys until a test adds rows.
    for (const char* t : {"tbMenu_Main_Items_Fields_UserDefaults", "tbMenu_Main_Items_Fields_Order_UserDefaults"})
        ok &= Ensure(c, QString::fromLatin1(t),
                     QStringLiteral("id INTEGER NOT NULL, list_id INTEGER NOT NULL, descrit {{TEXT}}, user_descrit {{TEXT}}"));
    ok &= Ensure(c, QStringLiteral("tbPesquisas"), QStringLiteral(
        "pesquisa_id INTEGER NOT NULL PRIMARY KEY, chave {{TEXT}}, primary_key {{TEXT}}, "
        "dsum1 {{TEXT}}, dsum2 {{TEXT}}, dsum3 {{TEXT}}, dsum1_field {{TEXT}}, dsum2_field {{TEXT}}, "
        "dsum3_field {{TEXT}}, dsum1_format {{TEXT}}, dsum2_format {{TEXT}}, dsum3_format {{TEXT}}"));
    ok &= Ensure(c, QStringLiteral("tbPesquisas_Fields"), QStringLiteral(
        "pesquisa_id INTEGER NOT NULL, id INTEGER NOT NULL, name {{TEXT}}, caption {{TEXT}}, align INTEGER, format {{TEXT}}, "
        "width INTEGER, width_print INTEGER, type {{TEXT}}"));
    ok &= Ensure(c, QStringLiteral("tbPesquisas_Fields_UserDefaults"), QStringLiteral(
        "pesquisa_id INTEGER NOT NULL, user_descrit {{TEXT}}, name {{TEXT}}, width INTEGER, width_print INTEGER"));
    ok &= Ensure(c, QStringLiteral("tbPesquisas_Images"),
                 QStringLiteral("pesquisa_id INTEGER NOT NULL, id INTEGER NOT NULL, descrit {{TEXT}}"));
    ok &= Ensure(c, QStringLiteral("tbPesquisas_Conditions"), QStringLiteral(
        "pesquisa_id INTEGER NOT NULL, image_id INTEGER, type {{TEXT}}, field {{TEXT}}, valor {{TEXT}}"));
    return ok;
}

/** Contacts: id, name, short key, created_by, created_date, group_code of their permission row. */
struct Contact {
    // Used as contacto_id in both the contact and its permission row, and expected back as the key
    // of a quick find with one hit.
    int id;
    // Read as UTF-8, like chave, so accented letters are allowed here.
    const char* name;
    const char* chave;
    // Read as Latin-1, like groupCode, so both must stay plain ASCII in this source.
    const char* createdBy;
    QDate created;
    const char* groupCode;
};

// Values are picked for edge cases: contact 2 has a quote in its name, 3 and 4 share Costa, and 5
// begins with an accented letter. Contacts 4 and 5 lie one day outside the range of list 5.
// Changing a row changes what the lists below return.
inline QList<Contact> Contacts()
{
    return {
        {1, "Ana Maria Silva", "Ana Silva", "ana", QDate(2024, 1, 10), "$00011000"},
        {2, "João D'Almeida", "D'Almeida", "rui", QDate(2024, 2, 15), "$00012000"},
        {3, "Maria José Costa", "Maria Costa", "ana", QDate(2024, 3, 20), "$00021000"},
        {4, "Rui Costa", "Rui Costa", "rui", QDate(2024, 7, 1), "$00011000"},
        {5, "Zé Ávila", "Ávila", "ana", QDate(2023, 12, 31), ""},
    };
}

// Noon lies well inside the span from 0:00:00 to 23:59:59 that AddDateRange uses for a day.
inline QString DateLit(qv::db::Connection& c, const QDate& d)
{
    return c.dialect().DateLiteral(QDateTime(d, QTime(12, 0)));
}

/** The list definitions:
 *  1 contacts (search 1), 2 "[Xi]" on chave, 3 no search (NULL), 4 record-level rights, 5 date range,
 *  6 "[CurrentUser]" in lower case, 7 "[REG:...]", 8 no columns. */
inline bool Seed(qv::db::Connection& c)
{
    bool ok = EnsureTables(c);
    for (const char* t : {"tbContactos", "tbOutros_Contactos_Permitions", "tbMenu_Main_Items", "tbMenu_Main_Items_Fields",
                          "tbMenu_Main_Items_Fields_Order", "tbMenu_Main_Items_Fields_UserDefaults",
                          "tbMenu_Main_Items_Fields_Order_UserDefaults", "tbPesquisas", "tbPesquisas_Fields",
                          "tbPesquisas_Fields_UserDefaults", "tbPesquisas_Images", "tbPesquisas_Conditions",
                          "tbGroups_Users_Links", "tbUsers", "tbGroups", "tbSecurityPolicies"})
        ok &= Exec(c, QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    for (const Contact& k : Contacts()) {
        ok &= Exec(c, QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, genero_id, chave, created_by, "
                                     "created_date) VALUES (?, ?, 1, ?, ?, %1)").arg(DateLit(c, k.created)),
                   {k.id, QString::fromUtf8(k.name), QString::fromUtf8(k.chave), QString::fromLatin1(k.createdBy)});
        // Each contact gets exactly one permission row, contact 5 with an empty group code, so the
        // join in the secured list neither drops nor repeats a contact.
        ok &= Exec(c, QStringLiteral("INSERT INTO tbOutros_Contactos_Permitions (contacto_id, group_code, user_code) "
                                     "VALUES (?, ?, '')"),
                   {k.id, QString::fromLatin1(k.groupCode)});
    }
    // Security: ana (&0001) in group $0001; rui (&0002) in no group.
    ok &= Exec(c, QStringLiteral("INSERT INTO tbUsers (user_id, code, descrit) VALUES (1, '&0001', 'ana')"));
    ok &= Exec(c, QStringLiteral("INSERT INTO tbUsers (user_id, code, descrit) VALUES (2, '&0002', 'rui')"));
    ok &= Exec(c, QStringLiteral("INSERT INTO tbGroups (group_id, code, descrit) VALUES (1, '$0001', 'Geral')"));
    // The one link is for ana. rui stays without any, which gives the tests a user for whom the
    // rights condition admits nothing.
    ok &= Exec(c, QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id) VALUES (1, 1)"));

    // primary_key names the column from which QuickFind takes the key of a single hit. The second
    // sum has a title but no field.
    ok &= Exec(c, QStringLiteral("INSERT INTO tbPesquisas (pesquisa_id, chave, primary_key, dsum1, dsum1_field, "
                                 "dsum1_format, dsum2) VALUES (1, 'CONTACTOS', 'contacto_id', 'Soma', "
                                 "'contacto_id', '0', 'Sem campo')"));
    // Values follow the column order of the INSERT below. CheckFieldType turns the last column
    // into kind 1 for contacto_id, 0 for the two text fields and 2 for created_date.
    const QList<QVariantList> fields = {
        {1, 0, "contacto_id", "Nº", 1, "", 600, 600, "Number"},
        {1, 1, "nome_union", "Nome", 0, "", 3000, 3000, "Text"},
        {1, 2, "chave", "Chave", 0, "", 1500, 1500, "Text"},
        {1, 3, "created_date", "Data", 2, "dd-mm-yyyy", 1200, 1200, "Date"},
    };
    for (const QVariantList& f : fields)
        ok &= Exec(c, QStringLiteral("INSERT INTO tbPesquisas_Fields (pesquisa_id, id, name, caption, align, format, width, "
                                     "width_print, type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"), f);

    const QString contacts = QStringLiteral("SELECT contacto_id, nome_union, chave, created_date FROM tbContactos");
    // Has the permission columns in its output as well, so that a rights condition can test
    // user_code and group_code.
    const QString secured = QStringLiteral(
        "SELECT c.contacto_id, c.nome_union, c.chave, c.created_date, p.user_code, p.group_code FROM tbContactos c "
        "INNER JOIN tbOutros_Contactos_Permitions p ON p.contacto_id = c.contacto_id");
    // pesquisa is the second argument but is bound after where, following the INSERT's columns.
    // sql_order and find_field3 are not set and stay Null, so a quick find pass ends after
    // nome_union, chave and contacto_id.
    auto item = [&](int id, const QVariant& pesquisa, const QString& cmd, const QVariant& where, const QVariant& dataField,
                    const QVariant& inicio, const QVariant& fim, int security) {
        ok &= Exec(c, QStringLiteral(
            "INSERT INTO tbMenu_Main_Items (list_id, menu_id, sub_id, task, descrit, obs, ordem, sql_command, sql_where, "
            "pesquisa_id, data_field, data_inicio, data_fim, novo, abrir, apagar, imprimir, pesquisa, class, find_view, "
            "find_field, find_field1, find_field2, has_security, tabela, users_groups) VALUES (?, 1, 1, 'SQL', ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, 1, 1, 0, 1, 1, 'QvTeste.Contacto', 'tbContactos', 'nome_union', 'chave', "
            "'contacto_id', ?, 'tbContactos', 'ALL')"),
            {id, QStringLiteral("Lista %1").arg(id), QStringLiteral("Contactos"), id, cmd, where, pesquisa, dataField,
             inicio, fim, security});
        // List 8 gets no columns, yet it still gets the sort key below.
        if (id != 8)
            for (int i = 0; i < 3; ++i)
                ok &= Exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields (list_id, id, descrit) VALUES (?, ?, ?)"),
                           {id, i, QStringList{"contacto_id", "nome_union", "chave"}.at(i)});
        ok &= Exec(c, QStringLiteral("INSERT INTO tbMenu_Main_Items_Fields_Order (list_id, id, descrit) VALUES (?, 0, 'nome_union')"),
                   {id});
    };
    // Null variants that carry a type: they are bound as SQL NULL for a text column here and for
    // an integer column in the next line.
    const QVariant null = QVariant(QMetaType::fromType<QString>());
    const QVariant nullInt = QVariant(QMetaType::fromType<int>());
    item(1, 1, contacts, null, null, null, null, 0);
    // The placeholder stands between quotes because ResolveXi inserts the bare value.
    item(2, 1, contacts, QStringLiteral("chave = '[Xi]'"), null, null, null, 0);
    // Without a search, QuickFind looks up field types under id 0, and ResetUserLayout returns an
    // error and deletes nothing.
    item(3, nullInt, contacts, null, null, null, null, 0);
    // where is Null and has_security is 1, so without a forced condition BuildCondition returns
    // the rights condition alone.
    item(4, 1, secured, null, null, null, null, 1);
    // The inner quotes are part of the stored text: placed after SELECT, it has to be a string
    // literal. The range from 1 January to 30 June 2024 covers contacts 1, 2 and 3.
    item(5, 1, contacts, null, QStringLiteral("created_date"), QStringLiteral("'2024-01-01'"),
         QStringLiteral("'2024-06-30'"), 0);
    // The lower case spelling needs the match without regard to case in ResolveCurrentUser. For
    // ana the condition meets contacts 1, 3 and 5, for rui 2 and 4.
    item(6, 1, contacts, QStringLiteral("created_by = '[currentuser]'"), null, null, null, 0);
    // The same token stands twice, so one ResolveReg call must replace both. Each double backslash
    // is a single one in the stored text; the key ends in Teste and the name is Chave.
    item(7, 1, contacts,
         QStringLiteral("chave = '[REG:HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Teste,Chave]' OR "
                        "nome_union = '[REG:HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Teste,Chave]'"),
         null, null, null, 0);
    item(8, 1, contacts, null, null, null, null, 0);
    return ok;
}

} // namespace listtest
