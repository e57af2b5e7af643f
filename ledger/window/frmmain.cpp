/*
 * Runs the bank statement window, where the user picks an account and a period and opens the
 * entries listed. Changes of account, dates or filter end in Fill, which reads the controls, loads
 * the model, writes corrected dates and totals back and selects a row. Opening a row reads its tag
 * and document columns from the model and passes them to Abrir, which picks an editor by origin.
 * Editors and the print window receive this window as the object to call back. The constructor
 * lays out the controls and records that layout for resizing; Load then supplies the first data.
 */
#include "frmmain.h"
#include "columnfit.h"
#include "datebox.h"
#include "components.h"
#include "frmdata.h"
#include "frmimpressoes.h"
#include "frmtransferencia.h"
#include "ledgerlibrary.h"
#include "modcheckpermissions.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "moderrors.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvvariant.h"
#include "reconcile.h"
#include "outside.h"
#include "vbruntime.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

namespace qv::ledger {

namespace {

const QString kModule = QStringLiteral("frmMain");
const QString kCaption = QStringLiteral("Análise de Contas Bancárias");

/** Statement-window handlers report every error number but 0, 3709 included. */
void report(const QString& procedure, int number, const QString& description)
{
    // A failure that arrives with number 0 is sent on as 5, so the report carries an error number
    // in every case.
    modErrors::ReportDescription(QString(), QString(), kModule, procedure, {number ? number : 5, description}, false, true);
}

// Ties the wait cursor to a scope, so the early returns in Fill and Abrir restore it too. It must
// be a named variable, as a temporary would end at once.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

void setTw(QWidget* w, int left, int top, int width, int height)
{
    ProportionalResize::SetGeometry(w, TwipsRect{left, top, width, height});
}

/** Captions wider than their design place (our type is wider) grow to the left, keeping their right edge. */
void fitLeft(QWidget* w)
{
    const TwipsRect r = ProportionalResize::Geometry(w);
    const int need = qv::PixelsToTwips(w->sizeHint().width());
    // The right edge stays put: with Left 9450, Width 3075 and a need of 3400, the control moves
    // to 9125, and 9125 + 3400 is the same 12525 as before.
    if (need > r.Width)
        setTw(w, r.Left - (need - r.Width), r.Top, need, r.Height);
}

QPixmap headerPicture(int width, int height, const QColor& from, const QColor& to)
{
    QPixmap p(width, height);
    QPainter g(&p);
    QLinearGradient grad(0, 0, width, 0);
    grad.setColorAt(0, from);
    grad.setColorAt(1, to);
    g.fillRect(p.rect(), grad);
    return p;
}

// Trailing blanks widen the text-only buttons, and a caption already longer than length is
// returned whole. The ampersand counts as a character: "&Novo Recebimento" has 17, so a length of
// 18 adds one blank.
QString padded(const QString& caption, int length)
{
    return caption.leftJustified(length, QLatin1Char(' '));
}

/** Design widths of the nine columns, in twips. */
constexpr int kColumnWidths[9] = {2558, 2293, 2822, 2293, 2293, 2293, 1852, 1852, 1852};
/** How the free-text columns (entity, reference, document type) share a change of the list's width. */
constexpr double kColumnShares[9] = {0, 0, 0.5, 0.175, 0.175, 0, 0.05, 0.05, 0.05};

} // namespace

FrmMain::FrmMain(QWidget* parent)
    : QWidget(parent, Qt::Window), m_rpl(this)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    QFont small = font(); // the design's 8-point type, so captions fit their twips
    small.setPointSizeF(8.25);
    // Set before buildControls, because the captions are measured there with the font they inherit
    // from this window.
    setFont(small);
    m_model = new StatementModel(this);
    buildControls();
    buildToolbar();
    resize(qv::TwipsToPixels(12480), qv::TwipsToPixels(8445));
    setMinimumSize(qv::TwipsToPixels(9000), qv::TwipsToPixels(7000));
    // Records the design layout and size that the first resizeRule compares with, so it has to
    // follow both the placing of the controls and the resize to the design size.
    m_rpl.Remember();
}

