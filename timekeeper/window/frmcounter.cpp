// frmCounter: the frame of the counter window, its loading, tray icon, lawyer list, re-login and closing.
#include "frmcounter.h"
#include "datebox.h"
#include "counterclock.h"
#include "modcode.h"
#include "startup.h"
#include "statslistmodel.h"
#include "tasklistmodel.h"
#include "components.h"
#include "modcheckpermissions.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moderrors.h"
#include "prompter.h"
#include "vbruntime.h"
#include "windowplace.h"
#include "counterdata.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

namespace timekeeper {

namespace {

// Builds the one counter window and carries it from start-up to the end of the program. Load
// creates it once, publishes it for outside callers and then runs formLoad, which sets the dates,
// the pending tasks, the tray icon and the lawyer list, in that order. From then on signals, menu
// actions and the one-second timer drive the handlers, which share the session through State().
// Closing and "Sair" both go through FormUnload: a visible window is merely hidden, a hidden one
// leads to EndProgram, after a question when tasks are running.
FrmCounter* g_window = nullptr;
std::function<void()> g_endAction;

int px(double twips)
{
    return qv::TwipsToPixels(twips);
}

/** The first image of the window's image list: a small clock, the tray icon and the statistics rows' icon. */
QIcon clockIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(48, 92, 175), 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(63, 63, 63), 1.5));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    return QIcon(pm);
}

/** The header band's picture: a blue gradient with the clock at its left. */
QPixmap headerPicture(int width, int height)
{
    QPixmap pm(width, height);
    QPainter p(&pm);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(32, 64, 128));
    g.setColorAt(1, QColor(72, 120, 200));
    p.fillRect(pm.rect(), g);
    clockIcon().paint(&p, QRect(12, (height - 32) / 2, 32, 32));
    return pm;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(geometry);
    return l;
}

QTreeView* listView(QWidget* parent, const char* name)
{
    auto* v = new QTreeView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setRootIsDecorated(false);
    v->setUniformRowHeights(true);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers); // no text is edited in place
    v->setAllColumnsShowFocus(true);
    return v;
}

} // namespace

FrmCounter* FrmCounter::Loaded()
{
    return g_window;
}

FrmCounter* FrmCounter::Load()
{
    if (!g_window) {
        // The pointer is set before formLoad runs, so code reached while loading finds the window
        // through Loaded, and a nested Load returns it instead of building a second one.
        g_window = new FrmCounter();
        // Editors of other processes call RemoteKey through the bus; without a bus they reach it in process only.
        qv::Components::Publish(QStringLiteral("QvTimeKeeper.frmCounter"), g_window);
        g_window->formLoad();
    }
    return g_window;
}

void FrmCounter::Unload()
{
    if (g_window)
        g_window->FormUnload();
}

void FrmCounter::SetEndAction(std::function<void()> action)
{
    g_endAction = std::move(action);
}

