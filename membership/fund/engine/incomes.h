#pragma once
/** @file A member's mutual-fund histories without widgets: income records (tbAssociados_Rendimentos, with the
 *  member row's copy of the newest one) and benefit records (tbAssociados_Beneficios). Amounts are
 *  qv::Currency from the control's raw value (its "Tag": decimal comma) to the column; a percentage is kept as
 *  its fraction (25 % is 0.25). Each save and removal is one transaction; a row removed meanwhile is refused. */
#include "fundoutcome.h"
#include "currency.h"
#include "recordset.h"
#include <QDateTime>
#include <QVariant>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

// ---- incomes ------------------------------------------------------------------------------------------

struct IncomeRow {
    bool found = false;
    QVariant contactId, data, rend1, rend2;
};
std::optional<IncomeRow> ReadIncome(qv::db::Connection& c, qint32 rendId, QString* error);

/** The member's incomes, oldest first: rend_id, data, rend1, rend2. */
qv::db::RecordsetPtr IncomeList(qv::db::Connection& c, qint32 contactId, QString* error);

struct IncomeInput {
    qint32 id = 0;        ///< rend_id, 0 for a new row
    qint32 contactId = 0;
    QVariant date;        ///< the picker's value with its time of day (Null for the empty date)
    QString rend1Raw, rend2Raw; ///< the boxes' raw values
};
/** The checks in order (a row of the member on the same day: the picked day "dd-mm-yyyy"; income and
 *  complement not numbers; income not above 0), then the insert or update and the mirror, in one
 *  transaction with the member row locked, so two saves of one day never both pass. */
Outcome SaveIncome(qv::db::Connection& c, const IncomeInput& in);

/** Deletes the income and mirrors the newest remaining one, in one transaction. */
Outcome RemoveIncome(qv::db::Connection& c, qint32 rendId, qint32 contactId);

// ---- benefits -----------------------------------------------------------------------------------------

struct BenefitRow {
    bool found = false;
    QVariant contactId, data, percentagem, tipoId, capital;
};
std::optional<BenefitRow> ReadBenefit(qv::db::Connection& c, qint32 benefId, QString* error);

/** The member's benefits, oldest first, with their type's descrit (left join): benef_id, data, percentagem,
 *  descrit, capital. */
qv::db::RecordsetPtr BenefitList(qv::db::Connection& c, qint32 contactId, QString* error);

struct BenefitInput {
    qint32 id = 0;
    qint32 contactId = 0;
    QVariant date;
    QString percentRaw;   ///< the fraction's raw value; blank or not numeric stores Null
    QVariant tipoId;      ///< Null or invalid: no type chosen
    QString capitalRaw;
    bool capitalEmpty = true; ///< the capital's text is empty: Null
};
/** "Tem de indicar o tipo de benefício." without a type; then the insert or update. */
Outcome SaveBenefit(qv::db::Connection& c, const BenefitInput& in);
Outcome RemoveBenefit(qv::db::Connection& c, qint32 benefId);

/** A raw value as money: nullopt when blank or not a number. */
std::optional<qv::Currency> RawMoney(const QString& raw);

} // namespace qv::membership::fund
