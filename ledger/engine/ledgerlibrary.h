#pragma once
/** @file The bank accounts library's shared state: one set of login values for the library in its process
 *  and the one library connection (Data::SqlServer of the library's copy of the common library), on which
 *  every window of the library works. */
#include "connection.h"
#include "settingskey.h"
#include "modlogin.h"
#include <QString>
#include <functional>

namespace qv::ledger {

/** Settings keys the library reads. */
inline const QString kSharedOutKey = qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("OUT")});

/** The five connection values of the settings section, read in their order; the password in clear text
 *  (memory only). */
using SectionValues = modLogin::LoginValues;

class LedgerLibrary {
public:
    static LedgerLibrary& instance();

    /** The library's login: proves the user's credentials with the data layer's login proof and opens the
     *  library connection as the stored application login. After a success it returns true at once and the
     *  first user stays. An empty user is refused before anything is tried. values receives what was read
     *  (also on failure, up to the first missing value). Nothing is shown; an unexpected failure opening the
     *  library connection is reported under "Login". */
    bool Login(const QString& user, const QString& scrambledPassword, SectionValues* values = nullptr);

    bool loggedIn() const { return m_loggedIn; }
    /** The user name of the first successful Login; the rights checks use it. */
    QString user() const { return m_user; }
    /** The password as Login received it, still scrambled; handed on to outside editors. */
    QString password() const { return m_password; }
    /** The settings section named by Shared\OUT DataServer. */
    QString section() const { return m_section; }
    /** The settings key of the section. */
    QString settingsKey() const { return qv::SettingsKey({m_section}); }
    /** The library connection. */
    qv::db::Connection& connection() const;

    /** True when the login user holds the policy (false when not logged in). */
    bool HasPolicy(const QString& policy) const;
    /** The contact name of the login user (tbUsers joined to tbContactos); Null when none; Empty when the
     *  user has no tbUsers row. */
    QVariant UserContactName() const;

    /** What the reconnect guard asks while a reopen fails (true: try again). The window side sets the retry
     *  dialog; without one the guard gives up and the command goes ahead. */
    void SetRetryPrompt(std::function<bool()> prompt) { m_retry = std::move(prompt); }

    /** Tests: the settings section without a login. */
    void SetSection(const QString& section) { m_section = section; }
    /** Tests: forgets the login (the connection stays as it is). */
    void ResetForTesting();

private:
    LedgerLibrary() = default;
    bool m_loggedIn = false;
    bool m_guarded = false;
    QString m_user, m_password, m_section;
    std::function<bool()> m_retry;
};

} // namespace qv::ledger
