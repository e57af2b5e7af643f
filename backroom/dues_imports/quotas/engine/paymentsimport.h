#pragma once
/** @file The quota payments import (no widgets): the payments of one member company's members, matched by the
 *  trimmed company number, one pass per ticked quota type in list order. Each row is checked, may update the
 *  member's month's incomes (single type), and is settled (settlement.h) on one receipt for the whole run. With
 *  several types each pass places part of a row's amount and keeps the rest beside the row; afterwards what no
 *  type absorbed becomes advance documents. Only refused rows are logged (kind 102).
 *
 *  One run at a time: the in-progress marks the passes reset are shared, so a second run is refused while one
 *  goes on. With protection the whole run is one transaction, else each row of each pass is one. */
#include "duesrun.h"
#include "recordset.h"
#include "settlement.h"
#include <functional>

namespace qv::duesimports {

struct PaymentsImportOptions {
    QString ano, mes;                   ///< FXAno, FXMes: the raw whole numbers their tags keep
    QString anoText, mesText;           ///< FXAno, FXMes as shown (the receipt's name)
    QVariant empresaId;                 ///< FXEmpresa_ID's item data; Empty when none
    QList<QPair<qint32, QString>> tipos; ///< the ticked quota types, in list order
    bool autoUpdate = true;             ///< FXAutoUpdate
    bool dividas = true;                ///< FXDividas
    bool anteriores = false;            ///< FXAnteriores
    bool anterioresIgnore = false;      ///< FXAnterioresIgnore
    QString anteriorAno;                ///< FXAnteriorAno
    bool anterioresActualizar = false;  ///< FXAnterioresActualizarQuotas
    bool rendimento = false;            ///< FXRendimento
    bool transactions = false;          ///< FXTransactions
    QString user, password;
    qint32 recibo = 0;                  ///< a picked receipt (0: a new one when first needed)
    qint32 armazem = 0;                 ///< the picked receipt's warehouse
    /** Told as each pass starts, with its index in tipos (the window unticks that type and selects it). */
    std::function<void(int pass)> passStarts;
};

/** Makes the advance documents of an amount on the receipt for a contact (direction 1): "" when done. */
using AdvanceDocuments = std::function<QString(qv::db::Connection& c, qint32 armazem, qint32 recibo, const qv::Currency& amount,
                                               qint32 contacto)>;

namespace PaymentsText {
inline QString Caption() { return QStringLiteral("Importação de Quotizações (Pagamentos)"); }
inline QString SemEmpresa() { return QStringLiteral("Não é possivel continuar sem indicar a empresa."); }
inline QString SemArmazem() { return QStringLiteral("O código de armazém não está definido no registo do Windows."); }
inline QString ArmazemInvalido() { return QStringLiteral("O código de armazém definido no registo do Windows não é válido."); }
inline QString Recibo() { return QStringLiteral("Deseja afectar os pagamentos selecionados a um recibo já existente?"); }
inline QString Sucesso() { return QStringLiteral("O processo de importação foi concluído com sucesso."); }
inline QString OutraImportacao()
{
    return QStringLiteral("Já está a decorrer outra importação de pagamentos de quotizações. Tente mais tarde.");
}
} // namespace PaymentsText

/** The checks before anything is written (missing columns, year, month, company, warehouse): Refused with the
 *  message, else Done with the warehouse in id. *companyPassed: the checks got past the company (the window
 *  then locks it for good). */
RunOutcome CheckPaymentsImport(qv::db::Recordset* rs, const PaymentsImportOptions& o, bool* companyPassed = nullptr);

/** The run after the checks and the receipt choice; o.armazem is the warehouse. */
RunOutcome RunPaymentsImport(qv::db::Connection& c, qv::db::Recordset& rs, const PaymentsImportOptions& o,
                             const AdvanceDocuments& advances);

} // namespace qv::duesimports
