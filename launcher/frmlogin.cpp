// frmLogin: the login form, the login itself and the version check timers.
#include "frmlogin.h"
#include "frmdefinicoes.h"
#include "loginflow.h"
#include "general.h"
#include "launchersettings.h"
#include "modfiles.h"
#include "modgeneral.h"
#include "modprofiles.h"
#include "outside.h"
#include "components.h"
#include "faultlog.h"
#include "prompter.h"
#include "qvvariant.h"
#include "roundedoutline.h"
#include "safefile.h"
#include "shell.h"
#include "vbruntime.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace launcher {

namespace {

// Shows the login form, proves the typed credentials through LoginFlow and hands the opened
// session to the desktop component. Four timers work beside the user: Timer4 fires once after
// loading and may log in by itself, Timer1 gives the inputs back after a failed attempt, Timer2
// starts the version check and Timer3 limits its time. A form created with credentialOnly stops
// after the proof and leaves the user and the scrambled password in its own fields. m_loggingIn
// keeps two logins from overlapping. g_session points to the form made by Load() until that form
// is destroyed.
FrmLogin* g_session = nullptr;
// MsgBox style: system-modal.
constexpr int kSystemModal = 4096;

// The parent owns the label; the returned pointer serves for later changes, or for a chained call
// such as setWordWrap.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
}

} // namespace

// Here 0 means off, whereas a QTimer started with 0 fires on each pass of the event loop. A
// positive value restarts the count even if the timer is already running.
void SetTimerInterval(QTimer* t, int ms)
{
    if (ms <= 0) {
        t->stop();
        t->setInterval(0);
    } else {
        t->start(ms);
    }
}

// Creates nothing, unlike Load(): the result is null before the first Load() and again once that
// form has been destroyed.
FrmLogin* FrmLogin::Loaded()
{
    return g_session;
}

// Only the full form is registered here; a credential-only form can exist beside it. g_session is
// set after the constructor has returned, so Loaded() still gives null while formLoad runs.
FrmLogin* FrmLogin::Load()
{
    if (!g_session)
        g_session = new FrmLogin(false);
    return g_session;
}

FrmLogin::FrmLogin(bool credentialOnly, QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint), NotLoading(credentialOnly)
{
    setObjectName(QStringLiteral("frmLogin"));
    // The form has to survive a close, since g_session goes on pointing to it and a
    // credential-only form keeps its result in its fields.
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildUi();
    formLoad();
}

FrmLogin::~FrmLogin()
{
    // A credential-only form that is destroyed must not clear the pointer to the session's form.
    if (g_session == this)
        g_session = nullptr;
    // This form owns the checker: it is released here, or in timer2Timer just before a new one is
    // created.
    delete m_checker;
}

