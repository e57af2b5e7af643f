/*
 * Shows a column of shortcut buttons docked at the left screen edge, which slides out of sight and
 * returns when the pointer rests on the strip left visible. Position and size are kept in twips in
 * m_left, m_top, m_width and m_height, and applyGeometry turns them into pixels. Timer4 waits and
 * then starts Timer3, which does the sliding; mouse moves over the bar, its labels or buttons stop
 * or postpone both. A click looks its shortcut up again by ID and hands the action to the shared
 * runner, whose answer may name a window that Timer2 then raises.
 */
#include "frmatalhos.h"
#include "barstate.h"
#include "components.h"
#include "barreads.h"
#include "connection.h"
#include "modresize.h"
#include "shell.h"
#include "qvvariant.h"
#include "vbruntime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace quickbar {

namespace {

int px(double twips)
{
    return qv::TwipsToPixels(twips);
}

int screenHeightTwips()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? qv::PixelsToTwips(s->geometry().height()) : 0;
}

/** A 32 × 32 picture of the "Images" folder with magenta as its transparent colour. */
QPixmap picture(const QString& file)
{
    QPixmap pm(QDir(qv::ProgramDir()).filePath(QStringLiteral("Images/") + file));
    if (pm.isNull())
        return pm;
    // The default scaling does not blend neighbouring pixels, so magenta stays exact and the mask
    // can match it; smooth scaling would leave tinted edges.
    pm = pm.scaled(32, 32);
    pm.setMask(pm.createMaskFromColor(QColor(255, 0, 255)));
    return pm;
}

QIcon hideTriangle()
{
    QPixmap pm(8, 16);
    pm.fill(QColor(255, 0, 255));
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 64, 64));
    p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(7, 8), QPoint(1, 14)}));
    // Painting has to end first, because Qt refuses to set a mask on a pixmap that is still being
    // painted.
    p.end();
    pm.setMask(pm.createMaskFromColor(QColor(255, 0, 255)));
    return QIcon(pm);
}

QIcon barIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setBrush(QColor(40, 100, 170));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        p.drawRect(4, 4 + i * 9, 24, 6);
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------------------------------------

BarTimer::BarTimer(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
    connect(&m_timer, &QTimer::timeout, this, &BarTimer::Tick);
}

