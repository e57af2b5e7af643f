#pragma once
// What the road tests of the suite share, on top of the launcher's road set-up (roadsupport.h): clicking tree
// nodes, typing into fields as the user does, the tool strip, counting rows, and the first start on a fresh
// data root up to the desktop.
#include "frmlogin.h"
#include "general.h"
#include "launchersettings.h"
#include "prompter.h"
#include "roadsupport.h"
#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <functional>

namespace roadkit {

using roadtest::DropDemoDatabase;

inline QWidget* VisibleWindow(const QString& name)
{
    return roadtest::TopLevel(name);
}

template <class T>
T* Visible(const QString& name)
{
    return roadtest::TopLevel<T>(name);
}

/** Clicks a tree node of the desktop by its key ("#SQL1"). */
inline bool ClickNode(QTreeWidget* tree, const QString& key)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            tree->scrollToItem(*it);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
            return true;
        }
    return false;
}

/** Types into a field of a window as the user would (the field found by its name inside parentName, or in
 *  the window itself when parentName is empty). */
inline void Type(QWidget* window, const QString& parentName, const char* field, const QString& text)
{
    QWidget* box = parentName.isEmpty() ? window : window->findChild<QWidget*>(parentName);
    QVERIFY2(box, qPrintable(parentName));
    auto* e = box->findChild<QLineEdit*>(QLatin1String(field));
    QVERIFY2(e, field);
    e->clear();
    e->setFocus();
    e->insert(text); // as typed (keyClicks takes only ASCII)
}

inline void Click(QWidget* window, const QString& parentName, const char* button)
{
    QWidget* box = window->findChild<QWidget*>(parentName);
    QVERIFY2(box, qPrintable(parentName));
    auto* b = box->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    b->click();
}

inline void Toolbar(QWidget* window, const char* action)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (a->objectName() == QLatin1String(action)) {
            a->trigger();
            return;
        }
    QFAIL(action);
}

inline qint64 Count(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return c.Scalar(sql, params).toLongLong();
}

inline QString Messages(const qv::test::ScopedPrompter& sp)
{
    return sp.p.messages().join(QStringLiteral(" / "));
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
    using namespace launcher;
    g.Start();
    auto* wizard = Visible<FrmInstallDemo>(QStringLiteral("frmInstallDemo"));
    QVERIFY(wizard);
    const roadtest::DemoLogin admin = roadtest::DemoAdministrator(pg);
    s->user = admin.user;
    s->password = admin.password;
    roadtest::FillDemoServer(wizard, pg, admin);
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QVERIFY2(sp.p.messages().contains(QStringLiteral("Base de dados criada com sucesso!")), qPrintable(Messages(sp)));
    QTest::mouseClick(wizard->Command2, Qt::LeftButton);
    s->login = FrmLogin::Loaded();
    QVERIFY(s->login && s->login->isVisible());
    if (beforeLogin)
        beforeLogin(s->login);
    sp.p.clear();
    s->login->Text1->setText(s->user);
    s->login->Text2->setText(s->password);
    QTest::mouseClick(s->login->Command9, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(VisibleWindow(QStringLiteral("FrmMain")), 15000);
    s->main = VisibleWindow(QStringLiteral("FrmMain"));
    QVERIFY2(sp.p.messages().isEmpty(), qPrintable(Messages(sp)));
}

/** The test's own look at the demonstration database, as the administrator who built it. */
inline qv::db::ConnectionValues DemoValues(bool pg, const RoadSession& s)
{
    return roadtest::DemoDatabase(pg, {s.user, s.password});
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

} // namespace roadkit
