#pragma once
// A small law practice for the counter's tests, on one backend: logins for the application, a lawyer and a
// user who is not a lawyer; the profile settings as the launcher writes them; two lawyers, two dossiers (one
// judicial), works A, B, D (office deadline tomorrow) of the lawyer and an unassigned judicial work C; tasks
// a1, a2, b1 (visible), a3, d1 (hidden), c1; the timed base and price. The clocks are pinned.
#include "counterclock.h"
#include "testsupport.h"
#include <QDateTime>
#include <memory>

struct PinnedClock : timekeeper::CounterClock {
    QDateTime ws, server;
    QDateTime Workstation() const override { return ws; }
    QDateTime Server(qv::db::Connection&) const override { return server; }
    /** Both clocks move on together. */
    void advance(qint64 seconds)
    {
        ws = ws.addSecs(seconds);
        server = server.addSecs(seconds);
    }
};

struct CounterFixture {
    explicit CounterFixture(const QString& backend);
    ~CounterFixture();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    qv::db::Connection& admin() { return db->connection(); }
    /** A second connection as the application login (a second workstation). */
    std::unique_ptr<qv::db::Connection> openApplication() const;
    /** Writes the remembered login registry values as "Recordar" leaves them. */
    void rememberLogin() const;

    std::unique_ptr<qv::test::TestDatabase> db;
    QString lawyerLogin, lawyerPassword = QStringLiteral("Seg;redo=1");
    QString otherLogin, otherPassword = QStringLiteral("outra");
    QString appLogin, appPassword = QStringLiteral("app;pw");
    /** Contact ids of the lawyer and the colleague. */
    static constexpr qint32 Lawyer = 501, Colleague = 502;
    /** Task ids. */
    static constexpr qint32 A1 = 11, A2 = 12, B1 = 21, A3 = 13, D1 = 41, C1 = 31;
    /** Work ids. */
    static constexpr qint32 WorkA = 1, WorkB = 2, WorkC = 3, WorkD = 4;
    /** The pinned "today": 10-03-2025 10:00 on the server, 37 s earlier on the workstation. */
    PinnedClock clock;

private:
    bool m_ok = false;
    QString m_error;
    bool step(bool ok, const QString& what);
};
