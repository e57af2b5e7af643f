/*
 * Gives top-level windows their opening place and handles their ownership and taskbar state. An
 * event filter on the application catches a window's first show, picks a screen and an opener, has
 * KeepInside or PlaceFrame work out the rectangle of the whole frame, and moves the window there.
 * What it did stays in a hash, so that later events can tell a frame reported late from a move
 * made by other code. The place asked for travels as a dynamic property on the widget and is read
 * at each placement. The taskbar functions talk to the X server over xcb and do nothing without an
 * X11 connection.
 */
#include "windowplace.h"
#include "vbruntime.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace qv::ui {

namespace {

const char* const kPlace = "qvPlace";
const char* const kPlaced = "qvPlaced";

bool IsTransientType(Qt::WindowType t)
{
    // The types Qt's X11 back end writes WM_TRANSIENT_FOR for.
    return t == Qt::Dialog || t == Qt::Sheet || t == Qt::Tool || t == Qt::SplashScreen || t == Qt::ToolTip
           || t == Qt::Drawer || t == Qt::Popup;
}

bool Placeable(const QWidget* w)
{
    const Qt::WindowType t = w->windowType();
    if (t != Qt::Window && t != Qt::Dialog && t != Qt::Tool)
        return false;
    if (w->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    // A frameless window its code placed draws its own edge and may lie partly off the screen on purpose
    // (the shortcut bar slides in from the screen's edge).
    if ((w->windowFlags() & Qt::FramelessWindowHint) && w->testAttribute(Qt::WA_Moved))
        return false;
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QMargins FrameOf(const QWidget* w)
{
    // The handle is null until the native window exists; the null margins returned then mean "not
    // known yet" to ExpectedFrame.
    const QWindow* h = w->windowHandle();
    return h ? h->frameMargins() : QMargins();
}

/** The frame w will have: its own once the window system told it, else that of another framed window
 *  of the process (X11 tells the frame only after the window is mapped). */
QMargins ExpectedFrame(const QWidget* w)
{
    if (w->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QMargins own = FrameOf(w);
    if (!own.isNull())
        return own;
    // Only a window of the same type is a fair model, since a window manager may draw other
    // borders round a dialog than round a plain window.
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != w && other->isVisible() && other->windowType() == w->windowType()
            && !(other->windowFlags() & Qt::FramelessWindowHint) && !FrameOf(other).isNull())
            return FrameOf(other);
    // With no model the frame counts as zero; the event filter places the window again once the
    // real margins arrive.
    return {};
}

/** The window w was opened from: its owner's window, else the active window. */
QWidget* OpenerOf(const QWidget* w)
{
    if (QWidget* p = w->parentWidget()) {
        QWidget* owner = p->window();
        if (owner && owner->isVisible())
            return owner;
    }
    // Also reached when the owner exists but is hidden, as centring over an unseen window would
    // look arbitrary. The test against w keeps a window from being centred over itself.
    QWidget* active = QApplication::activeWindow();
    return active && active != w && active->isVisible() ? active : nullptr;
}

// Places windows on their first show and corrects that place a few times while the frame and size
// settle. It only watches: the filter returns false on every path, so each event still reaches its
// window.
class Placer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sees the events of all objects of the application, so the cheap test on the
        // type comes before the cast and the hash lookup.
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::ShowToParent:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
            break;
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(o);
        // The move made in place() can send a Move event straight back here, before m_done holds
        // the new position; m_placing stops it from being taken for someone else's move.
        if (!w || !w->isWindow() || m_placing)
            return false;
        if (e->type() == QEvent::Show) {
            // The mark is set only when the window is really placed. A window first shown
            // maximised can still be placed at a later show, while one already placed keeps its
            // position when hidden and shown again.
            if (!w->property(kPlaced).toBool() && Placeable(w)) {
                w->setProperty(kPlaced, true);
                place(w, false);
            }
            return false;
        }
        const auto it = m_done.find(w);
        if (it == m_done.end())
            return false;
        // The hash key is a bare pointer, so the QPointer tells whether the widget behind the
        // entry is still alive.
        if (e->type() == QEvent::Hide || !it->window) {
            m_done.erase(it);
            return false;
        }
        // Moved by someone else since: that place stands.
        if (w->pos() != it->pos) {
            m_done.erase(it);
            return false;
        }
        // ShowToParent comes after the window's own show handler has run, which may have changed
        // the size. A size change in a plain Resize event is not followed, so a window resized by
        // the user stays put.
        const bool sized = e->type() == QEvent::ShowToParent && w->size() != it->size;
        const bool framed = FrameOf(w) != it->frame && !(w->windowFlags() & Qt::FramelessWindowHint);
        // The limit ends the exchange if the window system keeps reporting new margins: one first
        // placement and at most three corrections.
        if ((sized || framed) && it->rounds < 3)
            place(w, true);
        return false;
    }

private:
    struct Done {
        QPointer<QWidget> window;
        QPoint pos;
        QSize size;
        QMargins frame;
        // Remembered from the first placement because move() itself sets WA_Moved, so afterwards
        // the attribute no longer tells whether the window's code had chosen the position.
        bool kept = false;
        int rounds = 0;
    };

    void place(QWidget* w, bool again)
    {
        const auto place = static_cast<Place>(w->property(kPlace).toInt());
        QWidget* opener = OpenerOf(w);
        // The opener's screen goes first, so a dialog opens on the monitor where the user is
        // working.
        const QScreen* screen = opener && opener->screen() ? opener->screen() : w->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QMargins m = ExpectedFrame(w);
        // A 400 x 300 window with margins of 1 left, 30 top, 1 right and 1 bottom counts as 402 x
        // 331.
        const QSize frame = w->size().grownBy(m);
        QRect target;
        // Placed by its own code before it showed: that place, inside the free area.
        const bool kept = again ? m_done.value(w).kept : (place == Place::Default && w->testAttribute(Qt::WA_Moved));
        if (kept)
            target = KeepInside(QRect(w->pos(), frame), screen->availableGeometry());
        else
            target = PlaceFrame(place, frame, screen->geometry(), screen->availableGeometry(),
                                opener ? opener->frameGeometry() : QRect());
        m_placing = true;
        // For a window, move() and pos() both mean the corner of the frame, so the target needs no
        // correction by the margins.
        w->move(target.topLeft());
        m_placing = false;
        Done& d = m_done[w];
        d.window = w;
        // Read back from the widget, since the filter later compares pos() with this value to
        // detect a foreign move.
        d.pos = w->pos();
        d.size = w->size();
        d.frame = FrameOf(w);
        d.kept = kept;
        d.rounds += again ? 1 : 0;
    }

    QHash<QWidget*, Done> m_done;
    bool m_placing = false;
};

} // namespace