// Works without a loaded window too. The tray icon goes first, whichever way the program then
// ends. A set action replaces the default completely; without one the top-level windows are
// hidden, not closed, so closeEvent does not run and FormUnload cannot ask its question.
void FrmCounter::EndProgram()
{
    if (g_window && g_window->TrayIcon)
        g_window->TrayIcon->hide();
    if (g_endAction) {
        g_endAction();
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

// With CustomizeWindowHint the window gets just the hints listed, a title and a close button, with
// none to minimise or maximise. It stays hidden and without data until Load runs formLoad.
FrmCounter::FrmCounter() : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmCounter"));
    setWindowTitle(QStringLiteral("Contador de Tarefas"));
    setFixedSize(px(14025), px(8895));
    buildUi();
    buildMenus();
}

// Clears the shared pointer so that Loaded gives nullptr instead of a dangling address and a later
// Load can build a new window.
FrmCounter::~FrmCounter()
{
    if (g_window == this)
        g_window = nullptr;
}

// Creates the controls as children of the window or of its frame, which delete them, and connects
// their signals near the end. This order matters: adding the first tab already emits
// currentChanged, and tabStrip1Click would then meet lists that do not exist yet.
void FrmCounter::buildUi()
{
    const QIcon image1 = clockIcon();
    const int w = width();
    const int band = px(960);
    auto* picture = label(this, "Image1", QString(), QRect(0, 0, w, band));
    picture->setPixmap(headerPicture(w, band));
    QFont bold(QStringLiteral("Arial"), 9);
    bold.setBold(true);
    auto* title = label(this, "Label1", QStringLiteral("Contador Automático de Tarefas"), QRect(56, 12, 400, 18));
    title->setFont(bold);
    auto* product = label(this, "Label2", QStringLiteral("Quorvel - Gestão de Processos"), QRect(56, 32, 400, 18));
    product->setFont(QFont(QStringLiteral("Arial"), 9));
    for (QLabel* l : {title, product})
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    const int left = 8, inner = w - 16;
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // The order of the tabs is their meaning: RemoteKey compares the index, 0 for the pending
    // tasks and 1 for the statistics.
    TabStrip1->addTab(QStringLiteral("Tarefas Pendentes"));
    TabStrip1->addTab(QStringLiteral("As minhas Estatisticas"));
    TabStrip1->addTab(QStringLiteral("Totais por Dossier"));
    TabStrip1->ensurePolished();
    // The tabs take their own width: the lawyer list stands to their right, over every tab.
    TabStrip1->setGeometry(left, band + 8, qMin(inner, TabStrip1->sizeHint().width()), 26);
    const QRect listArea(left, band + 34, inner, 430);

    ListView1 = listView(this, "ListView1");
    Tasks = new TaskListModel(this);
    ListView1->setModel(Tasks);
    ListView1->setGeometry(listArea);
    // In twips, one per column; ColumnCount must not exceed these seven, or the loop reads past
    // the end.
    static const int taskWidths[] = {3200, 1100, 1100, 1200, 3000, 1300, 1300};
    for (int i = 0; i < TaskListModel::ColumnCount; ++i)
        ListView1->setColumnWidth(i, px(taskWidths[i]));

    using C = StatsListModel::Column;
    Statistics = new StatsListModel({C{QStringLiteral("Data Inicio"), 1400, Qt::AlignLeft}, C{QStringLiteral("Data Fim"), 1300, Qt::AlignLeft},
                                     C{QStringLiteral("Tarefa"), 3500, Qt::AlignLeft}, C{QStringLiteral("Trabalho"), 3500, Qt::AlignLeft},
                                     C{QStringLiteral("Dossier"), 1400, Qt::AlignHCenter}, C{QStringLiteral("Minutos"), 1250, Qt::AlignRight}},
                                    this);
    Totals = new StatsListModel({C{QStringLiteral("Cliente"), 3900, Qt::AlignLeft}, C{QStringLiteral("Dossier"), 1200, Qt::AlignLeft},
                                 C{QStringLiteral("Trabalho"), 3000, Qt::AlignLeft}, C{QStringLiteral("Tarefa"), 3000, Qt::AlignLeft},
                                 C{QStringLiteral("Total"), 1250, Qt::AlignRight}},
                                this);
    ListView2 = listView(this, "ListView2");
    ListView3 = listView(this, "ListView3");
    for (auto [view, model] : {std::pair{ListView2, Statistics}, std::pair{ListView3, Totals}}) {
        model->setIcon(image1);
        view->setModel(model);
        view->setGeometry(listArea);
        for (int i = 0; i < model->columns().size(); ++i)
            view->setColumnWidth(i, px(model->columns().at(i).widthTwips));
        view->header()->setSectionsClickable(true);
        view->header()->setStretchLastSection(false); // the minutes keep their column's width, by their neighbours
        view->hide();
        // A plain copy for the lambda, because C++17 does not let it capture a structured binding.
        StatsListModel* m = model;
        connect(view->header(), &QHeaderView::sectionClicked, this, [m](int section) { m->sortByColumn(section); });
    }

    // QRect::bottom is top + height - 1. At 15 twips to a pixel the band is 64 high, so the list
    // starts at 98, ends at 527 and this row starts at 537. Frame3 overlaps the two check boxes
    // here and therefore starts hidden.
    const int bottom = listArea.bottom() + 10;
    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(left, bottom, 600, 30);
    label(Frame3, "Label3", QStringLiteral("Data Início:"), QRect(0, 6, 70, 18));
    FXData_Inicio = qv::NewDateBox(Frame3);
    FXData_Fim = qv::NewDateBox(Frame3);
    FXData_Inicio->setObjectName(QStringLiteral("FXData_Inicio"));
    FXData_Fim->setObjectName(QStringLiteral("FXData_Fim"));
    FXData_Inicio->setGeometry(72, 2, 110, 24);
    label(Frame3, "Label4", QStringLiteral("Data Fim:"), QRect(196, 6, 60, 18));
    FXData_Fim->setGeometry(258, 2, 110, 24);
    for (QDateEdit* d : {FXData_Inicio, FXData_Fim}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(1900, 1, 1));
        d->installEventFilter(this);
    }
    label(Frame3, "Label5", QStringLiteral("Total (horas):"), QRect(384, 6, 90, 18));
    FXTotal = new QLineEdit(Frame3);
    FXTotal->setObjectName(QStringLiteral("FXTotal"));
    FXTotal->setGeometry(476, 2, 120, 24);
    FXTotal->setReadOnly(true);
    FXTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Frame3->hide();

    FXEscondidas = new QCheckBox(QStringLiteral("Visualizar tarefas escondidas"), this);
    FXEscondidas->setObjectName(QStringLiteral("FXEscondidas"));
    FXEscondidas->setGeometry(left, bottom + 4, 220, 22);
    FXMultitarefa = new QCheckBox(QStringLiteral("Permitir Multitarefa"), this);
    FXMultitarefa->setObjectName(QStringLiteral("FXMultitarefa"));
    FXMultitarefa->setGeometry(left + 230, bottom + 4, 180, 22);
    // On the tabs' row, at the right: the statistics' dates and total below the list keep the whole width.
    const int lawyerLeft = w - 8 - 248;
    Label6 = label(this, "Label6", QStringLiteral("A analisar os registos de:"), QRect());
    // Polishing settles the font before the text is measured. The label is then as wide as its
    // caption and ends 6 pixels left of the lawyer list: in a window 935 wide the list starts at
    // 679 and the label's space ends at 673.
    Label6->ensurePolished();
    const int label6Width = Label6->fontMetrics().horizontalAdvance(Label6->text()) + 4;
    Label6->setGeometry(lawyerLeft - 6 - label6Width, band + 12, label6Width, 18);
    FXAdvogado_ID = new QComboBox(this);
    FXAdvogado_ID->setObjectName(QStringLiteral("FXAdvogado_ID"));
    FXAdvogado_ID->setEditable(false);
    FXAdvogado_ID->setGeometry(lawyerLeft, band + 9, 248, 24);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->start();

    TrayIcon = new QSystemTrayIcon(image1, this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));

    // Item views receive mouse events on their viewport, so a filter on the view itself would miss
    // the clicks.
    ListView1->viewport()->installEventFilter(this);
    ListView2->viewport()->installEventFilter(this);
    connect(Tasks, &TaskListModel::userTicked, this, &FrmCounter::listItemCheck);
    connect(Timer1, &QTimer::timeout, this, &FrmCounter::Timer1_Timer);
    connect(TabStrip1, &QTabBar::currentChanged, this, &FrmCounter::tabStrip1Click);
    connect(FXEscondidas, &QCheckBox::toggled, this, &FrmCounter::fxEscondidasClick);
    // currentIndexChanged fires for changes made by code as well as by the user; the flag lets
    // formLoad fill the list without an intermediate entry being taken as a choice of lawyer.
    connect(FXAdvogado_ID, &QComboBox::currentIndexChanged, this, [this] {
        if (m_lawyerEvents)
            fxAdvogadoClick();
    });
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only the right button opens the menu; a click or a double-click does nothing.
        if (reason == QSystemTrayIcon::Context)
            mnMenu->popup(QCursor::pos());
    });
}

