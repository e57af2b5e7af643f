#pragma once
/** @file The contact and the satellite its genero_id names (tbContactos_Singulares for a person,
 *  tbContactos_Institucionais for an institution): load, the save the person and institution boxes run,
 *  the contact id taken from the column counter, and the identity checks that come before a save.
 *
 *  Texts are stored trimmed and Null when blank, except the tax number, which is stored as typed (Null
 *  when blank). nome_union is the person's names joined by one blank, or the institution's name. Every
 *  statement runs on the connection given, inside the caller's transaction when there is one, else in a
 *  transaction of its own (qv::db::Transaction). */
#include "connection.h"
#include "contactsexport.h"
#include "currency.h"
#include "outcome.h"
#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::contacts {

using qv::db::Connection;

/** genero_id values. */
constexpr int GeneroPerson = 1;
constexpr int GeneroInstitution = 2;

/** What the person box edits. Null variants / invalid dates mean none. */
struct QV_CONTACTS_EXPORT PersonFields {
    QString nome, apelido, titulo, chave, noContribuinte, noBi, profissao;
    QString empresa, empresaCargo, empresaDep, empresaNo, cartaConducao;
    QVariant sexoId, nacId;
    QDate dnascimento, dataCartaConducao;
    /** nome and apelido without outer blanks, one blank between them. */
    QString nomeUnion() const;
};

/** What the institution box edits. */
struct QV_CONTACTS_EXPORT InstitutionFields {
    QString nome, chave, noContribuinte, cae;
    QVariant noEmpregados, areaNegocioId, tipoSociedadeId;
    std::optional<qv::Currency> capital, volumeNegocios;
};

/** SaveContact's answer: done with the contact's id (created: a new contact), or failed with the Portuguese
 *  text and the error's number. */
struct SaveResult : qv::Outcome {
    int errorNumber = 0;
    bool created = false;
    /** The box's answer: > 0 the id of a contact just created, -1 an existing contact saved, 0 a failure. */
    qint32 code() const { return !done() ? 0 : created ? qint32(id) : -1; }
};

/** The contact's genero_id; nullopt when there is no such contact or the read fails (*error set then). */
QV_CONTACTS_EXPORT std::optional<int> ReadGenero(Connection& c, qint32 id, QString* error = nullptr);
/** nullopt when the contact has no row (a missing satellite gives empty fields) or the read fails. */
QV_CONTACTS_EXPORT std::optional<PersonFields> LoadPerson(Connection& c, qint32 id, QString* error = nullptr);
QV_CONTACTS_EXPORT std::optional<InstitutionFields> LoadInstitution(Connection& c, qint32 id, QString* error = nullptr);

/** id 0: takes a new id (TakeContactId) and inserts tbContactos (created_by = modified_by = user, server
 *  dates, user_delete 0) and the satellite. id > 0: updates both; a missing satellite row is inserted; a
 *  missing contact row is a failure. */
QV_CONTACTS_EXPORT SaveResult SavePerson(Connection& c, qint32 id, const PersonFields& f, const QString& user);
QV_CONTACTS_EXPORT SaveResult SaveInstitution(Connection& c, qint32 id, const InstitutionFields& f, const QString& user);

/** A new contact id from the column counter contacto_id (qv::db::Counters::TakeColumn); nullopt with a
 *  Portuguese *error when there is no counter or the statement fails. */
QV_CONTACTS_EXPORT std::optional<qint32> TakeContactId(Connection& c, QString* error = nullptr);

/** The identity checks before a save: tax number, name, key (each trimmed, not empty), then the tax number
 *  (blanks removed) of another contact that belongs to a contact file. nullopt: the save may go on.
 *  caption: the window's caption (the title of the file message). A query that fails answers Failed with the
 *  database's text (the caller's error path), never a refusal. */
QV_CONTACTS_EXPORT std::optional<qv::Outcome> CheckIdentity(Connection& c, bool singular, const QString& taxNumber,
                                                        const QString& name, const QString& key, qint32 contactId,
                                                        const QString& caption);

/** A text as the text kind stores it: trimmed, Null (Empty variant) when blank. */
QV_CONTACTS_EXPORT QVariant TextValue(const QString& text);

} // namespace qv::contacts
