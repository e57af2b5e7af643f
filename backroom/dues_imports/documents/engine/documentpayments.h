#pragma once
/** @file The document payments import (no widgets): one receipt per run (a picked one, or a new one made
 *  before the first line); for each line, the payer's contact (tax number without blanks, else member
 *  company number), a payment in full of each of its open documents of the chosen types, dates and
 *  blocked state, then the rebalancing to the line's amount (a surplus becomes advance documents).
 *  Lines that cannot be placed, and lines without an amount, are logged refused with the reason.
 *
 *  The contact's documents are locked before their debts are read, in the line's transaction, so two
 *  runs over the same documents never pay one beyond its total. With `transactions` the whole run is one
 *  transaction; without, each line is one. */
#include "outcome.h"
#include "connection.h"
#include "recordset.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::dues {

namespace documentpayments {
inline const QString kTitle = QStringLiteral("Importação de Documentos (Pagamentos)");
inline const QString kProgressMessage = QStringLiteral("Importação de dados em curso ...");
inline const QString kStop = QStringLiteral("\n\r\n\rNão é possivel continuar a operação.");
inline const QString kNoPayer = QStringLiteral(
    "No ficheiro de origem tem de estar definino a coluna com os dados do campo 'NO_EMPRESA' ou 'CONTRIBUINTE'.");
inline const QString kNoAmountColumn =
    QStringLiteral("No ficheiro de origem tem de estar definino a coluna com os dados do campo 'PAGAMENTO'.");
inline const QString kNoType = QStringLiteral("Tem de selecionar pelo menos 1 tipo de documento.");
inline const QString kNoWarehouse =
    QStringLiteral("Não é possivel iniciar a importação. O campo de sistemas ARMAZEM_ID não está definido.");
inline const QString kAskReceipt = QStringLiteral("Deseja afectar os pagamentos selecionados a um recibo já existente?");
inline const QString kDone = QStringLiteral("O processo de importação de Pagamentos de Documentos foi concluído.");
// Reasons of a refused line (the log's obs).
inline const QString kNoContact =
    QStringLiteral("Não foi possível determinar o CONTACTO_ID ou conta corrente associada a este movimento.");
inline const QString kNoDocuments = QStringLiteral("Este contacto não tem movimentos para incluir no recibo.");
inline const QString kNotPlaced = QStringLiteral("Não foi possivel registar o pagamento deste contacto.");
inline const QString kNoAmount = QStringLiteral("O valor do pagamento (VALOR) não é superior a zero.");
/** The log lines' kind. */
inline constexpr int kLogKind = 102;
} // namespace documentpayments

/** A receipt picked through the receipts search. */
struct PickedReceipt {
    qint64 recibo = 0;
    int armazem = 0;
    QDateTime data; ///< the payments' date (invalid: the server's clock)
};
/** The receipt of vwDocumentos_Recibos with that recibo_master_id; nullopt when none (or 0). */
std::optional<PickedReceipt> FindReceipt(qv::db::Connection& c, qint64 masterId, QString* error);

struct DocumentPaymentsOptions {
    QList<int> tipos;            ///< the ticked document types, in list order
    QString receiptLabel;        ///< the list's selected item text (the new receipt's name)
    QDateTime dataInicio;        ///< FXData
    QDateTime dataFim;           ///< FXDataFim (date and time)
    bool bloqueados = true;      ///< FXBloqueados: only blocked documents
    bool transactions = false;   ///< FXTransactions
    QString user;
    QVariant armazem;            ///< the setting Armazem: Null for warehouse 1
    std::optional<PickedReceipt> picked;
};

/** Done, Refused (message; titled with the window's caption, else the default title) or Failed (message
 *  names the line and what stayed). */
struct DocumentPaymentsResult : qv::Outcome {
    qint64 importId = 0;
    bool titled = false;
    int armazem = 0;
    qint64 recibo = 0;
    int placed = 0;
    int rejected = 0; ///< lines refused
    int advances = 0;
};

/** The checks made before anything is written (columns, types); Done when the run may go on. */
DocumentPaymentsResult CheckDocumentPayments(const qv::db::Recordset& rs, const DocumentPaymentsOptions& o);
/** Runs the import over rs from its first record. Drives the progress window. */
DocumentPaymentsResult RunDocumentPayments(qv::db::Connection& c, qv::db::Recordset& rs, const DocumentPaymentsOptions& o);

} // namespace qv::dues
