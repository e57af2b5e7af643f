/*
 * Runs a small window, kept on top, that lists merge fields, copies the chosen field's token to
 * the clipboard and can play a script of keystrokes to the document's editor. PickerForm builds
 * the widgets and passes clicks, resizes, activation and closing to frmMaillingsClientes, which
 * holds the state and outlives it. Show creates the form, fills it through Form_Load and starts
 * the timer that lets the key sender note the active window. Layout sizes are kept in twips and
 * become pixels only when applied. Script steps can unload the form, and events run between them
 * can delete the object.
 */
#include "frmmaillingsclientes.h"
#include "mergefields.h"
#include "moderrors.h"
#include "prompter.h"
#include "vbruntime.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pickers {

namespace {

const QString kForm = QStringLiteral("frmMaillingsClientes");

void report(const QString& procedure, const QString& description)
{
    // The picker reports the description alone.
    modErrors::ReportDescription(QString(), QString(), kForm, procedure, {modErrors::ErrInvalidProcedureCall, description});
}

int px(double twips)
{
    return qv::TwipsToPixels(twips);
}

QIcon pageIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(2, 0, 11, 15);
    p.setPen(QColor(70, 110, 180));
    // Four lines of text, at y = 3, 6, 9 and 12, inside the page outline.
    for (int y = 3; y <= 12; y += 3)
        p.drawLine(4, y, 11, y);
    return QIcon(pm);
}

QIcon pickerIcon()
{
    QIcon icon;
    // Both sizes are drawn separately instead of scaled, with the font at five eighths of the
    // side: 10 pixels for 16 and 20 for 32.
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(40, 100, 170));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        p.setPen(Qt::white);
        QFont f;
        f.setPixelSize(size * 5 / 8);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("«»"));
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

int PlacementLeft(int screenWidth, int outerWidth)
{
    // With a screen of 19200 twips and a window of 3500 the left edge is 15200, and the right edge
    // falls at 18700. A window wider than the screen less 500 gets a negative left edge.
    return screenWidth - outerWidth - 500;
}

QString NoKeysMessage()
{
    return QStringLiteral("Não é possível enviar teclas ao editor neste ambiente gráfico; grave o documento no editor.");
}

QString EditorLostMessage()
{
    return QStringLiteral("O editor do documento deixou de estar activo; as teclas não foram enviadas.");
}

// ---------------------------------------------------------------------------------------------

PickerForm::PickerForm(frmMaillingsClientes* owner) : m_owner(owner)
{
    setObjectName(kForm);
    // Closing only hides the widget; Unload decides when it is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(pickerIcon());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setSizeConstraint(QLayout::SetNoConstraint); // no minimum window size
    menuBar = new QMenuBar(this);
    mnFicheiro = menuBar->addMenu(QStringLiteral("Ficheiro"));
    mnFicheiro->setObjectName(QStringLiteral("mnFicheiro"));
    mnFicheiroGravar = mnFicheiro->addAction(QStringLiteral("&Gravar e Sair"));
    mnFicheiroGravar->setObjectName(QStringLiteral("mnFicheiroGravar"));
    outer->setMenuBar(menuBar);
    // "Menu" is not in the menu bar: it is the list's popup menu.
    mnMenu = new QMenu(QStringLiteral("Menu"), this);
    mnMenu->setObjectName(QStringLiteral("mnMenu"));
    mnCopiar = mnMenu->addAction(QStringLiteral("&Copiar"));
    mnCopiar->setObjectName(QStringLiteral("mnCopiar"));

    // The client area: the list placed in twips, the status bar along the bottom edge.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    outer->addWidget(client, 1);
    ListView1 = new QTreeWidget(client);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("Campo")});
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setSortingEnabled(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setIconSize(QSize(16, 16));
    ProportionalResize::SetGeometry(ListView1, TwipsRect{45, 45, 3300, 5595});
    SetColumnWidth(2850);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(px(375));
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("Panel1"));
    StatusBar1->addWidget(StatusPanel1);
    SetPanelWidth(3150);
    outer->addWidget(StatusBar1);

    // The menu bar takes its height from the same window, so it is added to the 6075 twips meant
    // for the list and status bar.
    resize(px(3405), px(6075) + menuBar->sizeHint().height());

    // The owner is the context object of these connections, so they end with it.
    connect(ListView1, &QTreeWidget::itemClicked, owner, [owner](QTreeWidgetItem* item) { owner->ListView1_ItemClick(item); });
    connect(mnCopiar, &QAction::triggered, owner, &frmMaillingsClientes::mnCopiar_Click);
    connect(mnFicheiroGravar, &QAction::triggered, owner, &frmMaillingsClientes::mnFicheiroGravar_Click);
}

