#pragma once
/** @file modLogin: the login routine the libraries share (the back office's and the search library's
 *  Login). It reads the five connection values of a settings section in their order (dtSecurityInfo,
 *  dtUser, dtPassword, dtInitialCatalog, dtDataSource; the stored password unscrambled), proves a user's
 *  credentials on a trial connection of their own, and opens a library's shared connection as the stored
 *  application login. Nothing here shows a message or reports: callers decide. */
#include "connection.h"
#include <QString>
#include <functional>

namespace modLogin {

/** The five values of a section; password in plain text (memory only). */
struct LoginValues {
    QString securityInfo, user, password, catalog, dataSource;

    /** Connection values for another login on the same server and database. */
    qv::db::ConnectionValues For(const QString& login, const QString& plainPassword) const;
    /** Connection values of the stored application login. */
    qv::db::ConnectionValues Application() const { return For(user, password); }
};

/** Reads the five values under keyPath (a full key path) in their order; false at the first missing one
 *  (the values before it are filled), or when the stored password does not unscramble on this machine.
 *  onValue receives each value read (the password unscrambled). */
bool ReadLoginValues(const QString& keyPath, LoginValues* out,
                     const std::function<void(const QString& name, const QString& value)>& onValue = {});

/** True when user and the scrambled password open a connection of their own on the section's server and
 *  database; the trial connection is closed again. A password that does not unscramble proves nothing. */
bool ProveUser(const LoginValues& values, const QString& user, const QString& scrambledPassword);

/** Opens c as the application login. A connection already open on that server, database and login is
 *  kept; one open on another is closed and reopened. False when the open fails. */
bool OpenApplication(qv::db::Connection& c, const LoginValues& values);

} // namespace modLogin
