/*
 * Carries calls on objects between programs over the session bus. startRemoteProgram starts the
 * program of a class unless its service is already there, and returns a RemoteObject. That proxy's
 * call packs the arguments into a byte stream for Invoke on the other side's ComponentAdaptor,
 * which runs the member through CallByName and packs error, result and arguments into the reply.
 * Objects among the values travel as service and path and become proxies at the far end. Both
 * sides must write and read the stream in the same order and version.
 */
#include "components.h"
#include "components_p.h"
#include "buslifetime.h"
#include "currency.h"
#include "qvvariant.h"
#include "shell.h"
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <limits>

// Program deliverables on the session bus: starting them, publishing objects, and the values that travel.

namespace qv {

namespace componentdetail {

namespace {

// The registry, looked up in lower case, wins over SuitePrograms, and the lock covers just that
// lookup. A relative name is taken from ProgramDir(). An empty result means the deliverable is
// unknown.
QString programPath(const QString& deliverable)
{
    Registry& r = registry();
    QString path;
    {
        QMutexLocker lock(&r.mutex);
        path = r.programs.value(deliverable.toLower()).second;
    }
    if (path.isEmpty()) {
        for (const QString& p : SuitePrograms)
            if (p.compare(deliverable, Qt::CaseInsensitive) == 0)
                path = p;
    }
    if (path.isEmpty())
        return path;
    return QDir::isAbsolutePath(path) ? path : QDir(ProgramDir()).filePath(path);
}

bool serviceRegistered(const QDBusConnection& bus, const QString& service)
{
    QDBusConnectionInterface* iface = bus.interface();
    return iface && iface->isServiceRegistered(service).value();
}


/** The object path as the program spelled it (paths are case-sensitive, class names are not). */
QString remotePath(const QDBusConnection& bus, const QString& service, const QString& path)
{
    // Introspecting the root lists the nodes below it, so the match works on paths of one level:
    // asked for /abc with a node Abc, it returns /Abc. With no reply within 5 s, or no match, the
    // path is used as given.
    QDBusMessage msg = QDBusMessage::createMethodCall(service, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                      QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(msg, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return path;
    static const QRegularExpression node(QStringLiteral("<node name=\"([^\"]+)\""));
    const QString xml = reply.arguments().value(0).toString();
    auto it = node.globalMatch(xml);
    while (it.hasNext()) {
        const QString name = u'/' + it.next().captured(1);
        if (name == path)
            return path;
        if (name.compare(path, Qt::CaseInsensitive) == 0)
            return name;
    }
    return path;
}

QObject* startRemoteProgram(const QString& className, QString* why)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        *why = QStringLiteral("não há ligação ao bus de sessão D-Bus.");
        return nullptr;
    }
    const QString service = Components::ServiceName(className);
    if (!serviceRegistered(bus, service)) {
        const QString exe = programPath(deliverableOf(className));
        const QFileInfo fi(exe);
        if (!fi.isFile() || !fi.isExecutable()) {
            *why = QStringLiteral("o programa %1 não está instalado.").arg(QDir::toNativeSeparators(exe));
            return nullptr;
        }
        // "-Embedding" tells the program it was started to serve a component, not by the user.
        qint64 pid = 0;
        if (!QProcess::startDetached(fi.absoluteFilePath(), {QStringLiteral("-Embedding")}, fi.absolutePath(), &pid)) {
            *why = QStringLiteral("não foi possível iniciar o programa %1.").arg(QDir::toNativeSeparators(exe));
            return nullptr;
        }
        // Polls until the service appears, the process ends or StartTimeoutMs runs out. Events are
        // processed only on the application's main thread; other threads just sleep.
        QDeadlineTimer deadline(StartTimeoutMs);
        bool up = false;
        while (!deadline.hasExpired()) {
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if ((up = serviceRegistered(bus, service)))
                break;
            // The service is asked for once more after the process has ended, because another
            // process that outlives it may have registered the name since the check above.
            if (pid > 0 && !ProcessAlive(pid)) {
                // Ended without serving: no point in waiting out the time limit.
                up = serviceRegistered(bus, service);
                if (!up) {
                    *why = QStringLiteral("o programa %1 terminou sem se registar no bus de sessão.").arg(fi.fileName());
                    return nullptr;
                }
                break;
            }
            QThread::msleep(50);
        }
        if (!up) {
            *why = QStringLiteral("o programa %1 não respondeu no bus de sessão.").arg(fi.fileName());
            return nullptr;
        }
    }
    // The proxy has no parent, so the caller owns it. setHolding sends nothing yet: the hold goes
    // out with the first call.
    auto* remote = new RemoteObject(service, remotePath(bus, service, Components::ObjectPath(className)));
    remote->setHolding(true);
    return remote;
}

// ---------------------------------------------------------------------------------------------
// Values over the bus: a tagged stream that keeps Empty, Null, Currency and objects.

enum Tag : quint8 { TagEmpty = 0, TagNull = 1, TagCurrency = 2, TagPlain = 3, TagList = 4, TagObject = 5, TagNothing = 6 };

// The two tables are kept in step: exportLocalObject adds to both, and its destroyed handler
// clears both.
struct ExportedObjects {
    QHash<QObject*, QString> paths;
    QHash<QString, QPointer<QObject>> objects;
    quint64 next = 1;
};

ExportedObjects& exported()
{
    static ExportedObjects e;
    return e;
}

QString exportLocalObject(QObject* obj);

// Writes one tag byte and then the fields that decodeValue reads for it, so the two must change
// together. Object pointers are tested before IsNull, so that a null pointer travels as TagNothing
// and not as TagNull.
void encodeValue(QDataStream& s, const QVariant& v)
{
    if (IsEmpty(v)) {
        s << quint8(TagEmpty);
    } else if (v.metaType() == QMetaType::fromType<Currency>()) {
        s << quint8(TagCurrency) << qint64(v.value<Currency>().raw());
    } else if (v.metaType().flags() & QMetaType::PointerToQObject) {
        QObject* o = v.value<QObject*>();
        if (!o) {
            s << quint8(TagNothing);
        } else if (auto* r = qobject_cast<RemoteObject*>(o)) {
            // A proxy is sent as the address of the object it stands for, so the receiver calls
            // that object directly and not through this process.
            s << quint8(TagObject) << r->service() << r->path();
        } else {
            const QString path = exportLocalObject(o);
            s << quint8(TagObject) << QDBusConnection::sessionBus().baseService() << path;
        }
    } else if (v.metaType().id() == QMetaType::QVariantList) {
        const QVariantList l = v.toList();
        s << quint8(TagList) << qint32(l.size());
        for (const QVariant& x : l)
            encodeValue(s, x);
    } else if (IsNull(v)) {
        s << quint8(TagNull);
    } else {
        s << quint8(TagPlain) << v;
    }
}

QVariantList decodeList(QDataStream& s, QObject* owner, bool shared = false);

// New proxies get owner as parent and are destroyed with it; with a null owner they belong to the
// caller. shared reuses a proxy that owner already has for the same service and path. Past the end
// of the stream the tag is 0 and the value comes out Empty, so callers check the stream status.
QVariant decodeValue(QDataStream& s, QObject* owner, bool shared = false)
{
    quint8 tag = 0;
    s >> tag;
    switch (tag) {
    case TagEmpty:
        return QVariant();
    case TagNull:
        return Null();
    case TagCurrency: {
        qint64 raw = 0;
        s >> raw;
        return QVariant::fromValue(Currency::fromRaw(raw));
    }
    case TagList:
        return decodeList(s, owner, shared);
    case TagObject: {
        QString service, path;
        s >> service >> path;
        // An object exported by this process comes back as the original pointer. If it has been
        // destroyed meanwhile, its entry is gone and a proxy is made after all.
        if (service == QDBusConnection::sessionBus().baseService()) {
            // One of ours coming back: the object itself.
            if (QObject* o = exported().objects.value(path))
                return QVariant::fromValue(o);
        }
        // One proxy per peer object and owner, however often it is passed.
        if (owner && shared)
            for (RemoteObject* known : owner->findChildren<RemoteObject*>(QString(), Qt::FindDirectChildrenOnly))
                if (known->service() == service && known->path() == path)
                    return QVariant::fromValue<QObject*>(known);
        return QVariant::fromValue<QObject*>(new RemoteObject(service, path, owner));
    }
    case TagNothing:
        return QVariant::fromValue<QObject*>(nullptr);
    default: {
        QVariant v;
        s >> v;
        return v;
    }
    }
}

QByteArray encodeList(const QVariantList& l)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The version is pinned here and at each reader, so that programs running with different Qt
    // releases agree on how a QVariant is laid out.
    s.setVersion(QDataStream::Qt_6_4);
    s << qint32(l.size());
    for (const QVariant& v : l)
        encodeValue(s, v);
    return out;
}

QVariantList decodeList(QDataStream& s, QObject* owner, bool shared)
{
    qint32 n = 0;
    s >> n;
    QVariantList l;
    // The loop ends at the first read that fails, so a count larger than the data does not run on;
    // a negative count gives an empty list.
    for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k)
        l << decodeValue(s, owner, shared);
    return l;
}

} // namespace

