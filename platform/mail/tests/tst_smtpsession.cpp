// The SMTP session against the loopback sink (TLS, AUTH, refusals, stalls) and, for byte-exact cases,
// against a scripted peer on a QTcpServer; the wire rules (dot-stuffing, folding, Date, addresses).
#include "mime.h"
#include "smtpsession.h"
#include "smtpsink.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using qv::mail::SmtpAccount;
using qv::mail::SmtpSession;
using qv::test::SmtpSink;

namespace {

/** A peer that answers each command from a script; replies may come in several pieces. */
class ScriptedPeer : public QObject {
public:
    /** Given a command line (without CR LF; "." for the end of data), the pieces of the answer;
     *  "CLOSE" closes the connection, "SILENT" answers nothing. */
    std::function<QByteArrayList(const QByteArray&)> answer;
    // Sent on connection, piece by piece like an answer; an empty list would leave the client
    // waiting.
    QByteArrayList greeting{"220 peer ready\r\n"};
    QByteArrayList commands; ///< every command line received
    QByteArray data;         ///< what came between DATA's 354 and the "." line, as on the wire

    ScriptedPeer()
    {
        // A small server that accepts everything. Its EHLO reply offers neither STARTTLS nor AUTH,
        // so with these answers a session stays in the clear and can only deliver without a login.
        answer = [](const QByteArray& cmd) -> QByteArrayList {
            if (cmd.startsWith("EHLO"))
                return {"250-peer\r\n250 8BITMIME\r\n"};
            if (cmd == "DATA")
                return {"354 go on\r\n"};
            if (cmd == "QUIT")
                return {"221 bye\r\n"};
            return {"250 ok\r\n"};
        };
        // No port is named, so the system picks a free one; port() reports it once the peer is
        // listening.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_conn = m_server.nextPendingConnection();
            connect(m_conn, &QTcpSocket::readyRead, this, [this] { read(); });
            send(greeting);
        });
    }
    QString port() const { return QString::number(m_server.serverPort()); }

private:
    void send(const QByteArrayList& pieces)
    {
        // Each piece arrives on its own: the session must put a split reply together.
        int delay = 0;
        for (const QByteArray& p : pieces) {
            // The piece is captured by value because the list is gone when the timer fires, and
            // naming this peer as context drops the timer if the peer is destroyed first. Three
            // pieces leave at 0, 40 and 80 ms.
            QTimer::singleShot(delay, this, [this, p] {
                if (!m_conn)
                    return;
                // disconnectFromHost lets bytes already written go out before the connection ends.
                if (p == "CLOSE")
                    m_conn->disconnectFromHost();
                else if (p != "SILENT")
                    m_conn->write(p);
            });
            delay += 40;
        }
    }
    void read()
    {
        m_buf += m_conn->readAll();
        // One read may hold several lines or only part of one. Complete lines are taken off the
        // front, and an unfinished rest waits in m_buf for the next read.
        for (int nl = m_buf.indexOf("\r\n"); nl >= 0; nl = m_buf.indexOf("\r\n")) {
            const QByteArray line = m_buf.left(nl);
            m_buf.remove(0, nl + 2);
            if (m_inData) {
                // Only a line that is exactly "." ends the data, so a stuffed ".." is recorded as
                // content. The flag is cleared first, which makes the next line a command again.
                if (line == ".") {
                    m_inData = false;
                    commands.append(".");
                    send(answer("."));
                } else {
                    data += line + "\r\n";
                }
                continue;
            }
            commands.append(line);
            const QByteArrayList a = answer(line);
            // The peer takes data only after it has answered 354 itself, so a script that refuses
            // DATA keeps it reading commands. Only the first piece is looked at: a scripted 354
            // must not be split inside its code.
            m_inData = line == "DATA" && !a.isEmpty() && a.first().startsWith("354");
            send(a);
        }
    }
    QTcpServer m_server;
    // The current connection; it belongs to m_server, which deletes it along with itself.
    QTcpSocket* m_conn = nullptr;
    QByteArray m_buf;
    // True between the 354 answer and the "." line, when lines are content and not commands.
    bool m_inData = false;
};

