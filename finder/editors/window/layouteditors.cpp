/*
 * Builds the windows in which a user arranges search fields, list columns and print columns. Each
 * constructor passes its table set and id to the base editor, places a `LayoutFrame`, and only
 * then calls `load()`, which needs that frame. The first two kinds share the "&OK" and "&Cancelar"
 * handling of `OkCancelEditor`, which saves only when something changed. The print editor instead
 * saves from its own buttons and keeps a page-width budget in step with the chosen columns through
 * callbacks set on the frame.
 */
#include "layouteditors.h"
#include "editorsupport.h"
#include "prompter.h"
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qv::finder::editors {

namespace {
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

/** The band across the top in the window background colour. */
QFrame* band(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("Frame1"));
    f->setMinimumHeight(24);
    return f;
}

// The search window is known only as a `QObject`, so its id is read by member name. A value that
// does not convert to a number gives 0. Being a free function, it can run in the constructors'
// initializer lists, before the base object exists.
int pesquisaIdOf(QObject* mainClass) { return MainMember(mainClass, QStringLiteral("Pesquisa_ID")).toInt(); }
} // namespace

// ---- "&OK" / "&Cancelar" --------------------------------------------------------------------------------------

void OkCancelEditor::addBody(QBoxLayout* window, LayoutFrame* frame)
{
    // The frame takes all spare width through its stretch of 1, and the button column keeps its
    // natural size on the right. Call this before `load()`, because it is what registers the frame
    // with the editor.
    auto* h = new QHBoxLayout;
    placeFrame(frame);
    h->addWidget(frame, 1);
    auto* column = new QVBoxLayout;
    h->addLayout(column);
    window->addLayout(h, 1);
    Command3 = button(this, "Command3", QStringLiteral("&OK"));
    Command4 = button(this, "Command4", QStringLiteral("&Cancelar"));
    column->addWidget(Command3);
    column->addWidget(Command4);
    column->addStretch();
    connect(Command3, &QPushButton::clicked, this, &OkCancelEditor::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &OkCancelEditor::Command4_Click);
}

void OkCancelEditor::Command3_Click()
{
    // An untouched layout closes without writing or making the search window refresh.
    if (!changed()) {
        close();
        return;
    }
    // A failed save returns before the change flag is cleared, so the window stays open with the
    // edits and "&OK" can be tried again.
    if (!save(QStringLiteral("Command3_Click")))
        return;
    // These calls reach the search window by method name, so renaming either method there breaks
    // them without a compile error. They come after the save so that the window works with the
    // stored layout.
    if (m_reloadsMain) {
        CallMain(MainClass, QStringLiteral("Command3_Click"), {}, m_form, QStringLiteral("Command3_Click"));
        CallMain(MainClass, QStringLiteral("PRegistryEntry_FillOptions"), {false}, m_form, QStringLiteral("Command3_Click"));
    }
    // Cleared before `close()`, so that code running during the close sees the layout as saved.
    frame()->Changed = false;
    close();
}

// Leaves the frame's `Changed` flag as it is, so closing can still tell that there were unsaved
// edits.
void OkCancelEditor::Command4_Click() { close(); }

// ---- Search fields --------------------------------------------------------------------------------------------

frmEditarParametros::frmEditarParametros(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner)
    : OkCancelEditor(QStringLiteral("frmEditarParametros"), QStringLiteral("Editar layout dos campos de pesquisa"), mainClass,
                     c, user, SearchFieldTables(), pesquisaIdOf(mainClass), owner)
{
    MakeToolWindow(this, owner, 8400, 5400, windowTitle());
    auto* v = new QVBoxLayout(this);
    v->addWidget(band(this));
    // The list and print editors pass true and a heading for the sort order; search fields have no
    // such heading.
    addBody(v, new LayoutFrame(false, QStringLiteral("Parametros:"), QString(), this));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    v->addWidget(StatusBar1);
    load();
    CentreOnOwner(this);
}

// ---- List columns ---------------------------------------------------------------------------------------------

