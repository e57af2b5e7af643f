#pragma once
/** @file One final billing document with its single line, written inside the caller's transaction:
 *  header and line first (open), then the fiscal finalisation numbers it from its type's counter and,
 *  for a signed series, signs it and moves the chain tip. A type without doc_name cannot number: its
 *  document is stored final without a number. */
#include "outcome.h"
#include "connection.h"
#include "currency.h"
#include <QString>
#include <QVariant>

namespace qv::dues {

/** A contact's name and address as documents carry them (trimmed; Null when blank or unknown). */
struct ContactFields {
    QVariant nome, morada, codPostal, localidade, contribuinte;
};
/** The row of vwContactos_Completos_Full (found false when there is none). */
ContactFields ReadContactFields(qv::db::Connection& c, qint64 contacto, bool* found, QString* error);
/** The row of vwAssociados_Completos by no_socio (first row); contacto Null when none. */
struct MemberRow {
    bool found = false;
    QVariant contacto;
    ContactFields fields;
};
MemberRow ReadMember(qv::db::Connection& c, const QString& noSocio, QString* error);

struct NewDocument {
    int armazem = 0;
    int tipoDocId = 0;
    bool numbered = true;        ///< the type has a doc_name: finalise (number, sign)
    QVariant contacto;           ///< Null for none
    QVariant data;               ///< Empty: the server's clock
    QVariant utilizador;         ///< utilizador_id
    int condPag = 0;
    QString user;                ///< created_by, modified_by
    ContactFields fields;
    qv::Currency amount;
    QVariant centro;             ///< centro_id of the header (Null: not written)
    QVariant zeroDiscount;       ///< 0 to write desconto and desconto_perc, Null to leave them
    QString lineName;
};

/** Done with the document's documento_main_id in id, or failed with the error. */
struct WrittenDocument : qv::Outcome {
    qint64 numero = 0;           ///< 0 when the type does not number
};

/** Draws the ids from 'documento_main_id' and 'documento_item_id', writes header and line and finalises.
 *  Joins the caller's transaction (or runs in one of its own); on failure the caller undoes its row. */
WrittenDocument WriteFinalDocument(qv::db::Connection& c, const NewDocument& d);

/** Counters::Take with the refusal text naming a missing row. */
bool TakeCounter(qv::db::Connection& c, const QString& name, qint64* value, QString* error);
/** The error text of the connection's last failure. */
QString LastError(qv::db::Connection& c);

/** The default payment condition: predef not 0, else the lowest cond_pag_id, else 0. */
int DefaultCondition(qv::db::Connection& c, QString* error);

} // namespace qv::dues