FrmMain::~FrmMain() = default;

void FrmMain::buildControls()
{
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    setTw(Frame1, -45, 0, 12660, 735);
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    setTw(Image1, 0, 0, 9000, 1050);
    Image1->setPixmap(headerPicture(qv::TwipsToPixels(9000), qv::TwipsToPixels(1050), QColor(20, 52, 96), QColor(46, 94, 150)));
    Image2 = new QLabel(Frame1);
    Image2->setObjectName(QStringLiteral("Image2"));
    setTw(Image2, 8820, -45, 6780, 1050);
    // The strip is flat, in the colour that ends Image1's gradient, so it can be stretched with
    // the window and still join the gradient without a seam.
    Image2->setScaledContents(true);
    Image2->setPixmap(headerPicture(64, qv::TwipsToPixels(1050), QColor(46, 94, 150), QColor(46, 94, 150)));
    Label1 = new QLabel(QStringLiteral("Gestão de Contas Bancárias"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    setTw(Label1, 405, 270, 3615, 240);
    Label1->setStyleSheet(QStringLiteral("color:white;font-family:Arial;font-weight:bold;background:transparent;"));
    Label = new QLabel(Frame1);
    Label->setObjectName(QStringLiteral("Label"));
    setTw(Label, 5445, 270, 6765, 240);
    Label->setStyleSheet(QStringLiteral("color:white;font-family:Arial;font-weight:bold;background:transparent;"));

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    setTw(Frame2, -45, 645, 12660, 7935);
    auto label = [this](const char* name, const QString& text, int l, int t, int w, int h) {
        auto* x = new QLabel(text, Frame2);
        x->setObjectName(QLatin1String(name));
        setTw(x, l, t, w, h);
        return x;
    };
    Label2 = label("Label2", QStringLiteral("Conta:"), 270, 315, 1185, 285);
    FXConta_ID = new QComboBox(Frame2);
    FXConta_ID->setObjectName(QStringLiteral("FXConta_ID"));
    setTw(FXConta_ID, 1035, 270, 4965, 315);
    FXData_Inicio_Label = label("FXData_Inicio_Label", QStringLiteral("Data Inicio:"), 7335, 315, 1185, 285);
    FXData_Inicio = qv::NewDateBox(Frame2);
    FXData_Inicio->setObjectName(QStringLiteral("FXData_Inicio"));
    setTw(FXData_Inicio, 8280, 270, 1455, 315);
    FXData_Fim_Label = label("FXData_Fim_Label", QStringLiteral("Data Fim:"), 10035, 315, 1050, 285);
    FXData_Fim = qv::NewDateBox(Frame2);
    FXData_Fim->setObjectName(QStringLiteral("FXData_Fim"));
    setTw(FXData_Fim, 10890, 270, 1455, 315);
    for (QDateEdit* d : {FXData_Inicio, FXData_Fim}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(1753, 1, 1));
    }
    Toolbar1 = new QToolBar(Frame2);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setTw(Toolbar1, 225, 780, 12345, 420);
    FXConcil_Only = new QCheckBox(QStringLiteral("Ver apenas registos não conciliados"), Frame2);
    FXConcil_Only->setObjectName(QStringLiteral("FXConcil_Only"));
    setTw(FXConcil_Only, 9450, 945, 3075, 240);
    ListView1 = new QTreeView(Frame2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    setTw(ListView1, 225, 1260, 12120, 5910);
    ListView1->setModel(m_model);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setItemsExpandable(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsMovable(false);
    // The design widths, in proportion, fill the list's design width less its frame and scroll bar: the
    // resize rule then shares every change of width among them, so the columns keep fitting the list.
    double designTotal = 0;
    for (int c = 0; c < 9; ++c)
        designTotal += kColumnWidths[c];
    const int chrome = 2 * ListView1->frameWidth() + ListView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ListView1);
    // The nine design widths add up to 20108 twips, more than the list's 12120. If frame, scroll
    // bar and the 6 spare pixels take 375 twips, fit is 11745 / 20108, about 0.584, and the first
    // column shrinks from 2558 to about 1494.
    const double fit = (12120 - qv::PixelsToTwips(chrome + 6)) / designTotal;
    for (int c = 0; c < 9; ++c) {
        m_columnTwips[c] = kColumnWidths[c] * fit;
        ListView1->setColumnWidth(c, qv::TwipsToPixels(m_columnTwips[c]));
    }
    for (int c = StatementModel::ColArmazem; c < StatementModel::ColumnCount; ++c)
        ListView1->setColumnHidden(c, true);
    // Lets eventFilter see F3 while the list has the keyboard focus.
    ListView1->installEventFilter(this);
    FXDebitos_Label = label("FXDebitos_Label", QStringLiteral("Débito Acumulado:"), 5310, 7335, 1410, 240);
    FXDebitos = new QLineEdit(Frame2);
    FXDebitos->setObjectName(QStringLiteral("FXDebitos"));
    setTw(FXDebitos, 6810, 7290, 1900, 315);
    FXCreditos_Label = label("FXCreditos_Label", QStringLiteral("Crédito Acumulado:"), 8910, 7335, 1410, 240);
    FXCreditos = new QLineEdit(Frame2);
    FXCreditos->setObjectName(QStringLiteral("FXCreditos"));
    setTw(FXCreditos, 10410, 7290, 1900, 315);
    for (QLineEdit* e : {FXDebitos, FXCreditos}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    for (QLabel* l : {FXDebitos_Label, FXCreditos_Label})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget* w : {static_cast<QWidget*>(FXConcil_Only), static_cast<QWidget*>(FXDebitos_Label),
                       static_cast<QWidget*>(FXCreditos_Label)})
        fitLeft(w);
    // The date captions end where their pickers begin.
    for (const auto& [l, picker] : {std::pair{FXData_Inicio_Label, FXData_Inicio}, std::pair{FXData_Fim_Label, FXData_Fim}}) {
        const TwipsRect r = ProportionalResize::Geometry(l);
        // The caption should end 45 twips before its picker. For FXData_Inicio at 8280 that is
        // 8235: a caption needing 1000 twips starts at 7235 instead of 7335, while one needing 900
        // or less stays where the design put it.
        const int right = ProportionalResize::Geometry(picker).Left - 45;
        const int need = qv::PixelsToTwips(l->sizeHint().width());
        setTw(l, qMin(r.Left, right - need), r.Top, qMax(r.Width, need), r.Height);
    }

    // activated fires for a choice by the user and not for setCurrentIndex, so restoring the
    // stored account in Load does not pass through accountChosen.
    connect(FXConta_ID, &QComboBox::activated, this, [this] { accountChosen(); });
    connect(FXConcil_Only, &QCheckBox::toggled, this, [this] { filterChanged(); });
    // A typed date refills once it is whole: its halves could fall outside the period and be moved.
    qv::WhenDateSettles(FXData_Inicio, this, [this] { filterChanged(); });
    qv::WhenDateSettles(FXData_Fim, this, [this] { filterChanged(); });
    connect(ListView1, &QTreeView::doubleClicked, this, [this] { ListView1_DblClick(); });
    // After the click has been handled by the list: the handler may refill the model and open a dialog.
    connect(m_model, &StatementModel::itemCheck, this, &FrmMain::ListView1_ItemCheck, Qt::QueuedConnection);
}

// Entries are numbered from 1 in the order they are added, separators included, which puts the
// transfer button at 4, search at 6, print at 8 and new cost at 10. Toolbar1_ButtonClick relies on
// those numbers, so an entry inserted here shifts every number after it.
void FrmMain::buildToolbar()
{
    auto add = [this](const QString& text, const char* key) {
        QAction* a = Toolbar1->addAction(text);
        if (key)
            a->setObjectName(QLatin1String(key));
        // Taken before the append and captured by value, so each action keeps its own number.
        const int index = int(m_buttons.size()) + 1;
        connect(a, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
        m_buttons.append(a);
        return a;
    };
    // The separator is stored as well, to keep list positions equal to button numbers.
    auto separator = [this] { m_buttons.append(Toolbar1->addSeparator()); };
    QAction* receive = add(padded(QStringLiteral("&Novo Recebimento"), 18), "recebimento");
    auto* m1 = new QMenu(this);
    m1->addAction(QStringLiteral("Novo Recebimento de Clientes"));
    m1->addAction(QStringLiteral("Novo Documento de Clientes"));
    receive->setMenu(m1);
    QAction* pay = add(padded(QStringLiteral("Novo &Pagamento"), 19), "finalizar");
    auto* m2 = new QMenu(this);
    m2->addAction(QStringLiteral("Novo Pagamento a Fornecedor"));
    m2->addAction(QStringLiteral("Novo Documento de Fornecedores"));
    m2->addSeparator();
    m2->addAction(QStringLiteral("Novo Pagamento de Custos"));
    m2->addAction(QStringLiteral("Novo Documento de Custos"));
    pay->setMenu(m2);
    separator();
    add(QStringLiteral("&Nova Transferência"), nullptr);
    separator();
    add(padded(QStringLiteral("Procurar"), 25), nullptr);
    separator();
    add(padded(QStringLiteral("Imprimir"), 26), nullptr);
    separator();
    add(padded(QStringLiteral("Novo &Custo"), 23), nullptr);
    // The first two buttons are split: the main part triggers the action and the arrow opens the
    // menu.
    for (int i : {1, 2})
        if (auto* b = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(m_buttons.at(i - 1))))
            b->setPopupMode(QToolButton::MenuButtonPopup);
}

QAction* FrmMain::ToolbarButton(int index) const
{
    return index >= 1 && index <= m_buttons.size() ? m_buttons.at(index - 1) : nullptr;
}

// Does its work once; later calls return at the flag. The period and account are put into the
// controls before the closing Fill, which reads them from there.
void FrmMain::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    LedgerLibrary& lib = LedgerLibrary::instance();
    const QDate today = QDate::currentDate();
    // The starting period runs from 30 days back to 90 days ahead: on 10 April it is 11 March to 9
    // July.
    modControls::LoadControl(FXData_Inicio, QDateTime(today.addDays(-30), QTime(0, 0)), 0);
    modControls::LoadControl(FXData_Fim, QDateTime(today.addDays(90), QTime(0, 0)), 0);
    const QString sql = AccountsSql(lib.HasPolicy(QStringLiteral("#2302")), true);
    modControlFill::ControlFill(lib.connection(), FXConta_ID, sql, QStringLiteral("descrit2"), QStringLiteral("conta_id"));
    FXConta_ID->setCurrentIndex(-1); // the fill leaves no selection
    const QVariant stored = modRegistry::ObterValorString(lib.settingsKey(), QStringLiteral("Conta_ID"), qv::Null());
    // A missing or non-numeric setting leaves no account selected, and AccountId then passes Null
    // to the first Fill.
    if (!qv::IsEmptyOrNull(stored) && qv::IsNumeric(stored))
        modControls::LoadControl(FXConta_ID, qint32(qv::ToDouble(stored)), 0);
    Label->setText(FXConta_ID->currentIndex() >= 0 ? FXConta_ID->currentText() : QString());
    place();
    Fill();
}

// Works in twips on the screen's full geometry and converts to pixels at the end, so the same
// margins apply at different pixel densities.
void FrmMain::place()
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const int sw = qv::PixelsToTwips(s->geometry().width()), sh = qv::PixelsToTwips(s->geometry().height());
    int left = 0, top = 0, width = sw, height = sh - 450;
    // Screens wider than 15360 twips get margins, smaller ones are used in full width. For 1920 by
    // 1080 pixels at 15 twips each, 28800 by 16200, left is 432, width 27936, top 567 - 250 = 317
    // and height 16200 - 1134 = 15066.
    if (sw > 15360) {
        left = int(sw * 0.015);
        width = sw - 2 * int(sw * 0.015);
        top = int(sh * 0.035) - 250;
        height = sh - 2 * int(sh * 0.035);
    }
    // The place is the frame's: its title bar at the top (never above the screen), the client area under it.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Width and height describe the outer window, so the frame is taken off for the client area.
    // Until there is a native window the margins count as zero.
    resize(QSize(qv::TwipsToPixels(width), qv::TwipsToPixels(height)).shrunkBy(frame));
    move(qv::TwipsToPixels(left), qv::TwipsToPixels(qMax(0, top)));
}

