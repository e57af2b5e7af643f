#pragma once
/** @file The search library's two connections: SqlServer (every query) and SqlServer_Prints (the list
 *  report). A reconnect guard runs before every command on either: it probes the link and, when broken,
 *  rebuilds the connection from the settings of the first open search window's key, asking the user to
 *  retry while the server does not answer. */
#include "connection.h"
#include <QString>
#include <functional>

namespace qv::finder {

/** The five connection values as stored (dtPassword scrambled). */
struct StoredConnection {
    QString securityInfo, user, password, initialCatalog, dataSource;
};

/** Reads the five values under "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Shared\FND\<key>" (or any full key
 *  path); false at the first missing one (values before it are filled). Password unscrambled. */
bool ReadConnectionSettings(const QString& keyPath, StoredConnection* out);

class FinderData {
public:
    static FinderData& instance();
    qv::db::Connection& SqlServer();
    qv::db::Connection& SqlServer_Prints();

    /** Asked when a reopen fails: true = try again ("&Ligar ao servidor SQL"), false = give up.
     *  Default: the library-wide prompt (the retry dialog, which the window side registers with
     *  SetDefaultRetryPrompt); without one the guard gives up. Tests install a scripted one. */
    using RetryPrompt = std::function<bool()>;
    void SetRetryPrompt(RetryPrompt p) { m_retry = std::move(p); }
    static void SetDefaultRetryPrompt(RetryPrompt p);
    /** Where the guard finds the search key (default: the first open search window's prpRegEntry). */
    using KeySource = std::function<QString()>;
    void SetKeySource(KeySource k) { m_keySource = std::move(k); }
    /** Probes run so far (tests). */
    int ProbeCount() const { return m_probes; }
    /** Closes both connections (end of the library, tests). */
    void CloseAll();

private:
    FinderData();
    void guard(qv::db::Connection& c);
    qv::db::Connection* m_sql = nullptr;
    qv::db::Connection* m_prints = nullptr;
    RetryPrompt m_retry;
    KeySource m_keySource;
    bool m_probing = false;
    int m_probes = 0;
};

} // namespace qv::finder
