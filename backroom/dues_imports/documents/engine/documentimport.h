#pragma once
/** @file The document import (no widgets): each line of the file that names a member (no_socio) and a
 *  positive amount (valor_sem_iva, read as the import fields read amounts: 1250 is 12.50) becomes one final
 *  document of the chosen type with a single line "Saldo:", numbered (and signed, for a signed series) by
 *  the fiscal finalisation in the line's transaction. Skipped lines are logged (refused, with the reason);
 *  the run is logged as kind 10.
 *
 *  With `transactions` the whole run, log included, is one transaction; without, each line is one and a
 *  failure keeps the whole lines before it. */
#include "outcome.h"
#include "connection.h"
#include "recordset.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qv::dues {

namespace documentimport {
inline const QString kTitle = QStringLiteral("Importação de Documentos");
inline const QString kProgressMessage = QStringLiteral("Importação de dados em curso ...");
inline const QString kNoCounterName =
    QStringLiteral("Não é possivel gravar o registo. Erro no Campo TIPO_DOC_ID da tabela de tipos de documentos.");
inline const QString kNoType = QStringLiteral("Tem de selecionar o tipo de documento.");
inline const QString kDone = QStringLiteral("O processo de importação de Contactos foi concluído com sucesso.");
inline const QString kLineName = QStringLiteral("Saldo:");
// Reasons of a skipped line (the log's obs).
inline const QString kNoAmount = QStringLiteral("O valor do documento (VALOR_SEM_IVA) não é superior a zero.");
inline const QString kNoMember = QStringLiteral("Não foi encontrado o associado com este número (NO_SOCIO).");
} // namespace documentimport

struct DocumentImportOptions {
    QVariant tipoDocId;        ///< the chosen type; Null for none
    QDateTime data;            ///< the documents' date; invalid or 01-01-1900: none
    bool transactions = true;  ///< FXTransactions
    QString user;              ///< the login user (created_by)
    QVariant armazem;          ///< the setting Armazem: Null for warehouse 1
};

/** Done: importId's run ended well. Refused: stopped before writing anything (message to show, information
 *  icon). Failed: a failure ended the run; message names the line and what stayed. */
struct DocumentImportResult : qv::Outcome {
    qint64 importId = 0;
    int created = 0;
    int skipped = 0;
};

/** Runs the import over rs from its first record. Drives the progress window. */
DocumentImportResult RunDocumentImport(qv::db::Connection& c, qv::db::Recordset& rs, const DocumentImportOptions& o);

/** The document types the import windows offer, by descrit: every type, or (creditingOnly) the types that
 *  credit the account and are no receipt, as the payments import takes them. */
QString DocumentTypesSql(bool creditingOnly);

} // namespace qv::dues
