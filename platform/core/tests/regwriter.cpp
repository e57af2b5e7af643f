// Writes many values into the file registry, for the two-writer test: regwriter <key> <prefix> <count>.
#include "registrystore.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    const int count = a[3].toInt();
    for (int i = 0; i < count; ++i) {
        const QString name = a[2] + QString::number(i);
        const bool ok = (i % 2) ? qv::RegistryStore::SetDWord(a[1], name, quint32(i))
                                : qv::RegistryStore::SetText(a[1], name, QStringLiteral("valor %1").arg(i));
        if (!ok)
            return 1;
    }
    return 0;
}
