#pragma once
/** @file The signature chain of a fiscal series: signing a document when it is finalised, re-signing a
 *  whole series, and checking a series from its number 1.
 *
 *  A series is the finalised documents of one type in one warehouse, numbered 1, 2, ... Each signature
 *  covers the document's date, number and total and the signature of the number before; the counter row
 *  of the type's doc_name keeps the tip (tbContadores.hash) that the next document chains to.
 *  Every writer here takes the counter row first inside its transaction (SQLite: a write transaction from
 *  the start; PostgreSQL: the row lock of the UPDATE), so finalisations and re-signings of one series
 *  queue and never interleave. */
#include "connection.h"
#include "currency.h"
#include "fiscalvalues.h"
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv::fiscal {

/** A client document type as the fiscal tools read it. */
struct DocumentType {
    bool found = false;
    int tipoDocId = 0;
    QString descrit;
    int peso = 0;
    QVariant invoiceTypeId; ///< Null when the type has none
    QString docName;
    QString filename;
    int codigoDesconto = 0;
    /** Signed series: peso not 0, an invoice type and a doc_name. */
    bool isSigned() const { return peso != 0 && !invoiceTypeId.isNull() && !docName.trimmed().isEmpty(); }
};
/** Reads a type; found false when there is no such row (or the query failed: *error). */
DocumentType ReadDocumentType(qv::db::Connection& c, int tipoDocId, QString* error = nullptr);

/** Reads a documento_no as a whole number; nullopt for anything else (blank, "12a", "1.5"). */
std::optional<qint64> DocumentNumber(const QVariant& documentoNo);

struct FinaliseResult {
    bool ok = false;
    QString error;  ///< Portuguese message when not ok (never holds the key)
    qint64 numero = 0;
    QString hash;   ///< empty for a type outside the signed series
};
/** Finalises an open document inside the caller's transaction (or one of its own): takes the next
 *  number and the chain tip from the type's counter row in one statement, sets finalizado and
 *  documento_no, signs with the tip as previous signature and stores hash, hash_in and the new tip.
 *  A type outside the signed series is numbered and finalised without signature. On failure the
 *  transaction it began is rolled back (a caller's own transaction is the caller's to undo). */
FinaliseResult FinaliseDocument(qv::db::Connection& c, int armazem, qint64 documentoMainId, const QString& keyText);
/** The same with the installation's key. */
FinaliseResult FinaliseDocument(qv::db::Connection& c, int armazem, qint64 documentoMainId);

/** Texts of the re-signing run. */
namespace rebuild {
inline const QString kTitle = QStringLiteral("Assinaturas HASH");
inline const QString kOpenDocuments = QStringLiteral(
    "Não pode assinar digitalmente estes documentos porque ainda existem registos abertos.\n\r\n\r"
    "Antes de executar este procedimento finalize todos os documentos abertos.");
inline const QString kNoInvoiceType = QStringLiteral("Este tipo de documento não está associada a nenhum InvoiceType.");
inline const QString kNoDocName = QStringLiteral(
    "Não é possivel criar as assinaturas destes tipo de documentos, não está definido o campo DOC_NAME.");
inline const QString kNothingToSign = QStringLiteral("Não existem registos para assinar neste tipo de documento.");
inline const QString kNoDocumentId = QStringLiteral("Erro a determinar a Chave Documento_Main_ID na tabela tbContadores.");
inline const QString kDone = QStringLiteral("Foi reconstruida a assinatura em todos os documentos.");
} // namespace rebuild

struct RebuildResult {
    bool ok = false;
    QString message;     ///< the closing message, or why nothing was written
    bool failed = false; ///< an error for the error convention (message is its description)
    int fillers = 0;
    int signedCount = 0;
};
/** Re-signs the series of a type in a warehouse in one transaction: recomputes the header totals of the
 *  type's finalised documents (every warehouse), fills missing numbers with cancelled zero documents,
 *  signs 1..N in order and stores the tip. Refuses (writing nothing) open documents, a type outside the
 *  signed series, duplicate or non-whole numbers, an unreadable key. Drives the progress window. */
RebuildResult RebuildSeries(qv::db::Connection& c, int armazem, int tipoDocId, const QString& keyText);

struct ChainCheck {
    bool ok = true;
    QString invoiceNo; ///< the first document that fails ("FT 1/3")
    QString reason;
};
/** Checks a series from number 1: each signed document's hash_in is the message rebuilt from its row
 *  and the stored signature of the number before, and its signature verifies under the key's public half. */
ChainCheck VerifySeries(qv::db::Connection& c, int armazem, const DocumentType& type, const QString& keyText);

} // namespace qv::fiscal
