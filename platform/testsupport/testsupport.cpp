/*
 * Sets up and takes down what tests run against: databases, sandbox folders, a PostgreSQL cluster,
 * a D-Bus daemon and an X server. Set-up that fails is reported through ok(), an error text or a
 * false result, so callers ask before they go on; destructors then stop or remove what was made. A
 * test database is created first, through SchemaRunner or empty, and only then opened on a
 * connection the object owns. Several helpers read or change environment variables, which the
 * whole process shares.
 */
#include "testsupport.h"
#include "faultlog.h"
#include "schema.h"
#include "shell.h"
#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QDeadlineTimer>
#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

// Matches plain substrings whatever their case and returns them in the table's order and spelling,
// so one text can give several: "fatal: terminating connection" gives "FATAL:" and "terminating
// connection".
QStringList ServerWordsIn(const QString& text)
{
    static const char* const words[] = {"ERROR:", "FATAL:", "violates", "permission denied", "read-only transaction",
                                        "syntax error", "multiple commands", "multiple statements", "readonly database",
                                        "Invalid use of Null", "does not exist", "no such table", "no such column",
                                        "constraint failed", "duplicate key", "canceling statement", "terminating connection",
                                        "server closed the connection", "object is closed", "QPSQL", "QSQLITE",
                                        "Unable to", "tempo limite de 0 segundos", "Error Number ="};
    QStringList found;
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            found << QLatin1String(w);
    return found;
}

ScopedPrompter::~ScopedPrompter()
{
    qv::FlushFailureNotices(); // the reporter's last ones, to this prompter
    // The member p is destroyed after this body, so the global pointer to it is withdrawn first.
    qv::setPrompter(nullptr);
    for (const QString& notice : p.notices())
        if (const QStringList words = ServerWordsIn(notice); !words.isEmpty()) {
            const QString why = QStringLiteral("a notice in the server's words (%1): %2").arg(words.join(u','), notice);
            // qFail records the failure and goes on, so each offending notice is reported. Outside
            // a test function there is no test to fail and the text is only logged.
            if (QTest::currentTestFunction())
                QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            else
                qCritical("%s", qPrintable(why));
        }
}

void AddBackendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    if (PostgresAvailable())
        QTest::newRow("postgres") << QStringLiteral("postgres");
}

bool PostgresAvailable()
{
    return !qEnvironmentVariable("QV_TEST_PG_HOST").isEmpty() && !qEnvironmentVariable("QV_TEST_PG_USER").isEmpty();
}

qv::db::ConnectionValues PostgresAdmin()
{
    qv::db::ConnectionValues v;
    const QString host = qEnvironmentVariable("QV_TEST_PG_HOST");
    const QString port = qEnvironmentVariable("QV_TEST_PG_PORT");
    v.dataSource = port.isEmpty() ? host : host + QLatin1Char(':') + port;
    v.initialCatalog = QStringLiteral("postgres");
    v.user = qEnvironmentVariable("QV_TEST_PG_USER");
    v.password = qEnvironmentVariable("QV_TEST_PG_PASSWORD");
    v.securityInfo = QStringLiteral("True");
    return v;
}

QString UniqueName(const QString& prefix)
{
    // The process id keeps parallel programs apart, the counter the calls within one, and the
    // random part below 1000000 a process id used again later. The first call for "QVT" in process
    // 4711 may give "qvt_4711_1_538201".
    static QAtomicInt counter;
    return QStringLiteral("%1_%2_%3_%4")
        .arg(prefix.toLower())
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetchAndAddRelaxed(1) + 1)
        .arg(QRandomGenerator::global()->generate() % 1000000);
}

bool DatabaseUnavailable(const TestDatabase& db)
{
    return db.backend() == QLatin1String("postgres") && !PostgresAvailable();
}

bool StartSlowWriter(QProcess& writer, const QString& target, bool named)
{
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qvslowwriter"),
                 {target, named ? QStringLiteral("named") : QStringLiteral("unnamed")});
    if (!writer.waitForStarted(10000))
        return false;
    // Output can arrive in pieces, so this waits until a whole line is there; the 10 seconds count
    // for each wait, not for all together.
    while (!writer.canReadLine())
        if (!writer.waitForReadyRead(10000))
            return false;
    return writer.readLine() == "A GRAVAR\n";
}

