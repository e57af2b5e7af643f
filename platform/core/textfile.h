#pragma once
/** @file Windows-1252 text with CR LF line ends: shadow file, session file, profiles, RTF, SAF-T, bank files. */
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

/** Text to Windows-1252 bytes; characters outside the code page become "?". */
QByteArray ToCp1252(const QString& text);
/** Windows-1252 bytes to text. */
QString FromCp1252(const QByteArray& bytes);
/** The Windows-1252 byte (0..255) of one character, or -1 when the code page does not hold it. */
int Cp1252Code(char32_t u);

/** Reads a Windows-1252 file as lines (CR LF, LF or a CR alone ends a line; a trailing empty line is dropped).
 *  Returns false when the file cannot be opened. */
bool ReadCp1252Lines(const QString& path, QStringList* lines);
/** Writes lines as Windows-1252 with CR LF after each line, whole or not at all (WriteFileSafely): a failure
 *  keeps the previous file and gives a Portuguese *error. permissions: 0 for owner-only (0600). */
bool WriteCp1252Lines(const QString& path, const QStringList& lines, int permissions = 0, QString* error = nullptr);

} // namespace qv
