// The search window's outline and layout after resizes on a real X server (Xvfb of the test's own, no
// window manager): resized by the program and from outside (another client, as a window manager's size
// loop does); checked on what the server shows at the right and bottom edges, not on a fresh render.
#include "frmpesquisar.h"
#include "testsupport.h"
#include "twips.h"
#include <QApplication>
#include <QScreen>
#include <QtTest>
#include <memory>
#include <X11/Xlib.h>

using namespace qv::finder;

namespace {

std::unique_ptr<qv::test::PrivateDisplay>& display()
{
    static std::unique_ptr<qv::test::PrivateDisplay> d;
    return d;
}

// The pixels the X server holds for the window (its own contents, as shown).
QImage shown(QWidget& w)
{
    return w.screen()->grabWindow(w.winId()).toImage();
}

// Resizes the window as a window manager does: from another client of the server.
bool resizeFromOutside(QWidget& w, const QSize& size)
{
    Display* other = XOpenDisplay(display()->display().toLocal8Bit().constData());
    if (!other)
        return false;
    XResizeWindow(other, static_cast<Window>(w.winId()), static_cast<unsigned>(size.width()),
                  static_cast<unsigned>(size.height()));
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}

// A frame colour: the title bar's steel blue or the bottom band, never the server's empty black.
bool painted(const QImage& img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    return c.red() + c.green() + c.blue() > 60;
}

} // namespace

class tst_WindowOutline : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Xvfb is not installed: the outline is checked on an X server only");
    }

    void outlineFollowsEachResize_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<bool>("outside");
        for (const bool outside : {false, true}) {
            const char* by = outside ? "from outside" : "by the program";
            QTest::addRow("1100 to 1250 wide, %s", by) << QSize(1100, 640) << QSize(1250, 640) << outside;
            QTest::addRow("taller, %s", by) << QSize(1100, 600) << QSize(1100, 700) << outside;
            QTest::addRow("smaller, %s", by) << QSize(1250, 700) << QSize(1100, 600) << outside;
            QTest::addRow("to the screen's size, %s", by) << QSize(1000, 600) << QSize(1366, 768) << outside;
            QTest::addRow("wider than the screen, %s", by) << QSize(1100, 640) << QSize(1500, 640) << outside;
        }
    }
    void outlineFollowsEachResize()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(bool, outside);
        const QSize asked = to;
        to = to.boundedTo(QSize(1366, 768)); // held inside the screen
        frmPesquisar w;
        w.EnsureLoaded();
        w.move(0, 0);
        w.resize(from);
        w.ShowWindow(nullptr); // as the public class shows it
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.size(), from);
        QTRY_COMPARE(w.LastWidth, Rnd(PxToTw(from.width())));

        if (outside)
            QVERIFY(resizeFromOutside(w, asked));
        else
            w.resize(asked);
        QTRY_COMPARE(w.size(), to);
        QTRY_COMPARE(w.LastWidth, Rnd(PxToTw(to.width())));
        QCOMPARE(w.LastHeight, Rnd(PxToTw(to.height())));
        // The outline covers the new size: the height counts 15 twips (one pixel) more.
        QCOMPARE(w.mask().boundingRect(), QRect(0, 0, to.width(), to.height() + 1));
        // The right-hand commands and the close box moved with the edge and are inside the outline.
        for (const char* name : {"FXLimpar", "ButtonClose", "ImageBottomRight"}) {
            const QRect g = w.control(QString::fromLatin1(name))->geometry();
            QVERIFY2(w.mask().contains(g.center()), name);
            QVERIFY2(g.right() < to.width(), name);
        }
        // And the server shows them once the window has settled: the title bar under the close box, the
        // right edge, the bottom band at its right end and in the middle.
        QTest::qWait(300);
        const QImage img = shown(w);
        QCOMPARE(img.size(), to);
        for (const QPoint& at : {QPoint(to.width() - 12, 8), QPoint(to.width() - 2, to.height() / 2),
                                 QPoint(to.width() - 30, to.height() - 10), QPoint(to.width() / 2, to.height() - 10)})
            QVERIFY2(painted(img, at.x(), at.y()), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        w.Unload();
    }
};

int main(int argc, char** argv)
{
    // A real X server of the test's own; without Xvfb the tests skip.
    display() = std::make_unique<qv::test::PrivateDisplay>(QStringLiteral("1366x768x24"));
    if (display()->ok()) {
        qputenv("DISPLAY", display()->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        tst_WindowOutline t;
        rc = QTest::qExec(&t, argc, argv);
    }
    display().reset();
    return rc;
}

#include "tst_windowoutline.moc"
