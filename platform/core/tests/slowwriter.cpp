// Writes a file through SafeFile and stops half-way, for the killed-writer tests:
// qvslowwriter <target> [named]. "named" takes a named, locked temporary file. After its first 256 KB have
// reached the disk it prints "A GRAVAR" and waits for a line on its standard input, then writes the rest
// and commits: exit 0, or 1 on a failure.
#include "safefile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2)
        return 2;
    if (a.size() > 2 && a[2] == QLatin1String("named")) {
        qv::SafeFileFault f;
        f.namedTemp = true;
        qv::SetSafeFileFault(f);
    }
    qv::SafeFile file(a[1]);
    const QByteArray chunk(256 * 1024, 'v');
    if (!file.open() || file.write(chunk) != chunk.size())
        return 1;
    std::printf("A GRAVAR\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    return file.write(chunk) == chunk.size() && file.commit() ? 0 : 1;
}
