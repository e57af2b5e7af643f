/*
 * Joins key parts into backslash-separated registry-style paths, and looks up single deployment
 * values by scanning an INI-like file from the top on each call, so an edit to that file is seen
 * by the next lookup.
 */
#include "settingskey.h"
#include "shell.h"
#include <QFile>

namespace qv {

QString SettingsSubKey(const QStringList& parts)
{
    QString key = QStringLiteral("SOFTWARE\\Quorvel");
    for (const QString& p : parts)
        key += QLatin1Char('\\') + p;
    return key;
}

QString SettingsHiveName(SettingsHive hive)
{
    return hive == SettingsHive::User ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_LOCAL_MACHINE");
}

QString SettingsKey(const QStringList& parts, SettingsHive hive)
{
    return SettingsHiveName(hive) + QLatin1Char('\\') + SettingsSubKey(parts);
}

QString DeploymentFilePath()
{
    const QString path = qEnvironmentVariable("QV_DEPLOY_FILE");
    return path.isEmpty() ? ProgramDir() + QStringLiteral("/Deploy/launcher.ini") : path;
}

QString DeploymentValue(const QString& name, const QString& fallback)
{
    QFile f(DeploymentFilePath());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return fallback;
    // Entries above the first group header are skipped, since no group has matched yet.
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inGroup = line.mid(1, line.size() - 2).trimmed() == QLatin1String("Deployment");
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives the name "a" the value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || eq < 0 || line.left(eq).trimmed() != name)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        // The length test keeps a value that is one lone quote from counting as both the opening
        // and the closing one.
        const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
        return quoted ? value.mid(1, value.size() - 2) : value;
    }
    return fallback;
}

} // namespace qv
