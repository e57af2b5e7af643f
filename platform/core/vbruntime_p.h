#pragma once
// What the runtime's source files share (not part of the library's interface): number text, value kinds,
// date text and the sections of a format pattern.
#include "currency.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv::vbdetail {

inline constexpr QChar DecimalComma = u',';
inline constexpr QChar ThousandsPoint = u'.';

inline const char* const MonthNames[] = {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho",
                                         "agosto", "setembro", "outubro", "novembro", "dezembro"};
inline const char* const MonthShort[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
inline const char* const DayNames[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira",
                                       "sábado", "domingo"};
inline const char* const DayShort[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

/** Day 0 of the date serials. */
inline const QDate SerialEpoch(1899, 12, 30);

inline bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
inline bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0xA0); }

/** Adds one in the last place of a string of decimal digits, carrying ("199" gives "200", "99" gives "100"). */
void IncrementDigits(QString& digits);

// Value kinds.
bool isNumberType(const QVariant& v);
bool isIntegerType(const QVariant& v);
bool isDateType(const QVariant& v);
bool isTextType(const QVariant& v);
QDateTime variantToDateTime(const QVariant& v);

/** A number read from text in the Portuguese convention (vbparse.cpp). */
struct NumberText {
    bool ok = false;
    double value = 0;
    QString canonical; ///< "-1234.5" with a point and no thousands, for exact conversions
};
/** Parses text as a Portuguese Windows reads a number: blanks around, a sign before or after,
 *  "." thousands anywhere in the whole part, "," decimal, an exponent, a "€" symbol, "&H" hex. */
NumberText parseNumberText(const QString& text);

// Dates (vbdates.cpp).
bool parseDateText(const QString& text, QDateTime* out);
/** A date as the general format shows it: date, time, or both. */
QString generalDate(const QDateTime& dt);
QString formatDate(const QDateTime& dt, const QString& pattern);

/** The sections of a pattern split at ";" outside quotes (vbformat.cpp). */
QStringList splitSections(const QString& pattern);

} // namespace qv::vbdetail
