#pragma once
/** @file modTestConnection, the part without windows: the connection values of a settings section and the
 *  connection string built from them. Values are read from "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\<section>"
 *  in the order dtSecurityInfo, dtUser, dtPassword (scrambled; unscrambled with DencriptSerial),
 *  dtInitialCatalog, dtDataSource, and joined as
 *  "Provider=SQLOLEDB.1;Persist Security Info=..;User ID=..;Password=..;Initial Catalog=..;Data Source=..;Connect Timeout=15"
 *  (values holding ";", quotes or outer blanks are double-quoted with inner double quotes doubled).
 *  The retry dialog and TestConnection are in modtestconnection.h (the common library's window part). */
#include "connection.h"
#include "modlogin.h"
#include <QString>
#include <functional>

namespace modTestConnection {

/** The five values of a section, the password unscrambled. */
using SectionValues = modLogin::LoginValues;

/** Reads the five values under keyPath (a full key path) in their order; false at the first missing one, or
 *  when the stored password does not unscramble on this machine (a failure marker is never used as a
 *  password). onValue receives each value read. */
bool ReadSectionValues(const QString& keyPath, SectionValues* out,
                       const std::function<void(const QString& name, const QString& value)>& onValue = {});

/** Writes a connection-string value, quoted when needed. */
QString QuoteConnectionValue(const QString& value);
/** The system's connection-string layout (seven properties, no trailing ";"). With quoteCredentials the user
 *  and the password are always in double quotes (values typed at a login), otherwise only when needed. */
QString BuildConnectionString(const QString& securityInfo, const QString& user, const QString& plainPassword,
                              const QString& initialCatalog, const QString& dataSource, int connectTimeout = 15,
                              bool quoteCredentials = false);

/** Opens c with connString, or (when connString is empty) with the string built from the section's values,
 *  which is written back into connString. False when a value is missing (c untouched), when the stored
 *  password cannot be unscrambled, or when the open fails. */
bool Reconnect(qv::db::Connection& c, const QString& section, QString& connString);

/** The reconnect guard: before every command of c, when the connection is closed or broken, re-reads the
 *  five values under keyPath, reopens with timeout 15 and, while that fails, asks retry whether to try again
 *  (no retry, or false, gives up and the command goes ahead). onValue receives each value read (the password
 *  unscrambled) for callers that keep session connection values. The common library's window part installs
 *  it with the retry dialog (modtestconnection.h). */
void InstallReconnectGuard(qv::db::Connection& c, const QString& keyPath,
                           std::function<void(const QString& name, const QString& value)> onValue,
                           std::function<bool()> retry);

} // namespace modTestConnection
