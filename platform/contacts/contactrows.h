#pragma once
/** @file The row families of a contact that the boxes edit as lists: addresses (tbContactos_Moradas),
 *  telephone numbers (tbContactos_Telefones), e-mail addresses (tbContactos_Emails) and notes
 *  (tbContactos_Obs). A box holds the rows in memory and writes the difference in one step (WriteRows).
 *
 *  Invariants kept here: one default row per family (the family's flag column; e-mail's is 1 exactly);
 *  an address either names a catalogue postal code (cpostal_id, text pair Null) or carries the pair
 *  cpostal / localidade_descrit alone; a repeat is an equal row by the database's own text equality, never
 *  a containment match. */
#include "connection.h"
#include "contactsexport.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace qv::contacts {

using qv::db::Connection;

/** Where a family lives. Every name here is a constant of this library. */
struct RowShape {
    QString table;         ///< e.g. "tbContactos_Moradas"
    QString key;           ///< identity column, e.g. "morada_id"
    QStringList columns;   ///< columns written besides contacto_id
    QString defaultColumn; ///< the family's default flag; "" when it has none
    QString select;        ///< the load query: the key, the columns and display extras; one "?" = contacto_id
};

QV_CONTACTS_EXPORT const RowShape& AddressRows();
QV_CONTACTS_EXPORT const RowShape& PhoneRows();
QV_CONTACTS_EXPORT const RowShape& EmailRows();
QV_CONTACTS_EXPORT const RowShape& NoteRows();

/** Country of an address when none is chosen. */
constexpr int HomeCountry = 173;
/** telefone_tipo_id values. */
constexpr int PhoneKindPhone = 1;
constexpr int PhoneKindFax = 2;
constexpr int PhoneKindMobile = 3;

/** One row: id Null for a row not yet written; values by column name (display extras too). */
struct QV_CONTACTS_EXPORT Row {
    QVariant id;
    QVariantMap values;
    bool dirty = false;
    bool isDefault(const RowShape& shape) const;
};

QV_CONTACTS_EXPORT bool LoadRows(Connection& c, const RowShape& shape, qint32 contactId, QVector<Row>* out,
                                 QString* error = nullptr);
/** Deletes the removed ids, updates the dirty rows and inserts the new ones for contactId, in one step.
 *  When a row is the default, every other row of the contact loses the flag first. */
QV_CONTACTS_EXPORT bool WriteRows(Connection& c, const RowShape& shape, qint32 contactId, const QVector<Row>& rows,
                                  const QVector<QVariant>& removed, QString* error = nullptr);

/** A postal code of the catalogue tbContactos_Moradas_Cpostais. */
struct PostalCode {
    qint64 id = 0;
    QString codigo, localidade;
};
/** The first catalogue row whose codigo equals code (trimmed); nullopt when none or on failure. */
QV_CONTACTS_EXPORT std::optional<PostalCode> FindPostalCode(Connection& c, const QString& code);
/** Fills an address row's postal columns from what was typed: a catalogue code sets cpostal_id and Nulls the
 *  pair (the catalogue's locality is shown); anything else keeps the pair and Nulls cpostal_id. */
QV_CONTACTS_EXPORT void ResolvePostalCode(Connection& c, Row& address, const QString& code, const QString& locality);
/** The kind a number gets when none is chosen: a mobile number (beginning with 9) is 3, else 1. */
QV_CONTACTS_EXPORT int GuessPhoneKind(const QString& number);

/** The text two rows of a family are compared by for repeats ("" for notes: notes may repeat). */
QV_CONTACTS_EXPORT QString RepeatKey(const RowShape& shape, const Row& row);

/** The catalogues the boxes' pickers list: the text (descrit) first, the id second, by the text. */
enum class ContactPick { Countries, LinkTypes, BusinessAreas, CompanyTypes, Titles, Professions, Nationalities };
QV_CONTACTS_EXPORT QString PickerSql(ContactPick pick);

} // namespace qv::contacts