bool RunRowInOwnProcess(const QString& testFunction, const QString& row, bool* passed)
{
    static const char kChild[] = "QV_TEST_ROW_CHILD";
    // The child comes through here too: the variable tells it to run the row itself instead of
    // starting yet another process. *passed is then left untouched.
    if (!qEnvironmentVariableIsEmpty(kChild))
        return false;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Qt Test takes "function:row" as an argument and runs that row only. A child that does not
    // start, crashes, exceeds ten minutes or exits with anything but 0 counts as not passed.
    child.start(QCoreApplication::applicationFilePath(), {testFunction + QLatin1Char(':') + row});
    *passed = child.waitForFinished(600000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return true;
}

TestDatabase::TestDatabase(const QString& backend, bool withSchema) : m_backend(backend)
{
    if (backend == QLatin1String("sqlite")) {
        if (!m_dir.isValid()) {
            m_error = QStringLiteral("Não foi possível criar a pasta temporária.");
            return;
        }
        m_name = m_dir.path() + QStringLiteral("/test.qvdb");
        m_values.dataSource = QStringLiteral("sqlite:") + m_name;
        m_values.initialCatalog = QStringLiteral("test");
        m_values.securityInfo = QStringLiteral("True");
        if (withSchema) {
            // The same values serve as target and administrator, since a SQLite file has no server
            // to sign in to. PostgreSQL below passes the admin catalog because the new one does
            // not exist yet.
            const auto r = qv::db::SchemaRunner::CreateDatabase(m_values, m_values);
            if (r.failed()) {
                m_error = QStringLiteral("%1 (lote %2): %3").arg(r.script).arg(r.batch).arg(r.message);
                return;
            }
        } else {
            // A file of zero bytes is a valid empty SQLite database, so creating it is enough.
            QFile f(m_name);
            if (!f.open(QIODevice::WriteOnly)) {
                m_error = QStringLiteral("Não foi possível criar o ficheiro da base de dados.");
                return;
            }
        }
    } else if (backend == QLatin1String("postgres")) {
        if (!PostgresAvailable()) {
            m_error = QStringLiteral("O servidor PostgreSQL de testes não está disponível.");
            return;
        }
        const qv::db::ConnectionValues admin = PostgresAdmin();
        m_name = UniqueName(QStringLiteral("qvt"));
        m_values = admin;
        m_values.initialCatalog = m_name;
        if (withSchema) {
            const auto r = qv::db::SchemaRunner::CreateDatabase(m_values, admin);
            if (r.failed()) {
                m_error = QStringLiteral("%1 (lote %2): %3").arg(r.script).arg(r.batch).arg(r.message);
                m_name.clear();
                return;
            }
        } else {
            qv::db::Connection a;
            if (!a.Open(admin) || a.Execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_name)) < 0) {
                m_error = a.LastErrorText();
                // An empty name tells the destructor that there is nothing to drop.
                m_name.clear();
                return;
            }
        }
    } else {
        m_error = QStringLiteral("Motor de base de dados desconhecido: %1").arg(backend);
        return;
    }
    m_conn = std::make_unique<qv::db::Connection>();
    // m_name stays set when this fails, so the destructor still drops the database just created.
    if (!m_conn->Open(m_values)) {
        m_error = m_conn->LastErrorText();
        return;
    }
    m_ok = true;
}

TestDatabase::~TestDatabase()
{
    if (m_conn)
        m_conn->Close();
    m_conn.reset();
    // A session cannot drop the database it is connected to, so the object's own connection goes
    // first and the DROP is sent from the postgres catalog; FORCE ends sessions others left open.
    // A SQLite file goes with m_dir, after this body.
    if (m_backend == QLatin1String("postgres") && !m_name.isEmpty()) {
        qv::db::Connection a;
        if (a.Open(PostgresAdmin()))
            a.Execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
    }
}

QString TestDatabase::connectionString() const { return qv::db::BuildConnectionString(m_values); }

qv::db::Connection& TestDatabase::connection()
{
    if (!m_conn)
        m_conn = std::make_unique<qv::db::Connection>();
    return *m_conn;
}

// ---------------------------------------------------------------- sandbox folders

