#include "membershiplibrary.h"
#include "connection.h"
#include "dataenv.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "modtestconnection.h"
#include "qvvariant.h"

namespace qv::membership {

MembershipLibrary& MembershipLibrary::instance()
{
    static MembershipLibrary lib;
    return lib;
}

void MembershipLibrary::Reset()
{
    instance() = MembershipLibrary();
}

qv::db::Connection& LibraryConnection()
{
    return Data::SqlServer();
}

namespace {

/** The settings section the reconnect guard rebuilds from: DataServer under Shared\OUT, else the main one. */
QString guardKey()
{
    const QVariant section = modRegistry::ObterValorString(SharedOutKey(), QStringLiteral("DataServer"), qv::Null());
    if (qv::IsEmptyOrNull(section) || section.toString().trimmed().isEmpty())
        return MainKey();
    return modTestConnection::SectionKey(section.toString().trimmed());
}

} // namespace

bool LibraryLogin(const QVariant& user, const QVariant& password)
{
    MembershipLibrary& lib = MembershipLibrary::instance();
    qv::db::Connection& data = LibraryConnection();
    QString values[5];
    bool missing = false;
    const char* names[5] = {"dtSecurityInfo", "dtUser", "dtPassword", "dtInitialCatalog", "dtDataSource"};
    for (int i = 0; i < 5; ++i) {
        const QVariant v = modRegistry::ObterValorString(MainKey(), QLatin1String(names[i]), qv::Null());
        missing = missing || qv::IsEmptyOrNull(v);
        values[i] = qv::IsEmptyOrNull(v) ? QString() : v.toString();
    }
    if (data.State() == 1 && lib.LoggedIn) {
        const qv::db::ConnectionValues open = data.Values();
        if (open.dataSource.compare(values[4], Qt::CaseInsensitive) == 0
            && open.initialCatalog.compare(values[3], Qt::CaseInsensitive) == 0)
            return true;
        data.Close();
        lib = MembershipLibrary();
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
    lib.CurrentUser = userName;
    lib.CurrentPassword = scrambled;
    if (data.State() != 1) {
        qv::db::ConnectionValues app = trial;
        app.user = values[1];
        app.password = appPassword;
        if (!data.Open(app))
            return false;
        modTestConnection::InstallReconnectGuard(data, guardKey());
    }
    lib.LoggedIn = true;
    return true;
}

} // namespace qv::membership
