#include "frmpesquisar.h"
#include "criteria.h"
#include "finderdata.h"
#include "frmpesquisar_menus.h"
#include "lista.h"
#include "listquery.h"
#include "moderrors.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordopen.h"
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

namespace {

const QString kForm = QStringLiteral("frmPesquisar");
frmPesquisar::EditorOpener g_editorOpener;
QString g_printFile;
int g_screenW = 0;
int g_screenH = 0;

/** The windows hit-test codes the grips and the drag area pass on. */
enum HitTest { HtCaption = 2, HtLeft = 10, HtRight = 11, HtTop = 12, HtTopLeft = 13, HtTopRight = 14,
               HtBottom = 15, HtBottomLeft = 16, HtBottomRight = 17 };

struct Grip {
    const char* name;
    TwRect place;
    Qt::CursorShape cursor;
    int code;
};
const Grip kGrips[] = {
    {"BorderTop", {135, 0, 17175, 105}, Qt::SizeVerCursor, HtTop},
    {"BorderBottom", {105, 10215, 17175, 105}, Qt::SizeVerCursor, HtBottom},
    {"BorderLeft", {0, 150, 120, 11970}, Qt::SizeHorCursor, HtLeft},
    {"BorderRight", {17355, 150, 120, 11925}, Qt::SizeHorCursor, HtRight},
    {"BorderTopLeft", {-45, -30, 240, 225}, Qt::SizeFDiagCursor, HtTopLeft},
    {"BorderTopRight", {17310, 0, 195, 195}, Qt::SizeBDiagCursor, HtTopRight},
    {"BorderBottomLeft", {0, 10125, 240, 225}, Qt::SizeBDiagCursor, HtBottomLeft},
    {"BorderBottomRight", {17235, 10080, 285, 225}, Qt::SizeFDiagCursor, HtBottomRight},
};

QIcon fieldIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 80, 120));
    p.setBrush(QColor(220, 228, 240));
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 2, 2);
    p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
    p.drawLine(QPointF(5, 9.5), QPointF(9, 9.5));
    return QIcon(pm);
}

bool setComboText(QComboBox* box, const QString& text)
{
    const int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    return true;
}

int vbKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Control: return 17;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key();
    return e->key() & 0xFFFF;
}

int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

const char* const kRegistered = "registered";
struct Registrar {
    Registrar() { frmPesquisar::RegisterFactory(); }
};
const Registrar g_registrar;

} // namespace

void frmPesquisar::RegisterFactory()
{
    RegisterSearchWindowFactory([]() -> ISearchWindow* {
        return new frmPesquisar(FinderLibrary::instance().ParentForm());
    });
}

void frmPesquisar::SetEditorOpener(EditorOpener opener) { g_editorOpener = std::move(opener); }
void frmPesquisar::SetPrintToFile(const QString& pdfPath) { g_printFile = pdfPath; }
void frmPesquisar::SetScreenTwips(int width, int height)
{
    g_screenW = width;
    g_screenH = height;
}

frmPesquisar::frmPesquisar(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Q_UNUSED(kRegistered);
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Pesquisar"));
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(TwToPx(DesignWidth), TwToPx(DesignHeight));
    buildSkin();
    buildEditors();
    buildList();
    wireSkin();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { AbrirRegisto(); });
}

frmPesquisar::~frmPesquisar()
{
    delete m_menus;
    m_pool.ReleaseAll();
}

SkinControl* frmPesquisar::skin(const QString& name, Pic pic, const TwRect& where, const QString& caption)
{
    auto* c = new SkinControl(this, pic, name);
    SetTwGeometry(c, where);
    if (!caption.isEmpty())
        c->setCaption(caption);
    m_skin.insert(name, c);
    return c;
}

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

QLabel* frmPesquisar::label(QWidget* parent, const QString& name, const QString& caption, const TwRect& where)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    SetTwGeometry(l, where);
    return l;
}

void frmPesquisar::buildSkin()
{
    // Back to front: frame pictures, the drag area, the title texts and commands, the title buttons.
    skin(QStringLiteral("ImageTop"), Pic::Top, {180, 0, 16455, 780});
    skin(QStringLiteral("ImageTopLeft"), Pic::TopLeft, {0, 0, 210, 780});
    skin(QStringLiteral("ImageTopRight"), Pic::TopRight, {16635, 0, 825, 780});
    skin(QStringLiteral("ImageLeft"), Pic::Left, {0, 780, 60, 11085});
    skin(QStringLiteral("ImageRight"), Pic::Right, {17400, 780, 60, 11085});
    skin(QStringLiteral("ImageBottom"), Pic::Bottom, {195, 9865, 17010, 405});
    skin(QStringLiteral("ImageBottomLeft"), Pic::BottomLeft, {0, 9865, 195, 405});
    skin(QStringLiteral("ImageBottomRight"), Pic::BottomRight, {17205, 9865, 255, 405});
    skin(QStringLiteral("ImageCurrent_Item"), Pic::CurrentItem, {60, 780, 2985, 405});
    skin(QStringLiteral("ImageTopBar"), Pic::TopBar, {3105, 780, 14295, 405});
    skin(QStringLiteral("ImageCentralDivider"), Pic::CentralDivider, {3045, 780, 60, 3825});
    SkinControl* current = skin(QStringLiteral("FXCurrent_Label"), Pic::None, {180, 870, 2700, 240},
                                QStringLiteral("Campos de Pesquisa"));
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold);
    current->setTextColor(QColor(40, 55, 85));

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
        if (textWidth > c.captionPlace.width)
            SetTwWidth(cap, textWidth);
        cap->setTextColor(Qt::white);
        cap->setCursor(HandCursor());
        cap->setEnabled(c.enabled);
        SkinControl* over = skin(QString::fromLatin1(c.over), Pic::None, {c.x1, 510, c.x2 - c.x1, 15});
        over->setLine(true);
        over->hide();
    }
    skin(QStringLiteral("Image_Separator2"), Pic::Separator, {12585, 255, 30, 315});
    skin(QStringLiteral("Image_Separator1"), Pic::Separator, {13815, 255, 30, 315});
    skin(QStringLiteral("Image_Separator3"), Pic::Separator, {15150, 255, 30, 315});
    for (const Command& c : commands)
        m_skin.value(QString::fromLatin1(c.caption))->raise(); // a long caption stays readable

    for (const Grip& g : kGrips) {
        SkinControl* grip = skin(QString::fromLatin1(g.name), Pic::None, g.place);
        grip->setCursor(g.cursor);
        grip->setProperty("hitTest", g.code);
    }
    skin(QStringLiteral("Image_Minimize_Over"), Pic::MinimizeOver, {16650, 105, 195, 150})->hide();
    skin(QStringLiteral("Image_Maximize_Over"), Pic::MaximizeOver, {16935, 90, 165, 165})->hide();
    skin(QStringLiteral("Image_Close_Over"), Pic::CloseOver, {17205, 90, 165, 165})->hide();
    skin(QStringLiteral("ButtonMin"), Pic::None, {16635, 45, 255, 270})->setToolTip(QStringLiteral("Minimizar"));
    skin(QStringLiteral("ButtonMax"), Pic::None, {16890, 45, 255, 270})->setToolTip(QStringLiteral("Maximizar"));
    skin(QStringLiteral("ButtonClose"), Pic::None, {17160, 45, 255, 270})->setToolTip(QStringLiteral("Fechar"));

    // Picture buttons of the criterion area.
    skin(QStringLiteral("FXProcurar_Fundo"), Pic::ProcurarFundo, {10185, 2295, 1275, 510});
    skin(QStringLiteral("FXProcurar_Over"), Pic::ProcurarOver, {10215, 2325, 1230, 435})->hide();
    skin(QStringLiteral("FXProcurar_Click"), Pic::ProcurarClick, {10215, 2325, 1230, 435})->hide();
    skin(QStringLiteral("FXProcurar"), Pic::None, {10230, 2355, 1215, 390});
    skin(QStringLiteral("FXLimpar2_Fundo"), Pic::Limpar2Fundo, {11475, 2310, 2070, 510})->hide();
    skin(QStringLiteral("FXLimpar2_Over"), Pic::Limpar2Over, {11580, 2325, 1875, 435})->hide();
    skin(QStringLiteral("FXLimpar2_Click"), Pic::Limpar2Click, {11580, 2325, 1875, 435})->hide();
    skin(QStringLiteral("FXLimpar2"), Pic::None, {11580, 2310, 1890, 480})->hide();

    // The restrictions list's frame lines and the sums of the bottom band.
    skin(QStringLiteral("List2_Top"), Pic::ListFrame, {3105, 3345, 14295, 15});
    skin(QStringLiteral("List2_Bottom"), Pic::ListFrame, {3105, 4545, 14295, 15});
    skin(QStringLiteral("List2_Left"), Pic::ListFrame, {3105, 3345, 15, 1215});
    skin(QStringLiteral("List2_Right"), Pic::ListFrame, {17385, 3345, 15, 1215});
    const int sumLefts[3] = {5460, 9180, 12900};
    for (int n = 0; n < 3; ++n) {
        SkinControl* sum = skin(QStringLiteral("DSUM%1_Label").arg(n + 1), Pic::None, {sumLefts[n], 9975, 3600, 240});
        sum->setAlignment(1);
        sum->setTextColor(QColor(30, 40, 60));
        sum->hide();
        skin(QStringLiteral("DSUM%1_Separator").arg(n + 1), Pic::Separator, {sumLefts[n] + 3645, 9945, 30, 285});
    }
}

