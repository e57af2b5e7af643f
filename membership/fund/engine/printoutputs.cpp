/*
 * Supplies the parts for printing, e-mailing and archiving a member's letter: file names and
 * copies, the recipient and signature from the database, the message body, and the filing of a
 * document. The functions keep no state between calls. The two lookups return an empty text both
 * for nothing found and for a failed query, so the caller has to look at *error. ImportarFicheiro
 * is the one that talks to the user: it prepares the archive folder, files the copy, and turns the
 * filer's status into a message box or an error text.
 */
#include "printoutputs.h"
#include "settingskey.h"
#include "archivefiling.h"
#include "archivestore.h"
#include "connection.h"
#include "prompter.h"
#include "qvvariant.h"
#include "safefile.h"
#include "shell.h"
#include "values.h"
#include <QFile>
#include <QFileInfo>

namespace qv::membership::fund {

// The test is case-sensitive: "Carta.doc" stays, "Carta" becomes "Carta.doc" and "Carta.DOC"
// becomes "Carta.DOC.doc".
QString FicheiroTarget(const QString& chosen)
{
    return chosen.right(3) == QLatin1String("doc") ? chosen : chosen + QStringLiteral(".doc");
}

QString CopyReplacing(const QString& source, const QString& target)
{
    QString error;
    return qv::CopyFileSafely(source, target, qv::PrivateFileMode, &error) ? QString() : error;
}

QString DefaultEmail(qv::db::Connection& c, qint32 contactId, QString* error)
{
    bool ok = false;
    // With several default addresses the sort makes the choice stable: the first in order is
    // taken.
    const QVariant v = c.Scalar(QStringLiteral("SELECT email FROM tbContactos_Emails WHERE contacto_id = ? AND email_default = 1 "
                                               "ORDER BY email"),
                                {contactId}, &ok);
    if (!ok)
        *error = c.LastErrorText();
    return qv::TextOrEmpty(v);
}

QString UserSignature(qv::db::Connection& c, const QString& user, QString* error)
{
    bool ok = false;
    const QVariant v = c.Scalar(QStringLiteral("SELECT t.chave FROM tbUsers u LEFT JOIN tbContactos t ON t.contacto_id = u.contacto_id "
                                               "WHERE u.descrit = ?"),
                                {user}, &ok);
    if (!ok)
        *error = c.LastErrorText();
    return qv::TextOrEmpty(v);
}

QString WebAddress()
{
    return qv::DeploymentValue(QStringLiteral("WebAddress"));
}

QString EmailBody(const QString& signature, const QString& webAddress)
{
    const QString dashes(36, QLatin1Char('-'));
    // An address of 19 characters leaves 17 blanks, 8 before and 9 after; one longer than 36 gets
    // no blanks and is kept whole.
    const int pad = qMax(0, 36 - int(webAddress.size()));
    const QString centred = QString(pad / 2, QLatin1Char(' ')) + webAddress + QString(pad - pad / 2, QLatin1Char(' '));
    const QStringList lines{QStringLiteral(" "), QString(), QStringLiteral("Exmos Senhores,"), QString(),
                            QStringLiteral("Junto envio um ficheiro em anexo com a informação sobre os recibos pretendidos."), QString(),
                            QStringLiteral("Com os nossos melhores cumprimentos."), QString(), signature, QString(), QString(), QString(),
                            dashes, QStringLiteral(" MENSAGEM PROCESSADA POR COMPUTADOR "), centred, dashes};
    QString body;
    for (const QString& l : lines)
        body += l + QStringLiteral("\n\r");
    return body;
}

QString ImportarFicheiro(qv::db::Connection& c, const QString& source, qint32 contactId, const QString& user, const QString& section,
                         QString* failure)
{
    // Cleared first, so an empty result with an empty *failure means that no source was given or
    // the user has already been told.
    failure->clear();
    if (source.isEmpty())
        return QString();
    const QString title = QStringLiteral("Arquivo Documental");
    qv::archive::ArchiveFiler filer(c, {contactId, 0, 0, user, QString(), qv::archive::StorageRoot(section)});
    const qv::archive::FilingStatus prepared = filer.Prepare();
    if (prepared == qv::archive::FilingStatus::NoRoot) {
        qv::MsgBox(QStringLiteral("Não pode anexar o ficheiro porque não foi possível determinar o directório de armazenamento."),
                   qv::Mb::OkOnly | qv::Mb::Information, title);
        return QString();
    }
    // Shared by Prepare and File, since both can end in a folder error.
    const auto folderError = [&] {
        qv::MsgBox(qv::archive::FolderErrorMessage(filer.error()), qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Importar Ficheiro"));
        return QString();
    };
    if (prepared != qv::archive::FilingStatus::Ready)
        return folderError();
    switch (filer.File(source, QFileInfo(source).fileName())) {
    case qv::archive::FilingStatus::Filed:
        return filer.storedPath();
    case qv::archive::FilingStatus::FolderError: // the folder's names could not be listed
        return folderError();
    // No message box here: the caller must report *failure.
    case qv::archive::FilingStatus::InsertError:
        *failure = filer.db().description;
        return QString();
    default:
        qv::MsgBox(qv::archive::CopyErrorMessage(filer.error()), qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Importar Ficheiro"));
        return QString();
    }
}

} // namespace qv::membership::fund
