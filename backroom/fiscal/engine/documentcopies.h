#pragma once
/** @file Copies of a type's finalised documents over a range of dates, composed through the type's print
 *  template into one RTF file: the prolog, each document (" \page " between them) and "}". A document's
 *  text fills the company, client and document fields, the Multibanco reference, the total in words, the
 *  signature mark, one detail row per line and one VAT summary row per rate. */
#include "outcome.h"
#include "connection.h"
#include <QDate>
#include <QString>
#include <QVariant>

namespace qv::fiscal {

namespace copies {
inline const QString kProgressMessage = QStringLiteral("Aguarde enquanto são criadas as cópias dos documentos...");
inline const QString kProgressTitle = QStringLiteral("Gerar cópias de documentos");
inline const QString kBusy = QStringLiteral("Tem uma impressão já aberta. Feche esse ficheiro antes de iniciar uma nova impressão.");
inline const QString kBusyTitle = QStringLiteral("Impressões");
inline const QString kNoTaxNumber = QStringLiteral(
    "Não é possivel imprimir este documento porque não está definido o 'Nº de Contribuinte' da empresa licenciada para o "
    "uso deste software.\n\r\n\rPor favor, defina esta informação nas Ferramentas Administrativas, no separador Sistema/Empresa.");
inline const QString kNoName = QStringLiteral(
    "Não é possivel imprimir este documento porque não está definido a 'Designação Social' da empresa licenciada para o "
    "uso deste software.\n\r\n\rPor favor, defina esta informação nas Ferramentas Administrativas, no separador Sistema/Empresa.");
inline const QStringList kCaptions{QStringLiteral("Original"), QStringLiteral("Duplicado"), QStringLiteral("Triplicado"),
                                   QStringLiteral("Quadriplicado")};
} // namespace copies

struct CopiesRequest {
    QVariant tipoDocId;     ///< Null: none chosen
    QDate inicio, fim;
    QString copia;          ///< the copy caption
    QString user;           ///< the signed-in user
    QVariant templates;     ///< the setting "Templates" (Null: absent; "": <program>/Templates)
    QString outputPath;     ///< "": <temporary folder>/<template file name>
};

/** Done with the document written (path; empty when no type was chosen or found), Refused (a company without
 *  tax number or name, or an output held open: kBusy under kBusyTitle) or Failed (the error's description). */
struct CopiesResult : qv::Outcome {
    QString path;
    int documents = 0;
};

CopiesResult ConstructDoc(qv::db::Connection& c, const CopiesRequest& r);

/** The mark printed for a stored signature: its characters 1, 11, 21 and 31 and
 *  "-Processado por computador /DGCI"; "Processado por Computador" when there is none (Null). */
QString SignatureMark(const QVariant& hash);

} // namespace qv::fiscal
