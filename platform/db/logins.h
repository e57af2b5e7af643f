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
    /** Gives a login full rights on the current database's tables and sequences (the application login),
     *  EXECUTE on the suite's own functions only (those of the citext extension), and membership of
     *  ReaderRole() for its reads. */
    static bool GrantAll(Connection& c, const QString& name);

    /** PostgreSQL: the role without login that every typed or stored read runs as ("qv_reader", taken with
     *  SET LOCAL ROLE inside the read's READ ONLY transaction): SELECT on the tables and views of schema
     *  public and EXECUTE on the suite's own functions, and nothing more (no replication, no signal to another
     *  session, no server file, no large object), so the server refuses what a read must not do however it
     *  is spelt or wrapped. */
    static QString ReaderRole();
    /** PostgreSQL: makes ReaderRole() ready on the current database: created when the server has none (one
     *  role for every database of the server), USAGE on public, SELECT on its tables and views and on those
     *  the current login makes later, EXECUTE on the suite's functions; PUBLIC's EXECUTE taken from the other
     *  routines of public, and not given to those the current login makes later; the session's login a
     *  member (a superuser needs not be), and so every login that may read the suite's tables (those an
     *  earlier release's GrantAll made). Idempotent; the schema run and GrantAll call it, the read road at
     *  a connection's first read of a database an earlier release built. Only a superuser or the database's
     *  owner: false with an Error on c for another login, or when a statement fails. SQLite: true. */
    static bool MakeReaderReady(Connection& c);
    /** PostgreSQL: whether the session may take ReaderRole(), the role may read every table and view of
     *  public, and no routine of public but the suite's is everyone's to call; nullopt when that cannot be
     *  read. SQLite: true. */
    static std::optional<bool> ReaderReady(Connection& c);
};

} // namespace qv::db
