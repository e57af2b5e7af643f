// The campaign walk against loopback sinks: statuses per row, nothing sent twice, "Limpar Erros", and
// the 535 failover through the alternative servers of tbSMTP (A -> B -> own server -> stop).
#include "campaignsender.h"
#include "protectedpassword.h"
#include "smtpsink.h"
#include "schemadatabase.h"
#include "testsupport.h"

#include <QtTest>

using namespace emails;
using qv::test::SmtpSink;

namespace {

// The bytes \xc3\xa1 are "á" in UTF-8, in keeping with the declared charset and the 8bit encoding.
// The space after \xa1 also ends the hex escape, which would otherwise take in any hex digits that
// follow.
const QByteArray kTemplate = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
                             "Content-Transfer-Encoding: 8bit\r\n\r\nOl\xc3\xa1 <<nome_union>>\r\n";

// The status follows from the icon: 1 gives Waiting and any other value gives Refuses, so a test
// row cannot have the two contradict each other.
RecipientRow row(const QString& key, const QString& name, const QString& email, int icon = 1, bool ticked = true)
{
    return RecipientRow{key, name, email, icon == 1 ? Status::Waiting() : Status::Refuses(), icon, ticked};
}

// The login matches the one in settings(), so a 535 comes from refuseLogin and not from a wrong
// password. The refused recipient is set for every sink but matters only where a row uses that
// address.
SmtpSink::Options sinkOptions(bool refuseLogin)
{
    SmtpSink::Options o;
    o.user = QStringLiteral("clerk");
    o.password = QStringLiteral("segredo");
    o.refuseLogin = refuseLogin;
    o.refuseRcpt = {QStringLiteral("recusado@exemplo.pt")};
    return o;
}

/** A CA file holding the CAs of every sink (each makes its own). */
QString caBundle(const QList<SmtpSink*>& sinks, QTemporaryDir& dir)
{
    // PEM certificates may simply follow one another in a file, so the joined bytes let the one
    // caFile setting cover whichever sink the failover reaches.
    QByteArray all;
    for (SmtpSink* s : sinks) {
        QFile f(s->caFile());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    const QString path = dir.filePath(QStringLiteral("cas.pem"));
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(all);
    return path;
}

// Points the window's own server at the given sink on the loopback address, with the port as text,
// as the window's field would give it. useAlternatives is not set here; failover() turns it on
// itself.
SenderSettings settings(const SmtpSink& own, const QString& ca, const QString& tplPath)
{
    SenderSettings s;
    s.own.host = QStringLiteral("127.0.0.1");
    s.own.port = QString::number(own.port());
    s.own.user = QStringLiteral("clerk");
    s.own.password = QStringLiteral("segredo");
    s.own.caFile = ca;
    s.emissor = QStringLiteral("Associação");
    s.emissorEmail = QStringLiteral("geral@associacao.pt");
    s.subject = QStringLiteral("Boletim");
    s.templatePath = tplPath;
    return s;
}

QString writeTemplate(QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("boletim.eml"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(kTemplate);
    return path;
}

} // namespace

class TstCampaignSend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusesAndRepeats();
    void failover_data();
    void failover();
};

// Each of the seven rows stands for one outcome: sent, unticked, refusing mail, no address, bad
// address, refused by the server, and sent again after those failures, which shows that a failed
// row does not end the walk.
void TstCampaignSend::statusesAndRepeats()
{
    SmtpSink sink(sinkOptions(false));
    if (!sink.start())
        QSKIP(qPrintable(QStringLiteral("SMTP sink unavailable: ") + sink.error()));
    QTemporaryDir dir;
    RecipientModel model;
    model.addRow(row(QStringLiteral("#1"), QStringLiteral("Ana"), QStringLiteral("ana@exemplo.pt")));
    model.addRow(row(QStringLiteral("#2"), QStringLiteral("Bia"), QStringLiteral("bia@exemplo.pt"), 1, false));
    model.addRow(row(QStringLiteral("#3"), QStringLiteral("Caio"), QStringLiteral("caio@exemplo.pt"), 2));
    // A row without an address is passed over and stays Waiting, whereas the malformed "ana@@x" in
    // the next row gets an error.
    model.addRow(row(QStringLiteral("#4"), QStringLiteral("Dora"), QString()));
    model.addRow(row(QStringLiteral("#5"), QStringLiteral("Eva"), QStringLiteral("ana@@x")));
    model.addRow(row(QStringLiteral("#6"), QStringLiteral("Filipe"), QStringLiteral("recusado@exemplo.pt")));
    model.addRow(row(QStringLiteral("#7"), QStringLiteral("Gil"), QStringLiteral("gil@exemplo.pt")));
    // The key decides what a duplicate is: "#7" is refused although name and address differ.
    QVERIFY(!model.addRow(row(QStringLiteral("#7"), QStringLiteral("Gil outra vez"), QStringLiteral("g@exemplo.pt"))));

    // Without a connection there is no tbSMTP to turn to, so this run uses just the server in the
    // settings.
    CampaignSender sender(&model, nullptr);
    sender.mergeValues = [](const RecipientRow& r) {
        MergeValues v;
        v.tokens = {{QStringLiteral("nome_union"), r.name}};
        return v;
    };
    bool sawFailure = false;
    // Connected before run(), because the walk has ended by the time run() returns and the checks
    // follow at once.
    connect(&sender, &CampaignSender::failedRowSeen, this, [&] { sawFailure = true; });
    sender.run(settings(sink, sink.caFile(), writeTemplate(dir)));

    // The sixth entry is only a placeholder that keeps the positions aligned. The reply text after
    // "Erro: 550" comes from the sink, so that row is checked by its beginning.
    const QStringList expected{Status::Ok(), Status::NotIncluded(), Status::Blocked(), Status::Waiting(),
                               QStringLiteral("Erro: Endereço de email inválido."), QString(), Status::Ok()};
    for (int i = 0; i < model.rowCount(); ++i)
        if (i != 5)
            QCOMPARE(model.row(i).status, expected.at(i));
    QVERIFY2(model.row(5).status.startsWith(QLatin1String("Erro: 550")), qPrintable(model.row(5).status));
    QVERIFY(sawFailure);
    // Two messages are due, for Ana and for Gil. Records count from 1, so record 1 is Ana's and
    // raw message 2 is Gil's, with the token replaced and the "á" intact.
    QVERIFY(sink.waitForCount(2));
    QCOMPARE(sink.record(1).value(QStringLiteral("rcpt_tos")).toVariant().toStringList(), QStringList{QStringLiteral("ana@exemplo.pt")});
    QVERIFY(sink.raw(2).contains("Ol\xc3\xa1 Gil"));

    // A second run sends nothing; after "Limpar Erros" only the failed rows are tried again.
    sender.run(settings(sink, sink.caFile(), writeTemplate(dir)));
    // Waiting for a count cannot show that nothing came, so the test gives a late message 200 ms
    // to arrive and then compares the total.
    QTest::qWait(200);
    QCOMPARE(sink.count(), 2);
    model.clearErrors();
    QCOMPARE(model.row(4).status, Status::Waiting());
    QCOMPARE(model.row(2).status, Status::Blocked());
    // The index is inclusive: 2 unticks rows 0 to 2 and leaves row 3 ticked.
    model.tickUpTo(2, false); // "D" with the third row selected
    QVERIFY(!model.row(0).ticked && !model.row(2).ticked && model.row(3).ticked);
    // clearErrors also turns Refuses back into Waiting, while Blocked, checked above, stays as it
    // is.
    model.setStatus(3, Status::Refuses());
    model.clearErrors();
    QCOMPARE(model.row(3).status, Status::Waiting());
}

// Server A and the window's own server refuse the login in every row; only B varies. With two
// backends that makes four runs.
void TstCampaignSend::failover_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("bRefuses");
    for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
        QTest::newRow(qPrintable(b + QStringLiteral(" A, B and own refuse: stop"))) << b << true;
        QTest::newRow(qPrintable(b + QStringLiteral(" A refuses, B takes the rest"))) << b << false;
    }
}

