// QvCampaignBench: a campaign of 1,000 recipients (a template with 10 merged lines and a 100 kB
// attachment, values read from the database) through the loopback sink, against a plain client that
// sends the same messages already merged over one bare SMTP dialogue each, on SQLite and (under the test
// command's cluster variables) PostgreSQL. Both sides run in turn until each has run a second; prints both
// (median) times and the ratio (target at most 2). QV_BENCH_BACKEND names one backend.
#include "benchreport.h"
#include "campaignrecipients.h"
#include "campaignsender.h"
#include "mime.h"
#include "smtpsink.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRecipients = 1000;

// Builds a two-part multipart message with CRLF line ends. The text part is declared
// quoted-printable, so each merge has to decode, replace and encode again, while the PDF part has
// to pass through unchanged.
QByteArray makeTemplate()
{
    QByteArray t = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\n"
                   "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    // Ten lines with three tokens each make 30 replacements per message.
    for (int i = 0; i < 10; ++i)
        t += "Linha " + QByteArray::number(i) + ": <<nome_union>> / <<email>> / <<localidade>>\r\n";
    // 102,400 bytes whose values run through 0 to 250 in a scattered order: i = 1 gives 131, i = 2
    // gives 262 % 251 = 11.
    QByteArray pdf(100 * 1024, '\0');
    for (int i = 0; i < pdf.size(); ++i)
        pdf[i] = char((i * 131) % 251);
    // The closing delimiter follows the encoded attachment directly, so EncodeBase64Lines has to
    // end its output with a line break.
    t += "\r\n--b1\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"f.pdf\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n"
        + qv::mail::EncodeBase64Lines(pdf) + "--b1--\r\n";
    return t;
}

// Reads one whole SMTP reply and compares only the first digit of its last line with code.
// "250-SIZE" has a '-' in fourth place and is skipped as a continuation; "250 OK" ends the reply
// and matches '2'. Thirty seconds without data count as failure.
bool readReply(QTcpSocket& s, char code)
{
    QByteArray line;
    for (;;) {
        while (!s.canReadLine())
            if (!s.waitForReadyRead(30000))
                return false;
        line = s.readLine();
        // The length test comes first so that at(3) stays in range; a shorter line ends the reply.
        if (line.size() < 4 || line.at(3) != '-')
            return line.startsWith(code);
    }
}

/** One bare SMTP dialogue for a ready message. */
bool plainSend(int port, const QByteArray& to, const QByteArray& wire)
{
    // Each message gets its own connection, so connecting and greeting are part of the time
    // measured for the plain client.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(10000) || !readReply(s, '2'))
        return false;
    // Waits for the reply before the next command goes out; nothing is pipelined.
    auto cmd = [&](const QByteArray& c, char code) {
        s.write(c + "\r\n");
        return readReply(s, code);
    };
    if (!cmd("EHLO bench", '2') || !cmd("MAIL FROM:<geral@associacao.pt>", '2') || !cmd("RCPT TO:<" + to + ">", '2')
        || !cmd("DATA", '3'))
        return false;
    // The bytes go out as they stand, so the end-of-data mark must already be in them; run()
    // prepares them with DataForWire.
    s.write(wire);
    if (!readReply(s, '2'))
        return false;
    // The message was accepted with the reply before this, so the answer to QUIT does not change
    // the result.
    cmd("QUIT", '2');
    return true;
}

