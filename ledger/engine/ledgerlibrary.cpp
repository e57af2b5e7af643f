/*
 * Holds one login state per process and uses it to open and hand out the shared connection. Login
 * fills that state in steps that depend on each other: the section name gives the settings key,
 * the key gives the stored connection values, and these serve first to prove the user's
 * credentials and then to open the connection. HasPolicy and UserContactName work from the user
 * name which Login stored, so they belong after it.
 */
#include "ledgerlibrary.h"
#include "dataenv.h"
#include "logins.h"
#include "modcheckpermissions.h"
#include "modencriptserial.h"
#include "moderrors.h"
#include "modregistry.h"
#include "connectionsettings.h"
#include "qvvariant.h"

namespace qv::ledger {

namespace {

const QString kModule = QStringLiteral("General");

} // namespace

LedgerLibrary& LedgerLibrary::instance()
{
    static LedgerLibrary lib;
    return lib;
}

qv::db::Connection& LedgerLibrary::connection() const
{
    return Data::SqlServer();
}

bool LedgerLibrary::Login(const QString& user, const QString& scrambledPassword, SectionValues* values)
{
    qv::db::Connection& c = connection();
    // Both conditions count: after a login whose connection is no longer open, all the steps below
    // run again.
    if (m_loggedIn && c.State() == 1)
        return true;
    SectionValues local;
    SectionValues& v = values ? *values : local;

    const QVariant section = modRegistry::ObterValorString(kSharedOutKey, QStringLiteral("DataServer"), qv::Null());
    if (qv::IsEmptyOrNull(section))
        return false;
    // Must be set before ReadLoginValues, because settingsKey() is built from it. It keeps this
    // value even when a later step refuses the login.
    m_section = section.toString();
    if (!modLogin::ReadLoginValues(settingsKey(), &v))
        return false;

    // An empty user would be the system user to the server: refused before anything is tried.
    if (user.trimmed().isEmpty())
        return false;
    QString plain;
    if (!scrambledPassword.isEmpty() && !modEncriptSerial::TryDencriptSerial(scrambledPassword, &plain))
        return false;
    if (!qv::db::Logins::Check(v.For(user, plain), user, plain))
        return false;

    m_user = user;
    m_password = scrambledPassword;
    // The connection is opened with the stored v.user and v.password, not with the credentials
    // just checked; an already open connection is kept as it is.
    if (c.State() != 1 && !c.Open(v.For(v.user, v.password))) {
        const QList<qv::db::Error> errors = c.Errors();
        const qv::db::Error e = errors.isEmpty() ? qv::db::Error{qv::db::ErrCannotConnect, c.LastErrorText(), {}, {}}
                                                 : errors.last();
        modErrors::ReportDescription(QString(), QString(), kModule, QStringLiteral("Login"),
                                     {e.number ? e.number : qv::db::ErrCannotConnect, e.description});
        return false;
    }
    if (!m_guarded) {
        // The lambda reads m_retry when the guard asks, so a prompt set after the login still
        // takes effect.
        modTestConnection::InstallReconnectGuard(c, settingsKey(), {}, [this] { return m_retry && m_retry(); });
        m_guarded = true;
    }
    m_loggedIn = true;
    return true;
}

bool LedgerLibrary::HasPolicy(const QString& policy) const
{
    if (!m_loggedIn)
        return false;
    return modCheckPermissions::CheckSecurityPolicy(connection(), m_user, policy);
}

QVariant LedgerLibrary::UserContactName() const
{
    auto rs = connection().OpenRecordset(
        QStringLiteral("SELECT tbContactos.nome_union FROM tbUsers LEFT JOIN tbContactos ON "
                       "tbUsers.contacto_id = tbContactos.contacto_id WHERE tbUsers.descrit = ?"),
        {m_user});
    if (!rs || rs->EOF_())
        return QVariant();
    const QVariant name = rs->Value(0);
    return qv::IsEmptyOrNull(name) ? qv::Null() : name;
}

void LedgerLibrary::ResetForTesting()
{
    // m_guarded is left alone, so that the next Login does not install a second guard on the same
    // connection.
    m_loggedIn = false;
    m_user.clear();
    m_password.clear();
    m_section.clear();
}

} // namespace qv::ledger
