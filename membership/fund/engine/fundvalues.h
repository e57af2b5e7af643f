#pragma once
/** @file Values as the fund's writers store them: trimmed text (Null when blank), a list's id (Null for none),
 *  and a failed statement's outcome. */
#include "connection.h"
#include "fundoutcome.h"
#include "qvvariant.h"

namespace qv::membership::fund {

inline QVariant TrimmedOrNull(const QString& s)
{
    const QString t = s.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

inline QVariant IdOrNull(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QVariant() : QVariant(v.toInt());
}

inline Outcome Failed(qv::db::Connection& c)
{
    return Outcome::Fail(c.LastErrorText());
}

} // namespace qv::membership::fund
