#pragma once
/** @file What the member's print and e-mail dialog (frmImpressoes) does with a personalised letter, without
 *  widgets: the "Ficheiro" target name, the copy through a temporary file, the e-mail's recipient, signature
 *  and sixteen-line body, the deployment's web address, and the filing in the member's archive. */
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

/** ".doc" appended unless the last three characters are exactly "doc". */
QString FicheiroTarget(const QString& chosen);
/** Copies source to target through a temporary file beside it, replacing target; "" or the error. */
QString CopyReplacing(const QString& source, const QString& target);

/** The member's default address ("" when none) and the current user's contact's chave ("" when none). */
QString DefaultEmail(qv::db::Connection& c, qint32 contactId, QString* error);
QString UserSignature(qv::db::Connection& c, const QString& user, QString* error);
/** The web address line: WebAddress of the deployment file's [Deployment] ($QV_DEPLOY_FILE, else
 *  <program>/Deploy/launcher.ini); "" when missing. */
QString WebAddress();
/** The sixteen lines, each ended by LF CR; line 15 is the web address centred in 36 characters (the odd
 *  blank at the end). */
QString EmailBody(const QString& signature, const QString& webAddress);

/** Files source in the contact's archive (root: ArquivoDocumental of the section); the stored copy's path, or
 *  "" after telling why: no root, the folder (made or listed) or the copy, each with its message. A row that
 *  cannot be written tells nothing here: *failure gets the database's description for the error report, and
 *  the copy is removed again. */
QString ImportarFicheiro(qv::db::Connection& c, const QString& source, qint32 contactId, const QString& user, const QString& section,
                         QString* failure);

} // namespace qv::membership::fund
