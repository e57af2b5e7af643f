/*
 * Builds and runs a list area: view, drawn header bar, date boxes, quick find, counter, totals and
 * commands. FillList is the centre: m_fill does the database work, and the point where it stopped
 * decides what is shown or which error is told. Header clicks call FillList directly, while a date
 * box goes through the main window's nodeClick. m_refilling joins these paths: while it is set,
 * ClearListArea does nothing and shown date boxes keep their text. A connection must be set before
 * a fill. Missing callbacks are skipped or replaced by the list's own behaviour.
 */
#include "desktoplist.h"
#include "columnheaderbar.h"
#include "connection.h"
#include "currency.h"
#include "faultlog.h"
#include "listatreeview.h"
#include "listsql.h"
#include "modcheckpermissions.h"
#include "modregistry.h"
#include "prompter.h"
#include "telloutcome.h"
#include "qvvariant.h"
#include "shell.h"
#include "sqltext.h"
#include "values.h"
#include "vbruntime.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeView>
#include <optional>

namespace qv::workbench {

namespace {

// The property has two uses. On an action, "OFF" says the list definition forbids the command and
// an empty text allows it; on a total's label it holds the caption.
const char* const kTag = "Tag";
const QString kOff = QStringLiteral("OFF");

// A missing action reads like an allowed one. That does no harm, because SetEnabled ignores a null
// action.
QString TagOf(const QAction* a)
{
    return a ? a->property(kTag).toString() : QString();
}

// Records the permission and leaves the enabled state alone; showRows and ListMouseReleased
// combine the two later.
void SetTag(QAction* a, bool allowed)
{
    if (a)
        a->setProperty(kTag, allowed ? QString() : kOff);
}

void SetEnabled(QAction* a, bool on)
{
    if (a)
        a->setEnabled(on);
}

/** Hourglass for the life of the object. */
class WaitCursor {
public:
    // Qt stacks override cursors, so this one needs exactly one restore, and nested objects of
    // this class work together.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    // Can be called early, so that a message box does not appear under an hourglass. m_on keeps
    // the destructor from popping a cursor that belongs to an outer WaitCursor.
    void restore()
    {
        if (m_on) {
            QApplication::restoreOverrideCursor();
            m_on = false;
        }
    }

private:
    bool m_on = true;
};

/** Why a list definition gives nothing to list. */
QString noListText(const ListFillResult& r)
{
    // The tests run from the definition inwards, so the text names the first thing that is
    // missing. What passes them all is left with an unknown search or one without a key field.
    const QVariant search = r.definition.pesquisaId;
    if (!r.definition.found)
        return QStringLiteral("A listagem não existe.");
    if (qv::IsEmptyOrNull(search) || search.toLongLong() == 0)
        return QStringLiteral("Não foi definida uma pesquisa para esta listagem.");
    if (r.definition.sqlCommand.isEmpty())
        return QStringLiteral("Não foi definido um comando SQL para esta listagem.");
    return QStringLiteral("A pesquisa desta listagem não existe ou não indica o campo chave.");
}

} // namespace

struct DesktopList::Private {
    ListCallbacks cb;
    // The commands in use, a mix of the main window's actions and the list's own, chosen one by
    // one in SetCommands.
    ListCommands cmd;
    ListCommands own; // used while the main window has given none
    QLabel* findIcon = nullptr;
    QLabel* inicioLabel = nullptr;
    QLabel* fimLabel = nullptr;
    QFrame* inicioBorder = nullptr;
    QFrame* fimBorder = nullptr;
    QLabel* sumLabel[3] = {nullptr, nullptr, nullptr};
    QFrame* sumSeparator[3] = {nullptr, nullptr, nullptr};
    bool ownLayout = true;
};

// m_fill is built on *m_tlista, and members are constructed in the order of their declaration, so
// m_tlista has to be declared before m_fill.
DesktopList::DesktopList(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()), m_tlista(std::make_unique<Lista>()), m_fill(*m_tlista)
{
    m_tlista->SetDefaultImage(0);        // a row no condition matches shows no picture
    m_tlista->SetRequeryOnRefresh(false); // FillList runs the list's statement itself
    // The controls come after m_tlista, whose model the header bar asks for columns, and before
    // SetList, which needs the finished view.
    buildControls();
    auto make = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty(kTag, QString());
        a->setEnabled(false);
        return a;
    };
    d->own.mnNovo = make("mnNovo", QStringLiteral("&Novo"));
    d->own.mnAbrir = make("mnAbrir", QStringLiteral("&Abrir"));
    d->own.mnApagar = make("mnApagar", QStringLiteral("Apaga&r"));
    d->own.mnImprimir = make("mnImprimir", QStringLiteral("&Imprimir"));
    d->own.mnPesquisaAvancada = make("mnPesquisaAvancada", QStringLiteral("Pesquisa &Avançada"));
    d->own.mnRepor = make("mnRepor", QStringLiteral("Repor layout original"));
    // Enabled from the start, as neither clearing nor filling touches it; mnRepor_Click itself
    // checks that a list has been shown.
    d->own.mnRepor->setEnabled(true);
    d->cmd = d->own;
    m_fill.SetMediaFolder(qv::ProgramDir() + QStringLiteral("/Media"));
    qv::finder::SetList(*m_tlista, m_listView);
}

