// frmDefinicoes: the access settings dialog.
#include "frmdefinicoes.h"
#include "archivestore.h"
#include "frmlogin.h"
#include "general.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "modprofiles.h"
#include "components.h"
#include "prompter.h"
#include "qvvariant.h"
#include "shell.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>

namespace launcher {

namespace {
// A fixed text, so its length tells nothing about the length of the real password.
const QString kPlaceholder = QStringLiteral("**************");

// A stored value, or the default when the store holds none; the default is recorded.
QString Stored(const QString& key, const QString& name, const QString& def)
{
    return ReadSetting(key, name, def);
}

// Shows a folder in the file browser; a text that names no existing folder is not handed to the shell.
void OpenFolder(const QString& path)
{
    // The path is tested as typed and a relative one is resolved against the current directory;
    // the shell gets the absolute form.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isDir()) {
        qv::MsgBox(QStringLiteral("A pasta '") + path + QStringLiteral("' não existe."), qv::Mb::Information);
        return;
    }
    qv::prompter().ShellExecute(QFileInfo(path).absoluteFilePath(), QStringLiteral("open"));
}
} // namespace

// Builds every widget in code at fixed positions, then widens the layout to the fonts, shows the
// first page and fills the fields. The signals are connected after the widgets exist, and
// loadFields runs last because it writes into them and relies on the password connection being in
// place.
FrmDefinicoes::FrmDefinicoes(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDefinicoes"));
    setWindowTitle(QStringLiteral("Definições de Acesso"));
    // Closing destroys the dialog, so it must be created with new, and a caller must not use its
    // pointer after OK, Cancel or the window's close button.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(560, 420);

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setGeometry(10, 10, 540, 28);
    for (const char* t : {"Servidor", "Pastas do Sistema", "Upgrades", "Definições Locais", "Ficheiros de Definições"})
        TabStrip1->addTab(QString::fromUtf8(t));
    // The five pages lie on the same rectangle and only one is visible at a time. Their order must
    // match the tabs' order, because showTab uses the tab's index as the page's index.
    for (int i = 0; i < 5; ++i) {
        auto* f = new QFrame(this);
        f->setGeometry(10, 40, 540, 320);
        f->setFrameShape(QFrame::NoFrame);
        m_pages << f;
    }
    // Puts a caption at y and its edit box 20 pixels below. With y = 5 the caption covers 5 to 25
    // and the box 25 to 47, so the next pair can start at 52.
    auto field = [this](int page, const QString& caption, const char* name, int y) {
        auto* l = new QLabel(caption, m_pages[page]);
        l->setGeometry(10, y, 300, 20);
        auto* e = new QLineEdit(m_pages[page]);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(10, y + 20, 420, 22);
        return e;
    };
    FXDataSource = field(0, QStringLiteral("Servidor (Data Source):"), "FXDataSource", 5);
    FXInitialCatalog = field(0, QStringLiteral("Base de Dados (Initial Catalog):"), "FXInitialCatalog", 52);
    auto* secLabel = new QLabel(QStringLiteral("Informação (Security Info):"), m_pages[0]);
    secLabel->setGeometry(10, 99, 300, 20);
    // Left without items here; loadFields adds them before it selects the stored one.
    FXSecurity_Info = new QComboBox(m_pages[0]);
    FXSecurity_Info->setObjectName(QStringLiteral("FXSecurity_Info"));
    FXSecurity_Info->setGeometry(10, 119, 150, 22);
    FXUser = field(0, QStringLiteral("Administrador (User):"), "FXUser", 146);
    FXPassword = field(0, QStringLiteral("Palavra-passe (Password):"), "FXPassword", 193);
    FXPassword->setEchoMode(QLineEdit::Password);
    FXFriendlyName = field(0, QStringLiteral("Nome Amigável (Friendly Name):"), "FXFriendlyName", 240);

    // A field on the folders page with a browse button. The box is narrowed to 380 so that the
    // button, at 395 and 35 wide, ends at 430, where the full-width fields end too. The click
    // handler reads the box when pressed, so it opens the folder as currently typed, saved or not.
    auto folder = [this, &field](const QString& caption, const char* name, const char* button, int y) {
        QLineEdit* e = field(1, caption, name, y);
        e->setGeometry(10, y + 20, 380, 22);
        auto* b = new QPushButton(QStringLiteral("..."), m_pages[1]);
        b->setObjectName(QString::fromLatin1(button));
        b->setGeometry(395, y + 19, 35, 24);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [e] { OpenFolder(e->text()); });
        return e;
    };
    FXTemplates = folder(QStringLiteral("Local de Templates de Impressões:"), "FXTemplates", "Command4", 5);
    FXUserTemplates = folder(QStringLiteral("Local de Templates definidos pelo utilizador:"), "FXUserTemplates", "Command5", 55);
    FXArquivoDocumental =
        folder(QStringLiteral("Local de armazenamento do arquivo documental:"), "FXArquivoDocumental", "Command6", 105);

    FXUpgrades = field(2, QStringLiteral("Localização dos pacotes de instalação de upgrades:"), "FXUpgrades", 5);
    FXUpgradesDefs = field(2, QStringLiteral("Localização das definições sobre os pacotes de instalação:"), "FXUpgradesDefs", 52);
    auto* heading = new QLabel(QStringLiteral("Definições de Acesso aos Upgrades:"), m_pages[2]);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setGeometry(10, 105, 300, 20);
    FXUpgradesUsername = field(2, QStringLiteral("Nome de Utilizador:"), "FXUpgradesUsername", 130);
    FXUpgradesPassword = field(2, QStringLiteral("Palavra-Passe:"), "FXUpgradesPassword", 177);
    FXUpgradesPassword->setEchoMode(QLineEdit::Password);
    // Both location boxes go through eventFilter, which completes their text when they lose the
    // focus.
    FXUpgrades->installEventFilter(this);
    FXUpgradesDefs->installEventFilter(this);

    FXArmazem = field(3, QStringLiteral("Código de Armazém:"), "FXArmazem", 5);
    auto* group = new QLabel(QStringLiteral("Impressora de Talões:"), m_pages[3]);
    group->setGeometry(10, 55, 300, 20);
    FXTalaoActivado = new QCheckBox(QStringLiteral("Impressora Activada."), m_pages[3]);
    FXTalaoActivado->setObjectName(QStringLiteral("FXTalaoActivado"));
    FXTalaoActivado->setGeometry(20, 78, 300, 20);
    FXTalaoCaracteres = field(3, QStringLiteral("Número de Caracteres:"), "FXTalaoCaracteres", 100);
    FXTalaoCOM = field(3, QStringLiteral("Número da Porta COM:"), "FXTalaoCOM", 147);
    FXTalaoIsDocumento = new QCheckBox(QStringLiteral("Válido como Documento:"), m_pages[3]);
    FXTalaoIsDocumento->setObjectName(QStringLiteral("FXTalaoIsDocumento"));
    FXTalaoIsDocumento->setGeometry(20, 195, 300, 20);
    FXTalaoTexto1 = field(3, QStringLiteral("Texto de Cabeçalho:"), "FXTalaoTexto1", 220);

    // Stays empty until its tab is opened: showTab fills it through refreshFiles.
    File1 = new QListWidget(m_pages[4]);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setGeometry(10, 5, 420, 250);
    Command3 = new QPushButton(QStringLiteral("&Remover Ficheiro"), m_pages[4]);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(10, 265, 150, 28);
    Command3->setAutoDefault(false);

    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(360, 380, 90, 28);
    Command2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(460, 380, 90, 28);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit box
    // would press one. With this off for all of them, Enter neither saves nor opens a folder. A
    // button added later needs the same line.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    // Connected after the tabs were added, because adding the first one already emits
    // currentChanged. The first page is therefore shown by an explicit call below.
    connect(TabStrip1, &QTabBar::currentChanged, this, &FrmDefinicoes::showTab);
    connect(Command1, &QPushButton::clicked, this, &FrmDefinicoes::Command1_Click);
    // Cancel only closes; the edited fields are written nowhere but in Command1_Click.
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
    connect(Command3, &QPushButton::clicked, this, &FrmDefinicoes::Command3_Click);
    // m_password holds the real password and the box is only its input. Typing replaces the held
    // value, while the placeholder put in by loadFields is kept out by the flag. Code that needs
    // the password must read m_password, not the box.
    connect(FXPassword, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_settingPlaceholder)
            m_password = t;
    });

    // Needs only the captions, which are already set, so it can run before the stored values are
    // loaded.
    fitToTexts();
    showTab(0);
    loadFields();
}

