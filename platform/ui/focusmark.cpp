/*
 * Lays a transparent child widget over a control and draws the focus frame on it, so the control's
 * own painting stays untouched. The control's events drive it through an event filter: gaining
 * focus sizes, raises and shows the mark, losing focus hides it, and a resize keeps it aligned.
 */
#include "focusmark.h"
#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace qv {

namespace {

class FocusMark : public QWidget {
public:
    explicit FocusMark(QWidget* control) : QWidget(control)
    {
        setObjectName(QStringLiteral("qv_focusmark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* control = static_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::FocusIn:
            setGeometry(control->rect());
            raise();
            show();
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(control->rect());
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 1));
        // A one-pixel outline reaches one pixel past the rectangle's width and height: for a 100
        // by 20 control, drawing 99 by 19 paints columns 0 to 99 and rows 0 to 19.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

void MarkFocus(QWidget* control)
{
    // The object name set in the constructor is what keeps a second call from stacking another
    // mark.
    if (control && !control->findChild<QWidget*>(QStringLiteral("qv_focusmark"), Qt::FindDirectChildrenOnly))
        new FocusMark(control);
}

} // namespace qv
