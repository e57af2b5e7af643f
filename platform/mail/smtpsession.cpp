/*
 * Sends one message over SMTP as a chain of socket events. start() checks its input, prepares the
 * socket and connects; after that readyRead() collects bytes into whole replies, and handle()
 * judges each by the current step, sets the next step and sends its command. One timer watches for
 * silence during the whole exchange. Endings go through finish(), which lets go of the socket,
 * stores the outcome (empty for success) and emits finished(). run() wraps the same path in a
 * local event loop for callers that want to wait.
 */
#include "smtpsession.h"
#include "mime.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QSysInfo>
#include <QTimer>

namespace qv::mail {

QString NoReplyMessage() { return QStringLiteral("O servidor de email não respondeu."); }
QString ClosedEarlyMessage() { return QStringLiteral("A ligação foi terminada antes de a mensagem ser aceite."); }
QString NoTlsForLoginMessage()
{
    // Begins with 535, the SMTP code for failed authentication, so it has the shape of the server
    // replies that handle() passes on.
    return QStringLiteral("535 O servidor de email não oferece uma ligação segura (TLS): a autenticação não foi enviada.");
}

namespace {

// Names what the session is waiting for, not what it did last. It is set before the matching
// command is sent, because handle() reads the next reply by it.
enum class Step {
    Idle, Greeting, Ehlo, Helo, StartTls, TlsHandshake, AuthLogin, AuthUser, AuthPass, MailFrom, Rcpt, Data,
    EndOfData, Quit
};

// True when the line completes a reply, which includes a malformed one. "250-SIZE" announces more
// lines, "250 OK" and a bare "250" end the reply, and "25x" or "250x" is malformed.
bool isReplyEnd(const QByteArray& line, bool* continued, bool* malformed)
{
    QByteArray l = line;
    while (l.endsWith('\n') || l.endsWith('\r'))
        l.chop(1);
    *continued = false;
    *malformed = false;
    if (l.size() < 3 || !std::isdigit(uchar(l.at(0))) || !std::isdigit(uchar(l.at(1))) || !std::isdigit(uchar(l.at(2)))) {
        *malformed = true;
        return true;
    }
    if (l.size() == 3 || l.at(3) == ' ')
        return true;
    if (l.at(3) == '-') {
        *continued = true;
        return false;
    }
    *malformed = true;
    return true;
}

QString socketErrorText(QAbstractSocket::SocketError e, const QString& qtText)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("O servidor de email recusou a ligação.");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("O servidor de email não foi encontrado.");
    case QAbstractSocket::SocketTimeoutError:
        return NoReplyMessage();
    case QAbstractSocket::NetworkError:
        return QStringLiteral("Erro de rede na ligação ao servidor de email: ") + qtText;
    default:
        return qtText;
    }
}

} // namespace

struct SmtpSession::Private {
    SmtpSession* q = nullptr;
    // Guarded pointer: it turns null if the socket object is deleted elsewhere, which is why it is
    // tested before use.
    QPointer<QSslSocket> sock;
    QTimer timer;
    // The longest silence allowed, in milliseconds, not a limit for the whole session.
    int timeoutMs = 120000;
    QString heloName;

    SmtpAccount account;
    QByteArray from;
    QList<QByteArray> rcpts;
    int rcptIndex = 0;
    QByteArray message;

    Step step = Step::Idle;
    bool busy = false;
    // Set once the server has accepted the message. A connection closed after that, even without
    // an answer to QUIT, still counts as success.
    bool delivered = false;
    // True only after the socket reports encryption; afterHello() sends no login without it.
    bool tls = false;
    QString outcome;
    // Bytes not yet split into lines, while reply below holds the lines of an answer whose last
    // line has not come.
    QByteArray inbuf;
    QByteArray reply;
    // Upper-case keywords from the latest EHLO reply, without their parameters.
    QSet<QByteArray> ext;
    // Kept from the sslErrors signal so that socketError() can name the reasons when the handshake
    // then fails.
    QList<QSslError> sslErrors;

    void send(const QByteArray& line)
    {
        if (sock)
            sock->write(line + "\r\n");
    }

    QByteArray helloName() const
    {
        static const QRegularExpression okName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
        const QString name = heloName.isEmpty() ? QSysInfo::machineHostName() : heloName;
        // A name that is not a valid host name, such as one with an underscore, is replaced by the
        // local address in brackets, the form SMTP provides for hosts without a usable name.
        if (okName.match(name).hasMatch())
            return name.toLatin1();
        const QHostAddress a = sock ? sock->localAddress() : QHostAddress(QHostAddress::LocalHost);
        if (a.protocol() == QAbstractSocket::IPv6Protocol)
            return "[IPv6:" + a.toString().toLatin1() + ']';
        return '[' + a.toString().toLatin1() + ']';
    }