void frmPesquisar::buildEditors()
{
    Parametros = new QTreeWidget(this);
    Parametros->setObjectName(QStringLiteral("Parametros"));
    SetTwGeometry(Parametros, {60, 1185, 2985, 3420});
    Parametros->setColumnCount(7);
    Parametros->setHeaderLabels({QStringLiteral("Campo"), QStringLiteral("descrit"), QStringLiteral("type"),
                                 QStringLiteral("bound_field"), QStringLiteral("list_field"),
                                 QStringLiteral("sql_descrit"), QStringLiteral("format")});
    for (int c = 1; c < 7; ++c)
        Parametros->setColumnHidden(c, true);
    Parametros->setRootIsDecorated(false);
    Parametros->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Parametros->setFrameShape(QFrame::NoFrame);

    label(this, QStringLiteral("Label_Tabela"), QStringLiteral("Ficheiro ou sub-filtro:"), {3300, 1305, 2040, 240});
    Combo5 = new QComboBox(this);
    Combo5->setObjectName(QStringLiteral("Combo5"));
    SetTwGeometry(Combo5, {5400, 1245, 4560, 330});
    label(this, QStringLiteral("Label_Chave"), QStringLiteral("Chave de Pesquisa:"), {3300, 1830, 2040, 240});

    // The hidden option boxes; only the options menu changes them.
    const char* optionLabels[3] = {"Lógica:", "Grupos:", "Campo:"};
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
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { tickStep(box); });
        box->installEventFilter(this);
    }

    auto frame = [this](const char* name) {
        auto* f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        SetTwGeometry(f, {3300, 2070, 6780, 1080});
        f->setMouseTracking(true);
        f->installEventFilter(this);
        f->hide();
        return f;
    };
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
    NumberIni->setText(QStringLiteral("0"));
    NumberFim->setText(QStringLiteral("0"));
    FrameData = frame("FrameData");
    label(FrameData, QStringLiteral("Label_DataInicio"), QStringLiteral("Data Início:"), {0, 285, 1200, 240});
    Data_Ini = new QDateEdit(FrameData);
    Data_Ini->setObjectName(QStringLiteral("Data_Ini"));
    label(FrameData, QStringLiteral("Label_DataFim"), QStringLiteral("Data Fim:"), {3300, 285, 1050, 240});
    Data_Fim = new QDateEdit(FrameData);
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
    Combo1->setCurrentIndex(-1);
    SetTwGeometry(Combo1, {0, 240, 2400, 330});
    FrameCombo = frame("FrameCombo");
    DataCombo1 = new QComboBox(FrameCombo);
    DataCombo1->setObjectName(QStringLiteral("DataCombo1"));
    DataCombo1->setEditable(true);
    DataCombo1->setInsertPolicy(QComboBox::NoInsert);
    DataCombo2 = new QComboBox(FrameCombo);
    DataCombo2->setObjectName(QStringLiteral("DataCombo2"));
    SetTwGeometry(DataCombo1, {0, 240, 6600, 330});
    SetTwGeometry(DataCombo2, {0, 240, 6600, 330});
    FrameData->show();

    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setToolTip(QStringLiteral("Restrições Processadas"));
    List2->setFrameShape(QFrame::NoFrame);
    SetTwGeometry(List2, {3120, 3360, 14265, 1185});
    List2->setMouseTracking(true);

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
    for (int n = 0; n < 3; ++n) {
        *sums[n] = new QLineEdit(this);
        (*sums[n])->setObjectName(QStringLiteral("DSUM%1").arg(n + 1));
        (*sums[n])->hide();
    }

    // Keys, focus and hover of the editors.
    for (QWidget* w : std::initializer_list<QWidget*>{Parametros, List2, Combo5, Text1, NumberIni, NumberFim,
                                                       Hora_Ini, Hora_Fim})
        w->installEventFilter(this);
    Parametros->viewport()->installEventFilter(this);
    List2->viewport()->installEventFilter(this);
    List2->viewport()->setMouseTracking(true);
    connect(Parametros, &QTreeWidget::itemClicked, this, [this] { TParametros(); });
}

void frmPesquisar::buildList()
{
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->hide(); // the drawn header bar stands above it
    ListView1->header()->setStretchLastSection(false);
    ListView1->setFrameShape(QFrame::NoFrame);
    SetTwGeometry(ListView1, {90, 4935, 17310, 4930});
    ListView1->installEventFilter(this);
    ListView1->viewport()->installEventFilter(this);
    ListView1->viewport()->setMouseTracking(true);

    HeaderColumns cols;
    cols.count = [this] { return m_lista && m_lista->model() ? m_lista->model()->columnCount() : 0; };
    cols.width = [this](int c) { return m_lista ? m_lista->ColumnWidthTwips(c - 1) : 0.0; };
    cols.setWidth = [this](int c, double tw) { ListView1->header()->resizeSection(c - 1, qMax(0, TwToPx(tw))); };
    cols.alignment = [this](int c) {
        const QVariant a = m_lista->model()->headerData(c - 1, Qt::Horizontal, Qt::TextAlignmentRole);
        const int f = a.toInt();
        return f & Qt::AlignRight ? 1 : f & Qt::AlignHCenter ? 2 : 0;
    };
    cols.text = [this](int c) { return m_lista->model()->headerData(c - 1, Qt::Horizontal).toString(); };
    m_bar = new ColumnHeaderBar(this, cols, this);
    m_bar->groundZero = [this](const QString& n) { GroundZero(n); };
    m_bar->captionMenu = [this](int) {
        if (m_menus)
            m_menus->mnColunas->popup(QCursor::pos());
    };
    m_bar->captionClicked = [this](int k) {
        setHourglass(true);
        const QString field = m_lista ? m_lista->GetField_Headers(k) : QString();
        Listar(true, field);
        ListView1_SetColumnOrder(k);
        setHourglass(false);
    };
    ListView1->raise();
}

void frmPesquisar::wireSkin()
{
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
        if (SkinControl* c = m_skin.value(QStringLiteral("FXProcurar_Click")); c->isHidden())
            c->show();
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
        FXLimpar_Click();
        QCoreApplication::processEvents();
        if (SkinControl* c = m_skin.value(QStringLiteral("FXLimpar2_Click")); !c->isHidden())
            c->hide();
    });
}

void frmPesquisar::report(const QString& procedure, int number, const QString& description)
{
    modErrors::ReportDescription(QStringLiteral("Pesquisas"), QStringLiteral("QvFinderApp.EXE"), kForm, procedure,
                                 {number == 0 ? 5 : number, description}, true, false);
}

qv::db::Connection& frmPesquisar::db() { return FinderData::instance().SqlServer(); }

void frmPesquisar::setHourglass(bool on)
{
    if (on)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// ---- Load, show, unload --------------------------------------------------------------------------

void frmPesquisar::EnsureLoaded()
{
    if (!m_loaded)
        Form_Load();
}

void frmPesquisar::Form_Load()
{
    m_loaded = true;
    m_menus = new frmPesquisar_Menus(nullptr);
    m_menus->MainForm = this;
    SetPHideMenus(m_st.prpHideMenus);
    if (!m_lista) {
        m_lista = new Lista(this);
        m_lista->SetList(ListView1);
        m_lista->SetConnection(&db());
        connect(m_lista, &Lista::Erro, this, [this] {
            // A fill that lost its record set lists once more (once: a second 3219 is left alone).
            if (m_lista->ErrorNumber() == 3219 && m_relisting == 0) {
                ++m_relisting;
                Listar(false, QString());
                --m_relisting;
            }
        });
    }
    Data_Fim->setDate(QDate::currentDate().addDays(1));
    Data_Ini->setDate(QDate::currentDate());
    LastWidth = TwWindowWidth();
    LastHeight = TwWindowHeight();
    if (m_st.pickMode()) {
        m_menus->item(QStringLiteral("mnRegisto"))->setText(QStringLiteral("&Selecionar"));
        m_menus->setItemEnabled(QStringLiteral("mnRegisto"), true);
        m_menus->setItemEnabled(QStringLiteral("mnNovoRegisto"), false);
    } else {
        m_menus->item(QStringLiteral("mnRegisto"))->setText(QStringLiteral("&Abrir"));
        m_menus->setItemEnabled(QStringLiteral("mnRegisto"), true);
        m_menus->setItemEnabled(QStringLiteral("mnNovoRegisto"), true);
    }
    // Option ticks follow the boxes as they stand.
    tickStep(Combo2);
    tickStep(Combo3);
    tickStep(Combo4);
    ListView1_ClearHeaders();
}

void frmPesquisar::ShowWindow(QWidget* owner)
{
    EnsureLoaded();
    if (owner && owner != parentWidget())
        setParent(owner, Qt::Window | Qt::FramelessWindowHint);
    show();
    raise();
    activateWindow();
    Form_Resize();
}

void frmPesquisar::RestoreIfMinimized()
{
    if (isMinimized())
        showNormal();
}

bool frmPesquisar::IsWindowVisible() const { return isVisible(); }

void frmPesquisar::Unload()
{
    if (!m_loaded && !isVisible())
        return;
    if (isVisible())
        close(); // closeEvent runs the unload
    else
        Form_Unload();
}

void frmPesquisar::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    e->accept();
}

void frmPesquisar::Form_Unload()
{
    if (m_unloading || !m_loaded)
        return;
    m_unloading = true;
    if (m_st.Working)
        Sair();
    if (m_menus) {
        m_menus->hide();
        m_menus->deleteLater();
        m_menus = nullptr;
    }
    m_loaded = false;
    hide();
    m_unloading = false;
    if (!m_st.CallbackClass)
        return;
    if (m_st.clCurrentIndex != 0) {
        QVariantList args{QVariant::fromValue<qint16>(0), m_st.clCurrentIndex, m_st.clCurrentObject,
                          m_st.clLast_Related_ID, QVariant::fromValue<qint16>(9000)};
        qv::CallByName(m_st.CallbackClass, QStringLiteral("RemoteActivate"), args); // errors ignored
    }
}

