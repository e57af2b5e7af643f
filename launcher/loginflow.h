#pragma once
/** @file The login without its form: the session's connection values (stored or from a profile), the typed
 *  user and password proved as a database login, the application's own login opening the launcher's
 *  connection, the user found in tbUsers, and the settings a successful login writes. frmLogin's OK button
 *  runs these steps and shows what they refuse. */
#include "outcome.h"
#include <QString>

namespace launcher {

/** Done, or why a step refuses the login: the message for the user, and whether the typed password is cleared. */
struct LoginRefusal : qv::Outcome {
    bool clearPassword = false;
};

class LoginFlow {
public:
    /** entry: the profile chosen in the server list, or kUseCurrent for the stored settings. */
    LoginFlow(const QString& user, const QString& password, const QString& entry);

    QString user() const { return m_user; }
    QString password() const { return m_password; }

    /** Loads the session's connection values: the stored ones, or the chosen profile's. */
    void LoadSession();
    /** The typed user and password as a database login; the server gets one more try after a pause when it
     *  cannot be reached. */
    LoginRefusal ProveCredentials();
    /** The application's login opens the launcher's connection (DataSqlServer) and the user is registered
     *  in tbUsers. A failed look-up never lets the login through. */
    LoginRefusal OpenSession();
    /** Records a successful login: LastLogon, the profile applied to the settings (false with *error when it
     *  cannot be), the shared settings references to the main section and the templates folder. */
    bool Record(QString* error);

private:
    QString m_user, m_password, m_entry;
    bool m_profileInUse = false;
};

/** The search keys and deliverable sections whose connection values refer to the main section. */
void WriteSharedReferences();

} // namespace launcher
