// QvLauncher: publishes QvLauncher.General on the session bus and runs the session it starts.
#include "general.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "components.h"
#include "faultlog.h"
#include "qtprompter.h"
#include "composedialog.h"
#include "modregistry.h"
#include "programsupport.h"
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral("QvLauncher"));
    // Qt would otherwise quit when the last window closes; here the idle timer below decides,
    // which leaves time for another window to open.
    QApplication::setQuitOnLastWindowClosed(false);
    qv::SetApplicationTitle(launcher::kAppTitle, QStringLiteral("QvLauncher"));
    qv::InstallQtPrompter();
    qv::mail::InstallComposeDialog([](const QString& name) {
        return modRegistry::ObterValorString(qv::mail::EmailKeyPath(), name).toString();
    });
    launcher::InitLauncherRuntime();

    // Both objects live on main's stack and stay valid until exec returns. The runtime is
    // initialised before they are published, so a caller cannot reach them earlier.
    launcher::General general;
    launcher::Status status;
    qv::ComponentError err;
    if (!qv::Components::Publish(QStringLiteral("QvLauncher.General"), &general, &err)
        || !qv::Components::Publish(QStringLiteral("QvLauncher.Status"), &status, &err)) {
        std::fprintf(stderr, "QvLauncher: %s\n", qPrintable(err.description));
        return 1;
    }

    // The process lives while one of its windows is up; without any for a while it ends.
    int idleTicks = 0;
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, &app, [&] {
        bool visible = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            visible = visible || w->isVisible();
        // One visible window resets the count, so only 15 ticks in a row without any end the
        // process, about 15 seconds at one tick per second. This also applies to a process that
        // never shows a window.
        idleTicks = visible ? 0 : idleTicks + 1;
        if (idleTicks >= 15)
            launcher::EndLauncher();
    });
    idle.start(1000);
    return app.exec();
}