void SetOwner(QWidget* window, QWidget* owner)
{
    if (!window)
        return;
    Qt::WindowFlags f = window->windowFlags();
    if (owner && window->windowType() == Qt::Window) {
        f &= ~Qt::WindowType_Mask;
        // The title-bar buttons of a plain window, which a dialog would not get by default.
        if (!(f & (Qt::CustomizeWindowHint | Qt::FramelessWindowHint)))
            f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                 | Qt::WindowCloseButtonHint;
        f |= Qt::Dialog;
    } else if (!(f & Qt::Window)) {
        f |= Qt::Window;
    }
    // setParent hides the widget, so its visibility is read first and restored at the end.
    const bool shown = window->isVisible();
    window->setParent(owner, f);
    if (shown)
        window->show();
}

bool IsTransientFor(const QWidget* window, const QWidget* owner)
{
    // A window has no handle until its native window is created; before that the answer is false.
    if (!window || !owner || !window->windowHandle() || !owner->window()->windowHandle())
        return false;
    return window->windowHandle()->transientParent() == owner->window()->windowHandle()
           && IsTransientType(window->windowType());
}

namespace {

xcb_connection_t* X11Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    // The request creates the atom if the server lacks it and waits for the reply. The reply
    // belongs to the caller and is freed below.
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

} // namespace

