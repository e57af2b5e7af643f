// The shortcut bar: its motion in this process (pointer and timers as the bar reads them), the real
// QvQuickBar on a bus of the test's own over the launcher wizard's database, and the real bar on an X
// server of the test's own.
#include "frmatalhos.h"
#include "frminstalldemo.h"
#include "frmlogin.h"
#include "general.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "buslifetime.h"
#include "components.h"
#include "logins.h"
#include "modregistry.h"
#include "modresize.h"
#include "shell.h"
#include "testsupport.h"
#include "textfile.h"
#include "vbruntime.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace quickbar;

namespace {

const QString kClass = QStringLiteral("QvQuickBar.Load");

// Hands the call's error on only when the caller gives a place for it. ShutDown and Load answer
// false even when they succeed, so a caller that must know whether such a call went through has to
// pass error.
QVariant call(QObject* o, const QString& member, QVariantList args = {}, qv::ComponentError* error = nullptr)
{
    QVariant result;
    const qv::ComponentError e = qv::CallByName(o, member, args, &result);
    if (error)
        *error = e;
    return result;
}

// Asks the bus whether the service name is still owned, which is how the tests see that the
// QvQuickBar process has let go of it.
bool serviceUp()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(qv::Components::ServiceName(kClass)).value();
}

/** A bar in this process whose pointer the test moves. */
struct TestBar {
    // Far to the right at first: 2000 pixels are 29688 twips, against a default bar width of 1500,
    // so nothing rests on the bar until a test moves the pointer.
    QPoint at{2000, 10};
    frmAtalhos* bar = new frmAtalhos;
    TestBar()
    {
        // Set before show, so the bar never reads the real pointer once it is activated. The
        // function holds this, so a TestBar must stay where it was made; its destructor deletes
        // the bar while the point still exists.
        bar->pointer = [this] { return at; };
        bar->show();
    }
    ~TestBar() { delete bar; }
    int width() const { return bar->Width(); }
    /** A pointer x (pixels) over the bar's visible part, and one to its right. */
    int over() const { return 0; }
    int right() const { return qv::TwipsToPixels(bar->Width()) + 40; }
};

} // namespace

// The slots up to backOverASlidingBar drive a frmAtalhos inside this process. The last three
// create the real class over the private bus and look into its process through the /TestDriver
// object.
class TstQuickBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pointerAndClock_data();
    void pointerAndClock();
    void dwellOnTheStrip_data();
    void dwellOnTheStrip();
    void slideOutStepByStep();
    void restingOverAShownBar_data();
    void restingOverAShownBar();
    void backOverASlidingBar();
    void loginAndLoad_data() { qv::test::AddBackendRows(); }
    void loginAndLoad();
    void shutDownAlone();
    void onARealDisplay();

private:
    // A member rather than a local of initTestCase, so that the bus stays up for all the slots.
    std::unique_ptr<qv::test::PrivateBus> m_bus;
};

void TstQuickBar::initTestCase()
{
    m_bus = std::make_unique<qv::test::PrivateBus>();
    QVERIFY(m_bus->ok());
    // Set before any slot starts QvQuickBar, whose test driver the later slots read and click
    // through.
    qputenv("QV_TEST_DRIVER", "1");
    launcher::InitLauncherRuntime();
}

// The products are 1484.4, 1855.5 and 5566.5. The two exact halves go to the even neighbour, 1856
// upwards and 5566 downwards, which plain rounding up would get wrong in the last row.
void TstQuickBar::pointerAndClock_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("twips");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("clock");
    QTest::newRow("morning") << 100 << 1484 << QTime(9, 5, 7) << QStringLiteral("09:05:07");
    QTest::newRow("evening, half to even up") << 125 << 1856 << QTime(21, 5, 7) << QStringLiteral("21:05:07");
    QTest::newRow("half to even down") << 375 << 5566 << QTime(0, 0, 0) << QStringLiteral("00:00:00");
}

void TstQuickBar::pointerAndClock()
{
    QFETCH(int, pixels);
    QFETCH(int, twips);
    QFETCH(QTime, time);
    QFETCH(QString, clock);
    QCOMPARE(PointerTwips(pixels), twips);
    QCOMPARE(ClockText(time), clock);
}

