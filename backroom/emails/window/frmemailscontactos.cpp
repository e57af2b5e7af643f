/*
 * Drives a four-step mailing dialog: message settings, template, recipients, sending. The
 * constructor builds the pages and loads the stored settings; after that Command2_Click checks a
 * page before moving forward and Command1_Click goes back. The recipient model is shared:
 * Fill_Destinatarios fills it, the last page shows it and the sender writes each row's status into
 * it. Command9_Click gathers the fields into one settings object and runs the sender, which
 * returns when the walk is over. While it runs, the send button serves as the stop button and the
 * window refuses to close.
 */
#include "frmemailscontactos.h"
#include "settingskey.h"
#include "safefile.h"
#include "components.h"
#include "dataenv.h"
#include "faultlog.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modregistry.h"
#include "prompter.h"
#include "searchpick.h"
#include "protectedpassword.h"
#include "shell.h"
#include "smtptransport.h"
#include "campaignrecipients.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace emails {

namespace {

const QString kModule = QStringLiteral("frmEmailsContactos");
const QString kAppKey = qv::SettingsKey({qv::MainSettingsSection});
// These numbers are the indexes of the stacked widget, so the order must match the addWidget calls
// in buildUi.
enum Page { SettingsPage, TemplatePage, RecipientsPage, SendingPage };

// A missing value and a stored empty text both come back as an empty string. Where the difference
// matters, has() must be asked first.
QString stored(const QString& name)
{
    const QVariant v = modRegistry::ObterValorString(qv::mail::EmailKeyPath(), name);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// Lets Form_Load keep a preset, such as port 25, when nothing is stored, and yet honour a value
// that was stored empty.
bool has(const QString& name)
{
    const QVariant v = modRegistry::ObterValorString(qv::mail::EmailKeyPath(), name);
    return v.isValid() && !v.isNull();
}

// Same rule as stored(), but under the program's main section, where the template folders are
// kept, and not under the email key.
QString appSetting(const QString& name)
{
    const QVariant v = modRegistry::ObterValorString(kAppKey, name);
    return v.isNull() || !v.isValid() ? QString() : v.toString();
}

// The object name is what findChild looks up, so it should stay the same when captions or layout
// change.
QLineEdit* field(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// Passes the fixed number 1, because these faults come with a text but no number. Faults of the
// picker and the search carry their own number and go to qv::ReportError directly.
void report(const QString& procedure, const QString& description)
{
    qv::ReportError(kModule, procedure, 1, description);
}

/** Small icon 1 (accepts mailings: a green disc) or 2 (refuses them: a red disc with a bar). */
QPixmap rowIcon(bool accepts)
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it must be cleared before the disc is drawn, or the
    // corners would show garbage.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accepts ? QColor(46, 139, 87) : QColor(200, 40, 40));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    if (!accepts) {
        p.setBrush(Qt::white);
        // The bar is centred on the disc at (8, 8): 4.5 plus half of 7 across, and 7 plus half of
        // 2 down.
        p.drawRect(QRectF(4.5, 7, 7, 2));
    }
    return pm;
}

} // namespace

// The order matters: buildSendingPage hands m_model to the list, and Form_Load writes into fields
// that buildUi creates. The callbacks set here use widgets that do not exist yet, which works
// because they are called during a send and not before.
frmEmailsContactos::frmEmailsContactos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmailsContactos"));
    setWindowTitle(QStringLiteral("Construir Emails"));
    m_model = new RecipientModel(this);
    m_sender = new CampaignSender(m_model, &Data::SqlServer(), this);
    m_sender->mergeValues = [this](const RecipientRow& r) {
        QString error;
        // Keys have the form "#123"; dropping the first character leaves the contact number 123.
        // strView is read at the moment of the call, so the values come from the view that the
        // last fill left there.
        MergeValues v = ReadMergeValues(Data::SqlServer(), strView, r.key.mid(1).toLongLong(), &error);
        // The fault is logged here, but the values still go back with failed set, so the sender
        // can decide what becomes of the row.
        if (v.failed)
            report(QStringLiteral("dtConv"), error);
        return v;
    };
    m_sender->serverDate = [] { return modCode::GetServerDate().toDateTime(); };
    // The position in the list is the limit, not its text. Entry k reads 60 * k per hour, which is
    // k starts a minute: "120" is index 2, and index 0 means no limit.
    m_sender->hourlyLimit = [this] { return FXLimiteHora->currentIndex(); };
    m_sender->reportError = [](const QString& procedure, const QString& description) { report(procedure, description); };
    connect(m_sender, &CampaignSender::failedRowSeen, this, [this] { Command4->setVisible(true); });
    // Following the walk also moves the list's current row, and that is the row the S and D
    // buttons start from.
    connect(m_sender, &CampaignSender::rowDone, this, [this](int row) {
        ListView1->setCurrentIndex(m_model->index(row, 0));
        ListView1->scrollTo(m_model->index(row, 0));
    });
    buildUi();
    Form_Load();
}

