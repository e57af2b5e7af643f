#pragma once
/** @file modTestConnection: bring a dropped connection back from the settings store.
 *  Connection values are read from "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\<section>" in the order
 *  dtSecurityInfo, dtUser, dtPassword (scrambled; unscrambled with DencriptSerial), dtInitialCatalog,
 *  dtDataSource, and joined as
 *  "Provider=SQLOLEDB.1;Persist Security Info=..;User ID=..;Password=..;Initial Catalog=..;Data Source=..;Connect Timeout=15"
 *  (values holding ";", quotes or outer blanks are double-quoted with inner double quotes doubled).
 *  TestConnection with retry keeps frmSQLServer up until the server answers. */
#include "connection.h"
#include <QString>
#include <QWidget>
#include <functional>

namespace modTestConnection {

/** The root of every settings section. */
inline QString SectionKey(const QString& section)
{ return QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\") + section; }

/** Writes a connection-string value, quoted when needed. */
QString QuoteConnectionValue(const QString& value);
/** The system's connection-string layout (seven properties, no trailing ";"). */
QString BuildConnectionString(const QString& securityInfo, const QString& user, const QString& plainPassword,
                              const QString& initialCatalog, const QString& dataSource, int connectTimeout = 15);

/** Opens c with connString, or (when connString is empty) with the string built from the section's values,
 *  which is written back into connString. False when a value is missing (c untouched), when the stored
 *  password cannot be unscrambled, or when the open fails. */
bool Reconnect(qv::db::Connection& c, const QString& section, QString& connString);

/** Probes c; on failure rebuilds it with Reconnect. With retry, frmSQLServer stays until a reconnection
 *  succeeds (the call returns only then); without, one attempt. caller (may be null) is disabled meanwhile. */
bool TestConnection(qv::db::Connection& c, const QString& section, QWidget* caller, QString& connString, bool retry);

/** The data environment's reconnect guard: before every command of c, when the connection is closed or
 *  broken, re-reads the five values under keyPath (a full key path), reopens with timeout 15 and, while it
 *  fails, shows frmSQLServer and tries again while its TryAgain is true (closing the dialog gives up and the
 *  command goes ahead). onValue receives each value read (the password unscrambled) for callers that keep
 *  session connection values. Errors are reported under the procedure "SqlServer_WillExecute". */
void InstallReconnectGuard(qv::db::Connection& c, const QString& keyPath,
                           std::function<void(const QString& name, const QString& value)> onValue = {});

} // namespace modTestConnection