void BarTimer::apply()
{
    // Both conditions must hold for ticks to arrive, so a timer can be enabled yet idle at
    // interval 0. Starting a running QTimer begins its countdown afresh.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void BarTimer::SetInterval(int ms)
{
    m_interval = ms;
    apply();
}

void BarTimer::SetEnabled(bool on)
{
    m_enabled = on;
    apply();
}

void BarTimer::Rearm(int ms)
{
    // Rearm(0) stops the ticks but leaves the timer enabled, so that a later SetInterval alone
    // sets it going.
    SetEnabled(false);
    SetInterval(0);
    SetEnabled(true);
    if (ms > 0)
        SetInterval(ms);
}

int PointerTwips(int pixels)
{
    // Pointer positions use a slightly smaller factor than the 15 twips a pixel of the window
    // geometry: pixel 100 becomes 1484 (1484.4 rounded), not 1500.
    return int(qv::RoundHalfEven(pixels * 14.844, 0));
}

QString ClockText(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// ---------------------------------------------------------------------------------------------

frmAtalhos::frmAtalhos(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAtalhos"));
    setWindowTitle(QStringLiteral("Atalhos"));
    setWindowIcon(barIcon());
    // Closing destroys the bar, which is why Apear has to check that it still exists after
    // waiting.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    QFont f(QStringLiteral("Arial Black"));
    f.setPointSizeF(8.25);
    setFont(f);
    // The pointer and the time are read through these two callables alone, so replacing them
    // changes what the sliding and the clock see.
    pointer = [] { return QCursor::pos(); };
    clock = [] { return QDateTime::currentDateTime(); };

    Toolbar1 = new QWidget(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMouseTracking(true);
    Toolbar1->installEventFilter(this);
    m_buttons = new QVBoxLayout(Toolbar1);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(0);

    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPointSizeF(8.25);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(small);
    Label2->setMouseTracking(true);
    Label2->installEventFilter(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(small);
    Label1->setAutoFillBackground(true);
    QPalette clockColours = Label1->palette();
    clockColours.setColor(QPalette::WindowText, QColor(0, 255, 0));
    // The clock's background takes the palette's text colour; it is painted because
    // autoFillBackground is on.
    clockColours.setColor(QPalette::Window, clockColours.color(QPalette::Text));
    Label1->setPalette(clockColours);
    Toolbar2 = new QToolButton(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setIcon(hideTriangle());
    Toolbar2->setIconSize(QSize(8, 16));
    Toolbar2->setAutoRaise(true);

    Timer1 = new BarTimer(QStringLiteral("Timer1"), this);
    Timer2 = new BarTimer(QStringLiteral("Timer2"), this);
    Timer3 = new BarTimer(QStringLiteral("Timer3"), this);
    Timer4 = new BarTimer(QStringLiteral("Timer4"), this);
    connect(Timer1, &BarTimer::Tick, this, &frmAtalhos::Timer1_Timer);
    connect(Timer2, &BarTimer::Tick, this, &frmAtalhos::Timer2_Timer);
    connect(Timer3, &BarTimer::Tick, this, &frmAtalhos::Timer3_Timer);
    connect(Timer4, &BarTimer::Tick, this, &frmAtalhos::Timer4_Timer);
    connect(Toolbar2, &QToolButton::clicked, this, &frmAtalhos::Toolbar2_ButtonClick);
    Timer1->SetInterval(1000);

    ProportionalResize::SetGeometry(Label2, TwipsRect{0, 0, 1400, 525});
    ProportionalResize::SetGeometry(Label1, TwipsRect{0, 0, 795, 255});
    ProportionalResize::SetGeometry(Toolbar2, TwipsRect{0, 0, 225, 330});
    m_height = screenHeightTwips() - 400;
    applyGeometry();
}

frmAtalhos::~frmAtalhos()
{
    // Unloading releases the action runner.
    if (QObject* runner = State().actionRunner)
        runner->deleteLater();
    State().actionRunner.clear();
}

void frmAtalhos::SetLeft(int twips)
{
    m_left = twips;
    applyGeometry();
}

void frmAtalhos::applyGeometry()
{
    // A window is kept at least one pixel in each direction, even if the screen height is unknown
    // and m_height is negative.
    setGeometry(px(m_left), px(m_top), qMax(1, px(m_width)), qMax(1, px(m_height)));
    // The button column takes its height from its contents, so this has to run again after buttons
    // are added.
    Toolbar1->setGeometry(0, 0, px(m_width), Toolbar1->sizeHint().height());
}

int frmAtalhos::pointerX() const
{
    return PointerTwips(pointer().x());
}

void frmAtalhos::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_activated) {
        m_activated = true;
        // The zero delay lets the show finish before files and databases are read; m_activated
        // keeps a later show from adding the buttons a second time.
        QTimer::singleShot(0, this, &frmAtalhos::Form_Activate);
    }
}

void frmAtalhos::Form_Activate()
{
    // Layout goes in two passes: vertical places first, then the data, and at last the width and
    // horizontal places, which depend on the buttons just created.
    BarState& s = State();
    if (QObject* old = s.actionRunner)
        old->deleteLater();
    s.actionRunner = qv::Components::CreateObject(QStringLiteral("QvShortcutRunner.General"));
    if (s.actionRunner)
        s.actionRunner->setParent(this);

    m_width = 1500;
    m_left = 0;
    m_top = -10;
    m_height = screenHeightTwips() - 400;
    // On a screen 1080 pixels high (16200 twips) the bar is 15800 high, with Label1 at 15090,
    // Label2 at 14600 and Toolbar2 at 15060, so all three sit near its lower end.
    const int label1Top = screenHeightTwips() - 1110;
    TwipsRect r1 = ProportionalResize::Geometry(Label1);
    r1.Top = label1Top;
    TwipsRect r2 = ProportionalResize::Geometry(Label2);
    r2.Top = label1Top - 490;
    TwipsRect rb = ProportionalResize::Geometry(Toolbar2);
    rb.Top = label1Top - 30;
    ProportionalResize::SetGeometry(Label1, r1);
    ProportionalResize::SetGeometry(Label2, r2);
    ProportionalResize::SetGeometry(Toolbar2, rb);
    // Fills the clock at once instead of leaving it empty until the first tick.
    Timer1_Timer();
    readUser();
    readShortcuts();

    // One column of buttons.
    int buttonWidth = px(0);
    for (QToolButton* b : Toolbar1->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        buttonWidth = qMax(buttonWidth, b->sizeHint().width());
    // With no shortcuts read, the width of an empty button keeps the bar from shrinking to its
    // margin.
    if (buttonWidth == 0)
        buttonWidth = QToolButton().sizeHint().width();
    // A widest button of 80 pixels gives 1200 + 130 = 1330 twips. Label2 then gets width 1230 and
    // Left 50 - 60 = -10; Label1, 795 wide, gets 267.5 rounded to the even 268, less 60, so 208.
    m_width = qv::PixelsToTwips(buttonWidth) + 130;
    m_left = 0;
    r2 = ProportionalResize::Geometry(Label2);
    r2.Width = m_width - 100;
    r2.Left = int(qv::RoundHalfEven((m_width - r2.Width) / 2.0, 0)) - 60;
    ProportionalResize::SetGeometry(Label2, r2);
    r1 = ProportionalResize::Geometry(Label1);
    r1.Left = int(qv::RoundHalfEven((m_width - r1.Width) / 2.0, 0)) - 60;
    ProportionalResize::SetGeometry(Label1, r1);
    rb = ProportionalResize::Geometry(Toolbar2);
    rb.Left = m_width - 230;
    ProportionalResize::SetGeometry(Toolbar2, rb);
    applyGeometry();
    raise();
}

void frmAtalhos::readUser()
{
    // Only with a proved log-in: otherwise the stored values were never checked and nothing is opened.
    if (!State().loggedIn)
        return;
    qv::db::Connection c;
    if (!c.Open(BarConnectionValues()))
        return;
    // A user without a contact row leaves the label as it was, while a Null key empties it.
    if (const std::optional<QString> key = UserContactKey(c, State().Current_User))
        Label2->setText(*key);
    c.Close();
}

void frmAtalhos::readShortcuts()
{
    qv::db::Connection c;
    if (!c.Open(ShortcutsValues()))
        return;
    auto rs = OpenShortcuts(c);
    if (!rs)
        return;
    while (!rs->EOF_()) {
        auto* b = new QToolButton(Toolbar1);
        // The name carries the record's ID after a "#"; Toolbar1_ButtonClick cuts off that first
        // character to get the number back.
        const QString key = u'#' + rs->Value(QStringLiteral("ID")).toString();
        b->setObjectName(key);
        b->setText(rs->Value(QStringLiteral("caption")).toString());
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setIconSize(QSize(32, 32));
        QIcon icon(picture(rs->Value(QStringLiteral("image1")).toString()));
        const QPixmap over = picture(rs->Value(QStringLiteral("image2")).toString());
        // Without a second picture, Qt derives the hover look from the first.
        if (!over.isNull())
            icon.addPixmap(over, QIcon::Active);
        b->setIcon(icon);
        b->setMouseTracking(true);
        // Mouse moves over a button go to the button, not to the bar; tracking and this filter let
        // them count as moves over the bar.
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, key] { Toolbar1_ButtonClick(key); });
        m_buttons->addWidget(b);
        rs->MoveNext();
    }
    c.Close();
}

void frmAtalhos::Timer1_Timer()
{
    Label1->setText(ClockText(clock().time()));
}

void frmAtalhos::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    Form_MouseMove();
}

bool frmAtalhos::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseMove) {
        // Whatever is watched besides Label2, that is Toolbar1 and the shortcut buttons, counts as
        // the toolbar. The event is passed on, so buttons keep their normal behaviour.
        if (watched == Label2)
            Label2_MouseMove();
        else
            Toolbar1_MouseMove();
    }
    return QWidget::eventFilter(watched, e);
}

