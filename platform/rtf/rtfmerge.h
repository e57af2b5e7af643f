#pragma once
/** @file The merge engine every document shares (letters, mailings, reports, bank and sales documents):
 *  fields replaced in one pass over the template, table rows repeated per detail record. Values reach the
 *  engine already in RTF form (the caller escapes them with StringRTF or gives a filler); the engine only
 *  places text, and never searches a value it placed: a value holding a token prints as it is. */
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

/** Replaces every field in one pass over text, left to right: at each place the token that starts first
 *  is replaced ("<<data>>" before the "<data>" inside it; among tokens starting at the same place, the
 *  first in the list), and the search goes on after the inserted value, so no value is searched again. */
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
 *  "\row" that ends it is copied per record, each copy's tokens replaced by the record's values in one
 *  pass, and the
 *  copies, in record order, take the stretch's place (so the template's own "\row" closes the last one).
 *  Only the first table that holds the marker repeats. With no marker, no "\row" before or after it, or no
 *  record, the row stays once and the blank tokens are blanked throughout the text. True when rows were
 *  placed. */
QV_RTF_EXPORT bool MergeRows(QString& text, const RowSet& rows);

/** A merge of several steps (fields, then rows, then more fields): each step places a mark instead of each
 *  value, so no later step searches a value an earlier one placed; Release() then puts every value in, in
 *  one pass. A mark is a few private-use characters, which a template read as Windows-1252 never holds.
 *
 *      PlacedValues held;
 *      QString text = ReplaceFields(templ, held.HoldFields(headerFields));
 *      MergeRows(text, held.HoldRows(rows));
 *      text = ReplaceFields(text, held.HoldFields(sums));
 *      return held.Release(text);
 *
 *  A copy carries the values held so far (a body prepared once, then merged per letter). */
class QV_RTF_EXPORT PlacedValues {
public:
    /** The mark that stands for value (an empty value for one blank, as ReplaceString places it). */
    QString Hold(QStringView value);
    /** The fields with their values held. */
    QList<MergeField> HoldFields(QList<MergeField> fields);
    /** The row set with each record's values and its blank held. */
    RowSet HoldRows(RowSet rows);
    /** text with every mark replaced by its value, in one pass; other text stays as it is. */
    QString Release(QStringView text) const;
    qsizetype size() const { return m_values.size(); }

private:
    QStringList m_values;
};

} // namespace qv::rtf
