// QvSetupCheck: started by a client (-Embedding) it serves QvSetupCheck.General on the session bus; started
// by hand it checks at once and starts the launcher, or shows its window when something is missing.
#include "general.h"
#include "buslifetime.h"
#include "components.h"
#include "faultlog.h"
#include "moderrors.h"
#include "programsupport.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral("QvSetupCheck"));
    // Qt would otherwise end the event loop when the last window closes. The program's life is
    // left to BusLifetime, which is handed AnyWindowShown below, so a client can still be served
    // with no window up.
    QApplication::setQuitOnLastWindowClosed(false);
    qv::SetApplicationTitle(QStringLiteral("QvSetupCheck"), QStringLiteral("QvSetupCheck"));
    qv::InstallProgramPrompter();

    setupcheck::General general;
    if (!QCoreApplication::arguments().contains(QStringLiteral("-Embedding"))) {
        if (general.CheckInstall()) {
            qv::ComponentError err;
            QObject* launcher = qv::Components::CreateObject(QStringLiteral("QvLauncher.General"), &err);
            if (launcher) {
                QVariantList none;
                err = qv::CallByName(launcher, QStringLiteral("Start"), none);
                delete launcher;
            }
            // err holds either the failed creation or the result of Start, which replaces it. Only
            // a clean Start ends the program here; on an error the report comes first and then the
            // window below.
            if (!err)
                return 0;
            modErrors::Report(QString(), QString(), QStringLiteral("General"), QStringLiteral("Main"),
                              modErrors::NumberedMessage(err.number, err.description));
        }
        general.Show();
    }
    qv::ComponentError err;
    if (!qv::Components::Publish(QStringLiteral("QvSetupCheck.General"), &general, &err)) {
        std::fprintf(stderr, "QvSetupCheck: %s\n", qPrintable(err.description));
        // With a window up the user can carry on without the bus name. Without one, as after
        // -Embedding, nobody could reach the program, so it ends with 1.
        if (!general.window())
            return 1;
    }
    qv::PublishTestDriver(QStringLiteral("QvSetupCheck"));
    qv::BusLifetime::Serve(qv::AnyWindowShown);
    return app.exec();
}
