// A client that holds a picker and does nothing else: creates the class named by its argument, makes
// one call, says "held" and waits to be killed.
#include "components.h"
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    qv::ComponentError err;
    QObject* picker = qv::Components::CreateObject(QString::fromLocal8Bit(argv[1]), &err);
    if (!picker) {
        std::fprintf(stderr, "%s\n", qPrintable(err.description));
        return 1;
    }
    QVariantList flag{true};
    if ((err = qv::CallByName(picker, QStringLiteral("bAssociados"), flag))) {
        std::fprintf(stderr, "%s\n", qPrintable(err.description));
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    return app.exec();
}
