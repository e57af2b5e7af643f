#pragma once
/** @file The bank files: the Multibanco references file (AEPS) and the payroll-deduction file, their
 *  fixed-width fields, and the members listings of both windows.
 *
 *  Both files are written under a temporary name and put in place only when complete. The AEPS run
 *  refuses, before any file, a document whose reference or amount would not fit its field. The payroll
 *  run marks (bloqueado = 1) exactly the documents whose amounts the file adds up, in one transaction
 *  with the query that reads them; a failure leaves neither file nor marks. Amounts take the decimal
 *  sign of the regional settings (QLocale()). */
#include "outcome.h"
#include "connection.h"
#include "currency.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace qv::fiscal {

/** The value's text (Null: "") filled on the left with blanks to width, or cut to its first width characters. */
QString DoFillSpaces(const QVariant& value, int width);
/** The same with "0" as filler. */
QString DoFillZeros(const QVariant& value, int width);
/** The nine-character Multibanco reference: client number zero-filled to 4, document number to 5. */
QString GetSIBSReferencia(const QVariant& cliente, const QVariant& documento);
/** Filled on the left with "0" to width; a longer text is kept whole. */
QString ZeroPadded(const QString& text, int width);
/** "#.00": two decimals (halves away from zero), no digit before the sign below 1 (",50"), "-" when negative. */
QString FormatHashDot00(qv::Currency v);
/** "0.00" and "#,##0.00" in the regional settings. */
QString Format0Dot00(qv::Currency v);
QString FormatGrouped(qv::Currency v);

namespace bankfiles {
inline const QString kNoType = QStringLiteral("Tem de indicar um tipo de documento.");
inline const QString kNoMode = QStringLiteral("Tem de indicar o modo de pagamento.");
inline const QString kNoCompany = QStringLiteral("Tem de indicar pelo menos uma empresa.");
inline const QString kNoRows = QStringLiteral("Não existem registos para exportar nas condições indicadas.");
inline const QString kFileDone = QStringLiteral("Ficheiro criado com sucesso.\n\r\n\rO ficheiro ficou gravado no seu ambiente de trabalho.");
inline const QString kMarked = QStringLiteral("Documentos bloqueados com sucesso.");
inline const QString kNoTemplates = QStringLiteral("Erro nas definições do Registry, não está definida a string de Templates.");
inline const QString kListingName = QStringLiteral("Exportacao_dados.doc");
} // namespace bankfiles

/** Done (message: the closing one, if any), Refused (message shown) or Failed (the error's description). */
struct BankFileResult : qv::Outcome {
    QString file;
    int records = 0;
};

struct AepsRequest {
    QVariant tipoDocId; ///< Null: none chosen
    QDateTime inicio, fim;
    QString folder;
    QDate today; ///< the server's date
};
/** AEPSyyyymm.txt: header from tbSIBS, one record per finalised, not cancelled document of the type in
 *  the period, trailer; then tbSIBS.A007 = today's mark. */
BankFileResult ExportAeps(qv::db::Connection& c, const AepsRequest& r);

struct PayrollRequest {
    QVariant modoPagamentoId; ///< Null: none chosen
    QVariant tipoDocId;
    QString tipoText; ///< the chosen type as the list shows it
    QList<int> empresas;
    QDateTime inicio, fim;
    QString folder;
};
/** <type>_yyyymm_<code>.txt: one line per member with the sum of the open amounts; marks the documents. */
BankFileResult ExportPayroll(qv::db::Connection& c, const PayrollRequest& r);

enum class ListingKind { Payroll, CheckUp, Aeps };
/** The members listing "Exportacao_dados.doc" from the template of that name in templatesFolder, written
 *  to r.folder. Payroll: the members the file would carry; CheckUp: the members whose payment mode is
 *  unset or another; Aeps: the members with open amounts of the type (no company or mode condition). */
BankFileResult WriteListing(qv::db::Connection& c, ListingKind kind, const PayrollRequest& r, const QString& templatesFolder);

} // namespace qv::fiscal