QObject* startRemote(const QString& className, QString* why)
{
    return startRemoteProgram(className, why);
}

/** The late-binding door of a published object: calls arrive by member name with the arguments
 *  as a tagged stream, run through CallByName here, and go back with the by-reference values. */
class ComponentAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.Component")
public:
    explicit ComponentAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

public Q_SLOTS:
    // The reply holds the error number, description and result, then the arguments as a byte array
    // of their own; RemoteObject::call reads them in that order. args is encoded after CallByName
    // has run, so values changed by the member go back. Unreadable arguments give an error reply
    // and the member is not run.
    QByteArray Invoke(const QString& member, const QByteArray& payload)
    {
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_6_4);
        QVariantList args = decodeList(in, this, true); // proxies owned here, one per peer object
        QVariant result;
        ComponentError e;
        if (in.status() != QDataStream::Ok)
            e = fail(ErrTypeMismatch, QStringLiteral("Argumentos ilegíveis na chamada de %1.").arg(member));
        else
            e = CallByName(parent(), member, args, &result);
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        s << qint32(e.number) << e.description;
        encodeValue(s, result);
        s << encodeList(args);
        return out;
    }

    // The qv:: prefix is needed, since the slot of the same name hides the free function.
    bool HasMember(const QString& member) { return qv::HasMember(parent(), member); }
};

