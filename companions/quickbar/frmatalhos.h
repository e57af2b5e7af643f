#pragma once
/** @file frmAtalhos, the shortcut bar: a tool window at the left edge, always on top, that slides out to an
 *  80-twip strip and comes back when the pointer rests on it. Places and sizes are twips (Left, Top, Width,
 *  Height are properties); the pointer's x is pixels × 14.844, half to even. The pointer and the clock are
 *  functions so that tests can move and set them. */
#include <QDateTime>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quickbar {

/** A timer as the bar's code knows it: it ticks only while on and its interval is above 0. */
class BarTimer : public QObject {
    Q_OBJECT
public:
    explicit BarTimer(const QString& name, QObject* parent);
    int Interval() const { return m_interval; }
    bool Enabled() const { return m_enabled; }
    void SetInterval(int ms);
    void SetEnabled(bool on);
    /** Off, interval 0, on, interval ms (ms 0: stays on without ticking). */
    void Rearm(int ms);
    bool Ticking() const { return m_timer.isActive(); }

Q_SIGNALS:
    void Tick();

private:
    void apply();
    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = true;
};

/** Pointer x in pixels to twips: × 14.844, halves to even. */
int PointerTwips(int pixels);
/** The clock's text, "hh:mm:ss" on the 24-hour clock. */
QString ClockText(const QTime& t);

class frmAtalhos : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top)
    Q_PROPERTY(int Width READ Width)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(QString strWindowTitle MEMBER strWindowTitle)
    Q_PROPERTY(int Timer3Interval READ timer3Interval)
    Q_PROPERTY(int Timer4Interval READ timer4Interval)
public:
    explicit frmAtalhos(QWidget* parent = nullptr);
    ~frmAtalhos() override;

    int Left() const { return m_left; }
    void SetLeft(int twips);
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    /** Brings the bar in (after a dwell of the pointer when PlayFile). */
    Q_INVOKABLE void Apear(bool& PlayFile);

    QWidget* Toolbar1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* Toolbar2 = nullptr;
    BarTimer* Timer1 = nullptr;
    BarTimer* Timer2 = nullptr;
    BarTimer* Timer3 = nullptr;
    BarTimer* Timer4 = nullptr;

    QString strWindowTitle;
    bool bHideRequested = false;
    bool bFirstStep = false;

    /** Where the pointer is (pixels) and what time it is. */
    std::function<QPoint()> pointer;
    std::function<QDateTime()> clock;
    /** Brings a window to the front by its title; false when none has it. */
    std::function<bool(const QString&)> raiseByTitle;

    /** The activation's work (once per loading; run when the window is first shown). */
    void Form_Activate();
    void Form_MouseMove();
    void Toolbar1_MouseMove();
    void Label2_MouseMove();
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar2_ButtonClick();
    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();

    int timer3Interval() const { return Timer3->Ticking() ? Timer3->Interval() : 0; }
    int timer4Interval() const { return Timer4->Ticking() ? Timer4->Interval() : 0; }

protected:
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void applyGeometry();
    void readUser();
    void readShortcuts();
    int pointerX() const;

    int m_left = 0, m_top = 0, m_width = 1500, m_height = 0;
    bool m_activated = false;
    QVBoxLayout* m_buttons = nullptr;
};

} // namespace quickbar
