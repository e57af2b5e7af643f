/*
 * Keeps one process-wide table of C++ functions under trimmed, lower-cased names and calls them
 * with the caller's connection and arguments. A single mutex guards the table.
 */
#include "procedures.h"
#include <QHash>
#include <QMutex>

namespace qv::db {

namespace {
QMutex g_lock;
QHash<QString, ProcedureFn>& registry()
{
    static QHash<QString, ProcedureFn> r;
    return r;
}
} // namespace

void Procedures::Register(const QString& name, ProcedureFn fn)
{
    QMutexLocker lock(&g_lock);
    registry().insert(name.trimmed().toLower(), std::move(fn));
}

bool Procedures::Exists(const QString& name)
{
    QMutexLocker lock(&g_lock);
    return registry().contains(name.trimmed().toLower());
}

RecordsetPtr Procedures::Call(Connection& c, const QString& name, const QVariantList& args, bool* ok)
{
    ProcedureFn fn;
    {
        // The function is copied out and the lock released before it runs, so a procedure may
        // itself use Procedures without a deadlock.
        QMutexLocker lock(&g_lock);
        fn = registry().value(name.trimmed().toLower());
    }
    if (!fn) {
        if (ok)
            *ok = false;
        c.addError(ErrNoProcedure, QStringLiteral("O procedimento \"%1\" não existe.").arg(name), QStringLiteral("CallProcedure"));
        return nullptr;
    }
    // A procedure that never touches its flag counts as successful.
    bool done = true;
    RecordsetPtr rs = fn(c, args, &done);
    if (ok)
        *ok = done;
    return rs;
}

} // namespace qv::db
