// QvKickoff: program deliverable.
#include "faultlog.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvKickoff"));
    qv::SetApplicationTitle(QStringLiteral("QvKickoff"), QStringLiteral("QvKickoff"));
    return 0;
}