frmEmailsContactos::~frmEmailsContactos()
{
    // Covers a window that is destroyed without being closed first. Deleting a null pointer does
    // nothing, so a window that opened no template needs no test.
    delete Picker.data();
}

// Creates the widgets and the connections. Form_Load afterwards sets which buttons are enabled or
// visible, so a new button needs its starting state there.
void frmEmailsContactos::buildUi()
{
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("Frame5"));
    banner->setStyleSheet(QStringLiteral("QFrame#Frame5 { background: white; }"));
    auto* bl = new QVBoxLayout(banner);
    auto* title = new QLabel(QStringLiteral("Enviar Emails"), banner);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    title->setFont(f);
    bl->addWidget(title);
    bl->addWidget(new QLabel(QStringLiteral("Software de  envio de mensagens de email"), banner));
    bl->addWidget(new QLabel(QStringLiteral("Contactos Empresariais"), banner));

    m_pages = new QStackedWidget(this);
    // The pages are made without a parent; the stacked widget takes ownership as each one is
    // added. The order must be that of the Page enum.
    m_pages->addWidget(buildSettingsPage());
    m_pages->addWidget(buildTemplatePage());
    m_pages->addWidget(buildRecipientsPage());
    m_pages->addWidget(buildSendingPage());

    Command3 = button(this, QStringLiteral("Command3"), QStringLiteral("&Sair"));
    Command4 = button(this, QStringLiteral("Command4"), QStringLiteral("Limpar Erros"));
    Command1 = button(this, QStringLiteral("Command1"), QStringLiteral("&Retroceder"));
    Command2 = button(this, QStringLiteral("Command2"), QStringLiteral("&Seguinte"));
    // This caption is also a state: Command9_Click compares it with "&Enviar" to tell a start from
    // a stop. A change of wording must be made there and in restoreButtons too.
    Command9 = button(this, QStringLiteral("Command9"), QStringLiteral("&Enviar"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addWidget(Command4);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command9);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    resize(640, 520);

    connect(Command1, &QPushButton::clicked, this, &frmEmailsContactos::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmEmailsContactos::Command2_Click);
    // Leaving through close() leads to closeEvent, so the rule against closing during a send and
    // the clean-up of the picker apply to this button as well.
    connect(Command3, &QPushButton::clicked, this, &QDialog::close);
    connect(Command4, &QPushButton::clicked, this, &frmEmailsContactos::Command4_Click);
    connect(Command9, &QPushButton::clicked, this, &frmEmailsContactos::Command9_Click);
}

