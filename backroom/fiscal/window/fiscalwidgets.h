#pragma once
/** @file Small helpers of the fiscal windows. */
#include <QString>

namespace qv::fiscal {

/** Gives a control its object name and returns it. */
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace qv::fiscal