void TstQuickBar::dwellOnTheStrip_data()
{
    QTest::addColumn<int>("restMs");
    QTest::addColumn<bool>("comesIn");
    QTest::newRow("less than a second") << 300 << false;
    QTest::newRow("two seconds") << 2500 << true;
}

// Form_MouseMove waits out the dwell before it returns and runs events meanwhile. That lets the
// single-shot timer move the pointer away during the call, and lets the result be checked right
// after it.
void TstQuickBar::dwellOnTheStrip()
{
    QFETCH(int, restMs);
    QFETCH(bool, comesIn);
    TestBar t;
    QTRY_VERIFY(t.bar->Label1->text().size() == 8); // activated
    // Puts the bar out at its strip without a slide: a width of 1500 gives a Left of -1420,
    // leaving 80 twips in view.
    t.bar->SetLeft(80 - t.width());
    t.at = QPoint(t.over(), 10);
    // Tied to the bar: a later test must not find this timer writing into a finished one's frame.
    QTimer::singleShot(restMs, t.bar, [&t] { t.at = QPoint(t.right(), 10); });
    t.bar->Form_MouseMove();
    if (comesIn) {
        QCOMPARE(t.bar->Left(), 0);
        // A bar that has come in has its countdown armed at 3 seconds and its slide timer still.
        QCOMPARE(t.bar->timer4Interval(), 3000);
        QCOMPARE(t.bar->timer3Interval(), 0);
    } else {
        QCOMPARE(t.bar->Left(), 80 - t.width());
        // The bar must not come in late either, once the call has returned.
        QTest::qWait(400);
        QCOMPARE(t.bar->Left(), 80 - t.width());
    }
}

void TstQuickBar::slideOutStepByStep()
{
    QList<int> lefts; // outlives the bar, whose timer writes into it
    TestBar t;
    QTRY_VERIFY(t.bar->Label1->text().size() == 8);
    QCOMPARE(t.bar->Left(), 0);
    // Qt calls slots in the order they were connected, so this one, added after the bar was built,
    // sees Left as the bar's own step has left it. The first value of -10 depends on that.
    connect(t.bar->Timer3, &BarTimer::Tick, t.bar, [&] { lefts << t.bar->Left(); });
    t.at = QPoint(t.over(), 10);
    t.bar->Form_MouseMove(); // shown: no dwell; the countdown is re-armed at 100 ms
    QCOMPARE(t.bar->timer4Interval(), 100);
    t.at = QPoint(t.right(), 10);
    // With a width of 1500 the values run -10, -190, -370 and so on to -1270 and -1450. That last
    // one has passed the strip's -1420, and the following tick sets -1420 exactly.
    QTRY_COMPARE_WITH_TIMEOUT(t.bar->Left(), 80 - t.width(), 20000);
    QVERIFY(lefts.size() >= 3);
    QCOMPARE(lefts.first(), -10);
    // Stops short of the last value, which is the correction back to the strip and not a step of
    // 180.
    for (int i = 1; i + 1 < lefts.size(); ++i)
        QCOMPARE(lefts[i], lefts[i - 1] - 180);
    QCOMPARE(lefts.last(), 80 - t.width());
    // The value before the last must have reached or passed the strip, which is what ends the
    // stepping.
    QVERIFY(lefts[lefts.size() - 2] <= 80 - t.width());
    QCOMPARE(t.bar->timer3Interval(), 0);
    QVERIFY(t.bar->bFirstStep);
}

void TstQuickBar::restingOverAShownBar_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("pointer rests") << QStringLiteral("rest");
    QTest::newRow("hide button with the pointer on it") << QStringLiteral("hide");
    QTest::newRow("StarCountDown with the pointer on it") << QStringLiteral("start");
    QTest::newRow("StopCountDown on a shown bar") << QStringLiteral("stop");
}