void FrmMain::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // A minimised size must not become the remembered one, or the layout would be worked out from
    // it on restoring. m_resizing keeps the rule from starting again inside itself.
    if (!isMinimized() && !m_resizing)
        resizeRule();
}

// Works by differences: the controls move and stretch by the change since the last Remember, and
// the new state then becomes the base for the next event. A control left out here keeps its place
// and size whatever the window does.
void FrmMain::resizeRule()
{
    m_resizing = true;
    const int dw = m_rpl.WindowWidth() - m_rpl.RememberedWidth();
    const int dh = m_rpl.WindowHeight() - m_rpl.RememberedHeight();
    // The lambdas below set order and taxa afresh before each call, so no call inherits them from
    // the one before.
    qint32 order = 1, taxa = 1, w = 0, h = 0;
    auto along = [&](QWidget* c, qint32 o, qint32 t) { order = o; taxa = t; m_rpl.Rpl_Expand_Along(c, order, taxa, w, h); };
    auto bottom = [&](QWidget* c) { order = 1; taxa = 1; m_rpl.Rpl_Expand_Bottom(c, order, taxa, w, h); };
    auto move = [&](QWidget* c) { order = 2; taxa = 1; m_rpl.Rpl_Move_Along(c, order, taxa, w, h); };
    auto down = [&](QWidget* c) { order = 2; taxa = 1; m_rpl.Rpl_Move_Bottom(c, order, taxa, w, h); };
    for (QWidget* c : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2), static_cast<QWidget*>(Image2)})
        along(c, 1, 1);
    bottom(Frame2);
    for (QWidget* c : {static_cast<QWidget*>(FXData_Fim), static_cast<QWidget*>(FXData_Fim_Label),
                       static_cast<QWidget*>(FXData_Inicio), static_cast<QWidget*>(FXData_Inicio_Label)})
        move(c);
    along(ListView1, 1, 1);
    bottom(ListView1);
    move(FXConcil_Only);
    // The shares add up to 1 (0.5 + 2 * 0.175 + 3 * 0.05), so the columns together take up the
    // whole change. When the window grows by 1000 twips, the third column gains 500 and each of
    // the last three 50.
    for (int c = 0; c < 9; ++c)
        m_columnTwips[c] += dw * kColumnShares[c];
    fitColumns();
    along(FXConta_ID, 1, 4);
    move(Label);
    // The totals belong to the lower right corner, so each of these four is moved on both axes.
    for (QWidget* c : {static_cast<QWidget*>(FXDebitos), static_cast<QWidget*>(FXDebitos_Label),
                       static_cast<QWidget*>(FXCreditos), static_cast<QWidget*>(FXCreditos_Label)}) {
        move(c);
        down(c);
    }
    Q_UNUSED(dh);
    // Comes after all the moves; remembered any earlier, the next resize would start from a
    // half-adjusted layout.
    m_rpl.Remember();
    m_resizing = false;
}

