// The search window's controls: the drawn skin, the criterion editors, the list and their wiring.
#include "frmpesquisar.h"
#include "datebox.h"
#include "frmpesquisar_p.h"
#include "criteria.h"
#include "finderdata.h"
#include "focusmark.h"
#include "frmpesquisar_menus.h"
#include "listatreeview.h"
#include "listquery.h"
#include "moderrors.h"
#include "modtestconnection.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordopen.h"
#include "reportquery.h"
#include "sqltext.h"
#include "userdefaults.h"
#include "vbruntime.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QGuiApplication>

namespace qv::finder {

using namespace searchwindow;

// Makes a drawn control as a child of the window, which owns it, and files it in `m_skin` under
// its name. Names must be unique: a second insert with the same name replaces the entry, and the
// first control would stay on screen out of reach of `control()` and `wireSkin`. An empty caption
// leaves the control's own untouched.
SkinControl* frmPesquisar::skin(const QString& name, Pic pic, const TwRect& where, const QString& caption)
{
    auto* c = new SkinControl(this, pic, name);
    SetTwGeometry(c, where);
    if (!caption.isEmpty())
        c->setCaption(caption);
    m_skin.insert(name, c);
    return c;
}

// Looks in `m_skin` first, where `value()` gives null for an unknown name without adding an entry.
// The two names below belong to the header bar and are never filed there, so asking for them needs
// `m_bar`, which `buildList` sets. Callers must be ready for null on any other name.
SkinControl* frmPesquisar::control(const QString& name) const
{
    if (SkinControl* c = m_skin.value(name))
        return c;
    if (name == QLatin1String("ListView1_Bar_Fundo"))
        return m_bar->strip();
    if (name == QLatin1String("ListView1_Sorted"))
        return m_bar->sortMark();
    return nullptr;
}

// The place is relative to `parent`, so labels inside a criterion frame use the frame's own
// coordinates. Labels are not filed in `m_skin`; they are found by object name, not through
// `control()`.
QLabel* frmPesquisar::label(QWidget* parent, const QString& name, const QString& caption, const TwRect& where)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    SetTwGeometry(l, where);
    return l;
}

