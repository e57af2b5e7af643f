// QvTimeKeeper: program deliverable.
#include "faultlog.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvTimeKeeper"));
    qv::SetApplicationTitle(QStringLiteral("QvTimeKeeper"), QStringLiteral("QvTimeKeeper"));
    return 0;
}
