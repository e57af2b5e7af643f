/*
 * Runs a QObject's methods and properties by a name known only at run time. A call on a
 * RemoteObject is handed to that proxy; otherwise the name is looked up in the object's
 * meta-object, methods first and properties only when no method has it. Each supplied argument
 * passes through coerce on its way to the parameter's type, unless the parameter is a QVariant,
 * and invokeMethod then makes the call through Qt's raw argument array. Failures come back as a
 * ComponentError, and exceptions thrown by a local method are turned into one too. Nothing is kept
 * between calls.
 */
#include "components.h"
#include "components_p.h"
#include "currency.h"
#include "faultlog.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QDBusMessage>
#include <QMetaProperty>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

// Calling a member by name: the overload by argument count, arguments converted as VB coerces them,
// by-reference arguments written back.

namespace qv {

namespace componentdetail {

namespace {

bool isTextMeta(int id) { return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar; }

} // namespace

// Tries the special rules in order and leaves whatever they do not cover to QVariant's own
// conversion. *out is assigned only just before returning true, so a refused value leaves it as it
// was.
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
    // An object parameter takes only an object, and one whose class inherits the declared class. A
    // null pointer skips the inheritance test and is passed on as null.
    if (target.flags() & QMetaType::PointerToQObject) {
        if (!(in.metaType().flags() & QMetaType::PointerToQObject))
            return false;
        QObject* o = in.value<QObject*>();
        if (o && target.metaObject() && !o->metaObject()->inherits(target.metaObject()))
            return false;
        // The variant is built with the exact target type and the pointer is then stored inside
        // it. Wrapping o directly would give a variant of type QObject*, not of the derived
        // pointer type. Writing through QObject** relies on QObject being the first base, as moc
        // requires.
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
            // Infinity and NaN have no whole value, and 9.2e18 lies just under the long long limit
            // of about 9.223e18, so the rounding below stays in range.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                return false;
            v = QVariant(ToLongHalfEven(d));
        } else {
            v = QVariant(d);
        }
        // Narrowing from long long can wrap without convert reporting it, so the result is
        // compared with the rounded value afterwards. For an int parameter, 3000000000 becomes
        // -1294967296, the two differ, and the argument is refused.
        if (!v.convert(target))
            return false;
        // Out of the target's range: VB raises overflow; here the call refuses the argument.
        if (IsWholeNumberType(tid) && v.toLongLong() != ToLongHalfEven(d) && tid != QMetaType::ULongLong && tid != QMetaType::ULong)
            return false;
        *out = v;
        return true;
    }
    if (tid == QMetaType::Bool) {
        // The words for true and false are accepted in Portuguese and English, whatever the case.
        // Other text goes on to the numeric test below.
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
        // No rounding comes first, so 0.5 and -1 both give true.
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

namespace {

bool sameName(const char* a, const QString& b)
{
    return QString::fromLatin1(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The search starts after QObject's own methods, so deleteLater and the like cannot be called by
// name. Signals and non-public methods are left out. Inherited methods come before those of the
// derived class, because meta-object indexes run from the base down.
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

// Slot 0 of argv receives the return value and parameter i uses slot i + 1. The values vector gets
// its full size at the start and must not grow later, since argv points into its elements. A
// refused argument ends the function before the method has run.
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
        // For a QVariant parameter the method expects the address of the variant itself; for other
        // types it expects the address of the value held inside, hence data() below.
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
        // The called code assigns its result into this storage, so a value of the return type must
        // already exist there. For void, argv[0] stays null.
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
    // Parameters the caller left out have no place in args and are skipped. A written-back value
    // has the parameter's type, even if the caller passed another. After an exception this point
    // is not reached, so args stays unchanged.
    for (int i = 0; i < n && i < args.size(); ++i)
        if (types[i].endsWith('&'))
            args[i] = values[i + 1];
    if (result)
        *result = ret;
    return {};
}

} // namespace

} // namespace componentdetail

using namespace componentdetail;

ComponentError CallByName(QObject* obj, const QString& member, QVariantList& args, QVariant* result)
{
    if (result)
        *result = QVariant();
    if (!obj)
        return fail(ErrObjectNotSet, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
    // This must come before the meta-object lookup, which would search the proxy's own members
    // instead of those of the object it stands for.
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
        // The argument count decides the direction: none reads the property, one assigns it, and
        // more are refused.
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
    // With equal counts the first candidate wins. The chosen pointer refers into candidates, so
    // that list must stay alive and unmodified until the call is made.
    for (const QMetaMethod& m : candidates)
        if (m.parameterCount() == args.size()) {
            chosen = &m;
            break;
        }
    // With two arguments and overloads taking 1, 3 and 4, the one taking 3 is chosen and its last
    // parameter gets the left-out value.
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
    // CallByName may write by-reference results into its list; they land in this copy and are
    // dropped.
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
        // The call blocks for up to 10 seconds. An error reply or a timeout gives false, the same
        // answer as a missing member.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, 10000);
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }
    return !candidatesFor(obj->metaObject(), member).isEmpty() || propertyIndex(obj->metaObject(), member) >= 0;
}

} // namespace qv