// No selection is given as Null rather than as a number, so NovaTransferencia can tell it from an
// account.
QVariant FrmMain::AccountId() const
{
    if (FXConta_ID->currentIndex() < 0)
        return qv::Null();
    return FXConta_ID->currentData(modControls::ItemDataRole);
}

// The one way data reaches the list. The model may move either end of the period and reports that
// in the result, so the pickers are corrected to show the period that was really used.
void FrmMain::Fill()
{
    WaitCursor wait;
    StatementQuery q;
    q.accountId = AccountId();
    q.start = FXData_Inicio->dateTime();
    q.end = FXData_Fim->dateTime();
    q.unreconciledOnly = FXConcil_Only->isChecked();
    const StatementModel::FillResult r = m_model->Fill(LedgerLibrary::instance().connection(), q, QDate::currentDate());
    {
        // The guard's corrections refill nothing more: this fill already used them.
        const QSignalBlocker b1(FXData_Inicio), b2(FXData_Fim);
        if (r.startMoved)
            modControls::LoadControl(FXData_Inicio, r.start, 0);
        if (r.endMoved)
            modControls::LoadControl(FXData_Fim, r.end, 0);
    }
    // On failure the corrected dates are already in the pickers, but the total boxes, column
    // widths and selection are not updated.
    if (r.failed()) {
        report(QStringLiteral("Fill"), r.errorNumber, r.message);
        return;
    }
    modControls::LoadControl(FXDebitos, QVariant::fromValue(m_model->DebitTotal()), 4);
    modControls::LoadControl(FXCreditos, QVariant::fromValue(m_model->CreditTotal()), 4);
    fitColumns();
    // The fill itself names the row to select; a row outside the list clears the selection.
    SelectRow(r.selectedRow);
}

