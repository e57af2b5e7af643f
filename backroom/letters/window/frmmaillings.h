#pragma once
/** @file frmMaillings, "Mailings (Cartas)": the personalised-letter road of the mailing wizard (welcome,
 *  template and recipient pages). The window wires its controls to the letters engine and works on the
 *  library connection Data::SqlServer(). A window opened for one contact (Contacto_ID not 0) starts on
 *  the template page and leaves the document's path in the back office's LastPersonalisedDocument. */
#include <QDialog>
#include <QPointer>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;

namespace letters {

class frmMaillings : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Contacto_ID MEMBER Contacto_ID)
    Q_PROPERTY(QString strView MEMBER strView)
public:
    explicit frmMaillings(QWidget* parent = nullptr);
    ~frmMaillings() override;

    qint32 Contacto_ID = 0;
    QString strView;

    /** The one-contact start: template page at once (runs when the window is first shown). */
    void Form_Load();
    /** Points the template list at the user-template folder; false when the window had to close. */
    bool ShowPersonalizadas();
    void FXOptionSelect_Click();
    void Toolbar4_ButtonClick(const QString& key);
    void Toolbar5_ButtonClick();
    void AbrirDocumento(const QString& file, const QString& folder);
    void Command1_Click();
    void Command2_Click();
    void Command9_Click();

    /** The template list's folder and chosen file (File1.Path, File1.FileName). */
    QString templateFolder() const { return m_folder; }
    QString chosenTemplate() const;
    /** The picker this window holds (nullptr when none). */
    QObject* picker() const { return Picker; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum Page { WelcomePage, TemplatePage, RecipientPage };
    void buildUi();
    QWidget* buildWelcomePage();
    QWidget* buildTemplatePage();
    QWidget* buildRecipientPage();
    void showPage(Page page);
    Page page() const;
    void SetDocumentoStatus();
    void releasePicker();
    void finish(const QString& statement, const QVariantList& params, const QString& strWhere, bool open);

    QStackedWidget* m_pages = nullptr;
    QListWidget* File1 = nullptr;
    QToolBar *Toolbar4 = nullptr, *Toolbar5 = nullptr;
    QAction *m_abrir = nullptr, *m_apagar = nullptr, *m_procurar = nullptr;
    QRadioButton *FXOptionAll = nullptr, *FXOptionSelect = nullptr, *FXOptionEventos = nullptr, *FXOptionSQL = nullptr;
    QLineEdit* FXMgs = nullptr;
    QComboBox* FXEvento_ID = nullptr;
    QLabel* FXEvento_ID_Label = nullptr;
    QPlainTextEdit* FXSQL = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command9 = nullptr, *Command3 = nullptr;
    QPointer<QObject> Picker;
    QString m_folder;
    bool m_loaded = false;
};

} // namespace letters
