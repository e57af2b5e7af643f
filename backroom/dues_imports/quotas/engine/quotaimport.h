#pragma once
/** @file The quota import (no widgets): each row of the reader's record set names a member by its code
 *  (auxiliar), a year, a month, an amount and optionally two incomes; checked rows are handed to the dues
 *  engine with the rate worked out from the amount and the incomes. Every outcome is logged (kind 101; a row can
 *  leave two refusals, one per bad income). A Null code is a refused row. With protection the whole run is one
 *  transaction, else each row is one; a failure names the file line and what stayed. */
#include "duesrun.h"
#include "recordset.h"
#include <QVariant>

namespace qv::duesimports {

struct QuotaImportOptions {
    QVariant tipoId;          ///< FXTipo_ID's item data; Empty or Null when nothing is selected
    bool transactions = true; ///< FXTransactions
    QString user;
    QString password;         ///< scrambled
};

namespace QuotaImportText {
inline QString Caption() { return QStringLiteral("Importação de Quotizações"); }
inline QString SemDados() { return QStringLiteral("Erro: Existe um problema com os dados recebidos."); }
inline QString Coluna(const QString& what)
{
    return QStringLiteral("No ficheiro de origem tem de estar definino a coluna com os dados %1.").arg(what);
}
inline QString SemAssociado() { return QStringLiteral("Não foi possível determinar o associado."); }
inline QString Sucesso() { return QStringLiteral("O processo de importação de Contactos foi concluído com sucesso."); }
} // namespace QuotaImportText

/** The run of "&Importar" over rs from its first row (rs may be null or closed: refused). */
RunOutcome RunQuotaImport(qv::db::Connection& c, qv::db::Recordset* rs, const QuotaImportOptions& o);

} // namespace qv::duesimports