QWidget* frmEmailsContactos::buildSettingsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("<b>1.</b> Definições da mensagem de Email:")), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Indique nos campos abaixo as definições das mensagem de email que quer construir.")), 1, 0, 1, 4);
    FXEmissor = field(page, QStringLiteral("FXEmissor"));
    FXEmissorEmail = field(page, QStringLiteral("FXEmissorEmail"));
    FXAssunto = field(page, QStringLiteral("FXAssunto"));
    FXServidor = field(page, QStringLiteral("FXServidor"));
    FXUsername = field(page, QStringLiteral("FXUsername"));
    FXTCPPort = field(page, QStringLiteral("FXTCPPort"));
    FXPassword = field(page, QStringLiteral("FXPassword"));
    FXPassword->setEchoMode(QLineEdit::Password);
    // textEdited is emitted for the user's typing and not for setText. Loading the stored password
    // therefore leaves the flag alone, while the first key typed marks the content as new and lets
    // saveSettings store it.
    connect(FXPassword, &QLineEdit::textEdited, this, [this] { m_passwordUnreadable = false; });
    FXLimiteHora = new QComboBox(page);
    FXLimiteHora->setObjectName(QStringLiteral("FXLimiteHora"));
    FXSMTPa = new QCheckBox(QStringLiteral("Utilizar Servidores alternativos"), page);
    FXSMTPa->setObjectName(QStringLiteral("FXSMTPa"));
    grid->addWidget(new QLabel(QStringLiteral("Emissor (Nome):")), 2, 0);
    grid->addWidget(FXEmissor, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Emissor (Email):")), 3, 0);
    grid->addWidget(FXEmissorEmail, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Assunto:")), 4, 0);
    grid->addWidget(FXAssunto, 4, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Servidor:")), 5, 0);
    grid->addWidget(FXServidor, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Username:")), 5, 2);
    grid->addWidget(FXUsername, 5, 3);
    grid->addWidget(new QLabel(QStringLiteral("Porta TCP:")), 6, 0);
    grid->addWidget(FXTCPPort, 6, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password:")), 6, 2);
    grid->addWidget(FXPassword, 6, 3);
    grid->addWidget(new QLabel(QStringLiteral("Emails por Hora:")), 7, 0);
    grid->addWidget(FXLimiteHora, 7, 1);
    grid->addWidget(FXSMTPa, 7, 2, 1, 2);
    grid->setRowStretch(8, 1);
    return page;
}

QWidget* frmEmailsContactos::buildTemplatePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Frame2"));
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("<b>2.</b> Escolha o tipo de mensagem:")));
    l->addWidget(new QLabel(QStringLiteral("Escolha no quadro abaixo o tipo de email, ou crie um novo tipo de mensagem")));
    Toolbar4 = new QToolBar(page);
    Toolbar4->setObjectName(QStringLiteral("Toolbar4"));
    QAction* criar = Toolbar4->addAction(QStringLiteral("&Criar "));
    m_abrir = Toolbar4->addAction(QStringLiteral("&Abrir "));
    m_apagar = Toolbar4->addAction(QStringLiteral("&Apagar "));
    // The actions are told apart by this data and not by their captions, which contain mnemonic
    // marks and trailing spaces. Toolbar4_ButtonClick compares these lower-case words.
    criar->setData(QStringLiteral("criar"));
    m_abrir->setData(QStringLiteral("abrir"));
    m_apagar->setData(QStringLiteral("apagar"));
    connect(Toolbar4, &QToolBar::actionTriggered, this,
            [this](QAction* a) { Toolbar4_ButtonClick(a->data().toString().toLower()); });
    File1 = new QListWidget(page);
    File1->setObjectName(QStringLiteral("File1"));
    l->addWidget(Toolbar4);
    l->addWidget(File1, 1);
    return page;
}

// Offers four ways of naming the recipients. The radio buttons share one parent, so Qt keeps
// exactly one of them checked once the default is set.
QWidget* frmEmailsContactos::buildRecipientsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Frame3"));
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("<b>3.</b> Selecione os destinatários da mensagem de email.")));
    FXOptionAll = new QRadioButton(QStringLiteral("Incluir TODOS os registos do ficheiro de contactos;"), page);
    FXOptionAll->setObjectName(QStringLiteral("FXOptionAll"));
    FXOptionEventos = new QRadioButton(QStringLiteral("Selecionar os registos por Categoria;"), page);
    FXOptionEventos->setObjectName(QStringLiteral("FXOptionEventos"));
    FXOptionSelect = new QRadioButton(QStringLiteral("Selecionar os registos através de pesquisa;"), page);
    FXOptionSelect->setObjectName(QStringLiteral("FXOptionSelect"));
    FXOptionSQL = new QRadioButton(QStringLiteral("Introduza um comando SQL;"), page);
    FXOptionSQL->setObjectName(QStringLiteral("FXOptionSQL"));
    FXEvento_ID_Label = new QLabel(QStringLiteral("Categoria:"), page);
    FXEvento_ID_Label->setObjectName(QStringLiteral("FXEvento_ID_Label"));
    FXEvento_ID = new QComboBox(page);
    FXEvento_ID->setObjectName(QStringLiteral("FXEvento_ID"));
    Toolbar5 = new QToolBar(page);
    Toolbar5->setObjectName(QStringLiteral("Toolbar5"));
    Toolbar5->addAction(QStringLiteral("Procurar"));
    connect(Toolbar5, &QToolBar::actionTriggered, this, [this] { Toolbar5_ButtonClick(); });
    FXMgs = field(page, QStringLiteral("FXMgs"));
    FXMgs->setReadOnly(true);
    FXSQL = new QPlainTextEdit(page);
    FXSQL->setObjectName(QStringLiteral("FXSQL"));
    l->addWidget(FXOptionAll);
    l->addWidget(FXOptionEventos);
    auto* cat = new QHBoxLayout;
    cat->addWidget(FXEvento_ID_Label);
    cat->addWidget(FXEvento_ID, 1);
    l->addLayout(cat);
    l->addWidget(FXOptionSelect);
    auto* search = new QHBoxLayout;
    search->addWidget(Toolbar5);
    search->addWidget(FXMgs, 1);
    l->addLayout(search);
    l->addWidget(FXOptionSQL);
    l->addWidget(FXSQL, 1);
    FXOptionSelect->setChecked(true);
    // One handler serves all four buttons. It reads their state and not which one was clicked, so
    // it can also be called directly.
    for (QRadioButton* r : {FXOptionAll, FXOptionEventos, FXOptionSelect, FXOptionSQL})
        connect(r, &QRadioButton::clicked, this, &frmEmailsContactos::FXOptionSelect_Click);
    // setChecked does not emit clicked, so the handler is called once by hand to bring the inputs
    // in line with the default option.
    FXOptionSelect_Click();
    return page;
}

