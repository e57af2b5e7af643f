#pragma once
/** @file Settings profiles: ".rom" files of one named set of machine settings, one "key=value" a line. */
#include <QString>

namespace launcher {

/** The twenty values of a profile, passwords already scrambled. */
struct ProfileValues {
    QString dataSource, initialCatalog, securityInfo, user, password, friendlyName, templates, userTemplates,
        arquivoDocumental, location, locationDefs, upgradesUser, upgradesPassword, armazem, talaoActivado,
        talaoCaracteres, talaoCom, talaoIsDocumento, talaoTexto1;
};

/** The text of the reserved line 9. */
inline const QString kProfileReserved = QStringLiteral("[QV]");

/** <profiles folder>/<name>.rom */
QString ProfilePath(const QString& name);
/** True for a name usable as a plain file name. */
bool IsValidProfileName(const QString& name);

/** Writes the settings the profile holds into the store; a missing file applies nothing.
 *  False (with *error) when an existing file cannot be read. */
bool ApplyProfile(const QString& name, bool includeFriendlyName, QString* error = nullptr);
/** Writes the profile's twenty lines; nothing for an empty name. False with *error on failure. */
bool WriteProfile(const ProfileValues& v, QString* error = nullptr);

/** The session connection values the profile names (read when a login chooses it): only the five connection keys,
 *  the password unscrambled; keys it lacks are left as they are. */
void ReadProfileIntoSession(const QString& name);

} // namespace launcher
