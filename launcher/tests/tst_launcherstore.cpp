// The launcher's own reads and writes on both backends: whether a user is registered, the administrator's
// user row of a new database (made once, in the administrators' group, its code from the counter), the
// database's version, and the demonstration's finishing run by two wizards at once.
#include "connection.h"
#include "parentlocks.h"
#include "demodatabase.h"
#include "fiscaltestdata.h"
#include "launcherstore.h"
#include "signer.h"
#include "testsupport.h"
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

namespace {

/** A wizard's finishing step on a connection of its own, released with the others. */
class Finishing : public qv::test::ConnectionThread {
public:
    bool ok = false;
    QString error;
    void work(qv::db::Connection& c) override { ok = launcher::FinishDemoDatabase(c, &error); }
    void cannotOpen(const QString& why) override { error = why; }
};

} // namespace

class TstLauncherStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void administrator_data() { qv::test::AddBackendRows(); }
    void administrator();
    void version_data();
    void version();
    void finishingTwiceAtOnce_data() { qv::test::AddBackendRows(); }
    void finishingTwiceAtOnce();
    void finishingWaitsNoLongerThanItsWait_data() { qv::test::AddBackendRows(); }
    void finishingWaitsNoLongerThanItsWait();
    void foreignKeyIsNamed_data() { qv::test::AddBackendRows(); }
    void foreignKeyIsNamed();
};

// The first call makes the row and its primary link; a second finds it and writes nothing; a counter past
// four digits, or a database without the tables, writes nothing and says so.
void TstLauncherStore::administrator()
{
    QFETCH(QString, backend);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QCOMPARE(launcher::UserRegistered(c, QStringLiteral("maria")), std::optional<bool>(false));
    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contador = 42 WHERE nome = 'user_id'")) >= 0);
    QVERIFY2(launcher::EnsureAdministratorUser(c, QStringLiteral("maria")), qPrintable(c.LastErrorText()));
    QCOMPARE(launcher::UserRegistered(c, QStringLiteral("maria")), std::optional<bool>(true));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT code FROM tbUsers WHERE descrit = 'maria'")).toString(), QStringLiteral("&0042"));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT g.code FROM tbGroups_Users_Links l JOIN tbGroups g ON g.group_id = l.group_id "
                                     "JOIN tbUsers u ON u.user_id = l.user_id WHERE u.descrit = 'maria' AND l.predef = 1"))
                 .toString(),
             QStringLiteral("$0001"));
    QVERIFY(launcher::EnsureAdministratorUser(c, QStringLiteral("maria")));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbUsers WHERE descrit = 'maria'")).toInt(), 1);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'user_id'")).toInt(), 43);

    QVERIFY(c.Execute(QStringLiteral("UPDATE tbContadores SET contador = 10000 WHERE nome = 'user_id'")) >= 0);
    QVERIFY(!launcher::EnsureAdministratorUser(c, QStringLiteral("rui")));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbUsers WHERE descrit = 'rui'")).toInt(), 0);
    QCOMPARE(c.Scalar(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = 'user_id'")).toInt(), 10000); // given back

    qv::test::TestDatabase bare(backend, false);
    QV_REQUIRE_DATABASE(bare);
    QVERIFY(!launcher::UserRegistered(bare.connection(), QStringLiteral("maria")));
    QVERIFY(!launcher::EnsureAdministratorUser(bare.connection(), QStringLiteral("maria")));
}

void TstLauncherStore::version_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("rows"); // statements after emptying tbVersao
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("ok");
    for (const char* b : {"sqlite", "postgres"}) {
        const QString be = QString::fromLatin1(b);
        QTest::addRow("%s: the schema's own", b) << be << "INSERT INTO tbVersao (versao) VALUES (1)" << 1 << true;
        QTest::addRow("%s: a later one", b) << be << "INSERT INTO tbVersao (versao) VALUES (37)" << 37 << true;
        QTest::addRow("%s: no row", b) << be << "" << 0 << false;
    }
}

void TstLauncherStore::version()
{
    QFETCH(QString, backend);
    QFETCH(QString, rows);
    QFETCH(int, version);
    QFETCH(bool, ok);
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QVERIFY(c.Execute(QStringLiteral("DELETE FROM tbVersao")) >= 0);
    if (!rows.isEmpty())
        QVERIFY(c.Execute(rows) >= 0);
    bool got = !ok;
    QCOMPARE(launcher::DatabaseVersion(c, &got), version);
    QCOMPARE(got, ok);
    qv::test::TestDatabase bare(backend, false);
    QV_REQUIRE_DATABASE(bare);
    got = true;
    QCOMPARE(launcher::DatabaseVersion(bare.connection(), &got), 0);
    QVERIFY(!got);
}

