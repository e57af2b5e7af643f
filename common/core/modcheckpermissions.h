#pragma once
/** @file modCheckPermissions: security policies and record permissions.
 *  CheckSecurityPolicy(user, "#0004"): true when tbSecurityPolicies has that code and its users_groups
 *  names the user's code or one of the user's groups' codes. ReadPermitionsDef builds that condition, e.g.
 *  "( (users_groups Like '%&0007%'  OR users_groups LIKE '%$0001%' ) )"; the exact text above is the
 *  Backend::TSql and runtime rendering (a suffix with [ ] classes renders through the dialect's Like on
 *  PostgreSQL). A user with no group link holds no policy; a null or blank code adds no term, and a
 *  condition with no term at all is the empty text (no policy). Queries use the shared connection unless
 *  given one; the login name is a bound parameter. */
#include "connection.h"
#include <QList>
#include <QString>
#include <QVariant>

namespace modCheckPermissions {

/** One membership row: the user's code and the group's code (Null when the group row is missing). */
struct Membership {
    QVariant userCode;
    QVariant groupCode;
};

bool CheckSecurityPolicy(const QString& user, const QString& policy);
bool CheckSecurityPolicy(qv::db::Connection& c, const QString& user, const QString& policy);

QString ReadPermitionsDef(const QString& user, const QString& field, bool deny, const QString& allowSuffix,
                          const QString& denySuffix);
QString ReadPermitionsDef(qv::db::Connection& c, const QString& user, const QString& field, bool deny,
                          const QString& allowSuffix, const QString& denySuffix);
/** The memberships of a login name, in server order; *ok false when the query fails. */
QList<Membership> ReadMemberships(qv::db::Connection& c, const QString& user, bool* ok = nullptr);
/** The condition for given membership rows (the pure part of ReadPermitionsDef). */
QString BuildPermitionsCondition(const QList<Membership>& rows, const QString& field, bool deny,
                                 const QString& allowSuffix, const QString& denySuffix, qv::db::Backend backend);

/** The list without the first occurrence (any case) of code; entries of 9 characters when wide, else 5. */
QString RemoveFromPermitions(const QString& list, const QString& code, bool wide);

} // namespace modCheckPermissions
