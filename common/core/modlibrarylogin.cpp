/*
 * Logs a user in to a library and leaves the shared connection open under the stored application
 * login. The settings are read at the start of each call, because an open session is reused only
 * while they still name its database. Otherwise the user's own credentials are proved before the
 * state is filled and the shared connection opened.
 */
#include "modlibrarylogin.h"
#include "settingskey.h"
#include "dataenv.h"
#include "modlogin.h"
#include "connectionsettings.h"
#include "qvvariant.h"
#include "values.h"

namespace modLibraryLogin {

bool Login(State& state, const QVariant& user, const QVariant& password, const QString& guardKey,
           std::function<bool()> retry, QString* openError)
{
    if (openError)
        openError->clear();
    const QString mainKey = qv::SettingsKey({qv::MainSettingsSection});
    qv::db::Connection& data = Data::SqlServer();
    modLogin::LoginValues values;
    const bool complete = modLogin::ReadLoginValues(mainKey, &values);
    if (data.State() == 1 && state.LoggedIn) {
        const qv::db::ConnectionValues open = data.Values();
        // Letter case is ignored, so a stored SRV1 matches an open srv1 and the session goes on.
        if (complete && open.dataSource.compare(values.dataSource, Qt::CaseInsensitive) == 0
            && open.initialCatalog.compare(values.catalog, Qt::CaseInsensitive) == 0)
            return true;
        // Incomplete settings also lead here, so they end the open session as well as refusing the
        // login.
        data.Close();
        state = State();
    }
    if (!complete)
        return false;
    const QString userName = qv::TextOrEmpty(user);
    const QString scrambled = qv::TextOrEmpty(password);
    if (!modLogin::ProveUser(values, userName, scrambled))
        return false; // refused silently
    state.CurrentUser = userName;
    state.CurrentPassword = scrambled;
    // A connection that is already open is kept as it is and gets no guard here.
    if (data.State() != 1) {
        if (!data.Open(values.Application())) {
            if (openError)
                *openError = data.LastErrorText().isEmpty() ? QStringLiteral("Não foi possível abrir a ligação à base de dados.")
                                                            : data.LastErrorText();
            return false;
        }
        modTestConnection::InstallReconnectGuard(data, guardKey.isEmpty() ? mainKey : guardKey, {}, std::move(retry));
    }
    state.LoggedIn = true;
    return true;
}

} // namespace modLibraryLogin
