#pragma once
/** @file spADD_CONTACTO_TO_GROUP(contact id, file, group codes, user codes): the stored procedure that puts a
 *  contact into a contact file, registered with the data layer when the members library loads. The file is
 *  a tbContactos_Tipos descrit ("Associados", "Clientes") or a table name beginning "tb" (its related
 *  table). In the caller's transaction (one of its own when there is none) it writes the contact's link to
 *  the file (tbContactos_Tipos_Links, when the file has a tbContactos_Tipos row), the contact's row of the
 *  file's table (contacto_id only) and its row of <table>_Permitions with the codes given; a second call
 *  leaves one of each (the permission row then takes the new codes). It answers one row (error_number,
 *  error_descrit): 0 and "" when done; 1 for a file it does not know, 2 when the file's table does not
 *  exist, 3 when there is no such contact (error_descrit ends "Não é possivel adicionar o registo porque ").
 *  A failing statement fails the call (CallProcedure's ok false), and the caller rolls back.
 *
 *  AddUserToGroup(contact id, file): the member record's step that runs it for a new contact: the default
 *  codes of GetDefaultPermitions for the library's user (both empty: False without a call), then the
 *  procedure; a call that fails is reported (frmInicial's "AddUserToGroup") and gives False; no row: "EOF: Não foi possível receber a confirmação do servidor de dados." (title
 *  "Ficheiros"); error_number not 0: "Não é possivel adicionar o registo porque " + error_descrit + "."
 *  (title "Ficheiros"); both give False. */
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::membership {

inline QString AddToGroupProcedure() { return QStringLiteral("spADD_CONTACTO_TO_GROUP"); }

/** Registers spADD_CONTACTO_TO_GROUP (again: harmless). */
void RegisterMembershipProcedures();

bool AddUserToGroup(qv::db::Connection& c, const QString& user, qint32 contactId, const QString& file);

} // namespace qv::membership