void FrmLogin::buildUi()
{
    // A twip is 1/1440 inch, so at 96 dots per inch the form measures 510 by 370 pixels.
    const int w = qv::TwipsToPixels(7650), h = qv::TwipsToPixels(5550);
    resize(w, h);
    setWindowTitle(kAppTitle);

    Image7 = MakeLabel(this, "Image7", QString(), 0, 0, w, 70);
    Image7->setStyleSheet(QStringLiteral("background-color:#1f4e79;"));
    // A frameless window has no title bar to drag; eventFilter lets this band do that work.
    Image7->installEventFilter(this);
    FXData = MakeLabel(this, "FXData", windowTitle(), 20, 20, w - 40, 30);
    FXData->setStyleSheet(QStringLiteral("color:white; font-size:16pt; font-weight:bold; background:transparent;"));
    Label7 = MakeLabel(this, "Label7", QStringLiteral("Login"), 40, 90, 200, 24);
    QFont bold = Label7->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    Label7->setFont(bold);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Utilizador:"), 60, 140, 120, 22);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(190, 140, 250, 24);
    // The filter selects the whole name on focus and starts the login on Enter; Text2 has it for
    // Enter alone.
    Text1->installEventFilter(this);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Palavra-passe:"), 60, 175, 120, 22);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setEchoMode(QLineEdit::Password);
    Text2->setGeometry(190, 175, 250, 24);
    Text2->installEventFilter(this);
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Servidor:"), 60, 210, 120, 22);
    FXServidor = new QComboBox(this);
    FXServidor->setObjectName(QStringLiteral("FXServidor"));
    FXServidor->setGeometry(190, 210, 250, 24);

    Label4 = MakeLabel(this, "Label4", QStringLiteral("Definições de Logon"), 60, 255, 200, 22);
    QFont link = Label4->font();
    link.setBold(true);
    link.setUnderline(true);
    Label4->setFont(link);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->installEventFilter(this);
    Label5 = MakeLabel(this, "Label5", QStringLiteral("Verificar novas versões do software ..."), 60, h - 40, 300, 22);
    Label5->setCursor(Qt::PointingHandCursor);
    Label5->hide();

    Command9 = new QPushButton(QStringLiteral("&OK"), this);
    Command9->setObjectName(QStringLiteral("Command9"));
    Command9->setGeometry(w - 220, h - 80, 90, 28);
    Command1 = new QPushButton(QStringLiteral("&Cancelar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(w - 120, h - 80, 90, 28);
    connect(Command9, &QPushButton::clicked, this, &FrmLogin::Command9_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmLogin::command1Click);

    // Holds the profile file names with their extension, while FXServidor shows them without it.
    // FillServidores fills both.
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->hide();

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(20, 90, w - 40, 200);
    MakeLabel(Frame1, "Label9", QStringLiteral("Carregar: Bibliotecas do Software"), 10, 10, w - 80, 22);
    MakeLabel(Frame1, "Label8",
              QStringLiteral("O Sistema está a carregar em memória as bibliotecas necessárias ao funcionamento da "
                             "aplicação. "),
              10, 40, w - 80, 40)
        ->setWordWrap(true);
    MakeLabel(Frame1, "Label3", QStringLiteral("Aguarde alguns momentos . . ."), 10, 90, w - 80, 22);
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(10, 130, w - 80, 20);
    Frame1->hide();

    // The timers are children of the form and go with it. The precise type keeps the short
    // intervals of 1 and 10 ms to the millisecond.
    auto makeTimer = [this](const char* name) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setTimerType(Qt::PreciseTimer);
        return t;
    };
    Timer1 = makeTimer("Timer1");
    Timer2 = makeTimer("Timer2");
    Timer3 = makeTimer("Timer3");
    Timer4 = makeTimer("Timer4");
    connect(Timer1, &QTimer::timeout, this, &FrmLogin::timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &FrmLogin::timer2Timer);
    connect(Timer3, &QTimer::timeout, this, &FrmLogin::timer3Timer);
    connect(Timer4, &QTimer::timeout, this, &FrmLogin::timer4Timer);

    // Without a screen there is nothing to centre on, and the position is left alone.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void FrmLogin::formLoad()
{
    DoEvents();
    // The outline is computed from the size buildUi has set, so resizing the form later would call
    // for a new mask.
    setMask(qv::RoundedOutline(width(), height()));

    const QVariant contactos = ReadSetting(kMainKey, QStringLiteral("frmMainContactos"));
    // Two settings can change the title. This one brings in a fixed text, and frmMainContactosT,
    // read after it, wins if it holds any text. FXData copies the title after each.
    if (!qv::IsNull(contactos)) {
        if (contactos.toString() != QLatin1String("0"))
            setWindowTitle(QStringLiteral("Gestão de Contactos"));
        FXData->setText(windowTitle());
    }
    const QVariant contactosT = ReadSetting(kMainKey, QStringLiteral("frmMainContactosT"));
    if (!qv::IsNull(contactosT)) {
        if (!contactosT.toString().isEmpty())
            setWindowTitle(contactosT.toString());
        FXData->setText(windowTitle());
    }

    // The stored application login is proposed on demonstration machines only.
    const QVariant isDemo = ReadSetting(kMainKey, QStringLiteral("IsDemo"));
    // Only the exact value "1" proposes a stored password. Otherwise just the last user name is
    // filled in and the password stays empty.
    if (!qv::IsNull(isDemo) && isDemo.toString() == QLatin1String("1")) {
        Text1->setText(ReadText(kMainKey, QStringLiteral("dtUser")));
        const QVariant pw = ReadSetting(kMainKey, QStringLiteral("dtPassword"));
        if (!qv::IsNull(pw))
            Text2->setText(Dencript(pw.toString()));
    } else {
        Text1->setText(ReadText(kMainKey, QStringLiteral("LastLogon")));
    }

    WriteSetting(qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("Upgrade")}), QStringLiteral("DataServer"), QString(qv::MainSettingsSection));
    FillServidores();

    const QString desktop = qv::DesktopDir();
    // remove() simply returns false for a file that is not there, so no check is needed first.
    QFile::remove(desktop + QStringLiteral("/Server.msi"));
    QFile::remove(desktop + QStringLiteral("/QVGestao.msi"));

    // Armed at every load, the credential-only form's too.
    SetTimerInterval(Timer2, 10);
    // timer4Timer stops the timer itself. At 1 ms it fires when the event loop next runs, after
    // the constructor has returned, so an automatic login does not start inside it.
    Timer4->setSingleShot(false);
    SetTimerInterval(Timer4, 1);
}

