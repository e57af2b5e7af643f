#pragma once
/** @file The merge engine of the one-record documents (bank statement, transfer, receipt, sales-document
 *  copies): header fields replaced in a fixed order, then one table row repeated per detail record.
 *  Values reach the engine already in RTF form (the caller escapes them with StringRTF or gives a filler);
 *  the engine only places text. */
#include "rtfglobal.h"
#include "rtftemplate.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace qv::rtf {

/** A header field: every occurrence of token is replaced by value (an empty value leaves one blank). */
struct MergeField {
    QString token;
    QString value;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
};

/** Replaces the fields over the whole text, every occurrence, in list order; a field earlier in the list
 *  is replaced before a later token that it contains ("<<data>>" before "<data>"). */
QV_RTF_EXPORT QString ReplaceFields(QStringView text, const QList<MergeField>& fields);

/** One repeating table row. */
struct RowSet {
    /** Tried in order: the first that occurs in the text (any case) marks the row. */
    QStringList markers;
    /** The tokens of a row; each record holds one value per token, in this order. */
    QStringList tokens;
    QList<QStringList> records;
    /** What replaces each of blankTokens (tokens when empty) throughout the text when nothing repeats. */
    QString blank = QStringLiteral(" ");
    QStringList blankTokens;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
};

/** Where the row of a row set stands in text (FindRepeatingRow around the first marker present). */
QV_RTF_EXPORT RowSpan FindRowSet(QStringView text, const RowSet& rows);

/** Repeats the row once per record: the stretch from the "\row" before the marker's row to just before the
 *  "\row" that ends it is copied per record, each copy's tokens replaced by the record's values, and the
 *  copies, in record order, take the stretch's place (so the template's own "\row" closes the last one).
 *  Only the first table that holds the marker repeats. With no marker, no "\row" before or after it, or no
 *  record, the row stays once and the blank tokens are blanked throughout the text. True when rows were
 *  placed. */
QV_RTF_EXPORT bool MergeRows(QString& text, const RowSet& rows);

} // namespace qv::rtf
