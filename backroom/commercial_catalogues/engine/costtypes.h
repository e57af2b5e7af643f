#pragma once
/** @file Cost types (tbCustos_Tipos): the console's list (whole, or one row refreshed in place), the
 *  editor's blank row from its opening to its save, the checks of its OK in order, and the removal.
 *  The deductible share is a fraction from 0 to 1 kept exact (qv::Currency, four decimals): typed as a
 *  percentage, shown "0.00 %"; the list shows it "0.00%" (0.5 as "50,00%"). */
#include "catalogoutcome.h"
#include "connection.h"
#include "currency.h"
#include <QDateTime>
#include <QVariant>
#include <optional>

namespace qv::console {
struct FillContext;
}

namespace qv::catalogs {

/** Fill_Tipos_Custos: 0 fills the whole list; another id rewrites that row where it stands. */
void FillTiposCustos(qv::console::FillContext& ctx, qint32 id);

struct CostType {
    QVariant grupo_id;           ///< Null for none
    QString codigo;
    QString descrit;
    QVariant iva_id;             ///< Null for none
    QString perc;                ///< the fraction as the field's raw value ("0,5"); "" for none
    QDateTime validade_inicio;   ///< the empty date (1900-01-01) when not filled
    QDateTime validade_fim;
};

/** The editor's blank row (iva the default rate's id or Null) committed at once; Outcome.id its id. */
Outcome CreateBlankCostType(qv::db::Connection& c, const QVariant& ivaId);
std::optional<CostType> LoadCostType(qv::db::Connection& c, qint32 id, QString* error = nullptr);
/** The OK's four checks in order: the first refusal (title "Tipos de Custos"), or nothing. */
Outcome CheckCostType(const CostType& t);
/** Checks, then updates the row; a row removed meanwhile is refused. */
Outcome SaveCostType(qv::db::Connection& c, qint32 id, const CostType& t);
Outcome DeleteCostTypeRow(qv::db::Connection& c, qint32 id);
/** "&Remover": refused while costs use the type (with their count), else deleted; one transaction. */
Outcome RemoveCostType(qv::db::Connection& c, qint32 id);

} // namespace qv::catalogs
