/*
 * Turns a settings section into database connections. ReadLoginValues fills a LoginValues, which
 * ProveUser combines with a person's credentials for a short-lived connection and OpenApplication
 * uses with the stored login for a lasting one. Both build their values through For, so the same
 * LoginValues leads them to the same server and database.
 */
#include "modlogin.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"

namespace modLogin {

qv::db::ConnectionValues LoginValues::For(const QString& login, const QString& plainPassword) const
{
    qv::db::ConnectionValues v;
    v.securityInfo = securityInfo;
    v.user = login;
    v.password = plainPassword;
    v.initialCatalog = catalog;
    v.dataSource = dataSource;
    return v;
}

bool ReadLoginValues(const QString& keyPath, LoginValues* out,
                     const std::function<void(const QString&, const QString&)>& onValue)
{
    static const char* const names[5] = {"dtSecurityInfo", "dtUser", "dtPassword", "dtInitialCatalog", "dtDataSource"};
    // Paired with names by position, and the loop picks out the password by index 2, so a reorder
    // must change all three together.
    QString* targets[5] = {&out->securityInfo, &out->user, &out->password, &out->catalog, &out->dataSource};
    for (int i = 0; i < 5; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        const QVariant v = modRegistry::ObterValorString(keyPath, name, qv::Null());
        if (qv::IsEmptyOrNull(v))
            return false;
        QString text = v.toString();
        if (i == 2 && !modEncriptSerial::TryDencriptSerial(v.toString(), &text))
            return false; // a failure marker is never used as a password
        *targets[i] = text;
        if (onValue)
            onValue(name, text);
    }
    return true;
}

bool ProveUser(const LoginValues& values, const QString& user, const QString& scrambledPassword)
{
    QString plain;
    // An empty password skips the unscrambling and is tried as an empty one.
    if (!scrambledPassword.isEmpty() && !modEncriptSerial::TryDencriptSerial(scrambledPassword, &plain))
        return false;
    qv::db::Connection trial;
    if (!trial.Open(values.For(user, plain)))
        return false;
    trial.Close();
    return true;
}

bool OpenApplication(qv::db::Connection& c, const LoginValues& values)
{
    const qv::db::ConnectionValues v = values.Application();
    if (c.State() == 1) {
        const qv::db::ConnectionValues open = c.Values();
        // The match is exact, letter case included, and leaves out the password, so a changed
        // stored password alone does not reopen the connection.
        if (open.dataSource == v.dataSource && open.initialCatalog == v.initialCatalog && open.user == v.user)
            return true;
        c.Close();
    }
    return c.Open(v);
}

} // namespace modLogin