// Rebuilds the profile list from the folder. Both lists are cleared first, so a repeated call
// picks up added or removed files without doubling entries.
void FrmLogin::FillServidores()
{
    const QString root = qv::CommonAppDataDir();
    const QString dir = ProfilesDir();
    if (!modFileExist::CanWriteFolder(dir))
        qv::MakeFolder(dir, qv::PrivateDirMode);
    // The second test decides, whether or not MakeFolder had to run. Without a writable folder the
    // method returns before the combo is filled.
    if (!modFileExist::CanWriteFolder(dir)) {
        qv::MsgBox(QStringLiteral("Não foi possivel aceder à pasta '") + root + QStringLiteral("/Zelt Software/Main/ROM'"),
                   qv::Mb::Information, windowTitle());
        return;
    }
    // Profiles delivered with an installation move into the profiles folder.
    const QString program = qv::ProgramDir();
    QFileInfo programInfo(program);
    // An ordinary user often cannot write to the program folder; the delivered profiles then stay
    // where they are, as they could not be removed after copying.
    if (programInfo.isWritable()) {
        const QStringList delivered = QDir(program).entryList({QStringLiteral("*.rom")}, QDir::Files, QDir::Name);
        for (const QString& f : delivered) {
            // The delivered file goes only after a successful copy, so a failed one leaves the
            // profile in place for the next load.
            if (qv::CopyFileSafely(program + QLatin1Char('/') + f, dir + QLatin1Char('/') + f))
                QFile::remove(program + QLatin1Char('/') + f);
        }
    }
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.rom")}, QDir::Files, QDir::Name);
    File1->clear();
    File1->addItems(files);
    FXServidor->clear();
    const QVariant friendly = ReadSetting(kMainKey, QStringLiteral("dtFriendlyName"));
    // With no friendly name stored, an empty one is written and kUseCurrent is the only entry
    // offered, whatever files the folder holds.
    if (qv::IsNull(friendly)) {
        WriteSetting(kMainKey, QStringLiteral("dtFriendlyName"), QString());
        FXServidor->addItem(kUseCurrent);
        FXServidor->setCurrentIndex(0);
        return;
    }
    int selected = -1;
    for (const QString& f : files) {
        // Cuts the four characters of ".rom": "loja.rom" is listed as "loja", and a stored
        // friendly name "loja" selects it.
        FXServidor->addItem(f.left(f.size() - 4));
        if (f == friendly.toString() + QStringLiteral(".rom"))
            selected = FXServidor->count() - 1;
    }
    FXServidor->addItem(kUseCurrent);
    // kUseCurrent is added last, so count() - 1 is its index: with two profiles and no match, the
    // count is 3 and index 2 is selected.
    FXServidor->setCurrentIndex(selected >= 0 ? selected : FXServidor->count() - 1);
}

