// A recipient's campaign message from an ".eml" template: merge in each part's charset and encoding,
// the generated header lines, and what Python's email parser makes of it at the sink.
#include "campaignmessage.h"
#include "mime.h"
#include "smtpsession.h"
#include "smtpsink.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace emails;

namespace {

// telefone is empty on purpose: mergeText expects an empty value to come out as one space.
MergeValues values(const QString& nome, const QString& morada = QStringLiteral("Rua da Sé, 5"))
{
    MergeValues v;
    v.tokens = {{QStringLiteral("nome_union"), nome}, {QStringLiteral("morada"), morada},
                {QStringLiteral("cod_postal"), QStringLiteral("4050-123")}, {QStringLiteral("localidade"), QStringLiteral("Porto")},
                {QStringLiteral("telefone"), QString()}};
    return v;
}

QByteArray seed()
{
    QFile f(QStringLiteral(QV_EMAIL_SEED));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray pdfBytes()
{
    QByteArray pdf = "%PDF-1.4\n";
    // 31 is odd, so i * 31 runs through all 256 byte values before it repeats (0, 31, 62, ...).
    // CR, LF, NUL and bytes above 127 are thus all present, and damage to any of them on the way
    // changes the digest compared at the sink.
    for (int i = 0; i < 3000; ++i)
        pdf += char((i * 31) % 256);
    return pdf + "\n%%EOF\n";
}

/** The seed with a PDF attached: multipart/mixed around the seed's alternative part. */
QByteArray withAttachment()
{
    const QByteArray s = seed();
    // The seed needs CRLF line ends: the first empty line parts headers from body, and 4 is the
    // length of "\r\n\r\n".
    const int blank = int(s.indexOf("\r\n\r\n"));
    QByteArray head = s.left(blank);
    const QByteArray body = s.mid(blank + 4);
    // Some lines stand before MIME-Version and some after it, so the sink test covers both places
    // a template's own header can be dropped from.
    QByteArray out = "X-Unsent: 1\r\nMessage-ID: <modelo@exemplo.pt>\r\nMIME-Version: 1.0\r\nTo: antigo@exemplo.pt\r\n"
                     "Content-Type: multipart/mixed; boundary=\"=_qv_fora\"\r\nCc: copia@exemplo.pt\r\n\r\n"
                     "--=_qv_fora\r\n";
    // The seed's header is taken from its Content-Type on, which carries the inner boundary and so
    // makes the seed a nested part; lines before it are left out. head ends without a line break,
    // hence the two added here.
    out += head.mid(head.indexOf("Content-Type:")) + "\r\n\r\n" + body;
    out += "\r\n--=_qv_fora\r\nContent-Type: application/pdf; name=\"folheto.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"folheto.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    out += qv::mail::EncodeBase64Lines(pdfBytes());
    // A boundary must start a line, so EncodeBase64Lines has to end its output with a line break.
    out += "--=_qv_fora--\r\n";
    return out;
}

CampaignHeaders headers(const QString& to)
{
    CampaignHeaders h;
    h.senderName = QStringLiteral("Associação São João");
    h.fromAddress = QStringLiteral("geral@associacao.pt");
    h.to = to;
    h.subject = QStringLiteral("Promoção de Verão: ç");
    // Local time: the +0100 expected by the tests holds where July runs one hour ahead of UTC, as
    // in Lisbon.
    h.date = QDateTime(QDate(2025, 7, 1), QTime(10, 0));
    return h;
}

} // namespace

class TstCampaignMessage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsedAtTheSink();
    // Qt Test pairs this with mergeText by name and runs mergeText once for each of its rows.
    void mergeText_data();
    void mergeText();
    void headerBlock();
    void unmergedAndFailed();
};