void PickerForm::SetPanelWidth(int twips)
{
    m_panelTwips = twips;
    // The twips value is stored as given and only the pixel width stops at 0. Shrinking a 3150
    // panel by 3200 stores -50 and shows 0; growing by 3200 again brings back exactly 3150.
    StatusPanel1->setFixedWidth(qMax(0, px(twips)));
}

void PickerForm::SetColumnWidth(int twips)
{
    m_columnTwips = twips;
    ListView1->setColumnWidth(0, qMax(0, px(twips)));
}

void PickerForm::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    m_owner->Form_Resize();
}

void PickerForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The event comes when activation is lost as well as gained, so isActiveWindow picks out the
    // gain.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        m_owner->Form_Activate();
}

void PickerForm::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    // A refused close must leave the form loaded, so the owner is told only after acceptance.
    if (e->isAccepted())
        m_owner->FormClosed();
}

// ---------------------------------------------------------------------------------------------

frmMaillingsClientes::frmMaillingsClientes(const QString& caption, KeyScript script, std::shared_ptr<KeySender> keys,
                                           QObject* parent)
    : QObject(parent), m_caption(caption), m_script(std::move(script)), m_keys(std::move(keys))
{
    setObjectName(kForm);
    m_watch.setInterval(200);
    connect(&m_watch, &QTimer::timeout, this, &frmMaillingsClientes::noteActiveWindow);
}

frmMaillingsClientes::~frmMaillingsClientes()
{
    // The form has no parent widget that would delete it. When it is already unloaded the pointer
    // is null and the delete does nothing.
    delete m_form.data();
}

// These four forwards work through m_rpl, which Show binds anew to each form it loads.
void frmMaillingsClientes::Rpl_Expand_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    m_rpl.Rpl_Expand_Along(Ctrl, Order, Taxa, W_Size, H_Size);
}

void frmMaillingsClientes::Rpl_Expand_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    m_rpl.Rpl_Expand_Bottom(Ctrl, Order, Taxa, W_Size, H_Size);
}

void frmMaillingsClientes::Rpl_Move_Along(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    m_rpl.Rpl_Move_Along(Ctrl, Order, Taxa, W_Size, H_Size);
}

void frmMaillingsClientes::Rpl_Move_Bottom(QWidget* Ctrl, qint32& Order, qint32& Taxa, qint32& W_Size, qint32& H_Size)
{
    m_rpl.Rpl_Move_Bottom(Ctrl, Order, Taxa, W_Size, H_Size);
}

void frmMaillingsClientes::Wait(float intSecond)
{
    if (m_form)
        m_form->repaint();
    // 0.5 seconds gives 500 ms, while 0.0004 rounds to 0 and returns at once.
    const int ms = int(qv::ToLongHalfEven(double(intSecond) * 1000.0));
    if (ms <= 0)
        return; // a timer of 0 ms never ticks
    QPointer<frmMaillingsClientes> self(this);
    m_waiting = true;
    auto* timer2 = new QTimer(this);
    timer2->setObjectName(QStringLiteral("Timer2"));
    timer2->setTimerType(Qt::PreciseTimer); // a pause lasts at least its time
    connect(timer2, &QTimer::timeout, this, [this, timer2] {
        timer2->stop();
        Timer2_Timer();
    });
    timer2->start(ms);
    // The loop keeps the window alive during the pause, so a handler may delete this object. self
    // must be tested before m_waiting, which would otherwise be read from a destroyed object. The
    // timer guarantees an event that wakes the blocking call.
    while (self && m_waiting)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // If the object is gone, the timer went with it as its child and must not be touched.
    if (self)
        timer2->deleteLater();
}

