/*
 * Runs a search window that turns a stored search definition and the user's criteria into a result
 * list with sums, and lets a row be picked or opened. PRegistryEntry_FillOptions reads the
 * definition and the saved defaults into the boxes; Listar then assembles the statement, fills the
 * list and updates the sums. Row actions either store the picked key or open the record through
 * m_pool, and RemoteKey brings a record back into the list. These steps share m_st, m_lista and
 * the ticks in m_menus. EnsureLoaded must come before the menus or list are used; Form_Unload
 * drops the menus but keeps the list for another load.
 */
#include "frmpesquisar.h"
#include "frmpesquisar_p.h"
#include "criteria.h"
#include "finderdata.h"
#include "frmpesquisar_menus.h"
#include "listatreeview.h"
#include "listquery.h"
#include "listread.h"
#include "moderrors.h"
#include "modtestconnection.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordopen.h"
#include "reportquery.h"
#include "sqltext.h"
#include "userselect.h"
#include "userdefaults.h"
#include "values.h"
#include "vbruntime.h"
#include "windowplace.h"
#include "windowregion.h"
#include "definition.h"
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

namespace {

const char* const kRegistered = "registered";
// Its constructor runs while static objects are initialised, so the factories stand before main()
// starts and no caller has to register them.
struct Registrar {
    Registrar() { frmPesquisar::RegisterFactory(); }
};
const Registrar g_registrar;

} // namespace

// Only stores makers and a prompt function. The widgets are created inside the lambdas, when a
// maker is called, because Qt allows no QWidget before the QApplication exists and this runs
// during static initialisation.
void frmPesquisar::RegisterFactory()
{
    // The hidden owner of every search window, and the retry dialog of the library's connections.
    FinderLibrary::instance().SetParentFormMaker([]() -> QObject* {
        // Has no parent, so Qt deletes it with nobody; whoever receives the pointer has to keep
        // it. Search windows made by the factory below become its children.
        auto* form = new QWidget(nullptr, Qt::Tool);
        form->setObjectName(QStringLiteral("frmMainChilds"));
        form->setWindowTitle(QStringLiteral("Form1"));
        return form;
    });
    FinderData::SetDefaultRetryPrompt(&modTestConnection::AskRetry);
    RegisterSearchWindowFactory([]() -> ISearchWindow* {
        // The cast gives null when the parent form is not a widget, and the new window is then
        // simply created without a parent.
        return new frmPesquisar(qobject_cast<QWidget*>(FinderLibrary::instance().ParentForm()));
    });
}

// The three static setters write to one settings store shared by the search windows, not to a
// single window.
void frmPesquisar::SetEditorOpener(EditorOpener opener) { settings().editorOpener = std::move(opener); }
void frmPesquisar::SetPrintToFile(const QString& pdfPath) { settings().printFile = pdfPath; }
void frmPesquisar::SetScreenTwips(int width, int height)
{
    // Zero in either size means no override: PRegistryEntry_FillOptions then measures the primary
    // screen for that dimension alone.
    settings().screenW = width;
    settings().screenH = height;
}

// Builds the widgets only. The menus, the Lista object and the starting dates wait for Form_Load,
// so creating a window asks nothing of the search definition yet.
frmPesquisar::frmPesquisar(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Q_UNUSED(kRegistered);
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Pesquisar"));
    setMouseTracking(true);
    // Closing must not destroy the object: Form_Unload leaves it in a state from which
    // EnsureLoaded can load it again, and openers may still hold the pointer.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(TwToPx(DesignWidth), TwToPx(DesignHeight));
    buildSkin();
    buildEditors();
    buildList();
    wireSkin();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // One shot per start: mnRegisto_Click starts it and AbrirRegisto stops it again, so one menu
    // click opens one record.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { AbrirRegisto(); });
}

frmPesquisar::~frmPesquisar()
{
    // The menus are created without a parent, so no parent widget deletes them. After an unload
    // the pointer is already null and the delete does nothing.
    delete m_menus;
    m_pool.ReleaseAll();
}

