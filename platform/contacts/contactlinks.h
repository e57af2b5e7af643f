#pragma once
/** @file The other things a contact is tied to: relations with other contacts (tbContactos_Links, listed
 *  both ways, typed by tbContactos_Links_Tipos's relate_* flags), its group in an owner file (the kind box:
 *  <owner table>.tipo_id from its "_Tipos" table), its contact files (tbContactos_Tipos_Links), its
 *  communications (tbContactos_Comunicacoes) and its picture (tbContactos_Fotos).
 *  Table names given by a host (owner and types tables) are accepted only as "tb" identifiers of an
 *  existing table. */
#include "connection.h"
#include "contactsexport.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qv::contacts {

using qv::db::Connection;

// ---- relations -------------------------------------------------------------------------------------

struct Relation {
    qint64 linkId = 0;
    qint32 otherId = 0;   ///< the related contact, whichever side of the row it is on
    QString otherName;    ///< its nome_union ("" when that contact is gone)
    QVariant tipoId;
    QString tipo;         ///< the type's label
    QString note;         ///< tipo_descrit
    bool predef = false;
    bool owned = true;    ///< false when the row belongs to the other contact
};

struct QV_CONTACTS_EXPORT RelationType {
    qint64 id = 0;
    QString descrit;
    bool singulares = false, institucionais = false, mistas = false;
    /** Whether the type may link contacts of these two genero_id values. */
    bool fits(int generoA, int generoB) const;
};

QV_CONTACTS_EXPORT bool LoadRelations(Connection& c, qint32 contactId, QVector<Relation>* out, QString* error = nullptr);
QV_CONTACTS_EXPORT bool LoadRelationTypes(Connection& c, QVector<RelationType>* out, QString* error = nullptr);
/** Adds a relation owned by contactId. Refused (false, Portuguese *error) when the other contact is missing
 *  or is the contact itself, when the type does not exist or does not fit the two kinds of contact, or when
 *  the same relation (either way, same type) exists. A default relation takes the flag from the owner's
 *  other relations. */
QV_CONTACTS_EXPORT bool AddRelation(Connection& c, qint32 contactId, qint32 otherId, qint64 tipoId, const QString& note,
                                    bool predef, QString* error = nullptr);
/** Removes one relation of contactId (owned or reverse). */
QV_CONTACTS_EXPORT bool RemoveRelation(Connection& c, qint32 contactId, qint64 linkId, QString* error = nullptr);

// ---- kind (group in an owner file) ---------------------------------------------------------------

/** True for "tb" + letters, digits and "_" naming an existing table. */
QV_CONTACTS_EXPORT bool IsTableName(Connection& c, const QString& name);
struct Group {
    qint64 id = 0;
    QString descrit;
};
/** The groups of a types table, ordered by descrit. */
QV_CONTACTS_EXPORT bool LoadGroups(Connection& c, const QString& typesTable, QVector<Group>* out, QString* error = nullptr);
/** The contact's row in the owner file: nullopt when it has none; its tipo_id (Null when none) otherwise. */
QV_CONTACTS_EXPORT std::optional<QVariant> ReadOwnerGroup(Connection& c, const QString& ownerTable, qint32 contactId,
                                                          bool* ok = nullptr);
/** Sets the contact's group in one transaction (the caller's when open). A contact not yet in the owner file joins
 *  it: its row there, and its link to the file of tbContactos_Tipos whose related table is the owner table. False
 *  (Portuguese *error) for a contact not yet saved or a failed write. */
QV_CONTACTS_EXPORT bool WriteOwnerGroup(Connection& c, const QString& ownerTable, qint32 contactId, const QVariant& tipoId,
                                        QString* error = nullptr);

// ---- contact files ------------------------------------------------------------------------------

struct ContactFile {
    qint64 tipoId = 0;
    QString descrit;
    QString related;
};
QV_CONTACTS_EXPORT bool LoadFiles(Connection& c, qint32 contactId, QVector<ContactFile>* out, QString* error = nullptr);
/** Removes the contact's link to the file named by its description or its table ("tb..."). True only when
 *  the file is known and no link to it remains. */
QV_CONTACTS_EXPORT bool RemoveFileLink(Connection& c, qint32 contactId, const QString& file, QString* error = nullptr);

// ---- communications ------------------------------------------------------------------------------

struct Communication {
    qint64 id = 0;
    QDateTime datahora;
    QString assunto, obs;
    QVariant estadoId;
};
/** estado_id of a communication still to be dealt with, and of one closed. */
constexpr int CommPending = 0;
constexpr int CommClosed = 10;
/** The contact's communications, newest first. stateFilter 0: all; 1: pending only (estado_id < 10); 2: closed
 *  only. daysBack 0: any date; n: the last n days. */
QV_CONTACTS_EXPORT bool LoadCommunications(Connection& c, qint32 contactId, int stateFilter, int daysBack,
                                           QVector<Communication>* out, QString* error = nullptr);
/** Adds a communication at the server's time; its record permissions are the user's own entry and the
 *  user's primary group's entry, both with every right. */
QV_CONTACTS_EXPORT bool AddCommunication(Connection& c, qint32 contactId, const QString& subject, const QString& text,
                                         bool pending, const QString& user, QString* error = nullptr);

// ---- picture ------------------------------------------------------------------------------------

/** The largest picture stored, in bytes. */
constexpr int MaxPictureBytes = 256 * 1024;
/** Pictures larger than this on disk are refused before reading. */
constexpr qint64 MaxPictureFileBytes = 20 * 1024 * 1024;
/** The picture made fit for storing: scaled to at most 480 × 480 points and compressed until it holds at most
 *  MaxPictureBytes. An empty array when the data is not a picture. */
QV_CONTACTS_EXPORT QByteArray PreparePicture(const QByteArray& data, QString* format = nullptr);
/** nullopt on failure; an empty array when the contact has no picture. */
QV_CONTACTS_EXPORT std::optional<QByteArray> LoadPicture(Connection& c, qint32 contactId, QString* error = nullptr);
/** Stores (or, with an empty array, removes) the contact's picture; refuses data above MaxPictureBytes. */
QV_CONTACTS_EXPORT bool WritePicture(Connection& c, qint32 contactId, const QByteArray& data, const QString& format,
                                     const QString& user, QString* error = nullptr);

} // namespace qv::contacts
