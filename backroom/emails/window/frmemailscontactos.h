#pragma once
/** @file frmEmailsContactos: the e-mail campaign wizard (settings, template, recipients, sending). The
 *  window wires its controls to the campaign engine; it works on the library connection Data::SqlServer. */
#include "campaignrecipients.h"
#include "campaignsender.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;
class QTreeView;
class QAction;

namespace emails {

class frmEmailsContactos : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Contacto_ID MEMBER Contacto_ID)
    Q_PROPERTY(QString strView MEMBER strView)
public:
    explicit frmEmailsContactos(QWidget* parent = nullptr);
    ~frmEmailsContactos() override;

    /** Public fields the opener sets before showing the window. */
    qint32 Contacto_ID = 0;
    QString strView;
    /** The back office's login, handed to the search library. */
    QString user, scrambledPassword;

    /** Loads the stored settings and the alternative-server option (each time the window loads). */
    void Form_Load();
    /** Builds the recipient list from the chosen source; false when the SQL source failed. */
    bool Fill_Destinatarios();
    /** Points the template list at the template folder (made when missing); false when the window closed. */
    bool ShowEmails();
    /** TransferEmail: sends row index (1-based) and leaves the outcome in strLastError. */
    void TransferEmail(int index);

    QString strLastError;
    RecipientModel* model() const { return m_model; }
    CampaignSender* sender() const { return m_sender; }
    /** The template folder (UserTemplates/Emails). */
    QString TemplateFolder() const;
    /** The file selected in the template list (File1), "" when none is. */
    QString chosenTemplate() const;

    /** Button handlers, callable by tests as the clicks are. */
    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command9_Click();
    void Toolbar4_ButtonClick(const QString& key);
    void Toolbar5_ButtonClick();
    void FXOptionSelect_Click();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildUi();
    QWidget* buildSettingsPage();
    QWidget* buildTemplatePage();
    QWidget* buildRecipientsPage();
    QWidget* buildSendingPage();
    void showPage(int page);
    bool checkSettings();
    void saveSettings();
    void SetDocumentoStatus();
    void AbrirDocumento(const QString& file, const QString& folder);
    void restoreButtons();
    SenderSettings senderSettings() const;
    int info(const QString& text, int style);

    QStackedWidget* m_pages = nullptr;
    QLineEdit *FXEmissor = nullptr, *FXEmissorEmail = nullptr, *FXAssunto = nullptr, *FXServidor = nullptr,
              *FXUsername = nullptr, *FXTCPPort = nullptr, *FXPassword = nullptr, *FXMgs = nullptr;
    QComboBox *FXLimiteHora = nullptr, *FXEvento_ID = nullptr;
    QCheckBox* FXSMTPa = nullptr;
    QListWidget* File1 = nullptr;
    QToolBar *Toolbar4 = nullptr, *Toolbar5 = nullptr;
    QAction *m_abrir = nullptr, *m_apagar = nullptr;
    QRadioButton *FXOptionAll = nullptr, *FXOptionEventos = nullptr, *FXOptionSelect = nullptr, *FXOptionSQL = nullptr;
    QLabel *FXEvento_ID_Label = nullptr, *Label16 = nullptr;
    QPlainTextEdit* FXSQL = nullptr;
    QTreeView* ListView1 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr, *Command4 = nullptr,
                *Command5 = nullptr, *Command6 = nullptr, *Command9 = nullptr;

    RecipientModel* m_model = nullptr;
    CampaignSender* m_sender = nullptr;
    QPointer<QObject> Picker;
    QString m_storedPassword;      ///< the stored value when it would not open
    bool m_passwordUnreadable = false;
    QString m_caFile;
};

} // namespace emails