// Two wizards finishing one demonstration database at once, each with no key yet: one finalises the five
// invoices and writes the mark, the other waits and finds it done. Neither reports anything; the invoices
// are numbered 1 to 5 in id order, the chain checks, the mark is one row and the SAF-T file validates.
void TstLauncherStore::finishingTwiceAtOnce()
{
    QFETCH(QString, backend);
    QTemporaryDir xsd;
    const QString schema = fiscaltest::derivedSchema(QStringLiteral(QV_FISCAL_TEST_DATA), xsd);
    QVERIFY(!schema.isEmpty());
    for (int round = 0; round < 3; ++round) {
        qv::test::SandboxDirs dirs;
        qv::test::TestDatabase db(backend);
        QV_REQUIRE_DATABASE(db);
        QSemaphore go;
        Finishing both[2];
        for (Finishing& f : both) {
            f.values = db.values();
            f.go = &go;
            f.start();
        }
        go.release(2);
        for (Finishing& f : both)
            QVERIFY(f.wait(120000));
        for (const Finishing& f : both) {
            QVERIFY2(f.ok, qPrintable(f.error));
            QCOMPARE(f.error, QString());
        }
        qv::db::Connection& c = db.connection();
        auto rs = c.OpenRecordset(QStringLiteral("SELECT documento_no FROM tbDocumentos WHERE armazem_id = 1 AND tipo_doc_id = 1 "
                                                 "AND finalizado = 1 ORDER BY documento_main_id"));
        QVERIFY(rs);
        QStringList numbers;
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
            numbers << rs->Value(0).toString();
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4", "5"}));
        QString error;
        QCOMPARE(launcher::DemoFinished(c, &error), std::optional<bool>(true));
        QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM qv_demo_ready")).toInt(), 1);
        QCOMPARE(fiscaltest::demoSeriesFault(c, qv::fiscal::SigningKeyText(), schema), QString());
    }
}

// A workstation that holds the finishing's lock and does not let go (stopped, hung, its network gone) keeps a
// second wizard waiting no longer than the job's wait: it stops with the message and writes nothing, and
// finishes once the lock is free.
void TstLauncherStore::finishingWaitsNoLongerThanItsWait()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::SetJobLockWait(400);
    const auto wait = qScopeGuard([] { qv::db::SetJobLockWait(5000); });
    qv::db::Connection holder;
    QVERIFY(holder.Open(db.values()) && holder.BeginTrans());
    bool ok = backend == QLatin1String("sqlite"); // its open transaction holds the file's write lock
    if (!ok)
        holder.Scalar(QStringLiteral("SELECT 1 FROM (SELECT pg_advisory_xact_lock(?)) l"), {launcher::kDemoFinishingLock}, &ok);
    QVERIFY2(ok, qPrintable(holder.LastErrorText()));
    qv::db::Connection& c = db.connection();
    QString error;
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!launcher::FinishDemoDatabase(c, &error));
    QVERIFY2(waited.elapsed() >= 350 && waited.elapsed() < 4000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(error, qv::db::JobBusyText());
    QVERIFY(!c.InTransaction());
    QCOMPARE(launcher::DemoFinished(c, &error), std::optional<bool>(false));
    QCOMPARE(c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbDocumentos WHERE tipo_doc_id = 1 AND finalizado = 1")).toInt(), 0);
    QVERIFY(holder.RollbackTrans());
    QVERIFY2(launcher::FinishDemoDatabase(c, &error), qPrintable(error));
    QCOMPARE(launcher::DemoFinished(c, &error), std::optional<bool>(true));
}

// A database another workstation finished: this one, without that key where it looks for it (or with
// another key there), is told so and where it expects the file; with the shared key it is told nothing.
void TstLauncherStore::foreignKeyIsNamed()
{
    QFETCH(QString, backend);
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db(backend);
    QV_REQUIRE_DATABASE(db);
    qv::db::Connection& c = db.connection();
    QCOMPARE(launcher::ForeignKeyNotice(c), QString()); // nothing signed yet
    QString error;
    QVERIFY2(launcher::FinishDemoDatabase(c, &error), qPrintable(error));
    QCOMPARE(launcher::ForeignKeyNotice(c), QString());
    const QString keyFile = qv::fiscal::SigningKeyFile();
    QVERIFY(QFile::rename(keyFile, keyFile + QStringLiteral(".primeiro")));
    const auto back = qScopeGuard([&] { QFile::remove(keyFile); QFile::rename(keyFile + QStringLiteral(".primeiro"), keyFile); });
    for (const bool otherKey : {false, true}) {
        if (otherKey)
            QVERIFY2(launcher::MakeDemoSigningKey(&error), qPrintable(error)); // this workstation's own
        const QString notice = launcher::ForeignKeyNotice(c);
        QVERIFY2(notice.contains(QStringLiteral("assinados com a chave de assinatura de outro posto"))
                     && notice.contains(QStringLiteral("\"%1\" (definição ChaveAssinatura)").arg(keyFile))
                     && notice.contains(QStringLiteral("partilham a mesma chave")),
                 qPrintable(notice));
    }
    QVERIFY(QFile::remove(keyFile) && QFile::copy(keyFile + QStringLiteral(".primeiro"), keyFile));
    QCOMPARE(launcher::ForeignKeyNotice(c), QString());
}

QTEST_MAIN(TstLauncherStore)
#include "tst_launcherstore.moc"