void frmPesquisar::ShutDownAll()
{
    m_pool.ReleaseAll();
    Unload();
}

// ---- Properties set by the opener -----------------------------------------------------------------

void frmPesquisar::SetPRegistryEntry(const QString& key)
{
    if (key != m_st.prpRegEntry)
        m_st.prpRegEntry = key;
}

void frmPesquisar::SetPVerClass(const QString& className)
{
    m_st.prpVerClass = className;
    m_pool.SetVerClass(className);
}

void frmPesquisar::SetPHideMenus(const QVariant& value)
{
    const bool hideItems = value.isValid() && !value.isNull() && value.toBool();
    if (m_menus) {
        for (const char* n : {"mnt2", "mnRestringuir", "mnLimpar", "mnRefrescar", "mnO", "mnListagem"})
            m_menus->setItemVisible(QString::fromLatin1(n), !hideItems);
    }
    m_st.prpHideMenus = value;
}

void frmPesquisar::FillOptionCombos(bool clearFirst)
{
    const QStringList items[3] = {
        {QStringLiteral("Igual"), QStringLiteral("Diferente")},
        {QStringLiteral("e"), QStringLiteral("ou")},
        {QStringLiteral("Qualquer Parte"), QStringLiteral("Parte Inicial"), QStringLiteral("Parte Final"), QStringLiteral("Inteiro")},
    };
    QComboBox* boxes[3] = {Combo2, Combo3, Combo4};
    for (int i = 0; i < 3; ++i) {
        if (clearFirst)
            boxes[i]->clear();
        if (boxes[i]->count() == 0)
            boxes[i]->addItems(items[i]);
    }
}

QString frmPesquisar::TableText() const { return Combo5->currentText(); }

void frmPesquisar::SetTableText(const QString& name)
{
    if (!setComboText(Combo5, name)) {
        Combo5->addItem(name);
        Combo5->setCurrentIndex(Combo5->count() - 1);
    }
}

void frmPesquisar::SetTableLocked(bool locked) { Combo5->setEnabled(!locked); }

void frmPesquisar::EnableClearRefresh(bool withLabels)
{
    Command3->setEnabled(true);
    Command8->setEnabled(true);
    if (m_menus) {
        m_menus->setItemEnabled(QStringLiteral("mnRefrescar"), true);
        m_menus->setItemEnabled(QStringLiteral("mnLimpar"), true);
    }
    if (withLabels) {
        m_skin.value(QStringLiteral("FXRefrescar"))->setEnabled(true);
        m_skin.value(QStringLiteral("FXLimpar"))->setEnabled(true);
        m_skin.value(QStringLiteral("FXLimpar2_Fundo"))->show();
        m_skin.value(QStringLiteral("FXLimpar2"))->show();
        ListView1->viewport()->update();
    }
}

int frmPesquisar::ListRowCount() const
{
    return m_lista && m_lista->model() ? m_lista->model()->rowCount() : 0;
}

int frmPesquisar::TwWindowWidth() const { return Rnd(PxToTw(width())); }
int frmPesquisar::TwWindowHeight() const { return Rnd(PxToTw(height())); }
void frmPesquisar::SetTwSize(int w, int h) { resize(TwToPx(w), TwToPx(h)); }

void frmPesquisar::mouseMoveEvent(QMouseEvent*)
{
    GroundZero(QString()); // the window's background
}

void frmPesquisar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintPicture(p, Pic::Background, QRectF(rect()));
}

// ---- Loading a definition, options --------------------------------------------------------------

void frmPesquisar::PRegistryEntry_FillOptions(bool smallWindow)
{
    if (m_st.prpRegEntry.isEmpty())
        return;
    EnsureLoaded();
    m_st.ListExpanded = false;
    OptionsShown = true;
    m_st.OptionsVisible = true;
    const QString user = FinderLibrary::instance().userDescrit();
    const LoadedDefinition d = LoadDefinition(db(), m_st.prpRegEntry, user, m_st.Pesquisa_ID, DatabasePolicyCheck(db()));

    if (d.found)
        m_st.Pesquisa_ID = d.pesquisaId;
    if (!qv::IsEmptyOrNull(d.primaryKey))
        m_st.PrimaryKeyField = d.primaryKey.toString();
    if (!qv::IsEmptyOrNull(d.printCaption))
        m_st.PrintCaption = d.printCaption.toString();
    if (!qv::IsEmptyOrNull(d.helpFile))
        FinderLibrary::instance().HelpFile = d.helpFile.toString();
    QString* fields[3] = {&m_st.Sum1_Field, &m_st.Sum2_Field, &m_st.Sum3_Field};
    QString* formats[3] = {&m_st.Sum1_Format, &m_st.Sum2_Format, &m_st.Sum3_Format};
    for (int n = 0; n < 3; ++n) {
        const SumDefinition& s = d.sums[n];
        if (!qv::IsEmptyOrNull(s.field))
            *fields[n] = s.field.toString();
        if (!qv::IsEmptyOrNull(s.format))
            *formats[n] = s.format.toString();
        if (!s.shown)
            fields[n]->clear();
        m_sumTags[n] = s.label;
    }
    m_skin.value(QStringLiteral("RIVuruzovo_Nome"))->setCaption(d.title);
    setWindowTitle(d.title);
    for (QLineEdit* box : {DSUM1, DSUM2, DSUM3}) {
        box->clear();
        box->hide();
    }

    Parametros->clear();
    Combo5->clear();
    NumberIni->clear();
    NumberFim->clear();
    const QIcon icon = fieldIcon();
    for (const SearchField& f : d.fields) {
        // Sub-items of a Null column are empty texts.
        auto* item = new QTreeWidgetItem(Parametros, {f.caption, f.name, f.type, f.boundField.trimmed(), f.listField.trimmed(),
                                                      f.listSql.trimmed(), f.format.trimmed()});
        item->setData(0, Qt::UserRole, f.key);
        item->setToolTip(0, f.toolTip());
        item->setIcon(0, icon);
    }
    for (const SearchTable& t : d.tables)
        Combo5->addItem(t.name, t.id);

    QString paramet;
    if (!d.defaults) {
        Combo2->setCurrentIndex(0);
        Combo3->setCurrentIndex(0);
        Combo4->setCurrentIndex(0);
        Combo5->setCurrentIndex(Combo5->count() ? 0 : -1);
        m_menus->setChecked(QStringLiteral("mnIgnorar"), true);
        m_menus->setChecked(QStringLiteral("mnAutoExpandir"), false);
        m_menus->setChecked(QStringLiteral("mnSelect"), true);
        m_menus->setChecked(QStringLiteral("mnLimparAuto"), false);
        OpcoesPesquisa(true);
    } else {
        const DefaultsRow& r = *d.defaults;
        auto choose = [](QComboBox* box, const QVariant& v) {
            const QString t = qv::IsEmptyOrNull(v) ? QString() : v.toString();
            if (t.trimmed().isEmpty() || !setComboText(box, t))
                box->setCurrentIndex(box->count() ? 0 : -1);
        };
        choose(Combo2, r.logica);
        choose(Combo4, r.campo);
        setComboText(Combo3, QStringLiteral("e"));
        choose(Combo5, r.tabela);
        OpcoesPesquisa(r.opcoes);
        m_menus->setChecked(QStringLiteral("mnIgnorar"), r.ignorar);
        m_menus->setChecked(QStringLiteral("mnSelect"), r.autoselection);
        m_menus->setChecked(QStringLiteral("mnAutoExpandir"), r.autoexpand);
        m_menus->setChecked(QStringLiteral("mnLimparAuto"), r.autolimpar);
        if (!qv::IsEmptyOrNull(r.paramet))
            paramet = r.paramet.toString();
    }

    // The saved placement, or the window sized to the screen.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int sw = g_screenW ? g_screenW : Rnd(PxToTw(screen.width()));
    const int sh = g_screenH ? g_screenH : Rnd(PxToTw(screen.height()));
    if (const auto placed = ComputePlacement(d.defaults.value_or(DefaultsRow{}), d.autoSize, d.found,
                                             m_st.PViewType, smallWindow, sw, sh)) {
        move(TwToPx(placed->left()), TwToPx(placed->top()));
        SetTwSize(placed->width(), placed->height());
    }

    QTreeWidgetItem* chosen = Parametros->topLevelItemCount() ? Parametros->topLevelItem(0) : nullptr;
    for (int i = 0; i < Parametros->topLevelItemCount(); ++i)
        if (!paramet.isEmpty() && Parametros->topLevelItem(i)->text(0) == paramet) {
            chosen = Parametros->topLevelItem(i);
            break;
        }
    if (chosen) {
        Parametros->setCurrentItem(chosen);
        Parametros->scrollToItem(chosen);
    }
    TParametros();
    if (!d.ok)
        report(QStringLiteral("PRegistryEntry_FillOptions"), 5, d.error);
}

void frmPesquisar::OpcoesPesquisa(bool visible)
{
    if (visible == OptionsShown)
        return;
    if (m_menus)
        m_menus->setChecked(QStringLiteral("mnOpcoesPesquisa"), visible);
    OptionsShown = visible;
    m_st.OptionsVisible = visible;
}

bool frmPesquisar::OptionsMenuChecked() const
{
    return m_menus && m_menus->checked(QStringLiteral("mnOpcoesPesquisa"));
}

