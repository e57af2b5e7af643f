#pragma once
/** @file What the launcher reads and writes in a database besides its finishing steps: whether a user is
 *  registered, the administrator's user row of a new database and the database's version. Values are bound;
 *  nothing is shown. */
#include "connection.h"
#include <QString>
#include <optional>

namespace launcher {

/** Whether tbUsers holds a user of that name (descrit); nullopt when the read fails. */
std::optional<bool> UserRegistered(qv::db::Connection& c, const QString& name);

/** Gives the database's administrator a user row unless it has one: the next "user_id" number as its code
 *  ("&" and four digits), in the administrators' group "$0001" as its primary one, in one transaction.
 *  True when the row is there afterwards (or was already); false when the read, the number or a write fails
 *  (nothing written). */
bool EnsureAdministratorUser(qv::db::Connection& c, const QString& name);

/** The database's version (tbVersao.versao, rounded halves to even); *ok false, and 0, when there is no row,
 *  no number or the read fails. */
int DatabaseVersion(qv::db::Connection& c, bool* ok);

} // namespace launcher