// Each row tries another way to start or stop the countdown while the pointer is on the bar. All
// must leave it at 0; the hide and start rows then go on to show that it slides once the pointer
// has left.
void TstQuickBar::restingOverAShownBar()
{
    QFETCH(QString, how);
    TestBar t;
    QTRY_VERIFY(t.bar->Label1->text().size() == 8);
    t.at = QPoint(t.over(), 10);
    if (how == QLatin1String("rest")) {
        t.bar->Form_MouseMove();
    } else if (how == QLatin1String("hide")) {
        t.bar->Toolbar2->click();
        QVERIFY(t.bar->bHideRequested);
    } else if (how == QLatin1String("start")) {
        // The same two calls as QuickBarLoad::StarCountDown, made on the bar directly because no
        // QuickBarLoad exists in this process.
        t.bar->Timer4->Rearm(0);
        t.bar->Timer3->Rearm(50);
    } else {
        // The same steps as StopCountDown. Apear takes its argument by reference, so false needs a
        // variable; false also means that it does not wait for a dwell.
        t.bar->Timer4->SetEnabled(false);
        bool playFile = false;
        t.bar->Apear(playFile);
        QTest::qWait(500);
        QCOMPARE(t.bar->Left(), 0);
        // timer4Interval answers 0 for a timer that is not ticking, whatever interval it keeps.
        QCOMPARE(t.bar->timer4Interval(), 0);
        return;
    }
    // Long enough for some sixteen ticks at 50 ms, so a bar that ignored the pointer would have
    // moved by now.
    QTest::qWait(800);
    QCOMPARE(t.bar->Left(), 0);
    if (how == QLatin1String("rest"))
        return;
    // To the right of the bar: now it slides.
    t.at = QPoint(t.right(), 10);
    QTRY_COMPARE_WITH_TIMEOUT(t.bar->Left(), 80 - t.width(), 20000);
    // The hide row saw this flag set by the click; the finished slide has taken it back.
    QVERIFY(!t.bar->bHideRequested);
}

void TstQuickBar::backOverASlidingBar()
{
    TestBar t;
    QTRY_VERIFY(t.bar->Label1->text().size() == 8);
    t.at = QPoint(t.right(), 10);
    t.bar->Timer3->Rearm(50);
    // The slide runs -10, -190, -370, so -370 is the first value to pass: plainly under way, yet
    // well short of the strip.
    QTRY_VERIFY(t.bar->Left() < -200);
    // Back over the visible part: the slide stops at once, the bar comes back after the dwell.
    const int stoppedAt = t.bar->Left();
    t.at = QPoint(0, 10);
    // Fires while Form_MouseMove below is still waiting for the dwell, so it sees the slide
    // stopped before the bar comes back. A failed QCOMPARE leaves only the lambda, but still fails
    // the test.
    QTimer::singleShot(50, this, [&] { QCOMPARE(t.bar->timer3Interval(), 0); });
    t.bar->Form_MouseMove();
    QVERIFY(stoppedAt < 0);
    QCOMPARE(t.bar->Left(), 0);
    QCOMPARE(t.bar->timer4Interval(), 3000);
}