SandboxDirs::SandboxDirs()
{
    m_oldData = qgetenv("QV_DATA_ROOT");
    m_oldDesktop = qgetenv("QV_DESKTOP_DIR");
    // qgetenv gives an empty value both for an unset and for an empty variable, so the flags keep
    // the two apart for the destructor.
    m_hadData = qEnvironmentVariableIsSet("QV_DATA_ROOT");
    m_hadDesktop = qEnvironmentVariableIsSet("QV_DESKTOP_DIR");
    QDir().mkpath(dataRoot());
    QDir().mkpath(desktop());
    qputenv("QV_DATA_ROOT", dataRoot().toLocal8Bit());
    qputenv("QV_DESKTOP_DIR", desktop().toLocal8Bit());
}

SandboxDirs::~SandboxDirs()
{
    if (m_hadData)
        qputenv("QV_DATA_ROOT", m_oldData);
    else
        qunsetenv("QV_DATA_ROOT");
    if (m_hadDesktop)
        qputenv("QV_DESKTOP_DIR", m_oldDesktop);
    else
        qunsetenv("QV_DESKTOP_DIR");
}

// ---------------------------------------------------------------- private cluster

struct PrivateCluster::Private {
    QString dir;
    int port = 0;
    QString password;
    bool initialised = false;
    bool running = false;
    // initdb and the server refuse to run as root; run() then changes to the postgres account
    // through runuser.
    bool asRoot = ::geteuid() == 0;

