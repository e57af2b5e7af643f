#pragma once
/** @file modEncriptSerial: the credential scrambler. Short texts (passwords) are scrambled reversibly,
 *  keyed by this machine's volume serial (qv::SystemVolumeSerial, as signed decimal text), so they
 *  unscramble only on the same machine. The output has the input's length and never holds "#", "$",
 *  code 127 or the unassigned Windows-1252 codes.
 *  Characters whose code plus the key code passes 255 (most accented letters) are scrambled in an extended
 *  form (low codes 20..76 and 1..8) that older texts never contain; control characters and characters
 *  outside Windows-1252 are refused. Refusals and failures must never be stored or used as a password:
 *  use TryEncriptSerial/TryDencriptSerial, which say why in Portuguese. */
#include <QString>
#include <functional>
#include <optional>

namespace modEncriptSerial {

/** What DencriptSerial gives on failure (the empty text in the earlier form). */
inline const QString FailureMarker = QStringLiteral("#####");

/** The scrambled text; "" on failure (reported under "Sistema de Segurança"). */
QString EncriptSerial(const QString& text);
/** The plain text; FailureMarker on failure ("" in the earlier form). */
QString DencriptSerial(const QString& text);
/** This machine's key text; also refreshes the key cache in the earlier form. */
QString GetSerialNumber();
/** The volume serial of drive's root as signed decimal text ("0" when unreadable); drive becomes "C:\". */
QString ObterInfoDrive(QString& drive);

/** True for the launcher, the task time counter, the bank-account library and the shortcut bar: failures
 *  of DencriptSerial give "", GetSerialNumber refreshes the cache, reports carry "EncriptSerial". */
void UseEarlierForm(bool earlier);

/** Scrambles plain; false with a Portuguese message when it cannot (nothing to store then). */
bool TryEncriptSerial(const QString& plain, QString* scrambled, QString* message = nullptr);
/** Unscrambles; false with a Portuguese message when the text does not unscramble on this machine. */
bool TryDencriptSerial(const QString& scrambled, QString* plain, QString* message = nullptr);
/** The same without a report, for callers that report nothing. */
bool UnscrambleQuietly(const QString& scrambled, QString* plain);
/** True when a DencriptSerial result is the failure marker. */
inline bool IsFailureMarker(const QString& s) { return s == FailureMarker; }

/** "A palavra-passe contém caracteres que não podem ser guardados. Escolha outra palavra-passe." */
QString RefusedCharactersMessage();
/** "A palavra-passe guardada não pode ser lida neste computador. Volte a indicar a palavra-passe." */
QString CannotUnscrambleMessage();

/** Tests: replaces the serial source (nullopt = no readable volume); an empty function restores it.
 *  Clears the key cache. */
void SetSerialSourceForTesting(std::function<std::optional<qint32>()> source);

} // namespace modEncriptSerial