// Qt stacks later siblings above earlier ones, so the order of the calls here is the drawing order
// and also decides which control gets the mouse. Must run before `wireSkin`, which looks these
// controls up by name.
void frmPesquisar::buildSkin()
{
    // Back to front: frame pictures, the drag area, the title texts and commands, the title buttons.
    skin(QStringLiteral("ImageTop"), Pic::Top, {180, 0, 16455, 780});
    skin(QStringLiteral("ImageTopLeft"), Pic::TopLeft, {0, 0, 210, 780});
    skin(QStringLiteral("ImageTopRight"), Pic::TopRight, {16635, 0, 825, 780});
    // The side strips end at 780 + 11085 = 11865, beyond the design height of 10275. The bottom
    // pictures start at 9865 and are made after them, so they cover the strips' lower ends.
    skin(QStringLiteral("ImageLeft"), Pic::Left, {0, 780, 60, 11085});
    skin(QStringLiteral("ImageRight"), Pic::Right, {17400, 780, 60, 11085});
    skin(QStringLiteral("ImageBottom"), Pic::Bottom, {195, 9865, 17010, 405});
    skin(QStringLiteral("ImageBottomLeft"), Pic::BottomLeft, {0, 9865, 195, 405});
    skin(QStringLiteral("ImageBottomRight"), Pic::BottomRight, {17205, 9865, 255, 405});
    // The three pieces of this band meet without a gap: 60 + 2985 = 3045, where the divider
    // starts, and 3045 + 60 = 3105, where the top bar starts. The bar ends at 17400, the left edge
    // of `ImageRight`. Moving one means moving its neighbours.
    skin(QStringLiteral("ImageCurrent_Item"), Pic::CurrentItem, {60, 780, 2985, 405});
    skin(QStringLiteral("ImageTopBar"), Pic::TopBar, {3105, 780, 14295, 405});
    skin(QStringLiteral("ImageCentralDivider"), Pic::CentralDivider, {3045, 780, 60, 3825});
    SkinControl* current = skin(QStringLiteral("FXCurrent_Label"), Pic::None, {180, 870, 2700, 240},
                                QStringLiteral("Campos de Pesquisa"));
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold);
    current->setTextColor(QColor(40, 55, 85));

    // A pictureless area that takes the mouse for dragging and for the double click. It must come
    // after the frame pictures, or they would cover it, and before the title and commands, or it
    // would take their clicks.
    skin(QStringLiteral("ButtonTop"), Pic::None, {270, 90, 16035, 675});
    skin(QStringLiteral("Image21"), Pic::Emblem, {165, 135, 585, 570});
    SkinControl* title = skin(QStringLiteral("Label9"), Pic::None, {855, 270, 1700, 360});
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(15.75);
    verdana.setBold(true);
    title->setFont(verdana);
    title->setTextColor(Qt::white);
    title->setAutoSize(true);
    title->setCaption(QStringLiteral("Pesquisa:"));
    SkinControl* name = skin(QStringLiteral("RIVuruzovo_Nome"), Pic::None, {2595, 285, 3000, 360});
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(15);
    name->setFont(tahoma);
    name->setTextColor(Qt::white);
    name->setAutoSize(true);
    name->setCaption(QStringLiteral("Pesquisar"));

    struct Command { const char* icon; Pic pic; TwRect iconPlace; const char* caption; const char* text;
                     TwRect captionPlace; const char* over; int x1; int x2; bool enabled; };
    const Command commands[] = {
        {"FXSair_Icon", Pic::IconSair, {11625, 330, 210, 210}, "FXSair", "Fechar", {11910, 330, 510, 240}, "FXSair_Over", 11925, 12420, true},
        {"FXOpcoes_Icon", Pic::IconOpcoes, {12765, 315, 210, 225}, "FXOpcoes", "Opções", {13050, 330, 645, 240}, "FXOpcoes_Over", 13065, 13605, true},
        {"FXRefrescar_Icon", Pic::IconRefrescar, {13995, 300, 240, 240}, "FXRefrescar", "Refrescar", {14280, 330, 750, 180}, "FXRefrescar_Over", 14295, 14970, false},
        {"FXLimpar_Icon", Pic::IconLimpar, {15300, 330, 225, 225}, "FXLimpar", "Limpar", {15615, 330, 585, 240}, "FXLimpar_Over", 15615, 16095, false},
    };
    for (const Command& c : commands) {
        SkinControl* icon = skin(QString::fromLatin1(c.icon), c.pic, c.iconPlace);
        icon->setCursor(HandCursor());
        SkinControl* cap = skin(QString::fromLatin1(c.caption), Pic::None, c.captionPlace, QString::fromUtf8(c.text));
        QFont small(QStringLiteral("Tahoma"));
        small.setPointSizeF(8.25);
        cap->setFont(small);
        // The machine's fonts may be wider than the design's: the caption grows to show its text.
        const int textWidth = Rnd(PxToTw(QFontMetrics(small).horizontalAdvance(cap->caption()) + 2));
        // Widens only: a text of 600 twips in the 510 of `FXSair` gives 600, while one of 400
        // leaves 510. The left edge stays, so growth goes to the right, towards the next
        // separator.
        if (textWidth > c.captionPlace.width)
            SetTwWidth(cap, textWidth);
        cap->setTextColor(Qt::white);
        cap->setCursor(HandCursor());
        // Only the caption takes the enabled state; the icon stays enabled. The icon handlers in
        // `wireSkin` therefore ask the caption before acting for the two commands that start
        // disabled.
        cap->setEnabled(c.enabled);
        SkinControl* over = skin(QString::fromLatin1(c.over), Pic::None, {c.x1, 510, c.x2 - c.x1, 15});
        over->setLine(true);
        over->hide();
    }
    skin(QStringLiteral("Image_Separator2"), Pic::Separator, {12585, 255, 30, 315});
    skin(QStringLiteral("Image_Separator1"), Pic::Separator, {13815, 255, 30, 315});
    skin(QStringLiteral("Image_Separator3"), Pic::Separator, {15150, 255, 30, 315});
    // The separators were made after the captions and would cut through a grown one. `FXRefrescar`
    // starts at 14280 and the next separator stands at 15150, so a caption wider than 870 twips
    // reaches it. Raising here, before the grips and title buttons are made, leaves those on top.
    for (const Command& c : commands)
        m_skin.value(QString::fromLatin1(c.caption))->raise(); // a long caption stays readable

    // The grips come after the frame pictures so that the edges react to the mouse. The `hitTest`
    // property holds the same code that `wireSkin` hands to `moveSystem`.
    for (const Grip& g : kGrips) {
        SkinControl* grip = skin(QString::fromLatin1(g.name), Pic::None, g.place);
        grip->setCursor(g.cursor);
        grip->setProperty("hitTest", g.code);
    }
    // The hover pictures are made before the pictureless buttons that enclose them, so a shown
    // picture does not take the mouse from its button. `Image_Close_Over` spans 17205 to 17370,
    // inside the 17160 to 17415 of `ButtonClose`.
    skin(QStringLiteral("Image_Minimize_Over"), Pic::MinimizeOver, {16650, 105, 195, 150})->hide();
    skin(QStringLiteral("Image_Maximize_Over"), Pic::MaximizeOver, {16935, 90, 165, 165})->hide();
    skin(QStringLiteral("Image_Close_Over"), Pic::CloseOver, {17205, 90, 165, 165})->hide();
    skin(QStringLiteral("ButtonMin"), Pic::None, {16635, 45, 255, 270})->setToolTip(QStringLiteral("Minimizar"));
    skin(QStringLiteral("ButtonMax"), Pic::None, {16890, 45, 255, 270})->setToolTip(QStringLiteral("Maximizar"));
    skin(QStringLiteral("ButtonClose"), Pic::None, {17160, 45, 255, 270})->setToolTip(QStringLiteral("Fechar"));

    // Picture buttons of the criterion area.
    skin(QStringLiteral("FXProcurar_Fundo"), Pic::ProcurarFundo, {10185, 2295, 1275, 510});
    // Four layers, bottom to top: background, hover picture, pressed picture and the pictureless
    // `FXProcurar`, which receives the mouse. The pressed picture covers the hover one when both
    // are shown, so pressing need not hide the hover picture first.
    skin(QStringLiteral("FXProcurar_Over"), Pic::ProcurarOver, {10215, 2325, 1230, 435})->hide();
    skin(QStringLiteral("FXProcurar_Click"), Pic::ProcurarClick, {10215, 2325, 1230, 435})->hide();
    skin(QStringLiteral("FXProcurar"), Pic::None, {10230, 2355, 1215, 390});
    // Unlike the search button, this one starts hidden as a whole, its mouse area included. Code
    // that brings it up has to show both `FXLimpar2_Fundo` and `FXLimpar2`.
    skin(QStringLiteral("FXLimpar2_Fundo"), Pic::Limpar2Fundo, {11475, 2310, 2070, 510})->hide();
    skin(QStringLiteral("FXLimpar2_Over"), Pic::Limpar2Over, {11580, 2325, 1875, 435})->hide();
    skin(QStringLiteral("FXLimpar2_Click"), Pic::Limpar2Click, {11580, 2325, 1875, 435})->hide();
    skin(QStringLiteral("FXLimpar2"), Pic::None, {11580, 2310, 1890, 480})->hide();

    // The restrictions list's frame lines and the sums of the bottom band.
    skin(QStringLiteral("List2_Top"), Pic::ListFrame, {3105, 3345, 14295, 15});
    // The four lines enclose `List2` exactly: it fills 3120 to 17385 across and 3360 to 4545 down,
    // and each line is 15 twips thick just outside that. Change the list's place in `buildEditors`
    // together with these.
    skin(QStringLiteral("List2_Bottom"), Pic::ListFrame, {3105, 4545, 14295, 15});
    skin(QStringLiteral("List2_Left"), Pic::ListFrame, {3105, 3345, 15, 1215});
    skin(QStringLiteral("List2_Right"), Pic::ListFrame, {17385, 3345, 15, 1215});
    // The sums repeat every 3720 twips. The first label ends at 5460 + 3600 = 9060, its separator
    // stands at 9105 to 9135, and the next label starts at 9180. The labels start hidden, the
    // separators do not.
    const int sumLefts[3] = {5460, 9180, 12900};
    for (int n = 0; n < 3; ++n) {
        SkinControl* sum = skin(QStringLiteral("DSUM%1_Label").arg(n + 1), Pic::None, {sumLefts[n], 9975, 3600, 240});
        sum->setAlignment(1);
        sum->setTextColor(QColor(30, 40, 60));
        sum->hide();
        skin(QStringLiteral("DSUM%1_Separator").arg(n + 1), Pic::Separator, {sumLefts[n] + 3645, 9945, 30, 285});
    }
}

