// Where windows open and whom they belong to, on a real X server of the test's own (Xvfb, no window
// manager; a panel is made by the root window's _NET_WORKAREA, as a desktop's panel sets it): the places
// worked out for each kind of window, what the first show does with them, and WM_TRANSIENT_FOR as the
// server holds it. Without Xvfb the X11 checks skip and the rest runs offscreen.
#include "testsupport.h"
#include "windowplace.h"
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using qv::ui::Place;

namespace {

// The Xvfb screen, and the panel along its lower edge.
constexpr int kScreenW = 1600, kScreenH = 1000, kPanel = 48;

std::unique_ptr<qv::test::PrivateDisplay>& display()
{
    static std::unique_ptr<qv::test::PrivateDisplay> d;
    return d;
}

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The free area a desktop's panel leaves, as the panel tells it: the root window's _NET_WORKAREA.
bool setWorkArea(const QString& name, const QRect& r)
{
    Display* d = XOpenDisplay(name.toLocal8Bit().constData());
    if (!d)
        return false;
    long area[4] = {r.x(), r.y(), r.width(), r.height()};
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(area), 4);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

// WM_TRANSIENT_FOR of w as the X server holds it (0: none).
WId transientForOnServer(QWidget& w)
{
    Display* d = XOpenDisplay(display()->display().toLocal8Bit().constData());
    if (!d)
        return 0;
    Window owner = 0;
    if (!XGetTransientForHint(d, static_cast<Window>(w.winId()), &owner))
        owner = 0;
    XCloseDisplay(d);
    return static_cast<WId>(owner);
}

// The names of the states in w's _NET_WM_STATE as the X server holds them.
QList<QByteArray> netWmState(QWidget& w)
{
    QList<QByteArray> names;
    Display* d = XOpenDisplay(display()->display().toLocal8Bit().constData());
    if (!d)
        return names;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, static_cast<Window>(w.winId()), XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(d, atoms[i]);
            names << QByteArray(name);
            XFree(name);
        }
        XFree(data);
    }
    XCloseDisplay(d);
    return names;
}

QWidget* plainWindow(const QSize& size, QWidget* parent = nullptr)
{
    auto* w = new QWidget(parent, Qt::Window);
    w->resize(size);
    return w;
}

} // namespace