// Sends two messages through SmtpSession to a local sink and checks them as a mail parser reads
// them back, not as raw bytes; headerBlock checks the bytes.
void TstCampaignMessage::parsedAtTheSink()
{
    qv::test::SmtpSink::Options o;
    o.user = QStringLiteral("clerk");
    o.password = QStringLiteral("segredo");
    qv::test::SmtpSink sink(o);
    if (!sink.start())
        QSKIP(qPrintable(QStringLiteral("SMTP sink unavailable: ") + sink.error()));
    qv::mail::SmtpAccount acc;
    acc.host = QStringLiteral("127.0.0.1");
    acc.port = QString::number(sink.port());
    acc.user = o.user;
    acc.password = o.password;
    acc.caFile = sink.caFile();

    const QByteArray tpl = withAttachment();
    // The first name tries an accent and an apostrophe, the second an ampersand, which has to
    // become &amp; in the HTML part and stay as it is in the plain one.
    const QList<QPair<QString, QString>> people{{QStringLiteral("João D'Almeida"), QStringLiteral("joao@exemplo.pt")},
                                                {QStringLiteral("Silva & Filhos"), QStringLiteral("silva@exemplo.pt")}};
    for (const auto& p : people) {
        const MergeValues v = values(p.first);
        const QByteArray msg = BuildCampaignMessage(tpl, headers(p.second), &v);
        qv::mail::SmtpSession s;
        QCOMPARE(s.run(acc, QStringLiteral("geral@associacao.pt"), {p.second}, msg), QString());
    }
    // Records are read only once both have arrived. They count from 1, so record i belongs to
    // people.at(i - 1).
    QVERIFY(sink.waitForCount(2));
    for (int i = 1; i <= 2; ++i) {
        const QJsonObject rec = sink.record(i);
        QVERIFY2(rec.value(QStringLiteral("defects")).toArray().isEmpty(), qPrintable(QString::number(i)));
        QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("From")), QStringLiteral("Associação São João <geral@associacao.pt>"));
        QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("Subject")), QStringLiteral("Promoção de Verão: ç"));
        QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("To")), people.at(i - 1).second);
        // The message itself says "1 Jul", as headerBlock shows; the two-digit day comes from the
        // sink writing out the parsed date. In the same way To loses its angle brackets.
        QCOMPARE(qv::test::SmtpSink::Header(rec, QStringLiteral("Date")), QStringLiteral("Tue, 01 Jul 2025 10:00:00 +0100"));
        QVERIFY(qv::test::SmtpSink::Header(rec, QStringLiteral("Cc")).isEmpty());         // the template's own lines never go
        QVERIFY(qv::test::SmtpSink::Header(rec, QStringLiteral("Message-ID")).isEmpty());
        QVERIFY(qv::test::SmtpSink::Header(rec, QStringLiteral("X-Unsent")).isEmpty());   // nor what stood before its MIME line
        const QJsonArray parts = rec.value(QStringLiteral("parts")).toArray();
        // Plain text, HTML and PDF: the multipart containers are not counted.
        QCOMPARE(parts.size(), 3);
        const QString plain = parts.at(0).toObject().value(QStringLiteral("text")).toString();
        const QString html = parts.at(1).toObject().value(QStringLiteral("text")).toString();
        QVERIFY2(plain.contains(QStringLiteral("Olá ") + people.at(i - 1).first + u','), qPrintable(plain));
        QVERIFY(plain.contains(QStringLiteral("Morada: Rua da Sé, 5, 4050-123 Porto")));
        QVERIFY(plain.contains(QStringLiteral("associação")));
        QVERIFY2(html.contains(QStringLiteral("4050-123 Porto</p>")), qPrintable(html)); // token across a soft break
        QCOMPARE(parts.at(2).toObject().value(QStringLiteral("sha256")).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(pdfBytes(), QCryptographicHash::Sha256).toHex()));
    }
    const QString html2 = sink.record(2).value(QStringLiteral("parts")).toArray().at(1).toObject().value(QStringLiteral("text")).toString();
    QVERIFY2(html2.contains(QStringLiteral("Olá Silva &amp; Filhos,")), qPrintable(html2));
}

void TstCampaignMessage::mergeText_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QByteArray>("merged");
    QTest::newRow("token in capitals") << QByteArray("A <<NOME_UNION>>.") << "Ana" << QByteArray("utf-8") << false
                                       << QByteArray("A Ana.");
    // In one HTML line the literal form takes the value raw and the entity form takes it escaped:
    // & gives &amp;, < gives &lt; and > gives &gt;.
    QTest::newRow("both forms, escaped in the HTML form")
        << QByteArray("<<nome_union>> / &lt;&lt;nome_union&gt;&gt;") << "Silva & <Filhos>" << QByteArray("utf-8") << true
        << QByteArray("Silva & <Filhos> / Silva &amp; &lt;Filhos&gt;");
    QTest::newRow("empty value is one space") << QByteArray("[<<telefone>>]") << "x" << QByteArray("utf-8") << false
                                              << QByteArray("[ ]");
    QTest::newRow("unknown token stays") << QByteArray("<<nada>>") << "x" << QByteArray("utf-8") << false
                                         << QByteArray("<<nada>>");
    // ç and ã are the single bytes E7 and E3 in iso-8859-1; UTF-8 bytes here would mean the
    // charset was ignored.
    QTest::newRow("value in the part's charset") << QByteArray("<<nome_union>>") << "Conceição" << QByteArray("iso-8859-1")
                                                 << false << QByteArray("Concei\xe7\xe3o");
    // The entity form writes these characters as decimal references: ç is U+00E7, which is 231,
    // and ã is U+00E3, which is 227.
    QTest::newRow("HTML outside its charset") << QByteArray("&lt;&lt;nome_union&gt;&gt;") << "Conceição"
                                              << QByteArray("iso-8859-1") << true << QByteArray("Concei&#231;&#227;o");
    // Inserted text is not searched again; a merge that did so would find the same token each
    // time.
    QTest::newRow("value holding its own token is not merged again")
        << QByteArray("<<nome_union>>") << "<<nome_union>>" << QByteArray("utf-8") << false << QByteArray("<<nome_union>>");
}