void frmPesquisar::tickStep(QComboBox* box)
{
    if (!m_menus)
        return;
    const QString t = box->currentText();
    auto group = [this, &t](std::initializer_list<std::pair<const char*, const char*>> items) {
        bool known = false;
        for (const auto& [value, item] : items)
            known = known || t == QString::fromUtf8(value);
        if (!known)
            return;
        for (const auto& [value, item] : items)
            m_menus->setChecked(QString::fromUtf8(item), t == QString::fromUtf8(value));
    };
    if (box == Combo2)
        group({{"Igual", "mnIgual"}, {"Diferente", "mnDiferente"}});
    else if (box == Combo3)
        group({{"e", "mnE"}, {"ou", "mnou"}});
    else if (box == Combo4)
        group({{"Qualquer Parte", "mnQualquer_Parte"}, {"Parte Inicial", "mnParte_Inicial"},
               {"Parte Final", "mnParte_Final"}, {"Inteiro", "mnInteiro"}});
}

void frmPesquisar::mnIgual_Click() { setComboText(Combo2, QStringLiteral("Igual")); }
void frmPesquisar::mnDiferente_Click() { setComboText(Combo2, QStringLiteral("Diferente")); }
void frmPesquisar::mne_Click() { setComboText(Combo3, QStringLiteral("e")); }
void frmPesquisar::mnou_Click() { setComboText(Combo3, QStringLiteral("ou")); }
void frmPesquisar::mnParte_Inicial_Click() { setComboText(Combo4, QStringLiteral("Parte Inicial")); }
void frmPesquisar::mnParte_Final_Click() { setComboText(Combo4, QStringLiteral("Parte Final")); }
void frmPesquisar::mnQualquer_Parte_Click() { setComboText(Combo4, QStringLiteral("Qualquer Parte")); }
void frmPesquisar::mnInteiro_Click() { setComboText(Combo4, QStringLiteral("Inteiro")); }

void frmPesquisar::mnIgnorar_Click()
{
    m_menus->setChecked(QStringLiteral("mnIgnorar"), !m_menus->checked(QStringLiteral("mnIgnorar")));
}
void frmPesquisar::mnSelect_Click()
{
    m_menus->setChecked(QStringLiteral("mnSelect"), !m_menus->checked(QStringLiteral("mnSelect")));
}
void frmPesquisar::mnLimparAuto_Click()
{
    m_menus->setChecked(QStringLiteral("mnLimparAuto"), !m_menus->checked(QStringLiteral("mnLimparAuto")));
}
void frmPesquisar::mnAutoExpandir_Click()
{
    m_menus->setChecked(QStringLiteral("mnAutoExpandir"), !m_menus->checked(QStringLiteral("mnAutoExpandir")));
}

// ---- Listing, sums, saved options -----------------------------------------------------------------

void frmPesquisar::Listar(bool refresh, const QString& orderByCommand)
{
    EnsureLoaded();
    const QString proc = QStringLiteral("Listar");
    Command8->setEnabled(true);
    Command3->setEnabled(true);
    const QString user = FinderLibrary::instance().userDescrit();
    ListRequest req;
    req.pesquisaId = m_st.Pesquisa_ID;
    req.tableName = Combo5->currentText();
    req.user = user;
    req.strWhere = m_st.strWhere;
    req.forcedWhere = m_st.PForcedWhere;
    req.orderByCommand = orderByCommand;
    const ListStatement ls = AssembleListStatement(db(), req);
    if (!ls.ok) {
        report(proc, 5, ls.error);
        return;
    }
    qv::db::RecordsetPtr rs = db().OpenRecordset(ls.sql);
    if (!rs || !rs->IsOpen()) {
        report(proc, 5, db().LastErrorText());
        return;
    }
    m_st.LastSQL = ls.sql;
    m_st.LastTable = ls.tableName;

    applySums(GetTotais(*rs, {SumSpec{m_sumTags[0], m_st.Sum1_Field, m_st.Sum1_Format},
                              SumSpec{m_sumTags[1], m_st.Sum2_Field, m_st.Sum2_Format},
                              SumSpec{m_sumTags[2], m_st.Sum3_Field, m_st.Sum3_Format}}));
    if (m_st.PInicialTable.isEmpty() && ls.useDefaults)
        saveDefaults(Combo5->currentText(), m_st.strWhere);

    const QString selected = m_lista->SelectedKey();
    m_lista->SetRecordset(rs);
    m_lista->SetList(ListView1);
    if (m_st.HasImages) {
        if (!m_lista->IList())
            m_lista->SetIList(&ImageList1);
    } else {
        m_lista->SetIList(nullptr);
    }
    m_lista->Key_Field = m_st.PrimaryKeyField;
    if (m_lista->ConditionsCount() == 0) {
        bool ok = true;
        QString err;
        const QVector<ListCondition> conditions = ReadConditions(db(), m_st.Pesquisa_ID, &ok, &err);
        if (!ok) {
            report(proc, 5, err);
            return;
        }
        for (const ListCondition& c : conditions)
            m_lista->AddCondition(c.field, c.value, c.imageId);
    }
    QVector<ColumnWidth> widths;
    for (int i = 0; i < m_lista->model()->columnCount(); ++i)
        widths.append({m_lista->GetField_Headers(i), m_lista->ColumnWidthTwips(i)});
    QString err;
    if (!SaveDefaults_ColumnsWidth(db(), m_st.Pesquisa_ID, user, widths, &err))
        report(QStringLiteral("SaveDefaults_ColumnsWidth"), 5, err);

    if (!refresh) {
        m_lista->model()->clearRows();
        m_lista->model()->clearColumns();
        m_lista->ClearHeaders();
    }
    bool ok = true;
    const QVector<ListColumn> columns = ReadListColumns(db(), m_st.Pesquisa_ID, user, DatabasePolicyCheck(db()), &ok, &err);
    if (!ok) {
        report(proc, 5, err);
        return;
    }
    for (const ListColumn& c : columns)
        m_lista->EditHeader(c.position, c.field, c.caption, c.width, c.align, c.format);

    ListView1_ClearHeaders();
    if (refresh)
        m_lista->Refresh(0, QString(), QString());
    else
        m_lista->Fill(nullptr, false);

    if (m_menus && m_menus->checked(QStringLiteral("mnAutoExpandir"))
        && TwTop(m_bar->strip()) != TwTop(m_skin.value(QStringLiteral("ImageCurrent_Item"))))
        mnExpandirListagem_Click();
    ListView1_FillHeaders();
    if (!selected.isEmpty())
        m_lista->SelectKey(selected);
    ListView1->viewport()->update();
}

void frmPesquisar::applySums(const SumsResult& sums)
{
    if (!sums.ok) {
        report(QStringLiteral("GetTotais"), 5, sums.error);
        return;
    }
    for (int n = 0; n < 3; ++n) {
        SkinControl* l = m_skin.value(QStringLiteral("DSUM%1_Label").arg(n + 1));
        l->setProperty("Tag", m_sumTags[n]);
        l->setCaption(sums.sums[n].caption);
        l->setVisible(sums.sums[n].visible && !sums.emptyResult);
    }
    if (sums.emptyResult)
        for (QLineEdit* box : {DSUM1, DSUM2, DSUM3})
            box->clear();
}

void frmPesquisar::saveDefaults(const QString& defTable, const QString& defWhere)
{
    if (m_st.Pesquisa_ID == 0 || !m_menus)
        return;
    SearchDefaultsValues v;
    v.pesquisaId = m_st.Pesquisa_ID;
    v.user = FinderLibrary::instance().userDescrit();
    v.autoexpand = m_menus->checked(QStringLiteral("mnAutoExpandir"));
    v.autolimpar = m_menus->checked(QStringLiteral("mnLimparAuto"));
    v.autoselection = m_menus->checked(QStringLiteral("mnSelect"));
    v.ignorar = m_menus->checked(QStringLiteral("mnIgnorar"));
    v.logica = Combo2->currentText();
    v.grupos = Combo3->currentText();
    v.campo = Combo4->currentText();
    v.tabela = Combo5->currentText();
    v.paramet = Parametros->currentItem() ? Parametros->currentItem()->text(0) : QString();
    v.defaultColumns = !defTable.isEmpty();
    v.defaultTable = defTable;
    v.defaultWhere = defWhere;
    if (windowState() == Qt::WindowNoState && m_st.PViewType != 0)
        v.placement = QRect(Rnd(PxToTw(x())), Rnd(PxToTw(y())), TwWindowWidth(), TwWindowHeight());
    QString err;
    if (!SaveDefaults_Pesquisas(db(), v, &err))
        report(QStringLiteral("SaveDefaults_Pesquisas"), 5, err);
}

// ---- Criterion editors and the search step ---------------------------------------------------------