QWidget* frmEmailsContactos::buildSendingPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Frame4"));
    auto* l = new QVBoxLayout(page);
    Label16 = new QLabel(QStringLiteral("4."), page);
    Label16->setObjectName(QStringLiteral("Label16"));
    auto* head = new QHBoxLayout;
    head->addWidget(Label16);
    head->addWidget(new QLabel(QStringLiteral("<b>Enviar as mensagens de email:</b>")), 1);
    l->addLayout(head);
    l->addWidget(new QLabel(QStringLiteral("No quadro abaixo estão listados os destinatários de email selecionados. Clique em 'Enviar' para iniciar")));
    ListView1 = new QTreeView(page);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The icons are drawn here and given to the model before the view shows it: the first for
    // contacts that accept mailings, the second for those that refuse.
    m_model->setIcons(rowIcon(true), rowIcon(false));
    ListView1->setModel(m_model);
    ListView1->header()->resizeSection(0, 220);
    ListView1->header()->resizeSection(1, 220);
    Command5 = button(page, QStringLiteral("Command5"), QStringLiteral("S"));
    Command6 = button(page, QStringLiteral("Command6"), QStringLiteral("D"));
    // Shared by S (tick) and D (untick). With the third row current it passes 2, which covers the
    // first three rows; with no current row it passes -1.
    auto tick = [this](bool on) {
        const int selected = ListView1->currentIndex().isValid() ? ListView1->currentIndex().row() : -1;
        m_model->tickUpTo(selected, on);
    };
    connect(Command5, &QPushButton::clicked, this, [tick] { tick(true); });
    connect(Command6, &QPushButton::clicked, this, [tick] { tick(false); });
    auto* row = new QHBoxLayout;
    row->addWidget(ListView1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(Command5);
    side->addWidget(Command6);
    side->addStretch();
    row->addLayout(side);
    l->addLayout(row, 1);
    return page;
}

// Returns the button that was pressed, so the same helper serves plain notices and the yes/no
// question before a send.
int frmEmailsContactos::info(const QString& text, int style)
{
    return qv::prompter().MsgBox(text, style, windowTitle());
}

// Brings the dialog to its first page with the stored settings. The subject is emptied each time,
// since saveSettings does not store it.
void frmEmailsContactos::Form_Load()
{
    const QList<QPair<QString, QLineEdit*>> values{{QStringLiteral("Emissor"), FXEmissor},
                                                   {QStringLiteral("EmissorEmail"), FXEmissorEmail},
                                                   {QStringLiteral("Servidor"), FXServidor},
                                                   {QStringLiteral("TCPPort"), FXTCPPort},
                                                   {QStringLiteral("Username"), FXUsername}};
    // Set before the loop, so 25 survives when no port is stored. A port stored as empty text
    // replaces it, and checkSettings then asks for one.
    FXTCPPort->setText(QStringLiteral("25"));
    for (const auto& v : values)
        if (has(v.first))
            v.second->setText(stored(v.first));
    m_passwordUnreadable = false;
    if (has(QStringLiteral("Password"))) {
        const QString value = stored(QStringLiteral("Password"));
        QString plain;
        m_passwordUnreadable = !qv::mail::OpenPassword(value, &plain);
        // Keeps the stored form of a password that cannot be opened here, so that saveSettings can
        // write it back unchanged. When the password opens, nothing needs keeping and the copy is
        // cleared.
        m_storedPassword = m_passwordUnreadable ? value : QString();
        FXPassword->setText(plain);
    }
    // No field on the form shows this path. It is read here and travels to the sender through
    // senderSettings.
    m_caFile = stored(QStringLiteral("CertificadoCA"));
    FXAssunto->clear();
    FXLimiteHora->clear();
    FXLimiteHora->addItem(QStringLiteral("Sem limites"));
    // Gives 60, 120 and so on up to 2400. The entries must stay in this order without gaps,
    // because the index itself is passed on as the limit.
    for (int k = 1; k <= 40; ++k)
        FXLimiteHora->addItem(QString::number(60 * k));
    FXLimiteHora->setCurrentIndex(0);
    // The box ends in one of three states: hidden without a connection or a tbSMTP table, visible
    // but disabled when no server is usable, and enabled and ticked when one is.
    FXSMTPa->setVisible(false);
    FXSMTPa->setChecked(false);
    auto& c = Data::SqlServer();
    if (c.State() != 0 && HasSmtpTable(c)) {
        FXSMTPa->setVisible(true);
        FXSMTPa->setEnabled(false);
        bool ok = false;
        // ok tells an empty list, which is normal and just leaves the box disabled, from a failed
        // query, which is reported.
        if (FirstUsableServer(c, &ok)) {
            FXSMTPa->setEnabled(true);
            FXSMTPa->setChecked(true);
        } else if (!ok) {
            report(QStringLiteral("Form_Load"), c.LastErrorText());
        }
    }
    showPage(SettingsPage);
    Command1->setEnabled(false);
    Command9->setEnabled(false);
    Command2->setEnabled(true);
    Command3->setEnabled(true);
    Command4->setVisible(false);
}

void frmEmailsContactos::showPage(int page)
{
    m_pages->setCurrentIndex(page);
}

// Stops at the first empty field, names it and puts the cursor there. Username and password may
// stay empty, and the content of a field is not examined beyond being present.
bool frmEmailsContactos::checkSettings()
{
    const QList<QPair<QLineEdit*, QString>> checks{
        {FXEmissor, QStringLiteral("Tem de indicar o emissor da mensagem.")},
        {FXEmissorEmail, QStringLiteral("Tem de indicar o emissor (email) da mensagem.")},
        {FXAssunto, QStringLiteral("Tem de indicar o assunto da mensagem.")},
        {FXServidor, QStringLiteral("Tem de indicar o servidor de envio da mensagem.")},
        {FXTCPPort, QStringLiteral("Tem de indicar a porta TCP/IP do servidor de envio.")}};
    for (const auto& c : checks) {
        if (c.first->text().isEmpty()) {
            info(c.second, qv::Mb::Information);
            // The focus is moved only in a window on display; the check itself works the same
            // without one.
            if (isVisible())
                c.first->setFocus();
            return false;
        }
    }
    return true;
}