class tst_WindowPlace : public QObject {
    Q_OBJECT
private slots:
    // The place worked out for each kind, frame counted, on a 1,600 x 1,000 screen.
    void placeFrame_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("over");
        QTest::addColumn<QRect>("expected");
        const QRect full(0, 0, 1600, 1000);
        const QSize counter(939, 625); // the task counter with a 2-pixel border and a 30-pixel title
        QTest::addRow("task counter, whole screen free")
            << int(Place::BottomRight) << counter << full << QRect() << QRect(QPoint(1600 - 939 - 1, 1000 - 30 - 625), counter);
        QTest::addRow("task counter over a 48-pixel panel below")
            << int(Place::BottomRight) << counter << QRect(0, 0, 1600, 952) << QRect() << QRect(QPoint(660, 952 - 625), counter);
        QTest::addRow("task counter beside a 64-pixel panel at the right")
            << int(Place::BottomRight) << counter << QRect(0, 0, 1536, 1000) << QRect() << QRect(QPoint(1536 - 939, 345), counter);
        QTest::addRow("task counter taller than the free area")
            << int(Place::BottomRight) << QSize(939, 980) << QRect(0, 24, 1600, 952) << QRect() << QRect(660, 24, 939, 980);
        QTest::addRow("centred over its owner")
            << int(Place::Default) << QSize(200, 100) << full << QRect(100, 100, 400, 300) << QRect(200, 200, 200, 100);
        QTest::addRow("over an owner at the right edge, kept inside")
            << int(Place::Default) << QSize(600, 400) << full << QRect(1400, 700, 200, 300) << QRect(1000, 600, 600, 400);
        QTest::addRow("over an owner partly off the top, kept inside")
            << int(Place::Default) << QSize(600, 400) << QRect(0, 32, 1600, 968) << QRect(-300, -200, 400, 300) << QRect(0, 32, 600, 400);
        QTest::addRow("no owner: centred in the free area")
            << int(Place::Default) << QSize(600, 400) << QRect(0, 32, 1600, 968) << QRect() << QRect(500, 316, 600, 400);
        QTest::addRow("on the screen, whatever it was opened from")
            << int(Place::CentreOnScreen) << QSize(600, 400) << full << QRect(0, 0, 200, 100) << QRect(500, 300, 600, 400);
    }
    void placeFrame()
    {
        QFETCH(int, place);
        QFETCH(QSize, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, over);
        QFETCH(QRect, expected);
        QCOMPARE(qv::ui::PlaceFrame(Place(place), frame, QRect(0, 0, 1600, 1000), area, over), expected);
    }

    // A window given an owner is transient for it, whether the owner is the window or a hidden widget
    // inside it; a plain window that Qt parents without a dialog type is not, which X11 shows below.
    void ownerMakesTransient()
    {
        QWidget owner;
        owner.resize(500, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        auto* host = new QWidget(&owner);
        host->hide();
        for (QWidget* via : {&owner, host}) {
            std::unique_ptr<QWidget> w(plainWindow(QSize(300, 200)));
            qv::ui::SetOwner(w.get(), via);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            QVERIFY(qv::ui::IsTransientFor(w.get(), &owner));
            QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
            if (onX11())
                QCOMPARE(transientForOnServer(*w), owner.winId());
        }
        std::unique_ptr<QWidget> old(plainWindow(QSize(300, 200)));
        old->setParent(&owner, Qt::Window);
        old->show();
        QVERIFY(QTest::qWaitForWindowExposed(old.get()));
        QVERIFY(!qv::ui::IsTransientFor(old.get(), &owner));
        if (onX11())
            QCOMPARE(transientForOnServer(*old), WId(0));
    }

    // A window kept out of the taskbar carries the state once mapped, beside the states Qt writes itself
    // (a modal dialog's), whether it is kept out before its native window exists or after.
    void outOfTaskbar()
    {
        if (!onX11())
            QSKIP("needs X11");
        for (bool early : {false, true}) {
            QDialog d;
            d.resize(300, 200);
            d.setModal(true);
            if (early)
                d.winId();
            qv::ui::KeepOutOfTaskbar(&d);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QVERIFY(qv::ui::IsOutOfTaskbar(&d));
            QVERIFY(netWmState(d).contains(QByteArrayLiteral("_NET_WM_STATE_MODAL")));
        }
        QDialog plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(!qv::ui::IsOutOfTaskbar(&plain));
    }

    // The first show: over the owner, the code's own place kept inside the free area, the task counter's
    // place over the panel.
    void firstShow()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect free = screen->availableGeometry();
        if (onX11())
            QCOMPARE(free, QRect(0, 0, kScreenW, kScreenH - kPanel));
        QWidget owner;
        owner.resize(400, 300);
        owner.move(100, 120);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        std::unique_ptr<QWidget> owned(plainWindow(QSize(200, 100)));
        qv::ui::SetOwner(owned.get(), &owner);
        owned->show();
        QVERIFY(QTest::qWaitForWindowExposed(owned.get()));
        QTRY_COMPARE(owned->frameGeometry().center(), owner.frameGeometry().center());

        std::unique_ptr<QWidget> moved(plainWindow(QSize(300, 200)));
        moved->move(free.right() - 100, free.bottom() - 50);
        moved->show();
        QVERIFY(QTest::qWaitForWindowExposed(moved.get()));
        QTRY_VERIFY(free.contains(moved->frameGeometry()));
        QCOMPARE(moved->frameGeometry().bottomRight(), free.bottomRight());

        std::unique_ptr<QWidget> counter(plainWindow(QSize(935, 593)));
        qv::ui::SetPlace(counter.get(), Place::BottomRight);
        counter->show();
        QVERIFY(QTest::qWaitForWindowExposed(counter.get()));
        const QRect whole = screen->geometry();
        QTRY_COMPARE(counter->frameGeometry().right(), whole.right() - 1);
        QCOMPARE(counter->frameGeometry().bottom(), std::min(whole.bottom() - 30, free.bottom()));
        // Shown again after the user moved it: it stays where the user put it.
        counter->hide();
        counter->move(10, 10);
        counter->show();
        QVERIFY(QTest::qWaitForWindowExposed(counter.get()));
        QCOMPARE(counter->pos(), QPoint(10, 10));
    }
};

int main(int argc, char** argv)
{
    // A real X server of the test's own, with a panel along its lower edge; without Xvfb, offscreen.
    display() = std::make_unique<qv::test::PrivateDisplay>(QStringLiteral("%1x%2x24").arg(kScreenW).arg(kScreenH));
    if (display()->ok() && setWorkArea(display()->display(), QRect(0, 0, kScreenW, kScreenH - kPanel))) {
        qputenv("DISPLAY", display()->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        tst_WindowPlace t;
        rc = QTest::qExec(&t, argc, argv);
    }
    display().reset();
    return rc;
}

#include "tst_windowplace.moc"
