#include "modfiles.h"
#include "shell.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace modFileExist {

bool FileExist(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray line = f.readLine(); // one line is enough
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return !line.isEmpty();
}

bool CanWriteFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString probe = folder + QStringLiteral("/TempXPTOZelt.txt");
    QFile f(probe);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = f.write("TESTE\r\n") == 7;
    f.close();
    const bool removed = QFile::remove(probe);
    return written && removed;
}

} // namespace modFileExist

namespace modDirectorios {

QString GetTempFolder()
{
    // What the suite writes for the user to open goes to the user's private folder, never the shared one.
    const QString folder = qv::PrivateTempFolder();
    return folder.isEmpty() ? qv::TempDir() : folder;
}

QString GetSpecialFolder(int folder)
{
    QString path;
    if (folder == CSIDL_COMMON_APPDATA)
        path = qv::CommonAppDataDir();
    else if (folder == CSIDL_DESKTOP)
        path = qv::DesktopDir();
    else
        return QString();
    path = path.trimmed();
    const int nul = path.indexOf(QChar(0));
    if (nul >= 0)
        path = path.left(nul).trimmed();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString MakerFolder()
{
    const QString root = GetSpecialFolder(CSIDL_COMMON_APPDATA);
    return root.isEmpty() ? QString() : root + QStringLiteral("/Zelt Software");
}

} // namespace modDirectorios

namespace modProcessos {

bool KillProcess(const QString& exeName)
{
    QString name = exeName.trimmed();
    const int slash = qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    if (name.isEmpty())
        return false;
    // Exact program name, this user's processes only; the caller itself is included, as the launcher
    // ends its own process this way.
    return qv::KillProcessesByName(name, true) > 0;
}

} // namespace modProcessos
