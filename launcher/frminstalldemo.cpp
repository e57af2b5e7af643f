// frmInstallDemo: the demonstration database wizard.
#include "frminstalldemo.h"
#include "archivefiling.h"
#include "archivestore.h"
#include "smtptransport.h"
#include "frmlogin.h"
#include "launchersettings.h"
#include "modgeneral.h"
#include "demodatabase.h"
#include "launcherstore.h"
#include "logins.h"
#include "prompter.h"
#include "safefile.h"
#include "schema.h"
#include "shell.h"
#include "textfile.h"
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace launcher {

namespace {

// Takes a first run through four pages: a welcome, the server credentials, the build and the
// closing page. Command1 probes the server with the values of page 2 and then runs DoInstallDB,
// which opens or builds the database, finishes it and adds the roles, the read-only login and the
// archive documents. Command2 then stores the settings and opens the login form. target() and
// admin() read the fields afresh at each call, so no connection values are kept between steps.
// m_building and m_finished tell closeEvent whether a close interrupts a build, ends the launcher
// or simply follows a completed setup.
const QString kCaption = QStringLiteral("Configurações Iniciais (versão SQL)");

// Used when the failure is not a refusal of the credentials, so that the user looks at the server
// and not at the password; a caller can append the error detail.
QString ServerMessage()
{
    return QStringLiteral("Não foi possível ligar ao servidor de dados.");
}

QString RefusedMessage()
{
    return QStringLiteral("Não foi possível ligar ao servidor de dados. Utilizador ou palavra-pass inválida.");
}

// The text of a failing batch, for the error report.
QString BatchText(const qv::db::SchemaResult& r)
{
    // Batch numbers count from 1, so zero or less, like an empty script name, means that there is
    // no batch to quote.
    if (r.script.isEmpty() || r.batch <= 0)
        return QString();
    QFile f(qv::db::SchemaRunner::ScriptsDir() + QLatin1Char('/') + r.script);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The number has a meaning only against SchemaRunner's own way of cutting a script, so the
    // file is split with Batches and not by hand.
    const QStringList batches = qv::db::SchemaRunner::Batches(QString::fromUtf8(f.readAll()));
    // Batch 3 is read at index 2. A number beyond the list gives an empty text instead of an index
    // out of range.
    return r.batch <= batches.size() ? batches.at(r.batch - 1).trimmed() : QString();
}

} // namespace

// Creates the widgets of all four pages at once. Those of page 2 live as long as the wizard, which
// lets target() read them while page 3 or 4 is showing.
FrmInstallDemo::FrmInstallDemo(QWidget* parent)
    : WizardFrame(kCaption, QStringLiteral("Configurações Iniciais (versão SQL) ..."), 4, parent)
{
    setObjectName(QStringLiteral("frmInstallDemo"));
    // The wizard is deleted once a close is accepted, so it has to be created with new, and
    // nothing may use it after that.
    setAttribute(Qt::WA_DeleteOnClose);

    AddText(1, QStringLiteral("Bemvindo ao QV Gestão Software, Sistemas Avançado de Gestão Comercial para pequenas e "
                              "médias empresas."),
            0, 40);
    AddText(1, QStringLiteral("Durante as configurações iniciais serão executadas as seguintes tarefas:"), 60);
    AddText(1, QStringLiteral("1 - Instalação/verificação do Servidor de Dados SQL;"), 90);
    AddText(1, QStringLiteral("2 - Construção de uma base de dados de demonstração;"), 115);
    AddText(1, QStringLiteral("Clique em \"Seguinte\" para iniciar as configurações iniciais."), 160);

    AddHeading(2, QStringLiteral("Ligar ao Servidor SQL"));
    AddText(2, QStringLiteral("O Assistente precisa de saber o nome de utilizador e palavra-passe com credênciais "
                              "administrativas do servidor SQL, existente no seu computador, para que seja possível "
                              "criar uma base de dados de demonstração."),
            28, 50);
    // Puts a caption and its edit on one row of page 2 and returns the edit for the member
    // pointer. Rows are 30 pixels apart, except that the password row starts at 165 to leave room
    // for the grey hint at 140.
    auto field = [this](const QString& caption, const char* name, int y) {
        auto* l = new QLabel(caption, Page(2));
        l->setGeometry(20, y, 110, 22);
        auto* e = new QLineEdit(Page(2));
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(140, y, 220, 22);
        return e;
    };
    // "(local)" builds the embedded database; a server name builds it on that PostgreSQL server.
    FXServidor = field(QStringLiteral("Servidor:"), "FXServidor", 85);
    FXServidor->setText(QStringLiteral("(local)"));
    FXUtilizador = field(QStringLiteral("Utilizador:"), "FXUtilizador", 115);
    FXUtilizador->setText(QStringLiteral("sa"));
    AddText(2, QStringLiteral("Normalmente o utilizador \"sa\", do motor de dados SQL, tem as permissões necessárias."),
            140, 20)
        ->setStyleSheet(QStringLiteral("color:gray;"));
    FXPassword = field(QStringLiteral("Palavra-passe:"), "FXPassword", 165);
    FXPassword->setEchoMode(QLineEdit::Password);
    // Only a proposal: target() takes whatever the field holds at the moment of the click.
    FXPassword->setText(Deploy().demoPassword);
    QString support = QStringLiteral("Em caso de dúvida contacte a linha de apoio da Quorvel");
    // Without a support number the sentence ends after the name; the full stop is added below in
    // both cases.
    if (!Deploy().supportLine.isEmpty())
        support += QStringLiteral(" pelo número ") + Deploy().supportLine;
    AddText(2, support + QLatin1Char('.'), 200, 40)->setStyleSheet(QStringLiteral("color:gray;"));

    AddHeading(3, QStringLiteral("Construindo a base de dados de demostração"));
    AddText(3, QStringLiteral("Neste momento está a ser construída uma base de dados de demonstração do QV Gestão "
                              "Software."),
            28, 40);
    // The order must match SchemaRunner::ScriptNames(), because DoInstallDB uses a script's index
    // in that list as the index into Pic.
    const QString steps[4] = {QStringLiteral("- Criação de Tabelas"), QStringLiteral("- Registando Views"),
                              QStringLiteral("- Registando Stored Procedures"),
                              QStringLiteral("- Introduzindo Dados  (esta operação pode levar alguns minutos)")};
    for (int i = 0; i < 4; ++i) {
        Pic[i] = new QLabel(Page(3));
        // The object names count from 1 and the array from 0, so Pic[0] is named "Pic(1)".
        Pic[i]->setObjectName(QStringLiteral("Pic(%1)").arg(i + 1));
        // For i = 3 the mark's top is 75 + 72 = 147 and its caption's is 144. The 3 pixels centre
        // a mark 16 high beside a caption 22 high.
        Pic[i]->setGeometry(20, 75 + i * 24, 16, 16);
        auto* l = new QLabel(steps[i], Page(3));
        l->setGeometry(42, 72 + i * 24, 420, 22);
    }
    AddText(3, QStringLiteral("Evolução..."), 175);
    ProgressBar1 = new QProgressBar(Page(3));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(10, 198, 470, 18);
    AddText(3, QStringLiteral("Aguarde alguns momentos ..."), 225);

    AddHeading(4, QStringLiteral("Configurações Iniciais concluídas!"));
    AddText(4, QStringLiteral("Foram efectuadas todas as operações necessárias para poder começar a utilizar o QV "
                              "Gestão Software."),
            40, 40);
    AddText(4, QStringLiteral("Clique em \"Finalizar\" para começar a utilizar o QV Gestão agora!"), 100);

    connect(Command1, &QPushButton::clicked, this, &FrmInstallDemo::command1Click);
    connect(Command2, &QPushButton::clicked, this, &FrmInstallDemo::command2Click);
    connect(Command3, &QPushButton::clicked, this, &FrmInstallDemo::command3Click);
}

// The answer follows the text of FXServidor at the time of the call, so editing the server name
// between two clicks can change the path taken.
bool FrmInstallDemo::isSqlite() const
{
    return target().backend() == qv::db::Backend::SQLite;
}

// Connection values of the demonstration database itself. The catalog is fixed, and the user and
// the password are passed on exactly as typed.
qv::db::ConnectionValues FrmInstallDemo::target() const
{
    qv::db::ConnectionValues v;
    v.securityInfo = QStringLiteral("False");
    v.user = FXUtilizador->text();
    v.password = FXPassword->text();
    v.initialCatalog = DemoCatalog();
    // A blank or all-space name falls back to "(local)", and other names lose their outer spaces:
    // " srv1 " becomes "srv1".
    v.dataSource = FXServidor->text().trimmed().isEmpty() ? QStringLiteral("(local)") : FXServidor->text().trimmed();
    v.connectTimeout = 15;
    return v;
}

// PostgreSQL creates a database from a session on another, existing one, so its administrator
// connects to the maintenance database "postgres". For the embedded database the result equals
// target().
qv::db::ConnectionValues FrmInstallDemo::admin() const
{
    qv::db::ConnectionValues v = target();
    if (v.backend() == qv::db::Backend::PostgreSQL)
        v.initialCatalog = QStringLiteral("postgres");
    return v;
}

// From page 1 the build is tried straight away with the proposed values; page 2 comes up only if
// the server refuses them. A click there repeats the same steps with what the user has typed.
void FrmInstallDemo::command1Click()
{
    const int page = CurrentPage();
    if (page != 1 && page != 2)
        return;
    // All three go off before the first wait, because events are still handled in DoEvents and a
    // second click could otherwise start another build.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Command3->setEnabled(false);

    // Connection test: the server must accept the administrator's credentials.
    bool build = false;
    {
        qv::db::Connection c;
        // On a server the demonstration database may not exist yet, so the credentials are tried
        // against the maintenance database. The embedded one has only its own file to try.
        const qv::db::ConnectionValues probe = isSqlite() ? target() : admin();
        OpenOutcome o = OpenClassified(c, qv::db::BuildConnectionString(probe));
        if (isSqlite() && o == OpenOutcome::Unreachable && !QFileInfo::exists(probe.sqliteFile()))
            o = OpenOutcome::Opened; // nothing to log in to yet: the build creates the file
        // One retry after a pause gives a server that is still starting the time to answer. Of the
        // second result only a refusal counts: a server that stays unreachable goes on to
        // DoInstallDB, whose messages are more exact.
        if (o == OpenOutcome::Unreachable) {
            LauncherWait(5);
            c.Close();
            o = OpenClassified(c, qv::db::BuildConnectionString(probe));
            if (o != OpenOutcome::Refused)
                o = OpenOutcome::Opened; // the build tells what is wrong
        }
        switch (o) {
        case OpenOutcome::Opened:
            build = true;
            break;
        case OpenOutcome::Refused:
            // Coming from page 1 the user has typed nothing yet, so the page simply appears; the
            // message is kept for credentials entered on page 2.
            ShowPage(2);
            if (page == 2)
                qv::MsgBox(QStringLiteral("Palavra-passe ou utilizador inválidos."), qv::Mb::Critical, windowTitle());
            break;
        default:
            break;
        }
        // The probe ends here so that it holds no connection while DoInstallDB works with its own.
        c.Close();
    }
    if (!build) {
        Command1->setEnabled(true);
        // Going back makes sense only from page 2, which is also the current page after a refusal
        // on page 1.
        Command3->setEnabled(CurrentPage() == 2);
        return;
    }
    ShowPage(3);
    // Lets page 3 paint before DoInstallDB occupies this thread.
    DoEvents();
    if (DoInstallDB()) {
        ShowPage(4);
        Command2->setEnabled(true);
        Command1->setEnabled(false);
        Command3->setEnabled(false);
    } else {
        // The fields of page 2 keep their text, so the next click on page 1 tries the same server
        // and user again.
        ShowPage(1);
        Command1->setEnabled(true);
        Command3->setEnabled(false);
        Command2->setEnabled(false);
    }
}

void FrmInstallDemo::command3Click()
{
    if (CurrentPage() == 2) {
        ShowPage(1);
        Command3->setEnabled(false);
    }
}

// Tries to open the database first and builds only when that does not succeed or finds it empty; a
// complete one goes straight to the finishing steps. Each false return has already shown its own
// message, so the caller only has to change the page.
bool FrmInstallDemo::DoInstallDB()
{
    const qv::db::ConnectionValues t = target();
    qv::db::Connection c;
    OpenOutcome o = OpenClassified(c, qv::db::BuildConnectionString(t));
    if (o == OpenOutcome::Refused) {
        qv::MsgBox(RefusedMessage(), qv::Mb::Information, windowTitle());
        return false;
    }
    // A database under the name is ready only with the completion mark: an empty one (a build that was
    // stopped) is built into, one with some of the tables is refused and never dropped.
    bool empty = false;
    // Only an open database can be inspected. Unreachable is no error yet, since it is also the
    // outcome for a database that does not exist, and it leads to the build below.
    if (o == OpenOutcome::Opened) {
        QString error;
        switch (qv::db::SchemaRunner::Inspect(c, &error)) {
        case qv::db::SchemaState::Ready:
            break;
        case qv::db::SchemaState::Empty:
            empty = true;
            // CreateDatabase works from connection values and not from c, which is opened again
            // once the build is done.
            c.Close();
            break;
        case qv::db::SchemaState::Partial:
            qv::MsgBox(qv::db::SchemaRunner::PartialMessage(t.initialCatalog), qv::Mb::Critical, windowTitle());
            return false;
        case qv::db::SchemaState::Failed:
            qv::MsgBox(ServerMessage() + QStringLiteral("\n\n") + error, qv::Mb::Information, windowTitle());
            return false;
        }
    }
    if (o != OpenOutcome::Opened || empty) {
        if (!isSqlite()) {
            // The server must answer the administrator before anything is created.
            qv::db::Connection a;
            const OpenOutcome ao = OpenClassified(a, qv::db::BuildConnectionString(admin()));
            a.Close();
            if (ao == OpenOutcome::Refused) {
                qv::MsgBox(RefusedMessage(), qv::Mb::Information, windowTitle());
                return false;
            }
            if (ao != OpenOutcome::Opened) {
                qv::MsgBox(ServerMessage(), qv::Mb::Information, windowTitle());
                return false;
            }
        }
        // A new database, built whole or not at all: a failed build leaves nothing behind.
        m_building = true;
        for (QLabel* p : Pic)
            p->setText(QStringLiteral("▸"));
        // One step for each of the four scripts. CreateDatabase runs them in a single call, so the
        // bar goes from 0 straight to 4.
        ProgressBar1->setRange(0, 4);
        ProgressBar1->setValue(0);
        repaint();
        // m_building must be set by now: a close event delivered here or during the build reaches
        // closeEvent, which asks for confirmation only while it is set.
        DoEvents();
        const qv::db::SchemaResult r = qv::db::SchemaRunner::CreateDatabase(t, admin());
        m_building = false;
        if (r.failed()) {
            // Turns the failing script into marks. If the third one failed, the index is 2 and the
            // marks read ✓, ✓, ▸ and blank: two done, one stopped, one not started.
            int failed = qv::db::SchemaRunner::ScriptNames().indexOf(r.script);
            for (int i = 0; i < 4; ++i)
                Pic[i]->setText(failed < 0 || i < failed ? QStringLiteral("✓") : (i == failed ? QStringLiteral("▸") : QString()));
            qv::MsgBox(QStringLiteral("Ocorreu um erro durante o processo de instalação da base de dados de "
                                      "demonstração.\n\n")
                           + r.message + QStringLiteral("\n\n") + BatchText(r),
                       qv::Mb::Critical, windowTitle());
            return false;
        }
        for (QLabel* p : Pic)
            p->setText(QStringLiteral("✓"));
        ProgressBar1->setValue(4);
        repaint();
        // c has been closed or was not open until now. The steps below need it on the database
        // just built, so a failure to open it ends the run.
        if (OpenClassified(c, qv::db::BuildConnectionString(t)) != OpenOutcome::Opened) {
            qv::MsgBox(ServerMessage(), qv::Mb::Information, windowTitle());
            return false;
        }
    }
    // Its own key, then its own invoices finalised, numbered and signed as any other: on a new database, and
    // on a complete one whose finishing a stopped run never recorded. Another wizard finishing it at the same
    // time is waited for, and its work found done.
    QString why;
    if (!FinishDemoDatabase(c, &why)) {
        // Closed before the message, so that no connection is held while the box waits for the
        // user.
        c.Close();
        qv::MsgBox(QStringLiteral("Não foi possível concluir a base de dados de demonstração.\n\n") + why
                       + QStringLiteral("\n\nExecute de novo o assistente para a concluir."),
                   qv::Mb::Critical, windowTitle());
        return false;
    }
    // The result is not looked at: finishDatabase clears the errors of its steps, and a role or
    // document that could not be added does not make the database unusable for the login.
    finishDatabase(c);
    // Read while c is still open and shown after it is closed. The notice takes the place of the
    // success message, and the result stays true.
    const QString notice = ForeignKeyNotice(c);
    c.Close();
    if (!notice.isEmpty()) {
        qv::MsgBox(notice, qv::Mb::Exclamation, windowTitle());
        return true;
    }
    qv::MsgBox(QStringLiteral("Base de dados criada com sucesso!"), qv::Mb::Information, windowTitle());
    return true;
}

// Roles, the read-only login and the administrator's user row; an existing one is passed over.
bool FrmInstallDemo::finishDatabase(qv::db::Connection& c)
{
    // Within this method the name hides admin(): here it is the user name as typed, not a set of
    // connection values.
    const QString admin = FXUtilizador->text();
    qv::db::Logins::GrantRole(c, admin, QStringLiteral("nao_faz_nada"));
    qv::db::Logins::GrantRole(c, admin, QStringLiteral("qv_nothing"));
    // An existing login keeps its password, as the deployment's is used only on creation. The role
    // below is granted in both cases.
    if (!qv::db::Logins::Exists(c, QStringLiteral("datareader")))
        qv::db::Logins::Create(c, QStringLiteral("datareader"), Deploy().dataReaderPassword);
    qv::db::Logins::GrantRole(c, QStringLiteral("datareader"), QStringLiteral("db_denydatawriter"));
    // Errors left by the steps above are dropped, so that they are not taken for errors of the
    // next one.
    c.ClearErrors();

    // The administrator who built the database can log in to it.
    EnsureAdministratorUser(c, admin); // a failure leaves the row to the security console
    c.ClearErrors();

    // The demonstration archive: the storage root defaults to <data root>/ArquivoDocumental, and the
    // demonstration contact's documents are filed there once.
    QString root = ReadText(kMainKey, QStringLiteral("ArquivoDocumental"));
    // A configured folder is kept. Only an empty value takes the default, which is stored at once
    // so that later reads find the root used here.
    if (root.isEmpty()) {
        root = qv::archive::DefaultStorageRoot();
        WriteSetting(kMainKey, QStringLiteral("ArquivoDocumental"), root);
    }
    qv::MakeFolder(root, qv::SharedDirMode);
    qv::archive::FileDemoDocuments(c, root, DemoArchiveContact(), admin);
    c.ClearErrors();
    return true;
}

// Writes the settings first and opens the login form last, because that form reads them while it
// loads. Apart from SaveSetupValues and RootClass, values already stored are left as they are.
void FrmInstallDemo::command2Click()
{
    const qv::db::ConnectionValues t = target();
    const QString server = isSqlite() ? QStringLiteral("(Local)") : t.dataSource;
    SaveSetupValues(server, DemoCatalog(), FXUtilizador->text(), FXPassword->text(), QString(),
                    QStringLiteral("demonstracao"), Deploy().demoUpgradesPassword);
    // the class that opens a related contact from the member record
    WriteSetting(kMainKey, QStringLiteral("RootClass"), QStringLiteral("QvContacts.General"));
    // The demonstration mails to a mailbox on this machine (see the README); stored values stay.
    if (!HasSetting(qv::mail::EmailKeyPath(), QStringLiteral("Servidor"))) {
        // Servidor stands for the whole group: if it is stored, none of the four values is
        // written, and a configured server does not end up with the demonstration's sender.
        WriteSetting(qv::mail::EmailKeyPath(), QStringLiteral("Emissor"), QStringLiteral("Quorvel Demonstração"));
        WriteSetting(qv::mail::EmailKeyPath(), QStringLiteral("EmissorEmail"), QStringLiteral("geral@quorvel-demo.pt"));
        WriteSetting(qv::mail::EmailKeyPath(), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
        WriteSetting(qv::mail::EmailKeyPath(), QStringLiteral("TCPPort"), QStringLiteral("2525"));
    }
    // The search definitions' restricted-access password, scrambled in the section DataServer names.
    const QString definir = Deploy().definirCamposPassword;
    if (!definir.isEmpty() && !HasSetting(kMainKey, QStringLiteral("DefinirCamposPassword"))) {
        const QString scrambled = Encript(definir);
        // An empty result from Encript is not stored, so the setting stays absent and a later run
        // can still write it.
        if (!scrambled.isEmpty())
            WriteSetting(kMainKey, QStringLiteral("DefinirCamposPassword"), scrambled);
    }

    // The SAF-T producer's identity and a signing key of the demonstration's own (owner-only file).
    if (!HasSetting(kMainKey, QStringLiteral("SAFT_ProductCompanyTaxID"))) {
        // The tax number decides for all three values, so a telephone or e-mail is not added to an
        // identity that someone has already set.
        WriteSetting(kMainKey, QStringLiteral("SAFT_ProductCompanyTaxID"), QStringLiteral("509999999"));
        WriteSetting(kMainKey, QStringLiteral("SAFT_Telephone"), QStringLiteral("210000000"));
        WriteSetting(kMainKey, QStringLiteral("SAFT_Email"), QStringLiteral("apoio@quorvel-demo.pt"));
    }
    if (!HasSetting(kMainKey, QStringLiteral("Armazem")))
        WriteSetting(kMainKey, QStringLiteral("Armazem"), QStringLiteral("1"));
    // A database finished on another machine: this one gets a key of its own.
    QString why;
    // A failure is only reported; the settings are already written and the login form opens all
    // the same.
    if (!MakeDemoSigningKey(&why))
        qv::MsgBox(why, qv::Mb::Information, windowTitle());

    // Has to come before close(): closeEvent would otherwise end the launcher just after the login
    // form has been shown.
    m_finished = true;
    FrmLogin::Load()->show();
    close();
}

void FrmInstallDemo::closeEvent(QCloseEvent* e)
{
    // The flag is set only around CreateDatabase and the repaint before it, so the question
    // appears only for a close that arrives during a build.
    if (m_building) {
        const int answer = qv::MsgBox(QStringLiteral("Neste momento está em curso a construção da base de dados de "
                                                     "demonstração.\n\nDeseja abortar a instalação?"),
                                      int(qv::Mb::YesNo) | qv::Mb::Question, windowTitle());
        if (answer != qv::Mb::Yes) {
            // Ignoring the event keeps the window open, and the build goes on with m_building
            // still set.
            e->ignore();
            return;
        }
        m_building = false;
        DoEvents();
        e->accept();
        EndLauncher();
        return;
    }
    e->accept();
    // Closed before "Finalizar": nothing was written and no other window opens.
    if (!m_finished)
        EndLauncher();
}

} // namespace launcher
