/*
 * Drives a scanner from the form's choices, gathers one or more pages in a scratch file and hands
 * that file to the archive. Form_Load creates the adapter and restores the preferences;
 * Command2_Click checks and stores them, sets up the adapter and starts one acquisition. The
 * adapter's Acquired signal leads to acquired(), which saves the page and either calls
 * Command2_Click again for the next one or ends in fileDocument(). m_pagesInDocument links these
 * rounds: zero means that the next page begins a new document. The connection is held by reference
 * and must outlive the form.
 */
#include "frmdigitalizar.h"
#include "safefile.h"

#include "archivefiling.h"
#include "archivestate.h"
#include "archivestore.h"
#include "frmopcoesscanner.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvvariant.h"
#include "scanprefs.h"
#include "shell.h"
#include "values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::archive {

namespace {

const QString kCaption = QStringLiteral("Digitalizar Documentos");
constexpr int kSystemModal = 4096;

// Reads one preference as it stands, without conversion; loadPreferences decides for each value
// what a missing or malformed one means.
QVariant stored(const char* name)
{
    return modRegistry::ObterValorString(ScannerKey(), QString::fromLatin1(name));
}

void store(const char* name, const QString& value)
{
    modRegistry::DefinirValorString(ScannerKey(), QString::fromLatin1(name), value); // a refusal is not told
}

} // namespace

