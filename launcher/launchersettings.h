#pragma once
/** @file The launcher's view of the settings store and the credential scrambler. */
#include <QString>
#include <QVariant>

namespace launcher {

/** ObterValorString with a null default: the stored text, or a Null variant when missing. */
QVariant ReadSetting(const QString& keyPath, const QString& valueName);
/** ObterValorString with a default: a missing value gives (and records) the default. */
QString ReadSetting(const QString& keyPath, const QString& valueName, const QString& defaultValue);
/** The stored text, "" when missing. */
QString ReadText(const QString& keyPath, const QString& valueName);
/** True when the store holds the value. */
bool HasSetting(const QString& keyPath, const QString& valueName);
/** True when the store holds the value as an empty text (a missing value is not). */
bool HasEmptySetting(const QString& keyPath, const QString& valueName);
/** DefinirValorString. */
void WriteSetting(const QString& keyPath, const QString& valueName, const QString& data);
/** ObterValorDWORD with a null default. */
QVariant ReadDword(const QString& keyPath, const QString& valueName);

QString Encript(const QString& text);
QString Dencript(const QString& text);
/** Scrambles plain; false with a Portuguese message when it cannot be stored. */
bool TryEncript(const QString& plain, QString* scrambled, QString* message);

/** Registers the outside components the launcher creates (upgrade checker, notification popup, telephony
 *  client; platform/outside) and sets the scrambler's form; called once by the program and by tests. */
void InitLauncherRuntime();

} // namespace launcher
