#pragma once
/** @file modLibraryLogin: the module protocol's Login of a library deliverable (the contact record, the members
 *  library), on the deliverable's shared connection Data::SqlServer().
 *
 *  Login(state, user, scrambled password, guard key): True at once while the connection is open and a login
 *  succeeded, unless the settings now name another database (a later session of the same process) or are
 *  no longer complete, when the login is proved afresh. Otherwise it reads the section's values with
 *  modLogin::ReadLoginValues under "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Contabilidade" (a missing one gives False),
 *  proves the given user and unscrambled password on a temporary connection (refused: False, silently),
 *  keeps the user and the still-scrambled password in the state, and opens the shared connection as the
 *  stored application login with the reconnect guard on guardKey (the main key when empty). While the
 *  guard's reopen fails it asks retry (the window side passes the retry dialog, modTestConnection::AskRetry);
 *  without one the guard gives up and the command goes ahead. */
#include <QString>
#include <QVariant>
#include <functional>

namespace modLibraryLogin {

/** A library's login state, shared by its instances and windows. */
struct State {
    bool LoggedIn = false;
    QString CurrentUser;
    QString CurrentPassword; ///< scrambled, as received
};

/** *openError (when given) tells why the shared connection did not open after the user was accepted: the
 *  one failure a caller reports (a refusal is silent). */
bool Login(State& state, const QVariant& user, const QVariant& password, const QString& guardKey = QString(),
           std::function<bool()> retry = {}, QString* openError = nullptr);

} // namespace modLibraryLogin