// Runs each time the first page is left. It leaves out the subject and the CA path, which
// Form_Load treats separately.
void frmEmailsContactos::saveSettings()
{
    const QString key = qv::mail::EmailKeyPath();
    modRegistry::DefinirValorString(key, QStringLiteral("Emissor"), FXEmissor->text());
    modRegistry::DefinirValorString(key, QStringLiteral("EmissorEmail"), FXEmissorEmail->text());
    modRegistry::DefinirValorString(key, QStringLiteral("Servidor"), FXServidor->text());
    modRegistry::DefinirValorString(key, QStringLiteral("TCPPort"), FXTCPPort->text());
    modRegistry::DefinirValorString(key, QStringLiteral("Username"), FXUsername->text());
    // A stored password that will not open here is kept as it was until the user types a new one.
    QString protectedForm = m_storedPassword;
    if (!m_passwordUnreadable) {
        QString why;
        protectedForm = qv::mail::ProtectPassword(FXPassword->text(), &why);
        // An empty result means failure only if something was typed, since an empty password has
        // nothing to protect. On failure the password already stored stays as it was; the five
        // values above have been written by then.
        if (protectedForm.isEmpty() && !FXPassword->text().isEmpty()) {
            report(QStringLiteral("Command2_Click"), why);
            return;
        }
    }
    modRegistry::DefinirValorString(key, QStringLiteral("Password"), protectedForm);
}

// An empty result means that no template is chosen, and callers test for that before they build a
// path.
QString frmEmailsContactos::chosenTemplate() const
{
    // The list's current entry counts only when it is selected: a list that takes the focus gets a
    // current entry that nobody chose.
    return File1->currentItem() && File1->currentItem()->isSelected() ? File1->currentItem()->text() : QString();
}

// Read from the setting on each call, so a folder that ShowEmails has just stored takes effect at
// once. With the setting empty the result is a bare "/Emails", which is why ShowEmails tests the
// setting as well as the folder.
QString frmEmailsContactos::TemplateFolder() const
{
    return appSetting(QStringLiteral("UserTemplates")) + QStringLiteral("/Emails");
}

// Makes sure that there is a folder to list before the second page appears. If the configured one
// is missing, it falls back to UserTemplates below the Templates folder and creates it there.
// False means that the window is closing and Command2_Click must go no further.
bool frmEmailsContactos::ShowEmails()
{
    QString folder = TemplateFolder();
    if (appSetting(QStringLiteral("UserTemplates")).isEmpty() || !QFileInfo(folder).isDir()) {
        // Templates defaults to the program's own folder, as the access settings show it.
        QString templates = appSetting(QStringLiteral("Templates"));
        if (templates.isEmpty())
            templates = qv::ProgramDir() + QStringLiteral("/Templates");
        const QString base = templates + QStringLiteral("/UserTemplates");
        if (!qv::MakeFolder(base + QStringLiteral("/Emails"), qv::SharedDirMode)) {
            qv::prompter().MsgBox(QStringLiteral("Não é possível abrir a directoria onde se encontram os templates definidos pelo utilizador.")
                                      + QStringLiteral("\n\r\n\r") + QStringLiteral("Caminho não encontrado: ") + base,
                                  qv::Mb::Critical, QString());
            close();
            return false;
        }
        // Must be stored before the list is read, because SetDocumentoStatus asks
        // TemplateFolder(), which takes its path from this setting. The base goes in without
        // "/Emails", which TemplateFolder() adds itself.
        modRegistry::DefinirValorString(kAppKey, QStringLiteral("UserTemplates"), base);
    }
    SetDocumentoStatus();
    return true;
}

// Rereads the folder and keeps the user's choice. The name has to be taken before the list is
// cleared; if that file is gone afterwards, nothing is selected.
void frmEmailsContactos::SetDocumentoStatus()
{
    const QString current = chosenTemplate();
    File1->clear();
    const QDir dir(TemplateFolder());
    for (const QString& f : dir.entryList(QDir::Files, QDir::Name))
        File1->addItem(f);
    const auto found = File1->findItems(current, Qt::MatchExactly);
    // setCurrentItem also selects the entry here, which chosenTemplate requires before it counts
    // as a choice.
    if (!current.isEmpty() && !found.isEmpty())
        File1->setCurrentItem(found.first());
    m_abrir->setEnabled(File1->count() > 0);
    m_apagar->setEnabled(File1->count() > 0);
}

