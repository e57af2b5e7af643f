/*
 * Turns a compose message into RFC 5322 bytes and delivers it through the server named in the
 * Email key. A send reads the settings, checks server, sender and recipients, opens the stored
 * password, builds the message and only then runs a session, so a local refusal costs no
 * connection. Settings arrive through a reader function, which lets a program put its own store in
 * place of the registry. Failures travel as texts: the helper steps fill a reason, the session
 * returns its outcome, and the send hands either one to its caller.
 */
#include "smtptransport.h"
#include "settingskey.h"
#include "mime.h"
#include "protectedpassword.h"
#include "registrystore.h"

#include <QFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QUuid>

namespace qv::mail {

namespace {

/** Line breaks as callers write them (CR LF, LF CR, LF, CR) become CR LF. */
QString normaliseBreaks(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            const QChar other = c == u'\r' ? u'\n' : u'\r';
            // Only the opposite character counts as the second half of a break, so "a\n\rb" holds
            // one break while "a\n\nb" keeps its two.
            if (i + 1 < text.size() && text.at(i + 1) == other)
                ++i;
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

/** A file name parameter: quoted when plain ASCII, else RFC 2231 (UTF-8, percent-encoded). */
QByteArray fileParam(const QByteArray& param, const QString& name)
{
    bool plain = true;
    // A quote or backslash would need escaping inside the quoted form, so such names take the
    // encoded form as well. Control characters do too, which keeps a CR or LF in a name from
    // ending the header line. "Relatório ç.doc" becomes
    // filename*=utf-8''Relat%C3%B3rio%20%C3%A7.doc.
    for (QChar c : name)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\';
    if (plain)
        return param + "=\"" + name.toLatin1() + '"';
    return param + "*=utf-8''" + QUrl::toPercentEncoding(name);
}

} // namespace

QString EmailKeyPath()
{
    return qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("Email")});
}

SettingsReader RegistrySettingsReader()
{
    // Numbers are turned into text here so that a port may be stored either way: a DWORD of 587
    // and the text "587" read the same.
    return [](const QString& name) {
        const auto v = qv::RegistryStore::Query(EmailKeyPath(), name);
        if (!v)
            return QString();
        return v->kind == qv::RegKind::DWord ? QString::number(v->dword) : v->text;
    };
}

MailSettings ReadMailSettings(const SettingsReader& reader)
{
    // Calling an empty std::function throws, so a missing reader is replaced before the first
    // read.
    const SettingsReader read = reader ? reader : RegistrySettingsReader();
    MailSettings s;
    s.emissor = read(QStringLiteral("Emissor"));
    s.emissorEmail = read(QStringLiteral("EmissorEmail"));
    s.servidor = read(QStringLiteral("Servidor"));
    s.tcpPort = read(QStringLiteral("TCPPort"));
    if (s.tcpPort.isEmpty())
        s.tcpPort = QStringLiteral("25");
    s.username = read(QStringLiteral("Username"));
    s.password = read(QStringLiteral("Password"));
    s.certificadoCA = read(QStringLiteral("CertificadoCA"));
    return s;
}

