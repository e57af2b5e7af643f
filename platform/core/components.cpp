#include "components.h"
#include "buslifetime.h"
#include "currency.h"
#include "faultlog.h"
#include "qvvariant.h"
#include "shell.h"
#include "vbruntime.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMutex>
#include <QPluginLoader>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <csignal>
#include <exception>
#include <limits>
#include <vector>

namespace qv {

namespace {

const QStringList SuitePrograms = {
    QStringLiteral("QvLauncher"),       QStringLiteral("QvSetupCheck"),   QStringLiteral("QvTimeKeeper"),
    QStringLiteral("QvCampaignPicker"), QStringLiteral("QvPeoplePicker"), QStringLiteral("QvQuickBar"),
};

const QString BusInterface = QStringLiteral("org.quorvel.Component");
constexpr int StartTimeoutMs = 10000;
constexpr int ErrTypeMismatch = 13;
constexpr int ErrObjectNotSet = 91;
constexpr int ErrAutomation = 440;

struct ClassEntry {
    QString name;
    std::function<QObject*()> factory;
};

struct Registry {
    QMutex mutex;
    QHash<QString, ClassEntry> classes;             ///< by lower-case class name
    QHash<QString, IComponentFactory*> factories;   ///< loaded plugins, by lower-case deliverable
    QHash<QString, std::pair<QString, QString>> programs; ///< extra programs (name, path), by lower-case deliverable
};

Registry& registry()
{
    static Registry r;
    return r;
}

ComponentError fail(int number, const QString& description)
{
    return ComponentError{number, description};
}

QString deliverableOf(const QString& className)
{
    return className.section(u'.', 0, 0);
}

QString classPartOf(const QString& className)
{
    return className.section(u'.', 1);
}

bool validClassName(const QString& className)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(className).hasMatch();
}

/** A class identity such as "{AB18F605-1698-492B-A195-CD70DDB6BC37}": only registered classes answer it. */
bool isClassIdentity(const QString& className)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    return re.match(className).hasMatch();
}

QString cannotCreate(const QString& className, const QString& why)
{
    return QStringLiteral("Não é possível criar o objecto \"%1\": %2").arg(className, why);
}

// ---------------------------------------------------------------------------------------------
// Plugins

IComponentFactory* loadFactory(const QString& deliverable, QString* why)
{
    Registry& r = registry();
    const QString key = deliverable.toLower();
    {
        QMutexLocker lock(&r.mutex);
        if (IComponentFactory* f = r.factories.value(key))
            return f;
    }
    const QDir dir(PluginDir());
    QString file = dir.filePath(QStringLiteral("lib%1.so").arg(deliverable));
    if (!QFileInfo::exists(file)) {
        // Class names are case-insensitive; file names are not.
        const QStringList libs = dir.entryList({QStringLiteral("lib*.so")}, QDir::Files);
        for (const QString& l : libs)
            if (l.compare(QStringLiteral("lib%1.so").arg(deliverable), Qt::CaseInsensitive) == 0)
                file = dir.filePath(l);
    }
    if (!QFileInfo::exists(file)) {
        *why = QStringLiteral("o componente %1 não está instalado (não existe %2).").arg(deliverable, QDir::toNativeSeparators(file));
        return nullptr;
    }
    QPluginLoader loader(file);
    const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
    if (iid.isEmpty()) {
        *why = QStringLiteral("%1 não é um componente (%2).").arg(QFileInfo(file).fileName(), loader.errorString());
        return nullptr;
    }
    if (iid != QLatin1String(QvComponentFactory_iid)) {
        *why = QStringLiteral("o componente %1 foi feito para outra versão da plataforma (interface \"%2\", esperada \"%3\").")
                   .arg(deliverable, iid, QLatin1String(QvComponentFactory_iid));
        return nullptr;
    }
    QObject* instance = loader.instance();
    auto* factory = qobject_cast<IComponentFactory*>(instance);
    if (!factory) {
        *why = QStringLiteral("não foi possível carregar o componente %1 (%2).").arg(deliverable, loader.errorString());
        return nullptr;
    }
    QMutexLocker lock(&r.mutex);
    r.factories.insert(key, factory);
    return factory;
}

