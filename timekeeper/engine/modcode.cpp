// The counter's login state and start-up data side.
#include "modcode.h"
#include "settingskey.h"
#include "dataenv.h"
#include "logins.h"
#include "modencriptserial.h"
#include "moderrors.h"
#include "modregistry.h"
#include "connectionsettings.h"
#include "qvvariant.h"
#include "registrystore.h"
#include <QSet>

namespace timekeeper {

namespace {

const QString kModule = QStringLiteral("modCode");
const QString kSref = QStringLiteral("SREF=");

void report(const QString& procedure, int number, const QString& description)
{
    modErrors::ReportNumbered(kAppTitle, kAppLabel, kModule, procedure, {number, description});
}

void report(const QString& procedure, const qv::db::Connection& c)
{
    // The last error in the list is the one reported; with an empty list one is made from
    // LastErrorText. A number of 0 is replaced by ErrCommand.
    const QList<qv::db::Error> errors = c.Errors();
    const qv::db::Error e = errors.isEmpty() ? qv::db::Error{qv::db::ErrCommand, c.LastErrorText(), {}, {}} : errors.last();
    report(procedure, e.number ? e.number : qv::db::ErrCommand, e.description);
}

/** One profile value through the common store, Null when missing. */
QVariant commonValue(const QString& keyPath, const QString& name)
{
    // An empty value counts as missing too, so a blank profile entry makes ProfileValues give up
    // instead of connecting with a blank.
    const QVariant v = modRegistry::ObterValorString(keyPath, name, qv::Null());
    return qv::IsEmptyOrNull(v) ? qv::Null() : v;
}

} // namespace

LoginState& State()
{
    // Built on the first call and shared by all callers through the reference; Login and
    // SetAdvogado write to it directly.
    static LoginState s;
    return s;
}

qv::db::Connection& SqlServer()
{
    return Data::SqlServer();
}

QVariant ObterValorString(const QString& keyPath, const QString& valueName)
{
    QVariant v = modRegistry::ValorString(keyPath, valueName);
    // Keys already read are kept in upper case, since registry key names ignore case. A chain that
    // comes back, such as A to B to a, ends in Null instead of looping for ever; the value name
    // stays the same at each hop.
    QSet<QString> visited{keyPath.toUpper()};
    while (v.typeId() == QMetaType::QString && v.toString().startsWith(kSref)) {
        const QString target = v.toString().mid(kSref.size());
        if (visited.contains(target.toUpper()))
            return qv::Null();
        visited.insert(target.toUpper());
        v = modRegistry::ValorString(target, valueName);
    }
    return v;
}

bool DefinirValorString(const QString& keyPath, const QString& valueName, const QString& data)
{
    qint64 root = 0;
    if (!modRegistry::FormatarChave(keyPath, &root) || root == 0)
        return false;
    if (!qv::RegistryStore::KeyExists(keyPath))
        return false;
    return qv::RegistryStore::SetText(keyPath, valueName, data);
}

bool CriarChave(const QString& keyPath)
{
    qint64 root = 0;
    QString sub;
    if (!modRegistry::FormatarChave(keyPath, &root, &sub) || root == 0)
        return false;
    // Only the part before the first backslash is checked here. A bad path or root gives false
    // silently, while a failed creation is also reported.
    if (!qv::RegistryStore::IsKnownRoot(keyPath.section(QLatin1Char('\\'), 0, 0)))
        return false;
    if (!qv::RegistryStore::CreateKey(keyPath)) {
        report(QStringLiteral("CriarChave"), 5, QStringLiteral("Não foi possível criar a chave %1.").arg(keyPath));
        return false;
    }
    return true;
}

std::optional<qv::db::ConnectionValues> ProfileValues()
{
    const QVariant section = commonValue(kSharedOutKey, QStringLiteral("DataServer"));
    if (qv::IsNull(section))
        return std::nullopt;
    const QString key = qv::SettingsKey({section.toString()});
    QString values[5];
    // The order fixes the indexes used below: values[2] is the scrambled password, values[3] the
    // catalogue and values[4] the server.
    const char* const names[5] = {"dtSecurityInfo", "dtUser", "dtPassword", "dtInitialCatalog", "dtDataSource"};
    for (int i = 0; i < 5; ++i) {
        const QVariant v = commonValue(key, QString::fromLatin1(names[i]));
        if (qv::IsNull(v))
            return std::nullopt;
        values[i] = v.toString();
    }
    QString plain;
    if (!modEncriptSerial::TryDencriptSerial(values[2], &plain))
        return std::nullopt; // a password that does not unscramble here is never used
    qv::db::ConnectionValues cv;
    cv.securityInfo = values[0];
    cv.user = values[1];
    cv.password = plain;
    cv.initialCatalog = values[3];
    cv.dataSource = values[4];
    return cv;
}

std::optional<qv::db::ConnectionValues> TestConnectionValues(const QString& user, const QString& password)
{
    const auto profile = ProfileValues();
    if (!profile)
        return std::nullopt;
    const QString text = modTestConnection::BuildConnectionString(profile->securityInfo, user, password,
                                                                  profile->initialCatalog, profile->dataSource, 15);
    return qv::db::ParseConnectionString(text);
}

bool OpenProfileConnection(qv::db::Connection& c)
{
    const auto profile = ProfileValues();
    if (!profile)
        return false;
    // Clears what earlier use of c left, so that after a failed open Login reports an error of
    // this attempt.
    c.ClearErrors();
    return c.Open(modTestConnection::BuildConnectionString(profile->securityInfo, profile->user, profile->password,
                                                           profile->initialCatalog, profile->dataSource, 15));
}

bool Login(const QString& user, const QString& password)
{
    LoginState& s = State();
    qv::db::Connection& c = SqlServer();
    if (s.LoggedIn && c.State() == 1)
        return true;
    const auto test = TestConnectionValues(user, password);
    if (!test)
        return false;
    // A refusal here or above returns before State is changed, so an earlier login's values stay
    // as they were.
    if (!qv::db::Logins::Check(*test, test->user, test->password))
        return false;
    s.CurrentUser = user;
    s.CurrentPassword = password;
    if (c.State() != 1 && !OpenProfileConnection(c)) {
        // OpenProfileConnection returns before trying to open when a profile value is missing, so
        // an empty error list is reported as incomplete settings; otherwise the connection's own
        // last error is reported.
        if (c.Errors().isEmpty())
            report(QStringLiteral("Login"), qv::db::ErrLoginFailed,
                   QStringLiteral("As definições de acesso à base de dados estão incompletas."));
        else
            report(QStringLiteral("Login"), c);
        return false;
    }
    s.LoggedIn = true;
    return true;
}

bool SetAdvogado(const QString& user)
{
    qv::db::Connection& c = SqlServer();
    qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM tbUsers WHERE descrit = ?"), {user});
    if (!rs) {
        report(QStringLiteral("SetAdvogado"), c);
        return false;
    }
    // 0 stands alike for an unknown user, a user with no contact and a stored 0; these give false
    // without a report, unlike a failed query.
    qint32 id = 0;
    if (!rs->EOF_() && !qv::IsEmptyOrNull(rs->Value(0)))
        id = rs->Value(0).toInt();
    rs->Close();
    if (id == 0)
        return false;
    bool ok = false;
    // ok tells a failed query from one that finds nothing: the first is reported, the second just
    // means the contact is no lawyer.
    const QVariant found = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbAdvogados WHERE contacto_id = ?"), {id}, &ok);
    if (!ok) {
        report(QStringLiteral("SetAdvogado"), c);
        return false;
    }
    if (qv::IsEmptyOrNull(found))
        return false;
    // Stored after both look-ups succeeded, so a failed call leaves the earlier lawyer in place.
    State().CurrentAdvogado_ID = id;
    return true;
}

} // namespace timekeeper
