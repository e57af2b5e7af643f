#pragma once
/** @file The import file reader's parser (no widgets): a CSV file becomes the record set the import
 *  windows read.
 *  - Encoding: a UTF-8 BOM means UTF-8 (which must then be valid); without one, UTF-8 when the whole
 *    file is valid UTF-8, else Windows-1252. Refused: invalid UTF-8 after a BOM, valid multi-byte UTF-8
 *    mixed with invalid bytes, the bytes 81 8D 8F 90 9D (unassigned in Windows-1252), NUL, UTF-16 and
 *    spreadsheet files.
 *  - Separator: the commonest of ";", TAB and "," outside quotes in the heading (ties in that order);
 *    none gives one column.
 *  - Quotes: separators and line breaks inside are data, "" is a quote; a quote inside an unquoted field
 *    is a character; after a closing quote only a separator or a line end. Lines end at CR LF, LF or CR;
 *    empty lines are skipped.
 *  - Cells are text as written; an unquoted empty cell is Null, a quoted "" an empty text. Headings are
 *    kept verbatim; trailing columns without heading and empty throughout are dropped.
 *  - Refused: a record with another field count than the heading, a quote open at the end, a field over
 *    32,767 characters, a heading repeated (any case), an empty heading.
 *  The file is read in blocks and each row is appended to the record set as it is parsed. */
#include "outcome.h"
#include "recordset.h"
#include <QString>

namespace qv::imports {

/** Done with the records read, or refused with message "O ficheiro não foi importado: linha N: " + reason. */
struct ReadResult : qv::Outcome {
    qv::db::RecordsetPtr records; ///< nullptr when refused or when the file holds no record
    int line = 0;                 ///< refused: the line where the record or field starts
    QString reason;               ///< refused: why
};

/** Longest field accepted, in characters. */
inline constexpr int MaxFieldLength = 32767;

ReadResult ReadImportFile(const QString& path);

} // namespace qv::imports