void TstCampaignMessage::mergeText()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, nome);
    QFETCH(QByteArray, charset);
    QFETCH(bool, html);
    QFETCH(QByteArray, merged);
    QCOMPARE(MergeText(line, values(nome), charset, html), merged);
}

void TstCampaignMessage::headerBlock()
{
    // The four lines, the MIME line after them, template bytes without tokens unchanged (a UTF-8
    // "Á", C3 81, that cp1252 lacks), merged values in an 8bit part.
    const QByteArray tpl = "From: x@y.pt\r\nSubject: velho\r\nMIME-Version: 1.0\r\nDate: Mon, 1 Jan 2024 00:00:00 +0000\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                           "\xc3\x81gua\r\nCaro <<nome_union>>\r\n";
    const MergeValues v = values(QStringLiteral("João"));
    const QByteArray msg = BuildCampaignMessage(tpl, headers(QStringLiteral("ana@exemplo.pt")), &v);
    // Splitting at LF leaves the CR on each line, so the exact comparisons below end in \r.
    const QList<QByteArray> lines = msg.split('\n');
    QVERIFY(lines.at(0).startsWith("From: =?UTF-8?B?"));
    QCOMPARE(lines.at(1), QByteArray("To: <ana@exemplo.pt>\r"));
    QVERIFY(lines.at(2).startsWith("Subject: =?UTF-8?B?"));
    QCOMPARE(lines.at(3), QByteArray("Date: Tue, 1 Jul 2025 10:00:00 +0100\r"));
    QCOMPARE(lines.at(4), QByteArray("MIME-Version: 1.0\r"));
    // The template's Subject stands before its MIME line and its Date after it; neither may
    // survive.
    QVERIFY(!msg.contains("velho") && !msg.contains("2024"));
    QVERIFY(msg.endsWith("\r\n\r\n\xc3\x81gua\r\nCaro Jo\xc3\xa3o\r\n"));

    // No MIME line: nothing of the template goes.
    QCOMPARE(BuildCampaignMessage("Subject: a\r\n\r\ncorpo <<nome_union>>\r\n", headers(QStringLiteral("a@b.pt")), &v),
             QByteArray());
}

void TstCampaignMessage::unmergedAndFailed()
{
    const QByteArray tpl = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nOla <<nome_union>>\r\nfim\r\n";
    // The SQL source sends lines unmerged.
    QVERIFY(BuildCampaignMessage(tpl, headers(QStringLiteral("a@b.pt")), nullptr).endsWith("\r\n\r\nOla <<nome_union>>\r\nfim\r\n"));
    // Values that could not be read leave each line with a token empty.
    MergeValues failed;
    failed.failed = true;
    // After the blank line that ends the header comes the emptied line, then "fim": the token's
    // line loses its text but keeps its line break.
    QVERIFY(BuildCampaignMessage(tpl, headers(QStringLiteral("a@b.pt")), &failed).endsWith("\r\n\r\n\r\nfim\r\n"));
    // A value outside ASCII in a part declared 7bit: the part is declared 8bit.
    const MergeValues joao = values(QStringLiteral("João"));
    // ã becomes C3 A3 in UTF-8, bytes above 127 that a 7bit part may not hold.
    const QByteArray seven = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 7bit\r\n\r\nOla <<nome_union>>\r\n";
    const QByteArray msg = BuildCampaignMessage(seven, headers(QStringLiteral("a@b.pt")), &joao);
    QVERIFY(msg.contains("Content-Transfer-Encoding: 8bit\r\n\r\nOla Jo\xc3\xa3o\r\n"));
    // The old declaration has to be replaced, not joined by a second one.
    QVERIFY(!msg.contains("7bit"));
}

// Gives the tests a QCoreApplication without needing a display.
QTEST_GUILESS_MAIN(TstCampaignMessage)
#include "tst_campaignmessage.moc"
