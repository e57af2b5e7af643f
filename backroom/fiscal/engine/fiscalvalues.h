#pragma once
/** @file Reading database values in the fiscal engine: Null, money. */
#include "currency.h"
#include "qvvariant.h"
#include <QVariant>

namespace qv::fiscal {

/** Null, or no value at all. */
inline bool IsMissing(const QVariant& v)
{
    return qv::IsEmptyOrNull(v);
}

/** A money value; 0 for Null or anything that is no number. */
inline qv::Currency Money(const QVariant& v)
{
    return qv::Currency::fromVariant(v).value_or(qv::Currency());
}

} // namespace qv::fiscal
