#pragma once
/** @file frmMaillings, "Mailings (Cartas)": the mailing wizard. The welcome page's choice leads to the
 *  personalised letters (template and recipient pages), to a new batch of system notices (type, date range
 *  and summary pages; frmmaillings_batch.cpp) or to the last batches. The window wires its controls to the letters engine and works on the
 *  library connection Data::SqlServer(). A window opened for one contact (Contacto_ID not 0) starts on
 *  the template page and leaves the document's path in the back office's LastPersonalisedDocument. */
#include "mailingbatch.h"
#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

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
    void Command3_Click() { close(); }

    /** Batch pages: the type list (read once), the date range, the last batches. */
    void Show_Frame2n();
    void Show_Frame3n();
    void Show_Frame2a();
    /** The summary's listing of the records the batch will hold (the older search server). */
    void Toolbar3_ButtonClick();

    /** The chosen file of the template list (File1.FileName). */
    QString chosenTemplate() const;
    /** The picker this window holds (nullptr when none). */
    QObject* picker() const { return Picker; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    enum Page { WelcomePage, TemplatePage, RecipientPage, TypePage, RangePage, SummaryPage, LastBatchesPage };
    void buildUi();
    QWidget* buildWelcomePage();
    QWidget* buildTemplatePage();
    QWidget* buildRecipientPage();
    QWidget* buildTypePage();
    QWidget* buildRangePage();
    QWidget* buildSummaryPage();
    QWidget* buildLastBatchesPage();
    void setButtons(bool back, bool next, bool finish);
    void finishNewBatch();
    void finishLastBatch();
    void batchNext();
    void batchBack();
    void resetBatchPages();
    void showPage(Page page);
    Page page() const;
    void SetDocumentoStatus();
    void releasePicker();
    void finish(const QString& statement, const QVariantList& params, const QString& strWhere, bool open);
    /** The mailing type an item of the type list shows. */
    MailingType typeOf(const QTreeWidgetItem* item) const;

    QStackedWidget* m_pages = nullptr;
    QListWidget* File1 = nullptr;
    QToolBar *Toolbar4 = nullptr, *Toolbar5 = nullptr;
    QAction *m_abrir = nullptr, *m_apagar = nullptr, *m_procurar = nullptr;
    QRadioButton *FXOptionAll = nullptr, *FXOptionSelect = nullptr, *FXOptionEventos = nullptr, *FXOptionSQL = nullptr;
    QLineEdit* FXMgs = nullptr;
    QComboBox* FXEvento_ID = nullptr;
    QLabel* FXEvento_ID_Label = nullptr;
    QPlainTextEdit* FXSQL = nullptr;
    QRadioButton *FXWelcomeLetters = nullptr, *FXWelcomeBatch = nullptr, *FXWelcomeLastBatches = nullptr;
    QRadioButton *Option3 = nullptr, *Option4 = nullptr, *Option5 = nullptr, *Option6 = nullptr, *Option7 = nullptr,
                 *Option8 = nullptr;
    QTreeWidget *ListView1 = nullptr, *ListView2 = nullptr;
    QDateEdit *FXData_Inicio = nullptr, *FXData_Fim = nullptr;
    QPlainTextEdit* FXResumo = nullptr;
    QToolBar* Toolbar3 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command9 = nullptr, *Command3 = nullptr;
    QPointer<QObject> Picker;
    QList<MailingType> m_types; ///< as the type list shows them
    QString m_folder;
    bool m_loaded = false;
};

} // namespace letters
