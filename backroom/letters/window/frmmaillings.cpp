/*
 * Runs a wizard dialog that writes letters from the user's own templates, or builds and reopens
 * batches of system notices. The current page of one stacked widget steers it: the navigation
 * buttons look that page up on a click to decide what to check, where to go and which buttons to
 * enable. The choices for letters stay in the widgets, m_folder and strView until finish() gathers
 * them into one request for Abrir_Personalizado. The batch pages are driven by batchNext,
 * batchBack, finishNewBatch and finishLastBatch. Contacto_ID has to be set before the window is
 * shown, because Form_Load reads it then. Closing puts the wizard back at its start, so the same
 * window can be shown again.
 */
#include "frmmaillings.h"
#include "safefile.h"
#include "components.h"
#include "console.h"
#include "dataenv.h"
#include "faultlog.h"
#include "letterrun.h"
#include "lettertemplates.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "prompter.h"
#include "searchpick.h"
#include "mailingbatch.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace letters {

namespace {

// Doubles as the window's object name and as the module named in error reports, so a change here
// alters both.
const QString kModule = QStringLiteral("frmMaillings");
// Also reaches the user as the caption of several messages and of the letter run, which take it
// from windowTitle().
const QString kCaption = QStringLiteral("Mailings (Cartas)");

void report(const QString& procedure, const QString& description)
{
    qv::ReportErrorText(kModule, procedure, description);
}

// The object name is the handle the road test uses to click a button, so renaming one breaks that
// test. An "&" in the caption sets the shortcut: "&Finalizar" answers to Alt+F.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Returns the widget with its own type, so it can be created, named and stored in a typed member
// in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Contacto_ID is not looked at here, which leaves the caller free to set it between construction
// and the first show.
frmMaillings::frmMaillings(QWidget* parent) : QDialog(parent)
{
    setObjectName(kModule);
    setWindowTitle(kCaption);
    buildUi();
}

// A window can be destroyed without a close event, so the picker is released here too; after a
// normal close there is none left and the call does nothing.
frmMaillings::~frmMaillings()
{
    releasePicker();
}

void frmMaillings::buildUi()
{
    auto* banner = new QLabel(QStringLiteral("Construção de Mailings (Cartas)"), this);
    QFont f = banner->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    banner->setFont(f);
    auto* subtitle = new QLabel(QStringLiteral("Construção de Cartas Personalizadas e de Avisos do Sistema"), this);

    // showPage() and page() use Page values directly as indexes into this stack, so the pages must
    // be added in the order of that enumeration. The stack takes ownership of the pages, which are
    // created without a parent.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildWelcomePage());
    m_pages->addWidget(buildTemplatePage());
    m_pages->addWidget(buildRecipientPage());
    m_pages->addWidget(buildTypePage());
    m_pages->addWidget(buildRangePage());
    m_pages->addWidget(buildSummaryPage());
    m_pages->addWidget(buildLastBatchesPage());

    Command3 = button(this, "Command3", QStringLiteral("&Sair"));
    Command1 = button(this, "Command1", QStringLiteral("&Retroceder"));
    Command2 = button(this, "Command2", QStringLiteral("&Seguinte"));
    Command9 = button(this, "Command9", QStringLiteral("&Finalizar"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command9);
    auto* l = new QVBoxLayout(this);
    l->addWidget(banner);
    l->addWidget(subtitle);
    l->addWidget(m_pages, 1);
    l->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, &frmMaillings::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMaillings::Command2_Click);
    connect(Command9, &QPushButton::clicked, this, &frmMaillings::Command9_Click);
    connect(Command3, &QPushButton::clicked, this, &frmMaillings::Command3_Click);
    // Tab order differs from the order on screen: Finalizar, Retroceder, Seguinte, then Sair,
    // although Sair stands first in the row.
    setTabOrder(Command9, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    // The starting state of page and buttons. closeEvent() repeats it for a window that is shown
    // again, so the two must stay the same.
    showPage(WelcomePage);
    Command1->setEnabled(false);
    Command2->setEnabled(true);
    Command9->setEnabled(false);
    resize(620, 440);
}

// The three choices exclude one another because they share this page as parent. Command2_Click
// only asks whether FXWelcomeLetters is checked and leaves the other two to batchNext().
QWidget* frmMaillings::buildWelcomePage()
{
    auto* page = named(new QWidget, "Frame1");
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Este assistente vai ajuda-lo a produzir os mailings que necessita."), page));
    l->addWidget(new QLabel(QStringLiteral("Esta ferramenta serve para criar cartas personalizadas."), page));
    // The way into each road: "&Seguinte" follows the choice.
    FXWelcomeLetters = named(new QRadioButton(QStringLiteral("Criar cartas personalizadas;"), page), "FXWelcomeLetters");
    FXWelcomeBatch = named(new QRadioButton(QStringLiteral("Construir um novo lote de avisos do sistema;"), page), "FXWelcomeBatch");
    FXWelcomeLastBatches = named(new QRadioButton(QStringLiteral("Abrir um dos últimos lotes criados."), page), "FXWelcomeLastBatches");
    FXWelcomeLetters->setChecked(true);
    l->addWidget(FXWelcomeLetters);
    l->addWidget(FXWelcomeBatch);
    l->addWidget(FXWelcomeLastBatches);
    l->addWidget(new QLabel(QStringLiteral("Clique em 'Seguinte'' para iniciar o processo de criação de mailings (cartas)."), page));
    l->addStretch();
    return page;
}

QWidget* frmMaillings::buildTemplatePage()
{
    auto* page = named(new QWidget, "frmPersonalizadas");
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Selecione um template personalizado:"), page));
    File1 = named(new QListWidget(page), "File1");
    l->addWidget(File1, 1);
    l->addWidget(new QLabel(QStringLiteral("Nos botões abaixo pode também criar, alterar e apagar os documentos personalizados"), page));
    Toolbar4 = named(new QToolBar(page), "Toolbar4");
    QAction* novo = Toolbar4->addAction(QStringLiteral("&Novo"));
    novo->setObjectName(QStringLiteral("criar"));
    m_abrir = Toolbar4->addAction(QStringLiteral("&Abrir"));
    m_abrir->setObjectName(QStringLiteral("abrir"));
    m_apagar = Toolbar4->addAction(QStringLiteral("&Apagar"));
    m_apagar->setObjectName(QStringLiteral("apagar"));
    // The object names given above are the keys Toolbar4_ButtonClick branches on; they are not
    // just labels.
    for (QAction* a : {novo, m_abrir, m_apagar})
        connect(a, &QAction::triggered, this, [this, a] { Toolbar4_ButtonClick(a->objectName()); });
    l->addWidget(Toolbar4);
    return page;
}

// The four options stand in different layouts but still exclude one another, since exclusivity
// follows the common parent widget and not the layout.
QWidget* frmMaillings::buildRecipientPage()
{
    auto* page = named(new QWidget, "frmSelect");
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Indique em quais os registos pretende construir o mailing."), page));
    l->addWidget(new QLabel(QStringLiteral("Selecione os contactos que pretende enviar o mailling:"), page));
    FXOptionAll = named(new QRadioButton(QStringLiteral("Incluir TODOS os registos do ficheiro de contactos;"), page), "FXOptionAll");
    FXOptionSelect = named(new QRadioButton(QStringLiteral("Selecionar os registos através de pesquisa;"), page), "FXOptionSelect");
    FXOptionEventos = named(new QRadioButton(QStringLiteral("Selecionar os registos por Categoria;"), page), "FXOptionEventos");
    FXOptionSQL = named(new QRadioButton(QStringLiteral("Introduza um comando SQL;"), page), "FXOptionSQL");
    FXOptionSelect->setChecked(true);
    Toolbar5 = named(new QToolBar(page), "Toolbar5");
    m_procurar = Toolbar5->addAction(QStringLiteral("Procurar"));
    m_procurar->setObjectName(QStringLiteral("Procurar"));
    connect(m_procurar, &QAction::triggered, this, &frmMaillings::Toolbar5_ButtonClick);
    FXMgs = named(new QLineEdit(page), "FXMgs");
    // The text here is only a message for the user. The statement found by the search is kept in
    // the "Tag" property, and that is what Command9_Click tests and passes on.
    FXMgs->setReadOnly(true);
    FXEvento_ID_Label = named(new QLabel(QStringLiteral("Categoria:"), page), "FXEvento_ID_Label");
    FXEvento_ID = named(new QComboBox(page), "FXEvento_ID");
    FXSQL = named(new QPlainTextEdit(page), "FXSQL");

    auto* search = new QHBoxLayout;
    search->addWidget(FXOptionSelect);
    search->addWidget(Toolbar5);
    l->addLayout(search);
    l->addWidget(FXMgs);
    l->addWidget(FXOptionAll);
    l->addWidget(FXOptionEventos);
    auto* category = new QHBoxLayout;
    category->addWidget(FXEvento_ID_Label);
    category->addWidget(FXEvento_ID, 1);
    l->addLayout(category);
    l->addWidget(FXOptionSQL);
    l->addWidget(FXSQL, 1);
    // clicked is emitted for user clicks and not for setChecked(), so code that changes the option
    // must call FXOptionSelect_Click() itself to bring the page into line.
    for (QRadioButton* o : {FXOptionAll, FXOptionSelect, FXOptionEventos, FXOptionSQL})
        connect(o, &QRadioButton::clicked, this, &frmMaillings::FXOptionSelect_Click);
    return page;
}

// Changes the page only. Which buttons are enabled is up to the caller, which sets them next to
// this call.
void frmMaillings::showPage(Page p)
{
    m_pages->setCurrentIndex(p);
}

frmMaillings::Page frmMaillings::page() const
{
    return static_cast<Page>(m_pages->currentIndex());
}

// A list can have a current item that is not selected, for instance one that merely has the focus,
// so both are tested. An empty string means that no template is chosen.
QString frmMaillings::chosenTemplate() const
{
    return File1->currentItem() && File1->currentItem()->isSelected() ? File1->currentItem()->text() : QString();
}

// A window may receive several show events while it is open. m_loaded lets Form_Load run once per
// opening; closeEvent() clears it again.
void frmMaillings::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

// With no contact the wizard stays on its welcome page. With one, the recipients are already
// known: the template page opens at once, both ways off it are disabled, and Finalizar writes the
// letter from there.
void frmMaillings::Form_Load()
{
    if (Contacto_ID == 0)
        return;
    showPage(TemplatePage);
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Command9->setEnabled(true);
    ShowPersonalizadas();
}

// Callers make this their last step: on failure it closes the window, and closeEvent() then resets
// page and buttons, which later statements would overwrite.
bool frmMaillings::ShowPersonalizadas()
{
    QString error;
    if (!UserTemplateFolder(&m_folder, &error)) {
        qv::MsgBox(QStringLiteral("Não é possível abrir a directoria onde se encontram os templates definidos pelo utilizador.")
                       + QStringLiteral("\n\r\n\r") + error,
                   qv::Mb::Critical, QString());
        close();
        return false;
    }
    SetDocumentoStatus();
    return true;
}

// Reads the folder again while keeping the selection by name. If "A.doc" was selected and is still
// there, it is selected again; if it has gone, nothing is selected, so no other document takes its
// place unnoticed.
void frmMaillings::SetDocumentoStatus()
{
    const QString current = chosenTemplate();
    File1->clear();
    File1->addItems(TemplateFiles(m_folder));
    const auto found = File1->findItems(current, Qt::MatchExactly);
    if (!current.isEmpty() && !found.isEmpty())
        File1->setCurrentItem(found.first());
    else
        File1->setCurrentRow(-1);
    // Enabled by the number of documents and not by the selection, so the handlers still have to
    // deal with an empty choice.
    m_abrir->setEnabled(File1->count() > 0);
    m_apagar->setEnabled(File1->count() > 0);
}

// Handles the three document actions by key. The selection is read once at the top, before a
// branch refills the list.
void frmMaillings::Toolbar4_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    const QString selected = chosenTemplate();
    if (k == QLatin1String("abrir")) {
        if (File1->count() == 0 || selected.isEmpty()) {
            qv::MsgBox(QStringLiteral("Tem de selecionar um documento da lista."), qv::Mb::Critical, QStringLiteral("Abrir Documento"));
            return;
        }
        AbrirDocumento(selected, m_folder);
    } else if (k == QLatin1String("criar")) {
        const QString name = qv::prompter().InputBox(QStringLiteral("Escreva o nome do documento que quer criar:"),
                                                     QStringLiteral("Criar Documento"), QString());
        // An empty answer ends the action without a message and creates nothing.
        if (name.isEmpty())
            return;
        QString error;
        // The name is typed without its extension: "Carta" is opened as "Carta.doc" once it has
        // been created. The other outcomes only show a message and leave the list as it was.
        switch (CreateTemplate(m_folder, name, BaseDocumentPath(), &error)) {
        case CreateOutcome::Created:
            AbrirDocumento(name + QStringLiteral(".doc"), m_folder);
            break;
        case CreateOutcome::Exists:
            qv::MsgBox(QStringLiteral("Não é possível criar o ficheiro porque já existe um documento com o nome indicado."),
                       qv::Mb::Critical, QString());
            break;
        case CreateOutcome::InvalidName:
            qv::MsgBox(QStringLiteral("Não é possível criar o ficheiro porque o nome indicado contém caracteres inválidos."),
                       qv::Mb::Critical, QString());
            break;
        case CreateOutcome::Failed:
            qv::MsgBox(QStringLiteral("Não é possível criar o ficheiro.") + QStringLiteral("\n\r\n\r") + QStringLiteral("Erro: ") + error,
                       qv::Mb::Critical, QString());
            break;
        }
    } else if (k == QLatin1String("apagar")) {
        if (qv::MsgBox(QStringLiteral("Deseja mesmo apagar o ficheiro ") + selected + u'?', qv::Mb::YesNo | qv::Mb::Question,
                       QStringLiteral("Apagar Ficheiro"))
            != qv::Mb::Yes)
            return;
        if (File1->count() == 0) {
            qv::MsgBox(QStringLiteral("Tem de selecionar um documento da lista."), qv::Mb::Critical, QStringLiteral("Apagar Documento"));
            return;
        }
        // With an empty name the path below would lead to the folder itself and not to a document.
        if (selected.isEmpty())
            return;
        QFile file(QDir(m_folder).filePath(selected));
        if (!file.remove())
            report(QStringLiteral("Toolbar4_ButtonClick"), qv::FileErrorText(file.fileName(), file.errorString(), QStringLiteral("apagar")));
        // Runs after a failed removal as well, so the list shows what is really in the folder.
        SetDocumentoStatus();
    }
}

// Shows the picker beside the document. The picker is created on the first call and reused until
// releasePicker(); if it can't be created, the error is reported and the document is not opened.
void frmMaillings::AbrirDocumento(const QString& file, const QString& folder)
{
    if (!Picker) {
        qv::ComponentError err;
        Picker = qv::Components::CreateObject(QStringLiteral("QvPeoplePicker.General"), &err);
        if (!Picker) {
            report(QStringLiteral("AbrirDocumento"), err.description);
            return;
        }
    }
    // True only for this exact view name; any other view, or an empty strView, gives false.
    QVariantList flag{strView == QLatin1String("vwAssociados_Completos_Activos")};
    qv::CallByName(Picker, QStringLiteral("bAssociados"), flag); // a property, also over the bus
    QVariantList args{QString()};
    qv::CallByName(Picker, QStringLiteral("ShowForm"), args);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qv::prompter().ShellExecute(QDir(folder).filePath(file), QStringLiteral("open"));
    // A document that was just created appears in the list through this refresh; the earlier
    // selection, if any, stays.
    SetDocumentoStatus();
    QApplication::restoreOverrideCursor();
}

// May be called at any time and more than once. Nothing here sets Picker to null after the delete,
// so the null tests depend on it being a pointer that clears itself when its object dies, as
// QPointer does.
void frmMaillings::releasePicker()
{
    // Only this window's picker: its window unloads, and releasing the proxy lets its program end.
    if (!Picker)
        return;
    QVariantList none;
    qv::CallByName(Picker, QStringLiteral("UnloadForm"), none);
    delete Picker.data();
}

// Brings the controls of the recipient page into line with the checked option, taking one row of
// the table as the whole state of the page. A new option needs a row here and a branch in
// Command9_Click.
void frmMaillings::FXOptionSelect_Click()
{
    // The page's states per option, in the order the options are looked at.
    struct OptionState {
        QRadioButton* option;
        bool messageWindowColour, search, sqlEditable, category;
    };
    const OptionState states[] = {
        {FXOptionSelect, true, true, false, false},
        {FXOptionAll, false, false, false, false},
        {FXOptionEventos, false, false, false, true},
        {FXOptionSQL, false, false, true, false},
    };
    const OptionState* s = nullptr;
    // The first checked option in table order wins; the !s test keeps a later row from replacing
    // it.
    for (const OptionState& candidate : states)
        if (!s && candidate.option->isChecked())
            s = &candidate;
    if (!s)
        return;
    modControls::SetButtonFace(FXMgs, !s->messageWindowColour);
    Toolbar5->setEnabled(s->search);
    m_procurar->setEnabled(s->search);
    modControls::SetButtonFace(FXSQL, !s->sqlEditable);
    FXSQL->setReadOnly(!s->sqlEditable);
    FXEvento_ID->setEnabled(s->category);
    FXEvento_ID_Label->setEnabled(s->category);
    modControls::SetButtonFace(FXEvento_ID, !s->category);
    // Whatever was gathered under the former option is dropped. A second click on the option
    // already checked does this too, so a search then has to be made again.
    FXMgs->clear();
    FXMgs->setProperty("Tag", QString());
    FXSQL->clear();
    FXSQL->setProperty("Tag", QString());
}

void frmMaillings::Toolbar5_ButtonClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const qv::console::BackroomSession& session = qv::console::BackroomSession::instance();
    qv::ComponentError error;
    const QString statement = qv::console::PickSearchStatement(session.CurrentUser, session.CurrentPassword,
                                                               qv::console::SearchKeyForView(strView), &error);
    // Restored before the error test, so that an error is not reported under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (error) {
        report(QStringLiteral("Toolbar5_ButtonClick"), error.description);
        return;
    }
    // An empty statement is stored as well, and Command9_Click then asks for a selection. An error
    // returns before this line and keeps the earlier statement.
    FXMgs->setProperty("Tag", statement);
    if (!statement.isEmpty())
        FXMgs->setText(QStringLiteral("Os registos foram selecionados com sucesso!"));
}

