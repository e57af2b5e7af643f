/*
 * Looks up top-level windows by title and asks for one to be brought forward. Both public
 * functions open an X connection of their own, search through findByTitle and close the connection
 * before they return. An empty title, or a Qt platform other than xcb, gives false before any
 * connection is made.
 */
#include "x11windows.h"
#include <QByteArray>
#include <QGuiApplication>
#include <QList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quickbar {

namespace {

// Xlib's default handler ends the process on an error. A window can disappear between being listed
// and being read, and with this handler that request merely fails.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

QString titleOf(Display* d, Window w, Atom netName, Atom utf8)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    QString out;
    // The length counts 32-bit units, so at most 4096 bytes of title are read.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        out = QString::fromUtf8(reinterpret_cast<char*>(data), int(n));
        XFree(data);
        return out;
    }
    char* name = nullptr;
    // Windows without the UTF-8 title property may still carry the older WM_NAME, which XFetchName
    // reads.
    if (XFetchName(d, w, &name) && name) {
        out = QString::fromLocal8Bit(name);
        XFree(name);
    }
    return out;
}

/** Top-level windows: the window manager's client list, else the root's mapped children. */
QList<Window> topLevels(Display* d, Window root)
{
    QList<Window> out;
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
    if (XGetWindowProperty(d, root, clients, 0, 4096, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success && data && n > 0) {
        // Xlib returns 32-bit items as an array of longs, which is the size of Window, so the cast
        // also holds where long has 64 bits.
        const auto* w = reinterpret_cast<Window*>(data);
        for (unsigned long i = 0; i < n; ++i)
            out << w[i];
        XFree(data);
        return out;
    }
    // An empty client list can still come with a buffer, which must be freed before falling back
    // to the window tree.
    if (data)
        XFree(data);
    Window r = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &r, &parent, &children, &count) && children) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Unmapped children are left out, and so are windows that vanished since the query.
            if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                out << children[i];
        }
        XFree(children);
    }
    return out;
}

/** The window titled exactly title, else the first whose title begins with it; 0 when none. */
Window findByTitle(Display* d, const QString& title)
{
    const Window root = DefaultRootWindow(d);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Window prefix = 0;
    for (Window w : topLevels(d, root)) {
        const QString t = titleOf(d, w, netName, utf8);
        if (t == title)
            return w;
        // Only the first prefix match is kept while the search goes on for an exact one: for
        // "Menu", a window "Menu" wins over an earlier "Menu - A".
        if (!prefix && t.startsWith(title))
            prefix = w;
    }
    return prefix;
}

Display* openDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    Display* d = XOpenDisplay(nullptr);
    // The handler belongs to the whole process, not to this connection, and stays set after the
    // display is closed.
    if (d)
        XSetErrorHandler(ignoreErrors);
    return d;
}

} // namespace

bool WindowWithTitleExists(const QString& title)
{
    // Every title begins with the empty string, so an empty search would match any window.
    Display* d = title.isEmpty() ? nullptr : openDisplay();
    if (!d)
        return false;
    const bool found = findByTitle(d, title) != 0;
    XCloseDisplay(d);
    return found;
}

bool RaiseWindowByTitle(const QString& title)
{
    Display* d = title.isEmpty() ? nullptr : openDisplay();
    if (!d)
        return false;
    const Window root = DefaultRootWindow(d);
    const Window found = findByTitle(d, title);
    if (found) {
        const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        // Becomes true only if the window manager lists _NET_ACTIVE_WINDOW among the features it
        // supports.
        bool wm = false;
        const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
        if (XGetWindowProperty(d, root, supported, 0, 1024, False, XA_ATOM, &type, &format, &n, &after, &data) == Success && data) {
            const auto* atoms = reinterpret_cast<Atom*>(data);
            for (unsigned long i = 0; i < n; ++i)
                wm = wm || atoms[i] == active;
            XFree(data);
        }
        if (wm) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = found;
            e.xclient.message_type = active;
            e.xclient.format = 32;
            e.xclient.data.l[0] = 2;
            e.xclient.data.l[1] = CurrentTime;
            // The message goes to the root window with the substructure masks, which is how the
            // window manager receives it.
            XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        } else {
            XRaiseWindow(d, found);
            // Setting the focus fails with an X error if the window isn't viewable; ignoreErrors
            // absorbs it.
            XSetInputFocus(d, found, RevertToParent, CurrentTime);
        }
        // Sends the buffered requests and waits until the server has handled them.
        XSync(d, False);
    }
    XCloseDisplay(d);
    // True means that a window was found, not that it did come to the front.
    return found != 0;
}

} // namespace quickbar
