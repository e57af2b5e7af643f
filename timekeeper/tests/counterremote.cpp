// Calls the counter window's RemoteKey over the session bus from a process of its own, as an editor of
// another program would: counterremote <id> <flag>.
#include "components.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    const QString service = qv::Components::ServiceName(QStringLiteral("QvTimeKeeper.frmCounter"));
    qv::RemoteObject window(service, qv::Components::ObjectPath(QStringLiteral("QvTimeKeeper.frmCounter")));
    QVariantList call{args.at(1).toInt(), args.at(2).toInt()};
    const qv::ComponentError err = window.call(QStringLiteral("RemoteKey"), call, nullptr);
    if (err) {
        std::fprintf(stderr, "%s\n", qPrintable(err.description));
        return 1;
    }
    return 0;
}
