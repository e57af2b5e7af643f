// QvCampaignBench: a campaign of 1,000 recipients (a template with 10 merged lines and a 100 kB
// attachment, values read from a SQLite file) through the loopback sink, against a plain client that
// sends the same messages already merged over one bare SMTP dialogue each. Prints both times and the
// ratio (target at most 2).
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

QByteArray makeTemplate()
{
    QByteArray t = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\n"
                   "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n";
    for (int i = 0; i < 10; ++i)
        t += "Linha " + QByteArray::number(i) + ": <<nome_union>> / <<email>> / <<localidade>>\r\n";
    QByteArray pdf(100 * 1024, '\0');
    for (int i = 0; i < pdf.size(); ++i)
        pdf[i] = char((i * 131) % 251);
    t += "\r\n--b1\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"f.pdf\"\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n"
        + qv::mail::EncodeBase64Lines(pdf) + "--b1--\r\n";
    return t;
}

bool readReply(QTcpSocket& s, char code)
{
    QByteArray line;
    for (;;) {
        while (!s.canReadLine())
            if (!s.waitForReadyRead(30000))
                return false;
        line = s.readLine();
        if (line.size() < 4 || line.at(3) != '-')
            return line.startsWith(code);
    }
}

/** One bare SMTP dialogue for a ready message. */
bool plainSend(int port, const QByteArray& to, const QByteArray& wire)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!s.waitForConnected(10000) || !readReply(s, '2'))
        return false;
    auto cmd = [&](const QByteArray& c, char code) {
        s.write(c + "\r\n");
        return readReply(s, code);
    };
    if (!cmd("EHLO bench", '2') || !cmd("MAIL FROM:<geral@associacao.pt>", '2') || !cmd("RCPT TO:<" + to + ">", '2')
        || !cmd("DATA", '3'))
        return false;
    s.write(wire);
    if (!readReply(s, '2'))
        return false;
    cmd("QUIT", '2');
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qv::test::SandboxDirs sandbox;
    qv::test::TestDatabase db(QStringLiteral("sqlite"));
    if (!db.ok()) {
        std::fprintf(stderr, "database: %s\n", qPrintable(db.error()));
        return 1;
    }
    auto& c = db.connection();
    c.Execute(QStringLiteral("CREATE TABLE benchVista (contacto_id INTEGER, nome_union TEXT, email TEXT, newsletter INTEGER, "
                             "no_contribuinte TEXT, chave TEXT, genero_descrit TEXT, descrit TEXT, morada TEXT, cod_postal TEXT, "
                             "localidade TEXT, telefone TEXT, created_by TEXT, modified_by TEXT, created_date TEXT, modified_date TEXT)"));
    c.BeginTrans();
    for (int i = 1; i <= kRecipients; ++i)
        c.Execute(QStringLiteral("INSERT INTO benchVista (contacto_id, nome_union, email, newsletter, localidade) VALUES (?, ?, ?, 1, 'Porto')"),
                  {i, QStringLiteral("Destinatário %1").arg(i), QStringLiteral("d%1@exemplo.pt").arg(i)});
    c.CommitTrans();

    QTemporaryDir dir;
    const QString tplPath = dir.filePath(QStringLiteral("bench.eml"));
    const QByteArray tpl = makeTemplate();
    QFile f(tplPath);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(tpl);
    f.close();

    qv::test::SmtpSink::Options o;
    o.tls = QStringLiteral("none");
    qv::test::SmtpSink campaignSink(o), plainSink(o);
    if (!campaignSink.start() || !plainSink.start()) {
        std::fprintf(stderr, "sink: %s\n", qPrintable(campaignSink.error()));
        return 1;
    }

    emails::RecipientModel model;
    emails::RecipientSource src;
    src.kind = emails::RecipientSource::All;
    src.view = QStringLiteral("benchVista");
    QString message, error;
    if (!emails::FillRecipients(c, src, model, &message, &error))
        return 1;
    emails::CampaignSender sender(&model, &c);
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

    QElapsedTimer t;
    t.start();
    sender.run(s);
    const qint64 campaignMs = t.elapsed();
    int ok = 0;
    for (int i = 0; i < model.rowCount(); ++i)
        ok += model.row(i).status == emails::Status::Ok();

    // The same messages, merged beforehand, through the plain client.
    QList<QPair<QByteArray, QByteArray>> ready;
    for (int i = 0; i < model.rowCount(); ++i) {
        const auto values = emails::ReadMergeValues(c, QStringLiteral("benchVista"), model.row(i).key.mid(1).toLongLong());
        emails::CampaignHeaders h{s.emissor, s.emissorEmail, model.row(i).email, s.subject, QDateTime::currentDateTime()};
        ready.append({model.row(i).email.toLatin1(), qv::mail::DataForWire(emails::BuildCampaignMessage(tpl, h, &values))});
    }
    t.restart();
    int plainOk = 0;
    for (const auto& m : ready)
        plainOk += plainSend(plainSink.port(), m.first, m.second);
    const qint64 plainMs = t.elapsed();

    const double ratio = plainMs > 0 ? double(campaignMs) / double(plainMs) : 0;
    std::printf("campaign: %d of %d sent in %lld ms\n", ok, kRecipients, static_cast<long long>(campaignMs));
    std::printf("plain client: %d of %d sent in %lld ms\n", plainOk, kRecipients, static_cast<long long>(plainMs));
    std::printf("ratio %.2f (target <= 2): %s\n", ratio, ratio <= 2.0 ? "OK" : "ABOVE TARGET");
    return ok == kRecipients && plainOk == kRecipients ? 0 : 1;
}