DesktopList::~DesktopList()
{
    // Frees the list while m_fill and the child widgets still exist. Left to the language, m_fill
    // would go first, since members are destroyed in reverse order.
    m_tlista.reset();
}

void DesktopList::buildControls()
{
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("FXCurrent_Label_Selected"));
    m_caption->hide();

    // Label and frame are handed back through pointers into d, the box as the result. The three
    // start hidden, and setupDateBoxes shows or hides them together.
    auto dateBox = [this](const char* boxName, const char* labelName, const char* borderName, const QString& caption,
                          QLabel** label, QFrame** border) {
        *label = new QLabel(caption, this);
        (*label)->setObjectName(QString::fromLatin1(labelName));
        *border = new QFrame(this);
        (*border)->setObjectName(QString::fromLatin1(borderName));
        (*border)->setFrameShape(QFrame::StyledPanel);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setMaximumWidth(100);
        // The filter catches Enter and the loss of focus, which both lead to DateBoxLeft.
        box->installEventFilter(this);
        (*label)->hide();
        (*border)->hide();
        box->hide();
        return box;
    };
    m_dataInicio = dateBox("FXData_Inicio", "FXData_Inicio_Label", "FXData_Inicio_Border",
                           QStringLiteral("Data Inicio:"), &d->inicioLabel, &d->inicioBorder);
    m_dataFim = dateBox("FXData_Fim", "FXData_Fim_Label", "FXData_Fim_Border", QStringLiteral("Data Fim:"),
                        &d->fimLabel, &d->fimBorder);

    d->findIcon = new QLabel(this);
    d->findIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    d->findIcon->setCursor(Qt::PointingHandCursor);
    d->findIcon->setObjectName(QStringLiteral("FXFind_Icon"));
    d->findIcon->installEventFilter(this);
    // The word stands in the box as a prompt; the event filter clears it when the box gets the
    // focus, and ArmFind puts it back for a new list.
    m_find = new QLineEdit(QStringLiteral("Procurar"), this);
    m_find->setObjectName(QStringLiteral("FXFind"));
    m_find->setMaximumWidth(180);
    m_find->installEventFilter(this);

    m_counter = new QLabel(QStringLiteral("(0 Registos)"), this);
    m_counter->setObjectName(QStringLiteral("FXCounter"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->hide();

    m_listView = new QTreeView(this);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setRootIsDecorated(false);
    m_listView->setUniformRowHeights(true); // keeps long lists fast
    m_listView->setItemsExpandable(false);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setMouseTracking(true);
    m_listView->installEventFilter(this);
    m_listView->viewport()->installEventFilter(this);
    m_listView->header()->setStretchLastSection(false);
    m_listView->setHeaderHidden(true); // the drawn header bar stands above it
    // The signal comes with the press on a row, before the release of the same click, so
    // ListMouseReleased can tell a row from the empty area.
    connect(m_listView, &QAbstractItemView::pressed, this, [this](const QModelIndex&) { m_itemClicked = true; });

    for (int n = 0; n < 3; ++n) {
        d->sumLabel[n] = new QLabel(this);
        d->sumLabel[n]->setObjectName(QStringLiteral("DSUM%1_Label").arg(n + 1));
        d->sumLabel[n]->hide();
        d->sumSeparator[n] = new QFrame(this);
        d->sumSeparator[n]->setObjectName(QStringLiteral("DSUM%1_Separator").arg(n + 1));
        d->sumSeparator[n]->setFrameShape(QFrame::VLine);
        d->sumSeparator[n]->hide();
    }

    auto* top = new QHBoxLayout;
    top->addWidget(m_caption);
    top->addStretch(1);
    for (auto [label, border, box] : {std::tuple{d->inicioLabel, d->inicioBorder, m_dataInicio},
                                      std::tuple{d->fimLabel, d->fimBorder, m_dataFim}}) {
        // In the widget's own layout the box draws its own frame; the border picture is placed only by a
        // main window that lays the controls out itself.
        border->resize(0, 0);
        top->addWidget(label);
        top->addWidget(box);
    }
    top->addWidget(d->findIcon);
    top->addWidget(m_find);
    top->addWidget(m_counter);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // Added from the third to the first behind a stretch, so the first total stands at the right
    // edge.
    for (int n = 2; n >= 0; --n) {
        bottom->addWidget(d->sumSeparator[n]);
        bottom->addWidget(d->sumLabel[n]);
    }
    // The bar stands at fixed window twips (strip 2985, 1650; 315 high): the list goes below it, as the main
    // window places it.
    auto* g = new QGridLayout(this);
    // At 96 dpi a pixel is 15 twips: a left margin of 199 pixels, a top row of 110 and 22 for the
    // header bar.
    g->setContentsMargins(qv::TwipsToPixels(2985), 0, 0, 0);
    g->setVerticalSpacing(0);
    g->addLayout(top, 0, 0);
    g->setRowMinimumHeight(0, qv::TwipsToPixels(1650));
    g->setRowMinimumHeight(1, qv::TwipsToPixels(1980 - 1650));
    g->addWidget(m_listView, 2, 0);
    g->setRowStretch(2, 1);
    g->addLayout(bottom, 3, 0);
    // Comes last, because the functions given to the bar use the list view.
    buildHeaderBar();
}

void DesktopList::buildHeaderBar()
{
    using qv::finder::ColumnHeaderBar;
    // The bar counts columns from 1, the model and the view's header from 0; hence the c - 1 in
    // these functions.
    qv::finder::HeaderColumns cols;
    cols.count = [this] { return m_tlista->model()->columnCount(); };
    cols.width = [this](int c) { return m_tlista->ColumnWidthTwips(c - 1); };
    cols.setWidth = [this](int c, double tw) {
        // The view's header cannot take a negative width, which dragging a border far to the left
        // could ask for.
        m_listView->header()->resizeSection(c - 1, qMax(0, qv::TwipsToPixels(tw)));
    };
    cols.alignment = [this](int c) {
        const QVector<qv::finder::ListaModel::Column>& all = m_tlista->model()->columns();
        return c >= 1 && c <= all.size() ? all[c - 1].align : 0;
    };
    cols.text = [this](int c) { return m_tlista->model()->headerData(c - 1, Qt::Horizontal).toString(); };
    m_bar = new ColumnHeaderBar(this, cols, this, ColumnHeaderBar::Variant::Desktop);
    m_bar->groundZero = [this](const QString& name) { hover(name); };
    // Both kinds of click end in ColumnLabelReleased; the button tells it whether to open the menu
    // or to sort.
    m_bar->captionMenu = [this](int k) { ColumnLabelReleased(k, Qt::RightButton, QCursor::pos()); };
    m_bar->captionClicked = [this](int k) { ColumnLabelReleased(k, Qt::LeftButton); };
    m_bar->ClearHeaders();
}

void DesktopList::hover(const QString& name)
{
    // The main window's handler replaces the pictures below entirely.
    if (d->cb.groundZero) {
        d->cb.groundZero(name);
        return;
    }
    // Without a main window the list area keeps its own hover pictures.
    const QVector<qv::finder::SkinControl*>& overs = m_bar->hoverImages();
    if (overs.size() < 2)
        return;
    // The name "ListView1_Over_1" shows picture 1 and hides the others; an empty name, sent when
    // the mouse moves over the rows, hides them all.
    for (int i = 0; i < overs.size(); ++i)
        overs[i]->setVisible(name == QStringLiteral("ListView1_Over_") + QString::number(i));
}

void DesktopList::SetConnection(qv::db::Connection* connection)
{
    // The list and the filler get the same pointer, so the three change together. With null,
    // FillList reports the missing connection, while FindEvent and mnRepor_Click do nothing.
    m_conn = connection;
    m_tlista->SetConnection(connection);
    m_fill.SetConnection(connection);
}

void DesktopList::SetUser(const QString& cuser)
{
    m_user = cuser;
    m_fill.SetUser(cuser);
}

void DesktopList::SetCallbacks(const ListCallbacks& callbacks)
{
    d->cb = callbacks;
}

void DesktopList::SetCommands(const ListCommands& commands)
{
    // An action that is not given falls back to the list's own, so the entries of d->cmd are not
    // null. Tags and enabled states are not carried over to new actions; the next fill sets them.
    d->cmd.mnNovo = commands.mnNovo ? commands.mnNovo : d->own.mnNovo;
    d->cmd.mnAbrir = commands.mnAbrir ? commands.mnAbrir : d->own.mnAbrir;
    d->cmd.mnApagar = commands.mnApagar ? commands.mnApagar : d->own.mnApagar;
    d->cmd.mnImprimir = commands.mnImprimir ? commands.mnImprimir : d->own.mnImprimir;
    d->cmd.mnPesquisaAvancada = commands.mnPesquisaAvancada ? commands.mnPesquisaAvancada : d->own.mnPesquisaAvancada;
    d->cmd.mnRepor = commands.mnRepor ? commands.mnRepor : d->own.mnRepor;
}

ListCommands DesktopList::commands() const
{
    return d->cmd;
}

void DesktopList::SetOwnLayout(bool own)
{
    if (own == d->ownLayout)
        return;
    d->ownLayout = own;
    // Deleting a layout leaves its widgets alive as children of this one, so the main window can
    // then place them itself.
    if (!own)
        delete layout();
}

void DesktopList::SetMediaFolder(const QString& folder)
{
    m_fill.SetMediaFolder(folder);
}

QLabel* DesktopList::DSUM_Label(int n) const
{
    // Totals are numbered from 1 outside and from 0 in the array; a number out of range gives
    // null.
    return n >= 1 && n <= 3 ? d->sumLabel[n - 1] : nullptr;
}

int DesktopList::RowCount() const
{
    return m_tlista->model()->rowCount();
}

bool DesktopList::HasRow(long key) const
{
    // The model's keys end in '#': the row of record 12 is found under "12#".
    return m_tlista->model()->findKey(QString::number(key) + QLatin1Char('#')) >= 0;
}

QString DesktopList::SelectedKey() const
{
    const QModelIndex i = m_listView->currentIndex();
    // A current index does not have to be selected, for instance after the selection was cleared,
    // so both are checked.
    if (!i.isValid() || !m_listView->selectionModel() || !m_listView->selectionModel()->isRowSelected(i.row(), QModelIndex()))
        return QString();
    return i.siblingAtColumn(0).data(Qt::UserRole).toString();
}

bool DesktopList::SelectKey(const QString& key)
{
    // The '#' is added here, so a text from SelectedKey can be passed in as it is; FillList does
    // so to restore the selection. An absent key leaves the selection unchanged.
    const int row = m_tlista->model()->findKey(key + QLatin1Char('#'));
    if (row < 0)
        return false;
    const QModelIndex i = m_tlista->model()->index(row, 0);
    m_listView->setCurrentIndex(i);
    m_listView->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_listView->scrollTo(i);
    return true;
}

QString DesktopList::CellText(int row, int column) const
{
    return m_tlista->model()->cellText(row, column);
}

QString DesktopList::messageTitle() const
{
    if (d->cb.caption)
        return d->cb.caption();
    return window() ? window()->windowTitle() : QString();
}

// ---- Clearing ----------------------------------------------------------------------------------------

void DesktopList::ClearListArea()
{
    // A refill started by a date box or a column header must keep the typed dates, the caption and
    // the old rows until the new ones arrive.
    if (m_refilling)
        return;
    m_caption->clear();
    // Rows go; the columns stay so that the next fill still saves the widths the user dragged.
    m_tlista->model()->clearRows();
    m_bar->ClearHeaders();
    for (int n = 0; n < 3; ++n) {
        d->sumLabel[n]->hide();
        d->sumSeparator[n]->hide();
    }
    m_counter->hide();
    for (QWidget* w : {static_cast<QWidget*>(m_dataInicio), static_cast<QWidget*>(d->inicioBorder),
                       static_cast<QWidget*>(d->inicioLabel), static_cast<QWidget*>(m_dataFim),
                       static_cast<QWidget*>(d->fimBorder), static_cast<QWidget*>(d->fimLabel)})
        w->hide();
    // mnRepor is not in this list and stays usable.
    for (QAction* a : {d->cmd.mnAbrir, d->cmd.mnNovo, d->cmd.mnApagar, d->cmd.mnImprimir, d->cmd.mnPesquisaAvancada})
        SetEnabled(a, false);
    // Stays disabled until FillList has read a definition and calls ArmFind.
    m_find->setEnabled(false);
    m_find->clear();
}

void DesktopList::ArmFind()
{
    m_find->setEnabled(true);
    m_find->setText(QStringLiteral("Procurar"));
}

void DesktopList::Unload()
{
    if (m_fill.rsList()->IsOpen())
        m_fill.rsList()->Close();
    // With 0 as the last list, mnRepor_Click has nothing to reset and returns at once.
    m_lastListId = 0;
    m_lastXiId = QStringLiteral("0");
    m_itemClicked = false;
}

// ---- Filling --------------------------------------------------------------------------------------------

void DesktopList::showTotalCaptions(const ListFillResult& r)
{
    for (int n = 0; n < 3; ++n) {
        const ListTotal& t = r.totals[size_t(n)];
        if (t.caption.isEmpty())
            continue;
        d->sumLabel[n]->setProperty(kTag, t.caption);
        // A zero stands in the label until showTotals replaces it with the sum. The zero goes
        // through the total's own format.
        d->sumLabel[n]->setText(t.caption + QLatin1Char(' ') + qv::Format(0, t.format));
        d->sumLabel[n]->show();
        d->sumSeparator[n]->show();
    }
}

void DesktopList::showTotals(const ListFillResult& r)
{
    for (int n = 0; n < 3; ++n) {
        const ListTotal& t = r.totals[size_t(n)];
        if (r.totalsSummed && t.field.isEmpty())
            d->sumLabel[n]->clear();
        // Needs both a summed result and a field: a total with a caption but no field loses its
        // label again here, and so does each total when nothing was summed.
        const bool shown = r.totalsSummed && !t.field.isEmpty();
        if (shown)
            d->sumLabel[n]->setText(t.caption + QStringLiteral(":  ") + qv::Format(t.sum.toDouble(), t.format));
        d->sumLabel[n]->setVisible(shown);
        d->sumSeparator[n]->setVisible(shown);
    }
}

void DesktopList::applyCommandFlags(const listsql::ListDefinition& def)
{
    // New and advanced search need no row, so they are enabled at once. Open, delete and print
    // only get their tags here and wait for showRows, which knows whether there are rows.
    SetTag(d->cmd.mnNovo, qv::IsNonZero(def.novo));
    if (qv::IsNonZero(def.novo))
        SetEnabled(d->cmd.mnNovo, true);
    SetTag(d->cmd.mnAbrir, qv::IsNonZero(def.abrir));
    SetTag(d->cmd.mnApagar, qv::IsNonZero(def.apagar));
    SetTag(d->cmd.mnImprimir, qv::IsNonZero(def.imprimir));
    SetTag(d->cmd.mnPesquisaAvancada, qv::IsNonZero(def.pesquisa));
    if (qv::IsNonZero(def.pesquisa) && d->cmd.mnPesquisaAvancada) {
        d->cmd.mnPesquisaAvancada->setEnabled(true);
        d->cmd.mnPesquisaAvancada->setVisible(true);
    }
}

// Refresh false builds a list anew with its columns, command states, date boxes and header bar;
// Refresh true reads rows into the columns that stand. ID narrows a refresh to one record, with 0
// for the whole list. After m_fill.Fill the code goes through the possible stops from the earliest
// to the latest, so what was read before the stop is still shown.
void DesktopList::FillList(long List_ID, bool Refresh, const QString& PForcedWhere, const QString& PForcedOrder,
                           const QString& Xi, long ID)
{
    using Stop = ListFillResult::Stop;
    WaitCursor wait;
    // Notes that this call raised m_refilling and has to lower it. If a header click or a date box
    // raised it, it stays up until that caller is done.
    bool setRefilling = false;
    bool rowsShown = false;
    // The common end of the ways out of this method. It brings the cursor back before a message
    // box and lowers the flag if this call raised it.
    auto stop = [&] {
        wait.restore();
        if (setRefilling)
            m_refilling = false;
        // A new fill that ends before its rows keeps no columns of the list before it.
        if (!Refresh && !rowsShown) {
            // Columns left over would be taken for those of the new list; the three calls clear
            // the model, the list's header data and the drawn bar alike.
            m_tlista->model()->clearColumns();
            m_tlista->ClearHeaders();
            m_bar->ClearHeaders();
        }
    };
    // A list that cannot be filled says why; the fault log keeps the list's number. The box first: the
    // reporter then adds no notice of what it told.
    auto fail = [&](const QString& description) {
        stop();
        qv::MsgBox(QStringLiteral("Erro: não foi possível construir esta listagem.\n\n") + description, qv::Mb::Information,
                   messageTitle());
        qv::ReportErrorText(QStringLiteral("FrmMain"), QStringLiteral("FillList"),
                            description + QStringLiteral("| LIST_ID = ") + QString::number(List_ID));
    };
    if (!m_conn) {
        fail(QStringLiteral("Sem ligação à base de dados."));
        return;
    }
    // The selected row is selected again after the fill.
    const QString rememberedKey = RowCount() > 0 ? SelectedKey() : QString();
    if (!Refresh) {
        if (d->cb.clearForm)
            d->cb.clearForm();
        else
            ClearListArea();
        // ClearListArea returns early while m_refilling is set, so the counter is hidden here too.
        m_counter->hide();
    } else if (!m_refilling) {
        m_refilling = true;
        setRefilling = true;
    }
    // Takes the dates as typed in the boxes, together with the refilling flag, which tells the
    // filler that a date or header action asked for this run.
    const ListFillResult r = m_fill.Fill({List_ID, Refresh, PForcedWhere, PForcedOrder, Xi, ID, m_refilling,
                                          m_dataInicio->text(), m_dataFim->text()});
    if (!Refresh && (r.stop == Stop::Columns || r.stop == Stop::Done))
        m_bar->ClearHeaders(); // drawn again once the rows are in
    if (r.stop == Stop::Definition)
        return fail(r.message);
    // Applied before the later stops are looked at, so the commands match the list even when its
    // search or statement fails.
    if (r.definition.found)
        applyCommandFlags(r.definition);
    if (!Refresh)
        ArmFind();
    if (r.stop == Stop::Search)
        return fail(r.message);
    showTotalCaptions(r);
    if (r.stop == Stop::NoList) {
        // List 0 ends quietly; any other list without something to run gets a text that names what
        // is missing.
        if (List_ID == 0)
            return stop(); // no list shown: nothing to fill
        return fail(noListText(r));
    }
    if (!Refresh) {
        // Remembered before the statement's result is checked, so after a failing statement the
        // user can still reset this list's layout.
        m_lastListId = List_ID;
        m_lastXiId = Xi;
        m_lastListIdSel = 0;
        setupDateBoxes(r);
    }
    showCaption(r.definition.obs, Xi);
    if (r.stop == Stop::Statement)
        return fail(r.message);
    showTotals(r);
    // This stop has two causes: a failure, told with its own message, or a definition without
    // fields, told by the fixed text and not written to the fault log.
    if (r.stop == Stop::Columns) {
        if (r.failed())
            return fail(r.message);
        stop();
        qv::MsgBox(QStringLiteral("Erro: não foram defenidos campos para construir esta listagem."),
                   qv::Mb::Information, messageTitle());
        return;
    }
    if (Refresh && setRefilling) {
        m_refilling = false;
        setRefilling = false;
    }
    // From here on stop() must leave the columns in place, since the rows shown next depend on
    // them.
    rowsShown = true;
    if (!Refresh)
        m_bar->FillHeaders();
    showRows(r.rows, rememberedKey);
    stop();
}

void DesktopList::showCaption(const QString& obs, const QString& xi)
{
    m_caption->setText(obs);
    m_caption->setVisible(!obs.isEmpty());
    // A list opened from a tree node shows the node's text in place of the definition's, provided
    // the tree has more than one node.
    if (!xi.isEmpty() && d->cb.treeNodeCount && d->cb.treeNodeCount() > 1 && d->cb.selectedNodeText) {
        m_caption->setText(d->cb.selectedNodeText());
        m_caption->show();
    }
}

void DesktopList::showRows(int items, const QString& rememberedKey)
{
    if (items == 1) {
        m_counter->setText(QStringLiteral("(1 Registo)"));
        m_counter->show();
    } else if (items > 1) {
        m_counter->setText(QStringLiteral("(%1 Registos)").arg(items));
        m_counter->show();
    }
    if (items > 0) {
        if (!rememberedKey.isEmpty())
            SelectKey(rememberedKey);
        // An empty tag means the definition allows the command; a forbidden one stays as it was
        // even though there are rows.
        for (QAction* a : {d->cmd.mnAbrir, d->cmd.mnApagar, d->cmd.mnImprimir})
            if (TagOf(a).isEmpty())
                SetEnabled(a, true);
    } else {
        for (QAction* a : {d->cmd.mnAbrir, d->cmd.mnApagar, d->cmd.mnImprimir})
            SetEnabled(a, false);
    }
    m_listView->viewport()->update();
}

void DesktopList::setupDateBoxes(const ListFillResult& r)
{
    auto one = [this](QLineEdit* box, QLabel* label, QFrame* border, bool shown, const QString& text) {
        if (shown) {
            box->show();
            label->show();
            border->show();
            // During a refill the text is what the user has just typed, and the definition's
            // default must not overwrite it.
            if (!m_refilling)
                box->setText(text);
        } else {
            box->hide();
            label->hide();
            border->hide();
            // Emptied because FillList passes the text of both boxes to the filler, hidden or not;
            // an old date would otherwise reach the next list.
            box->clear();
        }
    };
    one(m_dataInicio, d->inicioLabel, d->inicioBorder, r.startShown, r.startText);
    one(m_dataFim, d->fimLabel, d->fimBorder, r.endShown, r.endText);
}

// ---- Quick find ----------------------------------------------------------------------------------------

void DesktopList::FindEvent()
{
    WaitCursor wait;
    const QString typed = m_find->text();
    const long item = CurrentListItem();
    // Blank text, no current list and no connection end the search without a message, and the
    // typed text stays.
    if (typed.trimmed().isEmpty() || item == 0 || !m_conn)
        return;
    listsql::QuickFindResult r = listsql::QuickFind(*m_conn, item, typed);
    if (!r.done()) {
        wait.restore();
        qv::TellOutcome(r, QStringLiteral("FrmMain"), QStringLiteral("FindEvent"), messageTitle());
        return;
    }
    bool opened = true; // a failing module or search call keeps the typed text
    switch (r.hits) {
    case listsql::QuickFindResult::None:
        wait.restore();
        qv::MsgBox(QStringLiteral("Não foram encontrados registos."), qv::Mb::Information, messageTitle());
        break;
    case listsql::QuickFindResult::One:
        // Without a callback opened stays true, so the box is cleared although nothing was opened.
        if (d->cb.quickFindOpen)
            opened = d->cb.quickFindOpen(r.className, r.found, r.key, m_lastListId);
        break;
    case listsql::QuickFindResult::Several:
        if (d->cb.quickFindSearch)
            opened = d->cb.quickFindSearch(r.className, r.chave, r.tabela, r.searchCondition, m_lastListId);
        break;
    }
    // Closed after the callback has returned, so a callback must be finished with the recordset by
    // then.
    if (r.found)
        r.found->Close();
    if (opened)
        m_find->clear();
}

// ---- Layout commands -----------------------------------------------------------------------------------

void DesktopList::mnEditarLayout_Click()
{
    if (d->cb.openLayoutEditor)
        d->cb.openLayoutEditor();
}

void DesktopList::mnRepor_Click()
{
    // The menu entry's state is checked here as well, because this method can be called without
    // going through the menu.
    if ((d->cmd.mnRepor && !d->cmd.mnRepor->isEnabled()) || m_lastListId == 0 || !m_conn)
        return;
    const QString error = listsql::ResetUserLayout(*m_conn, m_lastListId, m_user);
    // An empty text means success. On an error the list stays on screen with its columns, as
    // nothing has been cleared yet.
    if (!error.isEmpty()) {
        qv::ReportErrorText(QStringLiteral("FrmMain"), QStringLiteral("mnRepor_Click"), error);
        return;
    }
    m_tlista->ClearHeaders(); // no widths are saved over the reset
    if (d->cb.clearForm)
        d->cb.clearForm();
    else
        ClearListArea();
    qv::MsgBox(QStringLiteral("As definições iniciais foram repostas com sucesso."), qv::Mb::Information,
               QStringLiteral("Reposição de Definições Iniciais"));
}

// ---- Date boxes and list events -----------------------------------------------------------------------

bool DesktopList::DateBoxLeft(QLineEdit* box)
{
    // The refill below can itself take the focus from a box and lead back here; the flag ends that
    // second call at once.
    if (m_refilling)
        return false;
    QLineEdit* other = box == m_dataInicio ? m_dataFim : m_dataInicio;
    const bool visible = window() && window()->isVisible();
    auto refuse = [&](QLineEdit* focus) {
        qv::MsgBox(QStringLiteral("A data de introduziu não é válida."), qv::Mb::Information, messageTitle());
        if (visible)
            focus->setFocus();
        return false;
    };
    if (!qv::IsDate(box->text()))
        return refuse(box);
    // A hidden box is empty and would fail the test, so it is checked only when shown.
    if (!other->isHidden() && !qv::IsDate(other->text()))
        return refuse(other);
    // Valid dates are not enough: the refill runs by clicking the tree's selected node again, so
    // it needs a node and a handler.
    if (!d->cb.treeNodeCount || d->cb.treeNodeCount() == 0 || !d->cb.nodeClick)
        return false;
    // Raised around the click so that the fill it causes keeps both typed dates and does not clear
    // the area first.
    m_refilling = true;
    d->cb.nodeClick(d->cb.selectedNodeKey ? d->cb.selectedNodeKey() : QString(), 0);
    m_refilling = false;
    return true;
}

void DesktopList::ColumnLabelReleased(int index, Qt::MouseButton button, const QPoint& globalPos)
{
    if (index < 0)
        return;
    if (button == Qt::RightButton) {
        if (d->cb.popupColumnMenu)
            d->cb.popupColumnMenu(globalPos);
        return;
    }
    // Sorting is a full fill with another order, not a sort of the rows in memory. The flag keeps
    // the dates typed in the boxes through it.
    m_refilling = true;
    {
        WaitCursor wait;
        // Read before the fill, which drops the columns if it ends without rows to show.
        const QString field = m_tlista->GetField_Headers(index);
        FillList(m_lastListId, false, QString(), field, m_lastXiId, 0);
        // Follows the fill, because the fill draws the header bar anew and would wipe out a mark
        // set before it.
        SetColumnOrder(index);
    }
    m_refilling = false;
}

void DesktopList::SetColumnOrder(int index)
{
    m_bar->SetColumnOrder(index);
}

void DesktopList::ListMouseReleased(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button == Qt::RightButton) {
        // A right click on a row frees open and delete where their tags allow it; a click on the
        // empty area disables them, even if a row is still selected.
        if (m_itemClicked) {
            for (QAction* a : {d->cmd.mnAbrir, d->cmd.mnApagar})
                if (TagOf(a).isEmpty())
                    SetEnabled(a, true);
        } else {
            SetEnabled(d->cmd.mnAbrir, false);
            SetEnabled(d->cmd.mnApagar, false);
        }
        // Printing depends on the list having rows and not on where the click fell.
        if (RowCount() == 0)
            SetEnabled(d->cmd.mnImprimir, false);
        else if (TagOf(d->cmd.mnImprimir).isEmpty())
            SetEnabled(d->cmd.mnImprimir, true);
        if (d->cb.popupListMenu)
            d->cb.popupListMenu(globalPos);
    }
    // Reset after the release of whichever button, so the next click starts without a row.
    m_itemClicked = false;
}

