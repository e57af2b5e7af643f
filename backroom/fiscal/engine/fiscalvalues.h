#pragma once
/** @file Reading database values in the fiscal engine: money, and its one rounding. */
#include "currency.h"
#include "qvvariant.h"
#include <QVariant>

namespace qv::fiscal {

/** A money value; 0 for Null or anything that is no number. */
inline qv::Currency Money(const QVariant& v)
{
    return qv::Currency::fromVariant(v).value_or(qv::Currency());
}

/** Rounds halves away from zero to decimals (0..4), as the server's ROUND: the one rounding of amounts to
 *  cents in the signatures, the amounts in words and the bank files. */
inline qv::Currency RoundAway(qv::Currency v, int decimals)
{
    qint64 unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    const qint64 raw = v.raw();
    const qint64 mag = ((raw < 0 ? -raw : raw) + unit / 2) / unit * unit;
    return qv::Currency::fromRaw(raw < 0 ? -mag : mag);
}

} // namespace qv::fiscal
