#pragma once
/** @file The signature chain of a fiscal series: signing a document when it is finalised, re-signing a
 *  whole series, and checking a series from its number 1.
 *
 *  A series is the finalised documents of one type in one warehouse, numbered 1, 2, ... Each signature
 *  covers the document's date, number and total and the signature of the number before; the series row
 *  of the type's doc_name and the warehouse (seriesstore.h) keeps the next number and the tip that the
 *  next document chains to. Every writer here takes that row first inside its transaction (SQLite: a
 *  write transaction from the start; PostgreSQL: the row lock of the UPDATE), so finalisations and
 *  re-signings of one series queue and never interleave, and two warehouses never share a number or a
 *  chain. */
#include "outcome.h"
#include "connection.h"
#include "currency.h"
#include "fiscalvalues.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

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
 *  number of its warehouse's series and the chain tip in one statement, sets finalizado and
 *  documento_no, signs with the tip as previous signature and stores hash, hash_in and the new tip.
 *  A type outside the signed series is numbered and finalised without signature. The document's row is
 *  held before it is read (PostgreSQL: FOR UPDATE; SQLite: the writer's lock), so two finalisers of one
 *  document queue and the second is refused with "O documento já está finalizado." before it takes a
 *  number. On failure the transaction it began is rolled back (a caller's own transaction is the
 *  caller's to undo). */
FinaliseResult FinaliseDocument(qv::db::Connection& c, int armazem, qint64 documentoMainId, const QString& keyText);
/** The same with the installation's key. */
FinaliseResult FinaliseDocument(qv::db::Connection& c, int armazem, qint64 documentoMainId);

/** A new document its writer stores final at once, with what the series gives it. */
struct NewDocument {
    QDateTime data;
    qv::Currency total;
};
struct NumberedDocument {
    qint64 numero = 0;
    QVariant hash, hashIn; ///< Null for a type outside the signed series
};
/** Numbers new documents of one type in the warehouse's series, in their order, for a writer that stores each
 *  row final with its number and signature (finalizado 1, documento_no, hash, hash_in) inside its open
 *  transaction: one statement takes as many numbers as there are documents and the chain tip (the series row
 *  stays locked to the commit, as FinaliseDocument's take), each signed type's document is signed in memory
 *  over the one before, and the new tip is stored. The numbers and signatures are those FinaliseDocument would
 *  give the same documents one by one. nullopt with *error when the type has no doc_name, the counter is
 *  missing, the key cannot be read or a statement fails; the caller's transaction is then the caller's to
 *  undo. */
std::optional<QList<NumberedDocument>> NumberNewDocuments(qv::db::Connection& c, int armazem, const DocumentType& type,
                                                          const QList<NewDocument>& documents, QString* error);

/** The invoices the demonstration's data script writes open: type 1 in warehouse 1, ids 1 to 5. */
inline constexpr int kDemoInvoiceWarehouse = 1;
inline constexpr int kDemoInvoiceType = 1;
inline constexpr qint64 kDemoInvoiceIds[] = {1, 2, 3, 4, 5};

/** Finalises, in id order, those of the demonstration's own invoices (kDemoInvoiceIds) that are still open,
 *  through FinaliseDocument with keyText: they are numbered and signed as any other. Any other open
 *  document stays open. The number finalised (0 when none was left open), or -1 with *error; the ones
 *  finalised before a failure stay finalised. */
int FinaliseDemoDocuments(qv::db::Connection& c, const QString& keyText, QString* error = nullptr);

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

/** Done (message: the closing one), Refused (message: why nothing was written) or Failed (message: the
 *  error's description). */
struct RebuildResult : qv::Outcome {
    int fillers = 0;
    int signedCount = 0;
};
/** Re-signs the series of a type in a warehouse in one transaction: recomputes the header totals of the
 *  type's finalised documents of that warehouse, fills missing numbers with cancelled zero documents,
 *  signs 1..N in order and stores the tip. Refuses (writing nothing) open documents, a type outside the
 *  signed series, duplicate or non-whole numbers, an unreadable key. Drives the progress window. */
RebuildResult RebuildSeries(qv::db::Connection& c, int armazem, int tipoDocId, const QString& keyText);

/** The rebuild's menu entry, where a broken chain is mended. */
inline const QString kRebuildCommand = QStringLiteral("Reconstuir Assinaturas Digitais (Hash)");

struct ChainCheck {
    bool ok = true;
    bool failed = false; ///< not a broken chain but an error (a query, a number that is no whole number)
    QString invoiceNo;   ///< the first document that fails ("FT 1/3")
    QString reason;
    /** The refusal: the document, why, and where to mend it. */
    QString text() const;
};

/** One finalised document of a series as the check reads it. */
struct SeriesRow {
    qint64 id = 0;
    qint64 numero = 0;
    QDateTime data;
    qv::Currency total, valor, desconto;
    bool anulado = false;
    bool hasValor = false, hasDesconto = false;
};
/** Told of every document of the series numbered from 1, in order, as the check passes it. */
using SeriesVisitor = std::function<void(const SeriesRow&)>;

/** The one ordered read of a series: its finalised documents (type, warehouse as parameters). */
QString SeriesReadSql(const qv::db::Dialect& d);

/** Checks a series from number 1 in one ordered read: its finalised documents are numbered 1..n without
 *  gap or repeat, every one carries a signature, its hash_in is the message rebuilt from its row and the
 *  signature of the number before, the signature verifies under the key's public half, and the series'
 *  stored tip is the last document's signature. Documents numbered below 1 are no part of it. */
ChainCheck VerifySeries(qv::db::Connection& c, int armazem, const DocumentType& type, const QString& keyText,
                        const SeriesVisitor& visit = {});

} // namespace qv::fiscal
