/*
 * Creates objects from class names and keeps the registry that decides where a class comes from.
 * CreateObject tries an in-process registered factory first, then a program on the session bus,
 * then a plugin library. Classes and programs are stored under lower-case keys, with the
 * registered spelling kept beside them, and that shared state is used under the registry's mutex.
 * ServiceName and ObjectPath turn a class name into its bus address.
 */
#include "components.h"
#include "components_p.h"
#include <QRegularExpression>

namespace qv {

namespace componentdetail {

// Built on first use, so code that registers classes during static initialisation finds it ready;
// C++ makes that first construction thread-safe.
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
    // Exactly one dot is allowed, with an ASCII identifier on either side: "QvFinder.General"
    // passes, while "QvFinder" and "A.B.C" do not.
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

} // namespace componentdetail

using namespace componentdetail;

QObject* Components::CreateObject(const QString& className, ComponentError* error)
{
    // Returns nullptr so that a failing branch can record the error and leave in one statement.
    // The message quotes the name as the caller gave it, before trimming.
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
        // The factory is copied out under the lock and runs after its release, so it can itself
        // create or register classes.
        QMutexLocker lock(&r.mutex);
        factory = r.classes.value(name.toLower()).factory;
    }
    // A registered class is final: if its factory throws or returns null, no program or plugin is
    // tried in its place.
    if (factory) {
        QObject* o = nullptr;
        try {
            o = factory();
        } catch (...) {
            o = nullptr;
        }
        return o ? o : refuse(QStringLiteral("a classe recusou a criação."));
    }
    // An identity has no deliverable part, so it cannot lead to a program or a plugin.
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
            // The plugin may compare names by exact case. When the caller's spelling fails, the
            // spelling listed by the plugin is tried, and known != name avoids repeating the same
            // request.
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
    // Registering a name again, in any case, replaces the earlier entry.
    r.classes.insert(className.trimmed().toLower(), ClassEntry{className.trimmed(), std::move(factory)});
}

std::function<QObject*()> Components::RegisteredFactory(const QString& className)
{
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Returns a copy, which stays usable after the class is unregistered or replaced.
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
    // After RegisterProgram with "MyProg", the class "myprog.Main" maps to "org.quorvel.MyProg". A
    // deliverable found in neither list keeps the caller's spelling.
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
    // "QvFinder.General" gives "/General".
    return u'/' + classPartOf(className.trimmed());
}

} // namespace qv
