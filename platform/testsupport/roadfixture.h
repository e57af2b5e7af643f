#pragma once
/** @file The fixture a road test through the back office starts from: a fresh sandbox (QV_DATA_ROOT and
 *  QV_DESKTOP_DIR), the scripted prompter, a recording progress window, the demonstration database on the
 *  backend under test with the test's own connection, users with logins, the login values the back office
 *  reads, and its console opened through the component registry (the real QvBackroom plugin, or whatever
 *  class the test registered under its name).
 *  The plugin keeps its first login's connection for the life of the process: a road over both backends runs
 *  each row in a process of its own (QV_ROAD_ROW_IN_OWN_PROCESS in roadsteps.h). */
#include "connection.h"
#include "progressrecorder.h"
#include "roadsteps.h"
#include "testsupport.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv::test {

/** The demonstration database of one road on one backend, its logins and the back office on it. */
class RoadDatabase {
public:
    /** The main section every back-office login reads. */
    static const QString MainKey;

    /** Builds the database: a SQLite file "<name>.qvdb" under dataRoot with its own application login, or
     *  a PostgreSQL database with a unique name. The test's own connection is then open on it. */
    RoadDatabase(const QString& backend, const QString& dataRoot, const QString& name);
    /** Closes the console and the connection; on PostgreSQL drops the logins and the database. */
    ~RoadDatabase();
    RoadDatabase(const RoadDatabase&) = delete;
    RoadDatabase& operator=(const RoadDatabase&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool postgres() const { return m_pg; }
    /** The application login's connection values. */
    const qv::db::ConnectionValues& app() const { return m_app; }
    /** The test's own connection to the database. */
    qv::db::Connection& connection() { return m_c; }

    /** A login with its row in tbUsers under code, in the administrators group ("$0001") when admin. Its
     *  name: name itself on SQLite, a unique one on PostgreSQL (roles belong to the cluster). Empty on
     *  failure (error() says why). */
    QString AddUser(const QString& name, const QString& code, const QString& password, bool admin = true);
    /** Writes the connection values (dtSecurityInfo, dtUser, dtPassword scrambled, dtInitialCatalog,
     *  dtDataSource) under the main section. */
    bool WriteLoginValues();
    /** An administrator (AddUser) and the login values written: the login's name, empty on failure. */
    QString SignUp(const QString& name, const QString& code, const QString& password);
    /** Writes a text value under the main section. */
    static bool WriteSetting(const QString& name, const QString& value);
    /** The program's folder of that name ("Templates", "Samples"). */
    static QString ProgramFolder(const QString& name);
    /** Creates "QvBackroom.General", logs user in with the scrambled password and shows the console:
     *  the console window, or nullptr (error() says why). On PostgreSQL it also fails when the back office
     *  opened no session on this database (it kept an earlier login's connection). */
    QWidget* OpenConsole(const QString& user, const QString& password);
    /** The back office opened by OpenConsole. */
    QObject* backroom() const { return m_backroom.get(); }
    /** Ends the back office (its windows stay until the test closes them). */
    void CloseBackroom() { m_backroom.reset(); }

private:
    bool m_pg = false;
    QString m_error;
    qv::db::ConnectionValues m_app;
    qv::db::Connection m_c;
    QStringList m_logins;
    std::unique_ptr<QObject> m_backroom;
};

/** What a road starts in, made before its database and gone after it. */
struct RoadSandbox {
    explicit RoadSandbox(bool recordProgress)
    {
        if (recordProgress)
            progress = std::make_unique<ProgressRecorder>();
    }
    SandboxDirs dirs;
    ScopedPrompter sp;
    std::unique_ptr<ProgressRecorder> progress; ///< null when the road shows the real progress window
};

/** One road's start: the sandbox, the prompter, progress recorded (unless recordProgress is false) and the
 *  database on the backend under test under dirs.dataRoot():
 *
 *      QV_ROAD_ROW_IN_OWN_PROCESS("road", backend);
 *      qv::test::Road road(backend, QStringLiteral("letters"));
 *      QVERIFY2(road.ok(), qPrintable(road.error()));
 *      const QString ana = road.SignUp(QStringLiteral("ana"), QStringLiteral("&0101"), QStringLiteral("ana-secret"));
 *      QWidget* console = road.OpenConsole(ana, QStringLiteral("ana-secret")); */
class Road : public RoadSandbox, public RoadDatabase {
public:
    Road(const QString& backend, const QString& name, bool recordProgress = true)
        : RoadSandbox(recordProgress), RoadDatabase(backend, dirs.dataRoot(), name)
    {
    }
};

} // namespace qv::test
