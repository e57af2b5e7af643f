// Settings profiles.
#include "modprofiles.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "safefile.h"
#include "textfile.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace launcher {

namespace {

// Ties the name before "=" in a profile line to the place of its setting. The two names may
// differ: TalaoCOM in the file is the value COM under kTalaoKey.
struct ProfileKey {
    const char* key;
    const QString* keyPath;
    const char* valueName;
    bool rewrite;
};

// Used for applying a profile only. WriteProfile builds its own list of lines, so a new setting
// has to be added in both places to survive a round trip.
const ProfileKey kKeys[] = {
    {"dtDataSource", &kMainKey, "dtDataSource", false},
    {"dtInitialCatalog", &kMainKey, "dtInitialCatalog", false},
    {"dtSecurityInfo", &kMainKey, "dtSecurityInfo", false},
    {"dtUser", &kMainKey, "dtUser", false},
    {"dtPassword", &kMainKey, "dtPassword", false},
    {"dtFriendlyName", &kMainKey, "dtFriendlyName", false},
    {"Templates", &kMainKey, "Templates", false},
    {"UserTemplates", &kMainKey, "UserTemplates", false},
    {"ArquivoDocumental", &kMainKey, "ArquivoDocumental", false},
    {"Location", &kUpgradeKey, "Location", true},
    {"LocationDefs", &kUpgradeKey, "LocationDefs", true},
    {"Username", &kUpgradeKey, "Username", false},
    {"Password", &kUpgradeKey, "Password", false},
    {"Armazem", &kMainKey, "Armazem", false},
    {"TalaoActivado", &kTalaoKey, "Activado", false},
    {"TalaoCaracteres", &kTalaoKey, "Caracteres", false},
    {"TalaoCOM", &kTalaoKey, "COM", false},
    {"TalaoIsDocumento", &kTalaoKey, "IsDocumento", false},
    {"TalaoTexto1", &kTalaoKey, "Texto1", false},
};

} // namespace

// Does not check the name, so callers run IsValidProfileName first. A profile "Loja" becomes
// Loja.rom in ProfilesDir().
QString ProfilePath(const QString& name)
{
    return ProfilesDir() + QLatin1Char('/') + name + QStringLiteral(".rom");
}

// Keeps the name a single file name inside the profiles folder: separators, "." and ".." are
// refused, as are the other listed characters and control characters below 32. "Loja 1" passes,
// "a/b" does not.
bool IsValidProfileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : name) {
        if (bad.contains(c) || c.unicode() < 32)
            return false;
    }
    return true;
}

// Copies a profile into the settings store. An unusable name or a missing file counts as nothing
// to apply and returns true; only a file that exists but cannot be read gives false. Settings the
// profile does not mention keep their values.
bool ApplyProfile(const QString& name, bool includeFriendlyName, QString* error)
{
    if (!IsValidProfileName(name))
        return true;
    const QString path = ProfilePath(name);
    if (!QFileInfo::exists(path))
        return true;
    QStringList lines;
    if (!qv::ReadCp1252Lines(path, &lines)) {
        if (error)
            *error = QStringLiteral("Não foi possível ler o ficheiro de definições '%1.rom'.").arg(name);
        return false;
    }
    for (const QString& line : lines) {
        for (const ProfileKey& k : kKeys) {
            // The "=" belongs to the prefix because some names begin alike: without it, the line
            // "LocationDefs=x" would also match Location. Only the start of the line is compared,
            // so "dtPassword=x" does not match Password.
            const QString prefix = QString::fromLatin1(k.key) + QLatin1Char('=');
            if (!line.startsWith(prefix, Qt::CaseSensitive))
                continue;
            if (!includeFriendlyName && qstrcmp(k.key, "dtFriendlyName") == 0)
                continue;
            // Everything after the first "=" is the value, so "dtPassword=ab=c" gives "ab=c". It
            // is stored as it stands, which leaves passwords scrambled, and if a name occurs twice
            // the later line wins.
            QString value = line.mid(prefix.size());
            if (k.rewrite)
                value = RewriteDownloadEndpoint(value);
            WriteSetting(*k.keyPath, QString::fromLatin1(k.valueName), value);
        }
    }
    return true;
}

