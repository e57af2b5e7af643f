/*
 * Turns a stored date into a QDateTime: a QDateTime variant passes straight through, while text is
 * read by character position, and a non-digit where a date or time digit belongs gives an invalid
 * QDateTime.
 */
#include "streamdate.h"

namespace qv::fiscal {

namespace {

// ok is only ever cleared here, so one flag can serve several calls in a row; s must hold at least
// from + len characters.
int digits(const QString& s, int from, int len, bool* ok)
{
    int v = 0;
    for (int i = from; i < from + len; ++i) {
        const ushort ch = s.at(i).unicode();
        if (ch < '0' || ch > '9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (ch - '0');
    }
    return v;
}

} // namespace

QDateTime StreamDate(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.isNull() || v.metaType().id() != QMetaType::QString)
        return v.toDateTime();
    const QString s = v.toString();
    const int n = int(s.size());
    bool ok = n >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-');
    const int y = ok ? digits(s, 0, 4, &ok) : 0, mo = ok ? digits(s, 5, 2, &ok) : 0, d = ok ? digits(s, 8, 2, &ok) : 0;
    if (!ok)
        return QDateTime();
    int h = 0, mi = 0, se = 0, ms = 0;
    // Shorter text, such as "2024-03-05", keeps the zeros and means midnight.
    if (n >= 16) {
        h = digits(s, 11, 2, &ok);
        mi = digits(s, 14, 2, &ok);
        if (n >= 19)
            se = digits(s, 17, 2, &ok);
        if (n >= 21 && s.at(19) == QLatin1Char('.')) {
            int count = 0;
            for (int i = 20; i < n && count < 3; ++i, ++count) {
                const ushort ch = s.at(i).unicode();
                if (ch < '0' || ch > '9')
                    break;
                ms = ms * 10 + (ch - '0');
            }
            // Scales a short fraction to milliseconds: ".5" becomes 500, while ".1234" has already
            // stopped at 123.
            for (; count < 3; ++count)
                ms *= 10;
        }
        if (!ok)
            return QDateTime();
    }
    return QDateTime(QDate(y, mo, d), QTime(h, mi, se, ms));
}

} // namespace qv::fiscal