// ---------------------------------------------------------------------------------------------
// Programs on the bus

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

/** True while the process runs (a zombie nobody has reaped yet counts as ended). */
bool processAlive(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray st = stat.readAll();
        const qsizetype close = st.lastIndexOf(')');
        if (close > 0 && close + 2 < st.size() && st[close + 2] == 'Z')
            return false;
    }
    return true;
}

/** The object path as the program spelled it (paths are case-sensitive, class names are not). */
QString remotePath(const QDBusConnection& bus, const QString& service, const QString& path)
{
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

QObject* startRemote(const QString& className, QString* why)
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
        QDeadlineTimer deadline(StartTimeoutMs);
        bool up = false;
        while (!deadline.hasExpired()) {
            if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if ((up = serviceRegistered(bus, service)))
                break;
            if (pid > 0 && !processAlive(pid)) {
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
    auto* remote = new RemoteObject(service, remotePath(bus, service, Components::ObjectPath(className)));
    remote->setHolding(true);
    return remote;
}

// ---------------------------------------------------------------------------------------------
// Values over the bus: a tagged stream that keeps Empty, Null, Currency and objects.

enum Tag : quint8 { TagEmpty = 0, TagNull = 1, TagCurrency = 2, TagPlain = 3, TagList = 4, TagObject = 5, TagNothing = 6 };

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
    for (qint32 k = 0; k < n && s.status() == QDataStream::Ok; ++k)
        l << decodeValue(s, owner, shared);
    return l;
}

} // namespace

/** The late-binding door of a published object: calls arrive by member name with the arguments
 *  as a tagged stream, run through CallByName here, and go back with the by-reference values. */
class ComponentAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorvel.Component")
public:
    explicit ComponentAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}

public Q_SLOTS:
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

    bool HasMember(const QString& member) { return qv::HasMember(parent(), member); }
};

