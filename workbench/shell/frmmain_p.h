#pragma once
// What the main window's source files share.
#include "vbruntime.h"
#include "settingskey.h"
#include "qvvariant.h"
#include <QApplication>
#include <QString>

namespace qv::workbench::frmmain {

inline const QString Module = QStringLiteral("FrmMain");
inline const QString NotificationsKey = qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("Notifications")});
constexpr int DesignWidth = 17460;
constexpr int DesignHeight = 12270;

inline int px(int twips)
{
    return qv::TwipsToPixels(twips);
}

/** The hourglass while a command runs; the normal pointer comes back on every path. */
class WaitPointer {
public:
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

/** Hover pictures shown over the fixed buttons and links. */
inline const char* const FixedHover[] = {"FXOpcoes_Underline", "FXSair_Underline", "Image_Minimize_Over",
                                         "Image_Maximize_Over", "Image_Close_Over",  "FXImprimir_Over",
                                         "FXPesquisa_Avancada_Over", "FXApagar_Over", "FXAbrir_Over", "FXNovo_Over"};

/** The five toolbar buttons of the list commands. */
inline const char* const ActionButtons[] = {"FXNovo", "FXAbrir", "FXApagar", "FXImprimir", "FXPesquisa_Avancada"};

} // namespace qv::workbench::frmmain
