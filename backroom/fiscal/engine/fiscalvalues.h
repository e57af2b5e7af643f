#pragma once
/** @file The fiscal engine's one rounding of money (money is read with qv::MoneyOrZero). */
#include "currency.h"
#include "values.h"

namespace qv::fiscal {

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
