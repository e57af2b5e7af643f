/*
 * Runs one window through three pages: welcome, list of programs, and done. Fill checks the
 * programs again and chooses between the list and done pages, while the click handlers read the
 * button captions to know which action applies, so the captions are part of the state. A timer
 * repeats Fill while the list is visible, which is how a finished installation shows up.
 * Installers are started detached, and the launcher is started through its component when the user
 * finishes or decides to go on without everything.
 */
#include "frmmain.h"
#include "components.h"
#include "moderrors.h"
#include "prompter.h"
#include "modresize.h"
#include "vbruntime.h"

#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeWidget>

namespace setupcheck {

namespace {

// Serves both as the object name and as the form name in error reports.
const QString kForm = QStringLiteral("frmMain");

// Positions and sizes are in twips (1440 to the inch) and relative to the parent widget.
void place(QWidget* w, int left, int top, int width, int height)
{
    ProportionalResize::SetGeometry(w, TwipsRect{left, top, width, height});
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(l, left, top, width, height);
    return l;
}

// Row 0, the framework, gets a blue square. Other rows get a green drum, made of a rectangle with
// an ellipse over each end.
QIcon rowIcon(int row)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(row == 0 ? QColor(40, 100, 170) : QColor(60, 140, 80));
    if (row == 0) {
        p.drawRect(2, 2, 12, 12);
    } else {
        p.drawEllipse(3, 1, 10, 4);
        p.drawRect(3, 3, 10, 10);
        p.drawEllipse(3, 11, 10, 4);
    }
    return QIcon(pm);
}

// The suffix follows the numbered message; callers use it to add the path of the setup file.
void report(const QString& procedure, int number, const QString& description, const QString& suffix = QString())
{
    modErrors::Report(QString(), QString(), kForm, procedure, modErrors::NumberedMessage(number, description) + suffix);
}

} // namespace

QString frmMain::WelcomeText()
{
    return QStringLiteral("O QV Gestão necessita de instalar alguns programas e componentes de suporte. Clique em 'Seguinte' "
                          "para começar a instalar esses programas.");
}

QString frmMain::ListText()
{
    return QStringLiteral("Alguns destes programas suportam tarefas essenciais do QV Gestão, pelo que deve instala-los no "
                          "seu computador. Para começar a instalar as aplicações em baixo, basta que clique no botão "
                          "''Instalar'' e depois siga as instruções que aparecem no ecrã.");
}

QString frmMain::DoneText()
{
    return QStringLiteral("Todos os programas necessários estão correctamente instalados, clique em Finalizar.");
}

QString frmMain::CancelQuestion()
{
    return QStringLiteral("Atenção: não estão instalados todos os programas de suporte do QV Gestão.") + QStringLiteral("\n\r\n\r")
        + QStringLiteral("Deseja, mesmo assim, abrir o QV Gestão?");
}

