#pragma once
/** @file The member row's copy of the newest income: tbAssociados.rend1 / rend2 take the values of the member's
 *  newest tbAssociados_Rendimentos row (greatest data, then greatest rend_id; an undated row only when no row
 *  has a date), Nulls copied as Null. With no income row the member row is left as it is. Runs in the caller's
 *  transaction; every writer of incomes (the income dialog, its removals, the income history, the dues'
 *  UpdateRendimentos) calls it after its change. MirrorNewestIncomes does it for many members, one statement for
 *  each 500. */
#include <QList>
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::membership {

bool MirrorNewestIncome(qv::db::Connection& c, qint32 contactId, QString* error);
bool MirrorNewestIncomes(qv::db::Connection& c, const QList<qint32>& contactIds, QString* error);

} // namespace qv::membership