    int run(const QString& program, const QStringList& args, QString* output = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (asRoot)
            p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args);
        else
            p.start(program, args);
        if (!p.waitForStarted(10000))
            return -1;
        p.waitForFinished(120000);
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

static const QString kPgBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

PrivateCluster::PrivateCluster() : d(std::make_unique<Private>())
{
    d->dir = QDir::tempPath() + QStringLiteral("/") + UniqueName(QStringLiteral("qvpg"));
    // Gives 20000 to 39999. The server listens on no TCP address, so the number only becomes part
    // of the socket's file name.
    d->port = 20000 + int(QRandomGenerator::global()->bounded(20000));
    d->password = QString::fromLatin1(QRandomGenerator::global()->generate64() ? QByteArray::number(QRandomGenerator::global()->generate64(), 36) : QByteArray("pw"));
}

PrivateCluster::~PrivateCluster()
{
    stop();
    if (!d->dir.isEmpty())
        QDir(d->dir).removeRecursively();
}

bool PrivateCluster::start()
{
    if (d->running)
        return true;
    // Done once, so data survives a stop and a restart. The flag is set only after initdb
    // succeeds; a start that failed earlier goes through these steps again.
    if (!d->initialised) {
        if (!QDir().mkpath(d->dir + QStringLiteral("/sock")))
            return false;
        QFile pw(d->dir + QStringLiteral("/pw"));
        if (!pw.open(QIODevice::WriteOnly))
            return false;
        pw.write(d->password.toUtf8() + '\n');
        pw.close();
        QFile::setPermissions(d->dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        pw.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Comes after the folders and the password file exist, so that the recursive change covers
        // them: initdb runs as postgres and must read that file and create its data folder here.
        if (d->asRoot && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:"), d->dir}) != 0)
            return false;
        QString out;
        if (d->run(kPgBin + QStringLiteral("initdb"),
                   {QStringLiteral("-D"), d->dir + QStringLiteral("/data"), QStringLiteral("-U"), QStringLiteral("postgres"),
                    QStringLiteral("--locale=C.UTF-8"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                    QStringLiteral("--auth-local=scram-sha-256"), QStringLiteral("--auth-host=scram-sha-256"),
                    QStringLiteral("--pwfile=") + d->dir + QStringLiteral("/pw")},
                   &out) != 0) {
            qWarning("initdb falhou: %s", qPrintable(out));
            return false;
        }
        QFile::remove(d->dir + QStringLiteral("/pw"));
        d->initialised = true;
    }
    QString out;
    // An empty listen_addresses turns TCP off and -k places the socket; fsync=off gives up
    // durability after a system crash.
    const QString opts = QStringLiteral("-c listen_addresses='' -k %1/sock -p %2 -c fsync=off").arg(d->dir).arg(d->port);
    // With -w pg_ctl returns once the server takes connections, or fails after 60 seconds, so true
    // from start() means ready.
    if (d->run(kPgBin + QStringLiteral("pg_ctl"),
               {QStringLiteral("-D"), d->dir + QStringLiteral("/data"), QStringLiteral("-l"), d->dir + QStringLiteral("/server.log"),
                QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"), opts, QStringLiteral("start")},
               &out) != 0) {
        qWarning("pg_ctl start falhou: %s", qPrintable(out));
        return false;
    }
    // The folder now belongs to postgres with mode 0700; 0755 on it and on sock lets other
    // accounts reach the socket.
    if (d->asRoot) {
        QFile::setPermissions(d->dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(d->dir + QStringLiteral("/sock"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                   | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    d->running = true;
    return true;
}

bool PrivateCluster::stop()
{
    if (!d->running)
        return true;
    // Mode fast breaks off open sessions instead of waiting for clients to leave, and -w waits for
    // the shutdown to end.
    d->run(kPgBin + QStringLiteral("pg_ctl"),
           {QStringLiteral("-D"), d->dir + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
            QStringLiteral("stop")});
    d->running = false;
    return true;
}

bool PrivateCluster::running() const { return d->running; }
QString PrivateCluster::socketDir() const { return d->dir + QStringLiteral("/sock"); }
int PrivateCluster::port() const { return d->port; }

qv::db::ConnectionValues PrivateCluster::admin(const QString& catalog) const
{
    qv::db::ConnectionValues v;
    v.dataSource = socketDir() + QLatin1Char(':') + QString::number(d->port);
    v.initialCatalog = catalog;
    v.user = QStringLiteral("postgres");
    v.password = d->password;
    v.securityInfo = QStringLiteral("True");
    return v;
}

namespace {

/** Ends a helper process; a child of ours is also reaped. */
void endChild(qint64 pid, bool child)
{
    // kill with 0 would signal this process's whole group, and with -1 nearly everything it may
    // signal, so helpers that never started end here.
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    // Waits up to 100 x 20 ms, 2 seconds. For a child, waitpid gives 0 while it runs and another
    // value once it is reaped or gone; a process that is not a child can only be looked up.
    for (int i = 0; i < 100; ++i) {
        if (child ? ::waitpid(pid_t(pid), nullptr, WNOHANG) != 0 : !qv::ProcessAlive(pid))
            return;
        QThread::msleep(20);
    }
}

} // namespace

PrivateBus::PrivateBus(bool asSession)
{
    QProcess p;
    // The daemon forks itself away and prints its address and its process id.
    p.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"),
                                            QStringLiteral("--print-pid=1")});
    if (!p.waitForFinished(10000))
        return;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    // Two full lines split into three parts, the last empty. With fewer than two parts not even
    // one whole line came, and ok() stays false.
    if (lines.size() < 2)
        return;
    m_address = QString::fromUtf8(lines.at(0).trimmed());
    m_pid = lines.at(1).trimmed().toLongLong();
    if (asSession && ok())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateBus::~PrivateBus()
{
    // The daemon forked itself away and is no child of this process, so waitpid cannot follow it.
    endChild(m_pid, false);
}

PrivateDisplay::PrivateDisplay(const QString& size)
{
    // Xvfb picks a free display number and writes it to the descriptor it is given.
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    // Both strings are made before the fork, so the child allocates nothing for them between fork
    // and exec.
    const QByteArray fd = QByteArray::number(fds[1]);
    const QByteArray screen = size.toLatin1();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen.constData(), "-nolisten", "tcp",
                 "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    QByteArray number;
    char c = 0;
    QDeadlineTimer deadline(20000);
    // The parent has closed its write end, so if Xvfb is missing or dies read() returns 0 and the
    // loop ends without a number. "7" and a line end give ":7".
    while (!deadline.hasExpired() && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    m_pid = pid;
    if (!number.isEmpty())
        m_display = u':' + QString::fromLatin1(number.trimmed());
}

PrivateDisplay::~PrivateDisplay()
{
    endChild(m_pid, true);
}

void ConnectionThread::run()
{
    // The connection is opened, used and closed within this thread. The semaphore is taken only
    // once it is open, so released clients start work without connecting first; a client that
    // cannot open takes no permit.
    qv::db::Connection c;
    if (!c.Open(values)) {
        cannotOpen(c.LastErrorText());
        return;
    }
    if (go)
        go->acquire();
    work(c);
}

} // namespace qv::test