// Builds a demonstration database with the launcher's wizard, then logs in, loads and shuts down
// the real bar against it. The steps depend on each other: the settings stored by the wizard are
// what Login reads, and their removal near the end is what makes it refuse.
void TstQuickBar::loginAndLoad()
{
    QFETCH(QString, backend);
    const bool pg = backend == QLatin1String("postgres");
    qv::test::SandboxDirs dirs;
    qv::test::ScopedPrompter sp;
    if (pg) {
        qv::db::Connection a;
        QVERIFY(a.Open(qv::test::PostgresAdmin()));
        // A database left by a broken run would be in the wizard's way; FORCE ends sessions still
        // connected to it.
        a.Execute(QStringLiteral("DROP DATABASE IF EXISTS contabilidade_qv_demo WITH (FORCE)"));
    }
    // The launcher's demonstration wizard builds the database and stores the settings.
    launcher::General launcherClass;
    launcherClass.Start();
    launcher::FrmInstallDemo* wizard = nullptr;
    // Start hands back no pointer to the wizard, so it is looked up by object name among the
    // visible windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmInstallDemo") && w->isVisible())
            wizard = qobject_cast<launcher::FrmInstallDemo*>(w);
    QVERIFY(wizard);
    QString user = QStringLiteral("sa");
    QString password = launcher::Deploy().demoPassword;
    if (pg) {
        const qv::db::ConnectionValues admin = qv::test::PostgresAdmin();
        wizard->FXServidor->setText(admin.dataSource);
        user = admin.user;
        password = admin.password;
        wizard->FXUtilizador->setText(user);
        wizard->FXPassword->setText(password);
    }
    QTest::mouseClick(wizard->Command1, Qt::LeftButton);
    QTest::mouseClick(wizard->Command2, Qt::LeftButton);
    QVERIFY(launcher::FrmLogin::Loaded());
    launcher::DataSqlServer().Close();
    for (QWidget* w : QApplication::topLevelWidgets())
        delete w;

    // A login whose password carries connection-string syntax.
    qv::db::ConnectionValues v;
    v.dataSource = pg ? qv::test::PostgresAdmin().dataSource : QStringLiteral("(local)");
    v.initialCatalog = launcher::FrmInstallDemo::DemoCatalog();
    v.user = user;
    v.password = password;
    // A fresh name for each run, because a PostgreSQL login belongs to the whole server and could
    // be left over from another run.
    const QString odd = qv::test::UniqueName(QStringLiteral("ze"));
    {
        qv::db::Connection c;
        QVERIFY2(c.Open(v), qPrintable(c.LastErrorText()));
        QVERIFY(qv::db::Logins::Create(c, odd, QStringLiteral("x;Data Source=y")));
    }

    qv::ComponentError err;
    std::unique_ptr<QObject> bar(qv::Components::CreateObject(kClass, &err));
    QVERIFY2(bar, qPrintable(err.description));
    const QString good = launcher::Encript(password);
    QCOMPARE(call(bar.get(), QStringLiteral("Login"), {user, launcher::Encript(password + QStringLiteral("x")), QStringLiteral("sa")}).toBool(), false);
    // Accepted only if the password stays whole. Pasted unquoted into a connection string it would
    // end at the semicolon, leaving "x" and a second data source.
    QCOMPARE(call(bar.get(), QStringLiteral("Login"), {odd, launcher::Encript(QStringLiteral("x;Data Source=y")), QStringLiteral("sa")}).toBool(), true);
    QCOMPARE(call(bar.get(), QStringLiteral("Login"), {user, good, QStringLiteral("sa")}).toBool(), true);
    // An empty user is refused whatever the password (the file's owner opens SQLite without one).
    for (const QString& empty : {QString(), QStringLiteral("  ")})
        for (const QString& pw : {good, launcher::Encript(QStringLiteral("qualquer"))})
            QCOMPARE(call(bar.get(), QStringLiteral("Login"), {empty, pw, QStringLiteral("sa")}).toBool(), false);
    // Ends the series on an accepted login, since Load below shows that user's name.
    QCOMPARE(call(bar.get(), QStringLiteral("Login"), {user, good, QStringLiteral("sa")}).toBool(), true);

    // Load: the user's short name, one button per shortcut keyed by its ID, the activation's geometry.
    QCOMPARE(call(bar.get(), QStringLiteral("Load")).toBool(), false);
    qv::RemoteObject driver(qv::Components::ServiceName(kClass), QStringLiteral("/TestDriver"));
    // The first read retries while the other process activates its window; the reads after it can
    // then be plain.
    QTRY_COMPARE(call(&driver, QStringLiteral("Read"), {QStringLiteral("Label2"), QStringLiteral("text")}).toString(), QStringLiteral("Administrador"));
    QCOMPARE(call(&driver, QStringLiteral("Read"), {QStringLiteral("#1"), QStringLiteral("text")}).toString(), QStringLiteral("QV Gestão"));
    QCOMPARE(call(&driver, QStringLiteral("Read"), {QStringLiteral("#2"), QStringLiteral("text")}).toString(), QStringLiteral("Instalação"));
    QCOMPARE(call(&driver, QStringLiteral("Read"), {QStringLiteral("#3"), QStringLiteral("text")}).toString(), QStringLiteral("Livre"));
    auto read = [&](const QString& control, const char* property) {
        return call(&driver, QStringLiteral("Read"), {control, QString::fromLatin1(property)}).toInt();
    };
    const int width = read(QStringLiteral("frmAtalhos"), "Width");
    // Left, Top and the sizes are twips, so the screen's height is converted before it is
    // compared.
    const int screen = qv::PixelsToTwips(QGuiApplication::primaryScreen()->geometry().height()); // offscreen, as the bar's
    QVERIFY(width > 130);
    QCOMPARE(read(QStringLiteral("frmAtalhos"), "Left"), 0);
    QCOMPARE(read(QStringLiteral("frmAtalhos"), "Top"), -10);
    QCOMPARE(read(QStringLiteral("frmAtalhos"), "Height"), screen - 400);
    QCOMPARE(read(QStringLiteral("Label1"), "TwipsTop"), screen - 1110);
    QCOMPARE(read(QStringLiteral("Label2"), "TwipsTop"), screen - 1600);
    QCOMPARE(read(QStringLiteral("Toolbar2"), "TwipsTop"), screen - 1140);
    QCOMPARE(read(QStringLiteral("Label2"), "TwipsWidth"), width - 100);
    QCOMPARE(read(QStringLiteral("Label2"), "TwipsLeft"), -10);
    // For a width of 1500, (1500 - 795) / 2 is 352.5, which goes to the even 352 and gives a Left
    // of 292.
    QCOMPARE(read(QStringLiteral("Label1"), "TwipsLeft"), int(qv::RoundHalfEven((width - 795) / 2.0, 0)) - 60);
    QCOMPARE(read(QStringLiteral("Toolbar2"), "TwipsLeft"), width - 230);

    // The stored application log-in missing: false, without a connection.
    QStringList lines;
    QVERIFY(qv::ReadCp1252Lines(modRegistry::ShadowFile(), &lines));
    QStringList without;
    for (const QString& l : std::as_const(lines))
        if (!l.startsWith(launcher::kMainKey + QStringLiteral(":dtUser=")))
            without << l;
    // Makes sure a line was really taken out; otherwise the refusal below would prove nothing
    // about the missing log-in.
    QVERIFY(without.size() < lines.size());
    QVERIFY(qv::WriteCp1252Lines(modRegistry::ShadowFile(), without));
    // The same process accepted these values a moment ago, so the refusal shows that Login goes
    // back to the stored settings on each call.
    QCOMPARE(call(bar.get(), QStringLiteral("Login"), {user, good, QStringLiteral("sa")}).toBool(), false);

    call(bar.get(), QStringLiteral("ShutDown"));
    // Dropping the client's hold comes after ShutDown has closed the bar: the process stays while
    // either remains.
    bar.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!serviceUp(), 5000);
    if (pg) {
        qv::db::Connection a;
        QVERIFY(a.Open(qv::test::PostgresAdmin()));
        // Dropping the database alone would leave this login on the server.
        qv::db::Logins::Drop(a, odd);
        a.Execute(QStringLiteral("DROP DATABASE IF EXISTS contabilidade_qv_demo WITH (FORCE)"));
    }
}