void FrmMain::fitColumns()
{
    // Dates, origins, document numbers and amounts whole, at least at their design width; the free-text
    // columns share the rest of the list's width, each at least as wide as its longest text.
    QList<int> floors;
    QList<double> weights;
    for (int c = 0; c < 9; ++c) {
        floors << qv::TwipsToPixels(m_columnTwips[c]);
        // A column outside the free-text range gets weight 0 even if kColumnShares gives it a
        // part, because resizeRule has already added that part to its floor.
        weights << (c >= StatementModel::ColEntidade && c <= StatementModel::ColTipoDocumento ? kColumnShares[c] : 0.0);
    }
    qv::FitColumns(ListView1, floors, weights);
}

int FrmMain::SelectedRow() const
{
    const QModelIndex i = ListView1->currentIndex();
    // The current index can remain after its row was deselected, so both are checked. -1 means no
    // row.
    if (!i.isValid() || !ListView1->selectionModel()->isRowSelected(i.row(), QModelIndex()))
        return -1;
    return i.row();
}

void FrmMain::SelectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        ListView1->selectionModel()->clearSelection();
        // clearSelection leaves the current index in place, so it is reset separately; otherwise
        // keyboard movement would start from the old row.
        ListView1->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex i = m_model->index(row, 0);
    ListView1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView1->scrollTo(i);
}

