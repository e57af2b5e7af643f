// QvCampaignPicker: program deliverable.
#include "faultlog.h"
#include <QApplication>

int main(int argc, char** argv)
{
    // QApplication keeps references to argc and argv, so both must outlive it, as main's
    // parameters do.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvCampaignPicker"));
    qv::SetApplicationTitle(QStringLiteral("QvCampaignPicker"), QStringLiteral("QvCampaignPicker"));
    return 0;
}