// Qt's default tab order follows creation order, so moving a block here also changes how Tab walks
// through the editors: field list, `Combo5`, criterion editors, then restrictions.
void frmPesquisar::buildEditors()
{
    Parametros = new QTreeWidget(this);
    Parametros->setObjectName(QStringLiteral("Parametros"));
    // Fits under `ImageCurrent_Item` (780 + 405 = 1185) and ends at 4605, level with the bottom of
    // the central divider (780 + 3825).
    SetTwGeometry(Parametros, {60, 1185, 2985, 3420});
    Parametros->setColumnCount(1);
    Parametros->setHeaderLabels({QStringLiteral("Campo")});
    Parametros->setRootIsDecorated(false);
    Parametros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Parametros->setFrameShape(QFrame::NoFrame);
    qv::MarkFocus(Parametros); // drawn without a frame: the focus needs a mark of its own

    label(this, QStringLiteral("Label_Tabela"), QStringLiteral("Ficheiro ou sub-filtro:"), {3300, 1305, 2040, 240});
    Combo5 = new QComboBox(this);
    Combo5->setObjectName(QStringLiteral("Combo5"));
    SetTwGeometry(Combo5, {5400, 1245, 4560, 330});
    label(this, QStringLiteral("Label_Chave"), QStringLiteral("Chave de Pesquisa:"), {3300, 1830, 2040, 240});

    // The hidden option boxes; only the options menu changes them.
    const char* optionLabels[3] = {"Lógica:", "Grupos:", "Campo:"};
    // Pointers to the members, so that the loop can fill them: index 0 makes `Combo2` and
    // `Label_Combo2`, index 2 makes `Combo4`. The offset of 2 in the names ties the two together.
    QComboBox** boxes[3] = {&Combo2, &Combo3, &Combo4};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = label(this, QStringLiteral("Label_Combo%1").arg(i + 2), QString::fromUtf8(optionLabels[i]),
                          {10185 + i * 2400, 1305, 900, 240});
        l->hide();
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("Combo%1").arg(i + 2));
        SetTwGeometry(box, {11085 + i * 2400, 1245, 1400, 330});
        box->hide();
        *boxes[i] = box;
        // The signal also fires when code fills a box or changes its choice, not just on user
        // input, so `tickStep` runs during filling too.
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { tickStep(box); });
        box->installEventFilter(this);
    }

    // Has to come before the filter loop further down, which reads `Text1`, the number boxes and
    // the time boxes. Those pointers are null until this call has made them.
    buildCriterionFrames();

    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setToolTip(QStringLiteral("Restrições Processadas"));
    List2->setFrameShape(QFrame::NoFrame);
    qv::MarkFocus(List2);
    SetTwGeometry(List2, {3120, 3360, 14265, 1185});
    List2->setMouseTracking(true);

    // These buttons are never shown here but carry the state of the commands: the drawn search
    // button asks `Command10->isEnabled()` before it lists. Refresh and clear start disabled, in
    // step with their drawn captions in `buildSkin`.
    auto hidden = [this](const char* name, const char* caption, bool enabled) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(enabled);
        b->hide();
        return b;
    };
    Command10 = hidden("Command10", "&Pesquisar", true);
    Command8 = hidden("Command8", "&Refrescar", false);
    Command3 = hidden("Command3", "&Limpar Pesquisa", false);
    Command2 = hidden("Command2", "&Sair", true);
    connect(Command10, &QPushButton::clicked, this, &frmPesquisar::Command10_Click);
    connect(Command8, &QPushButton::clicked, this, &frmPesquisar::Command8_Click);
    connect(Command3, &QPushButton::clicked, this, &frmPesquisar::Command3_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPesquisar::Command2_Click);
    QLineEdit** sums[3] = {&DSUM1, &DSUM2, &DSUM3};
    // These boxes get a name but no place; the room in the bottom band belongs to the drawn
    // `DSUM1_Label` to `DSUM3_Label`.
    for (int n = 0; n < 3; ++n) {
        *sums[n] = new QLineEdit(this);
        (*sums[n])->setObjectName(QStringLiteral("DSUM%1").arg(n + 1));
        (*sums[n])->hide();
    }

    // Keys, focus and hover of the editors.
    for (QWidget* w : std::initializer_list<QWidget*>{Parametros, List2, Combo5, Text1, NumberIni, NumberFim,
                                                       Hora_Ini, Hora_Fim})
        w->installEventFilter(this);
    // Item views receive keys and focus themselves, but mouse events arrive at their viewport, so
    // both need the filter. The same goes for mouse tracking, without which moves arrive only
    // while a button is held.
    Parametros->viewport()->installEventFilter(this);
    List2->viewport()->installEventFilter(this);
    List2->viewport()->setMouseTracking(true);
    // `itemClicked` comes from the mouse only; moving through the fields with the arrow keys does
    // not emit it.
    connect(Parametros, &QTreeWidget::itemClicked, this, [this] { TParametros(); });
}

