#pragma once
/** @file The SAF-T (PT) 1.01_01 audit file of one warehouse and period: "Zelt_Saft_pt.xml" in the
 *  desktop folder, Windows-1252, one element a line, CR LF.
 *
 *  Before anything is written every exported series is checked from its number 1 (VerifySeries, one
 *  ordered read each): a failure names the InvoiceNo and writes no file. The invoices are read set-wise,
 *  the headers in one ordered statement and the lines in another, merged as they stream, so memory does
 *  not grow with the period. The file goes through the one checked writer: a failed run (a full disk
 *  included) leaves the previous file as it was, or none. */
#include "outcome.h"
#include "connection.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::fiscal {

inline const QString kSaftFileName = QStringLiteral("Zelt_Saft_pt.xml");

namespace saft {
inline const QString kQuestion = QStringLiteral("Deseja iniciar o processo de exportação?");
inline const QString kNoCompany = QStringLiteral("Atenção!: não estão definidas informações sobre a identificação da empresa.");
inline const QString kNoProducer = QStringLiteral(
    "Não está definido o número de contribuinte do produtor do programa (ProductCompanyTaxID).\n\r"
    "A exportação não foi realizada.");
inline const QString kDone = QStringLiteral("O processo de exportação chegou ao fim com sucesso.");
} // namespace saft

/** The software producer's identity written in the Header: settings of the main section
 *  (SAFT_ProductCompanyTaxID, SAFT_Telephone, SAFT_Fax, SAFT_Email). */
struct SaftProducer {
    QString taxId, telephone, fax, email;
    static SaftProducer FromSettings();
};

struct SaftOptions {
    int armazem = 0;
    QDate inicio, fim;
    QString folder;  ///< where the file goes (the desktop folder)
    QString keyText; ///< the signing key, whose public half checks the chains
    SaftProducer producer;
    QDate created;   ///< DateCreated: the server's date
    /** Progress: a section begins ("Evolução da Exportação: <Invoice>", its record count), a record done. */
    std::function<void(const QString& label, int count)> section;
    std::function<void()> step;
};

/** Done (message: the closing one, file written), Refused (message shown) or Failed (the error's description). */
struct SaftResult : qv::Outcome {
    QString file;
};

SaftResult ExportSaft(qv::db::Connection& c, const SaftOptions& options);

/** The export's three ordered reads: a series' rows (type, warehouse), the headers and the lines of the
 *  period (warehouse, start, end). For the benchmark's limit. */
QStringList SaftReadStatements(const qv::db::Dialect& d);

/** The plain decimal text of an amount: "12.5", "-3", "0" (no trailing zeros, "." decimal). */
QString SaftNumber(const QVariant& value);

} // namespace qv::fiscal
