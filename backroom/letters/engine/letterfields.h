#pragma once
/** @file The merge fields of personalised letters, in the order every letter is filled: owner and member,
 *  contact, then person, company, date and relation. A letter's fields are gathered and replaced in one
 *  pass over the letter, so a value holding a token prints as it is; values go through StringRTF unless a
 *  row says otherwise. */
#include "connection.h"
#include "recordset.h"
#include "rtfmerge.h"
#include <QString>
#include <QStringList>
#include <QVariant>

namespace letters {

/** What a Null value, or an optional column the recipient rows lack, leaves in place of a field. */
inline const QString BlankValue = QStringLiteral("  ");

/** True when rs has a column called name: both in capitals, untrimmed. A record set that is missing or
 *  closed is reported (frmMaillings, CheckField) and answers false. */
bool CheckField(const qv::db::Recordset* rs, const QString& name);

/** The organisation's row of vwEmpresas_Completo (its first), as the owner fields read it. */
struct OwnerRow {
    enum State { NoRow, Ready, NoTaxNumber, NoName, Failed };
    State state = NoRow;
    QVariantList values; ///< the eleven columns in field order
    QString error;       ///< Failed: why
};
/** Reads the owner row ("SELECT TOP 1 * FROM vwEmpresas_Completo", the dialect's top-n). */
OwnerRow ReadOwner(qv::db::Connection& c);
/** The refusal for NoTaxNumber and NoName. */
QString OwnerRefusalMessage(OwnerRow::State state);
/** The owner fields to be replaced with others in one pass (empty unless the row is Ready). */
QList<qv::rtf::MergeField> OwnerFields(const OwnerRow& owner);

/** The member view test: strView holds "vwAssociados_Completos", case counting. */
bool IsMemberView(const QString& view);

/** The field names a template may hold, in filling order (the benchmark's letter holds them all). */
QStringList FieldNames();

/** Fills one letter: every group in order, in one pass. False with *error when a group fails (the letter
 *  is left as it was). The groups:
 *  - owner: nothing when there is no row; a Null column gives one blank; capital as "#,##0.00;-#,##0.00";
 *  - member: with a member view from the row (dates "dd-mm-yyyy"), else every field blank; a member view
 *    whose row lacks a member column fails;
 *  - contact: the 29 contact fields; a required column the row lacks fails;
 *  - person and company: the 15 fields and "<<mailing_sexo>>" (unescaped: "o", "a" or "o/a");
 *  - date: "<<now>>" ("dd-mm-yyyy hh:nn") and "<<data_actual>>" from the server's clock, each asked anew;
 *  - relation: the recipient's first default relation: type and note, the related contact's name, title
 *    and its form of address, each field in its "&lt;&lt;" form first; a failed query fails. */
bool MergeLetter(QString& body, qv::db::Connection& c, const qv::db::Recordset& row, const OwnerRow& owner,
                 bool memberView, QString* error);

} // namespace letters
