/*
 * Counts which clients on the session bus are using this program and quits it once there are none.
 * Hold and Release arrive through a LifetimeAdaptor on a published object and change one table
 * shared by the whole process, from which a client that leaves the bus is also removed. A timer
 * set up by Serve polls that table together with the window state. The sending side is here too,
 * as messages that wait for no reply, and so is EndProgram, which stops another program by the bus
 * name it owns.
 */
#include "buslifetime.h"
#include "components.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace qv {

namespace {

// Must equal the D-Bus Interface string of LifetimeAdaptor, or the messages sent from here find no
// slot.
const QString LifetimeInterface = QStringLiteral("org.quorvel.Lifetime");

/** The holds on this program, by client (unique bus name) and proxy token. */
struct HoldTable {
    // Tokens are counters local to a process, so two clients may both send 1; the bus name keeps
    // them apart. The set makes a repeated Hold with one token count once.
    QHash<QString, QSet<QString>> byClient;
    QDBusServiceWatcher* watcher = nullptr;
    // Set by the first hold or open window and not cleared; from then on the start grace no longer
    // matters.
    bool everUsed = false;

    int count() const
    {
        int n = 0;
        for (const QSet<QString>& s : byClient)
            n += int(s.size());
        return n;
    }
};

HoldTable& holds()
{
    static HoldTable h;
    return h;
}

// Forgets all tokens of a client at once and stops watching it: when its name leaves the bus, when
// its last token is released, or when it was gone before the watch began.
void dropClient(const QString& client)
{
    HoldTable& h = holds();
    h.byClient.remove(client);
    if (h.watcher)
        h.watcher->removeWatchedService(client);
}

void watchClient(const QString& client)
{
    HoldTable& h = holds();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!h.watcher) {
        h.watcher = new QDBusServiceWatcher(QString(), bus, QDBusServiceWatcher::WatchForUnregistration,
                                            QCoreApplication::instance());
        QObject::connect(h.watcher, &QDBusServiceWatcher::serviceUnregistered, [](const QString& name) { dropClient(name); });
    }
    // The watch is set before the question is asked: in the other order a client could leave
    // between the two and go unnoticed.
    h.watcher->addWatchedService(client);
    // A client that left before we watched it would otherwise hold forever.
    QDBusConnectionInterface* iface = bus.interface();
    if (iface && !iface->isServiceRegistered(client).value())
        dropClient(client);
}

} // namespace

/** The door of a published object through which the proxies of clients hold and release the program. */
class LifetimeAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.Lifetime")
public:
    explicit LifetimeAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

public Q_SLOTS:
    // QtDBus supplies the message parameter itself, and its service() is the sender's unique bus
    // name; the client sends the token alone.
    Q_NOREPLY void Hold(const QString& token, const QDBusMessage& message)
    {
        const QString client = message.service();
        if (client.isEmpty())
            return;
        HoldTable& h = holds();
        // Read before the insert, since operator[] creates the entry. The insert in turn comes
        // before watchClient, which may have to remove that entry.
        const bool known = h.byClient.contains(client);
        h.byClient[client].insert(token);
        h.everUsed = true;
        if (!known)
            watchClient(client);
    }
    Q_NOREPLY void Release(const QString& token, const QDBusMessage& message)
    {
        HoldTable& h = holds();
        auto it = h.byClient.find(message.service());
        if (it == h.byClient.end())
            return;
        it->remove(token);
        if (it->isEmpty())
            dropClient(message.service());
    }
};

void BusLifetime::Attach(QObject* published)
{
    if (published && !published->findChild<LifetimeAdaptor*>(QString(), Qt::FindDirectChildrenOnly))
        new LifetimeAdaptor(published);
}

void BusLifetime::Serve(std::function<bool()> windowOpen, int startGraceMs, int lingerMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // With the defaults, a program that was never used counts as idle after 10000 ms and quits
    // some 1000 ms later; one that lost its last hold quits about 1000 ms after that.
    auto* check = new QTimer(app);
    auto* started = new QElapsedTimer;
    auto* idleSince = new QElapsedTimer;
    started->start();
    QObject::connect(check, &QTimer::timeout, app, [=] {
        HoldTable& h = holds();
        const bool window = windowOpen && windowOpen();
        if (window)
            h.everUsed = true;
        const bool idle = h.count() == 0 && !window && (h.everUsed || started->elapsed() >= startGraceMs);
        if (!idle) {
            // Any hold or window seen on a tick cancels the countdown, so the linger time starts
            // from zero again.
            idleSince->invalidate();
            return;
        }
        if (!idleSince->isValid())
            idleSince->start();
        if (idleSince->elapsed() >= lingerMs) {
            check->stop();
            QCoreApplication::quit();
        }
    });
    check->start(100);
}

bool EndProgram(const QString& className)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* iface = bus.isConnected() ? bus.interface() : nullptr;
    if (!iface)
        return false;
    const QString service = Components::ServiceName(className);
    if (!iface->isServiceRegistered(service).value())
        return false;
    const uint pid = iface->servicePid(service).value();
    // A failed lookup yields pid 0, and kill with 0 would signal the caller's whole process group.
    if (pid == 0 || qint64(pid) == QCoreApplication::applicationPid())
        return false;
    // Only a process of our own user: the bus may be shared with others.
    if (QFileInfo(QStringLiteral("/proc/%1").arg(pid)).ownerId() != uint(::getuid()))
        return false;
    if (::kill(pid_t(pid), SIGTERM) != 0)
        return false;
    QDeadlineTimer deadline(3000);
    // Ended once the bus has dropped its name: a program that has exited (even one not yet reaped) loses it
    // when the bus sees its connection close.
    while (!deadline.hasExpired() && iface->isServiceRegistered(service).value())
        QThread::msleep(20);
    // The name went within the 3 s. Otherwise SIGKILL follows, and true is returned without
    // waiting for the name to go.
    if (!deadline.hasExpired())
        return true;
    ::kill(pid_t(pid), SIGKILL);
    return true;
}

namespace detail {

QString NewHoldToken()
{
    // Atomic, so proxies made on different threads get different tokens; only uniqueness matters,
    // hence the relaxed order. The first token is 1.
    static QAtomicInteger<quint64> next(0);
    return QString::number(next.fetchAndAddRelaxed(1) + 1);
}

namespace {
void sendLifetime(const QString& service, const QString& path, const QString& method, const QString& token)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage msg = QDBusMessage::createMethodCall(service, path, LifetimeInterface, method);
    msg << token;
    // Without this, a Release sent to a program that has already ended could make the bus start it
    // again.
    msg.setAutoStartService(false);
    // Sent before the call it comes with; the bus keeps one sender's messages in order.
    bus.send(msg);
}
} // namespace

void SendHold(const QString& service, const QString& path, const QString& token)
{
    sendLifetime(service, path, QStringLiteral("Hold"), token);
}

void SendRelease(const QString& service, const QString& path, const QString& token)
{
    sendLifetime(service, path, QStringLiteral("Release"), token);
}

} // namespace detail

} // namespace qv

#include "buslifetime.moc"
