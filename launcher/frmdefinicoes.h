#pragma once
/** @file frmDefinicoes: the access settings dialog ("Definições de Acesso"). */
#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

namespace launcher {

class FrmLogin;

class FrmDefinicoes : public QDialog {
    Q_OBJECT
public:
    explicit FrmDefinicoes(QWidget* parent = nullptr);

    /** The login form that opened the dialog, or nothing. */
    QPointer<FrmLogin> MainForm;
    /** Writes the profile of the current fields (nothing for an empty name). */
    bool ExportDefs();
    /** The hidden value behind FXPassword's placeholder. */
    QString PasswordValue() const { return m_password; }

    QTabBar* TabStrip1 = nullptr;
    QLineEdit* FXDataSource = nullptr;
    QLineEdit* FXInitialCatalog = nullptr;
    QComboBox* FXSecurity_Info = nullptr;
    QLineEdit* FXUser = nullptr;
    QLineEdit* FXPassword = nullptr;
    QLineEdit* FXFriendlyName = nullptr;
    QLineEdit* FXTemplates = nullptr;
    QLineEdit* FXUserTemplates = nullptr;
    QLineEdit* FXArquivoDocumental = nullptr;
    QLineEdit* FXUpgrades = nullptr;
    QLineEdit* FXUpgradesDefs = nullptr;
    QLineEdit* FXUpgradesUsername = nullptr;
    QLineEdit* FXUpgradesPassword = nullptr;
    QLineEdit* FXArmazem = nullptr;
    QCheckBox* FXTalaoActivado = nullptr;
    QLineEdit* FXTalaoCaracteres = nullptr;
    QLineEdit* FXTalaoCOM = nullptr;
    QCheckBox* FXTalaoIsDocumento = nullptr;
    QLineEdit* FXTalaoTexto1 = nullptr;
    QListWidget* File1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    void Command1_Click();
    void Command3_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void loadFields();
    void fitToTexts();
    void showTab(int index);
    void refreshFiles();
    QList<QFrame*> m_pages;
    QString m_password;
    bool m_settingPlaceholder = false;
};

} // namespace launcher
