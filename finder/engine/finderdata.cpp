#include "finderdata.h"
#include "settingskey.h"
#include "dataenv.h"
#include "faultlog.h"
#include "isearchwindow.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"

namespace qv::finder {

namespace {

FinderData::RetryPrompt& defaultRetry()
{
    static FinderData::RetryPrompt prompt;
    return prompt;
}

QString firstWindowKey()
{
    const auto windows = SearchWindows();
    return windows.isEmpty() ? QString() : windows.first()->state().prpRegEntry;
}
} // namespace

bool ReadConnectionSettings(const QString& keyPath, StoredConnection* out)
{
    const struct {
        const char* name;
        QString StoredConnection::*member;
    } values[] = {{"dtSecurityInfo", &StoredConnection::securityInfo},
                  {"dtUser", &StoredConnection::user},
                  {"dtPassword", &StoredConnection::password},
                  {"dtInitialCatalog", &StoredConnection::initialCatalog},
                  {"dtDataSource", &StoredConnection::dataSource}};
    for (const auto& v : values) {
        const QVariant read = modRegistry::ObterValorString(keyPath, QLatin1String(v.name), qv::Null());
        if (qv::IsEmptyOrNull(read))
            return false;
        QString text = read.toString();
        // A password that does not unscramble here is never used as one.
        if (v.member == &StoredConnection::password && !modEncriptSerial::TryDencriptSerial(read.toString(), &text))
            return false;
        out->*(v.member) = text;
    }
    return true;
}

FinderData::FinderData()
    : m_sql(new qv::db::Connection), m_prints(new qv::db::Connection),
      m_keySource(&firstWindowKey)
{
    // A stuck query ends with an error (and the guard's road) instead of holding the window.
    m_sql->SetCommandTimeout(200);
    m_prints->SetCommandTimeout(30);
    m_sql->SetBeforeCommand([this](qv::db::Connection& c) { guard(c); });
    m_prints->SetBeforeCommand([this](qv::db::Connection& c) { guard(c); });
    // The common helpers (rights check, ControlFill) run on the library's main connection.
    Data::SetSqlServer(m_sql);
}

void FinderData::SetDefaultRetryPrompt(RetryPrompt p)
{
    defaultRetry() = std::move(p);
}

FinderData& FinderData::instance()
{
    static FinderData d;
    return d;
}

qv::db::Connection& FinderData::SqlServer() { return *m_sql; }
qv::db::Connection& FinderData::SqlServer_Prints() { return *m_prints; }

void FinderData::CloseAll()
{
    m_sql->Close();
    m_prints->Close();
}

void FinderData::guard(qv::db::Connection& c)
{
    if (m_probing)
        return;
    m_probing = true;
    ++m_probes;
    const bool healthy = c.State() == 1 && c.Probe();
    m_probing = false;
    if (healthy)
        return;
    // Never inside a transaction: a new session would run the writer's next statements on their own.
    if (c.InTransaction())
        return;
    c.ClearErrors();
    StoredConnection values; // kept from one pass to the next when no search window gives a key
    for (;;) {
        if (c.State() != 0)
            c.Close();
        const QString key = m_keySource ? m_keySource() : QString();
        if (!key.isEmpty() && !ReadConnectionSettings(qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("FND"), key}), &values))
            return; // a missing setting: the command meets a closed connection (3709)
        qv::db::ConnectionValues v;
        v.securityInfo = values.securityInfo;
        v.user = values.user;
        v.password = values.password;
        v.initialCatalog = values.initialCatalog;
        v.dataSource = values.dataSource;
        if (c.Open(v))
            return;
        const RetryPrompt& ask = m_retry ? m_retry : defaultRetry();
        if (!ask || !ask())
            return;
    }
}

} // namespace qv::finder
