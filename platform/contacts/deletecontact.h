#pragma once
/** @file spDELETE_CONTACTO(contacto_id, flag): the stored procedure that removes a contact, registered with
 *  the data layer when this library loads. It runs in the caller's transaction (in one of its own when
 *  there is none) and answers one row (error_number, error_descrit): 0 and "" when the contact and every
 *  row naming it are gone (its person or institution row, addresses, numbers, e-mails, notes, picture,
 *  communications, relations either way, file links, and its rows in each contact file's table and that
 *  table's "_Permitions" twin). It refuses, removing nothing, with error_number 1 when there is no such
 *  contact, 2 when user_delete is not 0 (Null included), 3 when a user (tbUsers.contacto_id) is that
 *  contact; error_descrit then ends the sentence "Erro: não é possível eliminar o registo porque ".
 *  A failing statement fails the call (CallProcedure's ok false) and the caller rolls back. The flag is
 *  accepted and not used. */
#include "connection.h"
#include "contactsexport.h"
#include "outcome.h"

namespace qv::contacts {

/** Registers spDELETE_CONTACTO (again: harmless). */
QV_CONTACTS_EXPORT void RegisterContactProcedures();

/** Failed (with the connection's text) when a statement failed or nothing answered; refused when the
 *  procedure answered a number other than 0 (message: its description). */
struct DeleteOutcome : qv::Outcome {
    int errorNumber = 0; ///< the procedure's answer
};
/** Calls spDELETE_CONTACTO(id, 0) on c and reads its answer. */
QV_CONTACTS_EXPORT DeleteOutcome DeleteContact(qv::db::Connection& c, qint32 id);

/** The contact's audit columns (modified_by, modified_date, created_by, created_date); null on a failure. */
QV_CONTACTS_EXPORT qv::db::RecordsetPtr OpenContactAudit(qv::db::Connection& c, qint32 id);
/** What a removal asks first: the contact's protection (user_delete) and its name (nome_union). */
QV_CONTACTS_EXPORT qv::db::RecordsetPtr OpenContactRemoval(qv::db::Connection& c, qint32 id);

} // namespace qv::contacts
