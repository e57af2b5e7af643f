// QvPeoplePicker: program deliverable.
#include "faultlog.h"
#include <QApplication>

// Sets the application's name and title, then returns 0 without entering the event loop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvPeoplePicker"));
    qv::SetApplicationTitle(QStringLiteral("QvPeoplePicker"), QStringLiteral("QvPeoplePicker"));
    return 0;
}