// The selection is read once at the start, so the whole command works on the same file name even
// if the list is reloaded on the way.
void frmEmailsContactos::Toolbar4_ButtonClick(const QString& key)
{
    const QString selected = chosenTemplate();
    if (key == QLatin1String("abrir")) {
        if (File1->count() == 0 || selected.isEmpty()) {
            qv::prompter().MsgBox(QStringLiteral("Tem de selecionar um documento da lista."), qv::Mb::Critical,
                                  QStringLiteral("Abrir Documento"));
            return;
        }
        AbrirDocumento(selected, TemplateFolder());
    } else if (key == QLatin1String("criar")) {
        const QString name = qv::prompter().InputBox(QStringLiteral("Escreva o nome do documento que quer criar:"),
                                                     QStringLiteral("Criar Documento"), QString());
        // An empty answer ends the command without a message.
        if (name.isEmpty())
            return;
        switch (CreateTemplate(TemplateFolder(), name, SeedTemplatePath())) {
        case CreateResult::Created:
            // CreateTemplate takes the bare name and puts ".eml" on the file it makes. The
            // extension has to be added here again to open that file: "Maio" becomes "Maio.eml".
            AbrirDocumento(name + QStringLiteral(".eml"), TemplateFolder());
            break;
        case CreateResult::Exists:
            qv::prompter().MsgBox(QStringLiteral("Não é possível criar o ficheiro porque já existe um documento com o nome indicado."),
                                  qv::Mb::Critical, QString());
            break;
        case CreateResult::InvalidName:
            qv::prompter().MsgBox(QStringLiteral("Não é possível criar o ficheiro porque o nome indicado contém caracteres inválidos."),
                                  qv::Mb::Critical, QString());
            break;
        case CreateResult::Failed:
            qv::prompter().MsgBox(QStringLiteral("Não é possível criar o ficheiro."), qv::Mb::Critical, QString());
            break;
        }
    } else if (key == QLatin1String("apagar")) {
        if (qv::prompter().MsgBox(QStringLiteral("Deseja mesmo apagar o ficheiro ") + selected + u'?',
                                  qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Apagar Ficheiro"))
            != qv::Mb::Yes)
            return;
        if (File1->count() == 0) {
            qv::prompter().MsgBox(QStringLiteral("Tem de selecionar um documento da lista."), qv::Mb::Critical,
                                  QStringLiteral("Apagar Documento"));
            return;
        }
        if (selected.isEmpty())
            return;
        if (!QFile::remove(QDir(TemplateFolder()).filePath(selected)))
            report(QStringLiteral("Toolbar4_ButtonClick"), QStringLiteral("Não foi possível apagar o ficheiro ") + selected);
        // Reloaded whether or not the removal worked, so that the list shows what is really in the
        // folder and the buttons follow from it.
        SetDocumentoStatus();
    }
}

// Opens a template together with the picker component beside it. The picker is made on first use,
// kept for the templates opened later and ended by closeEvent. If it cannot be made, the fault is
// reported and the template is not opened.
void frmEmailsContactos::AbrirDocumento(const QString& file, const QString& folder)
{
    if (!Picker) {
        qv::ComponentError err;
        Picker = qv::Components::CreateObject(QStringLiteral("QvCampaignPicker.General"), &err);
        if (!Picker) {
            qv::ReportError(kModule, QStringLiteral("AbrirDocumento"), err.number, err.description);
            return;
        }
    }
    const QString path = QDir(folder).filePath(file);
    // Set anew for every template, because Fill_Destinatarios may have changed strView since the
    // picker was made.
    QVariantList flag{strView == QLatin1String("vwAssociados_Completos")};
    qv::CallByName(Picker, QStringLiteral("bAssociados"), flag); // a property, also over the bus
    QVariantList args{path};
    qv::CallByName(Picker, QStringLiteral("ShowForm"), args);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qv::prompter().ShellExecute(path, QStringLiteral("open"));
    SetDocumentoStatus();
    // Override cursors form a stack in Qt, so each one set needs exactly one restore, or the wait
    // cursor would stay.
    QApplication::restoreOverrideCursor();
}

// Enables only the input that belongs to the chosen option; "all records" leaves every one of them
// off. It also empties the search and the SQL text, so a click on any option, even the one already
// chosen, means filling it in again.
void frmEmailsContactos::FXOptionSelect_Click()
{
    const bool select = FXOptionSelect->isChecked(), events = FXOptionEventos->isChecked(), sql = FXOptionSQL->isChecked();
    // A box that takes no input shows the button face, so that it does not look editable.
    modControls::SetButtonFace(FXMgs, !select);
    Toolbar5->setEnabled(select);
    for (QAction* a : Toolbar5->actions())
        a->setEnabled(select);
    FXSQL->setReadOnly(!sql);
    modControls::SetButtonFace(FXSQL, !sql);
    FXEvento_ID->setEnabled(events);
    FXEvento_ID_Label->setEnabled(events);
    modControls::SetButtonFace(FXEvento_ID, !events);
    FXMgs->clear();
    // The search statement lives in this property and not in the visible text. It has to be
    // cleared too, or Command2_Click would still find a selection.
    FXMgs->setProperty("Tag", QString());
    FXSQL->clear();
}

void frmEmailsContactos::Toolbar5_ButtonClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qv::ComponentError error;
    const QString statement = qv::console::PickSearchStatement(user, scrambledPassword, qv::console::SearchKeyForView(strView), &error);
    // Restored before an error is reported, so the message does not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (error)
        qv::ReportError(kModule, QStringLiteral("Toolbar5_ButtonClick"), error.number, error.description);
    // The statement itself is kept out of sight in the property; Command2_Click tests it and
    // Fill_Destinatarios passes it on. The box shows only a message that the selection was made.
    FXMgs->setProperty("Tag", statement);
    if (!statement.isEmpty())
        FXMgs->setText(QStringLiteral("Os registos foram selecionados com sucesso!"));
}