// A small complete message whose lines already end in CR LF: headers, an empty line and one line
// of text.
QByteArray sampleMessage()
{
    return "From: \"Eu\" <eu@exemplo.pt>\r\nTo: <ana@exemplo.pt>\r\nSubject: Teste\r\n"
           "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nOla\r\n";
}

QStringList verbs(const QByteArrayList& commands)
{
    QStringList out;
    for (const QByteArray& c : commands)
        out.append(QString::fromLatin1(c.split(' ').value(0).split(':').value(0)));
    return out;
}

} // namespace

// The sink tests cover TLS and login with a real server behind them; the scripted peer covers
// exact bytes and awkward timing; the rest call the wire helpers directly, without a connection.
class TstSmtpSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void againstSink_data();
    void againstSink();
    void scriptedPeer_data();
    void scriptedPeer();
    void wireLines();
    void dateOffsets_data();
    void dateOffsets();
    void addresses_data();
    void addresses();

private:
    // Set once by initTestCase, which QtTest runs before the other slots; while it is false each
    // sink row is skipped.
    bool m_haveSink = false;
};

void TstSmtpSession::initTestCase()
{
    // Started only to learn whether a sink can run here; every row later starts one with its own
    // options.
    SmtpSink probe;
    m_haveSink = probe.start();
    if (!m_haveSink)
        qWarning("SMTP sink unavailable: %s", qPrintable(probe.error()));
}

void TstSmtpSession::againstSink_data()
{
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("refuseLogin");
    // Two separate ways to a certificate error: here the sink is told to be untrusted, while
    // trustCa false means that the session is not given the CA file.
    QTest::addColumn<bool>("untrusted");
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<int>("stallAt");
    QTest::addColumn<QString>("rcpt");
    QTest::addColumn<QString>("outcomeStart"); // "" = delivered
    // Read only for rows that deliver; in the refused rows the value has no effect.
    QTest::addColumn<bool>("authenticated");

    QTest::newRow("STARTTLS and AUTH LOGIN") << "starttls" << "utilizador" << false << false << true << 0
                                             << "ana@exemplo.pt" << "" << true;
    QTest::newRow("implicit TLS and AUTH LOGIN") << "implicit" << "utilizador" << false << false << true << 0
                                                 << "ana@exemplo.pt" << "" << true;
    QTest::newRow("STARTTLS without a login") << "starttls" << "" << false << false << true << 0
                                              << "ana@exemplo.pt" << "" << false;
    QTest::newRow("plain server, no login") << "none" << "" << false << false << true << 0 << "ana@exemplo.pt"
                                            << "" << false;
    // The outcome must come from the session itself, before any login is tried: without TLS the
    // password may not leave the machine.
    QTest::newRow("plain server and a login: no AUTH in the clear")
        << "none" << "utilizador" << false << false << true << 0 << "ana@exemplo.pt" << "535" << false;
    QTest::newRow("login refused") << "starttls" << "utilizador" << true << false << true << 0 << "ana@exemplo.pt"
                                   << "535" << false;
    QTest::newRow("recipient refused") << "starttls" << "utilizador" << false << false << true << 0
                                       << "recusado@exemplo.pt" << "550" << false;
    // The CA file is given here and must not help, unlike in the next row, where its absence is
    // the whole cause.
    QTest::newRow("untrusted certificate") << "starttls" << "utilizador" << false << true << true << 0
                                           << "ana@exemplo.pt" << "O certificado" << false;
    QTest::newRow("certificate without its CA file") << "implicit" << "utilizador" << false << false << false << 0
                                                     << "ana@exemplo.pt" << "O certificado" << false;
    // The message has gone out in full but nobody has accepted it, so this counts as not
    // delivered.
    QTest::newRow("stall at the end of data") << "starttls" << "utilizador" << false << false << true << 1
                                              << "ana@exemplo.pt" << qv::mail::NoReplyMessage() << false;
}

