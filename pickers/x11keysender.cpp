// Keys to the editor on an X display: XTest for the keys, XSync and a _NET_WM_PING round trip to know the
// editor has had them, and the active window (_NET_ACTIVE_WINDOW, else the input focus) for the target.
#include "keyscript.h"
#include "keysender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace pickers {

namespace {

// Code of the last X error. It is a global because Xlib's handler gets no pointer of ours, and it
// keeps its value until someone sets it to 0.
int lastXError = 0;

// Takes the place of Xlib's default handler, which ends the process. A window of another program
// can vanish between two requests, and that must not stop the picker.
int ignoreXError(Display*, XErrorEvent* e)
{
    lastXError = e->error_code;
    return 0;
}

// Limit for activate() to see the target's program become active.
constexpr int WaitLimitMs = 5000;
/** How long an unanswered ping is waited for: the keys are with the editor already (XSync). */
constexpr int PingLimitMs = 1000;

// Works in two phases: NoteActiveWindow(), called repeatedly, remembers the last window of another
// program, and Send() then acts on it. A switch-back script brings that window forward; other
// scripts go out only while its process is the active one.
class X11KeySender : public KeySender {
public:
    // Takes over the connection, which the destructor closes. The atoms are created if the server
    // lacks them, so comparing with one never means comparing with 0.
    explicit X11KeySender(Display* dpy) : m_dpy(dpy)
    {
        m_root = DefaultRootWindow(m_dpy);
        m_netActive = XInternAtom(m_dpy, "_NET_ACTIVE_WINDOW", False);
        m_netSupported = XInternAtom(m_dpy, "_NET_SUPPORTED", False);
        m_netPid = XInternAtom(m_dpy, "_NET_WM_PID", False);
        m_netPing = XInternAtom(m_dpy, "_NET_WM_PING", False);
        m_wmProtocols = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
        // Answers to our pings come to the root window.
        XSelectInput(m_dpy, m_root, SubstructureNotifyMask);
        XSync(m_dpy, False);
    }
    ~X11KeySender() override { XCloseDisplay(m_dpy); }

    // Fake key events need the XTest extension on the server. The event, error and version numbers
    // are required by the call but not used.
    bool Available() override
    {
        int ev = 0, err = 0, major = 0, minor = 0;
        return XTestQueryExtension(m_dpy, &ev, &err, &major, &minor);
    }

    void NoteActiveWindow() override
    {
        const Window w = activeTopLevel();
        // Our own windows and those without a pid are passed over, so the target survives the
        // user's click on the picker itself.
        if (w && pidOf(w) != 0 && pidOf(w) != ::getpid())
            m_target = w;
    }

    Result Send(const QString& keys) override
    {
        lastXError = 0;
        // Covers both a target never noted and one that has since been destroyed or unmapped.
        if (!m_target || !exists(m_target))
            return Result::TargetLost;
        // The switch back is done by activating the window, not by typing the keys, so it works
        // without a window manager too.
        if (IsSwitchBack(keys)) {
            if (!activate(m_target))
                return Result::TargetLost;
            waitProcessed(m_target);
            return Result::Sent;
        }
        const Window focus = activeTopLevel();
        // Compares processes, not windows: a dialog the editor has opened has another window id
        // but the same pid, and may receive the keys.
        if (!focus || pidOf(focus) != pidOf(m_target))
            return Result::TargetLost;
        // The whole script is parsed before the first key goes out, so one that cannot be read
        // sends nothing.
        const auto chords = ParseKeys(keys);
        if (!chords)
            return Result::Failed;
        // A chord without a key on this keyboard stops the script. The chords before it have been
        // sent by then.
        for (const KeyChord& c : *chords)
            if (!sendChord(c))
                return Result::Failed;
        XSync(m_dpy, False);
        // Waits on the window that had the focus, which may be a dialog and not m_target.
        waitProcessed(focus);
        return Result::Sent;
    }

private:
    /** The window the user works in: the window manager's active window when it keeps one, else the
     *  top-level window holding the input focus. */
    Window activeTopLevel()
    {
        // The property is read only if the window manager announces it. A value of 0 falls through
        // to the input focus.
        if (wmKeepsActive()) {
            const Window w = windowProperty(m_root, m_netActive);
            if (w)
                return w;
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_dpy, &focus, &revert);
        if (focus == PointerRoot || focus == 0)
            return 0;
        // The focus is often on an inner window, so climb to the one that stands for the program.
        return topLevelOf(focus);
    }

