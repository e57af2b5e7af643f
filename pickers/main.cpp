// The merge-field picker. One source, two programs: QV_PICKER_PEOPLE builds QvPeoplePicker, else
// QvCampaignPicker. It serves its class on the session bus and lives while a client holds it or its
// window is open.
#include "general.h"
#include "buslifetime.h"
#include "components.h"
#include "faultlog.h"
#include "programsupport.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
#ifdef QV_PICKER_PEOPLE
    const pickers::PickerBuild build = pickers::PeopleBuild();
#else
    const pickers::PickerBuild build = pickers::CampaignBuild();
#endif
    QApplication app(argc, argv);
    qv::InstallQtTranslations();
    QApplication::setApplicationName(build.deliverable);
    QApplication::setQuitOnLastWindowClosed(false);
    qv::SetApplicationTitle(build.deliverable, build.deliverable);
    qv::InstallProgramPrompter();

    // One key sender per process: it follows the active window for every window object.
    std::shared_ptr<pickers::KeySender> keys = pickers::MakeKeySender();
    pickers::General general(build, [keys] { return keys; });
    qv::ComponentError err;
    if (!qv::Components::Publish(build.className, &general, &err)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(build.deliverable), qPrintable(err.description));
        return 1;
    }
    qv::PublishTestDriver(build.deliverable);
    qv::BusLifetime::Serve(qv::AnyWindowShown);
    return app.exec();
}