void frmAtalhos::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
}

void frmAtalhos::Form_MouseMove()
{
    // After a click on the hide button, moves are ignored; otherwise each would stop Timer3 again
    // and the requested hiding could not start.
    if (bHideRequested)
        return;
    bFirstStep = true;
    // Stops any sliding and restarts the wait, so hiding is put off until 100 ms after the last
    // move.
    Timer3->Rearm(0);
    Timer4->Rearm(100);
    bool playFile = true;
    Apear(playFile);
}

void frmAtalhos::Toolbar1_MouseMove()
{
    Form_MouseMove();
}

void frmAtalhos::Label2_MouseMove()
{
    if (bHideRequested)
        return;
    // Label2 leaves the timers alone unless Apear really brings the bar out.
    bool playFile = true;
    Apear(playFile);
}

void frmAtalhos::Apear(bool& PlayFile)
{
    // At 0 the bar is fully out and there is nothing to bring back.
    if (m_left == 0)
        return;
    int x = 0;
    if (PlayFile) {
        x = pointerX();
        const QDateTime noted = clock();
        const qint64 start = noted.toSecsSinceEpoch();
        // The dwell: the pointer is read on a timer, with the window's events running meanwhile.
        QPointer<frmAtalhos> self(this);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!self) {
                // The bar may be closed while the loop runs; this test has to come before pointerX
                // and the members are touched.
                loop.quit();
                return;
            }
            x = pointerX();
            // Whole seconds are compared, so the wait ends when the count has advanced by 2: begun
            // at 10.0 it lasts 2 seconds, begun at 10.9 about 1.1. Leaving past the right edge
            // ends it sooner.
            if (!(m_left + m_width >= x && clock().toSecsSinceEpoch() - start <= 1))
                loop.quit();
        });
        if (m_left + m_width >= x) {
            poll.start(20);
            loop.exec();
        }
        if (!self)
            return;
    }
    // For a hidden bar m_left + m_width is 80 twips, so the pointer must still be within pixels 0
    // to 5 (5 gives 74, 6 gives 89). With PlayFile false the bar comes out at once, without the
    // wait.
    if (m_left + m_width >= x || !PlayFile) {
        Timer3->Rearm(0);
        // Holds the bar out for three seconds before Timer3 may begin to slide it back.
        Timer4->Rearm(3000);
        SetLeft(0);
    }
}

