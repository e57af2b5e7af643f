#pragma once
/** @file The member's mutual-fund subscription (frmMutualidade) without widgets: the member row it shows, the
 *  fund number drawn when the box is ticked, the number kept when it is unticked, and the save of "&OK".
 *
 *  The number is the greatest whole number among every member's no_diverso1 and mutualidade_no_ant (trimmed
 *  texts of digits alone; anything else counts as nothing), plus one, read in one statement and written in the
 *  same transaction under a lock (PostgreSQL: an advisory lock held to the commit; SQLite: the immediate
 *  transaction), so two clerks never draw the same number. Every value goes to the server as a parameter. */
#include "fundoutcome.h"
#include <QVariant>
#include <optional>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

/** The columns of the member row the fund window reads (Null stays Null). */
struct FundRow {
    bool found = false;
    QVariant noSocio, noDiverso1, activo, data, dataRescisao, noAnt;
    /** The box starts ticked only with a no_diverso1 and a non-zero mutualidade_activo. */
    bool subscribed() const;
};
std::optional<FundRow> ReadFundRow(qv::db::Connection& c, qint32 contactId, QString* error);

/** The header texts: the contact's nome_union ("" when Null or missing) and "Nº: " + no_socio ("" when Null). */
struct Header {
    QString name, number;
};
std::optional<Header> ReadHeader(qv::db::Connection& c, qint32 contactId, QString* error);

/** The greatest fund number in use (0 when none), in one statement. */
std::optional<qint64> HighestFundNumber(qv::db::Connection& c, QString* error);

/** Draws the next number and writes it to the member's no_diverso1, in one locked transaction (joins the
 *  caller's). nullopt with *error on a failure, or RemovedMeanwhile() when the member row is gone. */
std::optional<qint64> DrawFundNumber(qv::db::Connection& c, qint32 contactId, QString* error);

/** The number shown when the box is unticked goes to mutualidade_no_ant (trimmed; Null when blank). */
Outcome KeepFormerNumber(qv::db::Connection& c, qint32 contactId, const QString& number);

/** "&OK": ticked writes no_diverso1 (trimmed, Null when blank), mutualidade_data and mutualidade_activo 1;
 *  unticked writes Null number and admission, mutualidade_activo 0 and the resignation date. Dates are Null
 *  for an invalid or empty date. A member row removed meanwhile is refused. */
Outcome SaveFund(qv::db::Connection& c, qint32 contactId, bool ticked, const QString& number, const QVariant& admission,
                 const QVariant& resignation);

/** The lists the member's fund dialogs fill their pickers from: the id column first, the text second. */
enum class FundPick { BenefitTypes, FamilyDegrees, Sexes, FamilyInsurers, WorkSituations, WorkSituationCauses };
QString PickerSql(FundPick pick);

} // namespace qv::membership::fund