void frmMaillingsClientes::Timer2_Timer()
{
    m_waiting = false;
}

void frmMaillingsClientes::Show()
{
    // A form that is already loaded is only shown and raised again; its rows and position are
    // kept.
    const bool loading = !m_form;
    if (loading) {
        m_form = new PickerForm(this);
        m_form->setWindowTitle(m_caption);
        m_rpl = ProportionalResize(m_form);
        Form_Load();
    }
    m_form->show();
    if (loading)
        place(); // the outer size is known once the window is up
    m_form->raise();
    m_watch.start();
}

void frmMaillingsClientes::Unload()
{
    if (!m_form)
        return;
    PickerForm* f = m_form;
    // The pointer is cleared before hide, so events that the hiding sets off find no form and the
    // handlers return early. A second Unload also stops at the test above.
    m_form.clear();
    m_watch.stop();
    f->hide();
    // Unload can be called from the form's own closeEvent, so the form must not be destroyed until
    // control has returned to the event loop.
    f->deleteLater();
}

void frmMaillingsClientes::FormClosed()
{
    Unload();
}

void frmMaillingsClientes::place()
{
    PickerForm* f = m_form;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenTwips = screen ? qv::PixelsToTwips(screen->geometry().width()) : 0;
    const int outer = qv::PixelsToTwips(f->frameGeometry().width());
    f->move(px(PlacementLeft(screenTwips, outer)), px(PlacementTop));
    // Records the size that Form_Resize measures its next change against.
    m_rpl.Remember();
}

