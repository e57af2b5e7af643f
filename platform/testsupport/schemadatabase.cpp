/*
 * Builds a script folder whose last script is empty and redirects the schema runner to it through
 * QV_SCRIPTS_DIR while a scope object lives. The folder is made on first use and shared by later
 * scopes in the process.
 */
#include "schemadatabase.h"
#include "schema.h"
#include <QFile>
#include <QTemporaryDir>

namespace qv::test {

QString SchemaOnlyScripts()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        if (!dir.isValid())
            return false;
        const QString from = qv::db::SchemaRunner::ScriptsDir();
        const QStringList names = qv::db::SchemaRunner::ScriptNames();
        for (const QString& name : names) {
            const QString to = dir.path() + QLatin1Char('/') + name;
            // Relies on the data script being the last name; the empty file keeps the full set of
            // names present.
            if (name == names.last()) {
                QFile empty(to);
                if (!empty.open(QIODevice::WriteOnly))
                    return false;
            } else if (!QFile::copy(from + QLatin1Char('/') + name, to)) {
                return false;
            }
        }
        return true;
    }();
    return made ? dir.path() : QString();
}

// m_had tells an unset variable from one set to nothing, so the destructor can restore either.
SchemaOnlyScope::SchemaOnlyScope() : m_old(qgetenv("QV_SCRIPTS_DIR")), m_had(qEnvironmentVariableIsSet("QV_SCRIPTS_DIR"))
{
    const QString scripts = SchemaOnlyScripts();
    qputenv("QV_SCRIPTS_DIR", scripts.isEmpty() ? QByteArray("/nonexistent/qv-schema-only") : scripts.toLocal8Bit());
}

SchemaOnlyScope::~SchemaOnlyScope()
{
    if (m_had)
        qputenv("QV_SCRIPTS_DIR", m_old);
    else
        qunsetenv("QV_SCRIPTS_DIR");
}

} // namespace qv::test