void FrmCounter::buildMenus()
{
    // The name serves twice, as object name and as key in m_actions, so it has to be unique: a
    // second entry of the same name would take the first one's place in Action. A null slot leaves
    // the entry unconnected, and the caller connects the returned action itself.
    auto add = [this](QMenu* menu, const char* name, const QString& caption, void (FrmCounter::*slot)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.insert(a->objectName(), a);
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    mnMenu = new QMenu(this);
    mnMenu->setObjectName(QStringLiteral("mnMenu"));
    add(mnMenu, "mnContador", QStringLiteral("Abrir contador"), &FrmCounter::mnContador_Click);
    mnMenu->addSeparator();
    add(mnMenu, "mnNovaTarefa", QStringLiteral("Atribuir novo Trabalho"), &FrmCounter::mnNovaTarefaClick);
    mnMenu->addSeparator();
    add(mnMenu, "mnLogin", QStringLiteral("Refazer Login"), &FrmCounter::mnLoginClick);
    mnMenu->addSeparator();
    add(mnMenu, "mnSair", QStringLiteral("Sair"), &FrmCounter::mnSairClick);

    mnList = new QMenu(this);
    mnList->setObjectName(QStringLiteral("mnList"));
    add(mnList, "mnListAbrir", QStringLiteral("Abrir Tarefa"), &FrmCounter::mnListAbrir_Click);
    add(mnList, "mnListLancamento", QStringLiteral("Registar Lançamento/Despesa"), &FrmCounter::mnListLancamentoClick);
    add(mnList, "mnEsconder", QStringLiteral("Esconder"), &FrmCounter::mnEsconderClick);
    mnList->addSeparator();
    mnListAbrirRelated = mnList->addMenu(QStringLiteral("Abrir"));
    mnListAbrirRelated->setObjectName(QStringLiteral("mnListAbrirRelated"));
    mnListAbrirRelated->menuAction()->setObjectName(QStringLiteral("mnListAbrirRelated"));
    m_actions.insert(QStringLiteral("mnListAbrirRelated"), mnListAbrirRelated->menuAction());
    // This entry and the next two share openRelated and differ in the table to reach, the editor
    // member to call and the procedure name for error reports. The third opens the dossier's
    // record as well, but through AbrirArquivo.
    connect(add(mnListAbrirRelated, "mnListAbrirProcesso", QStringLiteral("Dossier"), nullptr), &QAction::triggered, this,
            [this] { openRelated(RecordTable::Dossier, QStringLiteral("ObjectOpen"), QStringLiteral("mnListAbrirProcesso_Click")); });
    connect(add(mnListAbrirRelated, "mnListAbrirTrabalho", QStringLiteral("Trabalho"), nullptr), &QAction::triggered, this,
            [this] { openRelated(RecordTable::Work, QStringLiteral("ObjectOpen"), QStringLiteral("mnListAbrirTrabalho_Click")); });
    connect(add(mnListAbrirRelated, "mnListAbrirArquivoDocumental", QStringLiteral("Arquivo Documental"), nullptr),
            &QAction::triggered, this, [this] {
                openRelated(RecordTable::Dossier, QStringLiteral("AbrirArquivo"), QStringLiteral("mnListAbrirArquivoDocumental_Click"));
            });
    mnList->addSeparator();
    add(mnList, "mnListTerminar", QStringLiteral("Terminar Tarefa"), &FrmCounter::mnListTerminarClick);
    mnList->addSeparator();
    add(mnList, "mnListTrabalho", QStringLiteral("Atribuir novo Trabalho"), &FrmCounter::mnNovaTarefaClick);
    add(mnList, "mnLancamentoNovo", QStringLiteral("Assistente de Novo Lançamento"), &FrmCounter::mnLancamentoNovoClick);
    mnList->addSeparator();
    add(mnList, "mnListRemover", QStringLiteral("Remover das minhas tarefas"), &FrmCounter::mnListRemoverClick);
}

QAction* FrmCounter::Action(const QString& name) const
{
    return m_actions.value(name);
}

qv::db::Connection& FrmCounter::conn() const
{
    return SqlServer();
}

void FrmCounter::report(const QString& procedure, const DbError& e, bool lenient)
{
    modErrors::ReportDescription(kAppTitle, kAppLabel, objectName(), procedure, {e.number, e.description}, lenient, lenient);
}

void FrmCounter::place()
{
    // Bottom right of the whole screen, its frame counted, moved into the free area where a panel lies
    // (the 450 twips under it assume a task bar of that height); taken on each first show.
    qv::ui::SetPlace(this, qv::ui::Place::BottomRight);
}

void FrmCounter::formLoad()
{
    place();
    // The day comes from the server, so a wrong workstation clock does not shift the period. Both
    // ends get the same value, a period of one day.
    const QDateTime today = GetServerDate(conn());
    modControls::LoadControl(FXData_Inicio, today, 0);
    modControls::LoadControl(FXData_Fim, today, 0);
    Fill_Tarefas(0);
    TrayIcon->setToolTip(QStringLiteral("Contador Automatico de Tarefas"));
    // Without a notification area (offscreen, some desktops) a second start of the program shows the window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    hide();
    // Filling the list is not a choice: the entry of the current lawyer is selected below.
    m_lawyerEvents = false;
    modControlFill::ControlFill(conn(), FXAdvogado_ID,
                                ActiveLawyersSql(),
                                QStringLiteral("advogado_descrit"), QStringLiteral("contacto_id"));
    // Filling an empty combo box makes its first entry current, so the choice is cleared while the
    // events are still off; otherwise that first lawyer could replace State().CurrentAdvogado_ID.
    // It also makes the next selection a real change, even when the current lawyer is the first
    // entry.
    FXAdvogado_ID->setCurrentIndex(-1);
    m_lawyerEvents = true;
    // The events are on again here: a move from -1 to the lawyer's entry runs fxAdvogadoClick,
    // which stores the id and refills the shown tab. With id 0 the list is left without a
    // selection.
    if (State().CurrentAdvogado_ID != 0)
        modControls::LoadControl(FXAdvogado_ID, State().CurrentAdvogado_ID, 0);
    FXAdvogado_ID->setEnabled(modCheckPermissions::CheckSecurityPolicy(conn(), State().CurrentUser, QStringLiteral("#3101")));
}

bool FrmCounter::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && isVisible())
        FXMultitarefa->setFocus();
    return QWidget::event(e);
}

