#include "modlibrarylogin.h"
#include "dataenv.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "connectionsettings.h"
#include "qvvariant.h"

namespace modLibraryLogin {

bool Login(State& state, const QVariant& user, const QVariant& password, const QString& guardKey,
           std::function<bool()> retry)
{
    const QString mainKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
    qv::db::Connection& data = Data::SqlServer();
    QString values[5];
    bool missing = false;
    const char* names[5] = {"dtSecurityInfo", "dtUser", "dtPassword", "dtInitialCatalog", "dtDataSource"};
    for (int i = 0; i < 5; ++i) {
        const QVariant v = modRegistry::ObterValorString(mainKey, QLatin1String(names[i]), qv::Null());
        missing = missing || qv::IsEmptyOrNull(v);
        values[i] = qv::IsEmptyOrNull(v) ? QString() : v.toString();
    }
    if (data.State() == 1 && state.LoggedIn) {
        const qv::db::ConnectionValues open = data.Values();
        if (open.dataSource.compare(values[4], Qt::CaseInsensitive) == 0
            && open.initialCatalog.compare(values[3], Qt::CaseInsensitive) == 0)
            return true;
        data.Close();
        state = State();
    }
    if (missing)
        return false;
    QString appPassword;
    if (!modEncriptSerial::TryDencriptSerial(values[2], &appPassword))
        return false;
    const QString userName = qv::IsEmptyOrNull(user) ? QString() : user.toString();
    const QString scrambled = qv::IsEmptyOrNull(password) ? QString() : password.toString();
    qv::db::ConnectionValues trial;
    trial.securityInfo = values[0];
    trial.user = userName;
    if (!scrambled.isEmpty() && !modEncriptSerial::TryDencriptSerial(scrambled, &trial.password))
        return false;
    trial.initialCatalog = values[3];
    trial.dataSource = values[4];
    {
        qv::db::Connection probe;
        if (!probe.Open(trial))
            return false; // refused silently
        probe.Close();
    }
    state.CurrentUser = userName;
    state.CurrentPassword = scrambled;
    if (data.State() != 1) {
        qv::db::ConnectionValues app = trial;
        app.user = values[1];
        app.password = appPassword;
        if (!data.Open(app))
            return false;
        modTestConnection::InstallReconnectGuard(data, guardKey.isEmpty() ? mainKey : guardKey, {}, std::move(retry));
    }
    state.LoggedIn = true;
    return true;
}

} // namespace modLibraryLogin
