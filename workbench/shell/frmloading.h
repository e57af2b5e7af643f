#pragma once
/** @file frmLoading: the loading window that loads the main window behind a progress bar and creates the
 *  start-up module classes in advance. */
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;

namespace qv::workbench {

class FrmLoading : public QWidget {
    Q_OBJECT
public:
    explicit FrmLoading(QWidget* parent = nullptr);
    QProgressBar* ProgressBar1() const { return m_progress; }
    QTimer* Timer1() const { return m_timer; }
    /** The one-shot start-up work (Timer1's tick). */
    void Timer1_Timer();

private:
    QLabel* m_image = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_timer = nullptr;
};

} // namespace qv::workbench
