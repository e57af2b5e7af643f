#pragma once
/** @file The settlement of one quota payment row in one pass (no widgets): the member's quota of the row's month
 *  and of the pass's type is brought in line with the payment through the dues engine, the run's receipt is
 *  made at the first row that needs one, and the payment is allocated over the member's documents of the month.
 *  Runs inside the row's (or the run's) transaction. */
#include "outcome.h"
#include "allocation.h"
#include "duesrun.h"
#include <QHash>
#include <optional>

namespace qv::duesimports {

/** What a pass knows of its quota type and the run. */
struct SettlementRun {
    qint32 tipoId = 0;
    QString tipoText;
    qint32 tipoDoc = 0;
    int passes = 1;
    qint32 windowAno = 0, windowMes = 0;
    QString anoText, mesText;          ///< FXAno, FXMes as shown (the receipt's name)
    qint32 empresaId = 0;
    qint32 armazem = 0;
    qint32 recibo = 0;                 ///< 0 until picked or made; set when this step makes it
    bool autoUpdate = true;            ///< FXAutoUpdate
    bool dividas = true;               ///< FXDividas
    bool anterioresActualizar = false; ///< FXAnterioresActualizarQuotas
    bool incomeColumns = false;        ///< the source has rend1 or rend2
    QString user, password;
    /** What the members' documents of the window month were paid before the run (not by its receipt), read
     *  for the pass at once; nullptr: each row reads its own. */
    const QHash<qint32, QVariant>* paid = nullptr;
};

/** A quota of the member's month and type: its id, value (Null when none) and in-progress mark. */
struct MonthQuota {
    qint32 id = 0;
    QVariant valor, inprogress;
    bool found = false;
};

/** One row of one pass. */
struct SettlementRow {
    qint32 member = 0;
    qint32 ano = 0, mes = 0;
    qv::Currency amount;   ///< never negative
    int sign = 1;
    qv::Currency rend1, rend2; ///< the month's income sums
    std::optional<MonthQuota> month; ///< the month's quota as read for the pass; nullopt: the row reads it
};

/** Done: placed, remainder is what this pass left. Refused: reason (message) and related id to log, what was
 *  written stays; with undo the row must be undone first. Failed: the run ends with the error. */
struct SettlementResult : qv::Outcome {
    bool undo = false;
    qint64 related = 0;
    qv::Currency remainder;
};

namespace SettlementText {
QString Pagamentos(const QString& tipo);
QString Modalidade(const QString& tipo);
QString SemQuotas(const QString& tipo);
inline QString RendimentoNulo() { return QStringLiteral("Não foi possível alterar o valor da quotização, o rendimento é nulo."); }
inline QString Negativo()
{
    return QStringLiteral("O valor de pagamento é negativo, e a quotização não existe para o período indicado.");
}
} // namespace SettlementText

SettlementResult SettleRow(qv::db::Connection& c, DuesEngine& engine, SettlementRun& run, const SettlementRow& row,
                           const AdvanceMaker& advance);

/** The receipt's name: "2024 03 EMP1 Quota Mensal" (the shown year, the month on two digits, the company's
 *  code, the type). */
QString ReceiptName(const QString& anoText, const QString& mesText, const QString& empresa, const QString& tipo);

} // namespace qv::duesimports
