// Campaign rules without a window, on both backends where a database is involved: the user's SQL
// source, tbSMTP's servers, template names, and the hourly limit's sending window.
#include "campaignrules.h"
#include "protectedpassword.h"
#include "schemadatabase.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace emails;

// QTest calls a slot's _data twin first and then runs the slot once per row. sendingWindow has no
// twin, so it runs once, and it needs neither a database nor a folder.
class TstCampaignRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void userSelect_data();
    void userSelect();
    // Supplies the backend column that alternativeServers fetches, so the same checks run once per
    // backend row.
    void alternativeServers_data() { qv::test::AddBackendRows(); }
    void alternativeServers();
    void templates_data();
    void templates();
    void sendingWindow();
};

// Crosses 14 statements with two backends, which gives 28 rows named like "sqlite select". A new
// statement goes into the list once and is then tested on both backends.
void TstCampaignRules::userSelect_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sql");
    // True means that RunUserSelect must hand back a recordset. False covers a statement refused
    // by the rules as well as one the database cannot parse, such as "SELEC"; the test treats both
    // alike.
    QTest::addColumn<bool>("runs");
    // Semicolons alone do not decide the outcome. One inside a literal ('a;b'), inside a comment
    // or at the very end still leaves a single SELECT, while a semicolon followed by a further
    // statement does not. The quoting cases check that the end of a literal is found as the
    // database finds it.
    const QList<QPair<QString, QPair<QString, bool>>> cases{
        {QStringLiteral("select"), {QStringLiteral("SELECT contacto_id, nome_union FROM tbContactos ORDER BY nome_union"), true}},
        {QStringLiteral("select with comment and semicolon"), {QStringLiteral("select * from tbContactos -- todos;\n;"), true}},
        {QStringLiteral("semicolon inside a literal"), {QStringLiteral("SELECT 'a;b' AS x FROM tbContactos"), true}},
        {QStringLiteral("delete"), {QStringLiteral("DELETE FROM tbContactos"), false}},
        {QStringLiteral("select then delete"), {QStringLiteral("SELECT 1; DELETE FROM tbContactos"), false}},
        {QStringLiteral("delete hidden behind a comment"), {QStringLiteral("SELECT 1 /* ; */ ; DELETE FROM tbContactos"), false}},
        {QStringLiteral("writing CTE"), {QStringLiteral("WITH d AS (DELETE FROM tbContactos RETURNING *) SELECT * FROM d"), false}},
        {QStringLiteral("update"), {QStringLiteral("  update tbContactos set nome_union = 'x'"), false}},
        {QStringLiteral("syntax error"), {QStringLiteral("SELEC nome_union FROM tbContactos"), false}},
        {QStringLiteral("second statement behind dollar quotes"),
         {QStringLiteral("SELECT nome_union FROM tbContactos WHERE 'x' <> $$'$$; COMMIT; UPDATE tbContactos SET nome_union = 'HACKED'; "
                         "SELECT nome_union FROM tbContactos WHERE 'y' <> $$'$$"),
          false}},
        {QStringLiteral("second statement behind tagged dollar quotes"),
         {QStringLiteral("SELECT nome_union FROM tbContactos WHERE 'x' <> $q$'$q$; COMMIT; UPDATE tbContactos SET nome_union = 'HACKED'; "
                         "SELECT nome_union FROM tbContactos WHERE 'y' <> $q$'$q$"),
          false}},
        {QStringLiteral("second statement behind an escaped quote"),
         {QStringLiteral("SELECT nome_union FROM tbContactos WHERE nome_union <> E'\\''; UPDATE tbContactos SET nome_union = 'HACKED' --'"),
          false}},
        {QStringLiteral("second statement after a comment"),
         {QStringLiteral("SELECT nome_union FROM tbContactos -- todos\n; UPDATE tbContactos SET nome_union = 'HACKED'"), false}},
        {QStringLiteral("parameter-like dollar and quotes kept"), {QStringLiteral("SELECT nome_union AS \"a$1\" FROM tbContactos WHERE nome_union <> 'x;y'"), true}},
    };
    for (const QString& backend : {QStringLiteral("sqlite"), QStringLiteral("postgres")})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(backend + u' ' + c.first)) << backend << c.second.first << c.second.second;
}