bool WriteProfile(const ProfileValues& v, QString* error)
{
    // An empty name means that no profile is to be saved, which is a success and leaves the disk
    // untouched.
    if (v.friendlyName.isEmpty())
        return true;
    if (!IsValidProfileName(v.friendlyName)) {
        if (error)
            *error = QStringLiteral("O nome '%1' não pode ser usado como nome de ficheiro de definições.").arg(v.friendlyName);
        return false;
    }
    if (!qv::MakeFolder(ProfilesDir(), qv::PrivateDirMode, error))
        return false;
    const QString path = ProfilePath(v.friendlyName);
    // The values are written as given, so the caller passes both passwords already scrambled. Only
    // the two download locations are changed on the way.
    const QStringList lines = {
        QStringLiteral("dtDataSource=") + v.dataSource,
        QStringLiteral("dtInitialCatalog=") + v.initialCatalog,
        QStringLiteral("dtSecurityInfo=") + v.securityInfo,
        QStringLiteral("dtUser=") + v.user,
        QStringLiteral("dtPassword=") + v.password,
        QStringLiteral("dtFriendlyName=") + v.friendlyName,
        QStringLiteral("Templates=") + v.templates,
        QStringLiteral("UserTemplates=") + v.userTemplates,
        kProfileReserved,
        QStringLiteral("ArquivoDocumental=") + v.arquivoDocumental,
        QStringLiteral("Location=") + RewriteDownloadEndpoint(v.location),
        QStringLiteral("LocationDefs=") + RewriteDownloadEndpoint(v.locationDefs),
        QStringLiteral("Username=") + v.upgradesUser,
        QStringLiteral("Password=") + v.upgradesPassword,
        QStringLiteral("Armazem=") + v.armazem,
        QStringLiteral("TalaoActivado=") + v.talaoActivado,
        QStringLiteral("TalaoCaracteres=") + v.talaoCaracteres,
        QStringLiteral("TalaoCOM=") + v.talaoCom,
        QStringLiteral("TalaoIsDocumento=") + v.talaoIsDocumento,
        QStringLiteral("TalaoTexto1=") + v.talaoTexto1,
    };
    // Profiles hold scrambled credentials: owner only.
    return qv::WriteCp1252Lines(path, lines, 0600, error);
}

// Loads just the five connection values and leaves the settings store alone, so a profile can be
// tried before LoginFlow::Record applies it. With an invalid name or an unreadable file it returns
// silently, and the session keeps its earlier values.
void ReadProfileIntoSession(const QString& name)
{
    if (!IsValidProfileName(name))
        return;
    QStringList lines;
    if (!qv::ReadCp1252Lines(ProfilePath(name), &lines))
        return;
    SessionValues& s = Session();
    for (const QString& line : lines) {
        // The name, then one character ("="), then the value.
        auto take = [&](const char* key, QString& target, bool password) {
            const QString k = QString::fromLatin1(key);
            if (!line.startsWith(k, Qt::CaseSensitive))
                return;
            // The extra 1 skips the "=": for "dtUser=maria" the name has 6 characters, and the
            // value starts at index 7.
            const QString value = line.mid(k.size() + 1);
            target = password ? Dencript(value) : value;
        };
        // None of the five names is the beginning of another, so a line changes at most one
        // session value and the order of these calls does not matter.
        take("dtDataSource", s.server, false);
        take("dtSecurityInfo", s.securityInfo, false);
        take("dtUser", s.user, false);
        take("dtPassword", s.password, true);
        take("dtInitialCatalog", s.database, false);
    }
}

} // namespace launcher
