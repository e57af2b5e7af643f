#pragma once
/** @file Cost centres (tbCentros_Custo) and their groups (tbCentros_Custo_Grupos): the saves of their
 *  editors. Keys come from the tables' identity; each save is one transaction; a row removed meanwhile is
 *  refused with RemovedMeanwhile(). */
#include "catalogoutcome.h"
#include "connection.h"
#include <QDateTime>
#include <QVariant>

namespace qv::catalogs {

struct CostCentre {
    QString codigo;
    QString descrit;
    QVariant grupoId;          ///< Null for none
    QDateTime validadeInicio;  ///< the empty date (1900-01-01) when not filled
    QDateTime validadeFim;
};

/** The two date checks (title "Tipos de Custos"), then the insert (Outcome.id the new key) or update. */
Outcome SaveCostCentre(qv::db::Connection& c, qint32 id, const CostCentre& centre);
Outcome SaveCostCentreGroup(qv::db::Connection& c, qint32 id, const QString& codigo, const QString& descrit);

} // namespace qv::catalogs
