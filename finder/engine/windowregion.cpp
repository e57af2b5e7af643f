#include "windowregion.h"
#include "shell.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qv::finder {

namespace {
QString player()
{
    for (const char* p : {"paplay", "aplay"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(p));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
} // namespace

QRegion CreateRoundedRegion(int w, int h)
{
    static const int cut[5] = {5, 3, 2, 1, 1};
    QRegion r;
    if (w <= 0 || h <= 0)
        return r;
    if (h > 10)
        r += QRect(0, 5, w, h - 10);
    for (int i = 0; i < 5 && i < h; ++i) {
        r += QRect(cut[i], i, w - 2 * cut[i], 1);
        r += QRect(cut[i], h - 1 - i, w - 2 * cut[i], 1);
    }
    return r;
}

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
