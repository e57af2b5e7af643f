// QvKickoff: the program users start. Creates QvLauncher.General, calls Start once and ends.
#include "components.h"
#include "faultlog.h"
#include "prompter.h"
#include "qtprompter.h"
#include "programsupport.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::InstallQtTranslations();
    QApplication::setApplicationName(QStringLiteral("QvKickoff"));
    const QString title = QStringLiteral("QvKickoff");
    qv::SetApplicationTitle(title, title);
    qv::InstallQtPrompter();

    qv::ComponentError err;
    QObject* launcher = qv::Components::CreateObject(QStringLiteral("QvLauncher.General"), &err);
    if (launcher) {
        QVariantList none;
        err = qv::CallByName(launcher, QStringLiteral("Start"), none);
    }
    // The starter shows the description alone and reports nothing.
    if (err) {
        std::fprintf(stderr, "%s\n", qPrintable(err.description));
        std::fflush(stderr);
        qv::MsgBox(err.description, qv::Mb::OkOnly, title);
    }
    delete launcher;
    return err ? 1 : 0;
}
