/*
 * Finds the shared library for a deliverable, checks its interface id and hands back the factory
 * it exports. A factory that loads is kept in the shared registry under the lower-case deliverable
 * name, so later requests skip the disk. Each failure returns nullptr with a Portuguese reason in
 * *why, which must therefore point to a string.
 */
#include "components.h"
#include "components_p.h"
#include "faultlog.h"
#include "shell.h"
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

// Library deliverables: plugins in the plugins folder, refused when built against another interface.

namespace qv::componentdetail {

IComponentFactory* loadFactory(const QString& deliverable, QString* why)
{
    Registry& r = registry();
    const QString key = deliverable.toLower();
    {
        // The lock covers only the lookup and is taken again for the insert, so it is not held
        // while a library loads and runs its start-up code.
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
    // If no spelling matched, file still holds the path built from the caller's spelling, and the
    // message shows that one.
    if (!QFileInfo::exists(file)) {
        *why = QStringLiteral("o componente %1 não está instalado (não existe %2).").arg(deliverable, QDir::toNativeSeparators(file));
        return nullptr;
    }
    // The metadata can be read without loading the library, so a wrong interface id is refused
    // before any of its code runs. Destroying the loader at the end of the function does not
    // unload the plugin, which keeps the cached factory pointer valid.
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
    // The library's application title, for its message boxes without one of their own.
    const QMetaObject* meta = instance->metaObject();
    if (const int i = meta->indexOfClassInfo("ApplicationTitle"); i >= 0)
        SetLibraryTitle(meta, QString::fromUtf8(meta->classInfo(i).value()));
    QMutexLocker lock(&r.mutex);
    r.factories.insert(key, factory);
    return factory;
}

} // namespace qv::componentdetail
