/*
 * Shows a small stay-on-top progress window for work that holds the GUI thread. Start builds the
 * window on first use and resets it on later calls, Advance moves the value and repaints at
 * intervals, and Close destroys it, as does the destructor. A null m_window means no window is
 * open, which makes Advance and Close do nothing. Registration under both class names happens when
 * the file's static objects are initialised.
 */
#include "progresswindow.h"
#include "components.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

namespace {

/** The window refuses every close but the one Close asks for. */
class ProgressFrame : public QWidget {
public:
    ProgressFrame()
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    {
    }
    bool closing = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (closing)
            event->accept();
        else
            event->ignore();
    }
};

const bool registered = [] {
    RegisterProgressWindow();
    return true;
}();

} // namespace

void RegisterProgressWindow()
{
    // A name that already has a factory keeps it, so calling this again changes nothing.
    for (const QString& name : {ProgressWindowClassId, ProgressWindowClassName})
        if (!Components::RegisteredFactory(name))
            Components::RegisterClass(name, [] { return new ProgressWindow; });
}

ProgressWindow::ProgressWindow(QObject* parent)
    : QObject(parent)
{
    Q_UNUSED(registered);
}

ProgressWindow::~ProgressWindow()
{
    Close();
}

void ProgressWindow::Start(int& Maximum, QString& Message, QString& Title, int& Flag)
{
    Q_UNUSED(Flag);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return; // no windows in a process without them
    if (!m_window) {
        auto* frame = new ProgressFrame;
        frame->setObjectName(QStringLiteral("frmProgress"));
        auto* layout = new QVBoxLayout(frame);
        m_label = new QLabel(frame);
        m_label->setObjectName(QStringLiteral("lblMensagem"));
        m_label->setWordWrap(true);
        m_bar = new QProgressBar(frame);
        m_bar->setObjectName(QStringLiteral("ProgressBar1"));
        m_bar->setTextVisible(true);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        frame->setFixedSize(380, 96);
        m_window = frame;
    }
    m_maximum = qMax(0, Maximum);
    m_value = 0;
    m_window->setWindowTitle(Title);
    m_label->setText(Message);
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so a maximum of zero or less
    // still gets the range 0 to 1.
    m_bar->setRange(0, qMax(1, m_maximum));
    m_bar->setValue(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_window->show();
    paintNow();
}

void ProgressWindow::Advance(int& Step)
{
    if (!m_window)
        return;
    // The bar repaints itself on every value it is given: it gets only the painted ones.
    m_value = int(qBound(qint64(0), qint64(m_value) + Step, qint64(m_maximum)));
    // The step is added in 64 bits and clamped: at 95 of 100, a step of 10 gives 100 and paints at
    // once. Values below the maximum wait until PaintInterval has passed, but still accumulate in
    // m_value.
    if (m_value >= m_maximum || m_sincePaint.elapsed() >= PaintInterval) {
        ++m_paints;
        paintNow();
    }
}

void ProgressWindow::Close()
{
    if (!m_window)
        return;
    auto* frame = static_cast<ProgressFrame*>(m_window.data());
    // Must be set before close(), or closeEvent would refuse the request.
    frame->closing = true;
    frame->close();
    delete frame;
    m_window = nullptr;
    m_label = nullptr;
    m_bar = nullptr;
}

void ProgressWindow::paintNow()
{
    m_bar->setValue(m_value);
    m_window->repaint();
    // The caller holds the thread: let the window system map and expose the window, nothing else.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    // Restarted after the events have run, so the time spent painting does not count towards the
    // next interval.
    m_sincePaint.start();
}

} // namespace qv