    // Looks for _NET_ACTIVE_WINDOW in the root's _NET_SUPPORTED list, reading up to 1024 atoms.
    // Without a window manager the list is normally missing and the answer is false.
    bool wmKeepsActive()
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(m_dpy, m_root, m_netSupported, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) == Success
            && data) {
            const auto* atoms = reinterpret_cast<Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                found = found || atoms[i] == m_netActive;
            XFree(data);
        }
        return found;
    }

    // Reads a property that holds one window id. A missing property or one of another type has no
    // items and gives 0.
    Window windowProperty(Window w, Atom name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window out = 0;
        if (XGetWindowProperty(m_dpy, w, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success && data) {
            if (count == 1)
                out = *reinterpret_cast<Window*>(data);
            XFree(data);
        }
        return out;
    }

    /** The process that owns a window (_NET_WM_PID), 0 when it does not say. */
    long pidOf(Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = 0;
        if (XGetWindowProperty(m_dpy, w, m_netPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data) {
            if (count == 1)
                pid = long(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        return pid;
    }

    /** Climbs from a window to the one that carries its program's properties (or the root's child). */
    Window topLevelOf(Window w)
    {
        // Stops at the root, and after 64 levels at the latest. The result is 0 if no window
        // qualifies.
        for (int depth = 0; w && w != m_root && depth < 64; ++depth) {
            if (pidOf(w) != 0)
                return w;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(m_dpy, w, &root, &parent, &children, &n))
                return 0;
            // Only the parent is of interest, but Xlib allocates the list of children and the
            // caller has to free it.
            if (children)
                XFree(children);
            if (parent == m_root)
                return w;
            w = parent;
        }
        return 0;
    }

    // True only for a window that is there and viewable. An unmapped one counts as missing, since
    // it cannot take the focus.
    bool exists(Window w)
    {
        XWindowAttributes a;
        // An old error would make a good window look lost. XGetWindowAttributes waits for the
        // server's reply, so its own error is recorded before it returns.
        lastXError = 0;
        const bool ok = XGetWindowAttributes(m_dpy, w, &a) && lastXError == 0;
        return ok && a.map_state == IsViewable;
    }

    bool activate(Window w)
    {
        if (wmKeepsActive()) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = m_netActive;
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2; // asked by a tool acting for the user
            e.xclient.data.l[1] = CurrentTime;
            // The request goes to the root with these masks because the window manager is the
            // client that listens there for them.
            XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XRaiseWindow(m_dpy, w);
            // With no window manager to ask, the focus is set directly.
            XSetInputFocus(m_dpy, w, RevertToParent, CurrentTime);
        }
        XSync(m_dpy, False);
        // The window manager switches in its own time: wait, with our events running, until it has.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < WaitLimitMs) {
            const Window now = activeTopLevel();
            // Any window of the same process will do, as the window manager may activate the
            // editor's open dialog and not its main window.
            if (now && pidOf(now) == pidOf(w))
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return false;
    }

    // Presses and releases one key with its modifiers. For Ctrl+Alt+X the order is Ctrl down, Alt
    // down, X down, X up, Alt up, Ctrl up.
    bool sendChord(const KeyChord& c)
    {
        const KeySym sym = keySym(c.key);
        const KeyCode code = sym ? XKeysymToKeycode(m_dpy, sym) : 0;
        // Checked before any modifier goes down, so a key that cannot be typed leaves no Ctrl or
        // Alt held.
        if (!code)
            return false;
        QList<KeyCode> mods;
        if (c.ctrl)
            mods << XKeysymToKeycode(m_dpy, XK_Control_L);
        if (c.alt)
            mods << XKeysymToKeycode(m_dpy, XK_Alt_L);
        if (c.shift)
            mods << XKeysymToKeycode(m_dpy, XK_Shift_L);
        for (KeyCode m : mods)
            XTestFakeKeyEvent(m_dpy, m, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        // Released in reverse order, so that the modifiers close around the key as they opened.
        for (auto it = mods.crbegin(); it != mods.crend(); ++it)
            XTestFakeKeyEvent(m_dpy, *it, False, CurrentTime);
        return true;
    }

    // Turns a key name from the script into a keysym, or 0 for an unknown one, which makes
    // sendChord() fail.
    static KeySym keySym(const QString& key)
    {
        static const QList<QPair<QString, KeySym>> named = {
            {QStringLiteral("TAB"), XK_Tab},        {QStringLiteral("DOWN"), XK_Down},
            {QStringLiteral("UP"), XK_Up},          {QStringLiteral("LEFT"), XK_Left},
            {QStringLiteral("RIGHT"), XK_Right},    {QStringLiteral("ENTER"), XK_Return},
            {QStringLiteral("ESC"), XK_Escape},     {QStringLiteral("HOME"), XK_Home},
            {QStringLiteral("END"), XK_End},        {QStringLiteral("PGUP"), XK_Page_Up},
            {QStringLiteral("PGDN"), XK_Page_Down}, {QStringLiteral("BACKSPACE"), XK_BackSpace},
            {QStringLiteral("DEL"), XK_Delete},     {QStringLiteral("INSERT"), XK_Insert},
        };
        for (const auto& n : named)
            if (n.first == key)
                return n.second;
        // The function keysyms are consecutive: "F5" gives XK_F1 + 4, which is XK_F5. The size
        // test leaves a single "F" to be taken as a letter.
        if (key.size() >= 2 && key.at(0) == u'F')
            return XK_F1 + KeySym(key.mid(1).toInt() - 1);
        // Keysyms of printable Latin-1 characters equal their character codes, for example 0x61
        // for "a".
        if (key.size() == 1 && key.at(0).unicode() < 0x100)
            return KeySym(key.at(0).unicode());
        return 0;
    }

    /** Waits until the program owning w has handled what it was sent: our requests reached the server
     *  (XSync), then, when w takes part in _NET_WM_PING, its answer to a ping queued behind the keys. Our
     *  own events keep running meanwhile: the editor may ask us for the clipboard. */
    void waitProcessed(Window w)
    {
        XSync(m_dpy, False);
        // A window that does not list the ping would never answer, so XSync is all that can be
        // waited for.
        if (!listsPing(w))
            return;
        // Each ping has its own number. If ping 1 ran into the limit, its late answer does not end
        // the wait for ping 2.
        const long stamp = ++m_pingStamp;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = m_wmProtocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(m_netPing);
        e.xclient.data.l[1] = stamp;
        e.xclient.data.l[2] = long(w);
        XSendEvent(m_dpy, w, False, NoEventMask, &e);
        XFlush(m_dpy);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < PingLimitMs) {
            // Empties the queue of this connection; events other than the awaited answer are
            // dropped. Running out of time is no error, and Send() still reports Sent.
            while (XPending(m_dpy)) {
                XEvent in;
                XNextEvent(m_dpy, &in);
                if (in.type == ClientMessage && in.xclient.message_type == m_wmProtocols
                    && Atom(in.xclient.data.l[0]) == m_netPing && in.xclient.data.l[1] == stamp)
                    return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
    }

    bool listsPing(Window w)
    {
        Atom* protocols = nullptr;
        int n = 0;
        bool found = false;
        if (XGetWMProtocols(m_dpy, w, &protocols, &n) && protocols) {
            for (int i = 0; i < n; ++i)
                found = found || protocols[i] == m_netPing;
            XFree(protocols);
        }
        return found;
    }

    Display* m_dpy;
    Window m_root = 0;
    // 0 until NoteActiveWindow() has seen a window of another program. It is only an id, so Send()
    // checks that it still exists.
    Window m_target = 0;
    Atom m_netActive = 0, m_netSupported = 0, m_netPid = 0, m_netPing = 0, m_wmProtocols = 0;
    long m_pingStamp = 0;
};

} // namespace

// Returns null when no X display can be opened. Otherwise the sender owns its own connection,
// separate from the one Qt uses.
std::unique_ptr<KeySender> MakeX11KeySender()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return nullptr;
    // The handler applies to the whole process, not just to this connection. It is set before the
    // constructor makes its first requests.
    XSetErrorHandler(ignoreXError);
    return std::make_unique<X11KeySender>(dpy);
}

} // namespace pickers
