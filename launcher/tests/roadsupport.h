#pragma once
/** @file What the road tests share: a first start on each backend builds the demonstration database through
 *  the launcher's wizard, as the demonstration administrator of that backend. */
#include "connection.h"
#include "frminstalldemo.h"
#include "modgeneral.h"
#include "testsupport.h"
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace roadtest {

/** The visible top-level window of that name, nullptr when none. */
template <class T = QWidget>
T* TopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<T*>(w);
    return nullptr;
}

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

} // namespace roadtest
