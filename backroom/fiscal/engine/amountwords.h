#pragma once
/** @file An amount in Portuguese words, in euros and cêntimos ("doze mil trezentos e quarenta e cinco
 *  euros e sessenta e sete cêntimos"), from 0,00 to 999 999,99; lower case. */
#include "currency.h"
#include <QString>

namespace qv::fiscal {

/** The amount rounded to the cent (halves away from zero); a negative amount reads as its absolute value.
 *  Amounts of a million or more (or of minus one hundred thousand or less) give "". */
QString GetExtenso(qv::Currency amount);

} // namespace qv::fiscal
