// The compose seam's SMTP transport against the loopback sink (settings of the Email key, protected
// password, attachments, receipt), its refusals, and the compose dialog with a recording transport.
#include "composedialog.h"
#include "faultlog.h"
#include "mime.h"
#include "protectedpassword.h"
#include "registrystore.h"
#include "smtpsink.h"
#include "smtptransport.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace qv::mail;

namespace {

// Takes the place of SMTP in the dialog test: a message is kept in sent, or turned down with the
// text in refuse while that is not empty. Changing refuse between two clicks takes the same dialog
// from a failed send to a good one. The error pointer is written unchecked, so the caller must
// pass one.
class RecordingTransport : public Transport {
public:
    QList<Message> sent;
    QString refuse;
    bool Send(const Message& m, QString* error) override
    {
        if (!refuse.isEmpty()) {
            *error = refuse;
            return false;
        }
        sent.append(m);
        return true;
    }
};

// A failing QVERIFY leaves only this helper: the test is marked as failed, but its remaining lines
// still run. The tests create their SandboxDirs before the first call.
void setEmail(const QString& name, const QString& value)
{
    QVERIFY(qv::RegistryStore::SetText(EmailKeyPath(), name, value));
}

} // namespace

// QtTest runs the private slots in this order and feeds each slot the rows of its namesake ending
// in _data. The first three tests work on the mail path without a window; the last drives the
// dialog without a server.
class TstMailTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsThroughTheSink();
    void refusals_data();
    void refusals();
    void recipientName_data();
    void recipientName();
    void composeDialog();
};

void TstMailTransport::sendsThroughTheSink()
{
    // Declared first and therefore destroyed last, after the sink and the temporary files.
    qv::test::SandboxDirs sandbox;
    qv::test::SmtpSink::Options o;
    o.user = QStringLiteral("clerk");
    o.password = QStringLiteral("pässwörd-7");
    qv::test::SmtpSink sink(o);
    // The sink depends on tools outside this program, so a machine without them skips the test
    // instead of failing it.
    if (!sink.start())
        QSKIP(qPrintable(QStringLiteral("SMTP sink unavailable: ") + sink.error()));

    setEmail(QStringLiteral("Emissor"), QStringLiteral("Associação São João"));
    setEmail(QStringLiteral("EmissorEmail"), QStringLiteral("geral@associacao.pt"));
    setEmail(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    setEmail(QStringLiteral("TCPPort"), QString::number(sink.port()));
    setEmail(QStringLiteral("Username"), o.user);
    // Stored in protected form, so the send succeeds only if the transport opens it again; the
    // accented characters also put its UTF-8 encoding to the test.
    const QString stored = ProtectPassword(o.password);
    setEmail(QStringLiteral("Password"), stored);
    setEmail(QStringLiteral("CertificadoCA"), sink.caFile());

    QTemporaryDir files;
    // The accent and the cedilla force the percent-encoded form of the file name parameter.
    const QString doc = files.filePath(QStringLiteral("Relatório ç.doc"));
    QByteArray body;
    // 7 and 256 share no factor, so the values run through all 256 bytes before repeating: 78 full
    // rounds and 32 bytes more. NUL, CR and LF are thus among the bytes that Base64 must carry
    // unchanged.
    for (int i = 0; i < 20000; ++i)
        body += char(i * 7 % 256);
    QFile f(doc);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(body);
    f.close();

    Message m;
    m.to = QStringLiteral("ana@exemplo.pt; rui@exemplo.pt");
    m.subject = QStringLiteral("Extrato de Conta Nº 12");
    // The breaks are LF CR, which must each become one CR LF, and one line is a lone ".", which
    // would end the message early if it went out unstuffed.
    m.text = QStringLiteral("Exmos Senhores,\n\rSegue o extrato.\n\r.\n\rCumprimentos");
    // a temporary file sent under the name the caller gives it
    const QString temporary = files.filePath(QStringLiteral("qv_extrato_8812.tmp"));
    QFile t(temporary);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("{\\rtf1 extrato}");
    t.close();
    m.attachments = {doc, temporary};
    // Runs parallel to the attachments; an empty entry means the file goes out under its own name.
    m.attachmentNames = {QString(), QStringLiteral("Documento.doc")};
    m.returnReceipt = true;
    // Built without a reader, so it reads the registry values that setEmail wrote above.
    SmtpTransport transport;
    QString error;
    QVERIFY2(transport.Send(m, &error), qPrintable(error));

    QVERIFY(sink.waitForCount(1));
    const QJsonObject rec = sink.record(1);
    QCOMPARE(rec.value(QStringLiteral("defects")).toArray().size(), 0);
    QCOMPARE(rec.value(QStringLiteral("auth_user")).toString(), o.user);
    // One To text with two addresses has to become two RCPT commands.
    QCOMPARE(rec.value(QStringLiteral("rcpt_tos")).toArray().size(), 2);
    QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("From")), QStringLiteral("Associação São João <geral@associacao.pt>"));
    QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("Subject")), m.subject);
    // The receipt goes to the sender's address alone, without the display name that From carries.
    QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("Disposition-Notification-To")), QStringLiteral("<geral@associacao.pt>"));
    // The date is the current one, so the offset depends on the season: Lisbon is at +0000 in
    // winter and +0100 in summer.
    QVERIFY(qv::test::SmtpSink::Header(rec, QStringLiteral("Date")).endsWith(QLatin1String("+0000"))
            || qv::test::SmtpSink::Header(rec, QStringLiteral("Date")).endsWith(QLatin1String("+0100")));
    const QJsonArray parts = rec.value(QStringLiteral("parts")).toArray();
    // The text and the two attachments.
    QCOMPARE(parts.size(), 3);
    // The text ends without a line break because the CR LF before a boundary belongs to the
    // boundary, not to the part.
    QCOMPARE(parts.at(0).toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("Exmos Senhores,\r\nSegue o extrato.\r\n.\r\nCumprimentos"));
    QCOMPARE(parts.at(1).toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Relatório ç.doc"));
    // Comparing digests covers the content byte for byte, without carrying the file inside the
    // record.
    QCOMPARE(parts.at(1).toObject().value(QStringLiteral("sha256")).toString(),
             QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()));
    QCOMPARE(parts.at(2).toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Documento.doc"));
    // The file on disk ends in .tmp, so this type can only have come from the name given by the
    // caller.
    QCOMPARE(parts.at(2).toObject().value(QStringLiteral("content_type")).toString(), QStringLiteral("application/msword"));

    // The password, plain or in Base64, is in nothing the sink or the fault log holds.
    const QByteArray b64 = o.password.toUtf8().toBase64();
    QVERIFY(!sink.everything().contains(o.password.toUtf8()));
    QVERIFY(!sink.everything().contains(b64));
    QFile log(qv::FaultLogPath());
    // The log may not exist when nothing was logged, in which case there is nothing to search.
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray all = log.readAll();
        QVERIFY(!all.contains(o.password.toUtf8()) && !all.contains(b64));
    }
}