void TstSmtpSession::againstSink()
{
    if (!m_haveSink)
        QSKIP("python3-aiosmtpd is not installed");
    QFETCH(QString, tls);
    QFETCH(QString, user);
    QFETCH(bool, refuseLogin);
    QFETCH(bool, untrusted);
    QFETCH(bool, trustCa);
    QFETCH(int, stallAt);
    QFETCH(QString, rcpt);
    QFETCH(QString, outcomeStart);
    QFETCH(bool, authenticated);

    SmtpSink::Options o;
    o.tls = tls;
    o.user = QStringLiteral("utilizador");
    o.password = QStringLiteral("pässwörd secreta");
    o.refuseLogin = refuseLogin;
    o.untrusted = untrusted;
    o.stallAt = stallAt;
    o.refuseRcpt = {QStringLiteral("recusado@exemplo.pt")};
    // A row without a login also needs a sink without a user.
    if (user.isEmpty())
        o.user.clear();
    SmtpSink sink(o);
    QVERIFY2(sink.start(), qPrintable(sink.error()));

    SmtpAccount acc;
    acc.host = QStringLiteral("127.0.0.1");
    acc.port = QString::number(sink.port());
    // The sink's port is whatever was free and not 465, so TLS from the first byte has to be asked
    // for explicitly.
    acc.implicitTls = tls == QLatin1String("implicit");
    acc.user = user;
    acc.password = o.password;
    // A plain server shows no certificate, so there is no file to pass on.
    acc.caFile = trustCa && tls != QLatin1String("none") ? sink.caFile() : QString();
    SmtpSession session;
    // Far below the default of 120 s, so that the stalled row ends quickly, yet long enough for a
    // TLS handshake and login on the loopback.
    session.setReplyTimeout(1500);
    const QString outcome = session.run(acc, QStringLiteral("eu@exemplo.pt"), {rcpt}, sampleMessage());

    QVERIFY(!session.busy());
    // Delivery needs an exact comparison: every text starts with an empty one, so startsWith would
    // accept any failure here.
    if (outcomeStart.isEmpty()) {
        QCOMPARE(outcome, QString());
        QVERIFY(sink.waitForCount(1));
        const QJsonObject rec = sink.record(1);
        QCOMPARE(rec.value(QStringLiteral("rcpt_tos")).toArray().first().toString(), rcpt);
        QCOMPARE(rec.value(QStringLiteral("tls")).toBool(), tls != QLatin1String("none"));
        QCOMPARE(rec.value(QStringLiteral("auth_user")).toString(), authenticated ? user : QString());
        QVERIFY(rec.value(QStringLiteral("defects")).toArray().isEmpty());
        QVERIFY(!rec.value(QStringLiteral("helo")).toString().isEmpty());
    } else {
        QVERIFY2(outcome.startsWith(outcomeStart), qPrintable(outcome));
        // Gives a message that was wrongly let through time to reach the sink before the count is
        // taken.
        QTest::qWait(100);
        QCOMPARE(sink.count(), 0);
    }
}

