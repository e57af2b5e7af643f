// Connection test and retry dialog: the connection string, rebuilding from the settings store, and the
// dialog staying up while a real server is stopped until it is started again.
#include "frmsqlserver.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "modtestconnection.h"
#include "testsupport.h"
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace modTestConnection;

namespace {

// Checks the connection string, connecting from stored settings, and the retry dialog and
// reconnect guard while a real server is stopped and started. Settings go in through writeSection;
// Reconnect, TestConnection or the guard then reads them to open a Connection. A dialog shows
// while the tested call has not yet returned, so a timer set up beforehand finds it with
// visibleDialog and closes it or presses its button. Afterwards dialogCount shows whether a dialog
// was left behind.
frmSQLServer* visibleDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmSQLServer*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Counts hidden dialogs as well, unlike visibleDialog, so zero means that none exists any more and
// not just that none is on screen.
int dialogCount()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<frmSQLServer*>(w) ? 1 : 0;
    return n;
}

// Stores the five values under the section's key. The password is scrambled with EncriptSerial
// first, since the reading side unscrambles it; a plain one would be read wrongly.
void writeSection(const QString& section, const qv::db::ConnectionValues& v)
{
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\") + section;
    modRegistry::DefinirValorString(key, QStringLiteral("dtSecurityInfo"), v.securityInfo);
    modRegistry::DefinirValorString(key, QStringLiteral("dtUser"), v.user);
    modRegistry::DefinirValorString(key, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(v.password));
    modRegistry::DefinirValorString(key, QStringLiteral("dtInitialCatalog"), v.initialCatalog);
    modRegistry::DefinirValorString(key, QStringLiteral("dtDataSource"), v.dataSource);
}

} // namespace