frmMain::frmMain(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Programas de Suporte"));
    // Closing the form deletes it, so outside holders need a guarded pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The rows are chosen once, here. Later refreshes update their states but never add or remove
    // a row.
    m_table = FillPrograms();

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setAutoFillBackground(true);
    Frame1->setBackgroundRole(QPalette::Base);
    // The frame starts left of the form and ends at 10410, past the form's width of 8925, so it
    // fills the top from side to side. Its children are shifted with it: Label1 at 990 appears at
    // 990 - 585 = 405.
    place(Frame1, -585, 0, 10995, 690);
    Label1 = label(Frame1, "Label1", QStringLiteral("Instalação de Programas de Suporte: QV Gestão"), 990, 225, 5640, 330);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSize(9);
    bold.setBold(true);
    Label1->setFont(bold);

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::Box);
    // The box runs from -225 to 9105 on a form 8925 wide, so its left and right borders fall
    // outside and only the top and bottom lines show.
    place(Frame2, -225, 610, 9330, 4875);
    Label2 = label(Frame2, "Label2",
                   QStringLiteral("O QV Gestão Software precisa que os programas indicados na lista abaixo estejam instalados no seu sistema."),
                   810, 405, 7845, 285);
    // Holds the text of the current page, so it starts empty and is not hidden with the list.
    Label5 = label(Frame2, "Label5", QString(), 810, 720, 7845, 690);
    Label4 = label(Frame2, "Label4", QStringLiteral("Nota: se não instalar estas aplicações o QV Gestão pode não funcionar correctamente."),
                   810, 1485, 7845, 285);
    QFont noteFont = Label4->font();
    noteFont.setBold(true);
    Label4->setFont(noteFont);
    QPalette notePalette = Label4->palette();
    notePalette.setColor(QPalette::WindowText, notePalette.color(QPalette::Shadow));
    Label4->setPalette(notePalette);
    ListView1 = new QTreeWidget(Frame2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("Aplicação"), QStringLiteral("Estado")});
    ListView1->setColumnWidth(0, qv::TwipsToPixels(5000));
    ListView1->setColumnWidth(1, qv::TwipsToPixels(2500));
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    place(ListView1, 810, 1845, 7980, 2400);
    Label3 = label(Frame2, "Label3",
                   QStringLiteral("Clique em \"Instalar\" para começar o processo de instalação de cada uma das aplicações indicadas."),
                   900, 4455, 7845, 285);

    // Command1_Click compares the caption with this exact text, mnemonic included; change both
    // together.
    Command1 = new QPushButton(QStringLiteral("&Seguinte >"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 5985, 5625, 1455, 375);
    Command2 = new QPushButton(QStringLiteral("&Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    place(Command2, 7470, 5625, 1455, 375);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    setFixedSize(qv::TwipsToPixels(8925), qv::TwipsToPixels(6090));
    // Centring uses the form's own rectangle, so it must come after the size is set.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());

    // The welcome page.
    Label5->setText(WelcomeText());
    setListShown(false);
    // The welcome page can only be left forwards by its buttons; Command1_Click enables this one.
    Command2->setEnabled(false);

    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(ListView1, &QTreeWidget::itemClicked, this, &frmMain::ListView1_Click);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    // The timer runs from the start, but its ticks do nothing until the list is visible.
    Timer1->start(3000);
}

void frmMain::setListShown(bool shown)
{
    Label2->setVisible(shown);
    Label3->setVisible(shown);
    Label4->setVisible(shown);
    ListView1->setVisible(shown);
}

// The first call creates the rows and later calls update them in place, which keeps the user's
// selection and scroll position.
void frmMain::Fill()
{
    const bool fresh = ListView1->topLevelItemCount() == 0;
    int count = 0;
    const QColor grey = palette().color(QPalette::Dark);
    const QColor text = palette().color(QPalette::WindowText);
    for (int i = 0; i < m_table.size(); ++i) {
        SupportProgram& row = m_table[i];
        QTreeWidgetItem* item = nullptr;
        if (fresh) {
            item = new QTreeWidgetItem(ListView1, {row.name});
            // The tag ties the item to its table index ("#0", "#1"), and later calls find the item
            // by it.
            item->setData(0, Qt::UserRole, u'#' + QString::number(i));
            item->setIcon(0, rowIcon(i));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        } else {
            for (int k = 0; k < ListView1->topLevelItemCount() && !item; ++k)
                if (ListView1->topLevelItem(k)->data(0, Qt::UserRole).toString() == u'#' + QString::number(i))
                    item = ListView1->topLevelItem(k);
            // A row without an item is not counted, so the done page can't appear while one is
            // absent.
            if (!item)
                continue;
        }
        // This repeats the whole check, including the dpkg-query run for the framework, so it is
        // not a cheap read.
        row.installed = CheckProgram(row.name) ? 1 : 0;
        // The state is 0 or 1, so the sum is the number of installed programs.
        count += row.installed;
        item->setText(1, row.installed ? QStringLiteral("Instalado") : QStringLiteral("Não está instalado."));
        for (int c = 0; c < 2; ++c)
            item->setForeground(c, row.installed ? grey : text);
        // Only the first fill scrolls, ending at the last missing program; refreshes must not move
        // the list under the user.
        if (fresh && !row.installed)
            ListView1->scrollToItem(item);
    }
    // With two rows, both must be installed (2 == 2) to reach the done page. Hiding the list also
    // stops the timer's refreshes, so that page stays.
    if (count == m_table.size()) {
        Command1->setEnabled(false);
        setListShown(false);
        Label5->setText(DoneText());
        Command2->setText(QStringLiteral("&Finalizar"));
    } else {
        Command1->setEnabled(true);
        setListShown(true);
        Label5->setText(ListText());
        Command2->setText(QStringLiteral("&Cancelar"));
    }
}

void frmMain::Command1_Click()
{
    // The first click only leaves the welcome page. If everything is installed already, Fill goes
    // straight to the done page.
    if (Command1->text() == QLatin1String("&Seguinte >")) {
        Command1->setText(QStringLiteral("&Instalar"));
        Command2->setEnabled(true);
        Fill();
        return;
    }
    installFirstMissing();
}

// Starts one setup per click, for the first program still missing, and does not wait for it.
void frmMain::installFirstMissing()
{
    for (const SupportProgram& row : std::as_const(m_table)) {
        // Checked afresh, because the state in the table may date from before the last
        // installation.
        if (CheckProgram(row.name))
            continue;
        const QFileInfo fi(row.setup);
        if (!fi.isFile() || !fi.isExecutable()) {
            report(QStringLiteral("Command1_Click"), 53, QStringLiteral("Ficheiro não encontrado"), QStringLiteral(" | ") + row.setup);
            return;
        }
        // In a terminal of the desktop when there is one, so that the user sees and answers it.
        const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
        const bool graphical = QGuiApplication::platformName() == QLatin1String("xcb") || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        // Without a graphical session or a terminal, the setup file is run directly. Either way
        // its own folder is the working directory, and a true result means only that the process
        // started.
        const bool started = graphical && !terminal.isEmpty()
            ? QProcess::startDetached(terminal, {QStringLiteral("-e"), fi.absoluteFilePath()}, fi.absolutePath())
            : QProcess::startDetached(fi.absoluteFilePath(), {}, fi.absolutePath());
        if (!started)
            report(QStringLiteral("Command1_Click"), 5, QStringLiteral("Não foi possível iniciar o programa de instalação"),
                   QStringLiteral(" | ") + row.setup);
        return;
    }
}

// The error comes either from creating the component or, once that worked, from calling Start; one
// test below covers both.
bool frmMain::startLauncher(const QString& procedure)
{
    qv::ComponentError err;
    QObject* launcher = qv::Components::CreateObject(QStringLiteral("QvLauncher.General"), &err);
    if (launcher) {
        QVariantList none;
        err = qv::CallByName(launcher, QStringLiteral("Start"), none);
        // The object is needed only for the call and has no parent, so it is deleted here.
        delete launcher;
    }
    if (err) {
        report(procedure, err.number, err.description);
        return false;
    }
    return true;
}

void frmMain::Command2_Click()
{
    if (Command2->text() == QLatin1String("&Finalizar")) {
        // If the launcher fails to start, the form stays open after the report and the user can
        // try again.
        if (startLauncher(QStringLiteral("Command2_Click")))
            unload();
        return;
    }
    const int answer = qv::MsgBox(CancelQuestion(), qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("QV Gestão"));
    // Yes starts the launcher and closes only on success; any other answer closes the form without
    // starting it.
    if (answer == qv::Mb::Yes && !startLauncher(QStringLiteral("Command2_Click")))
        return;
    unload();
}

void frmMain::Timer1_Timer()
{
    // The list is hidden on the welcome and done pages, so a tick can't take the user off either
    // one.
    if (ListView1->isVisible())
        Fill();
}

// Passes the focus from the list to the install button, or to the other one when that is disabled.
void frmMain::ListView1_Click()
{
    (Command1->isEnabled() ? Command1 : Command2)->setFocus();
}

// Stops the refreshes before closing, which also deletes the form; don't touch members after this
// call.
void frmMain::unload()
{
    Timer1->stop();
    close();
}

} // namespace setupcheck
