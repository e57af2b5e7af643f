// QvQuickBar: program deliverable.
#include "faultlog.h"
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvQuickBar"));
    qv::SetApplicationTitle(QStringLiteral("QvQuickBar"), QStringLiteral("QvQuickBar"));
    return 0;
}
