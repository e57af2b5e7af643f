// QvQuickBar: serves QvQuickBar.Load on the session bus; lives while a client holds it or the bar is open.
#include "load.h"
#include "buslifetime.h"
#include "components.h"
#include "faultlog.h"
#include "modencriptserial.h"
#include "programsupport.h"
#include "x11windows.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral("QvQuickBar"));
    // Closing the bar must not end the process while a client still holds the class; BusLifetime
    // below decides when it ends.
    QApplication::setQuitOnLastWindowClosed(false);
    qv::SetApplicationTitle(QStringLiteral("QvQuickBar"), QStringLiteral("QvQuickBar"));
    qv::InstallProgramPrompter();
    modEncriptSerial::UseEarlierForm(true);
    // The runner and the bar's setup are registered before Publish, so that no client's call can
    // find them unset.
    qv::Components::RegisterClass(QStringLiteral("QvShortcutRunner.General"), [] { return new quickbar::ShortcutRunner; });
    quickbar::QuickBarLoad::SetBarSetup([](quickbar::frmAtalhos* bar) { bar->raiseByTitle = quickbar::RaiseWindowByTitle; });

    // Lives on main's stack, so it outlasts app.exec() and the calls served there.
    quickbar::QuickBarLoad load;
    qv::ComponentError err;
    if (!qv::Components::Publish(QStringLiteral("QvQuickBar.Load"), &load, &err)) {
        std::fprintf(stderr, "QvQuickBar: %s\n", qPrintable(err.description));
        return 1;
    }
    qv::PublishTestDriver(QStringLiteral("QvQuickBar"));
    qv::BusLifetime::Serve(qv::AnyWindowShown);
    return app.exec();
}