// An index of -1, as after clearing the choice, keeps the lawyer chosen before. Otherwise the id
// stored with the entry, not its text, goes into the session first, so that the refill after it
// works with the new lawyer.
void FrmCounter::fxAdvogadoClick()
{
    const int i = FXAdvogado_ID->currentIndex();
    if (i < 0)
        return;
    State().CurrentAdvogado_ID = FXAdvogado_ID->itemData(i, modControls::ItemDataRole).toInt();
    refillShownTab();
}

// Refills before showing, so the window opens with current rows. raise and activateWindow bring
// forward a window that was already open behind others.
void FrmCounter::mnContador_Click()
{
    Fill_Tarefas(0);
    show();
    raise();
    activateWindow();
}

// Both marks of the old login are reset before main runs, so the start-up code does not find the
// user still logged in. It is called inside this same process.
void FrmCounter::mnLoginClick()
{
    State().LoggedIn = false;
    DefinirValorString(kUserKey, QStringLiteral("Remember"), QStringLiteral("0"));
    timekeeper::main();
}

// The result can be ignored, since FormUnload has already acted on it. Chosen while the window is
// visible, the entry hides it; chosen again, it goes on to end the program.
void FrmCounter::mnSairClick()
{
    FormUnload();
}

// Three outcomes: a visible window is hidden and the answer is false; a hidden one with a ticked
// task asks first, and an answer other than Yes gives false; otherwise the program is told to end
// and the answer is true. An empty list asks nothing.
bool FrmCounter::FormUnload()
{
    if (isVisible()) {
        hide(); // the tray icon and the running timers stay
        return false;
    }
    for (int r = 0; r < Tasks->rowCount(); ++r) {
        if (!Tasks->isTicked(r))
            continue;
        const QString brk = QStringLiteral("\n\r\n\r");
        const int answer = qv::MsgBox(QStringLiteral("Atenção: Tem tarefas em progresso.") + brk
                                          + QStringLiteral("Tem a certeza que pretende fechar a aplicação?") + brk
                                          + QStringLiteral("Nota: mesmo com a aplicação terminada o contador continuará activo "
                                                           "para as tarefas selecionadas."),
                                      qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Fechar Aplicação"));
        if (answer != qv::Mb::Yes)
            return false;
        // One question covers all running tasks: with three ticked rows the loop stops at the
        // first.
        break;
    }
    RemoveTrayIcon();
    return true;
}

void FrmCounter::closeEvent(QCloseEvent* e)
{
    if (FormUnload())
        e->accept();
    else
        e->ignore();
}

// Does more than its name says: it ends the program, with no question. FormUnload asks beforehand;
// a direct caller skips that.
void FrmCounter::RemoveTrayIcon()
{
    // Nothing is written on the way out: running entries stay open and go on counting.
    EndProgram();
}

} // namespace timekeeper
