#pragma once
/** @file The one escaping rule of every RTF document the suite writes. */
#include "rtfglobal.h"
#include <QString>
#include <QStringView>

namespace qv::rtf {

/** RTF body form of a plain text, ready to take the place of a merge token in any RTF body.
 *  - Printable ASCII stays as it is, blanks included; "\", "{" and "}" get a backslash in front.
 *  - A character Windows-1252 holds (€, ç, º, É ...) becomes \'hh with two lower-case hex digits;
 *    any other becomes \uN? (N the signed 16-bit UTF-16 unit; a surrogate pair gives two).
 *  - A line break (CR LF, LF CR, a lone CR or LF) becomes "\par" followed by CR LF; TAB becomes
 *    "\tab" and a blank; other control characters (C0, DEL, C1) are dropped.
 *  - Every control word is delimited, so a following digit or "-" never becomes its parameter.
 *  - No group, font or paragraph property is opened: the value takes the formatting of the token.
 *  "" gives "". Never fails. */
QV_RTF_EXPORT QString StringRTF(QStringView text);

} // namespace qv::rtf