// Measures one backend. The result is false only when no measurement was possible; a ratio above
// the target is reported through Verdict and still returns true, so it does not change the exit
// code.
bool run(const QString& backend, const QString& tplPath, const QByteArray& tpl)
{
    const QString job = QStringLiteral("e-mail campaign");
    const QString size = qv::test::bench::Count(kRecipients) + QStringLiteral(" recipients");
    const QString goal = QStringLiteral("<= 2x");
    // Records a failed verdict and returns false, so that each early exit still leaves a result
    // line for this backend.
    const auto failed = [&](const QString& why) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(backend), qPrintable(why));
        qv::test::bench::Verdict(job, backend, size, QStringLiteral("failed"), QStringLiteral("-"), goal, false);
        return false;
    };
    qv::test::TestDatabase db(backend);
    if (!db.ok())
        return failed(QStringLiteral("database: ") + db.error());
    auto& c = db.connection();
    // The table stands in for the contacts view and needs every fixed contact column:
    // ReadMergeValues fails when one is absent. Only "tipo" may be missing, as it has a filler.
    if (c.Execute(QStringLiteral("CREATE TABLE benchVista (contacto_id INTEGER, nome_union TEXT, email TEXT, newsletter INTEGER, "
                                 "no_contribuinte TEXT, chave TEXT, genero_descrit TEXT, descrit TEXT, morada TEXT, cod_postal TEXT, "
                                 "localidade TEXT, telefone TEXT, created_by TEXT, modified_by TEXT, created_date TEXT, modified_date TEXT)"))
        < 0)
        return failed(c.LastErrorText());
    // One transaction spares a commit per row. A row that did not go in would show in the row
    // count checked after FillRecipients.
    c.BeginTrans();
    for (int i = 1; i <= kRecipients; ++i)
        c.Execute(QStringLiteral("INSERT INTO benchVista (contacto_id, nome_union, email, newsletter, localidade) VALUES (?, ?, ?, 1, 'Porto')"),
                  {i, QStringLiteral("Destinatário %1").arg(i), QStringLiteral("d%1@exemplo.pt").arg(i)});
    if (!c.CommitTrans())
        return failed(c.LastErrorText());

    // Each side talks to its own sink, without TLS, so encryption adds no time to either.
    qv::test::SmtpSink::Options o;
    o.tls = QStringLiteral("none");
    qv::test::SmtpSink campaignSink(o), plainSink(o);
    if (!campaignSink.start() || !plainSink.start())
        return failed(QStringLiteral("sink: ") + campaignSink.error());

    emails::RecipientModel model;
    emails::RecipientSource src;
    src.kind = emails::RecipientSource::All;
    src.view = QStringLiteral("benchVista");
    QString message, error;
    if (!emails::FillRecipients(c, src, model, &message, &error) || model.rowCount() != kRecipients)
        return failed(QStringLiteral("recipients: ") + message + error);
    emails::CampaignSender sender(&model, &c);
    // Keys are '#' plus contacto_id, since the view has that column: "#17" becomes 17.
    sender.mergeValues = [&c](const emails::RecipientRow& r) {
        return emails::ReadMergeValues(c, QStringLiteral("benchVista"), r.key.mid(1).toLongLong());
    };
    emails::SenderSettings s;
    s.own.host = QStringLiteral("127.0.0.1");
    s.own.port = QString::number(campaignSink.port());
    s.emissor = QStringLiteral("Associação");
    s.emissorEmail = QStringLiteral("geral@associacao.pt");
    s.subject = QStringLiteral("Boletim");
    s.templatePath = tplPath;

    // The same messages, merged beforehand, for the plain client.
    QList<QPair<QByteArray, QByteArray>> ready;
    // Merging happens here, outside the plain client's clock, through the same two functions the
    // templates are made for; the campaign's own merging is timed.
    for (int i = 0; i < model.rowCount(); ++i) {
        const auto values = emails::ReadMergeValues(c, QStringLiteral("benchVista"), model.row(i).key.mid(1).toLongLong());
        emails::CampaignHeaders h{s.emissor, s.emissorEmail, model.row(i).email, s.subject, QDateTime::currentDateTime()};
        ready.append({model.row(i).email.toLatin1(), qv::mail::DataForWire(emails::BuildCampaignMessage(tpl, h, &values))});
    }

    int sent = 0, plainSent = 0;
    const auto campaign = [&] {
        // Rows left at Ok by the previous round would be counted as sent in this one, so they are
        // reset before the clock starts.
        for (int i = 0; i < model.rowCount(); ++i)
            model.setStatus(i, emails::Status::Waiting());
        QElapsedTimer t;
        t.start();
        sender.run(s);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        sent = 0;
        for (int i = 0; i < model.rowCount(); ++i)
            sent += model.row(i).status == emails::Status::Ok();
        // A negative time stands for a round in which not every message went out.
        return sent == kRecipients ? ms : -1.0;
    };
    const auto plain = [&] {
        QElapsedTimer t;
        t.start();
        plainSent = 0;
        for (const auto& m : ready)
            plainSent += plainSend(plainSink.port(), m.first, m.second);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        return plainSent == kRecipients ? ms : -1.0;
    };
    double plainMs = 0, campaignMs = 0;
    if (!qv::test::bench::MedianPair(plain, campaign, &plainMs, &campaignMs))
        return failed(QStringLiteral("sent %1 and %2 of %3").arg(sent).arg(plainSent).arg(kRecipients));
    // Campaign time over plain time: 1,500 ms against 1,000 ms gives 1.50, within the target.
    const double ratio = campaignMs / plainMs;
    std::printf("%s campaign: %d of %d sent in %.0f ms (median)\n", qPrintable(backend), sent, kRecipients, campaignMs);
    std::printf("%s plain client: %d of %d sent in %.0f ms (median)\n", qPrintable(backend), plainSent, kRecipients, plainMs);
    std::printf("%s ratio %.2f (target <= 2): %s\n", qPrintable(backend), ratio, ratio <= 2.0 ? "OK" : "ABOVE TARGET");
    qv::test::bench::Verdict(job, backend, size, qv::test::bench::Ms(plainMs), qv::test::bench::Times(ratio), goal, ratio <= 2.0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qv::test::SandboxDirs sandbox;
    QTemporaryDir dir;
    const QString tplPath = dir.filePath(QStringLiteral("bench.eml"));
    const QByteArray tpl = makeTemplate();
    QFile f(tplPath);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(tpl);
    // Closed before any run, because the sender is given only the path and reads the bytes from
    // disk.
    f.close();
    bool ok = true;
    // run() stands before "&& ok" so that a failed backend does not keep the next one from
    // running.
    for (const QString& backend : qv::test::bench::Backends())
        ok = run(backend, tplPath, tpl) && ok;
    return ok ? 0 : 1;
}
