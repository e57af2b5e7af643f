#pragma once
/** @file The template routines every document output of the suite shares.
 *
 *  A template is an RTF file read whole as Windows-1252. Fields are tokens ("<<nome>>") replaced with
 *  ReplaceString; text values go through StringRTF first. A document of several records is the prolog
 *  (the text before the first "\par") written once, one merged body per record, and a closing "}"
 *  (DocumentWriter). A table row is repeated once per detail record around a row marker token
 *  (FindRepeatingRow, FillRepeatingRows). */
#include "rtfglobal.h"
#include <QString>
#include <QStringView>
#include <functional>

namespace qv::rtf {

/** Error numbers of the runtime that the template users report. */
enum ErrorNumber : int {
    ErrInvalidArgument = 5, ///< a template without "\par"
    ErrFileNotFound = 53,   ///< template missing
    ErrDeviceIO = 57,       ///< a write failed (disk full)
    ErrPermissionDenied = 70, ///< a file that cannot be opened (a folder at its path, no rights)
    ErrPathNotFound = 76,   ///< the output's folder does not exist
};

/** A failure of a file step: number (above) and Portuguese description; number 0 means success. */
struct FileError {
    int number = 0;
    QString description;
    explicit operator bool() const { return number != 0; }
};

/** Reads a template file whole and decodes it from Windows-1252 (every byte round-trips).
 *  Errors: 53 when no regular file is there, 70 when it cannot be opened or read. */
QV_RTF_EXPORT FileError ReadTemplate(const QString& path, QString* text);

/** Position of the first "\par" (letters in any case), also as the start of a longer word such as
 *  "\pard"; -1 when there is none. */
QV_RTF_EXPORT qsizetype FindFirstPar(QStringView text);

/** Length of the template without its closing brace: trailing CR, LF, blanks and NUL are dropped,
 *  then one final "}" when it is there. A template ending "}" CR LF thus loses the brace as well. */
QV_RTF_EXPORT qsizetype BodyEnd(QStringView text);

/** A template split for a document of several records. */
struct TemplateParts {
    QString prolog; ///< text before the first "\par"; written once, never merged
    QString body;   ///< from that "\par" up to BodyEnd: merged once per record
};

/** Splits at the first "\par" (FindFirstPar) and cuts the closing brace (BodyEnd).
 *  False, parts untouched, when the text holds no "\par". */
QV_RTF_EXPORT bool SplitTemplate(QStringView text, TemplateParts* parts);

/** Every occurrence of find in text replaced by value, left to right in one pass; the search goes on
 *  after each inserted value, so a value holding find is never replaced again. An empty value becomes
 *  one blank. Empty text gives ""; empty find gives the text unchanged. Letters of find are compared
 *  without regard to case unless cs says otherwise (the exact tokens of some template users). */
QV_RTF_EXPORT QString ReplaceString(QStringView text, QStringView find, QStringView value,
                                    Qt::CaseSensitivity cs = Qt::CaseInsensitive);

/** Where the repeating row around a row marker stands. */
struct RowSpan {
    qsizetype start = -1; ///< the "\row" before the marker; -1 when the marker or that "\row" is missing
    qsizetype length = 0; ///< up to (not including) the next "\row"; when none follows, to the end of the text
    bool closed = false;  ///< a "\row" follows the marker's row
    qsizetype marker = -1; ///< where the marker was found (-1: not found)
    /** A repeating row in the sense of the templates: "\row" on both sides. */
    bool found() const { return start >= 0 && closed; }
    qsizetype end() const { return start + length; }
};

/** Finds the first occurrence of marker (any case) at or after from, then the nearest "\row" before it
 *  (exact case) and the next "\row" after that one. The stretch starts with the first "\row" and ends
 *  just before the second, so each copy closes the row above it and leaves its own row open. A
 *  template user whose rule runs an unclosed row to the end of the text reads start/length with
 *  closed false. */
QV_RTF_EXPORT RowSpan FindRepeatingRow(QStringView text, QStringView marker, qsizetype from = 0);

/** Merges one copy of a repeating row: table is 0 for the first table holding the marker, record runs
 *  0..records-1; copy is a fresh copy of the row; returns the merged copy, which must no longer hold the
 *  marker token (replace it by its value or by the filler). */
using RowMerge = std::function<QString(int table, int record, QString copy)>;

/** Repeats every table row holding marker once per record: the first merged copy takes the row's place,
 *  each further copy follows the previous one. The search for a further table resumes after the last
 *  copy placed (a value holding the marker never refills) and ends at the first occurrence that is not
 *  inside a table row. Returns the number of tables filled: 0 means the text has no repeating row (the
 *  caller then blanks its row tokens). With records < 1 nothing changes and 0 is returned. */
QV_RTF_EXPORT int FillRepeatingRows(QString& text, QStringView marker, int records, const RowMerge& merge);

} // namespace qv::rtf
