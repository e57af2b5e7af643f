#pragma once
/** @file What the roads through the back office share: the demonstration database on one backend, users
 *  with logins, the login values the back office reads, and its console opened through the component
 *  registry (the real QvBackroom plugin, or whatever class the test registered under its name).
 *  The plugin keeps its first login's connection for the life of the process: a road over both backends
 *  runs each row in a process of its own (qv::test::RunRowInOwnProcess). */
#include "connection.h"
#include <QDebug>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

#include <QWidget>

namespace qv::test {

class BackofficeRoad {
public:
    /** The main section every back-office login reads. */
    static const QString MainKey;

    /** Builds the database: a SQLite file "<name>.qvdb" under dataRoot with its own application login, or
     *  a PostgreSQL database with a unique name. The test's own connection is then open on it. */
    BackofficeRoad(const QString& backend, const QString& dataRoot, const QString& name);
    /** Closes the console and the connection; on PostgreSQL drops the logins and the database. */
    ~BackofficeRoad();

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

/** The visible top-level window of that name, or nullptr. */
QWidget* VisibleWindow(const QString& name);

/** w's child of that type and name; a warning names one that is missing. */
template <class T>
T* Child(QWidget* w, const char* name)
{
    T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!c)
        qWarning() << "no" << name;
    return c;
}

/** A left click on w's push button of that name. */
void Click(QWidget* w, const char* button);

} // namespace qv::test
