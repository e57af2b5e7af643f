#pragma once
/** @file How a setting is named and where the deployment file is read.
 *  Settings live in the file-backed registry (registrystore.h) below "SOFTWARE\Quorvel" of a hive: a section
 *  ("Contabilidade", "Shared", a data server's name) and its sub-keys ("Shared\FND", "Contabilidade\Upgrade").
 *  The deployment file holds the values that come with an installation ([Deployment] of launcher.ini). */
#include <QString>
#include <QStringList>

namespace qv {

/** The section of the suite's own connection, folders and templates. */
inline constexpr QLatin1StringView MainSettingsSection{"Contabilidade"};
/** The section the programs share (sub-keys FND, OUT, Email, Scanner, Notifications, Upgrade). */
inline constexpr QLatin1StringView SharedSettingsSection{"Shared"};

enum class SettingsHive { Machine, User };

/** The key path below the hive: "SOFTWARE\Quorvel" followed by each part after a "\". Parts are taken as
 *  they are: a blank one gives an empty step (a caller that joins a section read from the settings keeps
 *  what that section holds). */
QString SettingsSubKey(const QStringList& parts = {});
/** The full key path: "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\<part>\..." (HKEY_CURRENT_USER for User). */
QString SettingsKey(const QStringList& parts = {}, SettingsHive hive = SettingsHive::Machine);
/** The root name of a hive, as the settings store takes it. */
QString SettingsHiveName(SettingsHive hive = SettingsHive::Machine);

/** The deployment file: $QV_DEPLOY_FILE, else <program>/Deploy/launcher.ini. */
QString DeploymentFilePath();
/** A value of the deployment file's [Deployment] group as written after its "=" (outer blanks and outer double
 *  quotes taken off; a comma, a backslash or a "%" stays as it is); fallback when the file cannot be read or
 *  the value is missing. Lines beginning ";" or "#" are notes. */
QString DeploymentValue(const QString& name, const QString& fallback = {});

} // namespace qv
