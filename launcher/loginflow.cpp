/*
 * Takes a login from typed name and password to an open shared connection and recorded settings.
 * The calls build on one another: LoadSession fills Session(), ProveCredentials tries the typed
 * login against the server and database found there, OpenSession connects with the application's
 * own login and looks the user up, and Record stores the outcome. A refusal carries its message
 * and the clearPassword flag back to the caller. A chosen profile feeds only the session values
 * until Record, so a refused login leaves the stored connection settings as they were.
 */
#include "loginflow.h"
#include "connection.h"
#include "faultlog.h"
#include "launcherstore.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "modprofiles.h"
#include "qvvariant.h"
#include "shell.h"

namespace launcher {

namespace {

// The search keys whose connection values point at the main section.
const char* const kSearchKeys[27] = {
    "ENT01", "OUT01", "OSR01", "CLB01", "CCC01", "COM01",
    "CONTABILIDADE_CLIENTES", "CONTABILIDADE_CONTAGENS", "CONTABILIDADE_CUSTOS",
    "CONTABILIDADE_CUSTOS_PAGAMENTOS", "CONTABILIDADE_CUSTOS_RECIBOS", "CONTABILIDADE_DOCUMENTOS",
    "CONTABILIDADE_DOCUMENTOS_FORNEC", "CONTABILIDADE_ENCOMENDAS", "CONTABILIDADE_ENCOMENDAS_DETAILS",
    "CONTABILIDADE_ENCOMENDAS_FORNEC", "CONTABILIDADE_FORNECEDORES", "CONTABILIDADE_PAGAMENTOS",
    "CONTABILIDADE_PRODUTOS", "CONTABILIDADE_PROJECTOS", "CONTABILIDADE_PROJECTOS_CUSTOS",
    "CONTABILIDADE_PROJECTOS_DOCUMENTOS", "CONTABILIDADE_PROJECTOS_DOCUMENTOS_FORNEC",
    "CONTABILIDADE_PROJECTOS_ENCOMENDAS", "CONTABILIDADE_RECIBOS", "CONTABILIDADE_RECIBOS_FORNEC",
    "CONTABILIDADE_TRANSFER",
};

const QString kAccessError = QStringLiteral("Erro de acesso à base de dados.");
const QString kSettingsError = QStringLiteral("Erro nas definições de acesso à base de dados.");

} // namespace

// Any entry that does not begin with "(Usar" counts as a profile name, so kUseCurrent must keep
// that beginning and a profile must not be given it.
LoginFlow::LoginFlow(const QString& user, const QString& password, const QString& entry)
    : m_user(user), m_password(password), m_entry(entry), m_profileInUse(!entry.startsWith(QStringLiteral("(Usar")))
{
}

void LoginFlow::LoadSession()
{
    if (m_profileInUse) {
        ReadProfileIntoSession(m_entry);
        return;
    }
    SessionValues& s = Session();
    // A missing setting leaves its target untouched, so the session keeps the value it already
    // had. Only dtPassword is unscrambled, because Session() holds the password in plain form.
    auto load = [](const char* name, QString& target, bool pw) {
        const QVariant v = ReadSetting(kMainKey, QString::fromLatin1(name));
        if (!qv::IsNull(v))
            target = pw ? Dencript(v.toString()) : v.toString();
    };
    load("dtSecurityInfo", s.securityInfo, false);
    load("dtUser", s.user, false);
    load("dtPassword", s.password, true);
    load("dtInitialCatalog", s.database, false);
    load("dtDataSource", s.server, false);
}

namespace {

LoginRefusal refused(const QString& message, bool clearPassword)
{
    // Refuse yields a plain Outcome, so it is assigned to the base part and the flag is set
    // separately.
    LoginRefusal r;
    static_cast<qv::Outcome&>(r) = qv::Outcome::Refuse(message);
    r.clearPassword = clearPassword;
    return r;
}

} // namespace

// Uses the server and database in Session(), so LoadSession must have run. The connection is only
// a probe and is closed on each path that returns.
LoginRefusal LoginFlow::ProveCredentials()
{
    qv::db::Connection test;
    OpenOutcome outcome = OpenClassified(test, BuildConnString(m_user, m_password, 30));
    if (outcome == OpenOutcome::Unreachable && test.backend() == qv::db::Backend::SQLite) {
        // A local file that is missing or damaged will not come up by waiting: said at once, the cause logged.
        const QString cause = test.LastErrorText();
        qv::ReportError(QStringLiteral("modGeneral"), QStringLiteral("ProveCredentials"), qv::db::ErrCannotConnect, cause);
        test.Close();
        return refused(cause.isEmpty() ? kAccessError : cause, false);
    }
    // Only Unreachable earns the second try, with the shorter timeout of 15 instead of 30. A
    // refused login goes straight to its message.
    if (outcome == OpenOutcome::Unreachable) {
        // The server may still be starting: one more try after a pause.
        LauncherWait(8);
        test.Close();
        outcome = OpenClassified(test, BuildConnString(m_user, m_password, 15));
    }
    test.Close();
    if (outcome == OpenOutcome::Refused)
        return refused(QStringLiteral("O nome do utilizador ou a palavra passe são inválidos, tem de indicar um "
                                      "utilizador registado."),
                       true);
    if (outcome != OpenOutcome::Opened)
        return refused(kAccessError, true);
    return LoginRefusal();
}

LoginRefusal LoginFlow::OpenSession()
{
    {
        // A separate connection tries the application login first, so wrong settings are reported
        // before the shared connection is closed or reopened. The typed password is kept, since it
        // played no part in this failure.
        qv::db::Connection app;
        if (!app.Open(AppConnString(15)))
            return refused(kSettingsError, false);
        app.Close();
    }
    qv::db::Connection& shared = DataSqlServer();
    if (shared.State() != 0)
        shared.Close();
    // Errors of an earlier attempt would make the reconnect guard rebuild this connection.
    shared.ClearErrors();
    if (!shared.Open(AppConnString(15)))
        return refused(kSettingsError, false);
    // Three results: no value means the look-up failed, false means the user is unknown, true lets
    // the login through. Testing the optional first keeps a database error from being reported as
    // an unregistered user.
    const std::optional<bool> registered = launcher::UserRegistered(shared, m_user);
    if (!registered) {
        shared.ClearErrors();
        return refused(kAccessError, true);
    }
    if (!*registered)
        return refused(QStringLiteral("O nome do utilizador não está registado no sistema."), true);
    return LoginRefusal();
}

// When the profile cannot be applied this stops early: LastLogon is already written, but the
// session file, the friendly name and the shared references are not.
bool LoginFlow::Record(QString* error)
{
    WriteSetting(kMainKey, QStringLiteral("LastLogon"), m_user);
    if (m_profileInUse) {
        if (!ApplyProfile(m_entry, false, error))
            return false;
        // Must follow ApplyProfile, because the session file is written from the settings store
        // and would otherwise keep the previous connection.
        SetTrueLoginValues();
        WriteSetting(kMainKey, QStringLiteral("dtFriendlyName"), m_entry);
    } else {
        WriteSetting(kMainKey, QStringLiteral("dtFriendlyName"), QString());
    }
    WriteSharedReferences();
    // An empty templates setting gets the program's templates; a missing one stays missing.
    if (HasEmptySetting(kMainKey, QStringLiteral("Templates")))
        WriteSetting(kMainKey, QStringLiteral("Templates"), qv::ProgramDir() + QStringLiteral("/Templates"));
    return true;
}

void WriteSharedReferences()
{
    const QString contab = qv::MainSettingsSection;
    for (const char* code : {"EMP", "OUT", "OSR", "CLB", "ucQvLinkline"})
        WriteSetting(qv::SettingsKey({qv::SharedSettingsSection, QString::fromLatin1(code)}), QStringLiteral("DataServer"), contab);
    // The 27 search keys each get five values holding this same text, 135 in all, so they name the
    // main section instead of carrying copies of the login.
    const QString ref = QStringLiteral("SREF=") + kMainKey;
    for (const char* key : kSearchKeys) {
        const QString path = qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("FND"), QString::fromLatin1(key)});
        for (const char* name : {"dtDataSource", "dtInitialCatalog", "dtPassword", "dtSecurityInfo", "dtUser"})
            WriteSetting(path, QString::fromLatin1(name), ref);
    }
    WriteSetting(qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("FND")}), QStringLiteral("DataServer"), contab);
}

} // namespace launcher