// Tests that need to stop a server start a PostgreSQL cluster of their own and are skipped where
// that cannot be done. The sandbox is new for each test, so settings written by one are not seen
// by the next.
class TestModTestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_sandbox = std::make_unique<qv::test::SandboxDirs>(); }
    void cleanup() { m_sandbox.reset(); }

    void connectionString()
    {
        const QString s = BuildConnectionString(QStringLiteral("False"), QStringLiteral("sa"), QStringLiteral("x"),
                                                QStringLiteral("Empresa"), QStringLiteral("(Local)"));
        QVERIFY(s.startsWith(QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=")));
        QVERIFY(s.endsWith(QStringLiteral(";Initial Catalog=Empresa;Data Source=(Local);Connect Timeout=15")));
        // A value with a semicolon or a quote is put in double quotes, and a double quote inside
        // it is doubled: a;b"c becomes "a;b""c".
        QCOMPARE(QuoteConnectionValue(QStringLiteral("a;b\"c")), QStringLiteral("\"a;b\"\"c\""));
        // A blank at the start also calls for quotes, as a reader may trim an unquoted value.
        QCOMPARE(QuoteConnectionValue(QStringLiteral(" pad")), QStringLiteral("\" pad\""));
        QCOMPARE(QuoteConnectionValue(QStringLiteral("it's")), QStringLiteral("\"it's\""));
        // A value cannot add a property of its own.
        const QString tricky = QStringLiteral("p;Data Source=elsewhere");
        // Reading the string back shows that the quoting holds: the password returns whole, with
        // its ";Data Source=elsewhere", and the real data source is still srv.
        const auto parsed = qv::db::ParseConnectionString(
            BuildConnectionString(QStringLiteral("True"), QStringLiteral("u"), tricky, QStringLiteral("c"), QStringLiteral("srv")));
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->password, tricky);
        QCOMPARE(parsed->dataSource, QStringLiteral("srv"));
    }

    void reconnectFromSettings()
    {
        qv::test::TestDatabase db(QStringLiteral("sqlite"), false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        qv::db::ConnectionValues values = db.values();
        values.user = QStringLiteral("sa"); // an empty stored text reads as no value
        values.password = QStringLiteral("pw");
        writeSection(QStringLiteral("Contabilidade"), values);
        qv::db::Connection c;
        QString conn;
        QWidget caller;
        QVERIFY(TestConnection(c, QStringLiteral("Contabilidade"), &caller, conn, false));
        // The calling window must be usable again once the call has returned.
        QVERIFY(caller.isEnabled());
        QCOMPARE(dialogCount(), 0);
        QCOMPARE(c.State(), 1);
        QVERIFY(conn.contains(QStringLiteral("Data Source=") + db.values().dataSource));

        // A working connection: no dialog, and the answer is true.
        QVERIFY(TestConnection(c, QStringLiteral("Contabilidade"), nullptr, conn, true));
        QCOMPARE(dialogCount(), 0);

        // A missing value: nothing is touched.
        modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Outra"), QStringLiteral("dtUser"), QStringLiteral("sa"));
        QString empty;
        // This section holds just dtUser, so four of the five values are missing. Reconnect
        // returns false, the open connection stays open and the string stays empty.
        QVERIFY(!Reconnect(c, QStringLiteral("Outra"), empty));
        QCOMPARE(c.State(), 1);
        QVERIFY(empty.isEmpty());
    }

    void unreadablePasswordIsNotUsed()
    {
        // A file database opens for any user, so a refusal here has to come from the password
        // check and not from the login.
        qv::test::TestDatabase db(QStringLiteral("sqlite"), false);
        qv::db::ConnectionValues values = db.values();
        values.user = QStringLiteral("sa");
        writeSection(QStringLiteral("Contabilidade"), values);
        // A password scrambled elsewhere that does not unscramble here.
        modRegistry::DefinirValorString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), QStringLiteral("dtPassword"), QStringLiteral("a b"));
        qv::db::Connection c;
        QString conn;
        // The text that marks a failed unscrambling must not be taken for a password, so no
        // connection string is handed out at all.
        QVERIFY(!Reconnect(c, QStringLiteral("Contabilidade"), conn));
        QVERIFY(conn.isEmpty());
        QVERIFY(!conn.contains(modEncriptSerial::FailureMarker));
    }

    void retryDialogRecovers()
    {
        qv::test::PrivateCluster cluster;
        if (!cluster.start())
            QSKIP("A private PostgreSQL cluster cannot be started here.");
        writeSection(QStringLiteral("Contabilidade"), cluster.admin());
        qv::db::Connection c;
        QString conn;
        // Connects while the server is up, so the later failures come from the stopped server and
        // not from wrong settings.
        QVERIFY(Reconnect(c, QStringLiteral("Contabilidade"), conn));
        QVERIFY(cluster.stop());

        // Server down, one attempt: the dialog shows and goes, the answer is false.
        QString once = conn;
        QVERIFY(!TestConnection(c, QStringLiteral("Contabilidade"), nullptr, once, false));
        QCOMPARE(dialogCount(), 0);

        // Server down with the retry flag: the close box only hides the dialog, which comes back for the next
        // attempt; once the server is started again the next press reconnects.
        int stage = 0;
        bool sawTexts = false;
        QTimer driver;
        driver.setInterval(50);
        connect(&driver, &QTimer::timeout, this, [&]() {
            frmSQLServer* d = visibleDialog();
            // Ticks are skipped while no dialog is visible or its button is disabled, because a
            // click on a disabled button does nothing.
            if (!d || !d->Command1->isEnabled())
                return;
            if (stage == 0) {
                // The result is kept in a flag and checked after the call, as a failed check
                // inside the lambda would leave just the lambda and not the test.
                sawTexts = d->windowTitle() == QStringLiteral("Ligação ao Servidor de Dados (SQL)")
                    && d->Command1->text() == QStringLiteral("&Ligar ao servidor SQL")
                    && d->Label1->text() == QStringLiteral("Problemas na ligação ao servidor de dados.")
                    && !d->Command2->isVisible();
                d->close();
                QVERIFY(!d->isVisible());
                stage = 1;
            } else if (stage == 1) {
                // Set before the server is started, so that a tick arriving in the meantime cannot
                // start it a second time.
                stage = 2;
                QVERIFY(cluster.start());
                QTest::mouseClick(d->Command1, Qt::LeftButton);
                // QTest delivers the click at once, so the flag set by the button can be read on
                // the next line.
                QVERIFY(d->TryAgain);
            }
        });
        driver.start();
        QWidget caller;
        QVERIFY(TestConnection(c, QStringLiteral("Contabilidade"), &caller, conn, true));
        driver.stop();
        // Shows that the call did not return at the first close: the dialog came back and the
        // button was pressed.
        QCOMPARE(stage, 2);
        QVERIFY(sawTexts);
        QVERIFY(caller.isEnabled());
        QCOMPARE(dialogCount(), 0);
        bool ok = false;
        // A real query proves that the new session works, which the state of the connection alone
        // would not.
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 1"), {}, &ok).toInt(), 1);
        QVERIFY(ok);
    }

    void reconnectGuard()
    {
        qv::test::PrivateCluster cluster;
        if (!cluster.start())
            QSKIP("A private PostgreSQL cluster cannot be started here.");
        const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");
        writeSection(QStringLiteral("Contabilidade"), cluster.admin());
        qv::db::Connection c;
        QStringList seen;
        // The callback is told each value name as the guard reads the settings. The five names
        // expected below match the five values that writeSection stores.
        InstallReconnectGuard(c, key, [&](const QString& name, const QString&) { seen << name; });
        bool ok = false;
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 2"), {}, &ok).toInt(), 2); // the guard opens it
        QVERIFY(ok);
        QCOMPARE(seen.size(), 5);
        QVERIFY(cluster.stop());
        // Closing the dialog gives up: the command goes ahead and fails.
        QTimer closer;
        closer.setInterval(50);
        connect(&closer, &QTimer::timeout, this, [&]() {
            if (frmSQLServer* d = visibleDialog())
                d->close();
        });
        closer.start();
        // The returned value does not matter here, just the failure in ok. The closer timer has to
        // run already, because the dialog appears inside this call.
        c.Scalar(QStringLiteral("SELECT 3"), {}, &ok);
        QVERIFY(!ok);
        // "Ligar ao servidor SQL" asks for another attempt, which succeeds once the server is back.
        closer.stop();
        QTimer again;
        again.setInterval(50);
        connect(&again, &QTimer::timeout, this, [&]() {
            if (frmSQLServer* d = visibleDialog()) {
                // The timer may fire again while a dialog is still up, so the cluster is started
                // only if it is not running.
                if (!cluster.running())
                    QVERIFY(cluster.start());
                QTest::mouseClick(d->Command1, Qt::LeftButton);
            }
        });
        again.start();
        QCOMPARE(c.Scalar(QStringLiteral("SELECT 4"), {}, &ok).toInt(), 4);
        QVERIFY(ok);
    }

    void guardKeepsTransactions_data() { qv::test::AddBackendRows(); }
    void guardKeepsTransactions()
    {
        QFETCH(QString, backend);
        qv::test::TestDatabase db(backend, false);
        QVERIFY2(db.ok(), qPrintable(db.error()));
        // A second connection to the same database. It looks at the table from outside the
        // transactions of c.
        qv::db::Connection& admin = db.connection();
        QVERIFY(admin.Execute(QStringLiteral("CREATE TABLE g (id INTEGER PRIMARY KEY)")) >= 0);
        qv::db::ConnectionValues values = db.values();
        if (values.user.isEmpty()) { // a file without logins opens for any user
            values.user = QStringLiteral("sa");
            values.password = QStringLiteral("sa");
        }
        writeSection(QStringLiteral("Contabilidade"), values);
        qv::db::Connection c;
        int asked = 0;
        // The last callback takes the place of the dialog: it counts the questions and answers
        // that no further attempt is wanted.
        InstallReconnectGuard(c, QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), {}, [&] { ++asked; return false; });
        // Counts through admin, so rows that c has not committed are not included.
        auto count = [&] { return admin.Scalar(QStringLiteral("SELECT COUNT(*) FROM g")).toInt(); };

        // A failed statement is not a dead link: the transaction goes on and rolls back whole.
        QVERIFY2(c.Execute(QStringLiteral("DELETE FROM g")) >= 0, qPrintable(c.LastErrorText()));
        QVERIFY(c.BeginTrans());
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (1)")), qint64(1));
        // The key 1 is already taken, so the insert fails with -1. PostgreSQL by itself refuses
        // further commands after an error in a transaction, so the next insert works only because
        // the connection code keeps the transaction usable.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (1)")), qint64(-1));
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (2)")), qint64(1));
        QVERIFY2(c.RollbackTrans(), qPrintable(c.LastErrorText()));
        QCOMPARE(count(), 0);
        QCOMPARE(asked, 0);
        if (backend != QLatin1String("postgres"))
            return;

        // A session killed inside a transaction: no reconnect, the rest fails and nothing is stored.
        QVERIFY(c.BeginTrans());
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (3)")), qint64(1));
        // Asked on c inside the transaction, so this is the server process that holds the
        // uncommitted row 3.
        const QVariant pid = c.Scalar(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(admin.Scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).toBool());
        // The server ends a session some time after the request. Without this wait the next insert
        // could still reach the old one.
        QTRY_VERIFY(admin.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid}).toInt() == 0);
        // Reconnecting here would store row 4 on its own, although row 3 of the same transaction
        // is lost. The guard must therefore refuse until the transaction is ended.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (4)")), qint64(-1));
        QVERIFY2(c.LastErrorText().contains(QStringLiteral("a transacção foi anulada")), qPrintable(c.LastErrorText() + " / " + c.Errors().first().description));
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (5)")), qint64(-1));
        QVERIFY(c.LastErrorText().contains(QStringLiteral("a transacção foi anulada")));
        // The commit returns false because nothing was stored, but it still ends the transaction,
        // which lets the guard reconnect for the next command.
        QVERIFY(!c.CommitTrans());
        QVERIFY(!c.InTransaction());
        QCOMPARE(count(), 0);
        QCOMPARE(asked, 0);
        // Outside the transaction the guard opens a new session.
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (6)")), qint64(1));
        QCOMPARE(count(), 1);
        // The same ended by a rollback.
        QVERIFY(c.BeginTrans());
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (7)")), qint64(1));
        const QVariant pid2 = c.Scalar(QStringLiteral("SELECT pg_backend_pid()"));
        QVERIFY(admin.Scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid2}).toBool());
        QTRY_VERIFY(admin.Scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid2}).toInt() == 0);
        QCOMPARE(c.Execute(QStringLiteral("INSERT INTO g (id) VALUES (8)")), qint64(-1));
        // Unlike the commit, a rollback on a dead session succeeds: the server has already dropped
        // the rows, which is what was asked for. Row 6 is still the only one.
        QVERIFY(c.RollbackTrans());
        QCOMPARE(count(), 1);
        c.Close();
    }

private:
    std::unique_ptr<qv::test::SandboxDirs> m_sandbox;
};

QTEST_MAIN(TestModTestConnection)
#include "tst_modtestconnection.moc"
