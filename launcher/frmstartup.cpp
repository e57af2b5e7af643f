// frmStartUP: the first-run settings wizard.
#include "frmstartup.h"
#include "frmlogin.h"
#include "launchersettings.h"
#include "modcomdlg.h"
#include "modgeneral.h"
#include "prompter.h"
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace launcher {

// Builds a six-page wizard and walks the user through it page by page, holding the input in the
// line edits until the end. Pages 2 to 5 carry the fields, while pages 1 and 6 are text.
// command1Click and command3Click move one page at a time and switch the buttons to match the page
// reached. command2Click, enabled on page 6, saves the fields, opens the login form and closes the
// wizard. closeEvent reads m_finished to tell that ending from an early close, which ends the
// launcher.
FrmStartUP::FrmStartUP(QWidget* parent)
    : WizardFrame(QStringLiteral("Configurações Iniciais"), QStringLiteral("Configurações Iniciais..."), 6, parent)
{
    setObjectName(QStringLiteral("frmStartUP"));
    // Qt deletes the form once a close is accepted, so it has to be created with new, and a plain
    // pointer kept by the caller dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Adds one caption and edit row. Both widgets are children of the page, which therefore owns
    // and deletes them. The caption spans x 20 to 170 and the edit 175 to 405, so a long caption
    // has 150 pixels before it is cut. The name becomes the objectName and is read as Latin-1.
    auto field = [this](int page, const QString& caption, const char* name, int y, const QString& text) {
        auto* l = new QLabel(caption, Page(page));
        l->setGeometry(20, y, 150, 22);
        auto* e = new QLineEdit(Page(page));
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(175, y, 230, 22);
        e->setText(text);
        return e;
    };
    // Grey help text under a field: a row at y 85 is 22 high and ends at 107, so its hint goes at
    // 110. The default height suits one line; texts that wrap pass 40.
    auto hint = [this](int page, const QString& text, int y, int h = 20) {
        AddText(page, text, y, h)->setStyleSheet(QStringLiteral("color:gray;"));
    };
    QString support = QStringLiteral("Em caso de dúvida sobre as configurações iniciais contacte a linha de apoio da Quorvel");
    // The number is added when the deployment has one. The full stop comes last, so the sentence
    // ends properly with or without it.
    if (!Deploy().supportLine.isEmpty())
        support += QStringLiteral(" pelo número ") + Deploy().supportLine;
    support += QLatin1Char('.');

    AddText(1, QStringLiteral("Bemvindo ao QV Gestão Software, Sistemas Avançado de Gestão."), 0, 22);
    AddText(1, QStringLiteral("Este assistente irá ajudá-lo a configurar as definições iniciais do seu sistema."), 40, 40);
    AddText(1, QStringLiteral("Depois de finalizar as configurações iniciais poderá trabalhar correctamente com o QV "
                              "Gestão Software."),
            90, 40);
    AddText(1, QStringLiteral("Clique em \"Seguinte\" para iniciar as configurações iniciais."), 150);

    AddHeading(2, QStringLiteral("Servidor de Dados SQL"));
    AddText(2, QStringLiteral("Em primeiro lugar o QV Gestão Software necessita de saber qual o servidor e base de dados "
                              "que fornecem os dados necessários para que a aplicação possa funcionar correctamente."),
            28, 50);
    FXServer = field(2, QStringLiteral("Servidor:"), "FXServer", 85, QStringLiteral("(local)"));
    hint(2, QStringLiteral("Ex: \"servidor\". Se o servidor de dados estiver neste computador coloque \"(local)\"."), 110);
    FXDatabase = field(2, QStringLiteral("Base de Dados:"), "FXDatabase", 140, QStringLiteral("Contabilidade_qv"));
    hint(2, QStringLiteral("Aqui deve colocar o nome da base de dados do servidor SQL."), 165);
    hint(2, support, 215, 40);

    AddHeading(3, QStringLiteral("Credênciais Administrativas - Servidor SQL"));
    AddText(3, QStringLiteral("O Assistente precisa de saber qual o utilizador e palavra-passe com credênciais "
                              "administrativas para que a aplicação possa ligar ao servidor de dados."),
            28, 50);
    FXUtilizador = field(3, QStringLiteral("Utilizador:"), "FXUtilizador", 85, QStringLiteral("sa"));
    hint(3, QStringLiteral("Normalmente o utilizador \"sa\", do motor de dados SQL, tem as permissões necessárias."), 110);
    // Prefilled from the deployment settings, so leaving the field untouched saves that value on
    // "Finalizar". The password echo mode changes the display; text() still returns the real
    // characters.
    FXPassword = field(3, QStringLiteral("Palavra-passe:"), "FXPassword", 140, Deploy().defaultAdminPassword);
    FXPassword->setEchoMode(QLineEdit::Password);
    hint(3, support, 215, 40);

    AddHeading(4, QStringLiteral("Templates de Impressão"));
    AddText(4, QStringLiteral("Indique agora qual a localização dos ficheiros com os templates de impressão."), 28, 22);
    AddText(4, QStringLiteral("Os templates de impressão são ficheiros do tipo WORD que guardam as suas preferências e "
                              "definições sobre o formatação das impressões que serão realizadas pelo QV Gestão "
                              "Software."),
            52, 50);
    FXTemplates = field(4, QStringLiteral("Templates de Impressão:"), "FXTemplates", 110, QString());
    // Narrows the edit from the usual 230 to 200 so that it ends at x 375 and leaves room for the
    // button at 380.
    FXTemplates->setGeometry(175, 110, 200, 22);
    Command4 = new QPushButton(QStringLiteral("Procurar"), Page(4));
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setGeometry(380, 109, 80, 24);
    Command4->setAutoDefault(false);
    hint(4, QStringLiteral("Se não indicar a localização dos templates de impressão, o QV Gestão Software irá utilizar "
                           "uma formatação automática."),
         140, 40);
    hint(4, support, 215, 40);

    AddHeading(5, QStringLiteral("Actualizações Automáticas - UPGRADES"));
    AddText(5, QStringLiteral("O assistente precisa agora de saber as definições de acesso aos UPGRADES."), 24, 20);
    AddText(5, QStringLiteral("Para que possa ter sempre a última versão do QV Gestão Software instalada no seu sistema, a "
                              "Quorvel tem um serviço especial de UPGRADING. Este serviço permite a instalação cómoda, "
                              "rápida e segura de novas funcionalidades e tecnologias."),
            44, 56);
    AddText(5, QStringLiteral("Para ter acesso aos UPGRADES é necessário que indique um utilizador e a palavra-passe."), 100, 20);
    FXUpgradesUsername = field(5, QStringLiteral("Utilizador:"), "FXUpgradesUsername", 125, QString());
    hint(5, QStringLiteral("Normalmente o utilizador \"sa\", do motor de dados SQL, tem as permissões necessárias."), 148);
    FXUpgradesPassword = field(5, QStringLiteral("Palavra-passe:"), "FXUpgradesPassword", 172, QString());
    FXUpgradesPassword->setEchoMode(QLineEdit::Password);
    AddText(5, QStringLiteral("IMPORTANTE: se não definir um utilizador válido, não poderá receber actualizações do QV "
                              "Gestão Software."),
            215, 40);

    AddHeading(6, QStringLiteral("Configurações Iniciais concluídas!"));
    AddText(6, QStringLiteral("Foram recolhidas todas as informações necessárias para poder começar a utilizar o QV Gestão."),
            40, 40);
    AddText(6, QStringLiteral("Clique em \"Finalizar\" para começar a utilizar o QV Gestão agora!"), 100);

    // Connected after the pages are built because Command4 is created on page 4. Command1 goes
    // forward, Command2 finishes, Command3 goes back and Command4 picks the templates folder.
    connect(Command1, &QPushButton::clicked, this, &FrmStartUP::command1Click);
    connect(Command2, &QPushButton::clicked, this, &FrmStartUP::command2Click);
    connect(Command3, &QPushButton::clicked, this, &FrmStartUP::command3Click);
    connect(Command4, &QPushButton::clicked, this, &FrmStartUP::command4Click);
}

// Goes forward one page without checking what was typed, so fields can be left empty. The guard
// makes a call on page 6 do nothing. Any step forward lands on page 2 or later, which is why
// Command3 can be enabled unconditionally.
void FrmStartUP::command1Click()
{
    const int page = CurrentPage();
    if (page < 1 || page > 5)
        return;
    ShowPage(page + 1);
    Command3->setEnabled(true);
    // Going from page 5 to 6 turns "next" off and "finish" on; command3Click reverses this pair
    // when page 6 is left.
    if (page + 1 == 6) {
        Command1->setEnabled(false);
        Command2->setEnabled(true);
    }
}

// Goes back one page and does nothing on page 1. From page 3 the target is 2, so Command3 stays
// enabled; from page 2 the target is 1 and it is disabled.
void FrmStartUP::command3Click()
{
    const int page = CurrentPage();
    if (page < 2)
        return;
    ShowPage(page - 1);
    Command3->setEnabled(page - 1 > 1);
    // Here page is still the number before the step, so this tests for leaving the last page, not
    // for reaching it.
    if (page == 6) {
        Command1->setEnabled(true);
        Command2->setEnabled(false);
    }
}

// Asks for a file but keeps its folder: the user picks any file inside the templates folder and
// the file name is dropped. A cancelled choice comes back empty and leaves the field as it was.
void FrmStartUP::command4Click()
{
    QVariant folder = QStringLiteral("/");
    const QString file = modComDlg::OpenFileName(folder, QStringLiteral("Template de Impressão"),
                                                 QStringLiteral("Todos os ficheiros"), QStringLiteral("*.*"));
    if (file.isEmpty())
        return;
    // Finds the last separator, accepting both slash kinds. For "/srv/templates/a.dot" cut is 14
    // and the field gets "/srv/templates", without a trailing slash. A text with no separator
    // leaves cut at -1 and is taken whole.
    int cut = -1;
    for (int i = file.size() - 1; i >= 0; --i) {
        if (file.at(i) == QLatin1Char('\\') || file.at(i) == QLatin1Char('/')) {
            cut = i;
            break;
        }
    }
    FXTemplates->setText(cut >= 0 ? file.left(cut) : file);
}

// Finishes the wizard. The order matters: save first, so the login form loads with the new
// settings already handed over, then set the flag, show the login and close.
void FrmStartUP::command2Click()
{
    // The texts go over as typed, untrimmed. All seven arguments are strings, so the compiler
    // won't catch two that are swapped; keep the order in step with SaveSetupValues.
    SaveSetupValues(FXServer->text(), FXDatabase->text(), FXUtilizador->text(), FXPassword->text(),
                    FXTemplates->text(), FXUpgradesUsername->text(), FXUpgradesPassword->text());

    // Must be set before close(), because closeEvent runs inside that call and would otherwise end
    // the launcher just as the login form appears.
    m_finished = true;
    // Showing the login before closing keeps a window visible throughout, which matters under Qt's
    // default of quitting when the last window closes.
    FrmLogin::Load()->show();
    close();
}

void FrmStartUP::closeEvent(QCloseEvent* e)
{
    e->accept();
    // Closed before "Finalizar": nothing written, no other window.
    if (!m_finished)
        EndLauncher();
}

} // namespace launcher
