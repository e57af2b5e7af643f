#pragma once
/** @file What a contact form (the contact record, the member record) needs of the boxes as a whole: the twelve
 *  boxes made with their objectNames, handed the host's connection, loaded or emptied together, and the one
 *  save of the identification: checks, then every write in one transaction on the host's connection.
 *
 *  A host keeps its own connection (its library's) and gives it to the boxes; the boxes keep none. Call
 *  SaveContactRecord with no transaction open: it begins and ends its own, so a failure anywhere rolls back
 *  everything it wrote (the contact id taken from the counter too) and leaves every box's edits as they
 *  were for the next try. */
#include "contactdata.h"
#include "contactsexport.h"
#include <QString>
#include <functional>

class QWidget;

namespace qv::contacts {

class QvPersonBox;
class QvOrgBox;
class QvPictureBox;
class QvAddressBox;
class QvPhoneBox;
class QvPostBox;
class QvKindBox;
class QvTieBox;
class QvContactChannelsBox;
class QvNotesBox;
class QvLinksBox;
class QvAccessBox;

struct QV_CONTACTS_EXPORT ContactBoxes {
    QvPersonBox* person = nullptr;          ///< ucQvPersonBox1
    QvOrgBox* org = nullptr;                ///< ucQvOrgBox1
    QvPictureBox* picture = nullptr;        ///< ucQvPictureBox1
    QvAddressBox* address = nullptr;        ///< ucQvAddressBox1
    QvPhoneBox* phone = nullptr;            ///< ucQvPhoneBox1
    QvPostBox* email = nullptr;             ///< ucQvPostBox1
    QvKindBox* kind = nullptr;              ///< ucQvKindBox1
    QvTieBox* tie = nullptr;                ///< ucQvTieBox1
    QvContactChannelsBox* linkline = nullptr; ///< ucQvLinkline1
    QvNotesBox* notes = nullptr;            ///< ucQvNotesBox1
    QvLinksBox* links = nullptr;            ///< ucQvLinksBox1
    QvAccessBox* access = nullptr;          ///< ucQvAccessBox1

    /** The twelve boxes as children of parent (the host lays them out). */
    static ContactBoxes Create(QWidget* parent);
    /** Sets (nullptr: releases) the connection of every box. */
    void SetConnection(Connection* c) const;
    /** Loads every box but the permissions for a saved contact: the identity box of its kind (the other one
     *  is hidden), picture, addresses, telephones, e-mails, kind, files, communications, notes and relations
     *  (those two with the user and scrambled password). False when a box failed (it reported). */
    bool LoadAll(qint32 id, bool singular, const QString& user, const QString& password) const;
    /** Empties the boxes for a new person or institution (no Changed). */
    void ResetForNew(bool singular) const;
};

/** What SaveContactRecord did: done with the contact saved (id; a new one's id), or refused or failed with
 *  the message to show, its title ("" = the application's) and its qv::Mb style. A failure is shown too. */
struct SaveOutcome : qv::Outcome {
    bool created = false; ///< a new contact was made
};

/** Host writes that belong to the same transaction (the member record's own rows); false with *error to
 *  roll everything back. */
using ExtraWrites = std::function<bool(qint32 contactId, bool created, QString* error)>;

/** The save of the identification: CheckIdentity (a refusal writes nothing; a check that cannot read answers
 *  Failed with the database's text); then, in one transaction,
 *  SaveContact of the person (singular) or institution box, and with the contact's id the held picture,
 *  addresses, telephones, e-mails, the kind when it changed, the notes when withNotes, and extra. Any
 *  failure rolls it all back and answers Failed ("Erro na gravação.", "Erro: gravação de moradas" ... with
 *  the reason). On success the saved boxes are read back and the relations box knows the contact is saved. */
QV_CONTACTS_EXPORT SaveOutcome SaveContactRecord(Connection& c, const ContactBoxes& boxes, bool singular,
                                                 qint32 contactId, const QString& user, const QString& caption,
                                                 const ExtraWrites& extra = {}, bool withNotes = true);

} // namespace qv::contacts