namespace {

QString exportLocalObject(QObject* obj)
{
    ExportedObjects& e = exported();
    // An object sent twice keeps its first path, so the receiver can recognise it as the same one.
    if (const QString p = e.paths.value(obj); !p.isEmpty())
        return p;
    const QString path = QStringLiteral("/org/quorvel/objects/o%1").arg(e.next++);
    ensureAdaptor(obj);
    QDBusConnection::sessionBus().registerObject(path, obj, ExportFlags);
    e.paths.insert(obj, path);
    e.objects.insert(path, obj);
    // Without this a new object at the same memory address would be given the old one's path. obj
    // serves only as a key here, as the object is already being destroyed.
    QObject::connect(obj, &QObject::destroyed, [path, obj] {
        QDBusConnection::sessionBus().unregisterObject(path);
        exported().paths.remove(obj);
        exported().objects.remove(path);
    });
    return path;
}

} // namespace

void ensureAdaptor(QObject* obj)
{
    if (!obj->findChild<ComponentAdaptor*>(QString(), Qt::FindDirectChildrenOnly))
        new ComponentAdaptor(obj);
}

} // namespace componentdetail

using namespace componentdetail;

bool Components::Publish(const QString& className, QObject* obj, ComponentError* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = fail(ErrCannotCreate, QStringLiteral("Não é possível publicar \"%1\": %2").arg(className, why));
        return false;
    };
    if (error)
        *error = {};
    if (!obj)
        return refuse(QStringLiteral("não há objecto."));
    if (!validClassName(className.trimmed()))
        return refuse(QStringLiteral("nome de classe inválido."));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return refuse(QStringLiteral("não há ligação ao bus de sessão D-Bus."));
    const QString path = ObjectPath(className);
    ensureAdaptor(obj);
    BusLifetime::Attach(obj);
    if (bus.objectRegisteredAt(path) != obj && !bus.registerObject(path, obj, ExportFlags))
        return refuse(QStringLiteral("o caminho %1 já está em uso.").arg(path));
    // The name is claimed after the object is in place, since a client waiting for the service may
    // call as soon as it sees the name. If the name is refused, the object is taken off the bus
    // again.
    if (!bus.registerService(ServiceName(className))) {
        const QString why = bus.lastError().message();
        bus.unregisterObject(path);
        return refuse(QStringLiteral("o serviço %1 foi recusado (%2).").arg(ServiceName(className), why));
    }
    return true;
}