// Follows the order A, B, own server, stop. It checks what is written to tbSMTP, what the rows
// show and which sink received the mail.
void TstCampaignSend::failover()
{
    QFETCH(QString, backend);
    QFETCH(bool, bRefuses);
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL cluster");
    qv::test::SandboxDirs sandbox;
    SmtpSink a(sinkOptions(true)), b(sinkOptions(bRefuses)), own(sinkOptions(true));
    if (!a.start() || !b.start() || !own.start())
        QSKIP("SMTP sink unavailable");
    qv::test::SchemaDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    const QString pw = qv::mail::ProtectPassword(QStringLiteral("segredo"));
    QVERIFY(c.Execute(QStringLiteral("INSERT INTO tbSMTP (smtp_id, server, port, username, password, emissor, return_email) "
                                     "VALUES (1, '127.0.0.1', ?, 'clerk', ?, 'a@associacao.pt', NULL), "
                                     "(2, NULL, ?, NULL, ?, NULL, 'respostas@associacao.pt')"),
                      {a.port(), pw, b.port(), pw}) == 2);

    QTemporaryDir dir;
    RecipientModel model;
    model.addRow(row(QStringLiteral("#1"), QStringLiteral("Ana"), QStringLiteral("ana@exemplo.pt")));
    model.addRow(row(QStringLiteral("#2"), QStringLiteral("Rui"), QStringLiteral("rui@exemplo.pt")));
    // The sender works on pointers to the model and the connection. Both are declared before it
    // and therefore outlive it.
    CampaignSender sender(&model, &c);
    bool stopped = false;
    connect(&sender, &CampaignSender::stoppedByLogin, this, [&] { stopped = true; });
    SenderSettings s = settings(own, caBundle({&a, &b, &own}, dir), writeTemplate(dir));
    s.useAlternatives = true;
    sender.run(s);

    // A's refusal has to be stored in both cases, since last_response is what keeps
    // FirstUsableServer from picking A again.
    const QString lastA = c.Scalar(QStringLiteral("SELECT last_response FROM tbSMTP WHERE smtp_id = 1")).toString();
    QVERIFY2(lastA.startsWith(QLatin1String("Erro: 535")), qPrintable(lastA));
    const QVariant lastB = c.Scalar(QStringLiteral("SELECT last_response FROM tbSMTP WHERE smtp_id = 2"));
    if (bRefuses) {
        QVERIFY(lastB.toString().startsWith(QLatin1String("Erro: 535")));
        QVERIFY(stopped);
        // When every login fails, the row being sent bears the error and the one after it stays
        // Waiting: the walk stops and does not mark the rest as failed.
        QVERIFY(model.row(0).status.startsWith(QLatin1String("Erro: 535")));
        QCOMPARE(model.row(1).status, Status::Waiting());
        QCOMPARE(a.count() + b.count() + own.count(), 0);
    } else {
        // A server that accepts the login must not be marked, so its last_response stays NULL or
        // empty.
        QVERIFY(lastB.isNull() || lastB.toString().isEmpty());
        QVERIFY(!stopped);
        // The first row met A's refusal and was then sent through B, so its final status is Ok and
        // the earlier 535 leaves no trace on it.
        QCOMPARE(model.row(0).status, Status::Ok());
        QCOMPARE(model.row(1).status, Status::Ok());
        QVERIFY(b.waitForCount(2));
        QCOMPARE(own.count(), 0);
        // B's row gives no sender of its own: the window's; its From address is its return_email.
        QCOMPARE(b.record(1).value(QStringLiteral("mail_from")).toString(), QStringLiteral("geral@associacao.pt"));
        // "Associação" has letters outside ASCII, so the From header must carry the name as a
        // Base64 encoded word while the address stays readable.
        QVERIFY(b.raw(1).contains("From: =?UTF-8?B?"));
        QVERIFY(b.raw(1).contains("<respostas@associacao.pt>"));
    }
}

QTEST_GUILESS_MAIN(TstCampaignSend)
#include "tst_campaignsend.moc"