void TstSmtpSession::scriptedPeer_data()
{
    QTest::addColumn<QByteArrayList>("greeting");
    QTest::addColumn<QString>("when");       // command whose answer is replaced
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("verbs");  // commands the peer got

    const QStringList full{"EHLO", "MAIL", "RCPT", "DATA", ".", "QUIT"};
    // The cuts fall inside the code ("22", "0 peer"), inside a parameter ("10", "00") and inside a
    // keyword ("8BIT", "MIME"). A session that judged a reply before its last line was complete
    // would stumble here.
    QTest::newRow("greeting and EHLO reply split and multi-line")
        << QByteArrayList{"22", "0 peer", " ready\r\n"} << "EHLO"
        << QByteArrayList{"250-peer\r\n250-SIZE 10", "00\r\n250 8BIT", "MIME\r\n"} << "" << "" << full;
    // Only EHLO is replaced; the HELO that follows gets the default 250, and the session carries
    // on as usual.
    QTest::newRow("EHLO refused: HELO with the host")
        << QByteArrayList{"220 old\r\n"} << "EHLO" << QByteArrayList{"502 5.5.2 not implemented\r\n"} << "" << ""
        << QStringList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", ".", "QUIT"};
    // Both lines must come back with their line ends, and no command may follow a greeting that
    // refuses.
    QTest::newRow("greeting refused: the whole reply")
        << QByteArrayList{"421-busy\r\n", "421 try later\r\n"} << "" << QByteArrayList{} << "" << "421-busy\r\n421 try later\r\n"
        << QStringList{};
    // After the refusal neither DATA nor QUIT is sent; the session ends there with the reply as
    // its outcome.
    QTest::newRow("recipient refused, multi-line") << QByteArrayList{"220 ok\r\n"} << "RCPT"
                                                   << QByteArrayList{"550-no such\r\n550 user here\r\n"} << ""
                                                   << "550-no such\r\n550 user here\r\n"
                                                   << QStringList{"EHLO", "MAIL", "RCPT"};
    // 354 is a good answer to DATA but not to MAIL, so a check for "anything below 400" would not
    // be enough.
    QTest::newRow("a code of another step is not accepted")
        << QByteArrayList{"220 ok\r\n"} << "MAIL" << QByteArrayList{"354 go on\r\n"} << "" << "354 go on\r\n"
        << QStringList{"EHLO", "MAIL"};
    // The close comes in place of the answer to ".", so the message was sent but never accepted.
    QTest::newRow("close before the end of data is accepted")
        << QByteArrayList{"220 ok\r\n"} << "." << QByteArrayList{"CLOSE"} << "" << qv::mail::ClosedEarlyMessage()
        << QStringList{"EHLO", "MAIL", "RCPT", "DATA", "."};
    QTest::newRow("no reply within the time limit")
        << QByteArrayList{"220 ok\r\n"} << "." << QByteArrayList{"SILENT"} << "" << qv::mail::NoReplyMessage()
        << QStringList{"EHLO", "MAIL", "RCPT", "DATA", "."};
    // The same close one step later changes nothing: the "." was answered with 250, and the
    // message is already delivered.
    QTest::newRow("close after the end of data is accepted")
        << QByteArrayList{"220 ok\r\n"} << "QUIT" << QByteArrayList{"CLOSE"} << "" << "" << full;
    // The peer must see EHLO and nothing more, which shows that the refusal is the session's own.
    QTest::newRow("a login but no STARTTLS offered: 535, no AUTH")
        << QByteArrayList{"220 ok\r\n"} << "" << QByteArrayList{} << "utilizador" << qv::mail::NoTlsForLoginMessage()
        << QStringList{"EHLO"};
}

