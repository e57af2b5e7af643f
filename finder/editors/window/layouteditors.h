#pragma once
/** @file The per-user layout editors over the frame: `frmEditarParametros` (search fields),
 *  `frmEditarLista` (result-list columns and sort keys; also the desktop's variant for its lists) and
 *  `frmImprimir_UserDef` (print columns within a page, print order, and the preview). */
#include "layoutframe.h"
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStatusBar;

namespace qv::finder::editors {

/** "&OK" / "&Cancelar" editors: "&OK" writes only after a change, then (search build) clears and reloads
 *  the search window; a failed save leaves the editor open with its lists and changed flag. */
class OkCancelEditor : public LayoutEditor {
    Q_OBJECT
public:
    using LayoutEditor::LayoutEditor;
    QPushButton *Command3 = nullptr, *Command4 = nullptr; // "&OK", "&Cancelar"
    Q_INVOKABLE void Command3_Click();
    Q_INVOKABLE void Command4_Click();

protected:
    /** The frame with the "&OK" / "&Cancelar" column beside it, added to the window's layout. */
    void addBody(QBoxLayout* window, LayoutFrame* frame);
    bool m_reloadsMain = true;
};

class frmEditarParametros : public OkCancelEditor {
    Q_OBJECT
public:
    frmEditarParametros(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner);
    QStatusBar* StatusBar1 = nullptr;
};

class frmEditarLista : public OkCancelEditor {
    Q_OBJECT
public:
    /** The search build: the search window's search (its `Pesquisa_ID`). */
    frmEditarLista(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner);
    /** The desktop variant: the desktop list listId with the tree's caption as heading; the main window is
     *  not called after a save. */
    frmEditarLista(QObject* mainClass, qv::db::Connection& c, const QString& user, int listId, const QString& heading,
                   QWidget* owner);
    QLabel* FXList = nullptr; ///< the desktop variant's heading

private:
    void build(bool desktop, const QString& heading);
};

class frmImprimir_UserDef : public LayoutEditor {
    Q_OBJECT
public:
    /** Builds and shows the preview of "&Ver Impressão" (the search window's list report with this
     *  editor's restriction and caption). */
    using Previewer = std::function<void(frmImprimir_UserDef* editor)>;

    frmImprimir_UserDef(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner);

    QString Capt;     ///< the search's print caption
    QString strWhere; ///< the search window's restriction when the editor opened
    Previewer preview;

    QLineEdit *esp_disp = nullptr, *esp_util = nullptr;
    QProgressBar *ProgressBar1 = nullptr, *ProgressBar2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QPushButton *Command3 = nullptr, *Command4 = nullptr, *Command5 = nullptr; // "&Sair", "&Ver Impressão", "&Cancelar"

    /** Stores the chosen and order lists as the user's print layout; false after a reported failure. */
    Q_INVOKABLE bool SavePrints();
    Q_INVOKABLE void Command3_Click();
    Q_INVOKABLE void Command4_Click();
    Q_INVOKABLE void Command5_Click();
    /** The status line's two panels. */
    QString statusField() const { return m_statusField; }
    QString statusWidth() const { return m_statusWidth; }

private:
    void showBudget();
    PrintBudget m_budget;
    QLabel *m_panel1 = nullptr, *m_panel2 = nullptr;
    QString m_statusField, m_statusWidth;
};

} // namespace qv::finder::editors
