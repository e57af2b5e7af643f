#pragma once
/** @file Database logins in place of sp_addlogin & co. PostgreSQL: real roles, names quoted as
 *  identifiers. SQLite: table qv_logins (name, salt, hash) with PBKDF2-HMAC-SHA256 from OpenSSL.
 *  No password enters any log, error text or SQL text (passwords are bound, or sent as a quoted
 *  literal only inside the role statement on PostgreSQL, never logged). */
#include "connection.h"

namespace qv::db {

class Logins {
public:
    /** Creates a login; false with an Error on c when it exists or the name is invalid. */
    static bool Create(Connection& c, const QString& name, const QString& password);
    /** Proves a login's password without opening a session with it (SQLite: hash; PostgreSQL: a trial connection). */
    static bool Check(const ConnectionValues& server, const QString& name, const QString& password);
    static bool ChangePassword(Connection& c, const QString& name, const QString& newPassword);
    static bool Drop(Connection& c, const QString& name);
    static bool Exists(Connection& c, const QString& name);
    /** Role membership (sp_addrole / sp_addrolemember): creates the role when missing and adds the login. */
    static bool GrantRole(Connection& c, const QString& name, const QString& role);
    /** Takes the login out of the role (sp_dropuser); true also when it was not a member. */
    static bool RevokeRole(Connection& c, const QString& name, const QString& role);
    /** Gives a login full rights on the current database (the application login). */
    static bool GrantAll(Connection& c, const QString& name);
};

} // namespace qv::db