void FrmDefinicoes::fitToTexts()
{
    // In the fonts in use: every caption as wide as its text, the dialog as wide as its tabs and captions.
    int right = TabStrip1->x() + TabStrip1->sizeHint().width();
    // Goes through labels and check boxes on all pages, hidden ones included. Other widgets keep
    // need at 0 and are passed over.
    for (QWidget* w : findChildren<QWidget*>()) {
        int need = 0;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Applies the style's font first; without it the measurement could use another font
            // than the one shown.
            l->ensurePolished();
            need = l->fontMetrics().horizontalAdvance(l->text()) + 4;
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            need = c->sizeHint().width();
        }
        // Captions only grow; one that already fits keeps its width.
        if (need > w->width())
            w->resize(need, w->height());
        // Page coordinates are turned into the dialog's, so that captions on different pages and
        // the tab strip can be compared.
        if (need > 0)
            right = qMax(right, w->mapTo(this, QPoint(w->width(), 0)).x());
    }
    // Ten pixels of margin are kept on the right. With the furthest edge at 600 and a width of
    // 560, extra is 50 and the dialog becomes 610 wide; with an edge at 550 or less nothing
    // changes.
    const int extra = right + 10 - width();
    if (extra <= 0)
        return;
    // A fixed size can be changed only by setting a new one. The tab strip and the pages widen,
    // and OK and Cancel move, by the same amount, so the margins stay as they were.
    setFixedSize(width() + extra, height());
    TabStrip1->resize(TabStrip1->width() + extra, TabStrip1->height());
    for (QFrame* page : m_pages)
        page->resize(page->width() + extra, page->height());
    for (QPushButton* b : {Command1, Command2})
        b->move(b->x() + extra, b->y());
}