// ShutDown with no Load before it must neither fail nor make a bar. Its false is the normal
// answer, so the error is checked apart from it.
void TstQuickBar::shutDownAlone()
{
    qv::test::SandboxDirs dirs;
    qv::ComponentError err;
    std::unique_ptr<QObject> bar(qv::Components::CreateObject(kClass, &err));
    QVERIFY2(bar, qPrintable(err.description));
    QCOMPARE(call(bar.get(), QStringLiteral("ShutDown"), {}, &err).toBool(), false);
    QVERIFY(!err);
    qv::RemoteObject driver(qv::Components::ServiceName(kClass), QStringLiteral("/TestDriver"));
    QVERIFY(call(&driver, QStringLiteral("Windows")).toStringList().isEmpty());
    bar.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!serviceUp(), 5000);
}

// Runs the bar under X11 with a pointer moved through the X server, so that real mouse events,
// window focus and the started program are covered too.
void TstQuickBar::onARealDisplay()
{
    qv::test::PrivateDisplay display;
    if (!display.ok())
        QSKIP("Xvfb is not installed");
    qv::test::SandboxDirs dirs;
    // A program folder with a shortcut to a window of a known title.
    QTemporaryDir folder;
    const QDir real(QCoreApplication::applicationDirPath());
    QDir f(folder.path());
    // Links keep the real programs and images usable from a folder whose Menu.mdb belongs to this
    // test.
    QVERIFY(QFile::link(real.filePath(QStringLiteral("QvQuickBar")), f.filePath(QStringLiteral("QvQuickBar"))));
    QVERIFY(QFile::link(real.filePath(QStringLiteral("qvtitledwindow")), f.filePath(QStringLiteral("qvtitledwindow"))));
    QVERIFY(QFile::link(real.filePath(QStringLiteral("Images")), f.filePath(QStringLiteral("Images"))));
    {
        QFile menu(f.filePath(QStringLiteral("Menu.mdb")));
        QVERIFY(menu.open(QIODevice::WriteOnly));
        menu.close();
        qv::db::ConnectionValues values;
        values.dataSource = QStringLiteral("sqlite:") + menu.fileName();
        values.initialCatalog = QStringLiteral("Menu");
        qv::db::Connection db;
        QVERIFY2(db.Open(values), qPrintable(db.LastErrorText()));
        QVERIFY(db.Execute(QStringLiteral("CREATE TABLE tbShortcuts (ID INTEGER PRIMARY KEY, caption TEXT, image1 TEXT, image2 TEXT, Action TEXT)")) >= 0);
        // The ID 7 becomes the button "#7". The action names the program to start and, after the
        // "|", the title to wait for and raise.
        QVERIFY(db.Execute(QStringLiteral("INSERT INTO tbShortcuts VALUES (7, 'Janela', 'qvgestao1.png', 'qvgestao2.png', 'qvtitledwindow|Janela de Teste')")) == 1);
        db.Close();
    }

    const QByteArray oldPlatform = qgetenv("QT_QPA_PLATFORM");
    // Changed only around CreateObject, for the process it starts. This test's own QApplication
    // has already chosen its platform and is not affected.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display.display().toUtf8());
    qputenv("QV_PROGRAM_DIR", folder.path().toUtf8());
    qv::ComponentError err;
    std::unique_ptr<QObject> bar(qv::Components::CreateObject(kClass, &err));
    qputenv("QT_QPA_PLATFORM", oldPlatform);
    qputenv("QV_PROGRAM_DIR", QByteArray());
    QVERIFY2(bar, qPrintable(err.description));
    call(bar.get(), QStringLiteral("Load"));
    qv::RemoteObject driver(qv::Components::ServiceName(kClass), QStringLiteral("/TestDriver"));
    QTRY_COMPARE(call(&driver, QStringLiteral("Read"), {QStringLiteral("#7"), QStringLiteral("text")}).toString(), QStringLiteral("Janela"));
    const int width = call(&driver, QStringLiteral("Read"), {QStringLiteral("frmAtalhos"), QStringLiteral("Width")}).toInt();

    Display* x = XOpenDisplay(display.display().toLocal8Bit().constData());
    QVERIFY(x);
    auto warp = [x](int px) {
        XWarpPointer(x, 0, DefaultRootWindow(x), 0, 0, 0, 0, px, 200);
        // Waits until the server has carried out the move, so that the delays that follow count
        // from it.
        XSync(x, False);
    };
    auto left = [&] { return call(&driver, QStringLiteral("Read"), {QStringLiteral("frmAtalhos"), QStringLiteral("Left")}).toInt(); };
    // Over the bar, then away to the right: it slides out to its strip.
    warp(10);
    QTest::qWait(300);
    warp(qv::TwipsToPixels(width) + 100);
    QTRY_COMPARE_WITH_TIMEOUT(left(), 80 - width, 10000);
    // Resting on the strip brings it back.
    warp(1);
    QTest::qWait(100);
    warp(2);
    QTRY_COMPARE_WITH_TIMEOUT(left(), 0, 10000);

    // The shortcut starts its program and the window of the answered title comes to the front.
    QVERIFY(call(&driver, QStringLiteral("Click"), {QStringLiteral("#7")}).toBool());
    auto focusedTitle = [x]() -> QString {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(x, &w, &revert);
        char* name = nullptr;
        QString t;
        // Focus values 0 and 1 are None and PointerRoot, not windows, and asking for their name
        // would be an X error. The name belongs to Xlib and goes back through XFree.
        if (w > 1 && XFetchName(x, w, &name) && name) {
            t = QString::fromLocal8Bit(name);
            XFree(name);
        }
        return t;
    };
    // Leaves more than the 10 seconds for which ShortcutRunner may wait for the window, plus the
    // time to raise it.
    QTRY_COMPARE_WITH_TIMEOUT(focusedTitle(), QStringLiteral("Janela de Teste"), 15000);
    // Closed while the private X server, which ends with this function, is still running.
    XCloseDisplay(x);

    call(bar.get(), QStringLiteral("ShutDown"));
    bar.reset();
    // The program was started detached, so it outlives the bar and would otherwise run on until
    // its own minute is up.
    qv::KillProcessesByName(QStringLiteral("qvtitledwindow"));
    QTRY_VERIFY_WITH_TIMEOUT(!serviceUp(), 5000);
}

QTEST_MAIN(TstQuickBar)
#include "tst_quickbar.moc"
