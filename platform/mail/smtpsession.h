#pragma once
/** @file One SMTP session on a QSslSocket, driven by the socket's signals in the caller's event loop:
 *  greeting, EHLO (HELO when refused), TLS (implicit on port 465, STARTTLS otherwise when offered),
 *  AUTH LOGIN only inside TLS, MAIL FROM, RCPT TO, DATA, the message, QUIT.
 *  A message counts as delivered only when the server accepts its end of data. */
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv::mail {

/** Where and as whom a session delivers. */
struct SmtpAccount {
    QString host;
    QString port = QStringLiteral("25"); ///< as typed; 465 means TLS from the first byte
    QString user;                        ///< empty: no authentication
    QString password;                    ///< plain; never logged, never part of an outcome
    QString caFile;                      ///< PEM (or DER) certificates trusted besides the system store
    bool implicitTls = false;            ///< TLS from the first byte on another port than 465 too
};

/** Texts a session's outcome may hold besides a server's reply. */
QString NoReplyMessage();        ///< "O servidor de email não respondeu."
QString ClosedEarlyMessage();    ///< "A ligação foi terminada antes de a mensagem ser aceite."
QString NoTlsForLoginMessage();  ///< a "535" outcome: the server offers no TLS for the login

class SmtpSession : public QObject {
    Q_OBJECT
public:
    explicit SmtpSession(QObject* parent = nullptr);
    ~SmtpSession() override;

    /** Milliseconds without any reply after which the session ends with NoReplyMessage() (120 s). */
    void setReplyTimeout(int ms);
    /** The name sent with EHLO/HELO; the machine's host name (or the local address literal) by default. */
    void setHeloName(const QString& name);

    /** Starts a session and returns at once; finished() follows, also for a bad address or port.
     *  message is the whole RFC 5322 message (line ends LF or CR LF); it goes out as DataForWire. */
    void start(const SmtpAccount& account, const QString& mailFrom, const QStringList& recipients,
               const QByteArray& message);
    /** Starts and waits in a local event loop (window events keep running) until the session ends;
     *  returns lastError(). */
    QString run(const SmtpAccount& account, const QString& mailFrom, const QStringList& recipients,
                const QByteArray& message);
    /** Ends a running session at once with the given outcome. */
    void abort(const QString& outcome);

    bool busy() const;
    /** Empty when the message was delivered; else the server's whole refusing reply (all its lines
     *  with their line ends) or a description of what failed. */
    QString lastError() const;

Q_SIGNALS:
    void finished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qv::mail
