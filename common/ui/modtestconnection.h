#pragma once
/** @file modTestConnection: bring a dropped connection back from the settings store, with the retry dialog.
 *  The values, the connection string and Reconnect are in connectionsettings.h (the common library's core);
 *  TestConnection with retry keeps frmSQLServer up until the server answers. */
#include "connectionsettings.h"
#include <QString>
#include <functional>

class QWidget;

namespace modTestConnection {

/** Probes c; on failure rebuilds it with Reconnect. With retry, frmSQLServer stays until a reconnection
 *  succeeds (the call returns only then); without, one attempt. caller (may be null) is disabled meanwhile. */
bool TestConnection(qv::db::Connection& c, const QString& section, QWidget* caller, QString& connString, bool retry);

/** The data environment's reconnect guard (connectionsettings.h) asking with frmSQLServer: while a reopen
 *  fails the dialog is shown and the guard tries again while its TryAgain is true (closing the dialog gives
 *  up and the command goes ahead). Errors are reported under the procedure "SqlServer_WillExecute". */
void InstallReconnectGuard(qv::db::Connection& c, const QString& keyPath,
                           std::function<void(const QString& name, const QString& value)> onValue = {});

/** The retry dialog as a prompt: shows frmSQLServer until it is hidden; true after "&Ligar ao servidor SQL". */
bool AskRetry();

} // namespace modTestConnection