void frmPesquisar::TParametros()
{
    if (Parametros->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* item = Parametros->currentItem();
    if (!item)
        return;
    const QString type = item->text(2);
    QFrame* frame = nullptr;
    if (type == QLatin1String("Text"))
        frame = FrameTexto;
    else if (type == QLatin1String("Number"))
        frame = FrameNumber;
    else if (type == QLatin1String("Date"))
        frame = FrameData;
    else if (type == QLatin1String("Time"))
        frame = FrameHora;
    else if (type == QLatin1String("Boolean"))
        frame = FrameYesNo;
    else if (type == QLatin1String("ListNumber") || type == QLatin1String("ListText"))
        frame = FrameCombo;
    if (!frame)
        return; // an unknown type leaves the editor shown before
    for (QFrame* f : {FrameTexto, FrameNumber, FrameData, FrameHora, FrameYesNo, FrameCombo})
        f->setVisible(f == frame);
    if (frame == FrameCombo) {
        const bool numberList = type == QLatin1String("ListNumber");
        DataCombo2->setVisible(numberList);
        DataCombo1->setVisible(!numberList);
        fillListEditor(numberList);
    }
}

void frmPesquisar::fillListEditor(bool numberList)
{
    QTreeWidgetItem* item = Parametros->currentItem();
    if (!item)
        return;
    const QString proc = QStringLiteral("TParametros");
    QComboBox* box = numberList ? DataCombo2 : DataCombo1;
    const QString boundField = item->text(3);
    const QString listField = item->text(4);
    qv::db::RecordsetPtr rs = db().OpenRecordset(item->text(5));
    if (!rs || !rs->IsOpen()) {
        report(proc, 5, db().LastErrorText());
        return;
    }
    box->clear();
    if (rs->FieldIndex(listField) < 0 || (numberList && rs->FieldIndex(boundField) < 0)) {
        report(proc, 3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
        return;
    }
    while (!rs->EOF_()) {
        const QVariant v = rs->Value(listField);
        if (!qv::IsEmptyOrNull(v) && !v.toString().isEmpty()) {
            qint32 itemData = 0;
            if (numberList) {
                const QVariant bound = rs->Value(boundField);
                if (qv::IsNumeric(bound)) {
                    const double n = qv::ToDouble(bound);
                    if (n < -2147483648.0 || n > 2147483647.0) {
                        report(proc, 6, QStringLiteral("Overflow"));
                        return;
                    }
                    itemData = qint32(qv::ToLongHalfEven(n));
                }
                box->addItem(v.toString(), itemData);
            } else {
                box->addItem(v.toString());
            }
        }
        rs->MoveNext();
    }
    rs->Close();
    if (numberList)
        box->setCurrentIndex(-1);
    else
        box->setEditText(QString());
}

void frmPesquisar::numberFocusIn(QLineEdit* box)
{
    box->setText(box == NumberIni ? NumberIniTag : NumberFimTag);
    box->selectAll();
}

bool frmPesquisar::numberValidate(QLineEdit* box)
{
    if (box->text().isEmpty())
        return true;
    QString t = box->text();
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    box->setText(t);
    return qv::IsNumeric(t);
}

void frmPesquisar::numberFocusOut(QLineEdit* box)
{
    const QString raw = box->text();
    const QString shown = raw.isEmpty() ? QString() : qv::Format(qv::ToDouble(raw), QStringLiteral("#,##0.00"));
    (box == NumberIni ? NumberIniTag : NumberFimTag) = raw;
    box->setText(shown);
    if (box == NumberIni) {
        NumberFimTag = raw;
        NumberFim->setText(shown);
    }
}

bool frmPesquisar::timeValidate(QLineEdit* box)
{
    const QString t = box->text().trimmed();
    if (t.isEmpty())
        return true;
    bool valid = qv::IsDate(t);
    for (const char* f : {"H:mm", "H:mm:ss", "HH:mm", "HH:mm:ss", "H:m", "H:m:s"})
        valid = valid || QTime::fromString(t, QString::fromLatin1(f)).isValid();
    if (!valid)
        qv::MsgBox(box == Hora_Ini ? QStringLiteral("O valor para o campo Hora Inicial que digitou não é válido!")
                                   : QStringLiteral("O valor para o campo Hora Fim que digitou não é válido!"),
                   qv::Mb::Information);
    return valid;
}

bool frmPesquisar::selectedField(SearchField* out) const
{
    QTreeWidgetItem* item = Parametros->currentItem();
    if (!item)
        return false;
    out->key = item->data(0, Qt::UserRole).toString();
    out->caption = item->text(0);
    out->name = item->text(1);
    out->type = item->text(2);
    out->boundField = item->text(3);
    out->listField = item->text(4);
    out->listSql = item->text(5);
    out->format = item->text(6);
    return true;
}

void frmPesquisar::runCriterion(const QString& frame)
{
    if (Parametros->topLevelItemCount() == 0)
        return;
    SearchField f;
    if (!selectedField(&f))
        return;
    bool ok = true;
    const SearchTable table = ReadSearchTable(db(), m_st.Pesquisa_ID, Combo5->currentText(), &ok);
    CriterionOptions o;
    o.logica = Combo2->currentText();
    o.grupo = Combo3->currentText();
    o.campo = Combo4->currentText();
    o.ignorar = m_menus && m_menus->checked(QStringLiteral("mnIgnorar"));
    const qv::db::Dialect& d = db().dialect();
    const QString expression = CalcFieldQuiet(f.name, table.sql);
    Criterion c;
    if (frame == QLatin1String("FrameCombo")) {
        if (f.type == QLatin1String("ListText")) {
            if (!DataCombo1->currentText().isEmpty())
                c = Sel_ListText(expression, DataCombo1->currentText(), o, d);
        } else if (DataCombo2->currentIndex() >= 0) {
            c = Sel_ListNumber(expression, DataCombo2->currentText(), DataCombo2->currentData().toLongLong(), o, d);
        }
    } else if (frame == QLatin1String("FrameData")) {
        c = Sel_Date(f.name, f.caption, Data_Ini->date(), Data_Fim->date(), o, d);
    } else if (frame == QLatin1String("FrameNumber")) {
        if (NumberIni->text().isEmpty() || NumberFim->text().isEmpty()) {
            qv::MsgBox(QStringLiteral("Tem de indicar um número de inicio e de fim."), qv::Mb::Exclamation, windowTitle());
            return;
        }
        c = Sel_Number(expression, f.caption, NumberIniTag, NumberFimTag, NumberIni->text(), NumberFim->text(), f.format, o);
    } else if (frame == QLatin1String("FrameTexto")) {
        c = Sel_Text(expression, Text1->text(), o, d);
    } else if (frame == QLatin1String("FrameYesNo")) {
        c = Sel_Boolean(f.name, Combo1->currentText(), o);
    } else if (frame == QLatin1String("FrameHora")) {
        c = Sel_Hora(f.name, f.caption, Hora_Ini->text(), Hora_Fim->text(), o, d);
    }
    if (!c.ok)
        return;
    const QString line = ApplyCriterion(m_st.strWhere, c, f.caption, o.grupo);
    afterCriterion(line);
}

void frmPesquisar::afterCriterion(const QString& line)
{
    List2->addItem(line);
    EnableClearRefresh(true);
    if (isVisible() && (ForceListar || (m_menus && m_menus->checked(QStringLiteral("mnSelect")))))
        Listar(false, QString());
}

void frmPesquisar::Command10_Click()
{
    if (!isVisible())
        return;
    setHourglass(true);
    if (m_menus && m_menus->checked(QStringLiteral("mnLimparAuto")))
        Command3_Click();
    setFocus();
    QCoreApplication::processEvents();
    const std::pair<QFrame*, const char*> builders[] = {
        {FrameCombo, "FrameCombo"}, {FrameData, "FrameData"}, {FrameNumber, "FrameNumber"},
        {FrameTexto, "FrameTexto"}, {FrameYesNo, "FrameYesNo"}, {FrameHora, "FrameHora"}};
    for (const auto& [frame, name] : builders)
        if (!frame->isHidden())
            runCriterion(QString::fromLatin1(name));
    setHourglass(false);
    ForceListar = false;
}

void frmPesquisar::Command3_Click()
{
    m_st.strWhere.clear();
    if (m_lista)
        m_lista->Clear();
    List2->clear();
    Command3->setEnabled(false);
    Command8->setEnabled(false);
    m_skin.value(QStringLiteral("FXRefrescar"))->setEnabled(false);
    m_skin.value(QStringLiteral("FXLimpar"))->setEnabled(false);
    if (m_menus) {
        m_menus->setItemEnabled(QStringLiteral("mnLimpar"), false);
        m_menus->setItemEnabled(QStringLiteral("mnRefrescar"), false);
    }
    for (const char* n : {"FXLimpar2_Fundo", "FXLimpar2", "FXLimpar2_Over"})
        m_skin.value(QString::fromLatin1(n))->hide();
    if (!NumberIni->isHidden()) {
        NumberIni->setText(QStringLiteral("0"));
        NumberIniTag = QStringLiteral("0");
    }
    if (!NumberFim->isHidden()) {
        NumberFim->setText(QStringLiteral("0"));
        NumberFimTag = QStringLiteral("0");
    }
    const QString formats[3] = {m_st.Sum1_Format, m_st.Sum2_Format, m_st.Sum3_Format};
    for (int n = 0; n < 3; ++n) {
        SkinControl* l = m_skin.value(QStringLiteral("DSUM%1_Label").arg(n + 1));
        if (!l->isHidden())
            l->setCaption(ZeroSumCaption(m_sumTags[n], formats[n]));
    }
    ListView1_ClearHeaders();
    saveDefaults(QStringLiteral(" "), QStringLiteral(" "));
}

void frmPesquisar::Command2_Click() { Unload(); }

void frmPesquisar::Sair()
{
    ListHasFocus = false;
    m_st.ListFocused = false;
    saveDefaults(QString(), QString());
    Command3->setEnabled(false);
    Command8->setEnabled(false);
    if (m_menus) {
        m_menus->setItemEnabled(QStringLiteral("mnLimpar"), false);
        m_menus->setItemEnabled(QStringLiteral("mnRefrescar"), false);
    }
    m_st.Working = false;
}

void frmPesquisar::Command8_Click()
{
    int index = 0;
    if (ListRowCount() > 0) {
        const QModelIndex cur = ListView1->currentIndex();
        index = cur.isValid() ? cur.row() + 1 : 0;
        m_lista->Refresh(0, QString(), QString());
    } else {
        Listar(false, QString());
    }
    if (index > 1 && index <= m_lista->ItemsCount()) {
        const QModelIndex at = m_lista->model()->index(index - 1, 0);
        ListView1->setCurrentIndex(at);
        ListView1->scrollTo(at);
        ListView1->viewport()->update();
        ListView1->setFocus();
    }
}

void frmPesquisar::KeyEvents(int keyCode, int /*shift*/)
{
    if (keyCode == 17) {
        CtrlDown = true;
        return;
    }
    if (!CtrlDown || !m_menus)
        return;
    const struct { int key; const char* item; void (frmPesquisar::*member)(); } shortcuts[] = {
        {'E', "mnExpandirListagem", &frmPesquisar::mnExpandirListagem_Click},
        {'A', "mnRegisto", &frmPesquisar::mnRegisto_Click},
        {'N', "mnNovoRegisto", &frmPesquisar::mnNovoRegisto_Click},
        {'S', "mnRestringuir", &frmPesquisar::Command10_Click},
        {'L', "mnLimpar", &frmPesquisar::Command3_Click},
        {'P', "mnImprimir", &frmPesquisar::mnImprimir_Click},
        {'Q', "mnSair", &frmPesquisar::Command2_Click},
    };
    for (const auto& s : shortcuts)
        if (keyCode == s.key && m_menus->itemEnabled(QString::fromLatin1(s.item))) {
            (this->*s.member)();
            return;
        }
}

void frmPesquisar::keyPressEvent(QKeyEvent* e)
{
    // Only keys that reach the window itself: no control of it has the focus.
    QWidget* focus = QApplication::focusWidget();
    if (vbKey(e) != 13 || (focus && focus != this)) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (!ListHasFocus) {
        Command10_Click();
        return;
    }
    if (m_st.pickMode()) {
        if (ListRowCount() > 0 && !m_lista->SelectedKey().isEmpty()) {
            m_st.PickedKey = m_lista->ConvertKey(m_lista->SelectedKey());
            m_st.PickedRecordset = m_lista->Recordset();
        }
        Command2_Click();
    } else if (m_st.openRecordMode()) {
        AbrirRegisto();
    }
}

bool frmPesquisar::eventFilter(QObject* watched, QEvent* e)
{
    if (!ListView1 || !List2 || !Parametros)
        return false; // still building
    const QEvent::Type t = e->type();
    // Hover reset from the editor frames, the restrictions list and the result list.
    if (t == QEvent::MouseMove) {
        if (watched == ListView1->viewport() || watched == List2->viewport()
            || qobject_cast<QFrame*>(watched) == FrameTexto || watched == FrameNumber || watched == FrameData
            || watched == FrameHora || watched == FrameYesNo || watched == FrameCombo)
            GroundZero(QString());
        return false;
    }
    if (watched == ListView1->viewport()) {
        if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            if (m_menus)
                m_menus->mnFicheiro->popup(QCursor::pos());
        } else if (t == QEvent::MouseButtonDblClick) {
            ListView1_DblClick();
            return true;
        }
        return false;
    }
    if (watched == Parametros->viewport()) {
        if (t == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && m_menus)
            m_menus->mnCampos->popup(QCursor::pos());
        return false;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (w == Text1 && vbKey(k) == 13 && m_menus && m_menus->checked(QStringLiteral("mnSelect")))
            Command10_Click();
        if (w == Parametros || w == List2 || w == Text1 || w == Combo5 || w == ListView1)
            KeyEvents(vbKey(k), vbShift(k->modifiers()));
        // Enter stays with the control that had it: the window's own handler sees only its own keys.
        return vbKey(k) == 13;
    }
    if (t == QEvent::KeyRelease) {
        if (w == Parametros || w == List2 || w == Text1 || w == Combo5 || w == ListView1)
            CtrlDown = false;
        return false;
    }
    if (t == QEvent::FocusIn) {
        if (w == ListView1) {
            ListHasFocus = true;
            m_st.ListFocused = true;
        } else if (w == NumberIni || w == NumberFim) {
            if (m_refocused == w)
                m_refocused = nullptr;
            else
                numberFocusIn(static_cast<QLineEdit*>(w));
        }
        return false;
    }
    if (t == QEvent::FocusOut) {
        if (w == ListView1) {
            ListHasFocus = false;
            m_st.ListFocused = false;
        } else if (w == Parametros) {
            TParametros();
        } else if (w == NumberIni || w == NumberFim) {
            auto* box = static_cast<QLineEdit*>(w);
            if (!numberValidate(box)) {
                m_refocused = box;
                QTimer::singleShot(0, box, [box] { box->setFocus(); });
                return false;
            }
            numberFocusOut(box);
        } else if (w == Hora_Ini || w == Hora_Fim) {
            auto* box = static_cast<QLineEdit*>(w);
            if (!timeValidate(box))
                QTimer::singleShot(0, box, [box] { box->setFocus(); });
        } else if (w == Combo2 || w == Combo3 || w == Combo4) {
            tickStep(static_cast<QComboBox*>(w));
        }
        return false;
    }
    return QWidget::eventFilter(watched, e);
}

// ---- The result list and its rows --------------------------------------------------------------------

void frmPesquisar::ListView1_DblClick()
{
    if (ListRowCount() == 0)
        return;
    if (m_st.pickMode()) {
        m_st.PickedKey = m_lista->ConvertKey(m_lista->SelectedKey());
        m_st.PickedRecordset = m_lista->Recordset();
        Command2_Click();
    } else if (m_st.openRecordMode()) {
        AbrirRegisto();
    }
}

void frmPesquisar::ListView1_ColumnClick(int columnIndex)
{
    setHourglass(true);
    Listar(true, m_lista ? m_lista->GetField_Headers(columnIndex - 1) : QString());
    setHourglass(false);
}

void frmPesquisar::AbrirRegisto()
{
    Timer1->stop();
    QCoreApplication::processEvents();
    setHourglass(true);
    if (ListRowCount() > 0) {
        m_pool.LoadClass(false);
        const QString selected = m_lista->SelectedKey();
        if (selected.isEmpty()) {
            setHourglass(false);
            report(QStringLiteral("AbrirRegisto"), 91, QStringLiteral("Object variable or With block variable not set"));
            return;
        }
        const QString key = m_lista->ConvertKey(selected);
        if (!m_lista->Recordset() || !m_lista->Recordset()->IsOpen())
            Listar(true, QString());
        CallRegisto(m_pool, m_lista->Recordset(), key, Combo5, m_st.LastSQL, this);
    }
    setHourglass(false);
    QCoreApplication::processEvents();
}

void frmPesquisar::mnRegisto_Click()
{
    if (ListRowCount() == 0)
        return;
    if (m_st.pickMode()) {
        m_st.PickedKey = m_lista->ConvertKey(m_lista->SelectedKey());
        m_st.PickedRecordset = m_lista->Recordset();
        Command2_Click();
    } else if (m_st.openRecordMode()) {
        Timer1->start(1); // the open runs on the timer's one tick
    }
}

void frmPesquisar::mnNovoRegisto_Click()
{
    if (m_st.prpVerClass.isEmpty())
        return;
    CallNovoRegisto(m_pool, Combo5, this);
}

bool frmPesquisar::selectRowByKey(const QString& key)
{
    return m_lista && m_lista->SelectKey(key);
}

void frmPesquisar::RemoteKey(QVariant& ID, const QVariant& /*Flag*/)
{
    if (!isVisible())
        return;
    m_pool.RecordClosed();
    setHourglass(true);
    const QString key = ID.toString() + QLatin1Char('#');
    const qv::db::Dialect& d = db().dialect();
    if (m_lista->model()->findKey(key) >= 0) {
        bool ok = true;
        const SearchTable table = ReadSearchTable(db(), m_st.Pesquisa_ID, Combo5->currentText(), &ok);
        if (table.found) {
            m_lista->Refresh(-1, OneRecordQuery(table.sql, m_lista->Key_Field, ID, d), ID.toString());
            if (qv::db::RecordsetPtr rs = m_lista->Recordset(); rs && rs->Requery()) {
                rs->MoveFirst();
                const SumsResult sums = GetTotais(*rs, {SumSpec{m_sumTags[0], m_st.Sum1_Field, m_st.Sum1_Format},
                                                        SumSpec{m_sumTags[1], m_st.Sum2_Field, m_st.Sum2_Format},
                                                        SumSpec{m_sumTags[2], m_st.Sum3_Field, m_st.Sum3_Format}});
                if (sums.ok)
                    applySums(sums);
            }
        }
        selectRowByKey(key);
    } else {
        QCoreApplication::processEvents();
        qv::db::RecordsetPtr rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tbPesquisas WHERE pesquisa_id = ?"),
                                                     {m_st.Pesquisa_ID});
        if (rs && rs->IsOpen() && !rs->EOF_())
            m_st.strWhere = KeyCondition(rs->Value(QStringLiteral("primary_key")).toString(), ID, d);
        Command8_Click();
        if (ListRowCount() > 0) {
            selectRowByKey(key);
            Command8->setEnabled(true);
            Command3->setEnabled(true);
        }
    }
    setHourglass(false);
}