// The first test must come before the plain WelcomePage branch, which would otherwise send the
// batch choices to the letter templates.
void frmMaillings::Command2_Click()
{
    if (page() == WelcomePage && !FXWelcomeLetters->isChecked()) {
        batchNext();
    } else if (page() == TypePage || page() == RangePage) {
        batchNext();
    } else if (page() == WelcomePage) {
        showPage(TemplatePage);
        Command1->setEnabled(true);
        Command2->setEnabled(true);
        Command9->setEnabled(false);
        Command2->setFocus();
        ShowPersonalizadas();
    } else if (page() == TemplatePage) {
        if (chosenTemplate().isEmpty()) {
            qv::MsgBox(QStringLiteral("Tem de indicado um documento para continuar."), qv::Mb::Information, QString());
            return;
        }
        // The picker belongs to editing templates, so it goes when that page is left;
        // Command1_Click does the same on the way back.
        releasePicker();
        modControlFill::ControlFill(Data::SqlServer(), FXEvento_ID, EventTypesSql(),
                                    QStringLiteral("descrit"), QStringLiteral("evento_id"));
        // Starts with no category, so that the user has to choose one; Command9_Click refuses an
        // index below 0.
        FXEvento_ID->setCurrentIndex(-1);
        showPage(RecipientPage);
        Command1->setEnabled(true);
        Command2->setEnabled(false);
        Command9->setEnabled(true);
        Command9->setFocus();
        // The default option is set in code, which emits no clicked, so the control states are
        // applied here on entering the page.
        FXOptionSelect_Click();
    }
}

