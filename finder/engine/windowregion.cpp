/*
 * Hands a wave file to the first command-line player on the search path and starts it detached, so
 * the window never waits for the sound.
 */
#include "windowregion.h"
#include "shell.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qv::finder {

namespace {
QString player()
{
    // paplay wins when both are installed; an empty result means neither was found.
    for (const char* p : {"paplay", "aplay"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(p));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
} // namespace

bool CanPlayWave()
{
    return !player().isEmpty();
}

bool PlayWave(const QString& file)
{
    const QString p = player();
    if (p.isEmpty() || !QFile::exists(file))
        return false;
    return QProcess::startDetached(p, {file});
}

void PlaySound(int which)
{
    if (which == 1 && CanPlayWave())
        PlayWave(qv::ProgramDir() + QStringLiteral("/media/button.wav"));
}

} // namespace qv::finder
