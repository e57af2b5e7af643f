#pragma once
/** @file How the search window opens the editors: a new editor on every click, modeless, owned by the
 *  window, on the library's connection and user. */
#include <QString>

class QWidget;

namespace qv::finder {
class frmPesquisar;
}

namespace qv::finder::editors {

class frmImprimir_UserDef;

/** Creates and shows the editor named formName for the window; nullptr for an unknown name. */
QWidget* OpenSearchEditor(const QString& formName, qv::finder::frmPesquisar* window);
/** Installs OpenSearchEditor as the search window's editor opener (the QvFinder library does it once). */
void InstallEditorOpener();

/** "&Ver Impressão": stores the layout, builds the window's list report with the editor's restriction and
 *  caption and shows it in a preview window without an owner. */
void PreviewUserLayout(qv::finder::frmPesquisar* window, frmImprimir_UserDef* editor);

} // namespace qv::finder::editors