FrmDigitalizar::FrmDigitalizar(qv::db::Connection& c, QWidget* parent)
    : LoadedDialog(parent, "frmDigitalizar", kCaption)
    , m_c(c)
{
    QWidget* band = HeaderBand(this, kCaption,
                               QStringLiteral("Escolha as prefências de digitalização e depois clique em 'Digitalizar' para "
                                              "obter a imagem do scanner"));
    FXScanner = Named(new QComboBox(this), "FXScanner");
    Option1 = Named(new QRadioButton(QStringLiteral("Imagem em tons de cinzento"), this), "Option1");
    Option1->setChecked(true);
    Option2 = Named(new QRadioButton(QStringLiteral("Imagem a cores"), this), "Option2");
    Option3 = Named(new QRadioButton(QStringLiteral("Texto ou desenho a preto e branco"), this), "Option3");
    FXResolution = Named(new QLineEdit(QStringLiteral("150"), this), "FXResolution");
    FXResolution->setAlignment(Qt::AlignCenter);
    FXFileType = Named(new QComboBox(this), "FXFileType");
    FXFileType->addItems({QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("TIF")});
    FXJpegQuality = Named(new QLineEdit(QStringLiteral("90"), this), "FXJpegQuality");
    FXJpegQuality->setAlignment(Qt::AlignCenter);
    FXJpegQuality_Label1 = Named(new QLabel(QStringLiteral("Qualidade:"), this), "FXJpegQuality_Label1");
    FXJpegQuality_Label2 = Named(new QLabel(QStringLiteral("%."), this), "FXJpegQuality_Label2");
    FXMultiPage = Named(new QCheckBox(QStringLiteral("Incluir várias páginas no mesmo ficheiro"), this), "FXMultiPage");
    FXAutoName = Named(new QCheckBox(QStringLiteral("Atribuir nomes aos ficheiros automaticamente"), this), "FXAutoName");
    FXDuplex = Named(new QCheckBox(QStringLiteral("Digitalizar os dois lados da folha"), this), "FXDuplex");
    Image5 = Named(new QLabel(this), "Image5");
    Image5->setMinimumSize(220, 260);
    Image5->setAlignment(Qt::AlignCenter);
    Image5->setFrameShape(QFrame::Box);
    Command2 = Button(QStringLiteral("&Digitalizar"), "Command2", this);
    Command1 = Button(QStringLiteral("&Cancelar"), "Command1", this);

    auto* choices = new QGridLayout;
    int row = 0;
    choices->addWidget(new QLabel(QStringLiteral("Scanner:"), this), row++, 0, 1, 4);
    choices->addWidget(FXScanner, row++, 0, 1, 4);
    auto* kind = new QGroupBox(QStringLiteral("Tipo de Imagem:"), this);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(Option1);
    kindLayout->addWidget(Option2);
    kindLayout->addWidget(Option3);
    choices->addWidget(kind, row++, 0, 1, 4);
    choices->addWidget(new QLabel(QStringLiteral("Outras preferências:"), this), row++, 0, 1, 4);
    choices->addWidget(new QLabel(QStringLiteral("Resolução:"), this), row, 0);
    choices->addWidget(FXResolution, row, 1);
    choices->addWidget(new QLabel(QStringLiteral("dpi."), this), row++, 2);
    choices->addWidget(new QLabel(QStringLiteral("Tipo Ficheiro:"), this), row, 0);
    choices->addWidget(FXFileType, row++, 1);
    choices->addWidget(FXJpegQuality_Label1, row, 0);
    choices->addWidget(FXJpegQuality, row, 1);
    choices->addWidget(FXJpegQuality_Label2, row++, 2);
    choices->addWidget(FXMultiPage, row++, 0, 1, 4);
    choices->addWidget(FXAutoName, row++, 0, 1, 4);
    choices->addWidget(FXDuplex, row++, 0, 1, 4);
    auto* middle = new QHBoxLayout;
    middle->addLayout(choices);
    middle->addWidget(Image5, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(band);
    layout->addLayout(middle);
    layout->addLayout(ButtonRow({Command2, Command1}));

    connect(Command2, &QPushButton::clicked, this, &FrmDigitalizar::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(FXScanner, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The adapter is null until Form_Load has run, and the index is -1 when nothing is
        // selected. Otherwise the item's data, not its text, gives the source number that the
        // adapter knows.
        if (m_scanner && i >= 0)
            m_scanner->SetSource(FXScanner->itemData(i).toInt());
    });
    connect(FXFileType, &QComboBox::currentIndexChanged, this, [this] { fxFileTypeClick(); });
    // The clicked signal comes from the user's clicks and not from setChecked(), so
    // loadPreferences has to call fxMultiPageClick itself.
    connect(FXMultiPage, &QCheckBox::clicked, this, [this] { fxMultiPageClick(); });
    // The filter lets eventFilter check both number boxes as they lose the focus.
    FXResolution->installEventFilter(this);
    FXJpegQuality->installEventFilter(this);
}

FrmDigitalizar::~FrmDigitalizar() = default;

QString FrmDigitalizar::ScratchFile(const QString& fileType)
{
    // Lower-casing makes the combo box's "JPG" and Form_Load's "jpg" name the same file, temp.jpg.
    return qv::DesktopDir() + QStringLiteral("/QV Reports/temp.") + fileType.toLower();
}

QString FrmDigitalizar::NoScannerMessage()
{
    return QStringLiteral("Não foi encontrado nenhum scanner. Verifique se está ligado e instalado neste computador.");
}

QString FrmDigitalizar::fileType() const
{
    return FXFileType->currentText().toLower();
}

// Prepares the adapter before the preferences, because the stored source can only be matched
// against a filled scanner list. If the adapter does not open, the form still loads with m_ready
// false, and Command2_Click then answers with NoScannerMessage.
void FrmDigitalizar::Form_Load()
{
    m_scanner = CreateScanner();
    m_scanner->optionsDialog = [this](ScannerAdapter& a) {
        FrmOpcoesScanner dialog(a, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Connected before any scan can start, since acquired() is where each scan's result is
    // handled.
    connect(m_scanner.get(), &ScannerAdapter::Acquired, this, &FrmDigitalizar::acquired);
    if (m_scanner->Open()) {
        m_ready = true;
        m_scanner->SetValue(16, 20);
        m_scanner->SetShowUI(ScannerInterface);
        m_scanner->SetValue(41, true);
        m_scanner->SetValue(11, true);
        m_scanner->SetValue(13, true);
    }
    const int sources = m_scanner->SourceCount();
    {
        const QSignalBlocker quiet(FXScanner); // the source is written once it is chosen below
        for (int i = 0; i < sources; ++i)
            FXScanner->addItem(m_scanner->SourceName(i), i);
        // Adding the first item to an empty combo box selects it. This clears that selection, so
        // loadPreferences starts from "no scanner chosen".
        FXScanner->setCurrentIndex(-1);
    }
    if (!loadPreferences())
        return; // the rest of the loading is skipped, as after any failure here
    // Clears scratch files left from an earlier use, whatever type they were saved as.
    for (const char* t : {"jpg", "tif", "bmp"})
        QFile::remove(ScratchFile(QString::fromLatin1(t)));
    // Lets the form paint itself before a scan may start directly below.
    QApplication::processEvents();
    // With ScannerInterface set by the caller and a scanner selected, scanning begins without
    // waiting for the button.
    if (ScannerInterface && !FXScanner->currentText().isEmpty())
        Command2_Click();
}

// Restores the stored choices in order and returns false at the first malformed one, after
// reporting it. Choices restored before that point stay in the boxes, and Form_Load then skips its
// remaining steps, including the automatic scan.
bool FrmDigitalizar::loadPreferences()
{
    const auto fail = [] {
        ReportControlError(QStringLiteral("Form_Load"), 13, QStringLiteral("Type mismatch"));
        return false;
    };
    if (FXScanner->count() > 0) {
        const StoredNumber source = ReadStoredNumber(stored("sourceIndex"));
        if (!source.valid)
            return fail();
        // The stored index may come from a time when other scanners were listed. With two sources,
        // 0 and 1 are accepted; 2, or the -1 stored when none was selected, falls back to the
        // adapter's current source.
        if (source.stored && source.value >= 0 && source.value <= FXScanner->count() - 1) {
            FXScanner->setCurrentIndex(int(source.value));
            m_scanner->SetSource(int(source.value));
        } else {
            FXScanner->setCurrentIndex(m_scanner->Source());
        }
    }
    const int pixel = PixelOption(stored("pixelType"));
    (pixel == 2 ? Option2 : pixel == 3 ? Option3 : Option1)->setChecked(true);
    // Nothing stored and an empty value alike give the form's own default.
    const QString resolution = qv::TextOrEmpty(stored("Resolution"));
    FXResolution->setText(resolution.isEmpty() ? QStringLiteral("200") : resolution);
    FXFileType->clear();
    FXFileType->addItems({QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("TIF")});
    const StoredNumber type = ReadStoredNumber(stored("FileType"));
    // Unlike the scanner index, a file type out of range counts as a failure: "2" selects TIF,
    // while "3" stops the loading. With nothing stored, index 1 (JPG) is used.
    if (!type.valid || (type.stored && (type.value < 0 || type.value > 2)))
        return fail();
    FXFileType->setCurrentIndex(type.stored ? int(type.value) : 1);
    // Called directly because setCurrentIndex emits no signal when the index is already the
    // current one.
    fxFileTypeClick();
    // A missing value leaves the box unticked; a stored number other than 0 or 1 stops the
    // loading.
    for (const auto& [name, box] : {std::pair{"MultiPage", FXMultiPage}, std::pair{"AutoName", FXAutoName}}) {
        const StoredNumber state = ReadStoredNumber(stored(name));
        if (!state.valid || (state.stored && state.value != 0 && state.value != 1))
            return fail();
        box->setChecked(state.stored && state.value == 1);
        if (box == FXMultiPage) {
            // Applied after the file type was restored, so a stored multi-page choice wins: with
            // JPG and MultiPage 1 stored, the form shows TIF with the list disabled.
            fxMultiPageClick();
            fxFileTypeClick();
        }
    }
    return true;
}

void FrmDigitalizar::fxFileTypeClick()
{
    const bool jpg = FXFileType->currentText() == QLatin1String("JPG");
    FXJpegQuality->setVisible(jpg);
    FXJpegQuality_Label1->setVisible(jpg);
    FXJpegQuality_Label2->setVisible(jpg);
}

// Several pages in one document are tied to TIF, index 2 of the list, so the type is set and
// locked while the box is ticked. Unticking unlocks the list but leaves TIF selected.
void FrmDigitalizar::fxMultiPageClick()
{
    if (FXMultiPage->isChecked()) {
        FXFileType->setCurrentIndex(2);
        FXFileType->setEnabled(false);
    } else {
        FXFileType->setEnabled(true);
    }
    fxFileTypeClick();
}

// Checks the resolution by its own rule and any other box as a JPEG quality. A refused text gets
// the focus back for correction; an accepted one is rewritten in the form NumberText gives, which
// is also the text that gets stored.
bool FrmDigitalizar::validateBox(QLineEdit* box, bool showMessage)
{
    const std::optional<double> v = box == FXResolution ? ValidResolution(box->text()) : ValidJpegQuality(box->text());
    if (!v) {
        if (showMessage)
            qv::MsgBox(QStringLiteral("Não digitou um valor numérico válido."), qv::Mb::Information, kCaption);
        box->setFocus();
        return false;
    }
    box->setText(NumberText(*v));
    return true;
}

bool FrmDigitalizar::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (watched == FXResolution || watched == FXJpegQuality)) {
        auto* box = static_cast<QLineEdit*>(watched);
        // The quality box is hidden for types other than JPG, and a hidden box must not raise a
        // message or take the focus.
        if (box->isVisible())
            validateBox(box, true);
    }
    // The event is passed on in either case, so the line edit still handles its own loss of focus.
    return QDialog::eventFilter(watched, e);
}

// Writes the values that loadPreferences reads back. The JPEG quality and the two-sided choice are
// not among them, so each new form starts with 90 and an unticked box.
void FrmDigitalizar::storePreferences()
{
    store("sourceIndex", QString::number(FXScanner->currentIndex()));
    store("pixelType", Option2->isChecked() ? QStringLiteral("2") : Option3->isChecked() ? QStringLiteral("3") : QStringLiteral("1"));
    store("Resolution", FXResolution->text());
    store("FileType", QString::number(FXFileType->currentIndex()));
    store("MultiPage", FXMultiPage->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    store("AutoName", FXAutoName->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Runs once for each page: the user's click, the automatic start and acquired() all come through
// here, so the boxes are checked and the adapter is set up again before every acquisition.
void FrmDigitalizar::Command2_Click()
{
    // A box that is not a number keeps the scan from starting (its message was shown when it lost the focus).
    for (QLineEdit* box : {FXResolution, FXJpegQuality})
        if (box->isVisibleTo(this) && !validateBox(box, !box->hasFocus()))
            return;
    // Stored before the scanner is looked for, so the choices are kept even when no scan can be
    // made.
    storePreferences();
    if (!m_ready || FXScanner->count() == 0) {
        qv::MsgBox(NoScannerMessage(), qv::Mb::Information, kCaption);
        return;
    }
    ScannerAdapter& s = *m_scanner;
    s.Open();
    s.SetShowUI(ScannerInterface);
    s.SetValue(11, true);
    s.SetValue(16, 20);
    s.SetValue(13, 1);
    s.Call(22);
    s.SetValue(36, 1);
    s.SetPixelType(ScannerPixelType(Option2->isChecked() ? 2 : Option3->isChecked() ? 3 : 1));
    // validateBox works with a double, but the adapter is given an int. A text that WholeNumber
    // refuses ends the scan here with a reported error.
    const std::optional<int> resolution = WholeNumber(FXResolution->text());
    if (!resolution) {
        ReportControlError(QStringLiteral("Command2_Click"), 13, QStringLiteral("Type mismatch"));
        return;
    }
    s.SetResolution(*resolution);
    s.SetMultiPage(FXMultiPage->isChecked());
    s.SetValue(53, qint16(10));
    if (FXFileType->currentText() == QLatin1String("JPG")) {
        const std::optional<int> quality = WholeNumber(FXJpegQuality->text());
        if (!quality) {
            ReportControlError(QStringLiteral("Command2_Click"), 13, QStringLiteral("Type mismatch"));
            return;
        }
        s.SetJpegQuality(*quality);
    }
    if (s.DuplexAvailable())
        s.SetDuplex(FXDuplex->isChecked());
    // Nothing may rely on the page being there after this call; the result is taken up in
    // acquired().
    s.Acquire();
}

bool FrmDigitalizar::askNextPage()
{
    return qv::MsgBox(QStringLiteral("Digitalizar outra página neste documento?"),
                      qv::Mb::YesNo | qv::Mb::Question | kSystemModal, QStringLiteral("Digitalização de Documentos"))
        == qv::Mb::Yes;
}

// Handles the end of one acquisition. A non-zero status brings no page, and a message appears only
// when the adapter also has an error code, so a stop without one ends quietly.
void FrmDigitalizar::acquired(int status)
{
    ScannerAdapter& s = *m_scanner;
    if (status != 0) {
        if (s.ErrorCode() != 0)
            qv::MsgBox(QStringLiteral("Erro na digitalização do documento.") + Br() + Br() + s.ErrorText(),
                       qv::Mb::Critical, kCaption);
        // Pages already scanned into a multi-page document are not lost when a further page fails.
        if (FXMultiPage->isChecked() && m_pagesInDocument > 0) {
            // Refusing a further page files the ones already in the scratch file; accepting tries
            // again and keeps the page count.
            if (askNextPage())
                Command2_Click();
            else
                fileDocument();
        }
        return;
    }
    // The newest page is the last image the adapter holds: with three images, index 2.
    const int newest = s.ImageCount() - 1;
    const QImage image = s.Image(newest);
    if (!image.isNull())
        Image5->setPixmap(QPixmap::fromImage(image.scaled(Image5->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The folder must exist before SaveImage writes the scratch file into it.
    qv::MakeFolder(qv::DesktopDir() + QStringLiteral("/QV Reports"), qv::PrivateDirMode);
    const QString scratch = ScratchFile(FXFileType->currentText());
    if (m_pagesInDocument == 0)
        QFile::remove(scratch); // each document starts a fresh scratch file
    if (!s.SaveImage(newest, scratch)) {
        ReportControlError(QStringLiteral("Scanner_Acquired"), 75, s.ErrorText());
        // Back to zero, so the next scan removes the partial scratch file and begins a new
        // document.
        m_pagesInDocument = 0;
        return;
    }
    ++m_pagesInDocument;
    if (s.Value(62).toInt() == 0)
        s.Call(2);
    // Shows the new preview and brings the form to the front before a question or the next scan
    // holds up the window.
    repaint();
    raise();
    QApplication::processEvents();
    if (FXMultiPage->isChecked()) {
        // While the feeder holds paper the question is not asked: with three sheets loaded, the
        // user is asked only once the feeder reports empty.
        if (s.FeederLoaded() || askNextPage()) {
            Command2_Click();
            // Filing is left to the round that finds no further page wanted; going on here would
            // file the document more than once.
            return;
        }
        raise();
    }
    fileDocument();
}

// Returns the file name with its extension, so the user types only the stem: "Contrato" with JPG
// gives "Contrato.jpg". An empty answer gives "Imagem.jpg", the same as automatic naming, and a
// name that IsSafeName refuses is asked for again.
QString FrmDigitalizar::wantedName()
{
    const QString ext = QLatin1Char('.') + fileType();
    if (FXAutoName->isChecked())
        return QStringLiteral("Imagem") + ext;
    for (;;) {
        const QString answer = qv::prompter().InputBox(QStringLiteral("Digite um nome para identificar o ficheiro:"),
                                                       QStringLiteral("Gravar Ficheiro"), QString());
        if (answer.isEmpty())
            return QStringLiteral("Imagem") + ext;
        if (IsSafeName(answer))
            return answer + ext;
        qv::MsgBox(InvalidNameMessage(), qv::Mb::Information, QStringLiteral("Gravar Ficheiro"));
    }
}

// Names the scanned document and files it through an ArchiveFiler. Each failure shows its message
// and returns with the form open and Lastkey untouched, so the user can scan again.
void FrmDigitalizar::fileDocument()
{
    // Reset before anything can fail, so that whatever the outcome, the next page starts a new
    // document.
    m_pagesInDocument = 0;
    const QString wanted = wantedName();
    const QString root = StorageRoot(FND_KEY);
    if (root.isEmpty()) {
        qv::MsgBox(QStringLiteral("Não foi possível guardar o ficheiro porque não foi possível determinar o directório "
                                  "de armazenamento."),
                   qv::Mb::Information, QStringLiteral("Arquivo Documental"));
        return;
    }
    ArchiveFiler filer(m_c, {Contacto_ID, Tipo_ID, Related_ID, Username, Subfolder, root});
    FilingStatus status = filer.Prepare();
    // The file is handed over only if Prepare succeeded. Otherwise its status goes straight to the
    // switch below, which serves both steps.
    if (status == FilingStatus::Ready)
        status = filer.File(ScratchFile(FXFileType->currentText()), wanted);
    switch (status) {
    case FilingStatus::Filed:
        break;
    case FilingStatus::BadName:
        qv::MsgBox(filer.error().isEmpty() ? InvalidNameMessage() : filer.error(), qv::Mb::Information,
                   QStringLiteral("Arquivo Documental"));
        return;
    case FilingStatus::NoSubfolderColumn:
        qv::MsgBox(NoSubfolderColumnMessage(), qv::Mb::Information, QStringLiteral("Arquivo Documental"));
        return;
    case FilingStatus::FolderError:
        qv::MsgBox(FolderErrorMessage(filer.error()), qv::Mb::Information, QStringLiteral("Importar Ficheiro"));
        return;
    case FilingStatus::CopyError:
        qv::MsgBox(CopyErrorMessage(filer.error()), qv::Mb::Information, QStringLiteral("Importar Ficheiro"));
        return;
    // The remaining statuses are reported with the number and text of the filer's database
    // failure.
    default:
        ReportControlError(QStringLiteral("Scanner_Acquired"), filer.db().number, filer.db().description);
        return;
    }
    if (qv::IsEmptyOrNull(filer.docId()))
        return; // filed, but without a key to hand back: the form stays open
    // Set before accept(), so the key is in place when the caller's modal call returns; a doc_id
    // of 57 becomes "57".
    Lastkey = QString::number(filer.docId().toLongLong());
    accept();
    QApplication::processEvents();
}

} // namespace qv::archive