// Puts two known contacts in place, runs the statement and then checks four things: the result,
// the reason, the untouched table and a connection that can still write.
void TstCampaignRules::userSelect()
{
    QFETCH(QString, backend);
    QFETCH(QString, sql);
    QFETCH(bool, runs);
    // Skipping before the SchemaDatabase is built makes a machine without a cluster report a skip
    // and not a failure.
    if (backend == QLatin1String("postgres") && !qv::test::PostgresAvailable())
        QSKIP("no PostgreSQL cluster");
    qv::test::SchemaDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    QVERIFY2(c.Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union) VALUES (900001, 'Ana'), (900002, 'Rui')")) == 2,
             qPrintable(c.LastErrorText()));
    // Counted after the insert and before the user's statement, so rows that the schema may
    // already hold are included and the later comparison needs no fixed number.
    const int rows = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt();
    QString why;
    const auto rs = RunUserSelect(c, sql, &why);
    QCOMPARE(rs != nullptr, runs);
    QCOMPARE(why.isEmpty(), runs); // a refusal says why
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos")).toInt(), rows);
    // An UPDATE leaves the row count as it was, so the count above cannot show one. This looks for
    // the marker name that the second statements would have written.
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos WHERE nome_union = 'HACKED'")).toInt(), 0);
    // Holds for accepted and refused statements alike. A transaction left open would swallow the
    // write that follows.
    QCOMPARE(c.TransactionDepth(), 0);
    // The connection writes again afterwards.
    QCOMPARE(c.Execute(QStringLiteral("UPDATE tbContactos SET nome_union = 'Ana Maria' WHERE contacto_id = 900001")), qint64(1));
}

// Walks the list to its end: server 1 is picked and marked, then server 2, then nothing is left,
// because row 3 already carries an old 535 reply.
void TstCampaignRules::alternativeServers()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs sandbox;
    qv::test::SchemaDatabase db(backend);
    QVERIFY2(db.ok(), qPrintable(db.error()));
    auto& c = db.connection();
    QVERIFY(HasSmtpTable(c));
    const QString protectedB = qv::mail::ProtectPassword(QStringLiteral("segredo B"));
    // The rows go in as 3, 1, 2, so a pick that followed insertion order would fail the check for
    // id 1 below. An empty last_response (row 1) and a NULL one (row 2) both count as usable,
    // while "Erro: 535 antigo" rules row 3 out.
    QCOMPARE(c.Execute(QStringLiteral("INSERT INTO tbSMTP (smtp_id, server, port, username, password, last_response) VALUES "
                                      "(3, 'c.pt', 25, 'c', 'simples', 'Erro: 535 antigo'), (1, 'a.pt', NULL, 'a', 'QVP1:AAAA', ''), "
                                      "(2, NULL, 587, 'b', ?, NULL)"),
                       {protectedB}),
             qint64(3));
    bool ok = false;
    auto first = FirstUsableServer(c, &ok);
    QVERIFY(ok && first);
    QCOMPARE(first->id, qint64(1));
    // 'QVP1:AAAA' has the look of a protected value but does not open. The server is still
    // returned, with the flag set, and is not silently passed over.
    QVERIFY(first->passwordUnreadable); // never sent: the send shows the refusal
    QVERIFY(first->port.isNull());
    QVERIFY(MarkServerUsedUp(c, 1, QStringLiteral("Erro: 535 5.7.8 recusado")));
    first = FirstUsableServer(c, &ok);
    QCOMPARE(first->id, qint64(2));
    QVERIFY(first->server.isNull());
    QCOMPARE(first->password.toString(), QStringLiteral("segredo B"));
    QVERIFY(!first->passwordUnreadable);
    QVERIFY(MarkServerUsedUp(c, 2, QStringLiteral("Erro: 535")));
    // No server together with ok being true means an exhausted list. A failed query has to be told
    // apart from that through ok.
    QVERIFY(!FirstUsableServer(c, &ok));
    QVERIFY(ok);
    // ServerRow reads by id whatever the last response is, so row 3 can be read although
    // FirstUsableServer passes over it.
    QCOMPARE(ServerRow(c, 3)->password.toString(), QStringLiteral("simples")); // a legacy plain value
    QCOMPARE(c.Scalar(QStringLiteral("SELECT last_response FROM tbSMTP WHERE smtp_id = 1")).toString(),
             QStringLiteral("Erro: 535 5.7.8 recusado"));
}