namespace {

ComponentAdaptor* ensureAdaptor(QObject* obj)
{
    if (auto* a = obj->findChild<ComponentAdaptor*>(QString(), Qt::FindDirectChildrenOnly))
        return a;
    return new ComponentAdaptor(obj);
}

constexpr QDBusConnection::RegisterOptions ExportFlags = QDBusConnection::ExportAllContents | QDBusConnection::ExportAdaptors;

QString exportLocalObject(QObject* obj)
{
    ExportedObjects& e = exported();
    if (const QString p = e.paths.value(obj); !p.isEmpty())
        return p;
    const QString path = QStringLiteral("/org/quorvel/objects/o%1").arg(e.next++);
    ensureAdaptor(obj);
    QDBusConnection::sessionBus().registerObject(path, obj, ExportFlags);
    e.paths.insert(obj, path);
    e.objects.insert(path, obj);
    QObject::connect(obj, &QObject::destroyed, [path, obj] {
        QDBusConnection::sessionBus().unregisterObject(path);
        exported().paths.remove(obj);
        exported().objects.remove(path);
    });
    return path;
}

// ---------------------------------------------------------------------------------------------
// Call by name

bool isTextMeta(int id) { return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar; }

/** Converts a value to a parameter type the way VB coerces an argument. */
bool coerce(const QVariant& in, QMetaType target, QVariant* out)
{
    if (IsEmptyOrNull(in)) {
        *out = QVariant(target); // the left-out argument: a default value of the type
        return true;
    }
    if (in.metaType() == target) {
        *out = in;
        return true;
    }
    const int tid = target.id();
    const int sid = in.metaType().id();
    if (target.flags() & QMetaType::PointerToQObject) {
        if (!(in.metaType().flags() & QMetaType::PointerToQObject))
            return false;
        QObject* o = in.value<QObject*>();
        if (o && target.metaObject() && !o->metaObject()->inherits(target.metaObject()))
            return false;
        QVariant v(target);
        *static_cast<QObject**>(v.data()) = o;
        *out = v;
        return true;
    }
    if (tid == QMetaType::QString) {
        if (in.metaType().flags() & QMetaType::PointerToQObject)
            return false;
        *out = Format(in); // numbers and dates as text in the Portuguese convention
        return true;
    }
    if (target == QMetaType::fromType<Currency>()) {
        const auto c = ToCurrency(in);
        if (!c)
            return false;
        *out = QVariant::fromValue(*c);
        return true;
    }
    if (IsWholeNumberType(tid) || tid == QMetaType::Double || tid == QMetaType::Float) {
        bool ok = false;
        const double d = ToDouble(in, &ok);
        if (!ok)
            return false;
        QVariant v;
        if (IsWholeNumberType(tid)) {
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                return false;
            v = QVariant(ToLongHalfEven(d));
        } else {
            v = QVariant(d);
        }
        if (!v.convert(target))
            return false;
        // Out of the target's range: VB raises overflow; here the call refuses the argument.
        if (IsWholeNumberType(tid) && v.toLongLong() != ToLongHalfEven(d) && tid != QMetaType::ULongLong && tid != QMetaType::ULong)
            return false;
        *out = v;
        return true;
    }
    if (tid == QMetaType::Bool) {
        if (isTextMeta(sid)) {
            const QString t = in.toString().trimmed();
            if (t.compare(QStringLiteral("Verdadeiro"), Qt::CaseInsensitive) == 0 || t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
                *out = true;
                return true;
            }
            if (t.compare(QStringLiteral("Falso"), Qt::CaseInsensitive) == 0 || t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
                *out = false;
                return true;
            }
        }
        bool ok = false;
        const double d = ToDouble(in, &ok);
        if (!ok)
            return false;
        *out = d != 0;
        return true;
    }
    if (tid == QMetaType::QDateTime || tid == QMetaType::QDate) {
        const QDateTime dt = ToDate(in);
        if (!dt.isValid())
            return false;
        *out = tid == QMetaType::QDate ? QVariant(dt.date()) : QVariant(dt);
        return true;
    }
    QVariant v = in;
    if (!v.convert(target))
        return false;
    *out = v;
    return true;
}

bool sameName(const char* a, const QString& b)
{
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

QList<QMetaMethod> candidatesFor(const QMetaObject* mo, const QString& member)
{
    QList<QMetaMethod> out;
    const int base = QObject::staticMetaObject.methodCount();
    for (int i = base; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        if (m.access() != QMetaMethod::Public)
            continue;
        if (sameName(m.name().constData(), member))
            out << m;
    }
    return out;
}

int propertyIndex(const QMetaObject* mo, const QString& name)
{
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        if (sameName(mo->property(i).name(), name))
            return i;
    return -1;
}

QString typeMismatch(const QString& member, int index)
{
    return QStringLiteral("Tipo incompatível (argumento %1 de %2).").arg(index + 1).arg(member);
}

ComponentError invokeMethod(QObject* obj, const QMetaMethod& m, QVariantList& args, QVariant* result)
{
    const int n = m.parameterCount();
    const QList<QByteArray> types = m.parameterTypes();
    std::vector<QVariant> values(size_t(n) + 1);
    std::vector<void*> argv(size_t(n) + 1, nullptr);
    const QMetaType variantType = QMetaType::fromType<QVariant>();
    for (int i = 0; i < n; ++i) {
        QMetaType t = m.parameterMetaType(i);
        if (!t.isValid() && types.value(i).endsWith('&')) // non-const references carry no metatype of their own
            t = QMetaType::fromName(types.value(i).chopped(1));
        const QVariant in = i < args.size() ? args[i] : QVariant();
        if (t == variantType) {
            values[i + 1] = in;
            argv[i + 1] = &values[i + 1];
            continue;
        }
        if (!t.isValid())
            return fail(ErrTypeMismatch, QStringLiteral("Tipo de argumento não suportado (%1 de %2).")
                                             .arg(QString::fromLatin1(types.value(i)), QString::fromLatin1(m.name())));
        if (!coerce(in, t, &values[i + 1]))
            return fail(ErrTypeMismatch, typeMismatch(QString::fromLatin1(m.name()), i));
        argv[i + 1] = values[i + 1].data();
    }
    const QMetaType rt = m.returnMetaType();
    QVariant ret;
    if (rt == variantType) {
        argv[0] = &ret;
    } else if (rt.isValid() && rt.id() != QMetaType::Void) {
        ret = QVariant(rt);
        argv[0] = ret.data();
    }
    try {
        QMetaObject::metacall(obj, QMetaObject::InvokeMetaMethod, m.methodIndex(), argv.data());
    } catch (const std::exception& ex) {
        return fail(ErrAutomation, QStringLiteral("Erro de automatização em %1: %2").arg(QString::fromLatin1(m.name()), QString::fromLocal8Bit(ex.what())));
    } catch (...) {
        return fail(ErrAutomation, QStringLiteral("Erro de automatização em %1.").arg(QString::fromLatin1(m.name())));
    }
    for (int i = 0; i < n && i < args.size(); ++i)
        if (types[i].endsWith('&'))
            args[i] = values[i + 1];
    if (result)
        *result = ret;
    return {};
}

} // namespace

// =============================================================================================

QObject* Components::CreateObject(const QString& className, ComponentError* error)
{
    auto refuse = [&](const QString& why) -> QObject* {
        if (error)
            *error = fail(ErrCannotCreate, cannotCreate(className, why));
        return nullptr;
    };
    if (error)
        *error = {};
    const QString name = className.trimmed();
    const bool identity = isClassIdentity(name);
    if (!identity && !validClassName(name))
        return refuse(QStringLiteral("nome de classe inválido."));

    Registry& r = registry();
    std::function<QObject*()> factory;
    {
        QMutexLocker lock(&r.mutex);
        factory = r.classes.value(name.toLower()).factory;
    }
    if (factory) {
        QObject* o = nullptr;
        try {
            o = factory();
        } catch (...) {
            o = nullptr;
        }
        return o ? o : refuse(QStringLiteral("a classe recusou a criação."));
    }
    if (identity)
        return refuse(QStringLiteral("a classe não está registada."));

    QString why;
    if (IsOutOfProcess(name)) {
        QObject* o = startRemote(name, &why);
        return o ? o : refuse(why);
    }

    IComponentFactory* f = loadFactory(deliverableOf(name), &why);
    if (!f)
        return refuse(why);
    QObject* o = nullptr;
    try {
        o = f->CreateInstance(name);
        if (!o) {
            for (const QString& known : f->ClassNames())
                if (known.compare(name, Qt::CaseInsensitive) == 0 && known != name)
                    o = f->CreateInstance(known);
        }
    } catch (...) {
        o = nullptr;
    }
    return o ? o : refuse(QStringLiteral("a classe não existe no componente %1.").arg(deliverableOf(name)));
}

void Components::RegisterClass(const QString& className, std::function<QObject*()> factory)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.classes.insert(className.trimmed().toLower(), ClassEntry{className.trimmed(), std::move(factory)});
}

