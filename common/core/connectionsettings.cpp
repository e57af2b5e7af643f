#include "connectionsettings.h"
#include "settingskey.h"
#include "modregistry.h"
#include "qvvariant.h"

namespace modTestConnection {

bool ReadSectionValues(const QString& keyPath, SectionValues* out,
                       const std::function<void(const QString&, const QString&)>& onValue)
{
    return modLogin::ReadLoginValues(keyPath, out, onValue);
}

namespace {
QString Quoted(const QString& value)
{
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
} // namespace

QString QuoteConnectionValue(const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('\''))
        && !value.contains(QLatin1Char('"')) && !value.startsWith(QLatin1Char(' '))
        && !value.endsWith(QLatin1Char(' '));
    return plain ? value : Quoted(value);
}

QString BuildConnectionString(const QString& securityInfo, const QString& user, const QString& plainPassword,
                              const QString& initialCatalog, const QString& dataSource, int connectTimeout,
                              bool quoteCredentials)
{
    const auto credential = quoteCredentials ? Quoted : QuoteConnectionValue;
    return QStringLiteral("Provider=SQLOLEDB.1")
        + QStringLiteral(";Persist Security Info=") + QuoteConnectionValue(securityInfo)
        + QStringLiteral(";User ID=") + credential(user)
        + QStringLiteral(";Password=") + credential(plainPassword)
        + QStringLiteral(";Initial Catalog=") + QuoteConnectionValue(initialCatalog)
        + QStringLiteral(";Data Source=") + QuoteConnectionValue(dataSource)
        + QStringLiteral(";Connect Timeout=") + QString::number(connectTimeout);
}

bool Reconnect(qv::db::Connection& c, const QString& section, QString& connString)
{
    if (connString.isEmpty()) {
        SectionValues v;
        if (!ReadSectionValues(qv::SettingsKey({section}), &v))
            return false; // the connection is not touched
        if (c.State() != 0)
            c.Close();
        connString = BuildConnectionString(v.securityInfo, v.user, v.password, v.catalog, v.dataSource);
    }
    c.Open(connString);
    return c.State() == 1;
}

void InstallReconnectGuard(qv::db::Connection& c, const QString& keyPath,
                           std::function<void(const QString&, const QString&)> onValue, std::function<bool()> retry)
{
    c.SetBeforeCommand([keyPath, onValue, retry](qv::db::Connection& conn) {
        static bool probing = false;
        // Never inside a transaction: a new session would run the writer's next statements on their own
        // (so no probe either: the command finds out for itself).
        if (probing || conn.InTransaction())
            return;
        probing = true;
        // The link is judged by its state and probe alone: an error the last command left is not a dead link.
        const bool healthy = conn.State() == 1 && conn.Probe();
        probing = false;
        if (healthy)
            return;
        conn.ClearErrors();
        for (;;) {
            if (conn.State() != 0)
                conn.Close();
            SectionValues v;
            if (!ReadSectionValues(keyPath, &v, onValue))
                return; // the command goes ahead and fails in its caller
            conn.Open(BuildConnectionString(v.securityInfo, v.user, v.password, v.catalog, v.dataSource));
            if (conn.State() == 1)
                return;
            if (!retry || !retry())
                return;
        }
    });
}

} // namespace modTestConnection