void TstSmtpSession::scriptedPeer()
{
    QFETCH(QByteArrayList, greeting);
    QFETCH(QString, when);
    QFETCH(QByteArrayList, pieces);
    QFETCH(QString, user);
    QFETCH(QString, outcome);
    QFETCH(QStringList, verbs);

    ScriptedPeer peer;
    peer.greeting = greeting;
    // A copy of the default answers, taken before they are replaced, so that the other commands
    // still get them.
    const auto normal = peer.answer;
    peer.answer = [&](const QByteArray& cmd) {
        // A command matches when it is the whole line or is followed by a blank or colon: "MAIL"
        // catches "MAIL FROM:<...>", "." only the end of data. An empty name replaces nothing.
        if (!when.isEmpty() && (cmd == when.toLatin1() || cmd.startsWith(when.toLatin1() + ' ')
                                || cmd.startsWith(when.toLatin1() + ':')))
            return pieces;
        return normal(cmd);
    };
    SmtpAccount acc;
    acc.host = QStringLiteral("127.0.0.1");
    acc.port = peer.port();
    acc.user = user;
    acc.password = QStringLiteral("segredo");
    SmtpSession session;
    // Must stay well above the pauses between pieces, 80 ms for three of them, or a slow but
    // complete reply would count as none.
    session.setReplyTimeout(700);
    session.setHeloName(QStringLiteral("posto1.exemplo.pt"));
    QCOMPARE(session.run(acc, QStringLiteral("eu@exemplo.pt"), {QStringLiteral("ana@exemplo.pt")}, sampleMessage()),
             outcome);
    // Lets the peer read what the session wrote last, such as QUIT, before its list is compared.
    QTest::qWait(150);
    // The leading :: reaches the helper function, which the fetched column of the same name hides
    // here.
    QCOMPARE(::verbs(peer.commands), verbs);
    if (!peer.commands.isEmpty()) {
        // mid(5) skips "EHLO ", leaving the name set above.
        QCOMPARE(peer.commands.first().mid(5), QByteArray("posto1.exemplo.pt"));
        QVERIFY(!peer.commands.join().contains("c2VncmVkbw")); // the password's Base64 never goes out
    }
}

void TstSmtpSession::wireLines()
{
    // Byte-exact: the peer sees dot-stuffed lines, headers folded at a blank, body lines broken
    // beyond 998 octets, and a message that ends without a line break closed properly, with an empty
    // line before the closing ".".
    const QByteArray longHeader = "X-Long: " + QByteArray(600, 'a') + ' ' + QByteArray(600, 'b');
    // 990 + 1 + 20 + 1000 = 2011 octets with a single blank, so the line must be broken once at
    // the blank and once more in the middle of a run without any.
    const QByteArray longBody = QByteArray(990, 'c') + " " + QByteArray(20, 'd') + QByteArray(1000, 'e');
    // All breaks are bare LF and the last line has none, so the conversion to CR LF and the
    // closing of the message are covered too.
    const QByteArray message = "Subject: t\n" + longHeader + "\n\n.\n..x\n.linha\n" + longBody + "\nfim";
    ScriptedPeer peer;
    SmtpAccount acc;
    acc.host = QStringLiteral("127.0.0.1");
    acc.port = peer.port();
    SmtpSession session;
    QCOMPARE(session.run(acc, QStringLiteral("eu@exemplo.pt"), {QStringLiteral("ana@exemplo.pt")}, message), QString());
    // The header folds before its blank, which then starts the next line, so unfolding gives the
    // old value back. In the body the first line is 990 + 1 octets with the blank kept, the second
    // 20 + 978 = 998, and the last 22 of the 1000 "e" follow. Each line that began with a dot has
    // one dot more.
    const QByteArray expected = "Subject: t\r\nX-Long: " + QByteArray(600, 'a') + "\r\n " + QByteArray(600, 'b')
        + "\r\n\r\n..\r\n...x\r\n..linha\r\n" + QByteArray(990, 'c') + " \r\n" + QByteArray(20, 'd')
        + QByteArray(978, 'e') + "\r\n" + QByteArray(22, 'e') + "\r\nfim\r\n\r\n";
    QCOMPARE(peer.data, expected);
    // 1000 is the limit with CR LF counted. Splitting removes the LF only, so the longest line
    // here measures 998 + 1 = 999.
    for (const QByteArray& line : peer.data.split('\n'))
        QVERIFY(line.size() <= 1000);

    // A UTF-8 character is never cut in two.
    const QByteArray accents = QByteArray(997, 'x') + "\xc3\xa1" + "y";
    // The "á" takes octets 998 and 999, so a cut at 998 would fall between its two bytes; the line
    // ends after 997 instead, and both bytes open the next one.
    const QByteArray wire = qv::mail::DataForWire("H: 1\r\n\r\n" + accents + "\r\n");
    QCOMPARE(wire, "H: 1\r\n\r\n" + QByteArray(997, 'x') + "\r\n\xc3\xa1y\r\n\r\n.\r\n");
}

