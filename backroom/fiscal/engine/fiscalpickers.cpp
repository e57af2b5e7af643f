/*
 * Holds the fixed SQL for each picker list, chosen by an enum value, and the list of picks that
 * lets a caller run through them.
 */
#include "fiscalpickers.h"

namespace qv::fiscal {

QString PickerSql(FiscalPick pick)
{
    switch (pick) {
    case FiscalPick::DocumentTypes:
        return QStringLiteral("SELECT tipo_doc_id, descrit FROM tbDocumentos_Tipos ORDER BY descrit");
    case FiscalPick::DiscountDocumentTypes:
        return QStringLiteral("SELECT tipo_doc_id, descrit FROM tbDocumentos_Tipos WHERE codigo_desconto IS NOT NULL "
                              "AND codigo_desconto <> 0 ORDER BY descrit");
    case FiscalPick::WeightedDocumentTypes:
        // A NULL peso does not satisfy peso <> 0, so types without a weight are left out along
        // with those of weight 0.
        return QStringLiteral("SELECT tipo_doc_id, descrit FROM tbDocumentos_Tipos WHERE peso <> 0 ORDER BY descrit");
    case FiscalPick::PaymentModes:
        return QStringLiteral("SELECT modo_pagamento_id, descrit FROM tbAssociados_Modos_Pagamentos ORDER BY descrit");
    case FiscalPick::Companies:
        return QStringLiteral("SELECT empresa_id, descrit FROM tbAssociados_Empresas ORDER BY descrit");
    }
    return QString();
}

QList<FiscalPick> FiscalPicks()
{
    // Written out by hand: a new FiscalPick needs an entry here as well as a case in PickerSql.
    return {FiscalPick::DocumentTypes, FiscalPick::DiscountDocumentTypes, FiscalPick::WeightedDocumentTypes,
            FiscalPick::PaymentModes, FiscalPick::Companies};
}

} // namespace qv::fiscal
