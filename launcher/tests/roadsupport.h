#pragma once
/** @file The launcher's own part of the road tests (built on roadsteps.h): a first start on each backend
 *  builds the demonstration database through the launcher's wizard, as the demonstration administrator of that
 *  backend, logs in and shows the real desktop; leaving closes the launcher's windows. */
#include "connection.h"
#include "frminstalldemo.h"
#include "frmlogin.h"
#include "general.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "roadsteps.h"
#include "testsupport.h"
#include <QApplication>
#include <QtTest>
#include <functional>

namespace roadtest {

using qv::test::TopLevel;
using qv::test::VisibleWindow;

/** The demonstration database of the shared PostgreSQL server has one name: dropped before and after a road. */
inline void DropDemoDatabase()
{
    qv::db::Connection a;
    if (a.Open(qv::test::PostgresAdmin()))
        a.Execute(QStringLiteral("DROP DATABASE IF EXISTS contabilidade_qv_demo WITH (FORCE)"));
}

/** Who builds and logs in to the demonstration database: "sa" with the deployment's demonstration password
 *  on the embedded database, the test cluster's superuser on PostgreSQL. */
struct DemoLogin {
    QString user;
    QString password;
};
inline DemoLogin DemoAdministrator(bool pg)
{
    if (!pg)
        return {QStringLiteral("sa"), launcher::Deploy().demoPassword};
    const qv::db::ConnectionValues admin = qv::test::PostgresAdmin();
    return {admin.user, admin.password};
}

/** The wizard's server and administrator for PostgreSQL (the embedded database needs none). */
inline void FillDemoServer(launcher::FrmInstallDemo* wizard, bool pg, const DemoLogin& login)
{
    if (!pg)
        return;
    wizard->FXServidor->setText(qv::test::PostgresAdmin().dataSource);
    wizard->FXUtilizador->setText(login.user);
    wizard->FXPassword->setText(login.password);
}

/** Connection values of the built demonstration database. */
inline qv::db::ConnectionValues DemoDatabase(bool pg, const DemoLogin& login)
{
    qv::db::ConnectionValues v;
    v.dataSource = pg ? qv::test::PostgresAdmin().dataSource : QStringLiteral("(local)");
    v.initialCatalog = launcher::FrmInstallDemo::DemoCatalog();
    v.user = login.user;
    v.password = login.password;
    return v;
}

/** Who logged in, and the desktop's main window. */
struct RoadSession {
    QString user, password;
    QWidget* main = nullptr;
    launcher::FrmLogin* login = nullptr;
};

/** First start on a fresh data root: the demonstration wizard builds the database (on the test cluster for
 *  PostgreSQL), the demonstration administrator logs in and the real desktop shows. beforeLogin runs with the
 *  login form shown. Check QTest::currentTestFailed() after it. */
inline void StartAndLogIn(launcher::General& g, qv::test::ScopedPrompter& sp, bool pg, RoadSession* s,
                          const std::function<void(launcher::FrmLogin*)>& beforeLogin = {})
{
    g.Start();
    auto* wizard = TopLevel<launcher::FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    const DemoLogin admin = DemoAdministrator(pg);
    s->user = admin.user;
    s->password = admin.password;
    FillDemoServer(wizard, pg, admin);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QVERIFY2(sp.p.messages().contains(QStringLiteral("Base de dados criada com sucesso!")), qPrintable(qv::test::Messages(sp)));
    QTest::mouseClick(wizard->Command2, Qt::LeftButton);
    s->login = launcher::FrmLogin::Loaded();
    QVERIFY(s->login && s->login->isVisible());
    if (beforeLogin)
        beforeLogin(s->login);
    sp.p.clear();
    s->login->Text1->setText(s->user);
    s->login->Text2->setText(s->password);
    QTest::mouseClick(s->login->Command9, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindow(QStringLiteral("FrmMain")), 15000);
    s->main = VisibleWindow(QStringLiteral("FrmMain"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(qv::test::Messages(sp)));
}

/** The test's own look at the demonstration database, as the administrator who built it. */
inline qv::db::ConnectionValues DemoValues(bool pg, const RoadSession& s)
{
    return DemoDatabase(pg, {s.user, s.password});
}

/** After leaving: the launcher's own windows go (the desktop and the libraries' windows are theirs). */
inline void CloseLauncherWindows(bool pg)
{
    launcher::DataSqlServer().Close();
    for (const char* name : {"frmLogin", "frmInstallDemo", "frmStartUP"})
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                delete w;
    if (pg)
        DropDemoDatabase();
}

} // namespace roadtest
