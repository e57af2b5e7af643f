// QvSetupCheck: program deliverable.
#include "faultlog.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvSetupCheck"));
    qv::SetApplicationTitle(QStringLiteral("QvSetupCheck"), QStringLiteral("QvSetupCheck"));
    return 0;
}
