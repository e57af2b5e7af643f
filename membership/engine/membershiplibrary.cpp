/*
 * Holds one login state for the whole process in a static object and runs the login that fills it.
 * LibraryLogin hands Login the shared state, the settings key from guardKey and a callback around
 * the prompt stored by SetRetryPrompt, then reports an open error if one came back.
 */
#include "membershiplibrary.h"
#include "connection.h"
#include "dataenv.h"
#include "moderrors.h"
#include "modregistry.h"
#include "connectionsettings.h"
#include "qvvariant.h"

namespace qv::membership {

MembershipLibrary& MembershipLibrary::instance()
{
    static MembershipLibrary lib;
    return lib;
}

void MembershipLibrary::Reset()
{
    // Assigns into the same static object, so references taken earlier from instance() stay valid
    // and see the cleared state.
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
    // A DataServer value of blanks counts as missing and falls back to the main section.
    if (qv::IsEmptyOrNull(section) || section.toString().trimmed().isEmpty())
        return MainKey();
    return qv::SettingsKey({section.toString().trimmed()});
}

std::function<bool()>& retryPrompt()
{
    static std::function<bool()> prompt;
    return prompt;
}

} // namespace

void SetRetryPrompt(std::function<bool()> prompt)
{
    retryPrompt() = std::move(prompt);
}

bool LibraryLogin(const QVariant& user, const QVariant& password, const QString& className)
{
    QString openError;
    // The callback looks the prompt up when it is asked, and an unset prompt answers false.
    const bool ok = modLibraryLogin::Login(MembershipLibrary::instance(), user, password, guardKey(),
                                           [] { return retryPrompt() && retryPrompt()(); }, &openError);
    if (!ok && !openError.isEmpty())
        modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), className, QStringLiteral("Login"),
                                     {-2147467259, openError});
    return ok;
}

} // namespace qv::membership
