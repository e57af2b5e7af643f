#pragma once
/** @file Client document types (tbDocumentos_Tipos): the counter-name rules, the save's checks in order
 *  (every check and the cost-centre count come before any write, so no question waits inside a
 *  transaction) and the save as one transaction: the new key by MAX + 1 under the table lock, the row,
 *  the default and advance flags kept unique (with their forced weights), the type's counter made when
 *  missing (one above the series' highest number, with that document's signature, so a signed series
 *  never reissues a number) and, when asked, the documents moved to the chosen cost centre. */
#include "catalogoutcome.h"
#include "connection.h"
#include <QVariant>

namespace qv::catalogs {

/** Client types (tbDocumentos_Tipos, documents in tbDocumentos) or supplier types (tbDocumentos_Fornec_Tipos,
 *  documents in tbDocumentos_Fornec): the supplier type has no invoice type, default, active flag,
 *  conversions, template or copies, no duplicate checks, and compares both weights as numbers. */
enum class DocumentSide { Client, Supplier };

struct DocumentType {
    DocumentSide side = DocumentSide::Client;
    QString descrit;
    QVariant invoiceTypeId;   ///< Null for none
    QVariant centroId;        ///< Null for none
    bool predef = false;
    QString peso = QStringLiteral("1");          ///< as the box shows it
    bool isRecibo = false;
    bool needsRecibo = true;
    bool activo = true;
    QString changeStocks = QStringLiteral("1");  ///< as the box shows it
    QString docName;
    QString filename;
    QString noCopias = QStringLiteral("1");      ///< as the box shows it
    bool adiantamento = false;
    bool adiantamentoCredito = false;
    bool linkEncomendas = false;
    QVariant convertNew;      ///< Null for none
    QVariant convertOld;      ///< Null for none
};

/** Entering the counter box: an empty box takes the description in lower case without spaces + "_no". */
QString CounterNameOnEnter(const QString& box, const QString& descrit);
/** Leaving it: lower case, spaces removed, "_no" appended when it does not end so ("" stays ""). */
QString CounterNameOnLeave(const QString& box);

/** The checks in order (the client's 12 and 13 read the table); a client refusal may name the field for the focus. */
/** The statement of the conversion pickers: every client document type but the one edited (bind its id). */
QString OtherDocumentTypesSql();

Outcome CheckDocumentType(qv::db::Connection& c, qint32 id, const DocumentType& t);
/** Documents of the type whose cost centre is another one (Null centres not counted). */
qint64 DocumentsElsewhere(qv::db::Connection& c, DocumentSide side, qint32 id, const QVariant& centroId, bool* ok);
/** The save (after CheckDocumentType and the question): one transaction; Outcome.id the type's number. */
Outcome SaveDocumentType(qv::db::Connection& c, qint32 id, const DocumentType& t, bool moveDocuments);

} // namespace qv::catalogs