/** One frame per field kind, each holding the editors of a criterion; the date frame shows first. */
void frmPesquisar::buildCriterionFrames()
{
    // All the frames share one place, so a frame has to be hidden when another is shown. Each
    // starts hidden.
    auto frame = [this](const char* name) {
        auto* f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        SetTwGeometry(f, {3300, 2070, 6780, 1080});
        f->setMouseTracking(true);
        f->installEventFilter(this);
        f->hide();
        return f;
    };
    // The place is relative to the frame: `Text1` at 0, 240 appears at 3300, 2310 in the window.
    auto edit = [](QWidget* parent, const char* name, const TwRect& r, bool right) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        SetTwGeometry(e, r);
        if (right)
            e->setAlignment(Qt::AlignRight);
        return e;
    };
    FrameTexto = frame("FrameTexto");
    Text1 = edit(FrameTexto, "Text1", {0, 240, 6600, 330}, false);
    FrameNumber = frame("FrameNumber");
    label(FrameNumber, QStringLiteral("Label_Inicio"), QStringLiteral("Inicio:"), {0, 285, 840, 240});
    NumberIni = edit(FrameNumber, "NumberIni", {840, 240, 2160, 330}, true);
    label(FrameNumber, QStringLiteral("Label_Fim"), QStringLiteral("Fim:"), {3300, 285, 600, 240});
    NumberFim = edit(FrameNumber, "NumberFim", {3900, 240, 2160, 330}, true);
    // Matches the starting "0" of `NumberIniTag` and `NumberFimTag`, which hold the raw values of
    // these boxes. Text and tag must start out equal.
    NumberIni->setText(QStringLiteral("0"));
    NumberFim->setText(QStringLiteral("0"));
    FrameData = frame("FrameData");
    label(FrameData, QStringLiteral("Label_DataInicio"), QStringLiteral("Data Início:"), {0, 285, 1200, 240});
    Data_Ini = qv::NewDateBox(FrameData);
    Data_Ini->setObjectName(QStringLiteral("Data_Ini"));
    label(FrameData, QStringLiteral("Label_DataFim"), QStringLiteral("Data Fim:"), {3300, 285, 1050, 240});
    Data_Fim = qv::NewDateBox(FrameData);
    Data_Fim->setObjectName(QStringLiteral("Data_Fim"));
    for (QDateEdit* d : {Data_Ini, Data_Fim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    SetTwGeometry(Data_Ini, {1200, 240, 1860, 330});
    SetTwGeometry(Data_Fim, {4350, 240, 1860, 330});
    FrameHora = frame("FrameHora");
    label(FrameHora, QStringLiteral("Label_HoraInicio"), QStringLiteral("Hora Inicio:"), {0, 285, 1200, 240});
    Hora_Ini = edit(FrameHora, "Hora_Ini", {1200, 240, 1500, 330}, true);
    label(FrameHora, QStringLiteral("Label_HoraFim"), QStringLiteral("Hora Fim:"), {3300, 285, 1050, 240});
    Hora_Fim = edit(FrameHora, "Hora_Fim", {4350, 240, 1500, 330}, true);
    FrameYesNo = frame("FrameYesNo");
    Combo1 = new QComboBox(FrameYesNo);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    // Filling an empty box selects its first entry, which would leave "Sim" chosen before the user
    // has answered. Index -1 means no choice yet.
    Combo1->setCurrentIndex(-1);
    SetTwGeometry(Combo1, {0, 240, 2400, 330});
    FrameCombo = frame("FrameCombo");
    DataCombo1 = new QComboBox(FrameCombo);
    DataCombo1->setObjectName(QStringLiteral("DataCombo1"));
    DataCombo1->setEditable(true);
    // An editable box would by default add typed text to its entries on Enter; here the list must
    // keep just what it was filled with.
    DataCombo1->setInsertPolicy(QComboBox::NoInsert);
    DataCombo2 = new QComboBox(FrameCombo);
    DataCombo2->setObjectName(QStringLiteral("DataCombo2"));
    SetTwGeometry(DataCombo1, {0, 240, 6600, 330});
    // The same place as `DataCombo1`: the two are alternatives, and while both are shown the later
    // one covers the first.
    SetTwGeometry(DataCombo2, {0, 240, 6600, 330});
    FrameData->show();
}

void frmPesquisar::buildList()
{
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for the rest, which keeps long results
    // quick. It holds only as long as no row is taller than the others.
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->hide(); // the drawn header bar stands above it
    // A stretched last section would ignore the width set through the header bar, and the drawn
    // captions would no longer stand over their columns.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setFrameShape(QFrame::NoFrame);
    qv::MarkFocus(ListView1);
    SetTwGeometry(ListView1, {90, 4935, 17310, 4930});
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    ListView1->viewport()->setMouseTracking(true);

    // The bar reaches the list through these callbacks, which look up `m_lista` when called, so
    // the bar can exist before the list has a model. The bar counts columns from 1 and Qt from 0,
    // hence `c - 1`: column 1 is section 0. `alignment` and `text` do not test for a model; they
    // rely on a column within `count`, which is 0 without one.
    HeaderColumns cols;
    cols.count = [this] { return m_lista && m_lista->model() ? m_lista->model()->columnCount() : 0; };
    cols.width = [this](int c) { return m_lista ? m_lista->ColumnWidthTwips(c - 1) : 0.0; };
    cols.setWidth = [this](int c, double tw) { ListView1->header()->resizeSection(c - 1, qMax(0, TwToPx(tw))); };
    cols.alignment = [this](int c) {
        const QVariant a = m_lista->model()->headerData(c - 1, Qt::Horizontal, Qt::TextAlignmentRole);
        const int f = a.toInt();
        // The flags may be combined, so single bits are tested: right with vertical centre is 0x82
        // and gives 1, centred is 0x84 and gives 2. A header without an alignment yields 0.
        return f & Qt::AlignRight ? 1 : f & Qt::AlignHCenter ? 2 : 0;
    };
    cols.text = [this](int c) { return m_lista->model()->headerData(c - 1, Qt::Horizontal).toString(); };
    m_bar = new ColumnHeaderBar(this, cols, this);
    m_bar->groundZero = [this](const QString& n) { GroundZero(n); };
    // The menu is the same for each column, so the column number is ignored. The menu holder is
    // tested at the click, as it may not exist when the bar is built.
    m_bar->captionMenu = [this](int) {
        if (m_menus)
            m_menus->mnColunas->popup(QCursor::pos());
    };
    // The clicked caption's field is read before `Listar`, which takes it as its order argument;
    // the column order is set once the list has been read again. Without a list the field is
    // empty.
    m_bar->captionClicked = [this](int k) {
        setHourglass(true);
        const QString field = m_lista ? m_lista->GetField_Headers(k) : QString();
        Listar(true, field);
        ListView1_SetColumnOrder(k);
        setHourglass(false);
    };
    // Puts the list above the siblings made so far, whatever their creation order.
    ListView1->raise();
}

// Needs `buildSkin` first: a name missing from `m_skin` gives a null sender, and Qt then makes no
// connection. A control renamed there must be renamed here as well.
void frmPesquisar::wireSkin()
{
    // Ties a control to the name of its hover mark, which goes to `GroundZero` on each move. The
    // plain areas below pass an empty name, as they have no mark of their own.
    auto hover = [this](const QString& control, const QString& mark) {
        connect(m_skin.value(control), &SkinControl::moved, this, [this, mark] { GroundZero(mark); });
    };
    for (const char* n : {"ImageTopLeft", "ImageTopRight", "ButtonTop", "FXLimpar2_Fundo"})
        hover(QString::fromLatin1(n), QString());
    hover(QStringLiteral("ButtonMin"), QStringLiteral("Image_Minimize_Over"));
    hover(QStringLiteral("ButtonMax"), QStringLiteral("Image_Maximize_Over"));
    hover(QStringLiteral("ButtonClose"), QStringLiteral("Image_Close_Over"));
    hover(QStringLiteral("FXSair"), QStringLiteral("FXSair_Over"));
    hover(QStringLiteral("FXSair_Icon"), QStringLiteral("FXSair_Over"));
    hover(QStringLiteral("FXOpcoes"), QStringLiteral("FXOpcoes_Over"));
    hover(QStringLiteral("FXOpcoes_Icon"), QStringLiteral("FXOpcoes_Over"));
    hover(QStringLiteral("FXRefrescar"), QStringLiteral("FXRefrescar_Over"));
    hover(QStringLiteral("FXLimpar"), QStringLiteral("FXLimpar_Over"));
    hover(QStringLiteral("FXProcurar"), QStringLiteral("FXProcurar_Over"));
    hover(QStringLiteral("FXLimpar2"), QStringLiteral("FXLimpar2_Over"));
    // The icon stays enabled when its command is off, so the caption's state decides. The exit and
    // options icons need no such test because their captions start enabled.
    connect(m_skin.value(QStringLiteral("FXRefrescar_Icon")), &SkinControl::moved, this, [this] {
        if (m_skin.value(QStringLiteral("FXRefrescar"))->isEnabled())
            GroundZero(QStringLiteral("FXRefrescar_Over"));
    });
    connect(m_skin.value(QStringLiteral("FXLimpar_Icon")), &SkinControl::moved, this, [this] {
        if (m_skin.value(QStringLiteral("FXLimpar"))->isEnabled())
            GroundZero(QStringLiteral("FXLimpar_Over"));
    });

    // Moving and sizing.
    connect(m_skin.value(QStringLiteral("ButtonTop")), &SkinControl::pressed, this, [this] { moveSystem(HtCaption); });
    connect(m_skin.value(QStringLiteral("ButtonTop")), &SkinControl::doubleClicked, this, &frmPesquisar::maximizeToggle);
    // Sizing takes the same path as dragging by the title; just the hit-test code differs.
    for (const Grip& g : kGrips) {
        const int code = g.code;
        connect(m_skin.value(QString::fromLatin1(g.name)), &SkinControl::pressed, this, [this, code] { moveSystem(code); });
    }
    connect(m_skin.value(QStringLiteral("ButtonMin")), &SkinControl::clicked, this, [this] { showMinimized(); });
    connect(m_skin.value(QStringLiteral("ButtonMax")), &SkinControl::clicked, this, &frmPesquisar::maximizeToggle);
    connect(m_skin.value(QStringLiteral("ButtonClose")), &SkinControl::clicked, this, &frmPesquisar::Unload);

    // The four skin commands.
    for (const char* n : {"FXSair", "FXSair_Icon"})
        connect(m_skin.value(QString::fromLatin1(n)), &SkinControl::clicked, this, &frmPesquisar::Command2_Click);
    for (const char* n : {"FXOpcoes", "FXOpcoes_Icon"})
        connect(m_skin.value(QString::fromLatin1(n)), &SkinControl::clicked, this, &frmPesquisar::FXOpcoes_Click);
    // No test needed here, unlike for the icon: Qt keeps mouse input from a disabled widget, so a
    // disabled caption does not click.
    connect(m_skin.value(QStringLiteral("FXRefrescar")), &SkinControl::clicked, this, &frmPesquisar::FXRefrescar_Click);
    connect(m_skin.value(QStringLiteral("FXRefrescar_Icon")), &SkinControl::clicked, this, [this] {
        if (m_skin.value(QStringLiteral("FXRefrescar"))->isEnabled())
            FXRefrescar_Click();
    });
    connect(m_skin.value(QStringLiteral("FXLimpar")), &SkinControl::clicked, this, &frmPesquisar::FXLimpar_Click);
    connect(m_skin.value(QStringLiteral("FXLimpar_Icon")), &SkinControl::clicked, this, [this] {
        if (m_skin.value(QStringLiteral("FXLimpar"))->isEnabled())
            FXLimpar_Click();
    });

    // The search button lists on the press; the clear-results button clears on the release.
    connect(m_skin.value(QStringLiteral("FXProcurar")), &SkinControl::pressed, this, [this] {
        // `isHidden()` reads the control's own flag, whereas `isVisible()` would also depend on
        // the window being shown.
        if (SkinControl* c = m_skin.value(QStringLiteral("FXProcurar_Click")); c->isHidden())
            c->show();
        // `ForceListar` must be set before the call that lists. It is set only when the command is
        // enabled, so a press that does nothing leaves no flag behind for a later search.
        if (Command10->isEnabled()) {
            ForceListar = true;
            Command10_Click();
        }
    });
    connect(m_skin.value(QStringLiteral("FXProcurar")), &SkinControl::released, this, [this] {
        if (SkinControl* c = m_skin.value(QStringLiteral("FXProcurar_Click")); !c->isHidden())
            c->hide();
    });
    connect(m_skin.value(QStringLiteral("FXLimpar2")), &SkinControl::pressed, this, [this] {
        if (SkinControl* c = m_skin.value(QStringLiteral("FXLimpar2_Click")); c->isHidden())
            c->show();
    });
    connect(m_skin.value(QStringLiteral("FXLimpar2")), &SkinControl::released, this, [this] {
        // Clears first, then lets pending events run so that the emptied window is painted while
        // the button still looks pressed. Other handlers can run during `processEvents`, so the
        // picture is looked up and tested only afterwards.
        FXLimpar_Click();
        QCoreApplication::processEvents();
        if (SkinControl* c = m_skin.value(QStringLiteral("FXLimpar2_Click")); !c->isHidden())
            c->hide();
    });
}

} // namespace qv::finder