void TstMailTransport::refusals_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<QString>("message");
    // The rows differ in how far a send gets. This one stops at the first check, before recipients
    // or password are looked at.
    QTest::newRow("no server") << "" << "" << "ana@exemplo.pt" << ""
                               << "Não está configurado nenhum servidor de email.";
    // The prefix marks the value as protected, so it is not taken for a legacy plain password and
    // must be refused when it does not open.
    QTest::newRow("unreadable password") << "127.0.0.1" << "QVP1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==" << "ana@exemplo.pt"
                                         << "" << "A palavra-passe guardada não pode ser lida neste computador.";
    QTest::newRow("invalid address") << "127.0.0.1" << "" << "ana@@x" << "" << "Endereço de email inválido.";
    // Splits into no address at all, so it meets the check for an empty list and not the one for a
    // malformed address.
    QTest::newRow("no recipient") << "127.0.0.1" << "" << " ; " << ""
                                  << "Tem de indicar o endereço de email do destinatário.";
    // The last local step: settings, address and the empty password all pass, and building the
    // message is what fails.
    QTest::newRow("missing attachment") << "127.0.0.1" << "" << "ana@exemplo.pt" << "/nao/existe.pdf"
                                        << "Não foi possível ler o anexo '/nao/existe.pdf'.";
}

void TstMailTransport::refusals()
{
    QFETCH(QString, server);
    QFETCH(QString, password);
    QFETCH(QString, to);
    QFETCH(QString, attachment);
    QFETCH(QString, message);
    qv::test::SandboxDirs sandbox;
    // Set in every row, because an empty sender is refused with the same text as an empty server
    // and would hide which of them was missing.
    setEmail(QStringLiteral("EmissorEmail"), QStringLiteral("geral@associacao.pt"));
    setEmail(QStringLiteral("Servidor"), server);
    setEmail(QStringLiteral("TCPPort"), QStringLiteral("1")); // nothing may get as far as connecting
    setEmail(QStringLiteral("Username"), QStringLiteral("clerk"));
    setEmail(QStringLiteral("Password"), password);
    Message m;
    m.to = to;
    // An empty column stands for a message without attachments, not for one attachment with an
    // empty path.
    if (!attachment.isEmpty())
        m.attachments = {attachment};
    SmtpTransport transport;
    QString error;
    QVERIFY(!transport.Send(m, &error));
    QCOMPARE(error, message);
}

void TstMailTransport::recipientName_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("header");
    QTest::newRow("one address") << "ana@exemplo.pt" << "Ana Silva" << "\"Ana Silva\" <ana@exemplo.pt>";
    // The name travels as Base64 of its UTF-8 bytes: "João" is 4A 6F C3 A3 6F, which gives
    // Sm/Do28=.
    QTest::newRow("accented name") << "joao@exemplo.pt" << "João" << "=?UTF-8?B?Sm/Do28=?= <joao@exemplo.pt>";
    QTest::newRow("no name") << "ana@exemplo.pt" << "" << "<ana@exemplo.pt>";
    // One name cannot belong to two addresses, so it is dropped and not attached to the first.
    QTest::newRow("two addresses") << "ana@exemplo.pt; rui@exemplo.pt" << "Ana Silva" << "<ana@exemplo.pt>, <rui@exemplo.pt>";
}