RemoteObject::RemoteObject(const QString& service, const QString& path, QObject* parent)
    : QObject(parent), m_service(service), m_path(path)
{
}

RemoteObject::~RemoteObject()
{
    // A proxy that was never called sent no hold and so has nothing to release.
    if (m_held)
        detail::SendRelease(m_service, m_path, m_holdToken);
}

void RemoteObject::setHolding(bool holding)
{
    // Only sets the flag: call() sends the hold, and clearing the flag later does not release one
    // already sent.
    m_holding = holding;
}

ComponentError RemoteObject::call(const QString& member, QVariantList& args, QVariant* result)
{
    if (result)
        *result = QVariant();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString unavailable = QStringLiteral("A máquina servidor remota não existe ou não está disponível (%1).").arg(m_service);
    if (!bus.isConnected())
        return fail(ErrRemoteFailed, unavailable);
    // The hold goes out once per proxy, ahead of the first Invoke, so the program counts this
    // client before it runs the member.
    if (m_holding && !m_held) {
        m_holdToken = detail::NewHoldToken();
        detail::SendHold(m_service, m_path, m_holdToken);
        m_held = true;
    }

    QDBusMessage msg = QDBusMessage::createMethodCall(m_service, m_path, BusInterface, QStringLiteral("Invoke"));
    msg << member << encodeList(args);
    // The callee may show windows and call us back: wait in a local event loop, without a time limit.
    QDBusPendingCall pending = bus.asyncCall(msg, std::numeric_limits<int>::max());
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // The loop is not entered when the reply is already there. While it runs, other events of
        // this thread are handled, so other code, further calls included, may run before call()
        // returns.
        if (!watcher.isFinished())
            loop.exec();
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString err = reply.errorName();
        // These three errors mean that the object or its Invoke slot was not found, and are
        // reported as a missing member; any other failure counts as the remote side being
        // unavailable.
        if (err == u"org.freedesktop.DBus.Error.UnknownObject" || err == u"org.freedesktop.DBus.Error.UnknownInterface"
            || err == u"org.freedesktop.DBus.Error.UnknownMethod")
            return fail(ErrNoSuchMember, QStringLiteral("O objecto não suporta esta propriedade ou método (%1).").arg(member));
        return fail(ErrRemoteFailed, unavailable);
    }
    const QByteArray data = reply.arguments().value(0).toByteArray();
    QDataStream s(data);
    s.setVersion(QDataStream::Qt_6_4);
    qint32 number = 0;
    QString description;
    s >> number >> description;
    // The result is read even when number reports an error, because it stands before the arguments
    // in the stream. Proxies created for it are children of this RemoteObject and are destroyed
    // with it.
    const QVariant value = decodeValue(s, this);
    QByteArray argsData;
    s >> argsData;
    if (s.status() != QDataStream::Ok)
        return fail(ErrRemoteFailed, unavailable);
    // On an error args keep their old values, and result stays the empty value set at the start.
    if (number != 0)
        return fail(number, description);
    QDataStream as(argsData);
    as.setVersion(QDataStream::Qt_6_4);
    const QVariantList back = decodeList(as, this);
    // Copies back no more than both lists have: with 2 arguments sent and 3 returned, the third is
    // ignored.
    for (int i = 0; i < back.size() && i < args.size(); ++i)
        args[i] = back[i];
    if (result)
        *result = value;
    return {};
}

} // namespace qv

#include "componentbus.moc"