void frmPesquisar::report(const QString& procedure, int number, const QString& description)
{
    // A number of 0 is replaced by 5, so a failure without a code of its own is still reported as
    // an error; any other number passes unchanged, such as 429 from openEditor.
    modErrors::ReportDescription(QStringLiteral("Pesquisas"), QStringLiteral("QvFinderApp.EXE"), kForm, procedure,
                                 {number == 0 ? 5 : number, description}, true, false);
}

// One connection serves all search windows, so a transaction opened on it, as in mnRepor_Click,
// also encloses statements that other methods run meanwhile.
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
    // Form_Unload sets m_loaded back to false, so the first call after an unload loads again and
    // further calls cost nothing.
    if (!m_loaded)
        Form_Load();
}

void frmPesquisar::Form_Load()
{
    // Set before the work starts, so that an EnsureLoaded reached from inside the load, for
    // example through Listar, does not start a second load.
    m_loaded = true;
    // Created here and dropped in Form_Unload together with m_loaded, so m_menus is set whenever
    // the load has completed. Methods that can run on an unloaded window test the pointer first.
    m_menus = new frmPesquisar_Menus(nullptr);
    m_menus->MainForm = this; // its items all visible: only the property PHideMenus hides them
    if (m_lista) {
        // A window loaded again starts as a new one: empty list, restored arrangement.
        m_lista->model()->clearRows();
        m_lista->model()->clearColumns();
        m_lista->ClearHeaders();
        ExpandirListagem(false);
    } else {
        m_lista = new Lista(this);
        SetList(*m_lista, ListView1);
        m_lista->SetConnection(&db());
        // Connected only where the Lista is created. The object survives an unload, so connecting
        // on every load would run the handler several times for one error.
        connect(m_lista, &Lista::Erro, this, [this] {
            // A fill that lost its record set lists once more (once: a second 3219 is left alone).
            if (m_lista->ErrorNumber() == 3219 && m_relisting == 0) {
                // The counter is raised around the call because Listar can emit Erro again before
                // it returns. The first 3219 raises it from 0 to 1, a nested one sees 1 and stops,
                // and the return to 0 gives the next listing its own retry.
                ++m_relisting;
                Listar(false, QString());
                --m_relisting;
            }
        });
    }
    // The date range starts as today up to tomorrow. addDays crosses month ends by itself: on 31
    // January the end is 1 February.
    Data_Fim->setDate(QDate::currentDate().addDays(1));
    Data_Ini->setDate(QDate::currentDate());
    LastWidth = TwWindowWidth();
    LastHeight = TwWindowHeight();
    // The same menu item serves both modes and mnRegisto_Click branches on the same pickMode().
    // The mode is read here at load time, so it should be set before the window is loaded. A new
    // record cannot be started while picking.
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
    // The owner is changed only when it differs from the parent or the native window is not yet
    // tied to it, so showing the window again for the same owner leaves that link alone.
    if (owner && (owner != parentWidget() || !qv::ui::IsTransientFor(this, owner)))
        qv::ui::SetOwner(this, owner);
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

void frmPesquisar::Unload()
{
    // Both tests are needed: a window can be loaded without having been shown, and then still has
    // menus to drop and perhaps a callback to notify.
    if (!m_loaded && !isVisible())
        return;
    if (isVisible())
        close(); // closeEvent runs the unload
    else
        Form_Unload();
}

// The close is accepted without conditions; closing by the user and Unload on a visible window
// both end in Form_Unload through here.
void frmPesquisar::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    e->accept();
}