void FrmLogin::setInputsEnabled(bool on)
{
    Text1->setEnabled(on);
    Text2->setEnabled(on);
    Command9->setEnabled(on);
    Command1->setEnabled(on);
}

// Reports a refused login. The inputs are still disabled when the box closes; Timer1 then fires
// after 400 ms, and timer1Timer enables them and puts the focus on the user name.
void FrmLogin::refuse(const QString& text, bool clearPassword)
{
    qv::MsgBox(text, qv::Mb::Critical | kSystemModal, QStringLiteral("Login"));
    if (clearPassword)
        Text2->clear();
    SetTimerInterval(Timer1, 400);
}

// Proves the credentials, opens the session, records the login and hands over to the desktop,
// stopping at the first step that fails. Failures after the proof or the opening go through
// Timer1, which makes the form usable again.
void FrmLogin::Command9_Click()
{
    // Timers and key presses run inside the waits below: one login at a time.
    if (m_loggingIn)
        return;
    m_loggingIn = true;
    // Clears m_loggingIn on each way out, early returns included. Without it a refused login would
    // block the next attempt.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_loggingIn};

    setInputsEnabled(false);
    LoginFlow flow(Text1->text(), Text2->text(), FXServidor->currentText());
    flow.LoadSession();
    LoginRefusal no = flow.ProveCredentials();
    if (!no.refused() && NotLoading) {
        // A credential-only form ends here, with no session opened and no login recorded. Both
        // fields are set before hide(), so they are complete once the form is no longer visible.
        tmpUsername = flow.user();
        tmpPassword = Encript(flow.password());
        Text2->clear();
        hide();
        return;
    }
    // Runs only on proven credentials. Afterwards no holds the refusal of whichever step failed,
    // and one check serves both.
    if (!no.refused())
        no = flow.OpenSession();
    if (no.refused()) {
        refuse(no.message, no.clearPassword);
        return;
    }

    // The login has succeeded.
    SetTimerInterval(Timer1, 0);
    // A check may already have run since loading. Resetting the count and the answer gets past the
    // guard in timer2Timer, so the check runs again with the session now open; both must be reset
    // before Timer2 is armed.
    m_versionRuns = 0;
    VersionCheck().answered = false;
    SetTimerInterval(Timer2, 1);
    DoEvents();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    QString error;
    // The session is already open, but a login that cannot be recorded does not reach the desktop:
    // the error is reported and Timer1 gives the inputs back.
    if (!flow.Record(&error)) {
        qv::ReportError(QStringLiteral("frmLogin"), QStringLiteral("Command9_Click"), 53, error);
        SetTimerInterval(Timer1, 400);
        return;
    }
    DoEvents();
    const QVariant dialer = ReadDword(qv::SettingsKey({qv::MainSettingsSection, QStringLiteral("MEN")}), QStringLiteral("LoadQvDialer"));
    if (!qv::IsEmptyOrNull(dialer) && dialer.toString().trimmed() == QLatin1String("1")) {
        // the telephony client: the result is not used and the object goes at once
        if (std::unique_ptr<QObject> client{qv::Components::CreateObject(qv::outside::DialClientClass)}) {
            // As in handOver, the password is passed on in the form Encript gives it and not as
            // typed.
            QVariantList args{QVariant::fromValue<QObject*>(Text1), Encript(flow.password()), QStringLiteral("QvDialer.General")};
            qv::CallByName(client.get(), QStringLiteral("StartAndRegister"), args);
        }
    }
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    handOver(flow);
}

