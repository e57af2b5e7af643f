// A program that serves "QvTestServer.General" on the session bus, as the suite's programs do.
#include "components.h"
#include "testcomponent.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestGeneral general;
    qv::ComponentError error;
    if (!qv::Components::Publish(QStringLiteral("QvTestServer.General"), &general, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description));
        return 1;
    }
    // Never outlive a forgotten test.
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}
