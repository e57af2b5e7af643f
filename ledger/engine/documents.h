#pragma once
/** @file The library's printed documents: the account statement, the transfer, the receipt and a sales
 *  document with its copies, merged from RTF templates with the suite's one RTF module.
 *
 *  Builders share one contract: OutFile in/out (empty: the template's name in the user's private temporary
 *  folder, stored back into OutFile); the result is the written path, or "" when nothing was written. A
 *  builder tells the user its own messages (through the prompter) and reports unexpected failures itself
 *  (the procedure name given), so callers only look at the result. Templates and output are Windows-1252,
 *  the output ends with CR LF. */
#include "currency.h"
#include "recordset.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::db {
class Connection;
}

namespace qv::ledger {

/** The print dialog's escaping: an empty or blank text becomes three spaces, then StringRTF. */
QString PrintStringRTF(const QString& text);

/** The text of the Templates setting of the library's section; "" when missing. */
QString TemplatesSetting();
/** "<program folder>/Templates": where the receipt and sales-document builders look without the setting. */
QString InstalledTemplates();
/** folder joined with a file name; a folder ending with "\" or "/" is accepted. */
QString JoinPath(const QString& folder, const QString& name);


/** What the statement document shows (the statement window as the user sees it). */
struct StatementDocument {
    QString account;       ///< the account list's text
    QDateTime today;       ///< the server's date
    QDate start, end;      ///< the pickers
    QList<QStringList> rows; ///< nine texts per list row: Data ... Saldo
};
QString MergeStatement(const QString& templ, const StatementDocument& d);

/** What the transfer document shows (the editor's controls). */
struct TransferDocument {
    QVariant userName;     ///< Empty: the user has no tbUsers row (the token stays); Null: no name
    QDateTime today;
    QDateTime data, dataDebito, dataDestino, dataDebitoDestino;
    QString origem, destino; ///< "" when nothing is chosen
    QString amountRaw;
    QString obs;
};
QString MergeTransfer(const QString& templ, const TransferDocument& d);

/** The receipt's merge; the sums are exact. */
struct ReceiptMerge {
    QString text;
    Currency sumTotal, sumValor, sumDivida;
};
/** receipt: a row of vwDocumentos_Recibos; payments: read only when the template has the row (the reader
 *  is called then), rows of vwDocumentos_Pagamentos. */
ReceiptMerge MergeReceipt(const QString& templ, const qv::db::Recordset& receipt,
                          const std::function<qv::db::RecordsetPtr()>& payments);

/** "Original", "Duplicado", "Triplicado", "Quadriplicado", then "Cópia". */
QString CopyLabel(int copy);
/** One copy of a sales document: header (a row of vwDocumentos), lines (vwDocumentos_Details) and VAT
 *  summary (taxa_iva, incidencia, valor_iva) merged into a fresh copy of the body. */
QString MergeSalesCopy(const QString& body, const qv::db::Recordset& header, qv::db::Recordset* lines,
                       qv::db::Recordset* vat, int copy);

/** The builders with their files and messages (the procedure names of their reports in brackets). */
/** [DoReport] The statement document from "Extrato_Conta.doc". */
QString BuildStatement(QString& outFile, const StatementDocument& d);
/** [DoReport] The transfer document from inFile ("Transferencia.doc"). */
QString BuildTransfer(QString& outFile, const QString& inFile, const TransferDocument& d);
/** [ConstructRecibo] The receipt (warehouse, receipt) from "Recibo.doc"; raises its print counter. */
QString BuildReceipt(qv::db::Connection& c, QString& outFile, qint64 reciboId, qint64 armazemId);
/** [ConstructDoc] The sales document's copies from its type's template; raises its print counter per copy. */
QString BuildSalesDocument(qv::db::Connection& c, QString& outFile, qint64 tipoDocId, qint64 documentoMainId,
                           qint64 armazemId);

} // namespace qv::ledger