void FrmMain::accountChosen()
{
    if (!isVisible())
        return;
    LedgerLibrary& lib = LedgerLibrary::instance();
    // Stored under the name Load reads, so the next window opens on this account.
    modRegistry::DefinirValorString(lib.settingsKey(), QStringLiteral("Conta_ID"), modControls::ControlToSql(FXConta_ID, 0));
    Label->setText(FXConta_ID->currentText());
    Fill();
}

// Dates set by code while the window is hidden, as Load may do, cause no fill of their own.
void FrmMain::filterChanged()
{
    if (isVisible())
        Fill();
}

// The positions must match the slots Abrir assigns: origins 1, 2 and 3 use 0 to 2, and origin 10
// uses 3. Transfers, 4 and 40, are not kept and give null.
QObject* FrmMain::OutsideEditor(int origin) const
{
    switch (origin) {
    case 1: return m_editors[0];
    case 2: return m_editors[1];
    case 3: return m_editors[2];
    case 10: return m_editors[3];
    default: return nullptr;
    }
}

void FrmMain::ListView1_DblClick()
{
    const int row = SelectedRow();
    if (m_model->rowCount() == 0 || row < 0)
        return;
    const QString tag = m_model->Tag(row);
    // These tags name no origin to open. An empty one would also fail the number test in
    // Abrir_Flist and raise an error for a plain double click.
    if (tag.isEmpty() || tag == QLatin1String("0"))
        return;
    Abrir_Flist(row);
}

// The row's tag is the origin, and the model's text columns supply the other two numbers. If one
// of them is not a whole number the row is reported and nothing opens.
void FrmMain::Abrir_Flist(int It)
{
    bool a = false, b = false, c = false;
    const int origin = m_model->Tag(It).toInt(&a);
    const int armazem = m_model->Text(It, StatementModel::ColArmazem).toInt(&b);
    const int doc = m_model->Text(It, StatementModel::ColDoc).toInt(&c);
    if (!a || !b || !c) {
        report(QStringLiteral("Abrir_Flist"), 13, QStringLiteral("Type mismatch"));
        return;
    }
    Abrir(origin, armazem, doc);
}

