#pragma once
/** @file The desktop's rights conditions and the SQL of its notices (no widgets). */
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qv::db {
class Connection;
class Dialect;
}

namespace qv::workbench {

/** One row of the user's group links: the user's own code and the group's code (either may be Null). */
struct RightsRow {
    QVariant userCode;
    QVariant groupCode;
};

/** The condition that admits nothing; used wherever no rights condition could be built. */
QString NoRowsCondition();

/** The users_groups condition from the user's link rows: "" without rows; otherwise
 *  "( (users_groups LIKE '%&0003%'  OR users_groups LIKE '%$0001%' ) )". Blank or Null codes add no term;
 *  with no usable code at all the condition admits nothing ("( (1 = 0) )"). */
QString BuildMenuRightsCondition(const QVector<RightsRow>& rows);

/** The user's link rows (user found by tbUsers.descrit, bound as a parameter). ok=false on a failed read. */
QVector<RightsRow> ReadRightsRows(qv::db::Connection& c, const QString& user, bool* ok = nullptr);

/** The desktop's one-argument ReadPermitionsDef: the users_groups condition of the user, "" for a user
 *  without group links. Errors are reported and give what was built. */
QString ReadPermitionsDef(qv::db::Connection& c, const QString& user);

/** The record-level condition over user_code / group_code with deny terms (the common library's
 *  ReadPermitionsDef with an empty column, deny on, empty suffixes): "" when none can be built. */
QString RecordRightsCondition(qv::db::Connection& c, const QString& user);

/** Menu rows visible to the condition: "users_groups = 'ALL' OR (cond)", or "users_groups = 'ALL'". */
QString MenuFilter(const QString& condition);

/** Notice helpers. */
namespace notices {
/** The subject cut to 80 characters, then "...". */
QString NoticeText(const QString& assunto);
/** "AbrirPendente#" + id. */
QString NoticeCode(qint64 comunicacaoId);
/** The rights condition as the notice queries use it: cond, or the always-false one when cond is "". */
QString Visible(const QString& rightsCondition);
/** Timer3's count (column "no"). */
QString PendingCountSql(const qv::db::Dialect& d, const QString& rightsCondition);
/** Timer4's new rows; the last known id is bound as the one parameter. */
QString NewRowsSql(const qv::db::Dialect& d, const QString& rightsCondition);
/** Timer5's rows due within the minute given by the two bounds ("yyyy-mm-dd hh:nn:"). */
QString DueRowsSql(const qv::db::Dialect& d, const QString& rightsCondition, const QString& from,
                   const QString& to);
/** The forced condition of the pending-communications search. */
QString PendingSearchWhere(const qv::db::Dialect& d, const QString& rightsCondition);
} // namespace notices

} // namespace qv::workbench
