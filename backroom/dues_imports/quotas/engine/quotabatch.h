#pragma once
/** @file The batch quota run (no widgets): one month of one automatic quota type for every member the type
 *  selects (a date column still open, a flag column set, or an active modality), each priced (fixed, the
 *  member's own quota, the month's incomes times the rate, or the modality's fee) and handed to the dues engine
 *  on the run's connection. Every member is logged (kind 100: 2 processed with the quota's id, 3 refused with
 *  the reason). With protection the whole run is one transaction, else each member is one. */
#include "duesrun.h"
#include <QVariant>

namespace qv::duesimports {

struct BatchOptions {
    QVariant tipoId;          ///< FXTipo_ID's item data; Empty or Null when nothing is selected
    QString tipoText;         ///< the selected type's text
    QString ano, mes;         ///< FXAno, FXMes as typed
    bool transactions = true; ///< FXTransactions
    QString user;             ///< the back office's login
    QString password;         ///< scrambled, as the back office received it
};

namespace BatchText {
inline QString AnoInvalido() { return QStringLiteral("O valor para o campo Ano é inválido"); }
inline QString MesInvalido() { return QStringLiteral("O valor para o campo Mês é inválido"); }
inline QString MesFora() { return QStringLiteral("O valor para o campo mes é inválido"); }
inline QString SemTipo() { return QStringLiteral("Tem de selecionar o tipo de quota"); }
inline QString SemModalidade()
{
    return QStringLiteral("Erro: não foi possível determinar a modalidade associada a este tipo de quotização. Contacto o "
                          "Administrador do Sistema.");
}
inline QString SemAssociados() { return QStringLiteral("Não existem associados em situação de processamento de quotas de: "); }
inline QString ValorNulo() { return QStringLiteral("Quota com valor nulo"); }
inline QString Sucesso() { return QStringLiteral("O Processo foi terminado com sucesso."); }
inline QString VerRelatorio() { return QStringLiteral("Deseja ver o relatório de importação?"); }
} // namespace BatchText

/** The run of "OK". Drives the progress window over the members. */
RunOutcome RunQuotaBatch(qv::db::Connection& c, const BatchOptions& o);

} // namespace qv::duesimports