// Goes back one page and sets the buttons to suit it; on the welcome page it does nothing.
void frmMaillings::Command1_Click()
{
    if (page() == SummaryPage || page() == RangePage || page() == TypePage || page() == LastBatchesPage) {
        batchBack();
    } else if (page() == TemplatePage) {
        showPage(WelcomePage);
        Command1->setEnabled(false);
        Command2->setEnabled(true);
        Command9->setEnabled(false);
        releasePicker();
    } else if (page() == RecipientPage) {
        // The template list is not read again, so the document chosen earlier is still selected.
        showPage(TemplatePage);
        Command1->setEnabled(true);
        Command2->setEnabled(true);
        Command9->setEnabled(false);
    }
}

// Ends whichever road the current page belongs to. On the recipient page the input needed by the
// checked option is tested first, and a refusal leaves the page as it is.
void frmMaillings::Command9_Click()
{
    if (page() == SummaryPage) {
        finishNewBatch();
    } else if (page() == LastBatchesPage) {
        finishLastBatch();
    } else if (page() == RecipientPage) {
        if (FXOptionSQL->isChecked() && FXSQL->toPlainText().trimmed().isEmpty()) {
            qv::MsgBox(QStringLiteral("Tem de indicar o comando SQL!"), qv::Mb::Information, windowTitle());
            return;
        }
        if (FXOptionSelect->isChecked() && FXMgs->property("Tag").toString().isEmpty()) {
            qv::MsgBox(QStringLiteral("Tem de selecionar os contactos que pretende incluir no mailing. Clique em 'Procurar'."),
                       qv::Mb::Information, windowTitle());
            return;
        }
        if (FXOptionEventos->isChecked() && FXEvento_ID->currentIndex() < 0) {
            qv::MsgBox(QStringLiteral("Tem de selecionar uma Categoria."), qv::Mb::Information, windowTitle());
            return;
        }
        // Only a category yields a full statement with parameters. A typed command or a search
        // result travels as strWhere, and for all contacts both are empty.
        if (FXOptionEventos->isChecked()) {
            if (strView.isEmpty())
                strView = DefaultView(); // kept for the rest of the window's life
            QString sql;
            QVariantList params;
            if (!CategoryStatement(Data::SqlServer(), strView, FXEvento_ID->currentData(), &sql, &params)) {
                qv::MsgBox(QStringLiteral("Não é possível construir as cartas a partir da vista indicada: ") + strView,
                           qv::Mb::Information, windowTitle());
                return;
            }
            finish(sql, params, QString(), true);
        } else if (FXOptionSQL->isChecked()) {
            finish(QString(), {}, FXSQL->toPlainText().trimmed(), true);
        } else if (FXOptionSelect->isChecked()) {
            finish(QString(), {}, FXMgs->property("Tag").toString(), true);
        } else {
            finish(QString(), {}, QString(), true);
        }
    } else if (page() == TemplatePage && Contacto_ID != 0) {
        if (chosenTemplate().trimmed().isEmpty()) {
            qv::MsgBox(QStringLiteral("Tem de indicado um documento para continuar."), qv::Mb::Information, QString());
            return;
        }
        // Recorded before the run; finish() clears it again if the letter does not get done. With
        // template "A.doc" it is the reports folder followed by "/A.doc".
        qv::console::BackroomSession::instance().LastPersonalisedDocument = ReportsFolder() + u'/' + chosenTemplate();
        finish(QString(), {}, QString(), false);
    }
}

