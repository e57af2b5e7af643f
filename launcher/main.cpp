// QvLauncher: program deliverable.
#include "faultlog.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvLauncher"));
    qv::SetApplicationTitle(QStringLiteral("QvLauncher"), QStringLiteral("QvLauncher"));
    return 0;
}