// Creates the new desktop before letting go of the old one, so if creation fails m_desktop is
// unchanged and the form returns to its inputs.
void FrmLogin::handOver(const LoginFlow& flow)
{
    qv::ComponentError err;
    QObject* desktop = qv::Components::CreateObject(QStringLiteral("QvWorkbench.General"), &err);
    if (!desktop) {
        qv::ReportError(QStringLiteral("frmLogin"), QStringLiteral("Command9_Click"), err.number, err.description);
        SetTimerInterval(Timer1, 400);
        return;
    }
    // Deletion waits for the event loop, which lets a call still running in the old desktop finish
    // first.
    if (m_desktop)
        m_desktop->deleteLater();
    m_desktop = desktop;
    // The list is positional: Show receives the values in exactly this order, with this form as
    // the fifth.
    QVariantList args = {AppConnString(15), Session().database, flow.user(), Encript(flow.password()),
                         QVariant::fromValue<QObject*>(this), QStringLiteral("CONTABILIDADE")};
    const qv::ComponentError showErr = qv::CallByName(desktop, QStringLiteral("Show"), args);
    if (showErr)
        qv::ReportError(QStringLiteral("frmLogin"), QStringLiteral("Command9_Click"), showErr.number, showErr.description);
    hide();
}

// Ends the pause after a failed attempt. The timer stops itself first, so it fires once for each
// time it is armed.
void FrmLogin::timer1Timer()
{
    SetTimerInterval(Timer1, 0);
    setInputsEnabled(true);
    Text1->setFocus();
}

void FrmLogin::timer4Timer()
{
    // Must come first: Command9_Click handles events while it runs, and a timer still set to 1 ms
    // would fire again in the middle of the login.
    SetTimerInterval(Timer4, 0);
    const QVariant autologon = ReadSetting(kMainKey, QStringLiteral("Autologon"));
    // A missing value or "0" turns the automatic login off; another value, such as "1", turns it
    // on.
    if (qv::IsNull(autologon) || autologon.toString() == QLatin1String("0"))
        return;
    show();
    const QVariant pw = ReadSetting(kMainKey, QStringLiteral("dtPassword"));
    // Only the password is set, because formLoad has already filled in the user name.
    Text2->setText(qv::IsNull(pw) ? QString() : Dencript(pw.toString()));
    Command9_Click();
}

// Starts one version check for each arming: 10 ms after loading and 1 ms after a successful login.
// It switches itself off at the end, and an answer or a count of three runs stops it at the start.
void FrmLogin::timer2Timer()
{
    if (m_versionRuns >= 3 || VersionCheck().answered) {
        SetTimerInterval(Timer2, 0);
        return;
    }
    // Timer3 is armed before the check begins, so its 8 seconds cover the whole of it. Timer2
    // moves to 10 seconds so that its short interval does not fire again from the DoEvents below.
    SetTimerInterval(Timer3, 8000);
    SetTimerInterval(Timer2, 10000);
    Label5->setText(QStringLiteral("Procurando por novas versões do software ..."));
    Label5->show();
    repaint();
    DoEvents();

    const int version = ReadDatabaseVersion(AppConnString(5));
    VersionCheckState& vc = VersionCheck();
    // deleteLater keeps the old callback alive until the event loop runs, so it still exists while
    // the old checker, which was given a pointer to it, is deleted below.
    if (vc.callback)
        vc.callback->deleteLater();
    vc.callback = new General();
    delete m_checker;
    m_checker = qv::Components::CreateObject(QStringLiteral("QvUpgrade.General"));
    // Without the component nothing is checked, but the run is counted all the same.
    if (m_checker) {
        QVariantList args = {QVariant::fromValue<QObject*>(vc.callback), version};
        qv::CallByName(m_checker, QStringLiteral("Check"), args);
    }
    ++m_versionRuns;
    SetTimerInterval(Timer2, 0);
}

// Time limit of the version check: if no answer has come 8 seconds after timer2Timer armed it, the
// updater process is ended.
void FrmLogin::timer3Timer()
{
    if (VersionCheck().answered)
        return;
    SetTimerInterval(Timer3, 0);
    qv::KillProcessesByName(QStringLiteral("Upgrade.exe"));
}

// Stops both timers along with showing the text, so that neither a new check nor the time limit
// acts after the answer.
void FrmLogin::ShowVersionAnswer(const QString& text)
{
    Label5->setText(text);
    SetTimerInterval(Timer2, 0);
    SetTimerInterval(Timer3, 0);
    repaint();
}