void frmAtalhos::Timer4_Timer()
{
    // Works as a one-shot: it silences itself and hands over to the sliding timer.
    Timer4->SetInterval(0);
    Timer3->SetInterval(50);
}

void frmAtalhos::Timer3_Timer()
{
    // Wayland places no window and tells no pointer position: the bar stays where it is.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        Timer3->SetInterval(0);
        return;
    }
    // With a width of 1330 the bar goes 0, -10, -190 and on by 180 to -1270; that is past the
    // resting place of -1250, so the next tick sets it exactly and stops.
    if (m_left > 80 - m_width) {
        const int x = pointerX();
        // While the pointer is within the bar's width nothing moves, but the timer keeps running
        // and looks again at the next tick.
        if (x > m_width) {
            if (bFirstStep) {
                bFirstStep = false;
                SetLeft(m_left - 10);
            } else {
                SetLeft(m_left - 180);
            }
            // The pointer has left, so mouse moves may bring the bar back from now on.
            bHideRequested = false;
        }
        return;
    }
    Timer3->SetInterval(0);
    SetLeft(80 - m_width);
    bFirstStep = true;
}

void frmAtalhos::Toolbar2_ButtonClick()
{
    bHideRequested = true;
    Timer3->SetInterval(50);
}

void frmAtalhos::Toolbar1_ButtonClick(const QString& key)
{
    qv::db::Connection c;
    if (!c.Open(ShortcutsValues()))
        return;
    auto rs = OpenShortcut(c, key.mid(1).toLongLong());
    if (rs && !rs->EOF_()) {
        const QVariant action = rs->Value(QStringLiteral("Action"));
        if (!qv::IsNull(action) && !action.toString().isEmpty()) {
            BarState& s = State();
            // The runner is missing if it could not be created at activation or has been destroyed
            // since; a click then tries to create it again.
            if (!s.actionRunner) {
                s.actionRunner = qv::Components::CreateObject(QStringLiteral("QvShortcutRunner.General"));
                if (s.actionRunner)
                    s.actionRunner->setParent(this);
            }
            QVariantList args{action.toString()};
            if (s.actionRunner && !qv::CallByName(s.actionRunner, QStringLiteral("Run"), args)) {
                // The first argument is read back after the call: the runner returns its answer, a
                // window title, in the place where the action was passed.
                const QString answer = args.value(0).toString();
                if (!answer.isEmpty()) {
                    strWindowTitle = answer;
                    // Raising waits for a timer tick, so this click is finished and the file
                    // closed before the other window comes forward.
                    Timer2->SetInterval(1);
                } else {
                    strWindowTitle.clear();
                }
            }
        }
    }
    c.Close();
}

void frmAtalhos::Timer2_Timer()
{
    // Silenced first, so one click leads to a single attempt; the title is dropped afterwards
    // whether or not a window was raised.
    Timer2->SetInterval(0);
    if (!strWindowTitle.isEmpty() && raiseByTitle)
        raiseByTitle(strWindowTitle); // a window that is not there is ignored
    strWindowTitle.clear();
}

} // namespace quickbar
