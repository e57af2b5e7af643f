/*
 * Composes the covering e-mail for a printed document. StatementMail fills the message fields and
 * takes its body from DocumentMailText, which works for other kinds of document too; nothing is
 * sent here.
 */
#include "statementmail.h"

namespace qv::ledger {

namespace {

QString breaks(int n)
{
    return QStringLiteral("\n\r").repeated(n);
}

} // namespace

QString DocumentMailText(const QString& kind, const QString& number, const QString& userName)
{
    const QString rule = QString(36, QLatin1Char('-'));
    const QString site = QStringLiteral("www.quorvel.pt");
    // Centres the site in the 36-character rule. Its 14 characters leave 22 spaces, 11 on each
    // side; with an odd remainder the extra space would go to the right, so the line stays 36
    // wide.
    const int before = (36 - int(site.size())) / 2;
    const QString siteLine = QString(before, QLatin1Char(' ')) + site + QString(36 - before - int(site.size()), QLatin1Char(' '));
    return QStringLiteral(" ") + breaks(2) + QStringLiteral("Exmos Senhores, ") + breaks(2)
        + QStringLiteral("Junto enviamos em anexo o ficheiro com a ") + kind + QStringLiteral(" Nº ") + number
        + QStringLiteral(".") + breaks(2) + QStringLiteral("Com os nossos melhores cumprimentos,") + breaks(2) + userName
        + breaks(4) + rule + breaks(1) + QStringLiteral(" MENSAGEM PROCESSADA POR COMPUTADOR ") + breaks(1) + siteLine
        + breaks(1) + rule + breaks(1);
}

qv::mail::Message StatementMail(const QString& account, const QString& userName, const QString& path)
{
    const QString kind = QStringLiteral("Extrato de Conta");
    qv::mail::Message m;
    m.to = QString();
    m.subject = kind + QStringLiteral(" Nº ") + account;
    m.text = DocumentMailText(kind, account, userName);
    m.attachments = {path};
    m.attachmentNames = {QStringLiteral("Documento.doc")};
    m.returnReceipt = true;
    m.fromName = userName;
    return m;
}

} // namespace qv::ledger