void frmPesquisar::Form_Unload()
{
    // m_unloading stops a second entry while Sair or hide() is still running, and m_loaded makes a
    // later call do nothing, so the callback below is sent once per load.
    if (m_unloading || !m_loaded)
        return;
    m_unloading = true;
    if (m_st.Working)
        Sair();
    if (m_menus) {
        m_menus->hide();
        // Deleted later rather than at once, because the unload may have been started by one of
        // the menu's own items whose handler is still on the stack. The pointer is cleared
        // immediately so that the null tests elsewhere hold.
        m_menus->deleteLater();
        m_menus = nullptr;
    }
    m_loaded = false;
    hide();
    m_unloading = false;
    // The notification comes last, with m_loaded and m_unloading both false, so a callback that
    // shows this window again gets a normal load.
    if (!m_st.CallbackClass)
        return;
    if (m_st.clCurrentIndex != 0) {
        // The first and last arguments are passed as 16-bit integers and the order is fixed by the
        // RemoteActivate method being called by name; a change here has to be matched in the
        // callback classes.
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

void frmPesquisar::PlaySound(int which) { qv::finder::PlaySound(which); }

// ---- Properties set by the opener -----------------------------------------------------------------

void frmPesquisar::SetPRegistryEntry(const QString& key)
{
    // Only remembers the key. The definition is read when PRegistryEntry_FillOptions is called,
    // which does nothing while the key is empty.
    if (key != m_st.prpRegEntry)
        m_st.prpRegEntry = key;
}

void frmPesquisar::SetPVerClass(const QString& className)
{
    // The name is kept twice and must stay equal: mnNovoRegisto_Click tests this copy, while
    // m_pool has its own for loading the class.
    m_st.prpVerClass = className;
    m_pool.SetVerClass(className);
}

void frmPesquisar::SetPHideMenus(const QVariant& value)
{
    // An invalid or null value counts as false and shows the items.
    const bool hideItems = value.isValid() && !value.isNull() && value.toBool();
    // Acts only on menus that exist at this moment. Form_Load builds new menus with everything
    // visible, so the property takes effect when set after the load.
    if (m_menus) {
        for (const char* n : {"mnt2", "mnRestringuir", "mnLimpar", "mnRefrescar", "mnO", "mnListagem"})
            m_menus->setItemVisible(QString::fromLatin1(n), !hideItems);
    }
    m_st.prpHideMenus = value;
}

void frmPesquisar::FillOptionCombos(bool clearFirst)
{
    // These texts are also the keys used by tickStep and by the option menu handlers; changing one
    // here without the others leaves the tick or the menu item without effect. The first text of
    // each box is the one chosen when no defaults are stored.
    const QStringList items[3] = {
        {QStringLiteral("Igual"), QStringLiteral("Diferente")},
        {QStringLiteral("e"), QStringLiteral("ou")},
        {QStringLiteral("Qualquer Parte"), QStringLiteral("Parte Inicial"), QStringLiteral("Parte Final"), QStringLiteral("Inteiro")},
    };
    QComboBox* boxes[3] = {Combo2, Combo3, Combo4};
    for (int i = 0; i < 3; ++i) {
        if (clearFirst)
            boxes[i]->clear();
        // Without clearFirst a box that already has items keeps them and its current choice, so
        // repeated calls add no duplicates.
        if (boxes[i]->count() == 0)
            boxes[i]->addItems(items[i]);
    }
}

QString frmPesquisar::TableText() const { return Combo5->currentText(); }

void frmPesquisar::SetTableText(const QString& name)
{
    // A table name missing from the box is appended and selected: with three tables the new one
    // gets index 3. Such an item carries no table id, unlike those added from the definition.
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
    // Gives 0 also when there is no list yet, so callers that return on 0 need no null test of
    // m_lista of their own.
    return m_lista && m_lista->model() ? m_lista->model()->rowCount() : 0;
}

int frmPesquisar::TwWindowWidth() const { return Rnd(PxToTw(width())); }
int frmPesquisar::TwWindowHeight() const { return Rnd(PxToTw(height())); }
void frmPesquisar::SetTwSize(int w, int h) { resize(TwToPx(w), TwToPx(h)); }

void frmPesquisar::mouseMoveEvent(QMouseEvent*)
{
    // Moves arrive here without a pressed button because the constructor turns mouse tracking on.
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
    // Works in a fixed order: read the definition, take over its values, refill the boxes, apply
    // the defaults, place the window, select the field. The boxes must be filled before the
    // defaults, since a default is found by its text among the items.
    if (m_st.prpRegEntry.isEmpty())
        return;
    EnsureLoaded();
    ExpandirListagem(false);
    // The options count as shown from here on. A later OpcoesPesquisa(true) therefore returns at
    // its first test, and only a stored false changes the flags and the menu tick.
    OptionsShown = true;
    m_st.OptionsVisible = true;
    const QString user = FinderLibrary::instance().userDescrit();
    const LoadedDefinition d = LoadDefinition(db(), m_st.prpRegEntry, user, m_st.Pesquisa_ID, DatabasePolicyCheck(db()));

    // The load may have stopped halfway. Whatever was read is still applied, and failed() is
    // tested further down. Empty values leave the earlier setting in place.
    if (d.found)
        m_st.Pesquisa_ID = d.pesquisaId;
    if (!qv::IsEmptyOrNull(d.primaryKey))
        m_st.PrimaryKeyField = d.primaryKey.toString();
    if (!qv::IsEmptyOrNull(d.printCaption))
        m_st.PrintCaption = d.printCaption.toString();
    if (!qv::IsEmptyOrNull(d.helpFile))
        FinderLibrary::instance().HelpFile = d.helpFile.toString();
    // The three arrays run in parallel: n = 0 means Sum1_Field, Sum1_Format, DSUM1 and the skin
    // elements DSUM1_Label and DSUM1_Separator.
    QString* fields[3] = {&m_st.Sum1_Field, &m_st.Sum2_Field, &m_st.Sum3_Field};
    QString* formats[3] = {&m_st.Sum1_Format, &m_st.Sum2_Format, &m_st.Sum3_Format};
    QLineEdit* boxes[3] = {DSUM1, DSUM2, DSUM3};
    for (int n = 0; n < 3; ++n) {
        SkinControl* label = m_skin.value(QStringLiteral("DSUM%1_Label").arg(n + 1));
        SkinControl* separator = m_skin.value(QStringLiteral("DSUM%1_Separator").arg(n + 1));
        label->hide();
        separator->hide();
        boxes[n]->clear();
        boxes[n]->hide();
        if (!d.found)
            continue; // a key without a definition keeps the sums it had
        const SumDefinition& s = d.sums[n];
        // An empty field or format keeps the previous one; only a sum marked as not shown has its
        // field cleared.
        if (!qv::IsEmptyOrNull(s.field))
            *fields[n] = s.field.toString();
        if (!qv::IsEmptyOrNull(s.format))
            *formats[n] = s.format.toString();
        if (!s.shown) {
            fields[n]->clear(); // an earlier definition's sum is not this one's
            continue;
        }
        m_sumTags[n] = s.label;
        // Shown at zero until the first listing; an empty label at zero shows blank.
        const QString zero = ZeroSumCaption(s.label, *formats[n]);
        label->setCaption(zero.trimmed() == QLatin1String("0") ? QStringLiteral(" ") : zero);
        label->show();
        separator->show();
    }
    if (d.found) {
        m_skin.value(QStringLiteral("RIVuruzovo_Nome"))->setCaption(d.title);
        setWindowTitle(d.title);
    }

    Parametros->clear();
    Combo5->clear();
    NumberIni->clear();
    NumberFim->clear();
    // The fields stay in the definition; an item shows the caption and keeps the key.
    m_st.Fields = d.fields;
    const QIcon icon = fieldIcon();
    for (const SearchField& f : d.fields) {
        auto* item = new QTreeWidgetItem(Parametros, {f.caption});
        item->setData(0, Qt::UserRole, f.key);
        item->setToolTip(0, f.toolTip());
        item->setIcon(0, icon);
    }
    for (const SearchTable& t : d.tables)
        Combo5->addItem(t.name, t.id);
    // Emptied and refilled in place, because Listar hands the address of this list to m_lista. It
    // must live as long as the list, and the order of the files gives the image index.
    ImageList1.clear();
    for (const QString& file : d.imageFiles)
        ImageList1.append(QIcon(file));
    if (!d.imageFiles.isEmpty())
        m_st.HasImages = true; // never set back: a later definition without pictures shows none
    if (isVisible() && (isMinimized() || isMaximized()))
        showNormal();
    if (d.failed()) { // the load stops where its read failed
        report(QStringLiteral("PRegistryEntry_FillOptions"), 5, d.message);
        return;
    }

    QString paramet;
    // Without a saved defaults row every box takes its first entry, and the four option ticks get
    // fixed values so that nothing is carried over from an earlier definition. Index -1 means no
    // selection, for a definition without tables.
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
        // Takes the saved text when the box has it. A blank text, or one no longer among the
        // items, such as a table since removed, falls back to the first item, or to none in an
        // empty box.
        auto choose = [](QComboBox* box, const QVariant& v) {
            const QString t = qv::TextOrEmpty(v);
            if (t.trimmed().isEmpty() || !setComboText(box, t))
                box->setCurrentIndex(box->count() ? 0 : -1);
        };
        choose(Combo2, r.logica);
        choose(Combo4, r.campo);
        // Not taken from the defaults row: every load with defaults starts with this choice.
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

    // The saved placement, or the window sized to the screen: only from a defaults row, before it shows.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Each dimension falls back by itself, so an override of the width alone still measures the
    // height. Without any screen, 1920 by 1080 pixels are assumed.
    const int sw = settings().screenW ? settings().screenW : Rnd(PxToTw(screen.width()));
    const int sh = settings().screenH ? settings().screenH : Rnd(PxToTw(screen.height()));
    if (d.defaults && !isVisible()) {
        // An empty result means there is no placement to apply, and the window keeps the position
        // and size it has.
        if (const auto placed = ComputePlacement(*d.defaults, d.autoSize, d.found, m_st.PViewType, smallWindow, sw, sh)) {
            move(TwToPx(placed->left()), TwToPx(placed->top()));
            SetTwSize(placed->width(), placed->height());
        }
    }

    // The field is found by its caption, because saveDefaults stores the caption and not the key.
    // A field renamed since then is not found and the first one is selected; of two equal captions
    // the first wins.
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
}

void frmPesquisar::OpcoesPesquisa(bool visible)
{
    // OptionsShown and m_st.OptionsVisible change together, here and in
    // PRegistryEntry_FillOptions. If they drifted apart, this early return could skip a change
    // that is needed.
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
    // Looks through the group first and changes nothing if the text belongs to none of its items.
    // Otherwise exactly the matching item is ticked: for the text ou, mnE is cleared and mnou set.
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

// The option items only select a text in their box. The box holds the value that is saved, and
// tickStep derives the ticks from it.
void frmPesquisar::mnIgual_Click() { setComboText(Combo2, QStringLiteral("Igual")); }
void frmPesquisar::mnDiferente_Click() { setComboText(Combo2, QStringLiteral("Diferente")); }
void frmPesquisar::mne_Click() { setComboText(Combo3, QStringLiteral("e")); }
void frmPesquisar::mnou_Click() { setComboText(Combo3, QStringLiteral("ou")); }
void frmPesquisar::mnParte_Inicial_Click() { setComboText(Combo4, QStringLiteral("Parte Inicial")); }
void frmPesquisar::mnParte_Final_Click() { setComboText(Combo4, QStringLiteral("Parte Final")); }
void frmPesquisar::mnQualquer_Parte_Click() { setComboText(Combo4, QStringLiteral("Qualquer Parte")); }
void frmPesquisar::mnInteiro_Click() { setComboText(Combo4, QStringLiteral("Inteiro")); }

// For this and the next three items the tick itself is the setting; there is no separate variable,
// and saveDefaults reads the ticks when it stores the options.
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
    // With refresh the statement is read completely before the present rows are updated; without
    // it the list is emptied and filled while reading. A statement that cannot be assembled, is
    // refused or cannot be read for a refresh returns before any row is touched.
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
    if (ls.failed()) {
        report(proc, 5, ls.message);
        return;
    }
    // The statement carries where texts from outside (the caller's, the stored defaults): it runs read-only,
    // as one SELECT, and a text that would make it more is refused with the reason. A refresh reads it whole
    // first; a new list shows its rows while they are read.
    QString why;
    if (!qv::db::IsSingleSelect(ls.sql, db().backend())) {
        qv::db::RunReadOnlySelect(db(), ls.sql, &why); // refuses it before it reaches the server, with the reason
        qv::MsgBox(why, qv::Mb::Information, windowTitle());
        return;
    }
    qv::db::RecordsetPtr rs;
    if (refresh) {
        rs = qv::db::RunReadOnlySelect(db(), ls.sql, &why);
        if (!rs) {
            report(proc, 5, why);
            return;
        }
    }
    // Taken before the rows are cleared or refreshed, since the selection goes with them; it is
    // restored at the end if the key is still listed.
    const QString selected = m_lista->SelectedKey();
    if (rs)
        m_lista->SetRecordset(rs);
    SetList(*m_lista, ListView1);
    if (m_st.HasImages) {
        if (!m_lista->IList())
            m_lista->SetIList(&ImageList1);
    } else {
        m_lista->SetIList(nullptr);
    }
    m_lista->Key_Field = m_st.PrimaryKeyField;
    // Conditions are read only while the list has none, so sorting or refreshing does not add the
    // same ones again.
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
    // The widths on screen have to be collected before clearColumns below, after which the model
    // no longer has them. On the first listing there are no columns and the vector stays empty.
    QVector<ColumnWidth> widths;
    for (int i = 0; i < m_lista->model()->columnCount(); ++i)
        widths.append({m_lista->GetField_Headers(i), m_lista->ColumnWidthTwips(i)});
    QString err;
    // A failed save of the widths is reported but does not stop the listing.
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
    if (refresh) {
        m_lista->Refresh(0, QString(), QString());
    } else {
        // Returns the record set it filled from, so on both paths rs is set when the sums are
        // calculated below.
        rs = FillWhileReading(*m_lista, db(), ls.sql, &why);
        if (!rs) {
            report(proc, 5, why);
            return;
        }
    }
    // Recorded only after a successful fill, so these always describe the rows on display;
    // AbrirRegisto passes LastSQL on when a record is opened.
    m_st.LastSQL = ls.sql;
    m_st.LastTable = ls.tableName;
    applySums(GetTotais(*rs, {SumSpec{m_sumTags[0], m_st.Sum1_Field, m_st.Sum1_Format},
                              SumSpec{m_sumTags[1], m_st.Sum2_Field, m_st.Sum2_Format},
                              SumSpec{m_sumTags[2], m_st.Sum3_Field, m_st.Sum3_Format}}));
    // A definition that uses its defaults keeps the user's table and criteria at every listing.
    const QAction* fieldsItem = m_menus ? m_menus->item(QStringLiteral("mnDefinir_Campos")) : nullptr;
    // Applies only when the opener gave no initial table and the field definition item is visible;
    // otherwise the definition row is not even read.
    if (m_st.PInicialTable.trimmed().isEmpty() && fieldsItem && fieldsItem->isVisible()) {
        const qv::db::RecordsetPtr def = OpenSearchRow(db(), m_st.Pesquisa_ID);
        if (!def) {
            report(proc, 5, db().LastErrorText());
            return;
        }
        // A missing row gives an empty value, which counts like 0: the defaults are not saved.
        const QVariant useDefaults = def->EOF_() ? QVariant() : def->Value(QStringLiteral("use_defaults"));
        if (!qv::IsEmptyOrNull(useDefaults) && useDefaults.toLongLong() != 0)
            saveDefaults(Combo5->currentText(), m_st.strWhere);
    }

    if (m_menus && m_menus->checked(QStringLiteral("mnAutoExpandir")) && !m_st.ListExpanded)
        mnExpandirListagem_Click();
    // Drawn last, when the columns are final and an automatic expansion has already moved the
    // list.
    ListView1_FillHeaders();
    if (!selected.isEmpty())
        m_lista->SelectKey(selected);
    ListView1->viewport()->update();
}

void frmPesquisar::applySums(const SumsResult& sums)
{
    // A failed calculation is reported and the labels keep their former captions.
    if (sums.failed()) {
        report(QStringLiteral("GetTotais"), 5, sums.message);
        return;
    }
    for (int n = 0; n < 3; ++n) {
        SkinControl* l = m_skin.value(QStringLiteral("DSUM%1_Label").arg(n + 1));
        l->setProperty("Tag", m_sumTags[n]);
        // With no rows a sum is hidden even if its definition shows it, and its separator goes
        // with it. The box texts are cleared too, so no total of an earlier listing remains.
        const bool shown = sums.sums[n].visible && !sums.emptyResult;
        l->setCaption(sums.sums[n].caption);
        l->setVisible(shown);
        m_skin.value(QStringLiteral("DSUM%1_Separator").arg(n + 1))->setVisible(shown);
    }
    if (sums.emptyResult)
        for (QLineEdit* box : {DSUM1, DSUM2, DSUM3})
            box->clear();
}

void frmPesquisar::saveDefaults(const QString& defTable, const QString& defWhere)
{
    // Without a loaded definition there is no id to save under, and without menus the four ticks
    // cannot be read.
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
    // DefTable only switches the default columns on; they hold the table and criteria as they stand.
    Q_UNUSED(defWhere);
    v.defaultColumns = !defTable.isEmpty();
    v.defaultTable = Combo5->currentText();
    v.defaultWhere = m_st.strWhere;
    // Only a normal window gives a usable placement: the geometry of a maximised one would come
    // back as its normal size. In other states, or with view type 0, placement keeps its default
    // value.
    if (windowState() == Qt::WindowNoState && m_st.PViewType != 0)
        v.placement = QRect(Rnd(PxToTw(x())), Rnd(PxToTw(y())), TwWindowWidth(), TwWindowHeight());
    QString err;
    if (!SaveDefaults_Pesquisas(db(), v, &err))
        report(QStringLiteral("SaveDefaults_Pesquisas"), 5, err);
}

// ---- The result list and its rows --------------------------------------------------------------------

void frmPesquisar::ListView1_DblClick()
{
    // In pick mode the key and record set are stored before Command2_Click, so they are in place
    // when it runs. In open mode the record opens directly; in neither mode nothing happens.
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
    // Columns are counted from 1 here and from 0 in the list, so a click on column 3 sorts by the
    // field of header 2. It runs as a refresh, which keeps the columns and the selected row.
    Listar(true, m_lista ? m_lista->GetField_Headers(columnIndex - 1) : QString());
    setHourglass(false);
}

void frmPesquisar::AbrirRegisto()
{
    // Cancels a tick still pending from the menu, so that the record is not opened a second time
    // while events are processed below.
    Timer1->stop();
    QCoreApplication::processEvents();
    setHourglass(true);
    // rows but none chosen: nothing to open
    const QString selected = ListRowCount() > 0 ? m_lista->SelectedKey() : QString();
    if (!selected.isEmpty()) {
        m_pool.LoadClass(false);
        const QString key = m_lista->ConvertKey(selected);
        // The key is already taken at this point, because listing again replaces the rows. Listing
        // first gives CallRegisto an open record set to work with.
        if (!m_lista->Recordset() || !m_lista->Recordset()->IsOpen())
            Listar(true, QString());
        CallRegisto(m_pool, m_lista->Recordset(), key, Combo5, m_st.LastSQL, this);
    }
    setHourglass(false);
    QCoreApplication::processEvents();
}

// Follows the double click except that opening is deferred: the timer lets this menu handler
// return before AbrirRegisto processes events and opens the record.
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
    m_pool.LoadClass(false); // an open record form keeps its own object
    CallNovoRegisto(m_pool, Combo5, this);
}

bool frmPesquisar::selectRowByKey(const QString& key)
{
    return m_lista && m_lista->SelectKey(key);
}

// Brings one record up to date after its form has closed. If the record is listed, only its row is
// read again and the sums recalculated; if not, the criteria are replaced by a condition on this
// one key and the search is run.
void frmPesquisar::RemoteKey(QVariant& ID, const QVariant& /*Flag*/)
{
    if (!isVisible())
        return;
    m_pool.RecordClosed();
    setHourglass(true);
    // Keys in the list model end in a # sign: ID 12 is looked up as 12#, while the one-record
    // query takes the plain ID.
    const QString key = ID.toString() + QLatin1Char('#');
    const qv::db::Dialect& d = db().dialect();
    if (m_lista->model()->findKey(key) >= 0) {
        bool ok = true;
        const SearchTable table = ReadSearchTable(db(), m_st.Pesquisa_ID, Combo5->currentText(), &ok);
        if (table.found) {
            m_lista->Refresh(-1, OneRecordQuery(table.sql, m_lista->Key_Field, ID, d), ID.toString());
            // The totals need the whole result read again, since refreshing one row does not
            // change the other records' part in them. Only finished totals replace the ones shown.
            if (qv::db::RecordsetPtr rs = m_lista->Recordset(); rs && rs->Requery()) {
                rs->MoveFirst();
                const SumsResult sums = GetTotais(*rs, {SumSpec{m_sumTags[0], m_st.Sum1_Field, m_st.Sum1_Format},
                                                        SumSpec{m_sumTags[1], m_st.Sum2_Field, m_st.Sum2_Format},
                                                        SumSpec{m_sumTags[2], m_st.Sum3_Field, m_st.Sum3_Format}});
                if (sums.done())
                    applySums(sums);
            }
        }
        selectRowByKey(key);
    } else {
        QCoreApplication::processEvents();
        qv::db::RecordsetPtr rs = OpenSearchRow(db(), int(m_st.Pesquisa_ID));
        // If the definition row cannot be read, the criteria stay as they were and the search runs
        // with those.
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

// ---- Layout editors and the reset -----------------------------------------------------------------------------

void frmPesquisar::openEditor(const QString& formName, bool hourglass, const QString& procedure)
{
    if (hourglass)
        setHourglass(true);
    // A missing opener and an opener that returns null are treated alike: the hourglass is removed
    // and the editor is reported as unavailable.
    QWidget* editor = settings().editorOpener ? settings().editorOpener(formName, this) : nullptr;
    setHourglass(false);
    if (!editor)
        report(procedure, 429, QStringLiteral("O editor %1 não está disponível.").arg(formName));
}

void frmPesquisar::mnParametros_Click() { openEditor(QStringLiteral("frmEditarParametros"), true, QStringLiteral("mnParametros_Click")); }
void frmPesquisar::mnCampos_Listagem_Click() { openEditor(QStringLiteral("frmEditarLista"), true, QStringLiteral("mnCampos_Listagem_Click")); }
void frmPesquisar::mnEditarImpressao_Click() { openEditor(QStringLiteral("frmImprimir_UserDef"), true, QStringLiteral("mnEditarImpressao_Click")); }
void frmPesquisar::mnDefinir_Campos_Click() { openEditor(QStringLiteral("frmDefinirCampos"), false, QStringLiteral("mnDefinir_Campos_Click")); }

void frmPesquisar::mnAjuda_Click() { OpenHelpFile(FinderLibrary::instance().HelpFile); } // failures are ignored

void frmPesquisar::mnRepor_Click()
{
    if (m_st.prpRegEntry.isEmpty())
        return;
    // The clear saves the options: inside the reset's transaction, so a failed reset leaves them as they were.
    QString err;
    // Command3_Click runs as a callback within the reset. On failure the method returns before the
    // columns are dropped or the definition is loaded again.
    if (!ResetUserDefaults(db(), m_st.Pesquisa_ID, FinderLibrary::instance().userDescrit(), &err,
                           [this] { Command3_Click(); })) {
        report(QStringLiteral("mnRepor_Click"), 5, err);
        return;
    }
    // The columns must go before the next listing, because Listar saves the widths of the columns
    // it finds and would otherwise store the old ones again right after the reset.
    if (m_lista) {
        m_lista->model()->clearColumns();
        m_lista->ClearHeaders();
    }
    // Reads the definition again so that the boxes, ticks and sums show the state after the reset.
    PRegistryEntry_FillOptions(false);
    qv::MsgBox(QStringLiteral("As definições iniciais da pesquisa foram repostas com sucesso."), qv::Mb::Information,
               QStringLiteral("Reposição de Definições Iniciais"));
}

} // namespace qv::finder