void KeepOutOfTaskbar(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!window || !window->isWindow() || !c || IsOutOfTaskbar(window))
        return;
    // winId() creates the native window when there is none yet, which is why windowHandle() can be
    // used without a test below.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = InternAtom(c, "_NET_WM_STATE"), skip = InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    if (!window->windowHandle()->isVisible()) {
        // A window not mapped yet (also inside its show event): Qt merges the states it finds when it maps the window.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &skip);
    } else {
        // A mapped window asks the window manager (EWMH: 1 adds the state).
        xcb_client_message_event_t e = {};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = id;
        e.type = state;
        e.data.data32[0] = 1;
        e.data.data32[1] = skip;
        e.data.data32[3] = 1;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Window managers listen on the root window with these masks, so the request goes there
        // and not to the window itself.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }
    // xcb buffers requests; without the flush this one could wait until something else is sent.
    xcb_flush(c);
}

bool IsOutOfTaskbar(const QWidget* window)
{
    // internalWinId() is used because winId() would create a native window, and a query should not
    // do that.
    xcb_connection_t* c = X11Connection();
    if (!window || !c || !window->internalWinId())
        return false;
    const xcb_atom_t state = InternAtom(c, "_NET_WM_STATE"), skip = InternAtom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window->internalWinId()), state, XCB_ATOM_ATOM, 0, 64),
        nullptr);
    bool found = false;
    if (r && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        // The length is in bytes and an atom takes four: 8 bytes hold 2 atoms.
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
            found = found || atoms[i] == skip;
    }
    free(r);
    return found;
}

void SetPlace(QWidget* window, Place place)
{
    if (window)
        window->setProperty(kPlace, static_cast<int>(place));
}

QRect KeepInside(const QRect& frame, const QRect& area)
{
    if (!area.isValid())
        return frame;
    QRect r = frame;
    // With an area from 0 to 1920, a frame 400 wide at 1800 moves to 1520. One 2000 wide gives
    // min(left, -80), and the outer max brings it back to 0, so the left edge wins. Left plus
    // width is used because QRect::right() is one less.
    r.moveLeft(std::max(area.left(), std::min(r.left(), area.left() + area.width() - r.width())));
    r.moveTop(std::max(area.top(), std::min(r.top(), area.top() + area.height() - r.height())));
    return r;
}

QRect PlaceFrame(Place place, const QSize& frame, const QRect& screen, const QRect& area, const QRect& over)
{
    QRect r(QPoint(0, 0), frame);
    switch (place) {
    // On a 1920 x 1080 screen a 300 x 200 frame goes to 1920 - 300 - 1 = 1619 across and 1080 - 30
    // - 200 = 850 down.
    case Place::BottomRight:
        // The whole screen is measured: 450 twips under the window, 15 at its right.
        r.moveTopLeft(QPoint(screen.left() + screen.width() - frame.width() - TwipsToPixels(15),
                             screen.top() + screen.height() - TwipsToPixels(450) - frame.height()));
        break;
    case Place::Default:
        if (!over.isEmpty()) {
            r.moveCenter(over.center());
            break;
        }
        [[fallthrough]];
    case Place::CentreOnScreen:
        r.moveCenter(area.center());
        break;
    }
    return KeepInside(r, area);
}

int InputHeight(const QWidget* w, int height)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return std::max(height, w->minimumSizeHint().height());
    return height;
}

void InstallWindowPlacement()
{
    auto* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qvWindowPlacer");
    // The named child of the application serves as the mark that the filter is installed. The
    // application owns the placer and deletes it.
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* placer = new Placer(app);
    placer->setObjectName(name);
    app->installEventFilter(placer);
}

} // namespace qv::ui
