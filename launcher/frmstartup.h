#pragma once
/** @file frmStartUP: the first-run settings wizard (server, database, administrator login, templates
 *  folder, upgrades account). It connects to nothing and writes what was typed on "Finalizar". */
#include "wizardframe.h"

class QLineEdit;
class QPushButton;

namespace launcher {

class FrmStartUP : public WizardFrame {
    Q_OBJECT
public:
    explicit FrmStartUP(QWidget* parent = nullptr);

    QLineEdit* FXServer = nullptr;
    QLineEdit* FXDatabase = nullptr;
    QLineEdit* FXUtilizador = nullptr;
    QLineEdit* FXPassword = nullptr;
    QLineEdit* FXTemplates = nullptr;
    QPushButton* Command4 = nullptr;
    QLineEdit* FXUpgradesUsername = nullptr;
    QLineEdit* FXUpgradesPassword = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void command1Click();
    void command2Click();
    void command3Click();
    void command4Click();
    bool m_finished = false;
};

} // namespace launcher