frmEditarLista::frmEditarLista(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner)
    : OkCancelEditor(QStringLiteral("frmEditarLista"), QStringLiteral("Editar layout das colunas"), mainClass, c, user,
                     ListColumnTables(), pesquisaIdOf(mainClass), owner)
{
    // This constructor edits the columns of the search whose id the main window supplies. The
    // other one is given a list id directly and works on the desktop list tables; both finish in
    // `build()`.
    MakeToolWindow(this, owner, 10395, 6765, windowTitle());
    build(false, QString());
}

frmEditarLista::frmEditarLista(QObject* mainClass, qv::db::Connection& c, const QString& user, int listId,
                               const QString& heading, QWidget* owner)
    : OkCancelEditor(QStringLiteral("frmEditarLista"), QStringLiteral("Editar layout das colunas"), mainClass, c, user,
                     DesktopListTables(), listId, owner)
{
    // Turns off the two calls into the main window that "&OK" would otherwise make after saving,
    // as this layout belongs to a desktop list and not to the current search.
    m_reloadsMain = false;
    MakeToolWindow(this, owner, 10395, 6735, windowTitle());
    // Without a main window the heading is blank, though its label is still created.
    build(true, mainClass ? heading : QString());
}

void frmEditarLista::build(bool desktop, const QString& heading)
{
    // `FXList` is created only in the desktop case, so code using it must allow for the search
    // variant. This window is centred on the screen, while the other two editors centre on their
    // owner.
    auto* v = new QVBoxLayout(this);
    QFrame* top = band(this);
    v->addWidget(top);
    if (desktop) {
        auto* h = new QHBoxLayout(top);
        FXList = new QLabel(heading, top);
        FXList->setObjectName(QStringLiteral("FXList"));
        QFont f = FXList->font();
        f.setBold(true);
        FXList->setFont(f);
        h->addWidget(FXList);
    }
    addBody(v, new LayoutFrame(true, QStringLiteral("Selecionados para a listagem:"), QStringLiteral("Ordenar listagem por:"), this));
    load();
    CentreOnScreen(this);
}

// ---- Print columns --------------------------------------------------------------------------------------------