void TstMailTransport::recipientName()
{
    QFETCH(QString, to);
    QFETCH(QString, name);
    QFETCH(QString, header);
    Message m;
    m.to = to;
    m.toName = name;
    QByteArray out;
    QString error;
    QVERIFY(BuildMessage(m, QString(), QStringLiteral("geral@associacao.pt"), QDateTime::currentDateTime(), &out, &error));
    // Splitting at LF leaves a CR at the end of each line; the trimming below takes it off, after
    // mid(4) has skipped "To: ".
    const QList<QByteArray> lines = out.split('\n');
    const auto found = std::find_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("To: "); });
    QVERIFY(found != lines.end());
    QCOMPARE(QString::fromLatin1(found->mid(4).trimmed()), header);
}

void TstMailTransport::composeDialog()
{
    // Collects what the dialog would tell the user, so the clicks below can be checked without
    // anyone answering a message box.
    qv::test::ScopedPrompter prompter;
    RecordingTransport recording;
    setTransport(&recording);
    Message m;
    m.to = QString();
    // A name without an address, which sets up the check on toName at the end.
    m.toName = QStringLiteral("Ana Silva");
    m.subject = QStringLiteral("Extrato de Conta Nº 7");
    m.text = QStringLiteral("linha 1\n\rlinha 2");
    m.attachments = {QStringLiteral("/tmp/Documento.doc"), QStringLiteral("/tmp/qv_extrato_8812.tmp")};
    m.attachmentNames = {QString(), QStringLiteral("Extrato.doc")};
    m.returnReceipt = true;

    ComposeDialog dlg;
    dlg.setMessage(m);
    // Widgets are looked up by object name, so renaming one in the dialog breaks this test.
    auto* to = dlg.findChild<QLineEdit*>(QStringLiteral("FXPara"));
    auto* send = dlg.findChild<QPushButton*>(QStringLiteral("cmdEnviar"));
    QVERIFY(to && send);
    // The LF CR of the message must show as one line break, not as an empty line between the two.
    QCOMPARE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("FXTexto"))->toPlainText(), QStringLiteral("linha 1\nlinha 2"));
    // Without a given name the list shows the file's own name, stripped of its folder; the second
    // entry shows the name given by the caller.
    QCOMPARE(dlg.findChild<QListWidget*>(QStringLiteral("FXAnexos"))->item(0)->text(), QStringLiteral("Documento.doc"));
    QCOMPARE(dlg.findChild<QListWidget*>(QStringLiteral("FXAnexos"))->item(1)->text(), QStringLiteral("Extrato.doc"));
    QVERIFY(dlg.findChild<QCheckBox*>(QStringLiteral("FXRecibo"))->isChecked());
    dlg.show();

    // No recipient, then a bad one: told, nothing sent, the dialog stays.
    QTest::mouseClick(send, Qt::LeftButton);
    to->setText(QStringLiteral("ana@@x"));
    QTest::mouseClick(send, Qt::LeftButton);
    // One message for each of the two clicks.
    QCOMPARE(prompter.p.messages().size(), 2);
    QCOMPARE(prompter.p.messages().at(0), QStringLiteral("Tem de indicar o endereço de email do destinatário."));
    QVERIFY(prompter.p.messages().at(1).startsWith(InvalidAddressMessage()));
    QVERIFY(recording.sent.isEmpty());

    // A failed send keeps the dialog open with the reason.
    to->setText(QStringLiteral("ana@exemplo.pt"));
    recording.refuse = QStringLiteral("550 no");
    QTest::mouseClick(send, Qt::LeftButton);
    // The transport's reason is shown after the dialog's own sentence, so the server's words reach
    // the user.
    QCOMPARE(prompter.p.messages().last(), QStringLiteral("Não foi possível enviar a mensagem.\n\nErro: 550 no"));
    QVERIFY(dlg.isVisible());

    recording.refuse.clear();
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Still one: the refused attempt above left nothing in the list.
    QCOMPARE(recording.sent.size(), 1);
    QCOMPARE(recording.sent.at(0).to, QStringLiteral("ana@exemplo.pt"));
    QCOMPARE(recording.sent.at(0).toName, QString()); // a name given with no address does not follow a typed one
    QCOMPARE(recording.sent.at(0).attachments, m.attachments);
    QCOMPARE(recording.sent.at(0).attachmentNames, m.attachmentNames);
    QCOMPARE(recording.sent.at(0).subject, m.subject);
    // The installed pointer refers to a local of this test, so it is taken back before that local
    // goes away.
    setTransport(nullptr);
}

// The dialog needs a full QApplication. The moc file is included below because the Q_OBJECT class
// lives in this source file.
QTEST_MAIN(TstMailTransport)
#include "tst_mailtransport.moc"
