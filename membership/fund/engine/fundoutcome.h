#pragma once
/** @file The answer of a write of the member's fund, plan and personal dialogs: the platform's outcome (done,
 *  refused with a message and the control to focus, or failed with a database error to report). */
#include "outcome.h"
#include <QString>

namespace qv::membership::fund {

using Outcome = qv::Outcome;
using qv::RemovedMeanwhile;

/** The refusal of operation 1 on a member. */
inline QString ChangeRefused()
{
    return QStringLiteral("Não tem permissões para alterar (ou gravar) este registo, contacte o administrador do sistema para "
                          "que este lhe estabeleça as permissões necessárias.");
}

} // namespace qv::membership::fund