frmImprimir_UserDef::frmImprimir_UserDef(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner)
    : LayoutEditor(QStringLiteral("frmImprimir_UserDef"), QStringLiteral("Editar layout impressão"), mainClass, c, user,
                   PrintColumnTables(), pesquisaIdOf(mainClass), owner)
{
    MakeToolWindow(this, owner, 11670, 7500, windowTitle());
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    // Must come before `frame()` is used on the next line and in the callbacks below.
    placeFrame(new LayoutFrame(true, QStringLiteral("Campos Selecionados:"), QStringLiteral("Ordenar impressão por:"), this));
    h->addWidget(frame(), 1);

    auto* side = new QVBoxLayout;
    // Makes one labelled read-only figure with a vertical bar under it, returning the box and
    // handing the bar back through `gauge`. The captured layout pointer is fine because the lambda
    // is used only inside this constructor.
    auto counter = [this, side](const char* name, const QString& label, const QString& text, const char* bar,
                                QProgressBar** gauge) {
        side->addWidget(new QLabel(label, this));
        auto* box = new QLineEdit(text, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        box->setFrame(false);
        box->setAlignment(Qt::AlignCenter);
        side->addWidget(box);
        *gauge = new QProgressBar(this);
        (*gauge)->setObjectName(QString::fromLatin1(bar));
        (*gauge)->setRange(0, PrintBudget::Page);
        (*gauge)->setOrientation(Qt::Vertical);
        (*gauge)->setTextVisible(false);
        side->addWidget(*gauge, 1, Qt::AlignHCenter);
        return box;
    };
    // The starting texts "10500" and "0" are only initial values: `showBudget()` overwrites both
    // before the constructor ends.
    esp_disp = counter("esp_disp", QStringLiteral("Espaço Disponível:"), QStringLiteral("10500"), "ProgressBar1", &ProgressBar1);
    esp_util = counter("esp_util", QStringLiteral("Espaço Utilizado:"), QStringLiteral("0"), "ProgressBar2", &ProgressBar2);
    h->addLayout(side);
    auto* column = new QVBoxLayout;
    Command3 = button(this, "Command3", QStringLiteral("&Sair"));
    Command4 = button(this, "Command4", QStringLiteral("&Ver Impressão"));
    Command5 = button(this, "Command5", QStringLiteral("&Cancelar"));
    column->addWidget(Command3);
    column->addWidget(Command4);
    column->addWidget(Command5);
    column->addStretch();
    h->addLayout(column);
    v->addLayout(h, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_panel1 = new QLabel(this);
    m_panel2 = new QLabel(this);
    StatusBar1->addWidget(m_panel1, 1);
    StatusBar1->addWidget(m_panel2, 1);
    v->addWidget(StatusBar1);
    connect(Command3, &QPushButton::clicked, this, &frmImprimir_UserDef::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmImprimir_UserDef::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmImprimir_UserDef::Command5_Click);

    // Runs before a column is moved to the chosen list, and returning false stops the move. The
    // budget is charged in the same step as the test, so a refused column leaves the figures as
    // they were.
    frame()->beforeChoose = [this](QListWidgetItem* item) {
        const int a = PrintBudget::WidthOf(LayoutFrame::widthOf(item));
        if (!m_budget.take(a)) {
            qv::MsgBox(QStringLiteral("Não é possível selecionar este campo porque esgotou o espaço disponível para a página. "),
                       qv::Mb::Information, QStringLiteral("Pesquisa"));
            return false;
        }
        showBudget();
        return true;
    };
    // Gives back the amount that `beforeChoose` or the initial load charged, using the same
    // `WidthOf()` conversion. The two must stay alike, or the free space would drift with each
    // move. It returns true throughout, so giving back is not refused.
    frame()->beforeGiveBack = [this](QListWidgetItem* item) {
        m_budget.giveBack(PrintBudget::WidthOf(LayoutFrame::widthOf(item)));
        showBudget();
        return true;
    };
    // `mid(1)` drops the first character of the item's key, so a key "xNome" is shown as "Campo:
    // Nome".
    frame()->itemShown = [this](QListWidgetItem* item) {
        m_statusField = QStringLiteral("Campo:  ") + LayoutFrame::keyOf(item).mid(1);
        m_statusWidth = QStringLiteral("Dimensão: (") + LayoutFrame::widthOf(item) + QLatin1Char(')');
        m_panel1->setText(m_statusField);
        m_panel2->setText(m_statusWidth);
    };

    // Columns that were already chosen are charged here with `use()`, which has no result tested,
    // so a stored layout opens without the "no space" message. Refusing a column is left to
    // `beforeChoose`.
    const LayoutLists l = load();
    for (const LayoutEntry& e : l.chosen)
        m_budget.use(PrintBudget::WidthOf(e.width));
    showBudget();
    CentreOnOwner(this);
}

// Call it after each change to `m_budget`, since nothing else refreshes the display. The boxes
// show the plain figures, but the bars get them through `Gauge()`, because a `QProgressBar`
// ignores a value outside its range, here 0 to `Page`.
void frmImprimir_UserDef::showBudget()
{
    esp_disp->setText(QString::number(m_budget.disp()));
    esp_util->setText(QString::number(m_budget.util()));
    ProgressBar1->setValue(PrintBudget::Gauge(m_budget.disp()));
    ProgressBar2->setValue(PrintBudget::Gauge(m_budget.util()));
}

bool frmImprimir_UserDef::SavePrints() { return save(QStringLiteral("SavePrints")); }

void frmImprimir_UserDef::Command3_Click()
{
    // Override cursors are stacked, so this call needs exactly one restore. Keep the restore
    // before the result is tested, or a failed save would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = SavePrints();
    QApplication::restoreOverrideCursor();
    // A failed save keeps the window and its changes, as the other editors do.
    if (saved)
        close();
}

void frmImprimir_UserDef::Command4_Click()
{
    // With a `preview` callback set, nothing is saved here and the callback gets the window to
    // work with. Without one the button just saves; the result is not used and the window stays
    // open either way.
    if (preview)
        preview(this);
    else
        SavePrints();
}

// Closes without calling `SavePrints()`, unlike "&Sair", which saves first.
void frmImprimir_UserDef::Command5_Click() { close(); }

} // namespace qv::finder::editors