// Transfers open in this program's own window. The other known origins first open their recordset,
// then create an outside component by class name and pass it the recordset, so a missing record
// never creates an editor.
void FrmMain::Abrir(qint32 Origem_ID, qint32 Armazem_ID, qint32 Doc_ID)
{
    WaitCursor wait;
    LedgerLibrary& lib = LedgerLibrary::instance();
    if (Origem_ID == 4 || Origem_ID == 40) {
        auto* editor = new FrmTransferencia;
        editor->setCaller(this);
        editor->setTRF_ID(Doc_ID);
        editor->show();
        return;
    }
    // Warehouse and document numbers are joined as text, not added: 2 and 345 give "2345". Origin
    // 10 replaces this with the document number alone, "345".
    QString className, key = QString::number(Armazem_ID) + QString::number(Doc_ID);
    // The switch sets 0 to 3 or returns, so -1 never reaches m_editors.
    int slot = -1;
    switch (Origem_ID) {
    case 1:
        className = qv::outside::ClientReceiptClass;
        slot = 0;
        break;
    case 2:
        className = qv::outside::SupplierReceiptClass;
        slot = 1;
        break;
    case 3:
        className = qv::outside::CostReceiptClass;
        slot = 2;
        break;
    case 10:
        className = qv::outside::PatientPaymentsClass;
        key = QString::number(Doc_ID);
        slot = 3;
        break;
    default:
        return; // document payments and other origins open nothing
    }
    QString error;
    auto rs = OpenOriginReceipt(lib.connection(), Origem_ID, Armazem_ID, Doc_ID, &error);
    if (!rs) {
        report(QStringLiteral("Abrir"), qv::db::ErrCommand, error);
        return;
    }
    // No matching record is not treated as an error: nothing opens and nothing is reported.
    if (rs->EOF_())
        return;
    qv::ComponentError err;
    QObject* editor = qv::Components::CreateObject(className, &err);
    if (!editor) {
        report(QStringLiteral("Abrir"), err.number, err.description);
        return;
    }
    // Kept so OutsideEditor can find it by origin; opening another entry of the same origin
    // replaces it.
    m_editors[slot] = editor;
    QVariantList login{lib.user(), lib.password()};
    // Login has to precede Registo, which opens the record in the same component.
    qv::CallByName(editor, QStringLiteral("Login"), login); // its answer is not looked at
    QVariantList args{QVariant::fromValue(rs), key, QVariant(), QVariant(), QVariant::fromValue<QObject*>(this)};
    if (Origem_ID != 10) {
        args[2] = QString();
        args[3] = QString();
    }
    if (const qv::ComponentError e = qv::CallByName(editor, QStringLiteral("Registo"), args))
        report(QStringLiteral("Abrir"), e.number, e.description);
    // Closed whether or not Registo succeeded, so the editor has to take what it needs from the
    // recordset during that call.
    rs->Close();
}

// Lifts the disabling done by Imprimir. FrmImpressoes calls it by name with 1 and itself, so the
// name and the two parameters must stay even though both values are ignored.
void FrmMain::Reactivate(qint32 Coa, QObject* ObjR)
{
    Q_UNUSED(Coa);
    Q_UNUSED(ObjR);
    setEnabled(true);
}

// Refills before searching, so that a record just saved is already in the model. The key is the
// prefix for Flag followed by ID; with no prefix or no match, the row chosen by Fill stays
// selected.
void FrmMain::RemoteKey(const QString& ID, qint32 Flag)
{
    if (!isVisible())
        return;
    Fill();
    const QString prefix = RemoteKeyPrefix(Flag);
    if (prefix.isEmpty() || m_model->rowCount() == 0)
        return;
    const int row = m_model->FindKey(prefix + ID);
    if (row >= 0)
        SelectRow(row);
}

