#pragma once
/** @file The e-mail of a printed document from the print dialog, through the suite's compose seam. */
#include "compose.h"
#include <QString>

namespace qv::ledger {

/** The message text: the greeting, "Junto enviamos em anexo o ficheiro com a <kind> Nº <number>.", the
 *  closing, the user's name and the computer-processed footer; line breaks are LF followed by CR. */
QString DocumentMailText(const QString& kind, const QString& number, const QString& userName);

/** The statement's message: no address (the user types it), subject "Extrato de Conta Nº " + the account,
 *  the file attached as "Documento.doc", a return receipt asked for. */
qv::mail::Message StatementMail(const QString& account, const QString& userName, const QString& path);

} // namespace qv::ledger