std::function<QObject*()> Components::RegisteredFactory(const QString& className)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.classes.value(className.trimmed().toLower()).factory;
}

void Components::UnregisterClass(const QString& className)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.classes.remove(className.trimmed().toLower());
}

bool Components::IsOutOfProcess(const QString& className)
{
    const QString d = deliverableOf(className.trimmed());
    for (const QString& p : SuitePrograms)
        if (p.compare(d, Qt::CaseInsensitive) == 0)
            return true;
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    return r.programs.contains(d.toLower());
}

void Components::RegisterProgram(const QString& deliverable, const QString& executablePath)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (executablePath.isEmpty())
        r.programs.remove(deliverable.toLower());
    else
        r.programs.insert(deliverable.toLower(), {deliverable, executablePath});
}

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
    if (!bus.registerService(ServiceName(className))) {
        const QString why = bus.lastError().message();
        bus.unregisterObject(path);
        return refuse(QStringLiteral("o serviço %1 foi recusado (%2).").arg(ServiceName(className), why));
    }
    return true;
}

QString Components::ServiceName(const QString& className)
{
    // Bus names are case-sensitive, class names are not: known programs keep their own spelling.
    QString d = deliverableOf(className.trimmed());
    bool known = false;
    for (const QString& p : SuitePrograms)
        if (p.compare(d, Qt::CaseInsensitive) == 0) {
            d = p;
            known = true;
        }
    if (!known) {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        const auto it = r.programs.constFind(d.toLower());
        if (it != r.programs.constEnd())
            d = it->first;
    }
    return QStringLiteral("org.quorvel.") + d;
}

