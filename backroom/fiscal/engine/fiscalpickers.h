#pragma once
/** @file The lists the fiscal windows' pickers fill from: each statement gives the id column first and the
 *  text column (descrit) second, in the text's order. */
#include <QList>
#include <QString>

namespace qv::fiscal {

enum class FiscalPick {
    DocumentTypes,         ///< every document type
    DiscountDocumentTypes, ///< the types with a discount code (the discounts file)
    WeightedDocumentTypes, ///< the types that weigh on the account (peso <> 0), whose series are signed
    PaymentModes,          ///< the members' payment modes
    Companies              ///< the members' companies
};

QString PickerSql(FiscalPick pick);
/** Every pick, for tests. */
QList<FiscalPick> FiscalPicks();

} // namespace qv::fiscal
