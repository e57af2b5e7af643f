#include "desktopdefaults.h"
#include "programsupport.h"
#include "qtprompter.h"
#include "windowplace.h"
#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QScreen>

namespace qv {

QFont DesignFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans Condensed")});
    f.setStyleHint(QFont::SansSerif);
    // 11 pixels: in points, so windows that grow or shrink it by points keep working.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(11.0 * 72.0 / dpi);
    return f;
}

void ApplyDesktopDefaults()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal));
    InstallQtTranslations();
    QApplication::setFont(DesignFont());
    ui::InstallWindowPlacement();
    InstallWindowLookup();
}

} // namespace qv

namespace {
// Before any window: run as the QApplication is created (or at once, when this library is loaded later).
void applyAtStart()
{
    qv::ApplyDesktopDefaults();
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(applyAtStart)