// Returns true when the dialog may go on to the sending page. If there already is a list, the user
// may keep it together with its statuses, so rows already sent are not sent again; otherwise it is
// filled from the chosen source.
bool frmEmailsContactos::Fill_Destinatarios()
{
    if (m_model->rowCount() > 0
        && qv::prompter().MsgBox(QStringLiteral("Já existe uma listagem com destinatários identificados num procedimento anterior.")
                                     + QStringLiteral("\n\r\n\r") + QStringLiteral("Deseja manter a lista de destinatários e o histórico de envio?"),
                                 qv::Mb::YesNo | qv::Mb::Question, windowTitle())
            == qv::Mb::Yes)
        return true;
    RecipientSource s;
    s.contactId = Contacto_ID;
    s.view = strView;
    // Search is the case left over when none of the other three is checked, so another option
    // would need its own branch before it.
    s.kind = FXOptionSQL->isChecked() ? RecipientSource::Sql
        : FXOptionAll->isChecked()    ? RecipientSource::All
        : FXOptionEventos->isChecked() ? RecipientSource::Category
                                       : RecipientSource::Search;
    // An index of -1 means that no category was picked, and an invalid QVariant carries that on to
    // FillRecipients.
    s.categoryId = FXEvento_ID->currentIndex() >= 0 ? FXEvento_ID->currentData() : QVariant();
    s.searchSql = FXMgs->property("Tag").toString();
    s.sql = FXSQL->toPlainText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message, error;
    const bool ok = FillRecipients(Data::SqlServer(), s, *m_model, &message, &error);
    QApplication::restoreOverrideCursor();
    // Copied back because the fill works on s and may leave another view in it. The merge values
    // and the picker's flag are taken from strView later and must fit the list just made.
    strView = s.view;
    // A message is meant for the user and holds the dialog on its page. An error is a fault and
    // goes to the report below.
    if (!message.isEmpty()) {
        qv::prompter().MsgBox(message, qv::Mb::Information, QString());
        return false;
    }
    if (!ok)
        report(QStringLiteral("Fill_Destinatarios"), error);
    // After a fault only the SQL option keeps the user on the page, where the statement can be
    // corrected. For the other sources the dialog goes on with whatever the model holds.
    return ok || s.kind != RecipientSource::Sql;
}

// Each case first checks its page and returns early if something is missing, so the page and the
// buttons change only after every check has passed. The last page has no case, since Command2 is
// disabled there.
void frmEmailsContactos::Command2_Click()
{
    switch (m_pages->currentIndex()) {
    case SettingsPage:
        if (!checkSettings())
            return;
        saveSettings();
        if (!ShowEmails())
            return;
        showPage(TemplatePage);
        Command1->setEnabled(true);
        Command2->setEnabled(true);
        Command9->setEnabled(false);
        return;
    case TemplatePage:
        modControlFill::ControlFill(Data::SqlServer(), FXEvento_ID, EventTypesSql(),
                                    QStringLiteral("descrit"), QStringLiteral("evento_id"));
        // Filling would otherwise leave an entry preselected. With -1 a category counts only when
        // the user has picked one.
        FXEvento_ID->setCurrentIndex(-1);
        if (chosenTemplate().isEmpty()) {
            info(QStringLiteral("Tem de indicar o tipo (template) de email que pretende."), qv::Mb::Information);
            return;
        }
        // With a contact already given, the recipients page is skipped. Sending then is the third
        // step, which is why its label changes from 4 to 3.
        if (Contacto_ID != 0) {
            Label16->setText(QStringLiteral("3."));
            Fill_Destinatarios();
            showPage(SendingPage);
            Command1->setEnabled(true);
            Command2->setEnabled(false);
            Command9->setEnabled(true);
            if (isVisible())
                Command9->setFocus();
            return;
        }
        showPage(RecipientsPage);
        Command1->setEnabled(true);
        Command2->setEnabled(true);
        Command9->setEnabled(false);
        return;
    case RecipientsPage:
        // Tests the stored statement and not the visible text, which is only a message.
        if (FXOptionSelect->isChecked() && FXMgs->property("Tag").toString().isEmpty()) {
            info(QStringLiteral("Tem de selecionar os contactos!"), qv::Mb::Information);
            return;
        }
        // Trimmed first, so that blanks or empty lines do not pass for a statement.
        if (FXOptionSQL->isChecked() && FXSQL->toPlainText().trimmed().isEmpty()) {
            info(QStringLiteral("Tem de indicar o comando SQL!"), qv::Mb::Information);
            return;
        }
        if (!Fill_Destinatarios())
            return;
        showPage(SendingPage);
        Command1->setEnabled(true);
        Command2->setEnabled(false);
        Command9->setEnabled(true);
        if (isVisible())
            Command9->setFocus();
        return;
    default:
        return;
    }
}