// Builds the request from the wizard's state and runs it. The template name is read before
// close(), because closeEvent() empties the list it comes from. A run that is not done leaves the
// window open on its page, so the user can try again.
void frmMaillings::finish(const QString& statement, const QVariantList& params, const QString& strWhere, bool open)
{
    LetterRequest r;
    r.strPath = m_folder;
    r.strFile = chosenTemplate();
    r.statement = statement;
    r.params = params;
    r.strWhere = strWhere;
    r.contactId = Contacto_ID;
    r.view = strView;
    r.openOnFinish = open;
    r.caption = windowTitle();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LetterResult result = Abrir_Personalizado(Data::SqlServer(), r);
    QApplication::restoreOverrideCursor();
    if (result.done())
        close();
    else if (Contacto_ID != 0)
        qv::console::BackroomSession::instance().LastPersonalisedDocument.clear(); // nothing was produced
}

// Contacto_ID and strView are not reset here: a caller that shows the window again for another
// purpose has to set them.
void frmMaillings::closeEvent(QCloseEvent* e)
{
    releasePicker();
    QDialog::closeEvent(e);
    // A kept window (ShowMailings) comes back as a fresh one, as an unloaded form reloads.
    m_loaded = false;
    showPage(WelcomePage);
    Command1->setEnabled(false);
    Command2->setEnabled(true);
    Command9->setEnabled(false);
    File1->clear();
    FXWelcomeLetters->setChecked(true);
    resetBatchPages();
    // Emits no clicked, so the controls that go with this option are only brought into line when
    // Command2_Click opens the recipient page.
    FXOptionSelect->setChecked(true);
    FXMgs->clear();
    FXMgs->setProperty("Tag", QString());
    FXSQL->clear();
}

} // namespace letters
