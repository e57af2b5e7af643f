#pragma once
/** @file The compose seam's transport over the suite's SMTP client: the Email key's settings, the
 *  message a compose Message becomes, and delivery in a local event loop. */
#include "compose.h"
#include "smtpsession.h"

#include <QByteArray>
#include <QDateTime>
#include <functional>

namespace qv::mail {

/** "HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Shared\Email" */
QString EmailKeyPath();

/** Reads one value of the Email key by name; an empty text when it is missing. */
using SettingsReader = std::function<QString(const QString& name)>;
/** A reader over the file-backed registry alone (programs with the settings store pass their own). */
SettingsReader RegistrySettingsReader();

/** The Email key's values: Emissor, EmissorEmail, Servidor, TCPPort ("25" when missing), Username,
 *  Password (as stored: protected or a legacy plain value), CertificadoCA. */
struct MailSettings {
    QString emissor, emissorEmail, servidor, tcpPort, username, password, certificadoCA;
};
MailSettings ReadMailSettings(const SettingsReader& reader);

/** The RFC 5322 message of m: From (display name and address), To (with toName when it holds one address), Subject, Date (machine clock, real
 *  zone), MIME-Version, Disposition-Notification-To when a receipt is asked; the text as UTF-8
 *  quoted-printable (line breaks of any kind made CR LF); each attachment Base64 under AttachmentName.
 *  False (with a Portuguese reason) when an attachment cannot be read. */
bool BuildMessage(const Message& m, const QString& fromName, const QString& fromAddress, const QDateTime& date,
                  QByteArray* out, QString* error);

/** Sends through the server of the Email key, read afresh for every message. */
class SmtpTransport : public Transport {
public:
    explicit SmtpTransport(SettingsReader reader = {});
    bool Send(const Message& m, QString* error) override;
    /** For tests: the session's time limit without a reply. */
    void setReplyTimeout(int ms) { m_timeoutMs = ms; }

private:
    SettingsReader m_reader;
    int m_timeoutMs = 120000;
};

/** Installs a process SmtpTransport reading with reader (the registry when empty) as transport(). */
void InstallSmtpTransport(SettingsReader reader = {});

} // namespace qv::mail