void DesktopList::OpenSelected()
{
    // Enter and double click get here without the menu, so the command's state is checked again.
    if (d->cmd.mnAbrir && !d->cmd.mnAbrir->isEnabled())
        return;
    if (d->cb.openSelected)
        d->cb.openSelected();
}

// Watches the date boxes, the find box with its icon, the list and its viewport. Returning true
// swallows an event, as for Enter and a double click on a row; the rest goes on to the widget
// after it has been handled here.
bool DesktopList::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_listView || !d->findIcon)
        return QWidget::eventFilter(watched, event); // still building the controls
    const QEvent::Type type = event->type();
    if (watched == m_dataInicio || watched == m_dataFim) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && window() && window()->isVisible()) {
                // Moving the focus makes the box send FocusOut, and that runs DateBoxLeft below.
                // Calling it directly as well would check and refill twice.
                m_listView->setFocus();
                if (QApplication::focusWidget() != m_listView)
                    DateBoxLeft(box); // focus could not move (window not active): leave the box all the same
                return true;
            }
        } else if (type == QEvent::FocusOut) {
            DateBoxLeft(box);
        }
    } else if (watched == m_find) {
        if (type == QEvent::FocusIn) {
            // Removes the prompt, and with it a text left from an earlier search.
            m_find->clear();
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FindEvent();
                return true;
            }
        }
    } else if (watched == d->findIcon) {
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            FindEvent();
    } else if (watched == m_listView) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                OpenSelected();
                return true;
            }
        }
    } else if (watched == m_listView->viewport()) {
        if (type == QEvent::MouseButtonDblClick) {
            // A double click on the empty area opens nothing, though a row may be selected.
            if (m_listView->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
                OpenSelected();
                return true;
            }
        } else if (type == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The event still goes on to the view afterwards, which needs the release to finish
            // its own handling of the click.
            ListMouseReleased(me->button(), me->globalPosition().toPoint());
        } else if (type == QEvent::MouseMove) {
            // The pointer is over the rows, so no caption is under it any more. These events
            // arrive without a pressed button because buildControls turns on mouse tracking.
            hover(QString());
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::workbench
