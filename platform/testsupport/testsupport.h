#pragma once
/** @file What database and window tests share.
 *  The test command exports QV_TEST_PG_HOST (socket folder), QV_TEST_PG_PORT and QV_TEST_PG_USER (a
 *  superuser) for its throwaway PostgreSQL cluster. Without them the PostgreSQL rows are skipped. */
#include "connection.h"
#include "prompter.h"
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

namespace qv::test {

/** Adds the data rows "sqlite" and "postgres" (one column "backend" of type QString). */
void AddBackendRows();
/** True when the PostgreSQL cluster of the test command is available. */
bool PostgresAvailable();
/** Superuser connection values for the test cluster (catalog "postgres"). */
qv::db::ConnectionValues PostgresAdmin();
/** A name no other test run uses ("<prefix>_<pid>_<n>_<random>", lower case), for databases and roles. */
QString UniqueName(const QString& prefix);
/** For tests through a plugin that keeps its first connection for the life of the process: runs the data row
 *  `row` of `testFunction` again in a child process of this test program. True in the parent, once the child
 *  has ended (*passed says whether it passed); false in the child, which then runs the row itself. */
bool RunRowInOwnProcess(const QString& testFunction, const QString& row, bool* passed);

/** Starts qvslowwriter (platform/core/tests, beside the test program) writing target through SafeFile and
 *  waits until its first part has reached the disk; it then waits for a line on its standard input to
 *  finish. named: with a named, locked temporary file, as on a file system without unnamed ones. */
bool StartSlowWriter(QProcess& writer, const QString& target, bool named);

/** A fresh, empty database for one test: a SQLite file in a temporary folder, or a new PostgreSQL
 *  database with a unique name, dropped in the destructor. withSchema builds it from the four scripts. */
class TestDatabase;
/** Whether a test may go on with db: a PostgreSQL row without the test command's cluster is skipped; any
 *  other database that could not be built fails the test (see QV_REQUIRE_DATABASE). */
bool DatabaseUnavailable(const TestDatabase& db);

/** Skips the row when its backend is absent, fails it when its database could not be built. */
#define QV_REQUIRE_DATABASE(db)                                      \
    do {                                                             \
        if (!(db).ok()) {                                            \
            if (qv::test::DatabaseUnavailable(db))                   \
                QSKIP("PostgreSQL not available");                   \
            QFAIL(qPrintable((db).error()));                         \
        }                                                            \
    } while (false)

class TestDatabase {
public:
    TestDatabase(const QString& backend, bool withSchema = true);
    ~TestDatabase();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    /** Connection values to open it (as the superuser / SQLite without login check). */
    qv::db::ConnectionValues values() const { return m_values; }
    QString connectionString() const;
    /** An open connection owned by this object. */
    qv::db::Connection& connection();

    /** "sqlite" or "postgres". */
    QString backend() const { return m_backend; }
    /** The PostgreSQL database name, or the SQLite file. */
    QString name() const { return m_name; }

private:
    bool m_ok = false;
    QString m_error;
    QString m_backend, m_name;
    qv::db::ConnectionValues m_values;
    QTemporaryDir m_dir;
    std::unique_ptr<qv::db::Connection> m_conn;
};

/** A client of a concurrency test in a thread of its own: opens its own connection from values, waits for go
 *  when one is given (clients released together), then runs work. When the connection does not open, work
 *  does not run and cannotOpen gets the reason. */
class ConnectionThread : public QThread {
public:
    qv::db::ConnectionValues values;
    QSemaphore* go = nullptr;

protected:
    virtual void work(qv::db::Connection& c) = 0;
    virtual void cannotOpen(const QString& why) = 0;

private:
    void run() override;
};

/** Points QV_DATA_ROOT and QV_DESKTOP_DIR at fresh temporary folders for the life of the object. */
class SandboxDirs {
public:
    SandboxDirs();
    ~SandboxDirs();
    QString dataRoot() const { return m_root.path() + QStringLiteral("/data"); }
    QString desktop() const { return m_root.path() + QStringLiteral("/desktop"); }

private:
    QTemporaryDir m_root;
    QByteArray m_oldData, m_oldDesktop;
    bool m_hadData = false, m_hadDesktop = false;
};

/** The server's and driver's words met so far in what the suite showed ("ERROR:", "violates", "permission
 *  denied", "read-only transaction", "syntax error", "multiple commands", "readonly database", "Invalid use of
 *  Null", a time-out of 0 seconds...): those text holds, none when the person at the screen may read it. */
QStringList ServerWordsIn(const QString& text);

/** Installs a ScriptedPrompter for the life of the object. When it goes, a notice shown meanwhile that
 *  holds a server's or driver's words (ServerWordsIn) fails the test that showed it. */
class ScopedPrompter {
public:
    ScopedPrompter() { qv::setPrompter(&p); }
    ~ScopedPrompter();
    qv::ScriptedPrompter p;
};

/** A private PostgreSQL cluster (initdb as the postgres user into a temporary folder, unix socket only)
 *  that a test may stop and start again without disturbing the shared one. */
class PrivateCluster {
public:
    PrivateCluster();
    ~PrivateCluster();
    bool start();
    bool stop();
    bool running() const;
    QString socketDir() const;
    int port() const;
    /** Superuser connection values for it. */
    qv::db::ConnectionValues admin(const QString& catalog = QStringLiteral("postgres")) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/** A D-Bus daemon of the test's own (dbus-daemon --session), so that programs a test starts never meet
 *  those of tests running beside it. asSession points this process's session bus at it: it must then be
 *  made before the first use of the session bus (in main, or initTestCase before anything else). */
class PrivateBus {
public:
    explicit PrivateBus(bool asSession = true);
    ~PrivateBus();
    bool ok() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QString m_address;
    qint64 m_pid = 0;
};

/** An X server of the test's own (Xvfb, no window manager), for tests that need a real display.
 *  ok() is false when Xvfb is not installed. display() is ":<n>". */
class PrivateDisplay {
public:
    explicit PrivateDisplay(const QString& size = QStringLiteral("1280x1024x24"));
    ~PrivateDisplay();
    bool ok() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }

private:
    QString m_display;
    qint64 m_pid = 0;
};

} // namespace qv::test