void FrmMain::Toolbar1_ButtonClick(int index)
{
    switch (index) {
    case 4: NovaTransferencia(); break;
    case 6: Procurar(); break;
    case 8: Imprimir(); break;
    case 10: NovoCusto(); break;
    default: break; // buttons 1 and 2 have no action here
    }
}

// A transfer starts from the selected account, so without one the command reports an error and no
// editor is created.
void FrmMain::NovaTransferencia()
{
    const QVariant account = AccountId();
    if (qv::IsEmptyOrNull(account)) {
        report(QStringLiteral("Toolbar1_ButtonClick"), 91, QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
        return;
    }
    auto* editor = new FrmTransferencia;
    editor->setCaller(this);
    // 0 takes the place of the document number that Abrir passes for an existing transfer.
    editor->setTRF_ID(0);
    editor->setOrigem_ID(account.toInt());
    editor->show();
}

// This window plays both roles, source of the statement and receiver of Reactivate, and it stays
// disabled until that call arrives. The dialog deletes itself on closing, so no pointer is kept.
void FrmMain::Imprimir()
{
    auto* dialog = new FrmImpressoes;
    dialog->setParentForm(this);
    dialog->setOwnerForm(this);
    dialog->show();
    setEnabled(false);
}

// Creates the component, logs it in and asks for a new record, in that order. Only the failure to
// create it and the failure of NovoRegisto are reported; the answer to Login is not used.
void FrmMain::NovoCusto()
{
    qv::ComponentError err;
    QObject* editor = qv::Components::CreateObject(qv::outside::CostEditorClass, &err);
    if (!editor) {
        report(QStringLiteral("Toolbar1_ButtonClick"), err.number, err.description);
        return;
    }
    LedgerLibrary& lib = LedgerLibrary::instance();
    QVariantList login{lib.user(), lib.password()};
    qv::CallByName(editor, QStringLiteral("Login"), login);
    QVariantList args{QStringLiteral("Activos"), QVariant(), 0, QVariant::fromValue<QObject*>(this)};
    if (const qv::ComponentError e = qv::CallByName(editor, QStringLiteral("NovoRegisto"), args))
        report(QStringLiteral("Toolbar1_ButtonClick"), e.number, e.description);
    // the window keeps no reference: an editor whose window outlives the call keeps itself
    if (!editor->parent())
        editor->deleteLater();
}

// Goes row by row from first, inclusive, and stops at the first cell that contains the text,
// whatever its case. The rows before first are not revisited.
bool FrmMain::findFrom(int first)
{
    const QString needle = m_search;
    for (int r = first; r < m_model->rowCount(); ++r) {
        // Runs over the hidden columns too, so a row can match on text that the list does not
        // display.
        for (int c = 0; c < StatementModel::ColumnCount; ++c) {
            if (m_model->Text(r, c).contains(needle, Qt::CaseInsensitive)) {
                SelectRow(r);
                // Focus goes to the list because F3 is caught there.
                ListView1->setFocus();
                return true;
            }
        }
    }
    return false;
}

void FrmMain::Procurar()
{
    // The text is kept in the member for ProcurarSeguinte. An empty answer is stored as well, so
    // F3 then has nothing to look for.
    m_search = qv::prompter().InputBox(QStringLiteral("Digite o valor que pretende pesquisar:"),
                                       QStringLiteral("Procurar valor"), QString());
    if (m_search.isEmpty())
        return;
    if (!findFrom(0))
        qv::MsgBox(QStringLiteral("Não foram encontrados registos!"), qv::Mb::Information, kCaption);
}

// Continues below the selected row: with row 4 selected the search starts at 5. On the last row,
// or with no row selected, it does nothing and shows no message.
void FrmMain::ProcurarSeguinte()
{
    const int row = SelectedRow();
    if (m_search.isEmpty() || row < 0 || row >= m_model->rowCount() - 1)
        return;
    if (!findFrom(row + 1))
        qv::MsgBox(QStringLiteral("Não foram encontrados mais registos!"), qv::Mb::Information, kCaption);
}

bool FrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        ProcurarSeguinte();
        // Returning true consumes the key, so the list does not handle F3 as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::ledger