// Fills the fields from the settings store. Most values come through Stored with a default, while
// those read with ReadText or a plain ReadSetting have none and leave their field empty or
// unchecked when missing.
void FrmDefinicoes::loadFields()
{
    // The items must be there before findText below. A stored value that is neither of them gives
    // index -1, which leaves the box without a selection.
    FXSecurity_Info->addItems({QStringLiteral("False"), QStringLiteral("True")});
    const QString program = qv::ProgramDir();
    FXDataSource->setText(Stored(kMainKey, QStringLiteral("dtDataSource"), QStringLiteral("(local)")));
    FXInitialCatalog->setText(Stored(kMainKey, QStringLiteral("dtInitialCatalog"), QStringLiteral("QVSoftware")));
    FXSecurity_Info->setCurrentIndex(FXSecurity_Info->findText(Stored(kMainKey, QStringLiteral("dtSecurityInfo"), QStringLiteral("False"))));
    FXUser->setText(Stored(kMainKey, QStringLiteral("dtUser"), QStringLiteral("sa")));
    // The password is never shown: a fixed placeholder, the value held aside.
    m_settingPlaceholder = true;
    // setText emits textChanged at once, so the flag must be set around it; otherwise the
    // asterisks would become the password.
    FXPassword->setText(kPlaceholder);
    m_settingPlaceholder = false;
    // The default is scrambled first, so that a stored value and the default both pass through the
    // same Dencript call.
    m_password = Dencript(Stored(kMainKey, QStringLiteral("dtPassword"), Encript(Deploy().defaultAdminPassword)));
    FXTemplates->setText(Stored(kMainKey, QStringLiteral("Templates"), program + QStringLiteral("/Templates")));
    FXUserTemplates->setText(
        Stored(kMainKey, QStringLiteral("UserTemplates"), program + QStringLiteral("/Templates/UserTemplates")));
    FXArquivoDocumental->setText(
        Stored(kMainKey, QStringLiteral("ArquivoDocumental"), qv::archive::DefaultStorageRoot()));
    // The location is rewritten on loading and again on saving, so the box shows the rewritten
    // form even when the store still holds another.
    FXUpgrades->setText(RewriteDownloadEndpoint(Stored(kUpgradeKey, QStringLiteral("Location"), QString())));
    FXUpgradesDefs->setText(RewriteDownloadEndpoint(Stored(kUpgradeKey, QStringLiteral("LocationDefs"), QString())));
    FXUpgradesUsername->setText(Stored(kUpgradeKey, QStringLiteral("Username"), QString()));
    // Read without a default, so that a missing password can be told apart and gives an empty box
    // instead of being passed to Dencript.
    const QVariant upw = ReadSetting(kUpgradeKey, QStringLiteral("Password"));
    FXUpgradesPassword->setText(qv::IsNull(upw) ? QString() : Dencript(upw.toString()));
    FXArmazem->setText(Stored(kMainKey, QStringLiteral("Armazem"), QStringLiteral("1")));
    // Only the exact text "1" ticks the box; a missing or different value leaves it clear.
    // Command1_Click writes "1" or "0" to match.
    FXTalaoActivado->setChecked(ReadText(kTalaoKey, QStringLiteral("Activado")) == QLatin1String("1"));
    FXTalaoCaracteres->setText(ReadText(kTalaoKey, QStringLiteral("Caracteres")));
    FXTalaoCOM->setText(ReadText(kTalaoKey, QStringLiteral("COM")));
    FXTalaoIsDocumento->setChecked(ReadText(kTalaoKey, QStringLiteral("IsDocumento")) == QLatin1String("1"));
    FXTalaoTexto1->setText(ReadText(kTalaoKey, QStringLiteral("Texto1")));
    // Has no default: the box simply stays empty when no name is stored.
    const QVariant name = ReadSetting(kMainKey, QStringLiteral("dtFriendlyName"));
    if (!qv::IsNull(name))
        FXFriendlyName->setText(name.toString());
}

