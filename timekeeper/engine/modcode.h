#pragma once
/** @file The counter's login state and the start-up's data side: Login, SetAdvogado, CriarChave and the
 *  counter's own settings store.
 *
 *  Settings. The connection settings (DataServer under Shared\OUT and the profile section it names) are
 *  written by the launcher into the shadow file, so they are read through the common settings store
 *  (shadow first, then the registry, "SREF=" followed, nothing written back). The remembered login
 *  (Remember, Username, Password under HKEY_CURRENT_USER\SOFTWARE\Quorvel) is the counter's own and lives
 *  in the registry alone: the per-user file, readable by its owner only; a write goes only into an
 *  existing key and never creates one. */
#include "connection.h"
#include "settingskey.h"
#include <QString>
#include <QVariant>
#include <optional>

namespace timekeeper {

inline const QString kUserKey = qv::SettingsKey({}, qv::SettingsHive::User);
inline const QString kSharedOutKey = qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("OUT")});
/** The title of the counter's messages and error reports. */
inline const QString kAppTitle = QStringLiteral("Contador de Tarefas");
inline const QString kAppLabel = QStringLiteral("QvTimeKeeper");

/** What the start-up keeps for the life of the process. */
struct LoginState {
    QString CurrentUser;        ///< login name of the last successful Login
    QString CurrentPassword;    ///< its password as typed (memory only; handed on only scrambled)
    bool LoggedIn = false;
    qint32 CurrentAdvogado_ID = 0; ///< contact id of the lawyer the counter works for
};
LoginState& State();

/** The working connection Data.SqlServer (the common library's shared connection). */
qv::db::Connection& SqlServer();

/** Registry-alone read: the text, following "SREF=" values; Null when the key or value is missing. */
QVariant ObterValorString(const QString& keyPath, const QString& valueName);
/** Registry-alone write of a text value into an existing key; false when the key does not exist. */
bool DefinirValorString(const QString& keyPath, const QString& valueName, const QString& data);
/** Creates a registry key given by its full path ("HKEY_CURRENT_USER\Software\Quorvel"); true on success.
 *  Errors are reported. */
bool CriarChave(const QString& keyPath);

/** The five values of the settings profile named by DataServer (the password unscrambled); nullopt when a
 *  value is missing or the password does not unscramble on this machine. */
std::optional<qv::db::ConnectionValues> ProfileValues();
/** The values the typed credentials are proved with: the profile's server and catalogue with the typed
 *  user and password, passed through the connection string as quoted values, so that ";" or "=" in them
 *  change no other attribute. nullopt when the profile is incomplete. */
std::optional<qv::db::ConnectionValues> TestConnectionValues(const QString& user, const QString& password);
/** Opens c as the profile's application login; false when the profile is incomplete or the open fails. */
bool OpenProfileConnection(qv::db::Connection& c);

/** True at once while logged in with the working connection open; otherwise proves the typed credentials
 *  with the data layer's login check and opens the working connection as the profile's application login
 *  when it is not open. A refused or incomplete login gives false without a report; a failing working
 *  connection is reported. */
bool Login(const QString& user, const QString& password);
/** The user (tbUsers.descrit) must be linked to a contact with a tbAdvogados row; keeps that contact id as
 *  the current lawyer. Errors are reported and give false. */
bool SetAdvogado(const QString& user);

} // namespace timekeeper