void frmMaillingsClientes::Form_Load()
{
    PickerForm* f = m_form;
    place();

    const QIcon icon = pageIcon();
    const QList<MergeField>& rows = MergeFields();
    // Without the member flag only the first ContactFieldCount entries are listed, so the contact
    // fields must stay at the front of MergeFields. The flag is read here alone; changing it while
    // the form is loaded has no effect until the next load.
    const int count = m_associados ? int(rows.size()) : ContactFieldCount;
    for (int n = 0; n < count; ++n) {
        auto* item = new QTreeWidgetItem(f->ListView1, {rows[n].caption});
        item->setIcon(0, icon);
        item->setData(0, Qt::UserRole, rows[n].key);
        item->setData(0, Qt::UserRole + 1, rows[n].column); // the row's tag
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
}

void frmMaillingsClientes::Form_Activate()
{
    // Topmost again each time it becomes active, without moving or resizing.
    if (m_form)
        m_form->raise();
}

void frmMaillingsClientes::Form_Resize()
{
    PickerForm* f = m_form;
    // While no size is remembered there is nothing to compare with, and a minimised window's size
    // must not be taken for a real shrink.
    if (!f || f->isMinimized() || m_rpl.RememberedWidth() == 0)
        return;
    // If the window grows from 3500 to 4100 twips, dW is 600: the panel goes from 3150 to 3750 and
    // the column from 2850 to 3450.
    const int dW = m_rpl.WindowWidth() - m_rpl.RememberedWidth();
    qint32 order = 1, taxa = 1, w = 0, h = 0;
    Rpl_Expand_Along(f->ListView1, order, taxa, w, h);
    // Both are passed by reference, so they are set again in case the first call changed them.
    order = 1;
    taxa = 1;
    Rpl_Expand_Bottom(f->ListView1, order, taxa, w, h);
    f->SetPanelWidth(f->PanelWidth() + dW);
    f->SetColumnWidth(f->ColumnWidth() + dW);
    // This comes last: without the new baseline the next resize would add the same difference a
    // second time.
    m_rpl.Remember();
}

void frmMaillingsClientes::ListView1_ItemClick(QTreeWidgetItem*)
{
    // The click has already made the row current, which is how mnCopiar_Click finds it. popup
    // returns at once and the choice arrives later as a signal.
    if (m_form)
        m_form->mnMenu->popup(QCursor::pos());
}

void frmMaillingsClientes::mnCopiar_Click()
{
    if (!m_form)
        return;
    QTreeWidgetItem* item = m_form->ListView1->currentItem();
    if (!item) {
        report(QStringLiteral("mnCopiar_Click"), QStringLiteral("Não há nenhum campo seleccionado."));
        return;
    }
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    // The token is built from the row's tag, the column name, and not from the caption on display.
    cb->setText(MergeToken(item->data(0, Qt::UserRole + 1).toString()));
}

void frmMaillingsClientes::mnFicheiroGravar_Click()
{
    if (qv::MsgBox(QStringLiteral("Pretende gravar o documento e sair?"), qv::Mb::YesNo | qv::Mb::Question, m_caption) != qv::Mb::Yes)
        return;
    // Having no sender counts the same as one that cannot work here; either way the script does
    // not start.
    if (!m_keys || !m_keys->Available()) {
        qv::MsgBox(NoKeysMessage(), qv::Mb::OkOnly | qv::Mb::Exclamation, m_caption);
        return;
    }
    runScript();
}

void frmMaillingsClientes::runScript()
{
    QPointer<frmMaillingsClientes> self(this);
    std::shared_ptr<KeySender> keys = m_keys; // lives on if the window object goes during a pause
    // The target stays the window the sequence began with: a window that takes the focus meanwhile is
    // not the editor.
    m_watch.stop();
    // The destructor restarts the watch on every way out of the function, early returns included.
    // It does so only if the object still exists with a form loaded, so after an Unload step the
    // timer stays stopped.
    struct Resume {
        QPointer<frmMaillingsClientes> w;
        ~Resume()
        {
            if (w && w->m_form)
                w->m_watch.start();
        }
    } resume{self};
    for (const KeyStep& step : std::as_const(m_script)) {
        switch (step.action) {
        case KeyStep::Send: {
            const KeySender::Result r = keys->Send(step.keys);
            // Checked before m_caption or any other member is used, since the object may be gone
            // once Send returns.
            if (!self)
                return;
            // The rest of the script is dropped, so no later keys go to whichever window now has
            // the focus.
            if (r == KeySender::Result::TargetLost) {
                qv::MsgBox(EditorLostMessage(), qv::Mb::OkOnly | qv::Mb::Exclamation, m_caption);
                return;
            }
            if (r == KeySender::Result::Failed) {
                report(QStringLiteral("mnFicheiroGravar_Click"),
                       QStringLiteral("Não foi possível enviar as teclas \"%1\" ao editor.").arg(step.keys));
                return;
            }
            break;
        }
        case KeyStep::PutFilename:
            // The path replaces whatever the clipboard held.
            QGuiApplication::clipboard()->clear();
            QGuiApplication::clipboard()->setText(m_filename);
            break;
        case KeyStep::ClearClipboard:
            QGuiApplication::clipboard()->clear();
            break;
        case KeyStep::Unload:
            // Only the form goes. The script carries on, because its steps live in this object and
            // Wait accepts a missing form.
            Unload();
            break;
        }
        if (step.messages)
            QCoreApplication::processEvents();
        // Wait is a member call and the loop reads m_script, so the object is checked both after
        // the events and again after the pause.
        if (!self)
            return;
        if (step.pause > 0)
            Wait(float(step.pause));
        if (!self)
            return;
    }
}

void frmMaillingsClientes::noteActiveWindow()
{
    if (m_keys)
        m_keys->NoteActiveWindow();
}

} // namespace pickers