// Shows the page with the tab's index and hides the others.
void FrmDefinicoes::showTab(int index)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == index);
    // The file list is read again each time its tab is opened, so files added or removed meanwhile
    // are seen.
    if (index == 4)
        refreshFiles();
}

void FrmDefinicoes::refreshFiles()
{
    // Cleared first, or the names would be listed twice. entryList gives bare file names in name
    // order, and Command3_Click adds the folder again.
    File1->clear();
    File1->addItems(QDir(ProfilesDir()).entryList({QStringLiteral("*.rom")}, QDir::Files, QDir::Name));
}

// Adds a trailing slash to a location when its box loses the focus: "pacotes" becomes "pacotes/".
// An empty box stays empty, and a text that already ends in a slash is not changed. The event is
// passed on, so the box still handles its loss of focus.
bool FrmDefinicoes::eventFilter(QObject* obj, QEvent* e)
{
    if ((obj == FXUpgrades || obj == FXUpgradesDefs) && e->type() == QEvent::FocusOut) {
        auto* edit = static_cast<QLineEdit*>(obj);
        if (!edit->text().isEmpty() && !edit->text().endsWith(QLatin1Char('/')))
            edit->setText(edit->text() + QLatin1Char('/'));
    }
    return QDialog::eventFilter(obj, e);
}