// ---- Skin ----------------------------------------------------------------------------------------------

void frmPesquisar::GroundZero(const QString& exceptObject)
{
    if (!isVisible())
        return;
    auto mark = [&exceptObject](QWidget* w, const QString& name) {
        const bool want = exceptObject == name;
        if (w->isHidden() == want) // written only when it changes
            w->setVisible(want);
    };
    for (const char* n : {"Image_Minimize_Over", "Image_Maximize_Over", "Image_Close_Over", "FXProcurar_Over"})
        mark(m_skin.value(QString::fromLatin1(n)), QString::fromLatin1(n));
    for (const char* c : {"FXSair", "FXOpcoes", "FXRefrescar", "FXLimpar"}) {
        const QString caption = QString::fromLatin1(c);
        if (m_skin.value(caption)->isEnabled())
            mark(m_skin.value(caption + QStringLiteral("_Over")), caption + QStringLiteral("_Over"));
    }
    if (!m_skin.value(QStringLiteral("FXLimpar2"))->isHidden())
        mark(m_skin.value(QStringLiteral("FXLimpar2_Over")), QStringLiteral("FXLimpar2_Over"));
    const QVector<SkinControl*>& over = m_bar->hoverImages();
    if (over.size() > 1)
        for (int i = 0; i < over.size(); ++i)
            mark(over[i], QStringLiteral("ListView1_Over_") + QString::number(i));
}

