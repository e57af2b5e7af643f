/*
 * Gives fixed answers to permission questions. The overloads without a connection pass
 * Data::SqlServer() to those that take one, and there a policy check is refused and a condition is
 * empty.
 */
#include "modcheckpermissions.h"
#include "dataenv.h"

namespace modCheckPermissions {
bool CheckSecurityPolicy(const QString& u, const QString& p) { return CheckSecurityPolicy(Data::SqlServer(), u, p); }
bool CheckSecurityPolicy(qv::db::Connection&, const QString&, const QString&) { return false; }
QString ReadPermitionsDef(const QString& u, const QString& f, bool d, const QString& a, const QString& n) { return ReadPermitionsDef(Data::SqlServer(), u, f, d, a, n); }
QString ReadPermitionsDef(qv::db::Connection&, const QString&, const QString&, bool, const QString&, const QString&) { return QString(); }
// ok may be null; when given it turns false, so a caller can tell this from a user without groups.
QList<Membership> ReadMemberships(qv::db::Connection&, const QString&, bool* ok) { if (ok) *ok = false; return {}; }
QString BuildPermitionsCondition(const QList<Membership>&, const QString&, bool, const QString&, const QString&, qv::db::Backend) { return QString(); }
QString RemoveFromPermitions(const QString& l, const QString&, bool) { return l; }
} // namespace modCheckPermissions