bool BuildMessage(const Message& m, const QString& fromName, const QString& fromAddress, const QDateTime& date,
                  QByteArray* out, QString* error)
{
    // The message grows in a local and reaches *out only when complete; an unreadable attachment
    // leaves the caller's buffer as it was.
    QByteArray msg;
    msg += "From: " + Mailbox(fromName, fromAddress) + "\r\n";
    QByteArrayList to;
    const QStringList addresses = SplitAddresses(m.to);
    for (const QString& a : addresses)
        to.append(Mailbox(addresses.size() == 1 ? m.toName : QString(), a));
    msg += "To: " + to.join(", ") + "\r\n";
    msg += "Subject: " + EncodeHeaderText(m.subject, 9) + "\r\n";
    msg += "Date: " + DateHeader(date) + "\r\n";
    msg += "MIME-Version: 1.0\r\n";
    if (m.returnReceipt)
        msg += "Disposition-Notification-To: " + Mailbox(QString(), fromAddress) + "\r\n";
    const QByteArray text = EncodeQuotedPrintable(normaliseBreaks(m.text).toUtf8());
    const QByteArray textHead = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    if (m.attachments.isEmpty()) {
        msg += textHead + "\r\n" + text + "\r\n";
        *out = msg;
        return true;
    }
    // Neither quoted-printable nor Base64 output can contain "=_", so no encoded body can hold a
    // line that looks like this boundary.
    const QByteArray boundary = "=_qv_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    msg += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    msg += "--" + boundary + "\r\n" + textHead + "\r\n" + text + "\r\n";
    QMimeDatabase mimes;
    for (int i = 0; i < m.attachments.size(); ++i) {
        const QString& path = m.attachments.at(i);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Não foi possível ler o anexo '") + path + QStringLiteral("'.");
            return false;
        }
        const QString name = AttachmentName(m, i);
        // The type follows the extension of the name sent, not of the path: a .tmp file sent as
        // "Documento.doc" goes out as application/msword.
        const QByteArray type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toLatin1();
        msg += "--" + boundary + "\r\n";
        msg += "Content-Type: " + type + "; " + fileParam("name", name) + "\r\n";
        msg += "Content-Disposition: attachment; " + fileParam("filename", name) + "\r\n";
        msg += "Content-Transfer-Encoding: base64\r\n\r\n";
        msg += EncodeBase64Lines(f.readAll());
    }
    // The two trailing hyphens mark the end of the last part; without them a reader would expect
    // another one.
    msg += "--" + boundary + "--\r\n";
    *out = msg;
    return true;
}

SmtpTransport::SmtpTransport(SettingsReader reader) : m_reader(std::move(reader)) {}

bool SmtpTransport::Send(const Message& m, QString* error)
{
    // Returns false in every case, so a check can leave with "return refuse(...)"; callers may
    // pass a null error.
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const MailSettings s = ReadMailSettings(m_reader);
    if (s.servidor.trimmed().isEmpty() || s.emissorEmail.trimmed().isEmpty())
        return refuse(QStringLiteral("Não está configurado nenhum servidor de email."));
    const QStringList to = SplitAddresses(m.to);
    if (to.isEmpty())
        return refuse(QStringLiteral("Tem de indicar o endereço de email do destinatário."));
    for (const QString& a : to)
        if (!IsValidAddress(a))
            return refuse(InvalidAddressMessage());
    SmtpAccount account;
    account.host = s.servidor;
    account.port = s.tcpPort;
    // A user name of blanks alone counts as no login. The password below is opened either way, so
    // a stored value that will not open stops the send even without a user.
    account.user = s.username.trimmed().isEmpty() ? QString() : s.username;
    account.caFile = s.certificadoCA;
    QString why;
    if (!OpenPassword(s.password, &account.password, &why))
        return refuse(why);
    QByteArray data;
    // The message may bring its own display name, but the address is always the configured one.
    if (!BuildMessage(m, m.fromName.isEmpty() ? s.emissor : m.fromName, s.emissorEmail,
                      QDateTime::currentDateTime(), &data, &why))
        return refuse(why);
    SmtpSession session;
    session.setReplyTimeout(m_timeoutMs);
    // Window events keep running during this call, so other slots of the program can be entered
    // before Send returns.
    const QString outcome = session.run(account, s.emissorEmail, to, data);
    account.password.fill(u'\0');
    if (!outcome.isEmpty())
        return refuse(outcome);
    return true;
}

void InstallSmtpTransport(SettingsReader reader)
{
    // Remembers the transport made here, since setTransport is given a bare pointer. A second call
    // frees the first transport, so no one may keep a pointer to it.
    static SmtpTransport* installed = nullptr;
    delete installed;
    installed = new SmtpTransport(std::move(reader));
    setTransport(installed);
}

} // namespace qv::mail
