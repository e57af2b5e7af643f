#pragma once
/** @file How long a program that serves classes on the session bus lives.
 *  - A client holds a program from the first call of a proxy that Components::CreateObject gave it until
 *    that proxy is destroyed (it tells the program) or the client leaves the bus. Proxies made by hand
 *    (RemoteObject(service, path)) and call-back proxies hold nothing.
 *  - A program that calls BusLifetime::Serve ends once nothing holds it and none of its windows is open;
 *    a window closed while a client holds the program does not end it.
 *  - EndProgram ends the one process that owns a class's bus name on the caller's own bus, never a
 *    process picked by its executable name. */
#include <QObject>
#include <QString>
#include <functional>

namespace qv {

class BusLifetime {
public:
    /** Starts the rule in this program. windowOpen says whether one of its windows is up. A program that
     *  was never held and never showed a window ends after startGraceMs; otherwise it ends lingerMs after
     *  the last hold and the last window went. */
    static void Serve(std::function<bool()> windowOpen, int startGraceMs = 10000, int lingerMs = 1000);
    /** Gives a published object the door through which proxies hold and release ("org.quorvel.Lifetime").
     *  Components::Publish calls it. */
    static void Attach(QObject* published);
};

/** Ends the program serving className on this process's session bus: SIGTERM to the owner of its bus
 *  name (SIGKILL when it has not gone after 3 s). A program of the same name on another bus, or any
 *  other process, is left alone. False when no program serves the class here or it is this process. */
bool EndProgram(const QString& className);

namespace detail {
/** A token that tells one proxy's hold from another's within this process. */
QString NewHoldToken();
/** Tells the program behind service/path that the proxy with token holds it (or no longer does). */
void SendHold(const QString& service, const QString& path, const QString& token);
void SendRelease(const QString& service, const QString& path, const QString& token);
} // namespace detail

} // namespace qv
