#pragma once
/** @file What a catalogue write answers: a qv::Outcome (done with the row's key, a refusal to show with the
 *  field to focus, or a failure to report). The refusal every catalogue save shares lives here too. */
#include "outcome.h"
#include <QString>

namespace qv::catalogs {

/** The save of a row that another user removed meanwhile. */
inline const QString& RemovedMeanwhile()
{
    static const QString m = QStringLiteral("Não foi possível gravar: este registo foi removido por outro utilizador.");
    return m;
}

} // namespace qv::catalogs