void frmPesquisar::FXLimpar_Click()
{
    if (!Command3->isEnabled())
        return;
    m_skin.value(QStringLiteral("FXLimpar"))->setEnabled(false);
    Command3_Click();
}

void frmPesquisar::FXOpcoes_Click()
{
    if (m_menus)
        m_menus->mnO->popup(QCursor::pos());
}

void frmPesquisar::FXRefrescar_Click()
{
    if (!Command8->isEnabled())
        return;
    SkinControl* caption = m_skin.value(QStringLiteral("FXRefrescar"));
    caption->setEnabled(false);
    Command8_Click();
    caption->setEnabled(true);
}

void frmPesquisar::moveSystem(int hitTest)
{
    QCoreApplication::processEvents();
    if (QWindow* w = windowHandle()) {
        switch (hitTest) {
        case HtCaption: w->startSystemMove(); break;
        case HtLeft: w->startSystemResize(Qt::LeftEdge); break;
        case HtRight: w->startSystemResize(Qt::RightEdge); break;
        case HtTop: w->startSystemResize(Qt::TopEdge); break;
        case HtBottom: w->startSystemResize(Qt::BottomEdge); break;
        case HtTopLeft: w->startSystemResize(Qt::TopEdge | Qt::LeftEdge); break;
        case HtTopRight: w->startSystemResize(Qt::TopEdge | Qt::RightEdge); break;
        case HtBottomLeft: w->startSystemResize(Qt::BottomEdge | Qt::LeftEdge); break;
        case HtBottomRight: w->startSystemResize(Qt::BottomEdge | Qt::RightEdge); break;
        default: break;
        }
    }
    QCoreApplication::processEvents();
}

void frmPesquisar::maximizeToggle()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// ---- Column-header bar -----------------------------------------------------------------------------------

void frmPesquisar::ListView1_FillHeaders() { m_bar->FillHeaders(); }
void frmPesquisar::ListView1_ClearHeaders() { m_bar->ClearHeaders(); }
void frmPesquisar::ListView1_SetColumnOrder(int index)
{
    if (!m_bar->SetColumnOrder(index))
        report(QStringLiteral("ListView1_SetColumnOrder"), 340, QStringLiteral("Control array element doesn't exist"));
}

// ---- Layout and list expansion -----------------------------------------------------------------------------

void frmPesquisar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmPesquisar::Form_Resize()
{
    if (isMinimized() || !isVisible() || m_inResize)
        return;
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int sw = g_screenW ? g_screenW : Rnd(PxToTw(screen.width()));
    const int sh = g_screenH ? g_screenH : Rnd(PxToTw(screen.height()));
    if (TwWindowWidth() < 6500)
        SetTwSize(sw, TwWindowHeight()); // runs a nested pass
    if (TwWindowHeight() < 5500)
        SetTwSize(TwWindowWidth(), sh);

    const RplChange change{TwWindowWidth() - LastWidth, TwWindowHeight() - LastHeight};
    auto call = [this, &change](RplKind kind, const char* name) {
        QWidget* w = m_skin.value(QString::fromLatin1(name));
        if (!w)
            w = findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        if (!w)
            return;
        const bool size = kind == RplKind::ExpandAlong || kind == RplKind::ExpandBottom;
        int position = size ? 1 : 2;
        int sharing = 1;
        int ew = 0;
        int eh = 0;
        QString err;
        if (!Rpl(kind, w, position, sharing, ew, eh, change, &err))
            report(size ? QStringLiteral("Rpl_Expand_Along") : QStringLiteral("Rpl_Move_Along"), 6, err);
    };
    using K = RplKind;
    // Title-bar drag area and buttons.
    call(K::ExpandAlong, "ButtonTop");
    call(K::MoveAlong, "ButtonClose");
    call(K::MoveAlong, "ButtonMax");
    call(K::MoveAlong, "ButtonMin");
    // Frame images.
    call(K::ExpandAlong, "ImageTop");
    call(K::MoveAlong, "ImageTopRight");
    call(K::ExpandBottom, "ImageLeft");
    call(K::ExpandBottom, "ImageRight");
    call(K::MoveAlong, "ImageRight");
    call(K::MoveBottom, "ImageBottomLeft");
    call(K::MoveBottom, "ImageBottomRight");
    call(K::MoveAlong, "ImageBottomRight");
    call(K::ExpandAlong, "ImageBottom");
    call(K::MoveBottom, "ImageBottom");
    // Borders.
    call(K::ExpandAlong, "BorderBottom");
    call(K::MoveBottom, "BorderBottom");
    call(K::ExpandAlong, "BorderTop");
    call(K::ExpandBottom, "BorderLeft");
    call(K::ExpandBottom, "BorderRight");
    call(K::MoveAlong, "BorderRight");
    call(K::MoveAlong, "BorderTopRight");
    call(K::MoveBottom, "BorderBottomLeft");
    call(K::MoveBottom, "BorderBottomRight");
    call(K::MoveAlong, "BorderBottomRight");
    // Title-button hover images.
    call(K::MoveAlong, "Image_Minimize_Over");
    call(K::MoveAlong, "Image_Maximize_Over");
    call(K::MoveAlong, "Image_Close_Over");
    // The top bar, the list bar, the restrictions list and its frame lines, the list.
    call(K::ExpandAlong, "ImageTopBar");
    {
        int position = 1, sharing = 1, ew = 0, eh = 0;
        Rpl(K::ExpandAlong, m_bar->strip(), position, sharing, ew, eh, change);
    }
    call(K::ExpandAlong, "List2");
    call(K::ExpandAlong, "List2_Top");
    call(K::ExpandAlong, "List2_Bottom");
    call(K::MoveAlong, "List2_Right");
    call(K::ExpandAlong, "ListView1");
    call(K::ExpandBottom, "ListView1");
    // Sums.
    for (const char* n : {"DSUM1_Label", "DSUM1_Separator", "DSUM2_Label", "DSUM2_Separator", "DSUM3_Label", "DSUM3_Separator"}) {
        call(K::MoveAlong, n);
        call(K::MoveBottom, n);
    }
    // Skin commands: captions, icons and separators.
    for (const char* n : {"FXLimpar", "FXLimpar_Icon", "FXRefrescar", "FXRefrescar_Icon", "FXOpcoes", "FXOpcoes_Icon",
                          "FXSair", "FXSair_Icon", "Image_Separator1", "Image_Separator2", "Image_Separator3"})
        call(K::MoveAlong, n);
    // The hover underlines move with them, without hiding.
    for (const char* n : {"FXLimpar_Over", "FXRefrescar_Over", "FXOpcoes_Over", "FXSair_Over"}) {
        QWidget* w = m_skin.value(QString::fromLatin1(n));
        if (change.deltaWidth != 0)
            SetTwLeft(w, TwLeft(w) + Rnd(change.deltaWidth));
    }

    if (!isMaximized()) {
        m_inResize = true;
        if (TwWindowWidth() > sw || TwWindowHeight() > sh)
            SetTwSize(qMin(TwWindowWidth(), sw), qMin(TwWindowHeight(), sh));
        const int top = Rnd(PxToTw(y()));
        const int left = Rnd(PxToTw(x()));
        if (top < 50 || top > sh || left < 50 || left > sw)
            move(left < 50 || left > sw ? 0 : x(), top < 50 || top > sh ? 0 : y());
        m_inResize = false;
    }
    LastWidth = TwWindowWidth();
    LastHeight = TwWindowHeight();
    QCoreApplication::processEvents();
    setMask(CreateRoundedRegion(Rnd(TwWindowWidth() / kTwipsPerPixel), Rnd((TwWindowHeight() + 15) / kTwipsPerPixel)));
}

void frmPesquisar::ExpandirListagem(bool expand)
{
    if (expand == m_st.ListExpanded)
        return;
    QWidget* current = m_skin.value(QStringLiteral("ImageCurrent_Item"));
    QWidget* divider = m_skin.value(QStringLiteral("ImageCentralDivider"));
    QWidget* bottom = m_skin.value(QStringLiteral("ImageBottom"));
    SkinControl* strip = m_bar->strip();
    const QList<QWidget*> upper = {List2, m_skin.value(QStringLiteral("List2_Bottom")), m_skin.value(QStringLiteral("List2_Left")),
                                   m_skin.value(QStringLiteral("List2_Right")), m_skin.value(QStringLiteral("List2_Top")),
                                   Parametros, m_skin.value(QStringLiteral("ImageTopBar")), current,
                                   m_skin.value(QStringLiteral("FXCurrent_Label")), divider};
    int stripTop;
    if (expand) {
        SetTwTop(ListView1, TwHeight(strip) + TwTop(current));
        stripTop = TwTop(current);
        SetTwHeight(ListView1, TwWindowHeight() - TwTop(ListView1) - TwHeight(bottom));
        for (QWidget* w : upper)
            w->hide();
    } else {
        stripTop = TwTop(divider) + TwHeight(divider);
        SetTwTop(ListView1, stripTop + TwHeight(strip));
        SetTwHeight(ListView1, TwWindowHeight() - TwTop(ListView1) - TwHeight(bottom));
        for (QWidget* w : upper)
            w->show();
    }
    m_bar->MoveToStripTop(stripTop);
    if (isVisible()) {
        if (expand)
            ListView1->setFocus();
        else if (!FrameTexto->isHidden())
            Text1->setFocus();
    }
    if (!expand)
        TParametros();
    m_st.ListExpanded = expand;
}

