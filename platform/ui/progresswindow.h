#pragma once
/** @file The suite's one progress window (the maker's component, created by class identity). */
#include "iprogresswindow.h"
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qv {

/** The progress window: a small frameless-close window "frmProgress" with the message ("lblMensagem")
 *  and a bar ("ProgressBar1"), the title as the window title. Registered with the component registry
 *  under ProgressWindowClassId and ProgressWindowClassName (RegisterProgressWindow; done when the library
 *  loads). Callers never return to their event loop between Start and Close, so Advance paints the
 *  window itself, at most every PaintInterval ms and when the bar is full, letting only window-system
 *  events through: no user input, timers or socket notifications run during the caller's run. The
 *  user cannot close the window; only Close does. */
class ProgressWindow : public QObject, public IProgressWindow {
    Q_OBJECT
    Q_INTERFACES(qv::IProgressWindow)
public:
    static constexpr int PaintInterval = 100;

    explicit ProgressWindow(QObject* parent = nullptr);
    ~ProgressWindow() override;

    Q_INVOKABLE void Start(int& Maximum, QString& Message, QString& Title, int& Flag) override;
    Q_INVOKABLE void Advance(int& Step) override;
    Q_INVOKABLE void Close() override;

    /** The shown window (nullptr before Start and after Close). */
    QWidget* window() const { return m_window; }
    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    /** How many times Advance painted (the throttle's measure). */
    int paints() const { return m_paints; }

private:
    void paintNow();

    QPointer<QWidget> m_window;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QElapsedTimer m_sincePaint;
    int m_value = 0;
    int m_maximum = 0;
    int m_paints = 0;
};

/** Registers the window under its class identity and readable name, unless a class (a test double) is
 *  registered there already. */
void RegisterProgressWindow();

} // namespace qv