QString Components::ObjectPath(const QString& className)
{
    return u'/' + classPartOf(className.trimmed());
}

ComponentError CallByName(QObject* obj, const QString& member, QVariantList& args, QVariant* result)
{
    if (result)
        *result = QVariant();
    if (!obj)
        return fail(ErrObjectNotSet, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
    if (auto* remote = qobject_cast<RemoteObject*>(obj))
        return remote->call(member, args, result);

    const QMetaObject* mo = obj->metaObject();
    const QString noMember = QStringLiteral("O objecto não suporta esta propriedade ou método (%1).").arg(member);
    const QString badCount = QStringLiteral("Número de argumentos errado ou atribuição de propriedade inválida (%1).").arg(member);
    const QList<QMetaMethod> candidates = candidatesFor(mo, member);
    if (candidates.isEmpty()) {
        const int p = propertyIndex(mo, member);
        if (p < 0)
            return fail(ErrNoSuchMember, noMember);
        QMetaProperty prop = mo->property(p);
        if (args.isEmpty()) {
            if (result)
                *result = prop.read(obj);
            return {};
        }
        if (args.size() == 1) {
            QVariant v;
            if (!coerce(args[0], prop.metaType(), &v) || !prop.write(obj, v))
                return fail(ErrTypeMismatch, typeMismatch(member, 0));
            return {};
        }
        return fail(ErrWrongArgCount, badCount);
    }
    // The overload with exactly as many parameters; else the shortest that takes them all (the rest
    // left out). Qt lists a member with default arguments once per accepted count.
    const QMetaMethod* chosen = nullptr;
    for (const QMetaMethod& m : candidates)
        if (m.parameterCount() == args.size()) {
            chosen = &m;
            break;
        }
    if (!chosen)
        for (const QMetaMethod& m : candidates)
            if (m.parameterCount() > args.size() && (!chosen || m.parameterCount() < chosen->parameterCount()))
                chosen = &m;
    if (!chosen)
        return fail(ErrWrongArgCount, badCount);
    return invokeMethod(obj, *chosen, args, result);
}

QVariant CallByNameReported(QObject* obj, const QString& member, const QVariantList& args, const QString& module,
                            const QString& procedure)
{
    QVariantList copy = args;
    QVariant result;
    const ComponentError e = CallByName(obj, member, copy, &result);
    if (e) {
        ReportError(module, procedure, e.number, e.description);
        return QVariant();
    }
    return result;
}

bool HasMember(QObject* obj, const QString& member)
{
    if (!obj)
        return false;
    if (auto* remote = qobject_cast<RemoteObject*>(obj)) {
        QDBusMessage msg = QDBusMessage::createMethodCall(remote->service(), remote->path(), BusInterface, QStringLiteral("HasMember"));
        msg << member;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, 10000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }
    return !candidatesFor(obj->metaObject(), member).isEmpty() || propertyIndex(obj->metaObject(), member) >= 0;
}

RemoteObject::RemoteObject(const QString& service, const QString& path, QObject* parent)
    : QObject(parent), m_service(service), m_path(path)
{
}

RemoteObject::~RemoteObject()
{
    if (m_held)
        detail::SendRelease(m_service, m_path, m_holdToken);
}

void RemoteObject::setHolding(bool holding)
{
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
        if (!watcher.isFinished())
            loop.exec();
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QString err = reply.errorName();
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
    const QVariant value = decodeValue(s, this);
    QByteArray argsData;
    s >> argsData;
    if (s.status() != QDataStream::Ok)
        return fail(ErrRemoteFailed, unavailable);
    if (number != 0)
        return fail(number, description);
    QDataStream as(argsData);
    as.setVersion(QDataStream::Qt_6_4);
    const QVariantList back = decodeList(as, this);
    for (int i = 0; i < back.size() && i < args.size(); ++i)
        args[i] = back[i];
    if (result)
        *result = value;
    return {};
}

} // namespace qv

#include "components.moc"