void frmPesquisar::mnExpandirListagem_Click()
{
    ExpandirListagem(TwTop(m_bar->strip()) != TwTop(m_skin.value(QStringLiteral("ImageCurrent_Item"))));
}

// ---- Layout editors and the reset -----------------------------------------------------------------------------

void frmPesquisar::openEditor(const QString& formName, bool hourglass, const QString& procedure)
{
    if (hourglass)
        setHourglass(true);
    QWidget* editor = g_editorOpener ? g_editorOpener(formName, this) : nullptr;
    setHourglass(false);
    if (!editor)
        report(procedure, 429, QStringLiteral("O editor %1 não está disponível.").arg(formName));
}

void frmPesquisar::mnParametros_Click() { openEditor(QStringLiteral("frmEditarParametros"), true, QStringLiteral("mnParametros_Click")); }
void frmPesquisar::mnCampos_Listagem_Click() { openEditor(QStringLiteral("frmEditarLista"), true, QStringLiteral("mnCampos_Listagem_Click")); }
void frmPesquisar::mnEditarImpressao_Click() { openEditor(QStringLiteral("frmImprimir_UserDef"), true, QStringLiteral("mnEditarImpressao_Click")); }
void frmPesquisar::mnDefinir_Campos_Click() { openEditor(QStringLiteral("frmDefinirCampos"), false, QStringLiteral("mnDefinir_Campos_Click")); }

void frmPesquisar::mnRepor_Click()
{
    if (m_st.prpRegEntry.isEmpty())
        return;
    Command3_Click();
    QString err;
    if (!ResetUserDefaults(db(), m_st.Pesquisa_ID, FinderLibrary::instance().userDescrit(), &err)) {
        report(QStringLiteral("mnRepor_Click"), 5, err);
        return;
    }
    if (m_lista) {
        m_lista->model()->clearColumns();
        m_lista->ClearHeaders();
    }
    PRegistryEntry_FillOptions(false);
    qv::MsgBox(QStringLiteral("As definições iniciais da pesquisa foram repostas com sucesso."), qv::Mb::Information,
               QStringLiteral("Reposição de Definições Iniciais"));
}

// ---- Printing -------------------------------------------------------------------------------------------------

bool frmPesquisar::BuildListReport(const QString& procedure, const QString& restriction, const QString& title,
                                   const ReportSink& sink)
{
    auto fail = [&](int number, const QString& description) {
        if (sink)
            sink(number, description);
        else
            report(procedure, number, description);
        return false;
    };
    if (ListRowCount() == 0) {
        qv::MsgBox(QStringLiteral("Não foram selecionados registos para imprimir."), qv::Mb::Information,
                   QStringLiteral("Imprimir"));
        return false;
    }
    qv::db::Connection& c = db();
    const QString user = FinderLibrary::instance().userDescrit();
    bool ok = true;
    const SearchTable table = ReadSearchTable(c, m_st.Pesquisa_ID, Combo5->currentText(), &ok);
    QString base;
    QString order;
    if (table.found) {
        base = table.sql;
        TSelect(base);
        order = QStringLiteral(" ORDER BY ");
    }
    qv::db::RecordsetPtr orderRows = c.OpenRecordset(
        QStringLiteral("SELECT descrit FROM tbPesquisas_Print_Order_UserDefaults WHERE pesquisa_id = ? AND user_descrit = ? ORDER BY id"),
        {m_st.Pesquisa_ID, user});
    if (orderRows && orderRows->IsOpen() && orderRows->EOF_())
        orderRows = c.OpenRecordset(QStringLiteral("SELECT descrit FROM tbPesquisas_Print_Order WHERE pesquisa_id = ? ORDER BY id"),
                                    {m_st.Pesquisa_ID});
    if (!orderRows || !orderRows->IsOpen()) {
        return fail(5, c.LastErrorText());
    }
    if (orderRows->EOF_())
        order.clear();
    for (; !orderRows->EOF_(); orderRows->MoveNext()) {
        const QString expression = GetCalcField(orderRows->Value(0).toString(), base);
        if (order.length() > 10)
            order += QLatin1Char(',');
        order += expression;
    }

    // The report reads through the second connection, opened like the first.
    qv::db::Connection& prints = FinderData::instance().SqlServer_Prints();
    if (prints.ConnectionString() != c.ConnectionString()) {
        if (prints.State() == 1)
            prints.Close();
        prints.Open(c.ConnectionString());
    }
    if (prints.State() != 1)
        prints.Open(prints.ConnectionString());

    ListReport r;
    const QString where = BuildWhere(restriction, m_st.PForcedWhere);
    const QString command = GetValid(base, where) + order;
    r.title = title;

    Listar(true, QString());
    for (int n = 0; n < 3; ++n) {
        SkinControl* l = m_skin.value(QStringLiteral("DSUM%1_Label").arg(n + 1));
        QLineEdit* box = n == 0 ? DSUM1 : n == 1 ? DSUM2 : DSUM3;
        r.sumCaptions[n] = l->isHidden() ? QString() : l->caption();
        r.sumValues[n] = l->isHidden() ? QString() : box->text();
    }
    r.printedOn = QStringLiteral("Impresso a ") + qv::Format(QDateTime::currentDateTime(), QStringLiteral("dd-mm-yyyy Hh:Nn"))
                  + QStringLiteral(" por ") + FinderLibrary::instance().CurrentUser;

    const QString columns = QStringLiteral(
        "SELECT p.descrit, f.caption, f.format, f.align, f.width_print, u.width_print AS width_print_user "
        "FROM %1 p LEFT JOIN tbPesquisas_Fields f ON f.pesquisa_id = p.pesquisa_id AND f.name = p.descrit "
        "LEFT JOIN tbPesquisas_Fields_UserDefaults u ON u.pesquisa_id = p.pesquisa_id AND u.name = p.descrit AND u.user_descrit = ? "
        "WHERE p.pesquisa_id = ?%2 ORDER BY p.id");
    qv::db::RecordsetPtr cols = c.OpenRecordset(columns.arg(QStringLiteral("tbPesquisas_Print_UserDefaults"),
                                                            QStringLiteral(" AND p.user_descrit = ?")),
                                                {user, m_st.Pesquisa_ID, user});
    if (cols && cols->IsOpen() && cols->EOF_())
        cols = c.OpenRecordset(columns.arg(QStringLiteral("tbPesquisas_Print"), QString()), {user, m_st.Pesquisa_ID});
    if (!cols || !cols->IsOpen()) {
        return fail(5, c.LastErrorText());
    }
    const PolicyCheck holds = DatabasePolicyCheck(c);
    int left = 0;
    int k = 0;
    for (; !cols->EOF_(); cols->MoveNext()) {
        const QVariant descrit = cols->Value(QStringLiteral("descrit"));
        if (!qv::IsEmptyOrNull(descrit) && FieldWithheld(descrit.toString(), user, holds, false))
            continue;
        ++k;
        if (k > ListReport::MaxColumns) {
            // The page header has room for 14 captions: say why nothing is printed.
            qv::MsgBox(QStringLiteral("A impressão tem mais de 14 colunas e não pode ser feita. "
                                      "Retire colunas em \"Editar layout de impressão\"."),
                       qv::Mb::Exclamation, QStringLiteral("Imprimir"));
            return fail(340, QStringLiteral("Control array element 'Label15' doesn't exist"));
        }
        const QVariant caption = cols->Value(QStringLiteral("caption"));
        QVariant width = cols->Value(QStringLiteral("width_print_user"));
        if (qv::IsEmptyOrNull(width))
            width = cols->Value(QStringLiteral("width_print"));
        if (qv::IsEmptyOrNull(caption) || qv::IsEmptyOrNull(width)) {
            return fail(94, QStringLiteral("Invalid use of Null"));
        }
        ReportColumn col;
        col.k = k;
        col.caption = caption.toString();
        col.left = left;
        col.width = int(qv::ToLongHalfEven(width.toDouble()));
        col.align = cols->Value(QStringLiteral("align")).toInt();
        col.field = descrit.toString();
        const QVariant format = cols->Value(QStringLiteral("format"));
        col.format = qv::IsEmptyOrNull(format) ? QString() : format.toString();
        r.columns.append(col);
        left += col.width;
    }
    r.rows = prints.OpenRecordset(command);
    if (!r.rows || !r.rows->IsOpen()) {
        return fail(5, prints.LastErrorText());
    }
    m_report = r;
    return true;
}

void frmPesquisar::printOrPreview(bool preview)
{
    const QString procedure = preview ? QStringLiteral("mnVisualizar_Click") : QStringLiteral("mnImprimir_Click");
    if (!BuildListReport(procedure, m_st.strWhere, m_st.PrintCaption))
        return;
    if (preview) {
        auto* dlg = new QPrintPreviewDialog(this);
        dlg->setObjectName(QStringLiteral("Listagem"));
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setWindowTitle(m_report.title);
        const ListReport report = m_report;
        connect(dlg, &QPrintPreviewDialog::paintRequested, dlg, [report](QPrinter* printer) {
            RenderListReport(*printer, report);
        });
        dlg->setWindowModality(Qt::NonModal);
        dlg->show();
        m_preview = dlg;
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!g_printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(g_printFile);
    } else if (!printer.isValid()) {
        qv::MsgBox(QStringLiteral("Não existe uma impressora predefinida: a listagem não foi impressa."),
                   qv::Mb::Exclamation, QStringLiteral("Imprimir"));
        report(procedure, 482, QStringLiteral("Printer error"));
        return;
    }
    if (RenderListReport(printer, m_report) == 0)
        report(procedure, 482, QStringLiteral("Printer error"));
}

void frmPesquisar::mnImprimir_Click() { printOrPreview(false); }
void frmPesquisar::mnVisualizar_Click() { printOrPreview(true); }

} // namespace qv::finder