// The folder starts out with boletim.eml in it, and the rows are judged against that. Names with a
// separator give Failed, while a forbidden character or dots alone give InvalidName; the window
// shows a different message for each.
void TstCampaignRules::templates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::newRow("new") << "Boletim de Maio" << int(CreateResult::Created);
    // "BOLETIM" differs from boletim.eml only in case and must collide even on a file system that
    // tells the two apart.
    QTest::newRow("same name in other letters") << "BOLETIM" << int(CreateResult::Exists);
    // A folder separator fails the copy ("Não é possível criar o ficheiro."); nothing is made elsewhere.
    QTest::newRow("parent folder") << "../x" << int(CreateResult::Failed);
    QTest::newRow("slash") << "a/b" << int(CreateResult::Failed);
    QTest::newRow("backslash") << "a\\b" << int(CreateResult::Failed);
    QTest::newRow("question mark") << "porque?" << int(CreateResult::InvalidName);
    QTest::newRow("dots alone") << ".." << int(CreateResult::InvalidName);
}

// A created template must equal the seed byte for byte. With any other result the folder must
// still hold its one file and nothing may appear beside or above it.
void TstCampaignRules::templates()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("UserTemplates/Emails"));
    QVERIFY(QDir().mkpath(folder));
    const QString seed = QStringLiteral(QV_EMAIL_SEED);
    QVERIFY(QFile::copy(seed, folder + QStringLiteral("/boletim.eml")));
    // Lists the top level only, which here is just UserTemplates. The name "../x" would land one
    // level lower, as UserTemplates/x.eml, and would not show in this list, so that path gets its
    // own check below.
    const QStringList before = QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(int(CreateTemplate(folder, name, seed)), result);
    if (result == int(CreateResult::Created)) {
        QFile made(folder + u'/' + name + QStringLiteral(".eml"));
        QVERIFY(made.open(QIODevice::ReadOnly));
        QFile orig(seed);
        QVERIFY(orig.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), orig.readAll());
    } else {
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("UserTemplates/x.eml"))));
    }
    // Without the seed nothing is made.
    QCOMPARE(CreateTemplate(folder, QStringLiteral("outro"), root.filePath(QStringLiteral("nao-existe.eml"))),
             CreateResult::Failed);
}

void TstCampaignRules::sendingWindow()
{
    // Entry "60": one start per window; a window restarts at a tick a minute after its start, and its
    // count carries over from one run to the next.
    QDateTime now(QDate(2025, 3, 3), QTime(9, 0, 0));
    // The window asks this function for the time, and the lambda reads the local variable by
    // reference. Minutes pass by changing now, without any waiting.
    SendingWindow w([&now] { return now; });
    QList<QDateTime> starts;
    // Each pass is one simulated second: ask, start if allowed, move the clock, tick. The clock
    // must move before the tick, since the tick is what notices that a minute is over. The bound
    // of 200 seconds leaves room for three starts a minute apart and ends a loop that gets no
    // permission.
    auto runFor = [&](int seconds, int wanted) {
        w.startRun();
        for (int s = 0; s <= seconds && wanted > 0; ++s) {
            if (w.mayStart(1)) {
                w.started();
                starts.append(now);
                --wanted;
            }
            now = now.addSecs(1);
            w.tick();
        }
    };
    runFor(200, 3);
    QCOMPARE(starts.size(), 3);
    // The first run leaves the clock one second after its third start, so the second run begins 11
    // seconds after it. The fourth start therefore still has to wait for that minute to end.
    now = now.addSecs(10);
    runFor(200, 2); // a second run soon after: still inside the last window's count
    QCOMPARE(starts.size(), 5);
    // The pairs include the third and fourth start, which belong to different runs, so a startRun
    // that cleared the count would fail here.
    for (int i = 1; i < starts.size(); ++i)
        QVERIFY2(starts.at(i - 1).secsTo(starts.at(i)) >= 60, qPrintable(starts.at(i).toString()));
    // The upper bound: the second run may lose at most the one second between two ticks and must
    // not wait longer than the limit asks.
    QVERIFY(starts.at(3).secsTo(starts.at(4)) <= 61);
    QVERIFY(w.mayStart(0)); // "Sem limites" never waits
}

QTEST_GUILESS_MAIN(TstCampaignRules)
#include "tst_campaignrules.moc"
