/*
 * Holds the bar's process-wide state and proves a user's log-in by opening a trial connection.
 * Login fills the state from the settings; BarConnectionValues later builds the working connection
 * from those same fields, so Login has to run first.
 */
#include "barstate.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "shell.h"
#include <QDir>

namespace quickbar {

BarState& State()
{
    static BarState s;
    return s;
}

namespace {

/** A stored value, or nullopt when it is missing. */
std::optional<QString> stored(const QString& name)
{
    const QVariant v = modRegistry::ObterValorString(kMainKey, name);
    // A value of another type than string is treated as missing too.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

} // namespace

bool Login(const QString& User, const QString& Password, const QString& Current_User)
{
    BarState& s = State();
    // Cleared before anything can fail, so each early return below leaves the log-in unproved.
    s.loggedIn = false;
    s.Current_User = Current_User;
    // The two arrays are paired by index and must keep the same order and length. A return in
    // mid-loop leaves the fields already read filled in.
    QString* targets[] = {&s.dtSecurityInfo, &s.dtUser, &s.dtPassword, &s.dtInitialCatalog, &s.dtDataSource};
    const char* names[] = {"dtSecurityInfo", "dtUser", "dtPassword", "dtInitialCatalog", "dtDataSource"};
    for (int i = 0; i < 5; ++i) {
        const std::optional<QString> v = stored(QString::fromLatin1(names[i]));
        if (!v)
            return false;
        if (targets[i] == &s.dtPassword) {
            // A stored password that does not unscramble here is never used.
            QString plain;
            if (!modEncriptSerial::UnscrambleQuietly(*v, &plain))
                return false;
            s.dtPassword = plain;
        } else {
            *targets[i] = *v;
        }
    }
    // An empty user is no log-in to test (the connection layer would let a file's owner in without one).
    if (User.trimmed().isEmpty())
        return false;
    QString plain;
    if (!modEncriptSerial::UnscrambleQuietly(Password, &plain))
        return false;
    qv::db::ConnectionValues v;
    v.securityInfo = s.dtSecurityInfo;
    v.user = User;
    // The trial uses the person's own user and password; the stored dtUser and dtPassword are not
    // tested here, though BarConnectionValues uses them afterwards.
    v.password = plain;
    v.initialCatalog = s.dtInitialCatalog;
    v.dataSource = s.dtDataSource;
    v.connectTimeout = 15;
    qv::db::Connection trial;
    if (!trial.Open(v))
        return false;
    trial.Close();
    s.loggedIn = true;
    return true;
}

qv::db::ConnectionValues BarConnectionValues()
{
    const BarState& s = State();
    qv::db::ConnectionValues v;
    v.securityInfo = s.dtSecurityInfo;
    v.user = s.dtUser;
    v.password = s.dtPassword;
    v.initialCatalog = s.dtInitialCatalog;
    v.dataSource = s.dtDataSource;
    v.connectTimeout = 15;
    return v;
}

QString ShortcutsFile()
{
    return QDir(qv::ProgramDir()).filePath(QStringLiteral("Menu.mdb"));
}

qv::db::ConnectionValues ShortcutsValues()
{
    qv::db::ConnectionValues v;
    v.dataSource = QStringLiteral("sqlite:") + ShortcutsFile();
    v.initialCatalog = QStringLiteral("Menu");
    v.readOnly = true;
    return v;
}

} // namespace quickbar
