#pragma once
/** @file frmDigitalizar ("Digitalizar Documentos"): scans a paper document into a contact's archive. The
 *  caller sets the public values, shows it modally and reads Lastkey (the new row's doc_id, "" when
 *  nothing was filed). The form drives a ScannerAdapter (SANE, or a test's), keeps its preferences in the
 *  settings store and writes each page to a scratch file in the desktop folder "QV Reports" before filing
 *  it like an imported file. */
#include "connection.h"
#include "scanneradapter.h"
#include "formparts.h"
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::archive {

class FrmDigitalizar : public LoadedDialog {
    Q_OBJECT
public:
    FrmDigitalizar(qv::db::Connection& c, QWidget* parent = nullptr);
    ~FrmDigitalizar() override;

    QString FND_KEY;
    qint32 Contacto_ID = 0;
    qint32 Tipo_ID = 0;
    qint32 Related_ID = 0;
    QString Username;
    QString Lastkey;
    bool ScannerInterface = false;
    QString Subfolder;

    QComboBox* FXScanner = nullptr;
    QRadioButton* Option1 = nullptr; ///< grey
    QRadioButton* Option2 = nullptr; ///< colour
    QRadioButton* Option3 = nullptr; ///< black and white
    QLineEdit* FXResolution = nullptr;
    QComboBox* FXFileType = nullptr;
    QLineEdit* FXJpegQuality = nullptr;
    QLabel* FXJpegQuality_Label1 = nullptr;
    QLabel* FXJpegQuality_Label2 = nullptr;
    QCheckBox* FXMultiPage = nullptr;
    QCheckBox* FXAutoName = nullptr;
    QCheckBox* FXDuplex = nullptr;
    QLabel* Image5 = nullptr;
    QPushButton* Command2 = nullptr; ///< "&Digitalizar"
    QPushButton* Command1 = nullptr; ///< "&Cancelar"

    /** Starts a scan (after storing the preferences). */
    void Command2_Click();
    /** The adapter the form drives (created on load). */
    ScannerAdapter* scanner() const { return m_scanner.get(); }
    bool ScannerReady() const { return m_ready; }
    /** The scratch file of a file type: <desktop>/QV Reports/temp.<bmp|jpg|tif>. */
    static QString ScratchFile(const QString& fileType);
    /** The message shown when no scanner can be used. */
    static QString NoScannerMessage();

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool loadPreferences();
    void storePreferences();
    void fxFileTypeClick();
    void fxMultiPageClick();
    bool validateBox(QLineEdit* box, bool showMessage);
    void acquired(int status);
    bool askNextPage();
    void fileDocument();
    QString wantedName();
    QString fileType() const;

    qv::db::Connection& m_c;
    std::unique_ptr<ScannerAdapter> m_scanner;
    bool m_ready = false;
    int m_pagesInDocument = 0;
};

} // namespace qv::archive