    void finish(const QString& result)
    {
        // Several signals can report the same end; the first one wins and later calls do nothing.
        if (!busy)
            return;
        busy = false;
        timer.stop();
        outcome = result;
        step = Step::Idle;
        if (sock) {
            // Disconnected before abort(), whose own signals would otherwise come back into this
            // object.
            QObject::disconnect(sock, nullptr, q, nullptr);
            sock->abort();
            // Deletion is put off because this often runs inside a signal of that same socket.
            sock->deleteLater();
            sock = nullptr;
        }
        // Comes last, when busy is already false and the socket is released, so a slot may start
        // the next session.
        Q_EMIT q->finished();
    }

    // An empty outcome means success, so a failure without a text gets a general one.
    void fail(const QString& text) { finish(text.isEmpty() ? QStringLiteral("Erro desconhecido.") : text); }

    void ehlo()
    {
        // Called after the greeting and again after a STARTTLS handshake. What the server
        // announced before encryption must not count afterwards.
        ext.clear();
        step = Step::Ehlo;
        send("EHLO " + helloName());
    }

    void afterHello()
    {
        if (!account.user.isEmpty()) {
            // Checked before AUTH LOGIN goes out, so neither user name nor password is sent over
            // an unencrypted connection.
            if (!tls) {
                fail(NoTlsForLoginMessage());
                return;
            }
            step = Step::AuthLogin;
            send("AUTH LOGIN");
            return;
        }
        mailFrom();
    }

    void mailFrom()
    {
        step = Step::MailFrom;
        QByteArray cmd = "MAIL FROM:<" + from + '>';
        // The parameter is added only if the server announced it and the message has bytes above
        // 127; a server without the extension could refuse the command.
        if (ext.contains("8BITMIME") && HasEightBit(message))
            cmd += " BODY=8BITMIME";
        send(cmd);
    }

    void rcpt()
    {
        step = Step::Rcpt;
        send("RCPT TO:<" + rcpts.at(rcptIndex) + '>');
    }

    // text is the complete reply, all lines with their codes, and is what the user sees when the
    // code is not the one this step needs.
    void handle(int code, const QByteArray& text)
    {
        const QString replyText = QString::fromUtf8(text);
        switch (step) {
        case Step::Greeting:
            if (code != 220)
                return fail(replyText);
            return ehlo();
        case Step::Ehlo:
            if (code == 250) {
                const QList<QByteArray> lines = text.split('\n');
                for (int i = 1; i < lines.size(); ++i) {
                    const QByteArray l = lines.at(i).trimmed().toUpper();
                    if (l.size() > 4)
                        ext.insert(l.mid(4).split(' ').value(0));
                }
                // Encryption is taken up whenever it is offered, even with no login to send. The
                // tls test stops a second request after the new EHLO.
                if (!tls && ext.contains("STARTTLS")) {
                    step = Step::StartTls;
                    return send("STARTTLS");
                }
                return afterHello();
            }
            // A permanent refusal suggests a server that knows only HELO. The extension set is
            // empty on this path, so neither STARTTLS nor 8BITMIME is used; a temporary 4xx
            // refusal ends the session.
            if (code >= 500) {
                step = Step::Helo;
                return send("HELO " + helloName());
            }
            return fail(replyText);
        case Step::Helo:
            if (code != 250)
                return fail(replyText);
            return afterHello();
        case Step::StartTls:
            if (code != 220) {
                if (!account.user.isEmpty())
                    return fail(NoTlsForLoginMessage());
                return mailFrom();
            }
            if (!inbuf.isEmpty()) // nothing may follow the 220 before the handshake
                return fail(QStringLiteral("Resposta inesperada do servidor de email antes da ligação segura."));
            step = Step::TlsHandshake;
            sock->startClientEncryption();
            return;
        case Step::AuthLogin:
            if (code != 334)
                return fail(replyText);
            // The text after 334 is not read; the user name is sent first and the password second,
            // each as Base64 of its UTF-8 form.
            step = Step::AuthUser;
            return send(account.user.toUtf8().toBase64());
        case Step::AuthUser:
            if (code != 334)
                return fail(replyText);
            step = Step::AuthPass;
            return send(account.password.toUtf8().toBase64());
        case Step::AuthPass:
            if (code != 235)
                return fail(replyText);
            return mailFrom();
        case Step::MailFrom:
            if (code != 250)
                return fail(replyText);
            rcptIndex = 0;
            return rcpt();
        case Step::Rcpt:
            // 251 means the server will forward the mail, so it counts as accepted. Any other code
            // ends the session before DATA, so one refused recipient stops the message for all of
            // them.
            if (code != 250 && code != 251)
                return fail(replyText);
            if (++rcptIndex < rcpts.size())
                return rcpt();
            step = Step::Data;
            return send("DATA");
        case Step::Data:
            if (code != 354)
                return fail(replyText);
            step = Step::EndOfData;
            // Written directly and not through send(), because DataForWire() already supplies the
            // closing line and its CR LF.
            sock->write(DataForWire(message));
            return;
        case Step::EndOfData:
            if (code != 250)
                return fail(replyText);
            // Set before QUIT, since some servers close the connection without answering it.
            delivered = true;
            step = Step::Quit;
            return send("QUIT");
        case Step::Quit:
            // The code is not looked at: the message was accepted a step earlier.
            return finish(QString());
        case Step::Idle:
        case Step::TlsHandshake:
            return fail(QStringLiteral("Resposta inesperada do servidor de email: ") + replyText);
        }
    }