void TstSmtpSession::dateOffsets_data()
{
    // The values carry no zone and are therefore local times, so the expected offsets hold only
    // under the time zone named below.
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QByteArray>("header");
    // The tests run with TZ=Europe/Lisbon: winter is UTC, summer one hour ahead.
    QTest::newRow("winter") << QDateTime(QDate(2025, 1, 5), QTime(9, 7, 3)) << QByteArray("Sun, 5 Jan 2025 09:07:03 +0000");
    // The clock shows 18:30 both in the value and in the header: the offset is added and the time
    // is not converted to UTC.
    QTest::newRow("summer") << QDateTime(QDate(2025, 8, 14), QTime(18, 30, 0)) << QByteArray("Thu, 14 Aug 2025 18:30:00 +0100");
    // Summer time began the day before, on Sunday 30 March 2025, so the first midnight after it
    // must already carry +0100.
    QTest::newRow("day after the change") << QDateTime(QDate(2025, 3, 31), QTime(0, 0, 0))
                                          << QByteArray("Mon, 31 Mar 2025 00:00:00 +0100");
}

void TstSmtpSession::dateOffsets()
{
    QFETCH(QDateTime, when);
    QFETCH(QByteArray, header);
    // The winter row also shows that the day has no leading zero while hours, minutes and seconds
    // do.
    QCOMPARE(qv::mail::DateHeader(when), header);
}

void TstSmtpSession::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("smtp"); // empty: refused
    QTest::newRow("plain") << "ana@exemplo.pt" << QByteArray("ana@exemplo.pt");
    QTest::newRow("dots and plus") << "ana.maria+news@sub.exemplo.pt" << QByteArray("ana.maria+news@sub.exemplo.pt");
    // A domain has an ASCII form for its accents, so it is translated; the local part has none,
    // and the accented one further down is refused.
    QTest::newRow("accented domain in ACE") << "ana@joão.pt" << QByteArray("ana@xn--joo-nla.pt");
    QTest::newRow("address literal") << "ana@[127.0.0.1]" << QByteArray("ana@[127.0.0.1]");
    QTest::newRow("two @") << "ana@@x" << QByteArray();
    QTest::newRow("no domain") << "ana@" << QByteArray();
    QTest::newRow("no local part") << "@exemplo.pt" << QByteArray();
    QTest::newRow("blank inside") << "ana maria@exemplo.pt" << QByteArray();
    // Put into RCPT TO:<...> as it stands, this text would close the address, end the line and add
    // a second command, so it must be refused before it reaches the wire.
    QTest::newRow("command smuggled") << "ana@x.pt>\r\nRCPT TO:<b@y.pt" << QByteArray();
    // Only a bare address is accepted; a display name belongs to the header, and a list has to be
    // split beforehand.
    QTest::newRow("display name") << "Ana <ana@exemplo.pt>" << QByteArray();
    QTest::newRow("two addresses") << "ana@x.pt,rui@x.pt" << QByteArray();
    // Two dots in a row leave an empty piece between them, which the unquoted form of a local part
    // does not allow.
    QTest::newRow("double dot") << "ana..m@exemplo.pt" << QByteArray();
    QTest::newRow("accented local part") << "joão@exemplo.pt" << QByteArray();
    // A domain label may not begin with a hyphen.
    QTest::newRow("hyphen label") << "ana@-x.pt" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void TstSmtpSession::addresses()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, smtp);
    // An empty result is how SmtpAddress refuses, so a caller has to test for it before building a
    // command.
    QCOMPARE(qv::mail::SmtpAddress(address), smtp);
}

// No window is involved, but sockets and timers still need the event loop of a QCoreApplication.
QTEST_GUILESS_MAIN(TstSmtpSession)
#include "tst_smtpsession.moc"
