/*
 * Passes text through unchanged in both directions, so a round trip gives back what went in.
 */
#include "modencriptserial.h"

namespace modEncriptSerial {
QString EncriptSerial(const QString& t) { return t; }
QString DencriptSerial(const QString& t) { return t; }
QString GetSerialNumber() { return QString(); }
QString ObterInfoDrive(QString&) { return QString(); }
void UseEarlierForm(bool) {}
bool EarlierForm() { return false; }
// Either output pointer may be null. The result is true each time, and the last argument is not
// written.
bool TryEncriptSerial(const QString& p, QString* s, QString*) { if (s) *s = p; return true; }
bool TryDencriptSerial(const QString& s, QString* p, QString*) { if (p) *p = s; return true; }
QString RefusedCharactersMessage() { return QString(); }
QString CannotUnscrambleMessage() { return QString(); }
void SetSerialSourceForTesting(std::function<std::optional<qint32>()>) {}
void ClearKeyCache() {}
} // namespace modEncriptSerial