    void readyRead()
    {
        if (!sock)
            return;
        inbuf += sock->readAll();
        // Any bytes count as a sign of life, even part of a line.
        timer.start(timeoutMs);
        for (;;) {
            const int nl = inbuf.indexOf('\n');
            // An unfinished line stays in inbuf until more arrives.
            if (nl < 0)
                return;
            const QByteArray line = inbuf.left(nl + 1);
            inbuf.remove(0, nl + 1);
            reply += line;
            bool continued = false, malformed = false;
            if (!isReplyEnd(line, &continued, &malformed))
                continue;
            const QByteArray whole = reply;
            reply.clear();
            if (malformed)
                return fail(QStringLiteral("Resposta inválida do servidor de email: ") + QString::fromUtf8(whole));
            handle(whole.left(3).toInt(), whole);
            // handle() may have ended the session, or begun the handshake, during which no SMTP
            // replies are to be parsed.
            if (!busy || step == Step::TlsHandshake)
                return;
        }
    }

    void closed()
    {
        if (!busy)
            return;
        finish(delivered ? QString() : ClosedEarlyMessage());
    }

    void socketError(QAbstractSocket::SocketError e)
    {
        if (!busy)
            return;
        // Qt reports a close by the server as an error too; passing it to closed() gives it the
        // same outcome as the plain disconnected signal.
        if (e == QAbstractSocket::RemoteHostClosedError)
            return closed();
        // Comes before the general texts so that a certificate problem is named with its reasons.
        if (e == QAbstractSocket::SslHandshakeFailedError || !sslErrors.isEmpty()) {
            QStringList why;
            for (const QSslError& err : std::as_const(sslErrors))
                why.append(err.errorString());
            if (why.isEmpty())
                why.append(sock ? sock->errorString() : QString());
            return fail(QStringLiteral("O certificado do servidor de email não é de confiança: ") + why.join(QStringLiteral("; ")));
        }
        if (delivered)
            return finish(QString());
        fail(socketErrorText(e, sock ? sock->errorString() : QString()));
    }
};

SmtpSession::SmtpSession(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, [this] { d->fail(NoReplyMessage()); });
}

SmtpSession::~SmtpSession()
{
    if (d->sock) {
        // Disconnected first so that abort() cannot call back into an object being destroyed. No
        // finished() is emitted from here.
        QObject::disconnect(d->sock, nullptr, this, nullptr);
        d->sock->abort();
        delete d->sock;
    }
}

void SmtpSession::setReplyTimeout(int ms) { d->timeoutMs = ms; }
void SmtpSession::setHeloName(const QString& name) { d->heloName = name; }
bool SmtpSession::busy() const { return d->busy; }
QString SmtpSession::lastError() const { return d->outcome; }
// Has no effect when no session is running, because finish() returns at once.
void SmtpSession::abort(const QString& outcome) { d->fail(outcome); }

