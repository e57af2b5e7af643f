#pragma once
/** @file Tolerant RTF-to-plain-text reader: stored rich text ("<<obs>>") and tests of written documents. */
#include "rtfglobal.h"
#include <QString>
#include <QStringView>

namespace qv::rtf {

/** Plain text of an RTF document. A text that does not begin with "{\rtf" (leading blanks and line
 *  breaks aside) is not RTF and comes back unchanged. See FragmentToPlainText for what is read. */
QV_RTF_EXPORT QString ToPlainText(QStringView rtf);

/** Plain text of RTF body text (a document, or a fragment such as StringRTF's result):
 *  - groups; control words with parameters; raw CR and LF ignored;
 *  - \'hh decoded by the document's code page (\ansicpgN, \mac, \pc, \pca; Windows-1252 by default),
 *    consecutive bytes together (double-byte code pages);
 *  - \uN as its UTF-16 unit (negative N counts from 65536), skipping the \ucN fallback characters
 *    (1 by default; a group boundary ends the skip);
 *  - \par, \line, \page, \sect, \cell and \row as a CR LF break (\row right after \cell adds none);
 *    \tab as TAB; \~ as no-break space; escaped "\", "{", "}" as themselves; a few typographic words;
 *  - skipped: groups marked \*, font, colour and style tables, list tables, \info, \pict, and the
 *    N raw bytes of \binN;
 *  - unbalanced braces and cut input read as far as they go.
 *  Never fails and never loops; every step consumes input. StringRTF(x) reads back as x with every
 *  line break as CR LF and control characters other than TAB dropped. */
QV_RTF_EXPORT QString FragmentToPlainText(QStringView rtf);

} // namespace qv::rtf