// Retraces the way forward. From the sending page it returns to the templates when a contact was
// given, because the recipients page was skipped, and otherwise to the recipients.
void frmEmailsContactos::Command1_Click()
{
    const int page = m_pages->currentIndex();
    if (page == SettingsPage)
        return;
    const int back = page == TemplatePage ? SettingsPage
        : page == RecipientsPage           ? TemplatePage
        : Contacto_ID != 0                 ? TemplatePage
                                           : RecipientsPage;
    showPage(back);
    Command1->setEnabled(back != SettingsPage);
    Command2->setEnabled(true);
    // Every page reached by going back lies before the sending page, so the send button is off and
    // Command2 is on.
    Command9->setEnabled(false);
}

// The button hides again once the errors are cleared; the next failed row brings it back through
// failedRowSeen.
void frmEmailsContactos::Command4_Click()
{
    m_model->clearErrors();
    Command4->setVisible(false);
}

// Collects the fields by value at the start of a run. What the user changes in the form afterwards
// counts from the next run on.
SenderSettings frmEmailsContactos::senderSettings() const
{
    SenderSettings s;
    s.own.host = FXServidor->text();
    s.own.port = FXTCPPort->text();
    s.own.user = FXUsername->text();
    s.own.password = FXPassword->text();
    s.own.caFile = m_caFile;
    // Tells the sender that the password could not be opened, which an empty field alone would not
    // show.
    s.ownPasswordUnreadable = m_passwordUnreadable;
    s.emissor = FXEmissor->text();
    s.emissorEmail = FXEmissorEmail->text();
    s.subject = FXAssunto->text();
    // Left empty when nothing is chosen, as joining an empty name would give the path of the
    // folder itself.
    s.templatePath = chosenTemplate().isEmpty() ? QString() : QDir(TemplateFolder()).filePath(chosenTemplate());
    s.sqlSource = FXOptionSQL->isChecked();
    s.useAlternatives = FXSMTPa->isVisible() && FXSMTPa->isEnabled() && FXSMTPa->isChecked();
    return s;
}

// Returns the sending page to its idle state. Command2 stays off because no page follows this one.
void frmEmailsContactos::restoreButtons()
{
    Command9->setText(QStringLiteral("&Enviar"));
    Command1->setEnabled(true);
    Command3->setEnabled(true);
    Command2->setEnabled(false);
}

// One button starts and stops. run() returns only when the walk has ended, so the click that stops
// it arrives as a second call while the first is still inside run().
void frmEmailsContactos::Command9_Click()
{
    if (Command9->text() != QLatin1String("&Enviar")) {
        // Only asks for the stop. The first call is still waiting for run() to return, and it
        // enables the button again and restores the others.
        m_sender->requestStop();
        Command9->setText(QStringLiteral("&Enviar"));
        Command9->setEnabled(false); // back once the walk has returned
        return;
    }
    // The caption already reads "&Enviar" while a stopped walk is winding down, so the caption
    // alone cannot rule out a second run.
    if (m_sender->running())
        return;
    if (info(QStringLiteral("Deseja mesmo enviar a mensagem de email para os destinatários selecionados?"), qv::Mb::YesNo | qv::Mb::Question)
        != qv::Mb::Yes)
        return;
    Command9->setText(QStringLiteral("&Parar"));
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    Command3->setEnabled(false);
    bool completed = false;
    // The lambda writes to a local variable, so the connection must be gone before this method
    // returns. A later run would otherwise write to a variable that no longer exists.
    auto conn = connect(m_sender, &CampaignSender::finished, this, [&completed](bool c) { completed = c; });
    m_sender->run(senderSettings());
    disconnect(conn);
    Command9->setEnabled(true);
    // Stays false unless the finished signal says otherwise, and then the closing message is left
    // out.
    if (completed)
        info(QStringLiteral("O envio das mensagens de email chegou ao fim."), qv::Mb::Information);
    restoreButtons();
}

void frmEmailsContactos::TransferEmail(int index)
{
    // Callers count rows from 1 and the model from 0, so index 1 sends row 0. The outcome is left
    // in strLastError.
    strLastError = m_sender->transfer(index - 1);
}

// Refuses while a walk is running, because run() is still on the stack and works with the model
// and the widgets of this window.
void frmEmailsContactos::closeEvent(QCloseEvent* e)
{
    if (m_sender->running()) {
        e->ignore(); // the walk must end first
        return;
    }
    // Only this window's picker ends.
    if (Picker) {
        // The picker is told to unload its form before the object is deleted. Afterwards the event
        // goes to QDialog, which closes the window as usual.
        QVariantList none;
        qv::CallByName(Picker, QStringLiteral("UnloadForm"), none);
        delete Picker.data();
    }
    QDialog::closeEvent(e);
}

} // namespace emails
