#pragma once
/** @file The marks of bound values in a statement's text, for the writers and readers that name a list of keys
 *  or rows set-wise. */
#include <QString>

namespace qv::db {

/** "?, ?, ?": the marks of n bound values (an IN list, a row of VALUES); "" for none. */
inline QString Marks(qsizetype n)
{
    QString out;
    out.reserve(n * 3);
    for (qsizetype i = 0; i < n; ++i)
        out += i ? QStringLiteral(", ?") : QStringLiteral("?");
    return out;
}

} // namespace qv::db