// Saves in a fixed order: the password is scrambled, the settings written, the session's values
// replaced, the profile exported and the main form's list refilled. Then comes the version check,
// if it is still unanswered, and the dialog closes.
void FrmDefinicoes::Command1_Click()
{
    QString scrambled;
    QString message;
    // Comes before the first write, so a password that cannot be scrambled leaves the stored
    // settings untouched and the dialog open for correction.
    if (!TryEncript(m_password, &scrambled, &message)) {
        qv::MsgBox(message, qv::Mb::Critical, windowTitle());
        return;
    }
    WriteSetting(kMainKey, QStringLiteral("dtDataSource"), FXDataSource->text());
    WriteSetting(kMainKey, QStringLiteral("dtInitialCatalog"), FXInitialCatalog->text());
    WriteSetting(kMainKey, QStringLiteral("dtSecurityInfo"), FXSecurity_Info->currentText());
    WriteSetting(kMainKey, QStringLiteral("dtUser"), FXUser->text());
    // Uses the text scrambled above, never the box, which may still show the placeholder.
    WriteSetting(kMainKey, QStringLiteral("dtPassword"), scrambled);
    WriteSetting(kMainKey, QStringLiteral("dtFriendlyName"), FXFriendlyName->text());
    WriteSetting(kMainKey, QStringLiteral("Templates"), FXTemplates->text());
    WriteSetting(kMainKey, QStringLiteral("UserTemplates"), FXUserTemplates->text());
    WriteSetting(kMainKey, QStringLiteral("ArquivoDocumental"), FXArquivoDocumental->text());
    WriteSetting(kUpgradeKey, QStringLiteral("Location"), RewriteDownloadEndpoint(FXUpgrades->text()));
    WriteSetting(kUpgradeKey, QStringLiteral("LocationDefs"), RewriteDownloadEndpoint(FXUpgradesDefs->text()));
    WriteSetting(kUpgradeKey, QStringLiteral("Username"), FXUpgradesUsername->text());
    WriteSetting(kUpgradeKey, QStringLiteral("Password"), Encript(FXUpgradesPassword->text()));
    WriteSetting(kMainKey, QStringLiteral("Armazem"), FXArmazem->text());
    // Stored as the text "1" or "0", the form loadFields compares with.
    WriteSetting(kTalaoKey, QStringLiteral("Activado"), FXTalaoActivado->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSetting(kTalaoKey, QStringLiteral("Caracteres"), FXTalaoCaracteres->text());
    WriteSetting(kTalaoKey, QStringLiteral("COM"), FXTalaoCOM->text());
    WriteSetting(kTalaoKey, QStringLiteral("IsDocumento"), FXTalaoIsDocumento->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    WriteSetting(kTalaoKey, QStringLiteral("Texto1"), FXTalaoTexto1->text());

    // The running program takes the new values at once. Here the password is the plain one, unlike
    // in the store.
    SessionValues& s = Session();
    s.server = FXDataSource->text();
    s.database = FXInitialCatalog->text();
    s.securityInfo = FXSecurity_Info->currentText();
    s.user = FXUser->text();
    s.password = m_password;
    SetTrueLoginValues();
    // A failed export has already shown its own message; the settings are written by then, and the
    // remaining steps go on.
    ExportDefs();
    // MainForm may be null, and then there is no list to refill.
    if (MainForm)
        MainForm->FillServidores();
    VersionCheckState& vc = VersionCheck();
    // Runs only while no check has been answered, so saving again after an answer starts no new
    // one.
    if (!vc.answered) {
        // The callback of an earlier unanswered check is replaced. deleteLater leaves its
        // destruction to the event loop, so it is not destroyed in the middle of this call.
        if (vc.callback)
            vc.callback->deleteLater();
        // Created without a parent, so it outlives this dialog. VersionCheck() keeps the pointer,
        // and the next save without an answer disposes of it.
        vc.callback = new General();
        // Without the upgrade component no check is made, and saving still completes.
        if (QObject* checker = qv::Components::CreateObject(QStringLiteral("QvUpgrade.General"))) {
            QVariantList args = {QVariant::fromValue<QObject*>(vc.callback), 0};
            qv::CallByName(checker, QStringLiteral("Check"), args);
            checker->deleteLater();
        }
    }
    // Last, because closing also marks the dialog for destruction.
    close();
}

// Copies the fields as they stand on screen into a ProfileValues and hands it to WriteProfile. It
// reads the widgets and not the settings store, so it exports what is shown, whether saved or not.
bool FrmDefinicoes::ExportDefs()
{
    raise();
    ProfileValues v;
    v.dataSource = FXDataSource->text();
    v.initialCatalog = FXInitialCatalog->text();
    v.securityInfo = FXSecurity_Info->currentText();
    v.user = FXUser->text();
    // Taken from m_password, because the box may hold only the placeholder. Both passwords go into
    // the profile scrambled.
    v.password = Encript(m_password);
    v.friendlyName = FXFriendlyName->text();
    v.templates = FXTemplates->text();
    v.userTemplates = FXUserTemplates->text();
    v.arquivoDocumental = FXArquivoDocumental->text();
    v.location = FXUpgrades->text();
    v.locationDefs = FXUpgradesDefs->text();
    v.upgradesUser = FXUpgradesUsername->text();
    v.upgradesPassword = Encript(FXUpgradesPassword->text());
    v.armazem = FXArmazem->text();
    v.talaoActivado = FXTalaoActivado->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    v.talaoCaracteres = FXTalaoCaracteres->text();
    v.talaoCom = FXTalaoCOM->text();
    v.talaoIsDocumento = FXTalaoIsDocumento->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    v.talaoTexto1 = FXTalaoTexto1->text();
    QString error;
    // WriteProfile supplies the reason for a failure; it is shown here, so the caller has no need
    // to report it again.
    if (!WriteProfile(v, &error)) {
        qv::MsgBox(error, qv::Mb::OkOnly, windowTitle());
        return false;
    }
    return true;
}

// Deletes the selected profile file after a confirmation; with nothing selected it does nothing.
void FrmDefinicoes::Command3_Click()
{
    QListWidgetItem* item = File1->currentItem();
    if (!item)
        return;
    const QString file = item->text();
    const int answer = qv::MsgBox(QStringLiteral("Deseja mesmo apagar o ficheiro de definições '") + file + QStringLiteral("'?"),
                                  int(qv::Mb::YesNo) | qv::Mb::Question, QStringLiteral("Remover ficheiro de definições"));
    // Anything but an explicit Yes keeps the file.
    if (answer != qv::Mb::Yes)
        return;
    // The list holds bare names, so the folder must be the same one refreshFiles reads.
    QFile::remove(ProfilesDir() + QLatin1Char('/') + file);
    // Reads the folder again instead of dropping the row, so the list shows what is really on the
    // disk.
    refreshFiles();
}

} // namespace launcher