void SmtpSession::start(const SmtpAccount& account, const QString& mailFrom, const QStringList& recipients,
                        const QByteArray& message)
{
    // A session still under way is dropped here without a finished() of its own.
    if (d->sock) {
        QObject::disconnect(d->sock, nullptr, this, nullptr);
        d->sock->abort();
        d->sock->deleteLater();
    }
    d->account = account;
    d->message = message;
    // Must be set before the checks: finish() ignores calls while busy is false, and a refusal
    // would then never be reported.
    d->busy = true;
    d->delivered = false;
    d->tls = false;
    d->outcome.clear();
    d->inbuf.clear();
    d->reply.clear();
    d->ext.clear();
    d->sslErrors.clear();
    d->rcpts.clear();
    d->from = SmtpAddress(mailFrom);

    // Anything wrong before the first byte ends the session from the event loop, so finished()
    // always follows start().
    auto failLater = [this](const QString& text) {
        QTimer::singleShot(0, this, [this, text] { d->fail(text); });
    };
    bool okAddresses = !d->from.isEmpty() && !recipients.isEmpty();
    // The list is converted to its ASCII form for RCPT TO on the way. One bad address refuses the
    // whole message.
    for (const QString& r : recipients) {
        const QByteArray a = SmtpAddress(r);
        okAddresses = okAddresses && !a.isEmpty();
        d->rcpts.append(a);
    }
    if (!okAddresses)
        return failLater(InvalidAddressMessage());
    bool okPort = false;
    const int port = account.port.trimmed().toInt(&okPort);
    if (!okPort || port <= 0 || port > 65535)
        return failLater(QStringLiteral("Porta TCP inválida: ") + account.port);
    if (account.host.trimmed().isEmpty())
        return failLater(QStringLiteral("Não está indicado o servidor de envio da mensagem."));

    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    if (!account.caFile.trimmed().isEmpty()) {
        // The file is tried as PEM and then as DER. One that yields no certificate either way ends
        // the session instead of leaving the user with a puzzling trust error later.
        QList<QSslCertificate> extra = QSslCertificate::fromPath(account.caFile, QSsl::Pem);
        if (extra.isEmpty())
            extra = QSslCertificate::fromPath(account.caFile, QSsl::Der);
        if (extra.isEmpty())
            return failLater(QStringLiteral("Não foi possível ler o certificado '") + account.caFile + QStringLiteral("'."));
        // Added to the default authorities, not put in their place.
        conf.addCaCertificates(extra);
    }

    auto* sock = new QSslSocket(this);
    d->sock = sock;
    sock->setSslConfiguration(conf);
    sock->setPeerVerifyName(account.host.trimmed());
    connect(sock, &QSslSocket::readyRead, this, [this] { d->readyRead(); });
    connect(sock, &QSslSocket::disconnected, this, [this] { d->closed(); });
    connect(sock, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) { d->socketError(e); });
    connect(sock, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) { d->sslErrors = errors; });
    // While a long message is going out the server is silent, so written bytes restart the timer
    // too and only a stalled transfer runs out.
    connect(sock, &QSslSocket::bytesWritten, this, [this] { d->timer.start(d->timeoutMs); });
    connect(sock, &QSslSocket::encryptedBytesWritten, this, [this] { d->timer.start(d->timeoutMs); });
    connect(sock, &QSslSocket::encrypted, this, [this] {
        d->tls = true;
        // After STARTTLS the server sends no new greeting, so the client speaks first. With
        // encryption from the start the step is still Greeting, and the server's 220 is awaited.
        if (d->step == Step::TlsHandshake)
            d->ehlo();
    });

    d->step = Step::Greeting;
    // Started before connecting, so a connection that never comes about also times out.
    d->timer.start(d->timeoutMs);
    // Port 465 is encrypted from the first byte whatever implicitTls says; other ports begin in
    // plain text unless it is set.
    if (port == 465 || account.implicitTls)
        sock->connectToHostEncrypted(account.host.trimmed(), quint16(port));
    else
        sock->connectToHost(account.host.trimmed(), quint16(port));
}

QString SmtpSession::run(const SmtpAccount& account, const QString& mailFrom, const QStringList& recipients,
                         const QByteArray& message)
{
    QEventLoop loop;
    // Connected before start() so that no end can be missed. Other events of this thread are
    // handled while the loop runs.
    connect(this, &SmtpSession::finished, &loop, &QEventLoop::quit);
    start(account, mailFrom, recipients, message);
    // If the session were already over, quit() would have come before exec() and the loop would
    // wait for ever.
    if (d->busy)
        loop.exec();
    return d->outcome;
}

} // namespace qv::mail
