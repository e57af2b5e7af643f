#pragma once
/** @file For benchmarks of lists (header only; the benchmark links Qt Widgets): notes when a list view is
 *  first painted with rows. */
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QEvent>

namespace qv::test {

class FirstPaint : public QObject {
public:
    /** Watches view's viewport; times are read from clock. */
    FirstPaint(QAbstractItemView* view, const QElapsedTimer& clock) : m_view(view), m_clock(clock)
    {
        view->viewport()->installEventFilter(this);
    }
    /** Forgets the last paint (before a new fill). */
    void arm() { m_ms = -1; }
    /** Milliseconds on the clock at the first paint with rows; -1 when none yet. */
    qint64 ms() const { return m_ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_ms < 0 && m_view->model() && m_view->model()->rowCount() > 0)
            m_ms = m_clock.elapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* m_view;
    const QElapsedTimer& m_clock;
    qint64 m_ms = -1;
};

} // namespace qv::test