void FrmLogin::command1Click()
{
    qv::KillProcessesByName(QStringLiteral("Upgrade.exe"));
    if (NotLoading) {
        // Credential-only: hand "no credentials" back to MakeLogin.
        hide();
        return;
    }
    // Leads through closeEvent and formUnload to EndLauncher, so cancelling the full form ends the
    // program.
    close();
}

void FrmLogin::label4Click()
{
    // Not while a login runs: the dialog changes the session connection values.
    if (m_loggingIn)
        return;
    // Sends this form behind the other windows; the dialog is created without a parent and would
    // not be kept above it.
    lower();
    const QString entry = FXServidor->currentText();
    // An entry starting with "(Usar" stands for the current settings and names no profile file, so
    // there is nothing to apply.
    if (!entry.startsWith(QStringLiteral("(Usar"))) {
        QString error;
        // The dialog opens only if the chosen profile was applied; otherwise it would show the
        // values of another connection under that choice.
        if (!ApplyProfile(entry, true, &error)) {
            qv::ReportError(QStringLiteral("frmLogin"), QStringLiteral("Label4_Click"), 53, error);
            return;
        }
    }
    auto* dlg = new FrmDefinicoes();
    // MainForm is a QPointer and turns null if this form is destroyed before the dialog.
    dlg->MainForm = this;
    dlg->show();
}

// Shuts down in order: the shared connection is closed, the fault log component checks its
// reports, and only then does the launcher end. A component that cannot be created is passed over.
void FrmLogin::Terminar()
{
    qv::db::Connection& shared = DataSqlServer();
    if (shared.State() != 0)
        shared.Close();
    if (QObject* reporter = qv::Components::CreateObject(QStringLiteral("QvFaultLog.General"))) {
        QVariantList none;
        qv::CallByName(reporter, QStringLiteral("CheckReports"), none);
        delete reporter;
    }
    EndLauncher();
}

// Unlike Terminar, this takes the way of an ordinary close: a credential-only form is just hidden,
// while the full form ends the launcher through formUnload.
void FrmLogin::Terminate()
{
    close();
}

// Answers each request with the same message and changes nothing; the three values are accepted
// but not used.
void FrmLogin::ModificarResolucao(int width, int height, int bits)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(bits);
    qv::MsgBox(QStringLiteral("Modo gráfico não suportado"), kSystemModal, windowTitle());
}

void FrmLogin::formUnload()
{
    // The form survives its close, so a second close event can arrive; the flag keeps the launcher
    // from being ended twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    SetTimerInterval(Timer2, 0);
    Text1->clear();
    if (!NotLoading)
        EndLauncher();
}

void FrmLogin::closeEvent(QCloseEvent* e)
{
    // A credential-only form belongs to a running program, so closing it hides it and must not
    // reach formUnload.
    if (NotLoading) {
        hide();
        e->accept();
        return;
    }
    formUnload();
    e->accept();
}

bool FrmLogin::eventFilter(QObject* obj, QEvent* e)
{
    // Selecting waits for the next pass of the event loop, because the edit still has to handle
    // this focus event and could change the selection. With Text1 as context, the call is dropped
    // if the edit is gone.
    if (obj == Text1 && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
    if ((obj == Text1 || obj == Text2) && e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The login starts after the key event has been fully handled, since it runs waits of its
        // own. If the OK button has started one already, m_loggingIn turns this call away.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            QTimer::singleShot(0, this, &FrmLogin::Command9_Click);
    }
    if (obj == Image7 && e->type() == QEvent::MouseButtonPress) {
        // The handle is null until the native window exists. The press counts as handled in either
        // case.
        if (windowHandle())
            windowHandle()->startSystemMove();
        return true;
    }
    if (obj == Label4 && e->type() == QEvent::MouseButtonRelease) {
        label4Click();
        return true;
    }
    // The focus and key events above also come through here, so the edits still process them as
    // usual.
    return QWidget::eventFilter(obj, e);
}

} // namespace launcher
