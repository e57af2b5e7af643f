#pragma once
/** @file Publishing a mailing batch (Abrir_Lote): the batch's addressees renewed, its type's template
 *  merged once per letter (addressee, one table row per notice, total) and streamed into one RTF document
 *  in the desktop's "Reports" folder, then opened through the prompter. Everything that can refuse the
 *  document (template, "\par", owner) is checked before the output is opened, so a refusal leaves an
 *  earlier document as it was. No widgets. */
#include "outcome.h"
#include "connection.h"
#include "recordset.h"
#include "rtfmerge.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace letters {

struct PublishRequest {
    qint64 loteId = 0;
    bool grouped = true;      ///< bAgrupado: rows of one mailling_no make one letter
    qint64 relatedId = 0;     ///< a mailling_id: only its letter; 0 the whole batch
    bool openOnFinish = true;
    bool renewAddress = true;
    QString user;             ///< checked against "#0004"
};

/** Done with the document written; Refused and Failed carry the message or the error, which has already
 *  been shown or reported. */
struct PublishResult : qv::Outcome {
    QString document;         ///< the path written (done only)
    int letters = 0;
    int withoutAddressee = 0; ///< notices left out: their letter had no contact
};

/** Renews the contact and address of every detail row of the batch (each row its own write, 0 stored
 *  as NULL). False with *error when a statement fails; the rows renewed before stay. */
bool RenewAddresses(qv::db::Connection& c, qint64 loteId, bool renewAddress, QString* error);

/** Abrir_Lote. Messages through the prompter; 53 and 70 with their own texts; other failures reported
 *  (frmMaillings, "Abrir_Lote"). */
PublishResult Abrir_Lote(qv::db::Connection& c, const PublishRequest& r);

/** One letter's merge over the letter rows, for tests and the benchmark: rows is positioned on the
 *  letter's first row and is left on the next letter's first row (or at the end). */
struct LetterMerge {
    int batchType = 0;
    bool grouped = true;
    QString body, negativeBody; ///< negativeBody empty: the type has none
    /** The organisation's fields, merged with each letter's own in one pass (the positive body only). */
    QList<qv::rtf::MergeField> ownerFields;
    /** The server date as "<<data>>" prints it ("dd mmmm yyyy"); asked once per letter when empty. */
    QString fixedDate;
    /** Merges the letter at rows' position into *letter; *rowsUsed the rows it spanned; *hasContact
     *  false for a letter without addressee (nothing merged). advance is called once per row. */
    bool merge(qv::db::Connection& c, qv::db::Recordset& rows, QString* letter, int* rowsUsed, bool* hasContact,
               const std::function<void()>& advance, QString* error) const;
};

/** "€ #,##0.00;€ - #,##0.00" of a money value, "€" as the code page's byte when written. */
QString MailingAmount(const QVariant& value);

} // namespace letters
